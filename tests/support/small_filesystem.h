// A nearly full disk, for tests of what a write does when the space runs out.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace wirebox::test {

// Runs `inside` in a child with a mount namespace of its own and a 64 KiB tmpfs on `dir`, so
// that the small filesystem never shows outside it. `inside` gets the write end of a pipe (to
// point standard error at, say) and returns its report; the result is all the pipe carried,
// report last, or nothing when no such filesystem can be mounted here.
std::optional<std::string> on_a_small_filesystem(const std::filesystem::path& dir,
                                                 const std::function<std::string(int)>& inside);

}  // namespace wirebox::test
