/*
 * Reads back files and folder listings for the tests, giving an empty or shorter result where
 * something cannot be read. finished_snapshots filters the sorted list from files_in and so keeps
 * its order.
 */
#include "support/files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace wirebox::test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> files_in(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms do not throw: a missing folder sets error and the loop body never runs.
    for (fs::directory_iterator entry(dir, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (name.starts_with(prefix)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> finished_snapshots(const fs::path& dir) {
    std::vector<std::string> names = files_in(dir);
    std::erase_if(names, [](const std::string& name) {
        return name.starts_with('.') || !name.ends_with(".png");
    });
    return names;
}

}  // namespace wirebox::test
