// What the window tests share about the programs they start.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/png_read.h"
#include "support/process.h"
#include "x_desktop.h"

namespace wirebox::test {

// Leaks of the libraries under SDL are not ours; leaks of our own still fail the run.
inline std::string lsan_options() {
    return std::string("suppressions=") + WIREBOX_LSAN_SUPPRESSIONS + ":print_suppressions=0";
}

// The title names the program and how to end it.
inline const std::string boxmove_title = "boxmove \u2014 arrows move, space ends";
inline const std::string cuberot_title = "cuberot \u2014 arrows turn, a s w z move, space ends";

// A desktop of its own for each test, skipped where there is no Xvfb.
class WindowProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XDesktop::xvfb_installed()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        }
        fresh_desktop();
    }

    // A desktop of its own for what follows, in place of the one before.
    void fresh_desktop() {
        desktop_ = std::make_unique<XDesktop>();
        ASSERT_TRUE(desktop_->ok()) << desktop_->problem();
        dir_ = desktop_->dir();
    }

    // Starts a program in a window on the desktop, in `folder` (else dir), with snapshots into
    // dir/shots unless `env` names a folder of its own or none.
    std::unique_ptr<Child> start(const std::vector<std::string>& argv,
                                 std::map<std::string, std::string> env = {},
                                 const std::string& folder = "") {
        env["WIREBOX_DISPLAY"] = "window";
        env["LSAN_OPTIONS"] = lsan_options();
        env.try_emplace("WIREBOX_SNAPSHOTS", dir_ + "/shots");
        return std::make_unique<Child>(argv, desktop_->env(env), folder.empty() ? dir_ : folder,
                                       dir_ + "/stderr.txt");
    }

    int ends(Child& child) {
        using namespace std::chrono_literals;
        int status = -1;
        EXPECT_TRUE(child.wait(20s, status)) << "still running; stderr: " << stderr_text();
        return status;
    }

    std::string stderr_text() const { return read_file(dir_ + "/stderr.txt"); }

    int snapshots() const { return static_cast<int>(finished_snapshots(dir_ + "/shots").size()); }

    // Waits until the program has called getch `count` times.
    bool waits_reached(int count) {
        return eventually([&] { return snapshots() >= count; });
    }

    // The window's snapshots against a headless run of `program` with `env`.
    void expect_headless_pictures(const std::string& program,
                                  std::map<std::string, std::string> env,
                                  const std::string& input) {
        const std::string shots = dir_ + "/headless";
        env["WIREBOX_DISPLAY"] = "headless";
        env["WIREBOX_SNAPSHOTS"] = shots;
        const auto headless = run_program(program, input, env);
        ASSERT_EQ(headless.status, 0) << headless.err;
        const auto expected = finished_snapshots(shots);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(finished_snapshots(dir_ + "/shots"), expected);
        for (const auto& name : expected) {
            EXPECT_EQ(read_png(dir_ + "/shots/" + name).pixels, read_png(shots + "/" + name).pixels)
                << name;
        }
    }

    // The window's title as it is now.
    std::string title(const std::string& window) const {
        std::string name;
        desktop_->run({"xdotool", "getwindowname", window}, &name);
        return name.substr(0, name.find('\n'));
    }

    std::unique_ptr<XDesktop> desktop_;
    std::string dir_;
};

}  // namespace wirebox::test
