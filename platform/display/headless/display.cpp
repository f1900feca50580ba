// Shows nothing; every byte on standard input is one key code, untranslated.
#include "display/display.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/standard_fds.h"
#include "tty/handover.h"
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
        for (;;) {
            unsigned char byte = 0;
            const ssize_t got = read(STDIN_FILENO, &byte, 1);
            if (got == 1) {
                keys.push(byte);
                return WaitResult::key;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (raw_ && (got == 0 || errno == EIO)) {
                // Raw, a terminal reads nothing only after a hangup; a read it cut short fails.
                why = "the terminal hung up";
            } else if (got < 0) {
                why = std::string("standard input could not be read: ") + std::strerror(errno);
            }
            return WaitResult::input_ended;
        }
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

std::unique_ptr<Display> make_headless_display(std::string&) {
    return std::make_unique<HeadlessDisplay>();
}

}  // namespace wirebox
