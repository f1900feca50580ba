// Keys that come faster than a program takes them wait, and every one arrives: a burst typed at
// once, and an arrow key held down while the pictures take their time.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_program.h"
#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What a terminal sends for a key, and the codes getch gives for it.
struct TypedKey {
    std::string bytes;
    std::vector<int> codes;
};

const TypedKey right{"\x1b[C", {0, 0x4D}};
const TypedKey left{"\x1b[D", {0, 0x4B}};
const TypedKey up{"\x1b[A", {0, 0x48}};
const TypedKey down{"\x1b[B", {0, 0x50}};
const TypedKey space{" ", {32}};

std::string bytes_of(const std::vector<TypedKey>& keys) {
    std::string bytes;
    for (const auto& key : keys) {
        bytes += key.bytes;
    }
    return bytes;
}

std::string codes_of(const std::vector<TypedKey>& keys) {
    std::string codes;
    for (const auto& key : keys) {
        for (const int code : key.codes) {
            codes += static_cast<char>(code);
        }
    }
    return codes;
}

std::vector<int> read_numbers(const fs::path& path) {
    std::ifstream in(path);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) {
        numbers.push_back(n);
    }
    return numbers;
}

// Types all of `bytes` while the program is stopped, so that they wait in the terminal together
// and the program finds them all at its next read.
void type_at_once(PtyProgram& program, const std::string& bytes) {
    kill(program.pid(), SIGSTOP);
    ASSERT_TRUE(within(10s, [&] { return program.state() == 'T'; }));
    program.type(bytes);
    kill(program.pid(), SIGCONT);
}

TEST(TerminalKeyFlood, EveryKindOfKeyTypedAtOnceArrivesWholeAndInOrder) {
    const std::vector<TypedKey> kinds = {
        right,
        {"a", {'a'}},
        {"\xD0\xB6", {0xA6}},      // Cyrillic zhe, code page 866
        {"\x1b[15~", {0, 0x3F}},   // F5
        {"\x1b[1;5D", {0, 0x4B}},  // Ctrl+Left, as Left
        {"\x1b"
         "d",
         {0, 0x20}},                     // Alt+D
        {"\x7f", {8}},                   // Backspace
        {std::string(1, '\0'), {0, 3}},  // Ctrl+@
        {"\x1bOH", {0, 0x47}},           // Home, as the keypad sends it
    };
    std::vector<TypedKey> keys;
    for (int round = 0; round < 100; ++round) {
        keys.insert(keys.end(), kinds.begin(), kinds.end());
    }
    const Scratch scratch;
    PtyOptions options;
    options.env = {{"WIREBOX_DISPLAY", "terminal"}};
    options.args = {(scratch / "codes").string()};
    PtyProgram program("key_echo", options);
    ASSERT_TRUE(program.wait_for_output("\x1b[?1049h"));
    type_at_once(program, bytes_of(keys));
    program.type("\x1b");  // a lone Esc, which ends key_echo once its wait runs out
    int status = 0;
    ASSERT_TRUE(program.wait_exit(30s, status));
    EXPECT_EQ(status, 0) << program.errors();

    std::vector<int> expected;
    for (const auto& key : keys) {
        expected.insert(expected.end(), key.codes.begin(), key.codes.end());
    }
    expected.push_back(27);
    const std::vector<int> got = read_numbers(scratch / "codes");
    ASSERT_EQ(got.size(), expected.size()) << "codes lost";
    EXPECT_EQ(got, expected);
}

struct Pictures {
    size_t count = 0;
    std::string last;  // the bytes of the last snapshot
};

Pictures pictures_in(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    Pictures pictures;
    pictures.count = files.size();
    if (!files.empty()) {
        std::ifstream in(files.back(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        pictures.last = bytes.str();
    }
    return pictures;
}

// The same codes straight into the program, headless: what the terminal run must come to.
Pictures headless_pictures(const std::string& program, const std::vector<TypedKey>& keys) {
    const Scratch scratch;
    const ProcessResult result =
        run_program(program, codes_of(keys),
                    {{"WIREBOX_DISPLAY", "headless"}, {"WIREBOX_SNAPSHOTS", scratch.path()}});
    EXPECT_EQ(result.status, 0) << result.err;
    return pictures_in(scratch.path());
}

struct FloodCase {
    std::string program;
    int columns;
    int rows;
    bool held;  // typed as a held key repeats (30 a second), else all at once
};

void PrintTo(const FloodCase& c, std::ostream* out) {
    *out << c.program << " at " << c.columns << "x" << c.rows << (c.held ? ", held" : ", burst");
}

class ProgramFlood : public testing::TestWithParam<FloodCase> {};

// An arrow held for five seconds: 150 arrows, then the space that ends the program. Every arrow
// moves or turns the box, and the space ends it.
TEST_P(ProgramFlood, EveryArrowAndTheFinalSpaceArrive) {
    const FloodCase& param = GetParam();
    if (param.held && std::getenv("CI") == nullptr) {
        GTEST_SKIP() << "five seconds of held keys a case: runs where CI is set";
    }
    std::vector<TypedKey> keys;
    const int arrows = param.held ? 150 : 60;
    for (int i = 0; i < arrows; ++i) {
        keys.push_back(i < arrows / 2 ? right : (i % 3 == 0 ? up : (i % 3 == 1 ? down : left)));
    }
    keys.push_back(space);

    const Scratch scratch;
    PtyOptions options;
    options.columns = param.columns;
    options.rows = param.rows;
    options.env = {{"WIREBOX_DISPLAY", "terminal"}, {"WIREBOX_SNAPSHOTS", scratch.path()}};
    PtyProgram program(param.program, options);
    ASSERT_TRUE(program.wait_for_output("\x1b[?1049h"));
    if (param.held) {
        for (const auto& key : keys) {
            program.type(key.bytes);
            std::this_thread::sleep_for(33ms);
        }
    } else {
        type_at_once(program, bytes_of(keys));
    }
    int status = 0;
    ASSERT_TRUE(program.wait_exit(90s, status)) << "the final space did not end it";
    EXPECT_EQ(status, 0) << program.errors();

    const Pictures expected = headless_pictures(param.program, keys);
    const Pictures got = pictures_in(scratch.path());
    EXPECT_EQ(got.count, expected.count) << "one snapshot a key wait: keys were lost";
    EXPECT_TRUE(got.last == expected.last) << "the last picture is not where every key leads";
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, ProgramFlood,
    testing::Values(FloodCase{"boxmove", 40, 12, false}, FloodCase{"cuberot", 40, 12, false},
                    FloodCase{"boxmove", 120, 40, true}, FloodCase{"boxmove", 200, 50, true},
                    FloodCase{"cuberot", 120, 40, true}, FloodCase{"cuberot", 200, 50, true}),
    [](const testing::TestParamInfo<FloodCase>& info) {
        return info.param.program + std::to_string(info.param.columns) + "x" +
               std::to_string(info.param.rows) + (info.param.held ? "Held" : "Burst");
    });

}  // namespace
}  // namespace wirebox::test
