// 100,000 codes per program from a seeded generator, played as one session after another: a
// session may end only where the key rules say, or at the end of its script.
#include <gtest/gtest.h>

#include <random>

#include "end_model.h"
#include "support/session.h"

namespace wirebox::test {
namespace {

constexpr size_t codes_per_program = 100'000;
constexpr size_t script_length = 5'000;

// Any byte, extended keys with any second code, and the keys the program answers, so that the
// box or cube wanders far and every state is visited often.
std::vector<uint8_t> random_codes(const std::string& program, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 99);
    std::vector<uint8_t> answered;
    int answered_share = 30;
    if (program == "cuberot") {
        answered = {'H', 'M', 'K', 'P', 'a', 's', 'w', 'z', 'A'};
    } else if (program == "boxmove") {
        answered = {'H', 'M', 'K', 'P', 'h', 'm'};
    } else if (program == "boxfaces") {
        answered = {'1', '2', '3', '4', 'x'};
        answered_share = 5;  // each view fills three faces: keep the test quick
    }
    std::uniform_int_distribution<size_t> pick(0, answered.empty() ? 0 : answered.size() - 1);
    std::vector<uint8_t> codes;
    while (codes.size() < codes_per_program) {
        const int k = kind(random);
        if (k < 15) {
            codes.push_back(0);
            codes.push_back(static_cast<uint8_t>(byte(random)));
        } else if (k < 15 + answered_share && !answered.empty()) {
            codes.push_back(answered[pick(random)]);
        } else {
            codes.push_back(static_cast<uint8_t>(byte(random)));
        }
    }
    codes.resize(codes_per_program);
    return codes;
}

class RandomKeys : public ::testing::TestWithParam<ProgramUnderTest> {};

TEST_P(RandomKeys, AHundredThousandCodesEndOnlyWhereTheRulesSay) {
    const ProgramUnderTest& program = GetParam();
    const std::vector<uint8_t> codes = random_codes(program.name, 20240817);
    size_t at = 0;
    int sessions = 0;
    while (at < codes.size()) {
        const std::vector<uint8_t> script(codes.begin() + static_cast<std::ptrdiff_t>(at),
                                          codes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                              at + script_length, codes.size())));
        const SessionResult result = run_session(program.main_operation, script, 0);
        const std::optional<size_t> end = program.end_after(script);
        if (end) {
            ASSERT_EQ(result.status, 0) << "session " << sessions << " from code " << at;
            ASSERT_EQ(result.codes_read, *end) << "session " << sessions << " from code " << at;
        } else {
            ASSERT_TRUE(result.input_ended) << "session " << sessions << " from code " << at;
            ASSERT_EQ(result.codes_read, script.size());
        }
        at += result.codes_read;
        ++sessions;
    }
    RecordProperty("sessions", sessions);
}

INSTANTIATE_TEST_SUITE_P(Programs, RandomKeys, ::testing::ValuesIn(programs_under_test()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace wirebox::test
