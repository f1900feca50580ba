/*
 * Drives one private tmux server by shelling out: each action becomes a tmux command line on this
 * object's socket, and what the command printed comes back as text. The session named test exists
 * only once start has run, so reading the screen, sending keys and finding the process all depend
 * on it. The two waiting methods poll by capturing the screen again and again.
 */
#include "tmux_pane.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"

namespace wirebox::test {

TmuxPane::TmuxPane() {
    // Process id plus a running count: the first pane of a process gets a path ending in -0, the
    // next -1, and parallel test processes differ by pid.
    static std::atomic<int> count{0};
    socket_ = "/tmp/wirebox-tmux-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

void TmuxPane::start(const std::string& command, int columns, int rows) {
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -s test " + shell_quote(command));
}

TmuxPane::~TmuxPane() {
    // Needs the socket path to reach the server, so it comes before the removals.
    tmux("kill-server");
    std::remove(socket_.c_str());
    for (const std::string& path : files_) {
        std::remove(path.c_str());
    }
}

// LC_ALL and LC_CTYPE would override LANG, hence their removal; the empty configuration keeps a
// user's own settings out. Errors are merged into the result, so a failed command returns its
// message as if it were output.
std::string TmuxPane::tmux(const std::string& arguments) const {
    // A UTF-8 locale for tmux and its pane, whatever runs the tests.
    return shell_output("env -u TMUX -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 tmux -S " +
                        shell_quote(socket_) + " -f /dev/null " + arguments + " 2>&1");
}

std::vector<std::string> TmuxPane::screen() const {
    std::vector<std::string> lines;
    std::istringstream in(tmux("capture-pane -p -t test"));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void TmuxPane::keys(const std::string& names) const {
    tmux("send-keys -t test " + names);
}

bool TmuxPane::wait_for(const std::function<bool(const std::vector<std::string>&)>& ready) const {
    // 400 looks with 25 ms between them: at least 10 seconds before giving up with false.
    for (int i = 0; i < 400; ++i) {
        if (ready(screen())) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

std::vector<std::string> TmuxPane::settled() const {
    std::vector<std::string> previous = screen();
    // After about 10 seconds of constant change the latest look is returned as it is. A screen
    // still blank twice in a row counts as settled too.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> now = screen();
        if (now == previous) {
            return now;
        }
        previous = std::move(now);
    }
    return previous;
}

pid_t TmuxPane::program_pid() const {
    const std::string shell = tmux("display -p -t test '#{pane_pid}'");
    std::ifstream children("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                           std::to_string(std::stoi(shell)) + "/children");
    // Stays 0 when the shell has no child to list.
    pid_t pid = 0;
    children >> pid;
    return pid;
}

void TmuxPane::keep_output() {
    // Quoted twice: the inner quotes are for the shell that tmux starts for cat, the outer for the
    // shell that runs tmux.
    tmux("pipe-pane -o -t test " + shell_quote("cat > " + shell_quote(file(".out"))));
}

std::string TmuxPane::written() const {
    // The name keep_output writes to; without that file the result is empty.
    std::ifstream in(socket_ + ".out", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TmuxPane::file(const std::string& suffix) {
    const std::string path = socket_ + suffix;
    if (std::find(files_.begin(), files_.end(), path) == files_.end()) {
        files_.push_back(path);
    }
    return path;
}

}  // namespace wirebox::test
