// What the session tells a display changed is exactly where the picture differs from the one
// handed over before, and the picture it hands over is the screen as it stands, for every
// program's drawing: the window scales and uploads only that area.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boxfaces.h"
#include "boxgrow.h"
#include "boxmove.h"
#include "cuberot.h"
#include "display/display.h"
#include "screen/screen.h"
#include "session/test_hooks.h"

namespace wirebox {

// Lives in the namespace of PageArea, outside the unnamed one, because GoogleTest finds it by
// argument-dependent lookup.
void PrintTo(const PageArea& a, std::ostream* out) {
    *out << "(" << a.left << "," << a.top << ")-(" << a.right << "," << a.bottom << ")";
}

namespace {

// Thrown from the on_end hook to unwind out of a program whose scripted keys ran out, and caught
// in the test.
struct Ended {};

// Stands in for a window: it feeds the program a fixed list of keys and checks each picture as it
// is handed over, against its own copy of the one before.
class CheckingDisplay final : public Display {
  public:
    CheckingDisplay(std::vector<uint8_t> keys, int& presents)
        : keys_(std::move(keys)), presents_(presents) {}
    bool open(const std::string&, std::string&) override { return true; }
    void present(const ShownPicture& picture) override {
        // Composed afresh from the visual page and the console, so a stale with_console cannot
        // vouch for itself.
        Screen shown;
        shown.pages[0] = picture.visual_page;
        shown.console = picture.console;
        Page whole;
        compose(shown, whole);
        const int presents = ++presents_;
        EXPECT_TRUE(whole == picture.with_console) << "picture " << presents << " is stale";
        // Equality, not mere coverage: an area one column too wide fails as well. The first
        // picture has no predecessor and must claim the whole page.
        if (last_) {
            const PageArea expected = differing_area(*last_, whole, PageArea::whole());
            EXPECT_FALSE(expected.empty()) << "picture " << presents << " is the one before";
            EXPECT_EQ(picture.changed, expected) << "picture " << presents;
        } else {
            EXPECT_EQ(picture.changed, PageArea::whole());
        }
        last_ = whole;
    }
    WaitResult wait_for_key(KeyQueue& keys, std::string&) override {
        if (next_ == keys_.size()) {
            return WaitResult::input_ended;
        }
        keys.push(keys_[next_++]);
        return WaitResult::key;
    }
    void close() override {}

  private:
    std::vector<uint8_t> keys_;
    // Refers to the test's counter, which can still be read once the display is gone.
    int& presents_;
    size_t next_ = 0;
    std::optional<Page> last_;
};

std::vector<uint8_t> codes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(PresentedArea, IsWhereThePictureChangedForEveryProgram) {
    // The explicit length is needed because the text starts with a zero byte, where a plain C
    // string would end. It makes six two-byte codes, 12 bytes in all.
    const std::string arrows = std::string("\0M\0M\0H\0K\0P\0P", 12);
    const struct {
        const char* program;
        std::function<int()> run;
        std::vector<uint8_t> keys;
    } cases[] = {
        {"boxmove", boxmove, codes(arrows + "x" + arrows + " ")},
        {"cuberot", cuberot, codes(arrows + "aswz" + arrows + " ")},
        {"boxgrow", boxgrow, codes("12345678")},
        {"boxfaces", boxfaces, codes("1xx2xx1xx3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        int presents = 0;
        hooks().make_display = [&] { return std::make_unique<CheckingDisplay>(c.keys, presents); };
        // Reaching this hook means that the program wanted more keys than its case lists; the
        // throw turns that into a test failure.
        hooks().on_end = [](WaitResult) { throw Ended{}; };
        try {
            EXPECT_EQ(c.run(), 0);
        } catch (const Ended&) {
            ADD_FAILURE() << "the keys ran out";
        }
        // Runs after a normal return and after Ended alike, since the hooks refer to this round's
        // presents and must not survive into the next case.
        hooks() = Hooks{};
        // The checks sit inside present, so a program that drew next to nothing would pass them
        // unnoticed; at least four pictures are demanded.
        EXPECT_GT(presents, 3);
    }
}

}  // namespace
}  // namespace wirebox
