// Shows nothing; every byte on standard input is one key code, untranslated.
#include "display/display.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "files/standard_fds.h"
#include "tty/handover.h"
#include "tty/input.h"
#include "tty/raw_keys.h"

namespace wirebox {
namespace {

class HeadlessDisplay final : public Display {
  public:
    // A terminal on standard input is read raw, so that each key press is a byte at once and
    // Ctrl+C is the code 3 rather than a signal.
    bool open(const std::string&, std::string&) override {
        // /dev/null holds the place of a closed standard input; the first key wait says why.
        input_closed_ = standard_fd_was_closed(STDIN_FILENO);
        termios saved{};
        raw_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
        if (raw_) {
            take_terminal(saved, raw_keys(saved), {}, -1);
        }
        return true;
    }
    bool shows_pictures() const override { return false; }
    void present(const ShownPicture&) override {}
    WaitResult wait_for_key(KeyQueue& keys, std::string& why) override {
        if (input_closed_) {
            why = "standard input is closed";
            return WaitResult::input_ended;
        }
        uint8_t byte = 0;
        InputRead got = read_standard_input({&byte, 1}, {.raw_terminal = raw_});
        if (got.ended) {
            why = std::move(got.why);
            return WaitResult::input_ended;
        }
        keys.push(byte);
        return WaitResult::key;
    }
    void close() override {
        if (raw_) {
            give_back_terminal();
            raw_ = false;
        }
    }

  private:
    bool raw_ = false;
    bool input_closed_ = false;
};

}  // namespace

std::unique_ptr<Display> make_headless_display(const DisplaySettings&, std::string&) {
    return std::make_unique<HeadlessDisplay>();
}

}  // namespace wirebox
