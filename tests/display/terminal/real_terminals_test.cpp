// The programs in real terminals, read back as a user would see them: tmux's screen as text,
// decoded from Braille into dots, and xterm speaking sixel as pixels on an X screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.h"
#include "display/window/x_desktop.h"
#include "keys/cp866.h"
#include "screen/page.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"
#include "tmux_pane.h"

namespace wirebox::test {
namespace {

// A program alone in a tmux pane; what it writes is kept.
class Pane : public TmuxPane {
  public:
    Pane(const std::string& program, int columns, int rows) {
        start("WIREBOX_DISPLAY=terminal " + shell_quote(bin_path(program)) + "; sleep 600", columns,
              rows);
        keep_output();
    }
};

// A screen as code points, row by row.
std::vector<std::u32string> characters(const std::vector<std::string>& lines) {
    std::vector<std::u32string> out;
    for (const std::string& line : lines) {
        std::u32string row;
        for (size_t at = 0; at < line.size();) {
            row += next_utf8(line, at);
        }
        out.push_back(row);
    }
    return out;
}

bool braille(char32_t c) {
    return c >= 0x2800 && c <= 0x28FF;
}

// Where the picture is in the terminal: the cells that hold Braille or the labels among them.
struct Picture {
    int left = -1, top = -1, width = 0, height = 0;
};
Picture find_picture(const std::vector<std::u32string>& screen) {
    Picture picture;
    for (int row = 0; row < static_cast<int>(screen.size()); ++row) {
        const std::u32string& line = screen[static_cast<size_t>(row)];
        int first = -1, last = -1;
        for (int column = 0; column < static_cast<int>(line.size()); ++column) {
            if (braille(line[static_cast<size_t>(column)])) {
                first = first < 0 ? column : first;
                last = column;
            }
        }
        if (first >= 0) {
            picture.top = picture.top < 0 ? row : picture.top;
            picture.height = row - picture.top + 1;
            picture.left = first;
            picture.width = last - first + 1;
        }
    }
    return picture;
}

using Dots = std::vector<std::vector<bool>>;

Dots decode(const std::vector<std::u32string>& screen, const Picture& picture) {
    // Bit of each dot of a Braille cell, by row then column.
    constexpr unsigned bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    Dots dots(static_cast<size_t>(picture.height) * 4,
              std::vector<bool>(static_cast<size_t>(picture.width) * 2));
    for (int row = 0; row < picture.height; ++row) {
        const std::u32string& line = screen[static_cast<size_t>(picture.top + row)];
        for (int column = 0; column < picture.width; ++column) {
            const size_t at = static_cast<size_t>(picture.left + column);
            const char32_t c = at < line.size() ? line[at] : U' ';
            const unsigned bits = braille(c) ? c - 0x2800 : 0;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    dots[static_cast<size_t>(row * 4 + dy)][static_cast<size_t>(column * 2 + dx)] =
                        (bits & bit[dy][dx]) != 0;
                }
            }
        }
    }
    return dots;
}

// The picture reduced to a grid of dots as a user would expect: a dot is lit when any pixel of its
// share of the picture is. The top 14 rows are left out: the message row is text of its own.
Dots reduce(const Page& page, int width, int height) {
    Dots dots(static_cast<size_t>(height), std::vector<bool>(static_cast<size_t>(width)));
    for (int y = 14; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            if (pixel(page, x, y) != 0) {
                dots[static_cast<size_t>(y * height / screen_height_px)]
                    [static_cast<size_t>(x * width / screen_width_px)] = true;
            }
        }
    }
    return dots;
}

// The pictures a headless run shows at its key waits, for `input`.
std::vector<Page> headless_pictures(const std::string& program, const std::string& input) {
    const Scratch dir;
    run_program(program, input,
                {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", dir.path().string()}});
    std::vector<Page> pages;
    for (int n = 1;; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%08d.png", n);
        const PngImage image = read_png((dir / name).string());
        if (!image.ok) {
            return pages;
        }
        pages.push_back(image.pixels);
    }
}

// Dots lit in one grid and not in the other, as "x,y" lists for the failure message.
std::string differences(const Dots& got, const Dots& expected, int& missing, int& stray) {
    std::string where;
    missing = stray = 0;
    for (size_t y = 0; y < expected.size(); ++y) {
        for (size_t x = 0; x < expected[y].size(); ++x) {
            if (got[y][x] != expected[y][x]) {
                (expected[y][x] ? missing : stray) += 1;
                if (where.size() < 400) {
                    where += (expected[y][x] ? " missing " : " stray ") + std::to_string(x) + "," +
                             std::to_string(y);
                }
            }
        }
    }
    return where;
}

TEST(RealTerminals, BrailleIsThePictureReducedToDots) {
    // Each held arrow moves the box; the last picture must be its own, not a stale one.
    const std::vector<Page> pictures = headless_pictures("boxmove", "");
    ASSERT_FALSE(pictures.empty());
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{120, 40}, {200, 60}}) {
        Pane pane("boxmove", columns, rows);
        const auto whole = [&](const std::vector<std::string>& lines) {
            const auto screen = characters(lines);
            const Picture picture = find_picture(screen);
            return picture.width > 0 &&
                   decode(screen, picture) ==
                       reduce(pictures.front(), picture.width * 2, picture.height * 4);
        };
        pane.wait_for(whole);
        const auto screen = characters(pane.settled());
        const Picture picture = find_picture(screen);
        int missing = 0, stray = 0;
        const std::string where = differences(
            decode(screen, picture),
            reduce(pictures.front(), picture.width * 2, picture.height * 4), missing, stray);
        EXPECT_EQ(missing, 0) << columns << " x " << rows << ":" << where;
        EXPECT_EQ(stray, 0) << columns << " x " << rows << ":" << where;
    }
}

TEST(RealTerminals, KeysThatArriveTogetherAreDrawnOnceAtTheEnd) {
    constexpr int arrows = 20;
    std::string codes;
    for (int i = 0; i < arrows; ++i) {
        codes += std::string("\0M", 2);  // right arrow
    }
    const std::vector<Page> pictures = headless_pictures("boxmove", codes);
    ASSERT_GT(pictures.size(), static_cast<size_t>(arrows));
    Pane pane("boxmove", 120, 40);
    ASSERT_TRUE(pane.wait_for([](const auto& s) { return find_picture(characters(s)).width > 0; }));
    const size_t before = pane.written().size();
    std::string names;
    for (int i = 0; i < arrows; ++i) {
        names += " Right";
    }
    pane.keys(names);
    const auto final_dots = [&](const std::vector<std::string>& lines) {
        const auto screen = characters(lines);
        const Picture picture = find_picture(screen);
        return picture.width > 0 &&
               decode(screen, picture) ==
                   reduce(pictures.back(), picture.width * 2, picture.height * 4);
    };
    ASSERT_TRUE(pane.wait_for(final_dots)) << "the box after every arrow";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string after = pane.written().substr(before);
    int drawn = 0;
    for (size_t at = after.find("\x1b[?2026h"); at != std::string::npos;
         at = after.find("\x1b[?2026h", at + 1)) {
        ++drawn;
    }
    EXPECT_GE(drawn, 1);
    EXPECT_LT(drawn, arrows / 2) << "pictures that were stale before they were drawn are skipped";
}

TEST(RealTerminals, BoxfacesLabelsAreLettersAtTheirCorners) {
    Pane pane("boxfaces", 120, 40);
    ASSERT_TRUE(pane.wait_for([](const auto& s) {
        for (const auto& line : s) {
            if (line.find('h') != std::string::npos && line.find("\xE2\xA0") != std::string::npos) {
                return true;
            }
        }
        return false;
    })) << pane.tmux("capture-pane -p -t test");
    const auto screen = characters(pane.settled());
    const Picture picture = find_picture(screen);
    ASSERT_GT(picture.width, 0);
    // Each label's top-left corner is 10 pixels left of and above its corner, in a viewport that
    // starts at (50, 50); the letter goes to the cell under its middle.
    const std::vector<std::tuple<char, int, int>> corners = {
        {'a', 170, 100}, {'b', 270, 100}, {'c', 170, 200}, {'d', 270, 200},
        {'e', 220, 70},  {'f', 320, 70},  {'g', 220, 170}, {'h', 320, 170}};
    for (const auto& [label, x, y] : corners) {
        const int column = picture.left + (50 + x - 10 + 4) * picture.width / screen_width_px;
        const int row = picture.top + (50 + y - 10 + 4) * picture.height / screen_height_px;
        EXPECT_EQ(screen[static_cast<size_t>(row)][static_cast<size_t>(column)],
                  static_cast<char32_t>(label))
            << label << " at column " << column << ", row " << row;
    }
    int letters = 0;
    for (int row = picture.top; row < picture.top + picture.height; ++row) {
        for (const char32_t c : screen[static_cast<size_t>(row)]) {
            letters += c >= U'a' && c <= U'h';
        }
    }
    EXPECT_EQ(letters, 8) << "each label once, as a letter, and nowhere a blob of dots for it";
}

TEST(RealTerminals, AHugeTerminalGetsThePictureAtTheLargestUsefulSize) {
    Pane pane("boxmove", 2000, 1000);
    ASSERT_TRUE(pane.wait_for([](const auto& s) { return find_picture(characters(s)).width > 0; }));
    const auto first = characters(pane.settled());
    const Picture picture = find_picture(first);
    EXPECT_EQ(picture.height, 87) << "a dot for every pixel row, and no more";
    EXPECT_LE(picture.width, 320);
    const Dots before = decode(first, picture);
    pane.keys("Right");
    EXPECT_TRUE(pane.wait_for([&](const auto& s) {
        const auto screen = characters(s);
        return decode(screen, find_picture(screen)) != before;
    })) << "still answering the keys";
}

bool installed(const std::string& tool) {
    return shell_output("command -v " + tool + " 2>/dev/null").size() > 0;
}

TEST(RealTerminals, XtermAsAVt340ShowsTheFrameWholeInSixel) {
    if (!XDesktop::xvfb_installed() || !installed("xterm")) {
        GTEST_SKIP() << "needs Xvfb and xterm (Debian packages xvfb, xterm)";
    }
    XDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.problem();
    // 200 x 70 cells of the 6 x 13 font leave room for the picture at more than its own size.
    const Child xterm(
        {"xterm", "-ti", "vt340", "-geometry", "200x70+0+0", "-e", "sh", "-c",
         "WIREBOX_DISPLAY=terminal " + shell_quote(bin_path("boxmove")) + "; sleep 600"},
        desktop.env({{"LANG", "C.UTF-8"}}), desktop.dir(), desktop.dir() + "/stderr.txt");
    // The frame's colour (55FFFF), give or take what the sixel palette rounds.
    const auto frame_colour = [](uint32_t rgb) {
        return (rgb >> 16) < 0x70 && ((rgb >> 8) & 0xFF) > 0xE0 && (rgb & 0xFF) > 0xE0;
    };
    Screenshot shot;
    int left = 0, top = 0, right = 0, bottom = 0;
    const auto find_frame = [&] {
        shot = desktop.screenshot();
        left = shot.width, top = shot.height, right = -1, bottom = -1;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                if (frame_colour(shot.at(x, y))) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
        return std::array<int, 4>{left, top, right, bottom};
    };
    // The image arrives band by band: the frame is whole once two looks agree.
    std::array<int, 4> previous{};
    const bool shown = eventually([&] {
        const std::array<int, 4> now = find_frame();
        const bool same = now == previous;
        previous = now;
        return same && right - left > 540 && bottom - top > 250;
    });
    ASSERT_TRUE(shown) << "no frame on the screen; xterm said: " << [&] {
        std::ifstream in(desktop.dir() + "/stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    // A frame edge may be drawn a few screen pixels thick; it must have no gap anywhere.
    const auto lit_near = [&](int x, int y, int dx, int dy) {
        for (int step = 0; step <= 3; ++step) {
            if (frame_colour(shot.at(x + dx * step, y + dy * step))) {
                return true;
            }
        }
        return false;
    };
    int gaps = 0;
    for (int x = left; x <= right; ++x) {
        gaps += !lit_near(x, top, 0, 1) + !lit_near(x, bottom, 0, -1);
    }
    for (int y = top; y <= bottom; ++y) {
        gaps += !lit_near(left, y, 1, 0) + !lit_near(right, y, -1, 0);
    }
    EXPECT_EQ(gaps, 0);
    // The frame keeps the picture's shape on a 4:3 display: 540 x 250 of 640 x 350.
    const double shape = static_cast<double>(right - left) / (bottom - top);
    EXPECT_NEAR(shape, (539.0 / 640 * 4) / (249.0 / 350 * 3), 0.05);
}

}  // namespace
}  // namespace wirebox::test
