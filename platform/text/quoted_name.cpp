/*
 * Builds the quoted form by decoding one character at a time with next_utf8 and then copying or
 * escaping it. Bytes that do not decode are written as \xNN. Characters picked by shown_escaped go
 * through append_escape, and the rest is copied byte for byte.
 */
#include "text/quoted_name.h"

#include <cstdio>

#include "text/cp866.h"

namespace wirebox {
namespace {

size_t utf8_length(char32_t ch) {
    return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

// Characters that move or reorder what follows them on the line.
bool shown_escaped(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || ch == 0x2028 || ch == 0x2029 ||
           (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069) || ch == 0x200E ||
           ch == 0x200F || ch == 0x061C;
}

void append_escape(std::string& out, char32_t ch) {
    char text[16];
    switch (ch) {
        case '\n':
            out += "\\n";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            break;
    }
    if (ch < 0x80) {
        std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(ch));
    } else {
        std::snprintf(text, sizeof text, "\\u{%04X}", static_cast<unsigned>(ch));
    }
    out += text;
}

}  // namespace

std::string quoted_name(std::string_view name) {
    std::string out = "\"";
    for (size_t at = 0; at < name.size();) {
        const size_t start = at;
        const char32_t ch = next_utf8(name, at);
        const bool well_formed = ch != invalid_utf8 && ch <= 0x10FFFF &&
                                 !(ch >= 0xD800 && ch <= 0xDFFF) && utf8_length(ch) == at - start;
        if (!well_formed) {
            char text[8];
            std::snprintf(text, sizeof text, "\\x%02X",
                          static_cast<unsigned>(static_cast<uint8_t>(name[start])));
            out += text;
            // next_utf8 may have passed several bytes; going back shows them one by one. The
            // encoded surrogate 0xED 0xA0 0x80 comes out as \xED\xA0\x80.
            at = start + 1;
        } else if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (shown_escaped(ch)) {
            append_escape(out, ch);
        } else {
            out.append(name.substr(start, at - start));
        }
    }
    out += '"';
    return out;
}

}  // namespace wirebox
