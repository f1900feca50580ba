// The files a run writes (WIREBOX_RECORD, WIREBOX_KEYLOG, WIREBOX_SNAPSHOTS) as users meet them:
// nothing earlier lost to a run that wrote nothing, one writer per file, and a key log that
// cannot be written never ends the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/gif_read.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/small_filesystem.h"

namespace wirebox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Env = std::map<std::string, std::string>;

// Right, Right, Up, then space: boxmove's first picture, two moves, the end.
const std::string boxmove_keys("\0M\0M\0H ", 7);
constexpr int boxmove_snapshots = 8;  // one per code read and the first picture

Env headless(Env extra) {
    for (const char* name : {"WIREBOX_KEYS", "WIREBOX_KEYLOG", "WIREBOX_RECORD",
                             "WIREBOX_SNAPSHOTS", "WIREBOX_KEY_DELAY_MS", "WIREBOX_CAPTURE"}) {
        extra.try_emplace(name, "");
    }
    extra.try_emplace("WIREBOX_DISPLAY", "headless");
    return extra;
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// The names in `dir` a user did not put there: hidden partial files, say.
std::vector<std::string> hidden_files(const fs::path& dir) {
    return files_in(dir, ".");
}

std::vector<std::string> tokens(const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> found;
    for (std::string word; words >> word;) {
        found.push_back(word);
    }
    return found;
}

bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Runs `program` with standard output a pipe whose reader has gone before it starts, and
// SIGPIPE as a program gets it by default; standard error is kept.
ProcessResult run_into_a_pipe_nobody_reads(const std::string& program, const Env& env,
                                           const fs::path& err_file) {
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    ::close(out[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> command{bin_path(program)};
    std::vector<std::string> entries = environment_with(env);
    std::vector<char*> argv = null_terminated(command);
    std::vector<char*> envp = null_terminated(entries);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (spawned != 0) {
        return {};
    }
    ProcessResult result = wait_for_child(pid);
    result.err = read_file(err_file);
    return result;
}

TEST(SharedFiles, ARunThatEndsBeforeItsFirstContentLeavesTheEarlierFile) {
    const struct {
        const char* setting;
        const char* file;
        Env env;
        std::string input;
        int status;
    } cases[] = {
        // No display: the run says so, and shows no picture.
        {"WIREBOX_RECORD",
         "lesson.gif",
         {{"WIREBOX_DISPLAY", "window"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         "x",
         1},
        // The input ends before the first key.
        {"WIREBOX_KEYLOG", "lesson.keys", {}, "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Scratch scratch;
        const fs::path file = scratch / c.file;
        write_file(file, "earlier");
        Env env = c.env;
        env[c.setting] = file.string();
        const ProcessResult run = run_program("boxmove", c.input, headless(env));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(read_file(file), "earlier");
        EXPECT_EQ(hidden_files(scratch.path()), std::vector<std::string>{});
    }
}

// While a run writes its recording, key log or snapshot folder, a second run given the same is
// refused with one line, and the first run's file is as if it had been alone.
TEST(SharedFiles, ASecondRunOnAFileInUseIsRefusedAndTheFirstGoesOn) {
    for (const char* setting : {"WIREBOX_RECORD", "WIREBOX_KEYLOG", "WIREBOX_SNAPSHOTS"}) {
        SCOPED_TRACE(setting);
        Scratch scratch;
        const bool folder = std::string(setting) == "WIREBOX_SNAPSHOTS";
        const std::string shared = (scratch / (folder ? "shared" : "shared.file")).string();
        const fs::path first_shots = folder ? fs::path(shared) : scratch / "first";
        int input = -1;
        const pid_t first = start_child_with_input(
            bin_path("boxmove"),
            headless({{setting, shared}, {"WIREBOX_SNAPSHOTS", first_shots.string()}}), input);
        ASSERT_GT(first, 0);
        ASSERT_TRUE(eventually([&] { return finished_snapshots(first_shots).size() == 1; }));

        const ProcessResult second = run_program(
            "boxmove", boxmove_keys,
            headless({{setting, shared},
                      {"WIREBOX_SNAPSHOTS", folder ? shared : (scratch / "second").string()}}));
        EXPECT_EQ(second.status, 2);
        EXPECT_EQ(second.err,
                  "boxmove: " + std::string(setting) + " is \"" + shared +
                      (folder                                     ? "\": "
                       : std::string(setting) == "WIREBOX_KEYLOG" ? "\", which cannot be written: "
                                                                  : "\": ") +
                      "it is in use by another run; wait for that run to end or "
                      "choose another name\n");
        EXPECT_FALSE(fs::exists(scratch / "second"));

        ASSERT_EQ(write(input, boxmove_keys.data(), boxmove_keys.size()),
                  static_cast<ssize_t>(boxmove_keys.size()));
        close(input);
        EXPECT_EQ(wait_for_child(first).status, 0);
        EXPECT_EQ(finished_snapshots(first_shots).size(), size_t{boxmove_snapshots});
        if (std::string(setting) == "WIREBOX_RECORD") {
            const GifMovie movie = read_gif(shared);
            ASSERT_TRUE(movie.ok) << movie.error;
            EXPECT_EQ(movie.frames.size(), 4u);
        } else if (std::string(setting) == "WIREBOX_KEYLOG") {
            EXPECT_EQ(read_file(shared), "Right*2 Up space\n");
        }
        EXPECT_EQ(hidden_files(scratch.path()), std::vector<std::string>{});
    }
}

// A reader gone, a FIFO nobody reads: the log stops with one line, and every picture is taken.
TEST(SharedFiles, AKeyLogThatCannotBeWrittenIsToldOnceAndTheProgramGoesOn) {
    Scratch scratch;
    const fs::path shots = scratch / "shots";
    const Env settings{{"WIREBOX_KEYS", "Right Right Up space"},
                       {"WIREBOX_SNAPSHOTS", shots.string()}};

    Env into_stdout = settings;
    into_stdout["WIREBOX_KEYLOG"] = "/dev/stdout";
    const ProcessResult gone =
        run_into_a_pipe_nobody_reads("boxmove", headless(into_stdout), scratch / "err.txt");
    EXPECT_EQ(gone.status, 0) << gone.err;
    EXPECT_EQ(gone.err,
              "boxmove: the key log \"/dev/stdout\" stopped: nothing reads that pipe any more\n");
    EXPECT_EQ(finished_snapshots(shots).size(), size_t{boxmove_snapshots});

    const fs::path fifo = scratch / "log.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::remove_all(shots);
    Env into_fifo = settings;
    into_fifo["WIREBOX_KEYLOG"] = fifo.string();
    const ProcessResult unread = run_program("boxmove", "", headless(into_fifo));
    EXPECT_EQ(unread.status, 0) << unread.err;
    EXPECT_EQ(unread.err, "boxmove: the key log \"" + fifo.string() +
                              "\" is not written: nothing reads that pipe\n");
    EXPECT_EQ(finished_snapshots(shots).size(), size_t{boxmove_snapshots});
}

// A disk that fills up while the log grows leaves whole tokens only, each one read.
TEST(SharedFiles, AKeyLogOnAFullDiskEndsInAWholeToken) {
    Scratch scratch;
    const fs::path small = scratch / "small";
    fs::create_directory(small);
    std::string codes;
    for (int i = 0; i < 12000; ++i) {
        codes += std::string("\0M\0H", 4);
    }
    codes += ' ';
    const auto text = on_a_small_filesystem(small, [&](int) {
        const ProcessResult run = run_program(
            "boxmove", codes, headless({{"WIREBOX_KEYLOG", (small / "full.keys").string()}}));
        return std::to_string(run.status) + "|" + run.err + "|" + read_file(small / "full.keys");
    });
    if (!text) {
        GTEST_SKIP() << "no small filesystem can be mounted here";
    }
    const size_t status_end = text->find('|');
    const size_t err_end = text->find('|', status_end + 1);
    EXPECT_EQ(text->substr(0, status_end), "0");
    EXPECT_EQ(text->substr(status_end + 1, err_end - status_end - 1),
              "boxmove: the key log \"" + (small / "full.keys").string() +
                  "\" stopped: no space left on the device\n");
    const std::vector<std::string> logged = tokens(text->substr(err_end + 1));
    ASSERT_GT(logged.size(), 1000u);
    for (size_t i = 0; i < logged.size(); ++i) {
        ASSERT_EQ(logged[i], i % 2 == 0 ? "Right" : "Up") << "token " << i;
    }
}

}  // namespace
}  // namespace wirebox::test
