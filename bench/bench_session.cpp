/*
 * Runs graphics operations or whole programs in this process by placing its own displays in the
 * shared hooks before the session starts, and putting default hooks back afterwards. In a key run
 * the benchmark's loop lives inside the key wait: each wait asks the benchmark for another
 * iteration and, when there is none, reports the end of input. The on_end hook throws, which
 * unwinds the program back to run_program_on_keys.
 */
#include "bench_session.h"

#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "common.h"
#include "display/display.h"
#include "session/graphics_session.h"
#include "session/test_hooks.h"

namespace wirebox::bench {
namespace {

class SilentDisplay : public Display {
  public:
    bool open(const std::string&, std::string&) override { return true; }
    bool shows_pictures() const override { return false; }
    void present(const ShownPicture&) override {}
    WaitResult wait_for_key(KeyQueue&, std::string&) override { return WaitResult::input_ended; }
    void close() override {}
};

// Shows pictures, so that each is composed as for the window or the terminal, and reads every
// code from a file with a system call of its own, as a headless run reads standard input.
class KeyLoopDisplay final : public Display {
  public:
    KeyLoopDisplay(benchmark::State& state, int keys_fd) : state_(state), keys_fd_(keys_fd) {}
    bool open(const std::string&, std::string&) override { return true; }
    void present(const ShownPicture& picture) override {
        benchmark::DoNotOptimize(picture.with_console.data());
        benchmark::ClobberMemory();
    }
    WaitResult wait_for_key(KeyQueue& queue, std::string&) override {
        // The first call starts the timing, so what the program does before its first key wait is
        // not measured.
        if (!state_.KeepRunning()) {
            return WaitResult::input_ended;
        }
        uint8_t code = 0;
        // At the end of the file read gives 0, and going back to the start makes the keys repeat.
        // The file must hold at least one code, or this loop would not finish.
        while (read(keys_fd_, &code, 1) != 1) {
            if (lseek(keys_fd_, 0, SEEK_SET) != 0) {
                state_.SkipWithError("the keys could not be read");
                return WaitResult::input_ended;
            }
        }
        queue.push(code);
        return WaitResult::key;
    }
    void close() override {}

  private:
    benchmark::State& state_;
    int keys_fd_;
};

// A file in memory holding `keys` many times over.
int keys_file(const std::vector<uint8_t>& keys) {
    const int fd = memfd_create("keys", MFD_CLOEXEC);
    std::vector<uint8_t> contents;
    for (int i = 0; i < 2048; ++i) {
        contents.insert(contents.end(), keys.begin(), keys.end());
    }
    if (fd >= 0 &&
        write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
        ::close(fd);
        return -1;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

struct ProgramEnded {};

}  // namespace

OpenGraphics::OpenGraphics() {
    hooks().make_display = [] { return std::make_unique<SilentDisplay>(); };
    startgraphics("C:GFX5DRV");
    hooks() = Hooks{};
}

OpenGraphics::~OpenGraphics() {
    closegraph();
}

void run_program_on_keys(benchmark::State& state, int (*main_operation)(),
                         const std::vector<uint8_t>& keys) {
    const int fd = keys_file(keys);
    if (fd < 0) {
        state.SkipWithError("no file for the keys");
        return;
    }
    // The lambda refers to locals of this call, so the hooks have to be reset before it returns.
    hooks().make_display = [&] { return std::make_unique<KeyLoopDisplay>(state, fd); };
    hooks().on_end = [](WaitResult) { throw ProgramEnded{}; };
    try {
        main_operation();
        // Reached only when main_operation returns by itself instead of being left through the
        // exception.
        state.SkipWithError("the program ended before the benchmark did");
    } catch (const ProgramEnded&) {
    }
    hooks() = Hooks{};
    ::close(fd);
}

}  // namespace wirebox::bench
