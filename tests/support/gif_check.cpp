/*
 * Turns a run's snapshots into the list of pictures it showed, then holds a decoded GIF to such a
 * list frame by frame. The result of distinct_pictures is what expect_frames_are takes as `shown`.
 */
#include "support/gif_check.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/png_read.h"

namespace wirebox::test {

std::vector<Page> distinct_pictures(const std::filesystem::path& dir) {
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
    std::vector<Page> shown;
    for (const std::string& name : finished_snapshots(dir)) {
        const PngImage image = read_png((dir / name).string());
        EXPECT_TRUE(image.ok) << name;
        // Only neighbours are compared: pictures A, A, B, A give A, B, A.
        if (shown.empty() || shown.back() != image.pixels) {
            shown.push_back(image.pixels);
        }
    }
    return shown;
}

void expect_frames_are(const GifMovie& movie, const std::vector<Page>& shown, int min_delay_cs,
                       int max_delay_cs) {
    ASSERT_TRUE(movie.ok) << movie.error;
    // A fatal check, because the loop indexes movie.frames by the length of shown.
    ASSERT_EQ(movie.frames.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(people_picture_mismatch(shown[i], movie.frames[i].picture.data(), movie.width,
                                          movie.height),
                  "")
            << "frame " << i;
        EXPECT_GE(movie.frames[i].delay_cs, min_delay_cs) << "frame " << i;
        EXPECT_LE(movie.frames[i].delay_cs, max_delay_cs) << "frame " << i;
    }
}

}  // namespace wirebox::test
