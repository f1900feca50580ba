// Code page 866 (Cyrillic DOS) and Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wirebox {

// Bytes 1-31 and 127 map to the symbols a PC console shows for them; 0 maps to a blank.
char32_t cp866_to_unicode(uint8_t byte);
// The byte for a character, or -1 when code page 866 has none.
int unicode_to_cp866(char32_t ch);
std::string cp866_to_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t ch);

inline constexpr char32_t invalid_utf8 = 0xFFFFFFFF;
// Decodes the UTF-8 character at `at` and steps past it; a malformed one (also an overlong form,
// a surrogate, or past U+10FFFF) gives invalid_utf8.
char32_t next_utf8(std::string_view text, size_t& at);
// UTF-8 text as code page 866 bytes; characters without a byte are dropped.
std::string utf8_to_cp866(std::string_view utf8);

}  // namespace wirebox
