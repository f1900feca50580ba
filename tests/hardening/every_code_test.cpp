// Every program, in each of its states, given every single code and every extended key: it
// survives and ends exactly where its key rules say, and nowhere else.
#include <gtest/gtest.h>

#include "end_model.h"
#include "support/session.h"

namespace wirebox::test {
namespace {

// Codes that bring each program into each of its states.
std::vector<std::vector<uint8_t>> states_of(const std::string& program) {
    if (program == "cuberot") {
        return {{}, {'H'}, {'H', 'K', 'M', 'z'}, {0}};
    }
    if (program == "boxmove") {
        return {{}, {'M'}, {'M', 'H'}, {0}};
    }
    if (program == "boxfaces") {
        // The first question, a view drawn and filled for each answer, a later question.
        return {{}, {'1'}, {'1', 'x'}, {'2'}, {'2', 'x'}, {'1', 'x', 'x'}, {'2', 'x', 'x', 'q'}};
    }
    std::vector<std::vector<uint8_t>> steps;  // boxgrow, boxscale: before each of the 8 keys
    for (uint8_t done = 0; done < 8; ++done) {
        steps.push_back(std::vector<uint8_t>(done, 'k'));
    }
    return steps;
}

void expect_ends_where_the_rules_say(const ProgramUnderTest& program,
                                     const std::vector<uint8_t>& codes) {
    const SessionResult result = run_session(program.main_operation, codes, 0);
    const std::optional<size_t> end = program.end_after(codes);
    const auto where = [&] {
        std::string text = program.name + " on";
        for (const uint8_t code : codes) {
            text += ' ';
            text += std::to_string(code);
        }
        return text;
    };
    if (end) {
        ASSERT_EQ(result.status, 0) << where();
        ASSERT_EQ(result.codes_read, *end) << where();
    } else {
        ASSERT_TRUE(result.input_ended) << where() << ": ended with status " << result.status;
        ASSERT_EQ(result.codes_read, codes.size()) << where();
    }
}

class EveryCode : public ::testing::TestWithParam<ProgramUnderTest> {};

TEST_P(EveryCode, AsAKeyAndAsAnExtendedKeysSecondCodeInEveryState) {
    const ProgramUnderTest& program = GetParam();
    for (const auto& state : states_of(program.name)) {
        for (int code = 0; code < 256; ++code) {
            auto single = state;
            single.push_back(static_cast<uint8_t>(code));
            expect_ends_where_the_rules_say(program, single);
            auto extended_key = state;
            extended_key.insert(extended_key.end(), {0, static_cast<uint8_t>(code)});
            expect_ends_where_the_rules_say(program, extended_key);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryCode, ::testing::ValuesIn(programs_under_test()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace wirebox::test
