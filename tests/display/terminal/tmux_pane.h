// A shell command alone in a tmux pane of a tmux server of its own, so that tests can run side by
// side, read back as a user would see it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace wirebox::test {

class TmuxPane {
  public:
    TmuxPane();
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Runs `command` in a shell, in a pane of that size.
    void start(const std::string& command, int columns, int rows);
    // A tmux command for this server, with what it wrote.
    std::string tmux(const std::string& arguments) const;
    std::vector<std::string> screen() const;
    void keys(const std::string& names) const;
    // Waits, up to a generous limit, until the screen satisfies `ready`.
    bool wait_for(const std::function<bool(const std::vector<std::string>&)>& ready) const;
    // The screen once two looks 50 ms apart agree: a large picture takes a while to arrive.
    std::vector<std::string> settled() const;
    // The first process the pane's shell started.
    pid_t program_pid() const;

    // Keeps from now on everything written to the terminal, for `written`.
    void keep_output();
    std::string written() const;

    // A file of this pane's own, removed with it; the same name for the same `suffix`.
    std::string file(const std::string& suffix);

  private:
    std::string socket_;
    std::vector<std::string> files_;
};

}  // namespace wirebox::test
