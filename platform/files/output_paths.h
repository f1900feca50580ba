// The settings that name what a run writes, WIREBOX_KEYLOG, WIREBOX_RECORD and
// WIREBOX_SNAPSHOTS, must name different files: two writers on one file would destroy both.
#pragma once

#include <string>

namespace wirebox {

// Empty when the three name different files, as files (`a.gif`, `./a.gif` and a hard link of
// it are one file), and the recording and the log are not pictures of the snapshot folder;
// else the line that refuses them. An empty one names nothing.
std::string clashing_output_settings(const std::string& keylog, const std::string& record,
                                     const std::string& snapshots);

}  // namespace wirebox
