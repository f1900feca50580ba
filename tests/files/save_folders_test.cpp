// Where PrintScreen and Ctrl+PrintScreen save: the folders the desktop names, a setting over them,
// and the current folder when there is none.
#include "files/save_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/scratch.h"

namespace wirebox {
namespace {

namespace fs = std::filesystem;

// Checks in two layers how a save folder is chosen. This table passes text straight to
// user_folder_from, with the home folder as an argument, so no disk or environment is involved.
// The SaveFolder tests then call save_folder for real: the fixture sets HOME, XDG_CONFIG_HOME and
// the current folder inside a scratch folder, user_dirs writes the file to be read, and each test
// compares the returned path and, in places, what was created on disk.
TEST(UserDirs, TheFoldersAreReadAsTheShellWouldReadTheFile) {
    const struct {
        const char* what;
        const char* text;
        // With home /home/u, the file text "$HOME/\"Фото\" \$1" loses its backslashes and gives
        // /home/u/"Фото" $1; nullopt stands for a line that names no usable folder.
        std::optional<std::string> pictures;
    } cases[] = {
        {"under home", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/u/Pictures"},
        {"absolute, indented, without a line end", "  XDG_PICTURES_DIR=\"/data/pics\"",
         "/data/pics"},
        {"escapes and Cyrillic", "XDG_PICTURES_DIR=\"$HOME/\\\"Фото\\\" \\$1\"\n",
         "/home/u/\"Фото\" $1"},
        {"the last one counts", "XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n",
         "/home/u/New"},
        {"among the others, as xdg-user-dirs writes them",
         "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
         "/home/u/Bilder"},
        {"home itself means none", "XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
        {"home itself, bare", "XDG_PICTURES_DIR=\"$HOME\"\n", std::nullopt},
        {"a comment", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},
        {"another key that starts the same", "XDG_PICTURES_DIRS=\"$HOME/P\"\n", std::nullopt},
        {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        {"unquoted", "XDG_PICTURES_DIR=/data/pics\n", std::nullopt},
        {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(user_folder_from(c.text, "XDG_PICTURES_DIR", "/home/u"), c.pictures) << c.what;
    }
}

// Each test is a process of its own: the environment and the current folder are its to change.
class SaveFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The system reports the current folder with symlinks resolved, so the expected paths must
        // be resolved too or the string comparisons could fail.
        here_ = fs::canonical(scratch_.path());
        ASSERT_EQ(chdir(here_.c_str()), 0);
        // Only the variable is set; the home folder does not exist until a test creates it.
        setenv("HOME", (here_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (here_ / "config").c_str(), 1);
    }

    void user_dirs(const std::string& text) {
        fs::create_directories(here_ / "config");
        // Opening the stream truncates, so a second call replaces the earlier text, and the
        // temporary closes at the end of the statement, before save_folder reads the file.
        std::ofstream(here_ / "config/user-dirs.dirs") << text;
    }

    test::Scratch scratch_;
    fs::path here_;
};

TEST_F(SaveFolder, IsWireboxInTheDesktopsFoldersMadeWhenMissing) {
    user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    // Home has to exist, but Pictures, Videos and the wirebox folders below them are left for
    // save_folder to make.
    fs::create_directory(here_ / "home");
    EXPECT_EQ(save_folder(SavedKind::picture, "", "/start"),
              (here_ / "home/Pictures/wirebox").string());
    EXPECT_EQ(save_folder(SavedKind::recording, "", "/start"),
              (here_ / "home/Videos/wirebox").string());
    EXPECT_TRUE(fs::is_directory(here_ / "home/Pictures/wirebox"));
    EXPECT_TRUE(fs::is_directory(here_ / "home/Videos/wirebox"));
}

TEST_F(SaveFolder, IsTheCurrentFolderWithoutOneThatCanBeMade) {
    EXPECT_EQ(save_folder(SavedKind::picture, "", "/start"), here_.string()) << "no user-dirs.dirs";

    user_dirs("XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(save_folder(SavedKind::picture, "", "/start"), here_.string()) << "none chosen";
    EXPECT_EQ(save_folder(SavedKind::recording, "", "/start"), here_.string()) << "no videos line";

    user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    EXPECT_EQ(save_folder(SavedKind::picture, "", "/start"), here_.string())
        << "no home to make it in";
    EXPECT_FALSE(fs::exists(here_ / "home"));

    // The config folder from HOME when XDG_CONFIG_HOME is unset or not absolute.
    fs::create_directories(here_ / "home/.config");
    std::ofstream(here_ / "home/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/P\"\n";
    // Relative to the current folder, "config" names the very folder whose file still says
    // $HOME/Pictures, so getting home/P shows that the relative value was passed over.
    setenv("XDG_CONFIG_HOME", "config", 1);
    EXPECT_EQ(save_folder(SavedKind::picture, "", "/start"), (here_ / "home/P/wirebox").string());
}

TEST_F(SaveFolder, TheSettingComesFirstRelativeToTheCurrentFolder) {
    user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    // The setting is used without a wirebox folder added, its trailing slash is dropped, and both
    // kinds share it.
    EXPECT_EQ(save_folder(SavedKind::picture, "class/week 1/", "/start"),
              (here_ / "class/week 1").string());
    EXPECT_EQ(save_folder(SavedKind::recording, "class/week 1/", "/start"),
              (here_ / "class/week 1").string());
    EXPECT_TRUE(fs::is_directory(here_ / "class/week 1"));
    EXPECT_FALSE(fs::exists(here_ / "home/Pictures"));

    EXPECT_EQ(save_folder(SavedKind::picture, (here_ / "abs").string(), "/start"),
              (here_ / "abs").string());
}

TEST_F(SaveFolder, AGoneCurrentFolderIsToldAsTheOneTheProgramStartedIn) {
    fs::create_directory(here_ / "gone");
    // The folder is entered before it is removed, which leaves the process with a current folder
    // that has no path; only then is the third argument the answer.
    ASSERT_EQ(chdir((here_ / "gone").c_str()), 0);
    fs::remove(here_ / "gone");
    EXPECT_EQ(save_folder(SavedKind::picture, "", "/start"), "/start");
}

}  // namespace
}  // namespace wirebox
