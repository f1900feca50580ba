/*
 * Decides from the environment whether UTF-8 output can be read by the terminal, and ends the
 * program with advice if not. The first non-empty variable settles it: its locale is looked up in
 * the C library, or failing that judged by its name.
 */
#include "display/terminal/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "display/exit_status.h"
#include "text/program_name.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

// Case and punctuation are dropped, so "UTF-8" and "utf8" compare equal.
bool names_utf8(std::string_view codeset) {
    std::string letters;
    for (const char c : codeset) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return letters == "utf8";
}

// Whether the locale's characters are UTF-8: as the C library has it where the locale is
// installed, else as its name says (ru_RU.UTF-8, de_DE.ISO-8859-1); nullopt when neither tells.
std::optional<bool> is_utf8(const std::string& name) {
    // The locale object is made just for this question; the program's own locale stays as it was.
    if (const locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), locale_t{}); locale) {
        const bool utf8 = names_utf8(nl_langinfo_l(CODESET, locale));
        freelocale(locale);
        return utf8;
    }
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    // For de_DE.ISO-8859-15@euro this takes the 11 characters between dot and @. Without an @ the
    // length is huge and substr stops at the end.
    return names_utf8(std::string_view(name).substr(dot + 1, name.find('@', dot) - dot - 1));
}

}  // namespace

std::string locale_not_utf8() {
    constexpr std::string_view cannot_show =
        ": the terminal could not show the picture's Braille dots or the Cyrillic message line; ";
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, and the next one is tried.
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // An unknown character set passes, so a terminal that may well work is not refused.
        if (is_utf8(value).value_or(true)) {
            return {};
        }
        return "the locale is " + quoted_name(value) + " (from " + variable +
               "), which is not UTF-8" + std::string(cannot_show) + "set " + variable +
               "=C.UTF-8 (or another UTF-8 locale) and start again";
    }
    return "no locale is set (LC_ALL, LC_CTYPE and LANG are unset), so the characters are ASCII" +
           std::string(cannot_show) + "set LANG=C.UTF-8 (or another UTF-8 locale) and start again";
}

void exit_unless_locale_is_utf8() {
    if (const std::string why = locale_not_utf8(); !why.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_name(), why.c_str());
        std::exit(exit_unknown_setting);
    }
}

}  // namespace wirebox
