#include "files/standard_fds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool closed_at_start[3] = {false, false, false};

}  // namespace

// A constructor rather than the first lines of initgraph: it runs before main and before the
// static objects of every library, so nothing a program or a library opens first can take these
// numbers, and a program that writes before initgraph (or never reaches it) is covered as well.
// The build links it into every program by name, though nothing calls it.
extern "C" __attribute__((constructor(101))) void wirebox_reserve_standard_fds() {
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        closed_at_start[fd] = true;
        // The lowest free number is `fd` itself, as the lower ones are open by now.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

namespace wirebox {

bool standard_fd_was_closed(int fd) {
    return fd >= 0 && fd < 3 && closed_at_start[fd];
}

}  // namespace wirebox
