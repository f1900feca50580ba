// What both scaling programs do alike: the nine pictures of their tables, piled up on page 0,
// eight key waits whatever the codes, and the end right after picture 9.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "boxgrow.h"
#include "boxscale.h"
#include "pictures.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/session.h"

namespace wirebox::test {
namespace {

// main_operation runs a whole program, step applies one scaling to a box in place, and pictures is
// the table both are checked against.
struct ScalingProgram {
    const char* name;
    int (*main_operation)();
    void (*step)(BoxOutline&);
    const PictureTable* pictures;
};

const ScalingProgram programs[] = {
    {"boxgrow", boxgrow, growbox, &boxgrow_pictures},
    {"boxscale", boxscale, scalebox, &boxscale_pictures},
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// bytes.
void PrintTo(const ScalingProgram& program, std::ostream* out) {
    *out << program.name;
}

class Scaling : public ::testing::TestWithParam<ScalingProgram> {};

// Picture 1 needs no key, so eight codes are just enough to reach picture 9.
const std::vector<uint8_t> eight_keys = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};

TEST_P(Scaling, EachStepGivesTheNextPictureOfTheTable) {
    const PictureTable& pictures = *GetParam().pictures;
    BoxOutline box = pictures[0].box;
    for (size_t n = 1; n < pictures.size(); ++n) {
        // The box carries over from step to step, and so does its truncation: a front left of 17
        // goes to 25 (25.5) and then 37 (37.5), whereas 17 scaled twice without truncating between
        // would give 38.
        GetParam().step(box);
        EXPECT_EQ(box, pictures[n].box) << "picture " << n + 1;
    }
}

TEST_P(Scaling, EachWaitShowsThePicturesSoFarAndTheNinthEndsIt) {
    const PictureTable& pictures = *GetParam().pictures;
    const auto result = run_session(GetParam().main_operation, eight_keys);
    EXPECT_FALSE(result.input_ended) << "waited for a ninth key";
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), 8u);
    for (size_t n = 0; n < result.waits.size(); ++n) {
        const KeyWait& wait = result.waits[n];
        // At wait n, counted from 0, n codes have been read; the table's keys equals n, so n + 1
        // pictures are on the screen.
        EXPECT_TRUE(same_screen(wait.shown, expected_screen(pictures, pictures[n].keys + 1)))
            << "at key wait " << n + 1;
        EXPECT_EQ(wait.screen.visual_page, 0);
        EXPECT_EQ(wait.screen.active_page, 0);
        EXPECT_TRUE(same_screen(wait.screen.pages[1], Page{})) << "page 1 at key wait " << n + 1;
    }
    // Picture 9 has no wait of its own, so it is checked in the final image.
    EXPECT_TRUE(same_screen(result.final_shown, expected_screen(pictures, 9)));
}

TEST_P(Scaling, StartsWithPictureOneAlone) {
    // With no input the session stops at its first wait, before any step.
    const auto result = run_session(GetParam().main_operation, {});
    ASSERT_EQ(result.waits.size(), 1u);
    const Page& shown = result.waits[0].shown;
    // No frame: the edge pixels of the drawing area are black.
    for (int x = 0; x <= 539; ++x) {
        EXPECT_EQ(at(shown, x, 0), 0) << "top edge, x " << x;
        EXPECT_EQ(at(shown, x, 249), 0) << "bottom edge, x " << x;
    }
    for (int y = 0; y <= 249; ++y) {
        EXPECT_EQ(at(shown, 0, y), 0) << "left edge, y " << y;
        EXPECT_EQ(at(shown, 539, y), 0) << "right edge, y " << y;
    }
    // Nothing but the box, in colour 12, within its bounds.
    const BoxOutline& box = (*GetParam().pictures)[0].box;
    EXPECT_EQ(at(shown, box.frontleft, box.fronttop), 12);
    EXPECT_EQ(at(shown, box.backright, box.backbottom), 12);
    int lit = 0;
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            const uint8_t value = pixel(shown, x, y);
            if (value == 0) {
                continue;
            }
            ++lit;
            EXPECT_EQ(value, 12) << "screen (" << x << ", " << y << ")";
            // The back rectangle lies to the right of the front one and higher, so the bounds mix
            // the two. For boxgrow's first picture they are x 17 to 32 and y 197 to 210, on the
            // screen 67 to 82 and 247 to 260.
            EXPECT_TRUE(x >= 50 + box.frontleft && x <= 50 + box.backright &&
                        y >= 50 + box.backtop && y <= 50 + box.frontbottom)
                << "screen (" << x << ", " << y << ") lies outside the box";
        }
    }
    EXPECT_GT(lit, 0);
}

TEST_P(Scaling, EveryCodeIsAStep) {
    // Space, Escape, Ctrl-C, a lead zero and a code past 127 end nothing early.
    const std::vector<uint8_t> codes = {' ', 0x1B, 3, 0, 0x4D, 0xFF, '\r', 'q'};
    const auto result = run_session(GetParam().main_operation, codes);
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.waits.size(), 8u);
    EXPECT_TRUE(same_screen(result.final_shown, expected_screen(*GetParam().pictures, 9)));
}

TEST_P(Scaling, AnExtendedKeyIsTwoSteps) {
    // The key arrives as 0 and 0x48, and both codes are steps: three pictures are drawn when the
    // input runs out at the third wait.
    const auto result = run_session(GetParam().main_operation, extended(0x48));
    EXPECT_TRUE(result.input_ended);
    ASSERT_EQ(result.waits.size(), 3u);
    EXPECT_TRUE(same_screen(result.waits[2].shown, expected_screen(*GetParam().pictures, 3)));

    // Four such keys are eight codes, enough for a normal end with status 0.
    const auto four = run_session(GetParam().main_operation, repeat(extended(0x4D), 4));
    EXPECT_EQ(four.status, 0);
    EXPECT_EQ(four.waits.size(), 8u);
}

// The program as a user runs it headless: a snapshot at each of the eight waits and one at the
// end, no console text, status 0.
TEST_P(Scaling, HeadlessRunSnapshotsEachPicture) {
    const test::Scratch scratch;
    const std::string dir = scratch.path().string();
    // The eight characters are the eight key codes; which ones they are makes no difference.
    const auto result = run_program(GetParam().name, "12345678",
                                    {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", dir}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    for (int n = 1; n <= 9; ++n) {
        // The file number has eight digits, so the seven fixed zeros fit just the single-digit
        // values of n.
        const std::string path = dir + "/0000000" + std::to_string(n) + ".png";
        const PngImage image = read_png(path);
        // A missing or unreadable file stops the test here, before its pixels are compared.
        ASSERT_TRUE(image.ok) << path;
        // Snapshot n is taken after n - 1 keys and holds n pictures; the ninth is the one at the
        // end.
        EXPECT_TRUE(same_screen(image.pixels, expected_screen(*GetParam().pictures, n)))
            << "snapshot " << n;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/00000010.png"));
}

// The generator puts the program's name into the test names. GoogleTest requires these to be
// unique and made of letters, digits and underscores, which also binds names added to programs.
INSTANTIATE_TEST_SUITE_P(Programs, Scaling, ::testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wirebox::test
