// The programs in real terminals, read back as a user would see them: tmux's screen as text,
// decoded from Braille into dots, and xterm speaking sixel as pixels on an X screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.h"
#include "display/window/x_desktop.h"
#include "pixels/page.h"
#include "pixels/palette.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"
#include "text/cp866.h"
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

// A terminal that shows pixels, started on a private X server with boxfaces in it.
struct PixelTerminal {
    std::string name;     // of the test case
    std::string package;  // the Debian package that has argv[0]
    std::string window_class;
    std::vector<std::string> argv;  // the command to run follows
    std::map<std::string, std::string> env;
    // Rows a multiple of 4 bytes long were the only ones libchafa read right.
    bool width_not_multiple_of_4 = false;
};

// A grey background shows where the picture's black ends.
std::vector<std::string> xterm_vt340(std::vector<std::string> more) {
    std::vector<std::string> argv = {"xterm", "-ti", "vt340", "-bg", "gray50"};
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

const PixelTerminal pixel_terminals[] = {
    {"XtermDefaultFont120x40", "xterm", "XTerm", xterm_vt340({"-geometry", "120x40+0+0"}), {}},
    {"XtermDefaultFont200x70", "xterm", "XTerm", xterm_vt340({"-geometry", "200x70+0+0"}), {}},
    // Pictures 963, 861 and 851 pixels wide.
    {"XtermDejaVu11",
     "xterm",
     "XTerm",
     xterm_vt340({"-fa", "DejaVu Sans Mono", "-fs", "11", "-geometry", "110x40+0+0"}),
     {},
     true},
    {"XtermDejaVu10",
     "xterm",
     "XTerm",
     xterm_vt340({"-fa", "DejaVu Sans Mono", "-fs", "10", "-geometry", "150x40+0+0"}),
     {},
     true},
    {"XtermDejaVu13",
     "xterm",
     "XTerm",
     xterm_vt340({"-fa", "DejaVu Sans Mono", "-fs", "13", "-geometry", "100x31+0+0"}),
     {},
     true},
    {"XtermSquarePixels",
     "xterm",
     "XTerm",
     xterm_vt340({"-geometry", "200x70+0+0"}),
     {{"WIREBOX_ASPECT", "square"}}},
    {"Mlterm", "mlterm", "mlterm", {"mlterm", "-g", "120x40+0+0"}, {}},
    {"Kitty",
     "kitty",
     "kitty",
     {"kitty", "-o", "initial_window_width=100c", "-o", "initial_window_height=35c"},
     {{"LIBGL_ALWAYS_SOFTWARE", "1"}}},
    {"Konsole", "konsole", "konsole", {"konsole", "--nofork"}, {{"QT_QPA_PLATFORM", "xcb"}}},
};

// The picture's colours as a terminal shows them: sixel's percent steps move a channel by 1.
int nearest_palette_colour(uint32_t rgb) {
    for (int c = 0; c < 16; ++c) {
        bool near = true;
        for (const int shift : {16, 8, 0}) {
            const int got = static_cast<int>(rgb >> shift & 0xFF);
            const int want = static_cast<int>(palette_rgb[c] >> shift & 0xFF);
            near = near && std::abs(got - want) <= 2;
        }
        if (near) {
            return c;
        }
    }
    return -1;
}

// The light cyan frame of boxfaces' viewport as it is on the screen.
struct Frame {
    int left = 0, top = 0, right = -1, bottom = -1;  // outer edges, inclusive
    // Thickness of each side along its whole length; -1 where it varies (a slanted or broken
    // side), 0 where it is missing.
    int top_rows = 0, bottom_rows = 0, left_columns = 0, right_columns = 0;
    int lit = 0, exact = 0;  // pixels not black inside it, and of them those of the palette
    int yellow = 0;          // the filled face
    int picture_width = 0;   // the black around the frame, where the terminal's background is not

    bool found() const { return right - left > 100 && bottom - top > 50; }
};

Frame find_frame(const Screenshot& shot) {
    Frame f;
    f.left = shot.width, f.top = shot.height;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (nearest_palette_colour(shot.at(x, y)) == 11) {
                f.left = std::min(f.left, x), f.right = std::max(f.right, x);
                f.top = std::min(f.top, y), f.bottom = std::max(f.bottom, y);
            }
        }
    }
    if (!f.found()) {
        return f;
    }
    const auto frame = [&](int x, int y) { return nearest_palette_colour(shot.at(x, y)) == 11; };
    // A side's thickness at one place along it: frame pixels in from the edge.
    const auto run = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (n < 40 && frame(x + dx * n, y + dy * n)) {
            ++n;
        }
        return n;
    };
    const auto same_along = [](const std::vector<int>& runs) {
        return std::all_of(runs.begin(), runs.end(), [&](int n) { return n == runs.front(); })
                   ? runs.front()
                   : -1;
    };
    std::vector<int> top, bottom, left, right;
    // Along each side, away from the corners where the other sides cross.
    for (int x = f.left + 40; x <= f.right - 40; ++x) {
        top.push_back(run(x, f.top, 0, 1));
        bottom.push_back(run(x, f.bottom, 0, -1));
    }
    for (int y = f.top + 40; y <= f.bottom - 40; ++y) {
        left.push_back(run(f.left, y, 1, 0));
        right.push_back(run(f.right, y, -1, 0));
    }
    const int middle = (f.top + f.bottom) / 2;
    int picture_left = f.left, picture_right = f.right;
    while (picture_left > 0 && shot.at(picture_left - 1, middle) == 0) {
        --picture_left;
    }
    while (picture_right + 1 < shot.width && shot.at(picture_right + 1, middle) == 0) {
        ++picture_right;
    }
    f.picture_width = picture_right - picture_left + 1;
    f.top_rows = same_along(top), f.bottom_rows = same_along(bottom);
    f.left_columns = same_along(left), f.right_columns = same_along(right);
    for (int y = f.top; y <= f.bottom; ++y) {
        for (int x = f.left; x <= f.right; ++x) {
            const uint32_t rgb = shot.at(x, y);
            if (rgb != 0) {
                ++f.lit;
                const int c = nearest_palette_colour(rgb);
                f.exact += c >= 0;
                f.yellow += c == 14;
            }
        }
    }
    return f;
}

std::string describe(const Frame& f) {
    std::ostringstream out;
    out << "frame (" << f.left << ", " << f.top << ") to (" << f.right << ", " << f.bottom
        << "), sides top " << f.top_rows << " bottom " << f.bottom_rows << " left "
        << f.left_columns << " right " << f.right_columns << ", " << f.exact << " of " << f.lit
        << " lit pixels exact, picture " << f.picture_width << " pixels wide";
    return out.str();
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PixelTerminals : public testing::TestWithParam<PixelTerminal> {};

// boxfaces after 1 and a key (abcd in front, its faces filled), in each terminal that shows
// pixels: the frame four straight lines of even thickness in exactly its colour, the picture in
// exact palette colours and at the display's shape.
TEST_P(PixelTerminals, ShowThePictureUprightExactAndInWholePixels) {
    const PixelTerminal& terminal = GetParam();
    if (!XDesktop::xvfb_installed() || !installed("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool (Debian packages xvfb, xdotool)";
    }
    if (!installed(terminal.argv.front())) {
        GTEST_SKIP() << terminal.argv.front() << " is not installed (Debian package "
                     << terminal.package << ")";
    }
    const std::string command =
        "WIREBOX_DISPLAY=terminal " + shell_quote(bin_path("boxfaces")) + "; sleep 600";
    XDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.problem();
    std::vector<std::string> argv = terminal.argv;
    argv.insert(argv.end(), {"-e", "sh", "-c", command});
    const std::string errors = desktop.dir() + "/stderr.txt";
    // The terminal back end refuses a locale that cannot show its characters.
    std::map<std::string, std::string> env = terminal.env;
    env.emplace("LANG", "C.UTF-8");
    const Child child(argv, desktop.env(env), desktop.dir(), errors);
    std::string window;
    ASSERT_TRUE(eventually([&] {
        return desktop.run({"xdotool", "search", "--onlyvisible", "--class", terminal.window_class},
                           &window) == 0 &&
               !window.empty();
    })) << "no window; the terminal said: "
        << file_text(errors);
    window = window.substr(0, window.find('\n'));
    // The question's picture first: keys typed before the program reads them would be lost
    // to the terminal's start-up.
    ASSERT_TRUE(eventually([&] { return find_frame(desktop.screenshot()).found(); }))
        << "no frame on the screen; the terminal said: " << file_text(errors);
    ASSERT_TRUE(desktop.type(window, {"1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(desktop.type(window, {"x"}));
    // The image arrives band by band: it is whole once two looks agree.
    Frame frame, previous;
    Screenshot shot;
    const bool shown = eventually([&] {
        shot = desktop.screenshot();
        frame = find_frame(shot);
        const bool same =
            frame.found() && frame.yellow > 0 && describe(frame) == describe(previous);
        previous = frame;
        return same;
    });
    ASSERT_TRUE(shown) << "no filled picture: " << describe(frame)
                       << "; the terminal said: " << file_text(errors);
    // kitty says so when a picture too large for it ends an update it gave up on.
    EXPECT_EQ(file_text(errors).find("Pending mode"), std::string::npos) << file_text(errors);
    if (terminal.width_not_multiple_of_4) {
        EXPECT_NE(frame.picture_width % 4, 0) << describe(frame);
    }
    EXPECT_GT(frame.top_rows, 0) << describe(frame);
    EXPECT_GT(frame.left_columns, 0) << describe(frame);
    EXPECT_LE(std::abs(frame.top_rows - frame.bottom_rows), 1) << describe(frame);
    EXPECT_LE(std::abs(frame.left_columns - frame.right_columns), 1) << describe(frame);
    EXPECT_GE(frame.exact, frame.lit * 97 / 100) << describe(frame);
    // 540 x 250 of the 640 x 350 page, on a 4:3 display or in square pixels.
    const double shape =
        static_cast<double>(frame.right - frame.left + 1) / (frame.bottom - frame.top + 1);
    const bool square = terminal.env.count("WIREBOX_ASPECT") != 0;
    const double expected = square ? 540.0 / 250 : (540.0 / 640 * 4) / (250.0 / 350 * 3);
    EXPECT_NEAR(shape / expected, 1.0, 0.03) << describe(frame);
    std::cout << "[ INFO     ] " << describe(frame) << "\n";
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, PixelTerminals, testing::ValuesIn(pixel_terminals),
                         [](const testing::TestParamInfo<PixelTerminal>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace wirebox::test
