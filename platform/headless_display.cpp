// Shows nothing; every byte on standard input is one key code, untranslated.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "display.h"
#include "raw_keys.h"
#include "terminal_handover.h"

namespace wirebox {
namespace {

class HeadlessDisplay final : public Display {
  public:
    // A terminal on standard input is read raw, so that each key press is a byte at once and
    // Ctrl+C is the code 3 rather than a signal.
    bool open(const std::string&, std::string&) override {
        // With standard input closed, the next file opened would take its number and be read as
        // keys: /dev/null holds the place, and the first key wait ends the input.
        if (fcntl(STDIN_FILENO, F_GETFD) < 0 && errno == EBADF) {
            input_closed_ = ::open("/dev/null", O_RDONLY) == STDIN_FILENO;
        }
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
