/*
 * Asks a terminal over a pair of descriptors whether it can draw sixels, and waits a limited time
 * for the answer. Replies and key presses arrive mixed on the same input, so the bytes are
 * gathered in one buffer and cut into sequences. Those that are not replies go to the caller in
 * the order they came.
 */
#include "terminal_probe.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace wirebox {
namespace {

// Primary device attributes, then a status report: every terminal of the VT100 line answers the
// second, so its answer ends the wait even where the first goes unanswered.
constexpr std::string_view requests = "\x1b[c\x1b[5n";

long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

// Each number is judged at the byte that ends it, so the closing 'c' also settles the last one. In
// Esc [?62;4c, 62 fails at the semicolon and 4 matches at the 'c'; a 64 is never taken for a 4.
bool attributes_name_sixel(const std::string& answer) {
    if (answer.size() < 4 || answer.compare(0, 3, "\x1b[?") != 0 || answer.back() != 'c') {
        return false;
    }
    unsigned value = 0;
    bool digits = false;
    for (size_t i = 3; i < answer.size(); ++i) {
        const char c = answer[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<unsigned>(c - '0');
            digits = true;
        } else {
            if (digits && value == 4) {
                return true;
            }
            value = 0;
            digits = false;
        }
    }
    return false;
}

// The input must already be out of line mode, since the replies end in no newline.
bool terminal_reports_sixel(int in_fd, int out_fd, int timeout_ms, std::string& other_input) {
    std::string_view out = requests;
    while (!out.empty()) {
        const ssize_t put = write(out_fd, out.data(), out.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        out.remove_prefix(static_cast<size_t>(put));
    }
    // A fixed end time keeps signals and steady typing from prolonging the wait.
    const long deadline = now_ms() + timeout_ms;
    std::string got;
    bool sixel = false;
    for (;;) {
        // Answers are whole CSI sequences; anything else read on the way is someone's key.
        const size_t start = got.find("\x1b[");
        if (start != std::string::npos) {
            // The search starts past the '[', which itself lies in the range of final bytes. A
            // sequence still without its end stays in the buffer until more bytes come.
            size_t end = start + 2;
            while (end < got.size() && !(got[end] >= 0x40 && got[end] <= 0x7E)) {
                ++end;
            }
            if (end < got.size()) {
                const std::string sequence = got.substr(start, end + 1 - start);
                other_input += got.substr(0, start);
                got.erase(0, end + 1);
                if (sequence.size() > 2 && sequence[2] == '?' && sequence.back() == 'c') {
                    sixel = attributes_name_sixel(sequence);
                    continue;
                }
                if (sequence.back() == 'n') {
                    other_input += got;
                    return sixel;
                }
                other_input += sequence;  // a key's own sequence
                continue;
            }
        }
        const long left = deadline - now_ms();
        if (left <= 0) {
            break;
        }
        pollfd in{in_fd, POLLIN, 0};
        const int ready = poll(&in, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char bytes[64];
        const ssize_t n = read(in_fd, bytes, sizeof bytes);
        if (n <= 0) {
            break;
        }
        got.append(bytes, static_cast<size_t>(n));
    }
    // After a timeout, error or end of input, an unfinished sequence is handed back too, and an
    // attributes reply already read still counts.
    other_input += got;
    return sixel;
}

}  // namespace wirebox
