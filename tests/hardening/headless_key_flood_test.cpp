// Standard input that holds far more keys than the queue: every byte arrives as its code, in
// order, however many wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/scratch.h"

namespace wirebox::test {
namespace {

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

TEST(HeadlessKeyFlood, EveryByteWaitingOnStandardInputArrivesInOrder) {
    const Scratch scratch;
    // Every code but Esc, which ends key_echo, a hundred times over; then Esc.
    std::string input;
    std::vector<int> expected;
    for (int round = 0; round < 100; ++round) {
        for (int code = 0; code < 256; ++code) {
            if (code != 27) {
                input += static_cast<char>(code);
                expected.push_back(code);
            }
        }
    }
    input += '\x1b';
    expected.push_back(27);
    {
        std::ofstream out(scratch / "input", std::ios::binary);
        out << input;
    }
    const std::string command = "WIREBOX_DISPLAY=headless " + shell_quote(bin_path("key_echo")) +
                                " " + shell_quote((scratch / "codes").string()) + " < " +
                                shell_quote((scratch / "input").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(scratch / "codes");
    std::vector<int> got;
    for (int n = 0; in >> n;) {
        got.push_back(n);
    }
    ASSERT_EQ(got.size(), expected.size()) << "codes lost";
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace wirebox::test
