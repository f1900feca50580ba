// Runs boxmove or cuberot in a window whose presents are counted: at every key wait it writes
// the number of pictures the display was handed so far into FILE, one number a line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "boxmove.h"
#include "cuberot.h"
#include "display/display.h"
#include "session/graphics_session.h"
#include "session/test_hooks.h"

namespace {

// A running total, never reset: the display raises it and the key-wait hook prints it.
int presents = 0;

// Wraps the real window display and forwards each call unchanged, so the program behaves as usual;
// only present does more, counting the picture before passing it on.
class CountedDisplay final : public wirebox::Display {
  public:
    explicit CountedDisplay(std::unique_ptr<wirebox::Display> inner) : inner_(std::move(inner)) {}
    bool open(const std::string& title, std::string& why) override {
        return inner_->open(title, why);
    }
    bool shows_pictures() const override { return inner_->shows_pictures(); }
    void present(const wirebox::ShownPicture& picture) override {
        ++presents;
        inner_->present(picture);
    }
    wirebox::WaitResult wait_for_key(wirebox::KeyQueue& keys, std::string& why) override {
        return inner_->wait_for_key(keys, why);
    }
    wirebox::WaitResult wait_for_key_or_timeout(wirebox::KeyQueue& keys, std::string& why,
                                                int timeout_ms) override {
        return inner_->wait_for_key_or_timeout(keys, why, timeout_ms);
    }
    int ending_signal() const override { return inner_->ending_signal(); }
    void close() override { inner_->close(); }

  private:
    std::unique_ptr<wirebox::Display> inner_;
};

}  // namespace

int main(int argc, char** argv) {
    // Wrong arguments and an output file that cannot be opened both end with status 2, before any
    // window exists.
    if (argc != 3 ||
        (std::strcmp(argv[1], "boxmove") != 0 && std::strcmp(argv[1], "cuberot") != 0)) {
        std::fprintf(stderr, "usage: counted_presents boxmove|cuberot FILE\n");
        return 2;
    }
    const std::string program = argv[1];
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    // Both hooks must be in place before the program runs below. They hold references to locals of
    // main, which outlive that call.
    wirebox::hooks().make_display = [&]() -> std::unique_ptr<wirebox::Display> {
        std::string why;
        auto window = std::make_unique<CountedDisplay>(wirebox::make_window_display({}, why));
        if (!window->open(program, why)) {
            std::fprintf(stderr, "counted_presents: %s\n", why.c_str());
            // The reason is printed here because why is local to this function and a null pointer
            // cannot carry it.
            return nullptr;
        }
        return window;
    };
    // The total is cumulative, so a key that changes nothing repeats the number: 1, 1, 2 means
    // that the second wait came without a new picture.
    wirebox::hooks().on_key_wait = [&](const wirebox::Screen&) {
        std::fprintf(out, "%d\n", presents);
        // Lets another process read the count while the program is still waiting for its key;
        // otherwise the line could sit in the buffer until fclose.
        std::fflush(out);
    };
    const int status = program == "boxmove" ? boxmove() : cuberot();
    std::fclose(out);
    return status;
}
