// Shows nothing; every byte on standard input is one key code, untranslated.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "display.h"

namespace wirebox {
namespace {

class HeadlessDisplay final : public Display {
public:
    bool open(const std::string&, std::string&) override { return true; }
    void present(const ShownPicture&) override {}
    WaitResult wait_for_key(KeyQueue& keys, std::string& why) override {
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
    void close() override {}
};

}  // namespace

std::unique_ptr<Display> make_headless_display(std::string&) {
    return std::make_unique<HeadlessDisplay>();
}

}  // namespace wirebox
