/*
 * Runs a main operation inside the test process by filling in the session's hooks. Codes go from
 * the script through a scripted display into the session's key queue, and each key wait is
 * recorded on the way. When the script runs out, the end hook throws, which brings control back to
 * run_session.
 */
#include "support/session.h"

#include <memory>
#include <stdexcept>

#include "display/display.h"
#include "session/graphics_session.h"
#include "session/test_hooks.h"

namespace wirebox::test {
namespace {

// Thrown by the end hook to unwind out of the main operation; run_session catches it by type.
struct SessionEnded {
    WaitResult result;
};

class ScriptedDisplay final : public Display {
  public:
    ScriptedDisplay(const std::vector<uint8_t>& keys, size_t& next) : keys_(keys), next_(next) {}
    bool open(const std::string&, std::string&) override { return true; }
    bool shows_pictures() const override { return false; }
    void present(const ShownPicture&) override {}
    // Gives one code a call, so an extended key such as 0, 77 takes two waits.
    WaitResult wait_for_key(KeyQueue& queue, std::string&) override {
        if (next_ == keys_.size()) {
            return WaitResult::input_ended;
        }
        queue.push(keys_[next_++]);
        return WaitResult::key;
    }
    void close() override {}

  private:
    // Both are references: the script and the counter must outlive the display, and advancing
    // next_ is what counts codes_read.
    const std::vector<uint8_t>& keys_;
    size_t& next_;
};

}  // namespace

SessionResult run_session(const std::function<int()>& main_operation,
                          const std::vector<uint8_t>& keys, size_t keep_waits) {
    SessionResult result;
    Hooks& h = hooks();
    h.make_display = [&keys, &result] {
        result.codes_read = 0;
        return std::make_unique<ScriptedDisplay>(keys, result.codes_read);
    };
    h.on_key_wait = [&result, keep_waits](const Screen& screen) {
        if (keep_waits == 0) {
            return;
        }
        // Drops the oldest wait first: with keep_waits 2, the third wait pushes out the first.
        if (result.waits.size() == keep_waits) {
            result.waits.erase(result.waits.begin());
        }
        KeyWait wait{screen, {}};
        compose(screen, wait.shown);
        result.waits.push_back(std::move(wait));
    };
    h.on_end = [](WaitResult why) { throw SessionEnded{why}; };
    // closegraph composes the last picture just before it closes.
    try {
        result.status = main_operation();
    } catch (const SessionEnded&) {
        result.input_ended = true;
    }
    result.final_shown = session().last_composed();
    result.final_screen = session().screen;
    // The hooks outlive this call, but their lambdas refer to its locals, so they are cleared
    // before returning.
    h = Hooks{};
    return result;
}

std::vector<uint8_t> repeat(const std::vector<uint8_t>& codes, int times) {
    std::vector<uint8_t> out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), codes.begin(), codes.end());
    }
    return out;
}

std::string console_row(const ConsoleGrid& console, int row) {
    std::string text;
    for (int column = 0; column < console_columns; ++column) {
        const ConsoleCell& cell = console.cell(column, row);
        // Unwritten cells become blanks, so the text is console_columns bytes long and positions
        // in it are columns.
        text += cell.written ? static_cast<char>(cell.ch) : ' ';
    }
    return text;
}

}  // namespace wirebox::test
