/*
 * Forks a child that mounts the tmpfs, runs the callback on it and sends the report back through a
 * pipe, which the parent drains before it reaps the child.
 */
#include "support/small_filesystem.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace wirebox::test {

std::optional<std::string> on_a_small_filesystem(const std::filesystem::path& dir,
                                                 const std::function<std::string(int)>& inside) {
    int report[2];
    if (pipe(report) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (pid == 0) {
        ::close(report[0]);
        std::string text;
        // The order matters: first a namespace of its own, then private propagation, without which
        // a shared root would pass the new mount back outside.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
            text = "skip";
        } else {
            text = inside(report[1]);
        }
        (void)!write(report[1], text.data(), text.size());
        // Skips the exit handlers and stdio buffers copied from the test process by fork.
        _exit(0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    // Ends once no write end is open, which is why the parent closes its own first. Reading before
    // waitpid keeps a child with a long report from blocking on a full pipe.
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(report[0]);
    waitpid(pid, nullptr, 0);
    if (text == "skip") {
        return std::nullopt;
    }
    return text;
}

}  // namespace wirebox::test
