/*
 * Encodes an indexed picture as PNG bytes, then wraps those bytes as base64 in the escape
 * sequences of kitty or iTerm2. The append functions add to the caller's string and write nothing
 * to the terminal themselves.
 */
#include "display/terminal/inline_png.h"

#include <glib.h>

#include <algorithm>

#include "files/png_encode.h"

namespace wirebox {
namespace {

// The graphics protocol takes the payload in pieces of at most this many base64 bytes.
constexpr size_t kitty_chunk = 4096;

std::string base64(const std::vector<uint8_t>& bytes) {
    // GLib allocates this text, so it is copied and then freed.
    gchar* text = g_base64_encode(bytes.data(), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

}  // namespace

std::vector<uint8_t> indexed_png(const IndexedPicture& image) {
    std::vector<uint8_t> out;
    if (!encode_png(image, PngOptions{.rows_repeat = true}, out)) {
        out.clear();
    }
    return out;
}

void append_kitty_image(std::string& out, const std::vector<uint8_t>& png) {
    const std::string payload = base64(png);
    // 10000 base64 bytes go out as 4096, 4096 and 1808, marked m=1, m=1, m=0. The test for at == 0
    // still sends one closed sequence for an empty payload.
    for (size_t at = 0; at < payload.size() || at == 0; at += kitty_chunk) {
        const size_t n = std::min(kitty_chunk, payload.size() - at);
        const bool last = at + n >= payload.size();
        out += at == 0 ? "\x1b_Ga=T,f=100,q=2,C=1," : "\x1b_G";
        out += last ? "m=0;" : "m=1;";
        out.append(payload, at, n);
        out += "\x1b\\";
        if (last) {
            break;
        }
    }
}

void append_kitty_clear(std::string& out) {
    out += "\x1b_Ga=d,q=2\x1b\\";
}

void append_iterm2_image(std::string& out, const std::vector<uint8_t>& png, int width, int height) {
    // The size field counts PNG bytes before base64.
    out += "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
           ";width=" + std::to_string(width) + "px;height=" + std::to_string(height) +
           "px;preserveAspectRatio=0:" + base64(png) + "\a";
}

}  // namespace wirebox
