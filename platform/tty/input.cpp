/*
 * Turns one read of standard input into bytes, a request to try later, or an end with its reason;
 * the order of the checks decides which.
 */
#include "tty/input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wirebox {

InputRead read_standard_input(std::span<uint8_t> into, const StandardInput& input) {
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, into.data(), into.size());
        if (got > 0) {
            return {static_cast<size_t>(got), false, {}};
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Count 0 with `ended` false: the caller can poll again.
        if (got < 0 && input.polled && errno == EAGAIN) {
            return {};
        }
        // errno is looked at only after a failed read; at 0 it is stale.
        if (input.raw_terminal && (got == 0 || errno == EIO)) {
            // A read the hangup cut short fails rather than giving nothing.
            return {0, true, "the terminal hung up"};
        }
        if (got < 0) {
            return {0, true,
                    std::string(input.name) + " could not be read: " + std::strerror(errno)};
        }
        return {0, true, {}};
    }
}

}  // namespace wirebox
