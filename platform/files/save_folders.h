// Where the window's PrintScreen and Ctrl+PrintScreen save: where people look for pictures and
// videos, the folders their desktop names in ~/.config/user-dirs.dirs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wirebox {

enum class SavedKind { picture, recording };

// The folder, as an absolute path where one can be told: `chosen` (WIREBOX_SAVE_DIR) when it is
// not empty (relative to the current folder, made with its parents when missing); else `wirebox`
// in the user's pictures or videos folder, both made when missing; else, when the user has none
// or it cannot be made, the current folder.
// `start_folder` stands for the current folder when that is gone.
std::string save_folder(SavedKind kind, const std::string& chosen, const std::string& start_folder);

// The value of `key` (XDG_PICTURES_DIR, XDG_VIDEOS_DIR) in the text of a user-dirs.dirs file,
// "$HOME" replaced by `home`. nullopt when it is not there, or is the home folder itself, which
// the file's format uses for "none".
std::optional<std::string> user_folder_from(std::string_view user_dirs, std::string_view key,
                                            const std::string& home);

}  // namespace wirebox
