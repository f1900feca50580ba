/*
 * Outside Emscripten builds, refuses output settings that would make two writers use one file,
 * returning the message or an empty string. Existing paths are compared by device and inode, and
 * paths not yet made by their parent folder and last name. The answer holds only for the moment of
 * the call, since it reads the file system and creates nothing.
 */
#include "files/output_paths.h"

#include <sys/stat.h>

#include <optional>
#include <string_view>

#include "files/file_io.h"
#include "files/snapshots.h"
#include "text/quoted_name.h"

namespace wirebox {

#ifdef __EMSCRIPTEN__

// The page names the files itself, each its own: a check it can never fail is not downloaded
// with every program.
std::string clashing_output_settings(const std::string&, const std::string&, const std::string&) {
    return {};
}

#else

namespace {

struct Inode {
    dev_t device;
    ino_t number;
    bool operator==(const Inode&) const = default;
};

// stat follows symlinks, so a link and its target give the same inode; any failure, not only a
// missing file, gives nullopt.
std::optional<Inode> inode_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Inode{info.st_dev, info.st_ino};
}

// A name that may not exist yet, as the folder that would hold it and its name there.
struct Place {
    std::optional<Inode> folder;
    std::string name;
};

Place place_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {inode_of("."), path};
    }
    // For /x the text before the slash is empty, so the root is named outright.
    return {inode_of(slash == 0 ? "/" : path.substr(0, slash)), path.substr(slash + 1)};
}

bool same_file(const std::string& a, const std::string& b) {
    const std::optional<Inode> file_a = inode_of(a);
    const std::optional<Inode> file_b = inode_of(b);
    if (file_a && file_b) {
        return *file_a == *file_b;
    }
    // Reached when either file cannot be looked up: a.gif and ./a.gif, neither made yet, share the
    // inode of the current folder and the name a.gif, so they match.
    const Place place_a = place_of(a);
    const Place place_b = place_of(b);
    // Two missing folders compare equal as empty optionals, so the folder must be known before
    // equality counts.
    return place_a.folder && place_a.folder == place_b.folder && place_a.name == place_b.name;
}

// A name the snapshots would replace or remove.
bool among_snapshots(const std::string& file, const std::string& folder) {
    const Place place = place_of(file);
    return place.folder && place.folder == inode_of(folder) &&
           (is_snapshot_name(place.name) || is_partial_name(place.name, is_snapshot_name));
}

}  // namespace

std::string clashing_output_settings(const std::string& keylog, const std::string& record,
                                     const std::string& snapshots) {
    const auto one_file = [](const char* first, const char* second, const std::string& value) {
        return std::string(first) + " and " + second + " name the same file, " +
               quoted_name(value) + "; give each a file of its own";
    };
    if (!keylog.empty() && !record.empty() && same_file(keylog, record)) {
        return one_file("WIREBOX_KEYLOG", "WIREBOX_RECORD", keylog);
    }
    for (const auto& [name, value] :
         {std::pair<const char*, const std::string&>{"WIREBOX_KEYLOG", keylog},
          {"WIREBOX_RECORD", record}}) {
        if (value.empty() || snapshots.empty()) {
            continue;
        }
        // The folder itself is tested first, as among_snapshots looks only at names directly
        // inside it.
        if (same_file(value, snapshots)) {
            return one_file(name, "WIREBOX_SNAPSHOTS", value);
        }
        if (among_snapshots(value, snapshots)) {
            return std::string(name) + " is " + quoted_name(value) +
                   ", a picture name of the WIREBOX_SNAPSHOTS folder " + quoted_name(snapshots) +
                   ", which the snapshots replace; give it another name or folder";
        }
    }
    return {};
}

#endif

}  // namespace wirebox
