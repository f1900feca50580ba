// The window's and the terminal's libraries are loaded only when that display opens: a program
// alone, without its modules beside it, still runs headless, and says why the others cannot open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;

const Environment headless = {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_KEYS", ""}};

// What a key wait's process has mapped, read while it waits.
std::string maps_while_waiting(const std::string& program, const Environment& env,
                               const fs::path& shots) {
    Environment changes = env;
    changes["WIREBOX_SNAPSHOTS"] = shots.string();
    int input = -1;
    const pid_t pid = start_child_with_input(program, changes, input);
    // The first snapshot is written at the first key wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(shots / "00000001.png") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ostringstream maps;
    maps << std::ifstream("/proc/" + std::to_string(pid) + "/maps").rdbuf();
    close(input);
    wait_for_child(pid);
    return maps.str();
}

TEST(BackEndModules, AHeadlessRunMapsNoDisplaysLibraries) {
    Scratch scratch;
    const std::string maps = maps_while_waiting(bin_path("boxmove"), headless, scratch / "shots");
    ASSERT_NE(maps.find("boxmove"), std::string::npos) << "the key wait was not reached";
    for (const char* library :
         {"libSDL2", "libX11", "libchafa", "libglib", "/window.so", "/terminal.so"}) {
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped:\n" << maps;
    }
}

TEST(BackEndModules, AProgramWithoutItsModulesRunsHeadlessAndSaysWhyTheOthersCannotOpen) {
    Scratch scratch;
    const fs::path alone = scratch / "bin" / "boxmove";
    fs::create_directories(alone.parent_path());
    fs::copy_file(bin_path("boxmove"), alone);

    // The same pictures as the program beside its modules.
    Environment shots = headless;
    shots["WIREBOX_SNAPSHOTS"] = (scratch / "alone").string();
    const auto result = run_child(alone.string(), "MMPK ", shots, ChildOutput::keep);
    EXPECT_EQ(result.status, 0) << result.err;
    shots["WIREBOX_SNAPSHOTS"] = (scratch / "built").string();
    ASSERT_EQ(run_child(bin_path("boxmove"), "MMPK ", shots, ChildOutput::keep).status, 0);
    for (const char* name : {"00000001.png", "00000003.png", "00000006.png"}) {
        EXPECT_EQ(read_file(scratch / "alone" / name), read_file(scratch / "built" / name)) << name;
    }

    // A display the build left out says so instead.
    struct BackEnd {
        std::string name;
        bool built;
    };
    for (const BackEnd& back_end :
         {BackEnd{"window", WIREBOX_WINDOW_BUILT}, BackEnd{"terminal", WIREBOX_TERMINAL_BUILT}}) {
        const auto refused =
            run_child(alone.string(), "x", {{"WIREBOX_DISPLAY", back_end.name}, {"DISPLAY", ":0"}},
                      ChildOutput::keep);
        EXPECT_EQ(refused.status, 1) << back_end.name;
        EXPECT_EQ(refused.out,
                  "Graphics error: Graphics hardware not detected\nPress any key to halt:");
        if (!back_end.built) {
            EXPECT_NE(refused.err.find("boxmove: no display: the " + back_end.name +
                                       " display is not built into this program\n"),
                      std::string::npos)
                << refused.err;
            continue;
        }
        EXPECT_NE(refused.err.find("boxmove: no display: the " + back_end.name +
                                   " display could not be loaded ("),
                  std::string::npos)
            << refused.err;
        EXPECT_NE(refused.err.find(back_end.name + ".so"), std::string::npos) << refused.err;
    }
}

}  // namespace
}  // namespace wirebox::test
