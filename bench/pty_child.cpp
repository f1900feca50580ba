/*
 * Starts a command on a new pseudo-terminal and hands back its pid and the master end. What the
 * child needs is prepared before the fork; the child then makes the slave end its controlling
 * terminal and its standard streams and runs the command. The caller has to close the master and
 * reap the child. If no terminal can be opened, both fields are -1.
 */
#include "pty_child.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "child_process.h"

namespace wirebox::bench {
namespace {

// A terminal like xterm's, with no window system and no multiplexer for the display to find.
const Environment terminal_environment = {{"TERM", "xterm-256color"},
                                          {"COLORTERM", ""},
                                          {"TMUX", ""},
                                          {"DISPLAY", ""},
                                          {"WAYLAND_DISPLAY", ""},
                                          {"WIREBOX_DISPLAY", "terminal"},
                                          {"WIREBOX_SNAPSHOTS", ""}};

}  // namespace

InPty start_in_pty(std::vector<std::string> command, Cells cells) {
    // The size is set as the terminal is opened, so the program finds it at its first look: 120×40
    // cells are 1200×800 pixels.
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cells.columns);
    size.ws_row = static_cast<unsigned short>(cells.rows);
    size.ws_xpixel = static_cast<unsigned short>(cells.columns * 10);
    size.ws_ypixel = static_cast<unsigned short>(cells.rows * 20);
    InPty child;
    int slave = -1;
    if (openpty(&child.master, &slave, nullptr, nullptr, &size) != 0) {
        return {};
    }
    // The pointer arrays point into `entries` and `command`, which must stay unchanged until
    // execve.
    std::vector<std::string> entries = environment_with(terminal_environment);
    std::vector<char*> envp = null_terminated(entries);
    std::vector<char*> argv = null_terminated(command);
    child.pid = fork();
    if (child.pid == 0) {
        // Has to come before TIOCSCTTY: only a session leader without a terminal can take one as
        // its controlling terminal.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(slave);
        close(child.master);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed. _exit leaves the parent's copied stream buffers and exit
        // handlers alone, and 127 is the shell's status for a command not found.
        _exit(127);
    }
    // With the parent's copy open, the master would not see the terminal close when the child
    // ends.
    close(slave);
    // Keeps programs started later from inheriting the master.
    fcntl(child.master, F_SETFD, FD_CLOEXEC);
    return child;
}

}  // namespace wirebox::bench
