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

}  // namespace wirebox
