#include "files/save_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/file_io.h"

namespace wirebox {
namespace {

std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The file is written for the shell to read: a double-quoted value, backslash escapes, and $HOME
// at its start as the only variable.
std::optional<std::string> unquoted(std::string_view value, const std::string& home) {
    std::string out;
    if (value.starts_with("\"$HOME")) {
        out = home;
        value.remove_prefix(6);
    } else if (value.starts_with("\"/")) {
        value.remove_prefix(1);
    } else {
        return std::nullopt;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"') {
            return out;
        }
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        out += value[i];
    }
    return std::nullopt;  // no closing quote
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Makes `path` and the folders above it; true when it is a folder now.
bool make_folders(const std::string& path) {
    struct stat made {};
    return make_directories(path, 0755) == 0 && stat(path.c_str(), &made) == 0 &&
           S_ISDIR(made.st_mode);
}

std::string absolute(const std::string& path, const std::string& start_folder) {
    if (path.starts_with('/')) {
        return path;
    }
    char here[4096];
    const std::string base = getcwd(here, sizeof here) != nullptr ? here : start_folder;
    return path == "." ? base : base + "/" + path;
}

std::optional<std::string> user_folder(SavedKind kind) {
    const std::string home = setting("HOME");
    std::string config = setting("XDG_CONFIG_HOME");
    if (config.empty() || !config.starts_with('/')) {
        if (home.empty()) {
            return std::nullopt;
        }
        config = home + "/.config";
    }
    std::ifstream file(config + "/user-dirs.dirs");
    if (!file) {
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    return user_folder_from(
        text.str(), kind == SavedKind::picture ? "XDG_PICTURES_DIR" : "XDG_VIDEOS_DIR", home);
}

}  // namespace

std::optional<std::string> user_folder_from(std::string_view user_dirs, std::string_view key,
                                            const std::string& home) {
    std::optional<std::string> found;
    while (!user_dirs.empty()) {
        const size_t end = user_dirs.find('\n');
        std::string_view line = user_dirs.substr(0, end);
        user_dirs = end == std::string_view::npos ? std::string_view{} : user_dirs.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (line.starts_with(key) && line.substr(key.size()).starts_with('=')) {
            found = unquoted(line.substr(key.size() + 1), home);  // the last one counts
        }
    }
    if (found && without_trailing_slashes(*found) == without_trailing_slashes(home)) {
        return std::nullopt;
    }
    return found;
}

std::string save_folder(SavedKind kind, const std::string& chosen,
                        const std::string& start_folder) {
    if (!chosen.empty()) {
        const std::string folder = absolute(without_trailing_slashes(chosen), start_folder);
        make_folders(folder);  // when it cannot be made, the save says why, naming it
        return folder;
    }
    if (const std::optional<std::string> user = user_folder(kind); user && user->starts_with('/')) {
        // Only the user's folder and ours are made: a home that is not there is not ours to make.
        const std::string folder = without_trailing_slashes(*user) + "/wirebox";
        mkdir(user->c_str(), 0755);
        mkdir(folder.c_str(), 0755);
        if (struct stat made{}; stat(folder.c_str(), &made) == 0 && S_ISDIR(made.st_mode)) {
            return folder;
        }
    }
    return absolute(".", start_folder);
}

}  // namespace wirebox
