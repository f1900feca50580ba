/*
 * Hands Xlib a smaller compose table through XCOMPOSEFILE for as long as a ReducedCompose object
 * lives. The constructor first checks that the user has no table of their own and that the locale
 * is one whose table reduces to the same, then puts the text in a memory file and points the
 * variable at it. The object must therefore exist before Xlib loads its table.
 */
#include "display/window/compose/reduced_compose.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace wirebox {
namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// An empty variable counts as unset, as it does for setlocale.
const char* set_or_null(const char* (*get)(const char*), const char* name) {
    const char* value = get(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The locale as setlocale(LC_CTYPE, "") takes it, spelt as compose.dir spells UTF-8 locales;
// empty for one of another code set.
std::string utf8_locale(const char* (*get)(const char*)) {
    const char* name = set_or_null(get, "LC_ALL");
    name = name != nullptr ? name : set_or_null(get, "LC_CTYPE");
    name = name != nullptr ? name : set_or_null(get, "LANG");
    if (name == nullptr) {
        return {};
    }
    std::string locale = name;
    std::string modifier;
    if (const size_t at = locale.find('@'); at != std::string::npos) {
        modifier = locale.substr(at);
        locale.erase(at);
    }
    const size_t dot = locale.find('.');
    if (dot == std::string::npos) {
        return {};
    }
    std::string codeset;
    // Case and hyphens are dropped before comparing, so "de_DE.utf8@euro" comes out as
    // "de_DE.UTF-8@euro".
    for (const char c : locale.substr(dot + 1)) {
        if (c != '-') {
            codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return codeset == "utf8" ? locale.substr(0, dot) + ".UTF-8" + modifier : std::string();
}

}  // namespace

bool reduced_compose_stands_in(const char* (*get)(const char*)) {
    if (set_or_null(get, "XCOMPOSEFILE") != nullptr) {
        return false;
    }
    // Xlib's own places for a user's table.
    const char* home = set_or_null(get, "HOME");
    const char* config = set_or_null(get, "XDG_CONFIG_HOME");
    // The .config directory under HOME is looked at only when XDG_CONFIG_HOME is unset.
    if ((home != nullptr && exists(std::string(home) + "/.XCompose")) ||
        (config != nullptr && exists(std::string(config) + "/XCompose")) ||
        (config == nullptr && home != nullptr && exists(std::string(home) + "/.config/XCompose"))) {
        return false;
    }
    return reduced_compose_locales.contains(utf8_locale(get));
}

ReducedCompose::ReducedCompose() {
    if (!reduced_compose_stands_in(
            [](const char* name) -> const char* { return std::getenv(name); })) {
        return;
    }
    fd_ = memfd_create("compose", MFD_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    const std::string_view table = reduced_compose_table;
    // A short write counts as failure too, so that Xlib is not pointed at a truncated table.
    if (write(fd_, table.data(), table.size()) != static_cast<ssize_t>(table.size())) {
        close(fd_);
        fd_ = -1;
        return;
    }
    // Opening this path gives a fresh file position, so the table is read from its start without a
    // rewind. The descriptor has to stay open until then.
    setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(fd_)).c_str(), 1);
}

ReducedCompose::~ReducedCompose() {
    if (fd_ >= 0) {
        unsetenv("XCOMPOSEFILE");
        close(fd_);
    }
}

}  // namespace wirebox
