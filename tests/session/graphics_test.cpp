// The published operations, through an in-process session.
#include "graphics.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "console.h"
#include "draw/raster.h"
#include "draw/text.h"
#include "session/graphics_session.h"
#include "session/test_hooks.h"
#include "support/session.h"

namespace wirebox {
namespace {

using test::run_session;

// Opens the mode the way the programs do, with the 50-pixel drawing area.
void open_drawing_area() {
    // ASSERT_EQ inside a helper returns from the helper alone, so after a failed start the calling
    // program still runs on, without its viewport.
    int16_t driver = VGA, mode = VGAMED;
    initgraph(&driver, &mode, "C:GFX5DRV");
    ASSERT_EQ(graphresult(), grOk);
    // With the maxima 639 and 349 this gives the rectangle 50..589 by 50..299, which is 540 by 250
    // pixels. The final 1 turns clipping on, and later coordinates count from its top left corner.
    setviewport(50, 50, getmaxx() - 50, getmaxy() - 50, 1);
}

TEST(Graphics, DefaultsAfterInitgraph) {
    const auto result = run_session(
        [] {
            int16_t driver = VGA, mode = VGAMED;
            initgraph(&driver, &mode, "C:GFX5DRV");
            EXPECT_EQ(graphresult(), grOk);
            // Read twice on purpose: a successful start must still report grOk after the first
            // read.
            EXPECT_EQ(graphresult(), grOk);
            EXPECT_EQ(getmaxx(), 639);
            EXPECT_EQ(getmaxy(), 349);
            getch();
            closegraph();
            return 0;
        },
        {'x'});
    ASSERT_EQ(result.waits.size(), 1u);
    const Screen& screen = result.waits[0].screen;
    EXPECT_EQ(screen.active_page, 0);
    EXPECT_EQ(screen.visual_page, 0);
    EXPECT_EQ(screen.color, 15);
    EXPECT_EQ(screen.viewport.left, 0);
    EXPECT_EQ(screen.viewport.right, 639);
    EXPECT_EQ(screen.viewport.bottom, 349);
}

TEST(Graphics, ViewportOffsetsAndClips) {
    const auto result = run_session(
        [] {
            open_drawing_area();
            setcolor(12);
            // Drawing coordinates get the viewport's corner added: y 10 lands on page row 60, and
            // x runs from -50 to 1050 before clipping cuts it to 50..589.
            line(-100, 10, 1000, 10);  // crosses the drawing area and both margins
            line(0, -5, 0, -1);        // wholly in the top margin
            getch();
            closegraph();
            return 0;
        },
        {'x'});
    const Page& page = result.waits[0].screen.pages[0];
    for (int x = 0; x < 640; ++x) {
        EXPECT_EQ(pixel(page, x, 60), (x >= 50 && x <= 589) ? 12 : 0) << x;
    }
    // The second line would cover rows 45 to 49 of column 50 if clipping let it through.
    for (int y = 0; y < 50; ++y) {
        EXPECT_EQ(pixel(page, 50, y), 0) << y;
    }
}

TEST(Graphics, PagesAreIndependentAndClearviewportTouchesTheActiveOneOnly) {
    const auto result = run_session(
        [] {
            open_drawing_area();
            setcolor(10);
            // The two pages get opposite diagonals. This one passes page pixel (50, 50) and the
            // other (50, 299), so each corner tells which page is being looked at.
            line(0, 0, 539, 249);
            setactivepage(1);
            setcolor(9);
            line(0, 249, 539, 0);
            getch();  // wait 1: page 0 shown, page 1 drawn
            setvisualpage(1);
            getch();  // wait 2: page 1 shown
            setactivepage(0);
            // Widening the viewport lets a line reach the margin; narrowing it again before
            // clearviewport() shows that the clear is bounded by the viewport and not by the page.
            setviewport(0, 0, 639, 349, 1);
            setcolor(14);
            line(0, 0, 639, 0);  // into the margin of page 0
            setviewport(50, 50, 589, 299, 1);
            clearviewport();
            getch();  // wait 3
            closegraph();
            return 0;
        },
        {'a', 'b', 'c'});
    ASSERT_EQ(result.waits.size(), 3u);
    const auto& first = result.waits[0];
    EXPECT_EQ(pixel(first.screen.pages[0], 50, 50), 10);
    EXPECT_EQ(pixel(first.screen.pages[0], 50, 299), 0);
    EXPECT_EQ(pixel(first.screen.pages[1], 50, 299), 9);
    EXPECT_EQ(pixel(first.screen.pages[1], 50, 50), 0);
    // `screen` holds the pages as stored, `shown` the picture put together from the visual page,
    // so drawing on page 1 must not reach it yet.
    EXPECT_EQ(pixel(first.shown, 50, 50), 10);
    EXPECT_EQ(pixel(result.waits[1].shown, 50, 299), 9);
    EXPECT_EQ(pixel(result.waits[1].shown, 50, 50), 0);
    const auto& third = result.waits[2].screen;
    EXPECT_EQ(pixel(third.pages[0], 50, 50), 0);   // cleared
    EXPECT_EQ(pixel(third.pages[0], 10, 0), 14);   // margin kept
    EXPECT_EQ(pixel(third.pages[1], 50, 299), 9);  // other page untouched
}

// The pages start black without being cleared, so a second start must not find the first one's
// drawing.
TEST(Graphics, ASecondInitgraphStartsOnBlackPages) {
    const auto result = run_session(
        [] {
            open_drawing_area();
            setcolor(12);
            line(0, 0, 539, 249);
            setactivepage(1);
            line(0, 249, 539, 0);
            getch();
            closegraph();
            open_drawing_area();
            getch();
            closegraph();
            return 0;
        },
        {'a', 'b'});
    ASSERT_EQ(result.waits.size(), 2u);
    // Proves that page 1 really had something on it before the second start; otherwise finding it
    // black afterwards would say nothing.
    EXPECT_EQ(pixel(result.waits[0].screen.pages[1], 50, 299), 12);
    const Page black{};
    EXPECT_EQ(result.waits[1].screen.pages[0], black);
    EXPECT_EQ(result.waits[1].screen.pages[1], black);
}

TEST(Graphics, ColourKeepsItsLowEightBitsAndTheDisplayShowsTheLowFour) {
    const auto result = run_session(
        [] {
            open_drawing_area();
            setcolor(16);
            // 16 has its low four bits clear, so the line is stored as 16 yet looks black: a
            // stored value other than zero does not mean a visible pixel.
            line(0, 0, 9, 0);
            setcolor(0x11C);  // low 8 bits: 0x1C, shown as 12
            line(0, 1, 9, 1);
            getch();
            closegraph();
            return 0;
        },
        {'x'});
    const auto& wait = result.waits[0];
    EXPECT_EQ(wait.screen.color, 0x1C);
    EXPECT_EQ(pixel(wait.screen.pages[0], 50, 50), 16);
    EXPECT_EQ(pixel(wait.shown, 50, 50), 0);
    EXPECT_EQ(pixel(wait.screen.pages[0], 50, 51), 0x1C);
    EXPECT_EQ(pixel(wait.shown, 50, 51), 12);
}

TEST(Graphics, ConsoleTextLiesOverWhicheverPageIsShownAndSurvivesClearviewport) {
    const auto result = run_session(
        [] {
            int16_t driver = VGA, mode = VGAMED;
            initgraph(&driver, &mode, "");
            setcolor(4);
            line(0, 0, 639, 0);
            // No flush follows, so the text has to reach the console by the next getch() without
            // one. The carriage return puts the cursor back but leaves the block in its cell.
            std::cout << "\xDB\r";
            getch();
            clearviewport();  // the whole screen: the viewport is full-screen here
            setvisualpage(1);
            getch();
            closegraph();
            return 0;
        },
        {'a', 'b'});
    EXPECT_EQ(pixel(result.waits[0].shown, 0, 0), 7);  // the block glyph over the line
    EXPECT_EQ(pixel(result.waits[0].shown, 8, 0), 4);  // the line where no cell was written
    // Page 1 has had nothing drawn on it, so the 7 can come only from the console cell, which
    // outlived both the clear and the change of page.
    EXPECT_EQ(pixel(result.waits[1].shown, 0, 5), 7);
    EXPECT_EQ(test::console_row(result.waits[1].screen.console, 0)[0], '\xDB');
}

TEST(Graphics, AnExtendedKeyIsTwoCodes) {
    // The program runs in this process, so it can fill a vector of the test by reference, and the
    // codes can be compared after the session is over.
    std::vector<int> codes;
    run_session(
        [&codes] {
            open_drawing_area();
            codes.push_back(getch());
            codes.push_back(getch());
            closegraph();
            return 0;
        },
        {0, 0x4D});
    EXPECT_EQ(codes, (std::vector<int>{0, 0x4D}));
}

// Counts the pictures it is handed and keeps the last; every key it reads is an extended one,
// two codes.
class CountingDisplay final : public Display {
  public:
    // The counter and the page belong to the test, because they are read after closegraph(). Both
    // must outlive the display. `last` may be null when the count alone matters.
    explicit CountingDisplay(int& presents, Page* last = nullptr, bool keeps_picture = false)
        : presents_(presents), last_(last), keeps_picture_(keeps_picture) {}
    bool open(const std::string&, std::string&) override { return true; }
    void present(const ShownPicture& picture) override {
        ++presents_;
        if (last_ != nullptr) {
            *last_ = picture.with_console;
        }
    }
    bool keeps_picture_after_close() const override { return keeps_picture_; }
    WaitResult wait_for_key(KeyQueue& keys, std::string&) override {
        // One wait queues two codes, 0 and then 0x48. The first getch() waits and returns 0; the
        // next takes 0x48 from the queue without asking the display again.
        keys.push_extended(0x48);
        return WaitResult::key;
    }
    void close() override {}

  private:
    int& presents_;
    Page* last_;
    bool keeps_picture_;
};

// A display that stays visible after the end shows what the program drew after its last key
// wait; one that goes away at close is handed nothing more.
TEST(Graphics, ClosegraphHandsTheFinalPictureOnlyToADisplayThatKeepsIt) {
    struct Case {
        bool keeps_picture;
        bool draws_after_last_wait;
        int presents_at_close;
    };
    // In the second case the line was already handed over at the key wait, so a display that keeps
    // its picture has nothing new to get. In the third there is something new, but the display
    // does not keep it.
    for (const Case c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "keeps " << c.keeps_picture << ", draws " << c.draws_after_last_wait);
        int presents = 0;
        auto last = std::make_unique<Page>();
        hooks().make_display = [&] {
            return std::make_unique<CountingDisplay>(presents, last.get(), c.keeps_picture);
        };
        int16_t driver = VGA, mode = VGAMED;
        initgraph(&driver, &mode, "");
        line(0, 0, 10, 10);
        getch();
        if (c.draws_after_last_wait) {
            setcolor(14);
            line(0, 20, 30, 20);
        }
        // Counted after the last drawing, so the difference holds the presents made by
        // closegraph() alone and leaves out the one at the key wait.
        const int before = presents;
        closegraph();
        EXPECT_EQ(presents - before, c.presents_at_close);
        if (c.keeps_picture) {
            EXPECT_TRUE(*last == session().last_composed()) << "the display shows the end";
        }
        // The hook captures locals of this pass by reference. Left in place, it would refer to
        // dead variables when a later test opens a display.
        hooks() = Hooks{};
    }
}

TEST(Graphics, TheDisplayGetsAPictureAtAKeyWaitOnlyWhenItDiffersFromTheLastOne) {
    int presents = 0;
    hooks().make_display = [&presents] { return std::make_unique<CountingDisplay>(presents); };
    int16_t driver = VGA, mode = VGAMED;
    initgraph(&driver, &mode, "");
    // `change` is a plain function pointer, so a step cannot capture anything; it works on the
    // session that the steps share.
    struct Step {
        const char* what;
        void (*change)();
        bool presents;
    };
    // The order matters, since each step starts from the pages and the page choice left by those
    // before it. Page 1 is active from the fifth step on, so the clear that follows its showing
    // acts on the visible page.
    const Step steps[] = {
        {"the first wait shows the blank screen", [] {}, true},
        {"nothing changed", [] {}, false},
        {"a line on the visual page", [] { line(0, 0, 10, 10); }, true},
        {"the same line again", [] { line(0, 0, 10, 10); }, false},
        {"a line on the hidden page",
         [] {
             setactivepage(1);
             line(0, 0, 20, 0);
         },
         false},
        {"the hidden page shown", [] { setvisualpage(1); }, true},
        {"the shown page asked for again", [] { setvisualpage(1); }, false},
        {"console text", [] { std::cout << "x" << std::flush; }, true},
        {"the visual page cleared", [] { clearviewport(); }, true},
        {"the hidden page drawn",
         [] {
             setactivepage(0);
             outtextxy(0, 20, "A");
         },
         false},
        {"drawn and undrawn between two waits",
         [] {
             // Back to the visible page, where the final fill must land too. The line and the
             // clear cancel out, so the picture equals the last one handed over although the page
             // was written twice.
             setactivepage(1);
             line(0, 30, 30, 30);
             clearviewport();
         },
         false},
        {"a fill on the visual page", [] { floodfill(5, 100, 15); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        // Taken after the change, so that only presents made by the two getch() calls are counted.
        const int before = presents;
        EXPECT_EQ(getch(), 0) << step.what;
        EXPECT_EQ(presents - before, step.presents ? 1 : 0) << step.what;
        EXPECT_EQ(getch(), 0x48) << step.what;
        // Still the same count: reading a code that is already queued is no wait, and so hands
        // over no picture.
        EXPECT_EQ(presents - before, step.presents ? 1 : 0) << step.what << ": the queued code";
    }
    // Drawn while the key's second code was queued: nobody could see it before that code is read,
    // so it shows at the wait after.
    const int before = presents;
    EXPECT_EQ(getch(), 0);
    setcolor(4);
    line(0, 40, 40, 40);
    EXPECT_EQ(getch(), 0x48);
    // The new line is on the page by now, but the read took the queued 0x48. The next getch() has
    // to wait, and that one presents it.
    EXPECT_EQ(presents, before);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(presents, before + 1);
    closegraph();
    hooks() = Hooks{};
}

// A clear of a page that holds only lines undraws them instead of writing the whole area; the
// pages must come out exactly as plain clears would leave them, whatever came in between.
TEST(Graphics, ClearingByUndrawingLinesLeavesWhatAFullClearWould) {
    // A fixed seed repeats the same steps from run to run with a given standard library, so a
    // failing step number can be looked into again.
    std::mt19937 random(866);
    // Of the 20 values of `op`, 12 draw a line, 4 clear, and one each picks a page, writes text,
    // switches clipping or changes the viewport. Coordinates from -200 to 800 reach past each edge
    // of the page, so many lines are cut.
    std::uniform_int_distribution<int> op(0, 19), coord(-200, 800), page_of(0, 1);
    std::array<std::unique_ptr<Page>, 2> reference{std::make_unique<Page>(),
                                                   std::make_unique<Page>()};
    // These three repeat the session's own state for the reference pages. They must start as
    // open_drawing_area() leaves it and change along with each call below, or the two drawings
    // part.
    int active = 0;
    ClipRect viewport{50, 50, 589, 299};
    bool clip = true;
    const auto result = run_session(
        [&] {
            open_drawing_area();
            for (int step = 0; step < 4000; ++step) {
                const int kind = op(random);
                if (kind < 12) {
                    const int x1 = coord(random), y1 = coord(random);
                    const int x2 = coord(random), y2 = coord(random);
                    // Runs from 1 to 15 and never gives 0: a black line would look the same
                    // whether or not a clear had removed it.
                    const auto color = static_cast<uint8_t>(1 + step % 15);
                    setcolor(color);
                    line(x1, y1, x2, y2);
                    // draw_line() takes page coordinates, so the viewport's corner is added here
                    // as line() does it itself. With clipping off the corner still counts, but the
                    // line may run outside the viewport.
                    draw_line(*reference[active], clip ? viewport : ClipRect{}, viewport.left + x1,
                              viewport.top + y1, viewport.left + x2, viewport.top + y2, color);
                } else if (kind < 16) {
                    clearviewport();
                    // The whole viewport is blanked whether clipping is on or off, while parts of
                    // unclipped lines outside it have to stay.
                    fill_rect(*reference[active], viewport, 0);
                    // A wrong clear would be hidden by the next full one: check each.
                    EXPECT_TRUE(session().screen.pages[active] == *reference[active]) << step;
                } else if (kind == 16) {
                    active = page_of(random);
                    setactivepage(active);
                } else if (kind == 17) {
                    setcolor(9);
                    // Text is not a line, so undrawing the lines would leave it behind. A clear
                    // that follows has to notice this.
                    outtextxy(10, 10, "ab");
                    draw_text(*reference[active], clip ? viewport : ClipRect{}, viewport.left + 10,
                              viewport.top + 10, "ab", 9);
                } else if (kind == 18) {
                    clip = !clip;
                    setviewport(viewport.left, viewport.top, viewport.right, viewport.bottom, clip);
                } else {
                    // The two viewports overlap only in part: rows 40 to 49 belong to the second
                    // alone, columns 301 to 589 to the first. A clear therefore often meets lines
                    // that lie partly or wholly outside it.
                    viewport = (step % 2) ? ClipRect{50, 50, 589, 299} : ClipRect{60, 40, 300, 200};
                    setviewport(viewport.left, viewport.top, viewport.right, viewport.bottom, clip);
                }
            }
            getch();
            closegraph();
            return 0;
        },
        {'x'});
    ASSERT_EQ(result.waits.size(), 1u);
    EXPECT_TRUE(result.waits[0].screen.pages[0] == *reference[0]);
    EXPECT_TRUE(result.waits[0].screen.pages[1] == *reference[1]);
}

// The log holds a bounded number of lines; one past it must make the next clear a full one, not
// leave the line it could not hold on the page.
TEST(Graphics, ClearingAfterAsManyLinesAsTheLogHoldsAndOneMore) {
    const int capacity = static_cast<int>(LinesSinceClear::capacity);
    const auto blank = std::make_unique<Page>();
    for (const int lines : {capacity, capacity + 1}) {
        run_session(
            [&] {
                open_drawing_area();
                // Starts the count of lines from a fresh clear, so that the loop alone decides how
                // full the log is.
                clearviewport();
                for (int i = 0; i < lines; ++i) {
                    setcolor(static_cast<int16_t>(1 + i % 15));
                    line(0, static_cast<int16_t>(i), 100, static_cast<int16_t>(i));
                }
                // Within the limit the cheap clear is still the one taken.
                EXPECT_EQ(session().screen.active_lines_since_clear().undraw_suffices(
                              session().screen.viewport),
                          lines <= capacity)
                    << lines;
                clearviewport();
                // Compared inside the program, since there is no key wait at which the session
                // could record the page.
                EXPECT_TRUE(session().screen.active() == *blank) << lines << " lines";
                closegraph();
                return 0;
            },
            {});
    }
}

TEST(Graphics, ErrorMessages) {
    struct Case {
        int16_t code;
        const char* text;
    };
    // An unassigned code is printed as an unsigned 16-bit number: -15 becomes 65536 - 15 = 65521,
    // and -32768 becomes 32768. A positive one such as 1 stays as it is.
    for (const Case c : {
             Case{0, "No error"},
             Case{-1, "Graphics not installed"},
             Case{-2, "Graphics hardware not detected"},
             Case{-3, "Device driver file not found (EGAVGA.DRV)"},
             Case{-4, "Invalid device driver file (EGAVGA.DRV)"},
             Case{-5, "Not enough memory to load driver"},
             Case{-6, "Out of memory in scan fill"},
             Case{-7, "Out of memory in flood fill"},
             Case{-8, "Font file not found ()"},
             Case{-9, "Not enough memory to load font"},
             Case{-10, "Invalid graphics mode for selected driver"},
             Case{-11, "Graphics error"},
             Case{-12, "Graphics I/O error"},
             Case{-13, "Invalid font file ()"},
             Case{-14, "Invalid font number"},
             Case{-15, "Graphics error (65521)"},
             Case{-16, "Invalid Printer Initialize"},
             Case{-17, "Printer Module Not Linked"},
             Case{-18, "Invalid File Version Number"},
             Case{-19, "Graphics error (65517)"},
             Case{1, "Graphics error (1)"},
             Case{-32768, "Graphics error (32768)"},
         }) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two `const char*` would compare
        // addresses.
        EXPECT_STREQ(grapherrormsg(c.code), c.text) << c.code;
    }
}

}  // namespace
}  // namespace wirebox
