#include "tty/handover.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace wirebox {
namespace {

// What the signal handlers touch: plain data, set before they are installed.
struct Handover {
    termios saved{};
    termios raw{};
    TerminalScreen screen{};
    int wake_fd = -1;
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t continues = 0;  // counts every SIGCONT, to tell a stop from none
    volatile sig_atomic_t hung_up = 0;
};
Handover handover;

// Every signal whose default action ends the process. The terminal is given back, then the
// signal is raised again with the action it had before, so that the process ends as it would
// have (with a core file where that was the action).
constexpr std::array ending_signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                       SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                       SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                       SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};
constexpr std::array event_signals = {SIGWINCH, SIGTSTP, SIGCONT};

struct Installed {
    struct sigaction previous {};
    bool ours = false;
};
std::array<Installed, ending_signals.size()> ending_installed{};
std::array<Installed, event_signals.size()> event_installed{};

// Async-signal-safe: only write and tcsetattr.
void leave() {
    write_to_terminal(handover.screen.leave);
    tcsetattr(STDIN_FILENO, TCSANOW, &handover.saved);
}
void enter() {
    tcsetattr(STDIN_FILENO, TCSANOW, &handover.raw);
    write_to_terminal(handover.screen.enter);
}

void wake() {
    if (handover.wake_fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t put = write(handover.wake_fd, &byte, 1);
    }
}

// After a hangup the terminal answers every request with EIO; a SIGHUP sent by kill finds it
// well.
bool terminal_hung_up() {
    termios now{};
    return tcgetattr(STDIN_FILENO, &now) != 0 && errno == EIO;
}

void on_ending_signal(int signal_number) {
    const int saved_errno = errno;
    if (signal_number == SIGHUP && terminal_hung_up()) {
        // The keys have ended: the key wait reads the end and the program ends as on any end of
        // input, with its own message and status.
        handover.hung_up = 1;
        wake();
        errno = saved_errno;
        return;
    }
    if (handover.active) {
        handover.active = 0;
        leave();
    }
    for (size_t i = 0; i < ending_signals.size(); ++i) {
        if (ending_signals[i] == signal_number) {
            sigaction(signal_number, &ending_installed[i].previous, nullptr);
        }
    }
    errno = saved_errno;
    raise(signal_number);  // delivered with the previous action once this handler returns
}

void on_resize(int) {
    const int saved_errno = errno;
    handover.resized = 1;
    wake();
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    handover.continues = handover.continues + 1;
    if (handover.active) {
        enter();
        handover.continued = 1;
        wake();
    }
    errno = saved_errno;
}

void on_stop(int signal_number) {
    const int saved_errno = errno;
    const sig_atomic_t continues_before = handover.continues;
    if (handover.active) {
        leave();
    }
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal_number, &stop, &ours);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);  // stops here until SIGCONT
    sigaction(signal_number, &ours, nullptr);
    if (handover.continues == continues_before) {
        // Not stopped: in a process group that no shell controls (the program leads its own
        // session, as under `xterm -e`) the kernel discards the stop, and nothing would ever
        // continue it. The program goes on, so it takes the terminal again.
        on_continue(SIGCONT);
    }
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), Installed& installed) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed.ours = false;
    if (sigaction(signal_number, nullptr, &installed.previous) != 0) {
        return;
    }
    // Ignored by whoever started the program (nohup, a shell's background job): it stays so.
    const bool ignored =
        (installed.previous.sa_flags & SA_SIGINFO) == 0 && installed.previous.sa_handler == SIG_IGN;
    if (ignored && signal_number != SIGWINCH && signal_number != SIGCONT) {
        return;
    }
    installed.ours = sigaction(signal_number, &action, nullptr) == 0;
}

void uninstall(int signal_number, const Installed& installed) {
    if (installed.ours) {
        sigaction(signal_number, &installed.previous, nullptr);
    }
}

// A program that ends without closegraph still leaves a usable terminal.
void give_back_at_exit() {
    if (handover.active) {
        handover.active = 0;
        leave();
    }
}

}  // namespace

std::string title_set(std::string_view title) {
    std::string out = "\x1b[22;0t\x1b]2;";
    for (const char c : title) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            out += c;
        }
    }
    return out + "\x07";
}

void take_terminal(const termios& saved, const termios& raw, TerminalScreen screen, int wake_fd) {
    handover.saved = saved;
    handover.raw = raw;
    handover.screen = screen;
    handover.wake_fd = wake_fd;
    handover.resized = 0;
    handover.continued = 0;
    handover.hung_up = 0;
    for (size_t i = 0; i < ending_signals.size(); ++i) {
        install(ending_signals[i], on_ending_signal, ending_installed[i]);
    }
    install(SIGWINCH, on_resize, event_installed[0]);
    install(SIGTSTP, on_stop, event_installed[1]);
    install(SIGCONT, on_continue, event_installed[2]);
    handover.active = 1;
    enter();
    static const bool registered = std::atexit(give_back_at_exit) == 0;
    (void)registered;
}

void give_back_terminal() {
    // Given back before the handlers go, so that no signal in between finds it still raw.
    if (handover.active) {
        handover.active = 0;
        leave();
    }
    for (size_t i = 0; i < ending_signals.size(); ++i) {
        uninstall(ending_signals[i], ending_installed[i]);
    }
    for (size_t i = 0; i < event_signals.size(); ++i) {
        uninstall(event_signals[i], event_installed[i]);
    }
    handover.wake_fd = -1;
}

bool terminal_taken() {
    return handover.active != 0;
}

TerminalEvents take_terminal_events() {
    TerminalEvents events;
    events.resized = handover.resized != 0;
    events.continued = handover.continued != 0;
    events.hung_up = handover.hung_up != 0;
    handover.resized = 0;
    handover.continued = 0;
    return events;  // a hangup stays: the terminal does not come back
}

void write_to_terminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;  // the terminal is gone: nothing more can be shown
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
}

}  // namespace wirebox
