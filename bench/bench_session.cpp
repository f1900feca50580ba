#include "bench_session.h"

#include <memory>
#include <string>

#include "common.h"
#include "display.h"
#include "graphics_session.h"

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

class KeyLoopDisplay final : public SilentDisplay {
  public:
    KeyLoopDisplay(benchmark::State& state, const std::vector<uint8_t>& keys)
        : state_(state), keys_(keys) {}
    WaitResult wait_for_key(KeyQueue& queue, std::string&) override {
        if (!state_.KeepRunning()) {
            return WaitResult::input_ended;
        }
        queue.push(keys_[next_]);
        next_ = (next_ + 1) % keys_.size();
        return WaitResult::key;
    }

  private:
    benchmark::State& state_;
    const std::vector<uint8_t>& keys_;
    size_t next_ = 0;
};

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
    hooks().make_display = [&] { return std::make_unique<KeyLoopDisplay>(state, keys); };
    hooks().on_end = [](WaitResult) { throw ProgramEnded{}; };
    try {
        main_operation();
        state.SkipWithError("the program ended before the benchmark did");
    } catch (const ProgramEnded&) {
    }
    hooks() = Hooks{};
}

}  // namespace wirebox::bench
