/*
 * Starts programs with posix_spawn, exchanges data with them over pipes and collects their exit
 * status. run_child does the whole round: it makes the pipes, spawns, closes the child's ends,
 * lets feed_and_drain move the data and then waits. The two start functions return the process id
 * at once, and the caller passes it to wait_for_child later. The pipes made here are
 * close-on-exec, so a child gets its ends through the duplicates the spawn actions make.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

extern char** environ;

namespace wirebox {

// The reference is not const because exec takes char* and data() gives a writable pointer only for
// a non-const string.
std::vector<char*> null_terminated(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Inherited variables named in `changes` are skipped first and the new values appended after, so a
// changed name does not appear twice. With PATH=/a inherited, {PATH, /b} gives PATH=/b and {PATH,
// ""} gives no PATH.
std::vector<std::string> environment_with(const Environment& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Without a '=' find gives npos, and the whole entry counts as the name.
        const std::string name = text.substr(0, text.find('='));
        if (changes.find(name) == changes.end()) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            entries.push_back(name + "=" + value);
        }
    }
    return entries;
}

namespace {

// Standard output and error go to `out_fd` and `err_fd`, or to /dev/null when they are -1; with
// `stdin_fd` -1 standard input is closed.
pid_t spawn(std::vector<std::string> command, int stdin_fd, int out_fd, int err_fd,
            const Environment& changes, const std::vector<int>& closed_in_child = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_fd >= 0) {
        // The duplicate does not inherit close-on-exec, so it stays open in the new program while
        // the original closes.
        posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    }
    for (const auto& [fd, target] :
         {std::pair{out_fd, STDOUT_FILENO}, std::pair{err_fd, STDERR_FILENO}}) {
        if (fd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, fd, target);
        } else {
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
        }
    }
    // Actions run in the order they were added, so the standard streams are already in place when
    // these are closed.
    for (const int fd : closed_in_child) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    // The pointer arrays lead into `entries` and `command`, which must therefore live until
    // posix_spawn returns.
    std::vector<std::string> entries = environment_with(changes);
    std::vector<char*> envp = null_terminated(entries);
    std::vector<char*> argv = null_terminated(command);
    pid_t pid = -1;
    // There is no PATH search, so argv[0] must be a path. After a failure the content of pid is
    // unspecified, hence the reset to -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Writes `input` and reads `out` and `err` until both are at their end, or, when there are none to
// read, until all of `input` is written.
// A child that ends before taking all its input makes the rest fail without a SIGPIPE: the signal
// is held back in this thread only, so that this process's and its children's handling stays.
void feed_and_drain(int in, const std::string& input, int out, int err, ProcessResult& result) {
    sigset_t pipe_signal, saved;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &saved);
    size_t written = 0;
    int fds_open[2] = {out, err};
    const bool reading = out >= 0 || err >= 0;
    while (true) {
        // Closing the pipe is what gives the child its end of input; with empty input this happens
        // before the first poll.
        if (in >= 0 && written == input.size()) {
            close(in);
            in = -1;
        }
        // With output to read, unwritten input does not keep the loop going: once both streams
        // have ended, the rest is dropped.
        if (reading ? fds_open[0] < 0 && fds_open[1] < 0 : in < 0) {
            break;
        }
        // poll skips negative descriptors and sets their revents to 0, so closed streams can stay
        // in the array.
        pollfd fds[3] = {{fds_open[0], POLLIN, 0}, {fds_open[1], POLLIN, 0}, {in, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has gone may report POLLHUP without POLLIN; the read then
            // returns 0 and the stream is closed.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got <= 0) {
                    close(fds_open[i]);
                    fds_open[i] = -1;
                } else {
                    (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
                }
            }
        }
        if (in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = write(in, input.data() + written, input.size() - written);
            // A failed write, such as EPIPE from a child that has exited, ends the feeding but not
            // the reading.
            if (put < 0 && errno != EINTR) {
                close(in);
                in = -1;
            } else if (put > 0) {
                written += static_cast<size_t>(put);
            }
        }
    }
    for (const int fd : {in, fds_open[0], fds_open[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    // A SIGPIPE raised while blocked stays pending and would strike as soon as the old mask is
    // back, so it is taken out first, with a zero timeout.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{};
        sigtimedwait(&pipe_signal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace

// With ChildInput::closed no input pipe is made and `input` is ignored. If a pipe cannot be made,
// the result keeps its status of -1.
ProcessResult run_child(const std::string& path, const std::string& input,
                        const Environment& changes, ChildOutput output, ChildInput stdin_kind,
                        const std::vector<std::string>& arguments) {
    const bool keep = output == ChildOutput::keep;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if ((stdin_kind == ChildInput::pipe && pipe2(in, O_CLOEXEC) != 0) ||
        (keep && (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0))) {
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return {};
    }
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::string> command{path};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = spawn(command, in[0], out[1], err[1], changes);
    // The child's ends must be closed here before draining, or the read ends would never reach end
    // of file.
    for (const int fd : {in[0], out[1], err[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    ProcessResult result;
    // This runs after a failed spawn too, and closes the remaining pipe ends.
    feed_and_drain(in[1], input, out[0], err[0], result);
    if (pid <= 0) {
        return result;
    }
    // Waiting comes after draining, since a child stuck on a full output pipe would never exit.
    ProcessResult finished = wait_for_child(pid);
    finished.out = std::move(result.out);
    finished.err = std::move(result.err);
    finished.wall_ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - began).count();
    return finished;
}

pid_t start_child(const std::vector<std::string>& command, const Environment& changes) {
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = spawn(command, null_fd, -1, -1, changes);
    close(null_fd);
    return pid;
}

// Once the pipe exists, `input` is set even if the spawn fails and -1 is returned, so the caller
// has to close it in either case.
pid_t start_child_with_input(const std::string& path, const Environment& changes, int& input,
                             const std::vector<int>& closed_in_child) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = spawn({path}, in[0], -1, -1, changes, closed_in_child);
    close(in[0]);
    input = in[1];
    return pid;
}

// An exit with 3 gives status 3, and death by signal 9 gives 137. An error other than EINTR leaves
// status at -1.
ProcessResult wait_for_child(pid_t pid) {
    ProcessResult finished;
    int status = 0;
    while (wait4(pid, &status, 0, &finished.usage) < 0) {
        if (errno != EINTR) {
            return finished;
        }
    }
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return finished;
}

// The command's exit status is dropped, and a failed popen gives an empty string.
std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, got);
        }
        pclose(pipe);
    }
    return out;
}

// A single quote cannot stand inside single quotes, so the word is closed, an escaped quote added
// and the word reopened: it's becomes 'it'\''s'. Empty text gives '', still one word.
std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace wirebox
