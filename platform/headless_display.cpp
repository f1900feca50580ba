// Shows nothing; every byte on standard input is one key code, untranslated.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "display.h"
#include "raw_keys.h"
#include "standard_fds.h"

namespace wirebox {
namespace {

class HeadlessDisplay final : public Display {
  public:
    // A terminal on standard input is read raw, so that each key press is a byte at once and
    // Ctrl+C is the code 3 rather than a signal.
    bool open(const std::string&, std::string&) override {
        // /dev/null holds the place of a closed standard input; the first key wait says why.
        input_closed_ = standard_fd_was_closed(STDIN_FILENO);
        raw_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (raw_) {
            const termios raw = raw_keys(saved_);
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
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
            if (got < 0) {
                why = std::string("standard input could not be read: ") + std::strerror(errno);
            }
            return WaitResult::input_ended;
        }
    }
    void close() override {
        if (raw_) {
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
            raw_ = false;
        }
    }

  private:
    termios saved_{};
    bool raw_ = false;
    bool input_closed_ = false;
};

}  // namespace

std::unique_ptr<Display> make_headless_display(std::string&) {
    return std::make_unique<HeadlessDisplay>();
}

}  // namespace wirebox
