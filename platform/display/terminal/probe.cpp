#include "display/terminal/probe.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace wirebox {
namespace {

// Beyond any size a terminal has: larger numbers stop here rather than wrap to small ones.
constexpr unsigned most_parameter = 1u << 20;

// The numbers of a CSI answer after its "\x1b[?", up to its final byte.
std::vector<unsigned> parameters(const std::string& answer) {
    std::vector<unsigned> out;
    unsigned value = 0;
    for (size_t i = 3; i + 1 < answer.size(); ++i) {
        if (answer[i] >= '0' && answer[i] <= '9') {
            value = std::min(most_parameter, value * 10 + static_cast<unsigned>(answer[i] - '0'));
        } else {
            out.push_back(value);
            value = 0;
        }
    }
    out.push_back(value);
    return out;
}

long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace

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

SixelSupport terminal_sixel_support(int in_fd, int out_fd, int timeout_ms,
                                    std::string& other_input) {
    SixelSupport support;
    // Primary device attributes, the largest sixel image, then a status report: every terminal
    // of the VT100 line answers the last, so its answer ends the wait even where the others go
    // unanswered.
    const std::string requests =
        std::string("\x1b[c").append(sixel_limit_request).append("\x1b[5n");
    std::string_view out = requests;
    while (!out.empty()) {
        const ssize_t put = write(out_fd, out.data(), out.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return support;
        }
        out.remove_prefix(static_cast<size_t>(put));
    }
    const long deadline = now_ms() + timeout_ms;
    std::string got;
    for (;;) {
        // Answers are whole CSI sequences; anything else read on the way is someone's key.
        const size_t start = got.find("\x1b[");
        if (start != std::string::npos) {
            size_t end = start + 2;
            while (end < got.size() && !(got[end] >= 0x40 && got[end] <= 0x7E)) {
                ++end;
            }
            if (end < got.size()) {
                const std::string sequence = got.substr(start, end + 1 - start);
                other_input += got.substr(0, start);
                got.erase(0, end + 1);
                const bool answer = sequence.size() > 3 && sequence[2] == '?';
                if (answer && sequence.back() == 'c') {
                    support.sixel = attributes_name_sixel(sequence);
                    continue;
                }
                if (answer && sequence.back() == 'S') {
                    // "\x1b[?2;0;W;HS": item 2 (sixel geometry), status 0 (success).
                    const std::vector<unsigned> p = parameters(sequence);
                    // A limit too small for a picture is taken as it is: the picture is then
                    // drawn in Braille.
                    if (p.size() == 4 && p[0] == 2 && p[1] == 0) {
                        support.limited = true;
                        support.max_width_px = static_cast<int>(p[2]);
                        support.max_height_px = static_cast<int>(p[3]);
                    }
                    continue;
                }
                if (sequence.back() == 'n') {
                    other_input += got;
                    return support;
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
    other_input += got;
    return support;
}

}  // namespace wirebox
