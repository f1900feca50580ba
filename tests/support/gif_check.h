// What the recording tests share: the pictures a run showed, and a GIF that holds exactly those.
#pragma once

#include <climits>
#include <filesystem>
#include <vector>

#include "pixels/page.h"
#include "support/gif_read.h"

namespace wirebox::test {

// The numbered snapshots in `dir`, with consecutive equal ones taken as one picture shown.
std::vector<Page> distinct_pictures(const std::filesystem::path& dir);

// One frame for each of `shown`, each that picture (through the 4:3 mapping unless the movie is
// raw) and lasting between `min_delay_cs` and `max_delay_cs`.
void expect_frames_are(const GifMovie& movie, const std::vector<Page>& shown, int min_delay_cs,
                       int max_delay_cs = INT_MAX);

}  // namespace wirebox::test
