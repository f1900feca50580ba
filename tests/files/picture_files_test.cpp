// Picture files as the platform writes them: whole or absent, under names that sort, with
// messages that show a name as it is.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/png_file.h"
#include "files/replaced_file.h"
#include "files/snapshots.h"
#include "support/files.h"
#include "support/png_read.h"
#include "support/scratch.h"
#include "support/small_filesystem.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

namespace fs = std::filesystem;

TEST(QuotedName, KeepsTheMessageOneLineAndTheNameRecognisable) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"shots", R"("shots")"},
        {"", R"("")"},
        {"two\nlines", R"("two\nlines")"},
        {"tab\there\r", R"("tab\there\r")"},
        {"\x1b[31mred", R"("\x1B[31mred")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"снимки", "\"снимки\""},
        {"bad\xff\xc3", R"("bad\xFF\xC3")"},              // not UTF-8, and cut off in the middle
        {"\xc0\xaf", R"("\xC0\xAF")"},                    // an overlong '/'
        {"c1\xc2\x9b", R"("c1\u{009B}")"},                // a control in UTF-8
        {"a\xe2\x80\xa8z", R"("a\u{2028}z")"},            // a line separator
        {"\xe2\x80\xaegnp.exe", R"("\u{202E}gnp.exe")"},  // right-to-left override
        {std::string("nul\0x", 5), R"("nul\x00x")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoted_name(c.name), c.shown);
    }
}

TEST(SnapshotNames, SortInOrderForAnyRunAndOnlyOurNamesCount) {
    std::vector<std::string> names;
    for (const int n : {1, 9, 9999, 10000, 123456, most_snapshots}) {
        names.push_back(snapshot_name(n));
        EXPECT_TRUE(is_snapshot_name(names.back())) << names.back();
    }
    EXPECT_EQ(names.front(), "00000001.png");
    // The leading zeros make the order of the text that of the numbers; without them 10000.png
    // would sort before 9999.png.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // Names of four or five digits count as snapshots too, although snapshot_name pads to eight.
    for (const char* earlier : {"0001.png", "9999.png", "10000.png"}) {
        EXPECT_TRUE(is_snapshot_name(earlier)) << earlier;
    }
    for (const char* other : {"001.png", "0001.PNG", "a0001.png", "0001.png.bak", ".0001.png",
                              "0001", "00-01.png", "0001 .png", "boxmove-20261220-214853.png"}) {
        EXPECT_FALSE(is_snapshot_name(other)) << other;
    }
}

TEST(PartialNames, NeverLookLikeAPictureAndAreKnownForTheirFinalName) {
    const std::string partial = partial_name("00000001.png");
    EXPECT_EQ(partial.front(), '.');
    EXPECT_FALSE(partial.ends_with(".png"));
    EXPECT_FALSE(is_snapshot_name(partial));
    EXPECT_TRUE(is_partial_name(partial, is_snapshot_name));
    // The number may be another than the one partial_name puts in, so a file left by a different
    // process is recognised as well.
    EXPECT_TRUE(is_partial_name(".0001.png.77.partial", is_snapshot_name));
    // Each name breaks one rule: the final name is no snapshot, the number is absent, empty or not
    // all digits, the leading dot or the ending is gone, or nothing stands before the ending.
    for (const char* other :
         {".notes.txt.77.partial", ".0001.png.partial", ".0001.png..partial",
          ".0001.png.7x.partial", "0001.png.77.partial", ".0001.png.77", ".partial"}) {
        EXPECT_FALSE(is_partial_name(other, is_snapshot_name)) << other;
    }
}

class PictureFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The writers take this descriptor and a bare name, while the tests look at the results by
        // path.
        dir_fd_ = ::open(scratch_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir_fd_, 0);
        // One marked pixel, so that a picture read back cannot be mistaken for that of a blank
        // page.
        pixel(page_, 10, 20) = 12;
    }
    void TearDown() override { ::close(dir_fd_); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch_.path())) {
            names.push_back(entry.path().filename().string());
        }
        // Directory order is unspecified, so the names are sorted before comparing. Names with a
        // leading dot are included, which lets a leftover partial file show up in these lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::Scratch scratch_;
    int dir_fd_ = -1;
    Page page_{};
};

TEST_F(PictureFile, ReplacesARegularFileAndLeavesAnythingElseAlone) {
    std::ofstream(scratch_ / "a.png") << "old";
    fs::create_directory(scratch_ / "b.png");
    // The link leads to a regular file, so the refusal must come from looking at the link itself
    // and not at its target.
    fs::create_symlink(scratch_ / "a.png", scratch_ / "c.png");
    std::string why;
    EXPECT_TRUE(write_png(dir_fd_, "a.png", page_, PngOptions{}, why)) << why;
    EXPECT_EQ(test::read_png(scratch_ / "a.png").pixels, page_);
    for (const char* name : {"b.png", "c.png"}) {
        EXPECT_FALSE(write_png(dir_fd_, name, page_, PngOptions{}, why));
        EXPECT_EQ(why, quoted_name(name) + " exists and is not a regular file; it was left alone");
    }
    EXPECT_TRUE(fs::is_symlink(scratch_ / "c.png"));
    // After one success and two refusals, no partial file may be left beside the three names.
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

TEST_F(PictureFile, ANewPictureNeverReplacesAnything) {
    std::ofstream(scratch_ / "taken.png") << "someone's";
    // fs::exists follows links and would call this name free, yet the link occupies it and must
    // count as taken.
    fs::create_symlink("/nowhere", scratch_ / "dangling.png");
    std::string why;
    for (const char* name : {"taken.png", "dangling.png"}) {
        EXPECT_EQ(write_new_png(dir_fd_, name, page_, PngOptions{}, why), NewPng::name_taken)
            << name;
    }
    EXPECT_EQ(write_new_png(dir_fd_, "new.png", page_, PngOptions{}, why), NewPng::written) << why;
    EXPECT_EQ(test::read_png(scratch_ / "new.png").pixels, page_);
    EXPECT_TRUE(fs::is_symlink(scratch_ / "dangling.png"));
    // Creating the picture through the link would have made this file.
    EXPECT_FALSE(fs::exists("/nowhere"));
    std::ifstream kept(scratch_ / "taken.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone's");
    EXPECT_EQ(entries(), (std::vector<std::string>{"dangling.png", "new.png", "taken.png"}));
}

TEST_F(PictureFile, APartialFileLeftByAKilledProcessOfOurNumberIsTakenOver) {
    // The test runs in the same process as write_png, so partial_name gives both the same name.
    // Were that name avoided rather than reused, entries() would still list the half picture.
    std::ofstream(scratch_ / partial_name("a.png")) << "half a pict";
    std::string why;
    EXPECT_TRUE(write_png(dir_fd_, "a.png", page_, PngOptions{}, why)) << why;
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.png"}));
}

// Writes on a full filesystem in a child with a mount namespace of its own, so that the small
// filesystem never shows outside it; reports `why`, and whether the earlier picture survived.
TEST_F(PictureFile, AFullDiskIsNamedAndTheEarlierPictureStaysWhole) {
    std::string why;
    ASSERT_TRUE(write_png(dir_fd_, "shown.png", page_, PngOptions{}, why)) << why;
    const fs::path small = scratch_ / "small";
    fs::create_directory(small);
    // The work runs in a child, so its findings come back as one string, joined with '|', and are
    // checked in the parent.
    const auto text = test::on_a_small_filesystem(small, [&](int) {
        const int small_fd = ::open(small.c_str(), O_RDONLY | O_DIRECTORY);
        std::string ignored;
        write_png(small_fd, "shown.png", page_, PngOptions{}, ignored);
        const int filler = openat(small_fd, "filler", O_WRONLY | O_CREAT, 0644);
        const std::vector<char> block(4096, 'x');
        // A short write still counts as progress; the loop ends once not a single byte more can be
        // written.
        while (write(filler, block.data(), block.size()) > 0) {
        }
        // Differs from page_ in one pixel, so the comparison below can tell the earlier picture
        // from its replacement.
        Page next = page_;
        pixel(next, 30, 40) = 14;
        std::string new_why, replace_why;
        write_png(small_fd, "other.png", next, PngOptions{}, new_why);
        write_png(small_fd, "shown.png", next, PngOptions{}, replace_why);
        const bool whole = test::read_png(small / "shown.png").pixels == page_;
        // fdopendir takes over small_fd, so this comes after the last write_png that uses it.
        // readdir also returns names with a leading dot, so a partial file would raise the count.
        DIR* list = fdopendir(small_fd);
        int names = 0;
        while (readdir(list) != nullptr) {
            ++names;
        }
        return new_why + "|" + replace_why + "|" + (whole ? "whole" : "broken") + "|" +
               std::to_string(names);
    });
    // An empty result means the filesystem could not be set up, which says nothing about the
    // writers, so the test is skipped rather than failed.
    if (!text) {
        GTEST_SKIP() << "no small filesystem can be mounted here";
    }
    // ".", "..", the earlier picture and the filler: no partial file is left behind.
    EXPECT_EQ(*text,
              "cannot write \"other.png\": no space left on the device|"
              "cannot write \"shown.png\": no space left on the device|whole|4");
}

class SnapshotFolder : public ::testing::Test {
  protected:
    test::Scratch scratch_;
    // Built from scratch_, so it must stay declared after it. The fixture only names the folder
    // and does not create it.
    const std::string shots_ = (scratch_ / "shots").string();
    Page page_{};
};

// The earlier run goes only once the first new picture is whole: here its name is taken by a
// directory, so there is none, and the earlier run stays.
TEST_F(SnapshotFolder, AnEarlierRunStaysUntilTheFirstPictureIsWhole) {
    // Makes the folder and, inside it, a directory under the name the first snapshot needs.
    fs::create_directories(shots_ + "/00000001.png");
    std::ofstream(shots_ + "/00000002.png") << "earlier";
    Snapshots snapshots;
    // An empty string means success. The blocked name does not hinder start; it is take that runs
    // into it and leaves the object inactive.
    ASSERT_EQ(snapshots.start(shots_), "");
    snapshots.take(page_);
    EXPECT_FALSE(snapshots.active());
    EXPECT_EQ(test::read_file(shots_ + "/00000002.png"), "earlier");

    fs::remove(shots_ + "/00000001.png");
    // The same object can be started again after a failed take.
    ASSERT_EQ(snapshots.start(shots_), "");
    snapshots.take(page_);
    EXPECT_TRUE(snapshots.active());
    // Now the picture of the earlier run is gone, and the new run has begun again at 1.
    EXPECT_EQ(test::files_in(shots_), std::vector<std::string>{"00000001.png"});
}

TEST_F(SnapshotFolder, IsRefusedWhileAnotherRunWritesIt) {
    Snapshots first;
    ASSERT_EQ(first.start(shots_), "");
    Snapshots second;
    // The refusal is a message that names the variable, the folder and the reason, ready to be
    // shown as it is.
    EXPECT_EQ(second.start(shots_),
              "WIREBOX_SNAPSHOTS is " + quoted_name(shots_) + ": " + in_use_text);
    EXPECT_FALSE(second.active());
    // The refused attempt must not disturb the run that holds the folder.
    first.take(page_);
    EXPECT_EQ(test::files_in(shots_), std::vector<std::string>{"00000001.png"});
    // stop gives the folder up at once, while first itself still exists, so second can start
    // without waiting for its destructor.
    first.stop();
    EXPECT_EQ(second.start(shots_), "");
}

}  // namespace
}  // namespace wirebox
