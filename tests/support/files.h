// Reading back what a program left in a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wirebox::test {

// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// The sorted names in `dir` that start with `prefix`; none when `dir` is not there.
std::vector<std::string> files_in(const std::filesystem::path& dir, const std::string& prefix = "");

// The sorted names of the snapshots in `dir` that are whole: one still being written has a
// hidden name of its own until it is complete.
std::vector<std::string> finished_snapshots(const std::filesystem::path& dir);

}  // namespace wirebox::test
