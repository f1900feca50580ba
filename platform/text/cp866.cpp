/*
 * Converts between code page 866 bytes, Unicode characters and UTF-8. cp866_to_unicode holds the
 * mapping, as three tables and two runs of consecutive letters; unicode_to_cp866 searches its
 * upper half backwards, so a change to a table there changes both directions. The string functions
 * chain these two with next_utf8 and append_utf8, one character at a time.
 */
#include "text/cp866.h"

#include <array>

namespace wirebox {
namespace {

// Indexed by the byte itself: byte 13 gives U+266A.
constexpr std::array<char16_t, 32> low_symbols = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

// 0xB0-0xDF: shades, box drawing and blocks.
constexpr std::array<char16_t, 48> box_drawing = {
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
};

// 0xF0-0xFF.
constexpr std::array<char16_t, 16> high_symbols = {
    u'\u0401', u'\u0451', u'\u0404', u'\u0454', u'\u0407', u'\u0457', u'\u040E', u'\u045E',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u2116', u'\u00A4', u'\u25A0', u'\u00A0',
};

}  // namespace

char32_t cp866_to_unicode(uint8_t byte) {
    if (byte < 0x20) {
        return low_symbols[byte];
    }
    if (byte < 0x7F) {
        return byte;
    }
    if (byte == 0x7F) {
        return U'\u2302';
    }
    if (byte < 0xB0) {
        // The letters run without a gap in both sets, so an offset does: 0x86 gives U+0416, and
        // 0xAF, the last before the shades, U+043F.
        return U'\u0410' + (byte - 0x80);  // А..Я, а..п
    }
    if (byte < 0xE0) {
        return box_drawing[byte - 0xB0];
    }
    if (byte < 0xF0) {
        return U'\u0440' + (byte - 0xE0);  // р..я
    }
    return high_symbols[byte - 0xF0];
}

int unicode_to_cp866(char32_t ch) {
    // ASCII stands for itself here, control codes included, so the symbols of bytes 1-31 and 127
    // do not come back: byte 1 gives U+263A, and U+263A gives -1.
    if (ch < 0x80) {
        return static_cast<int>(ch);
    }
    // invalid_utf8 equals no entry, so it ends as -1 too; utf8_to_cp866 relies on that to drop
    // malformed input.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (cp866_to_unicode(static_cast<uint8_t>(byte)) == ch) {
            return byte;
        }
    }
    return -1;
}

// Does not check `ch`: a surrogate or a value past U+10FFFF would be written out as malformed
// UTF-8. U+0416 becomes 0xD0 0x96.
void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// `at` must be below text.size(), as the first byte is read unchecked. At least that byte is
// consumed, so a loop over the text ends.
char32_t next_utf8(std::string_view text, size_t& at) {
    const auto lead = static_cast<uint8_t>(text[at++]);
    int more = 0;
    char32_t ch = 0;
    char32_t smallest = 0;  // a shorter form would do below this: an overlong one is no text
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1;
        ch = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        ch = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        ch = lead & 0x07;
        smallest = 0x10000;
    } else {
        return invalid_utf8;
    }
    for (; more > 0; --more) {
        // The byte that breaks the sequence is not consumed: 0xD0 followed by 'A' gives
        // invalid_utf8, and the next call gives 'A'.
        if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) {
            return invalid_utf8;
        }
        ch = (ch << 6) | (static_cast<uint8_t>(text[at++]) & 0x3F);
    }
    if (ch < smallest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        return invalid_utf8;
    }
    return ch;
}

std::string utf8_to_cp866(std::string_view utf8) {
    std::string bytes;
    for (size_t at = 0; at < utf8.size();) {
        const int byte = unicode_to_cp866(next_utf8(utf8, at));
        if (byte >= 0) {
            bytes.push_back(static_cast<char>(byte));
        }
    }
    return bytes;
}

std::string cp866_to_utf8(std::string_view bytes) {
    std::string out;
    // A guess at two bytes a character, right for Cyrillic letters; box drawing takes three, and
    // the string then grows.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        append_utf8(out, cp866_to_unicode(static_cast<uint8_t>(c)));
    }
    return out;
}

}  // namespace wirebox
