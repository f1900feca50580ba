// The terminal display writes UTF-8 (Braille dots, the Cyrillic message line); a terminal whose
// locale says it is not UTF-8 would show them as other characters.
#pragma once

#include <string>

namespace wirebox {

// Why the locale in the environment (LC_ALL, else LC_CTYPE, else LANG) cannot show what the
// terminal display writes, and what to set instead; empty for a UTF-8 locale, and for one that
// is not installed and whose name does not say its character set.
std::string locale_not_utf8();

// Ends the program with exit_unknown_setting and that reason as one line, when there is one.
void exit_unless_locale_is_utf8();

}  // namespace wirebox
