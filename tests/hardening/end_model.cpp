#include "end_model.h"

#include "boxfaces.h"
#include "boxgrow.h"
#include "boxmove.h"
#include "boxscale.h"
#include "cuberot.h"

namespace wirebox::test {
namespace {

// cuberot and boxmove: the space bar's code, wherever it comes.
std::optional<size_t> at_first_space(const std::vector<uint8_t>& codes) {
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == ' ') {
            return i + 1;
        }
    }
    return std::nullopt;
}

// boxgrow and boxscale: the eighth code, whatever it is.
std::optional<size_t> at_eighth_code(const std::vector<uint8_t>& codes) {
    return codes.size() >= 8 ? std::optional<size_t>(8) : std::nullopt;
}

// boxfaces: 3 at the question; the two waits of a view take any code.
std::optional<size_t> at_answer_three(const std::vector<uint8_t>& codes) {
    enum { question, view_drawn, view_filled } state = question;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (state == question) {
            if (codes[i] == '3') {
                return i + 1;
            }
            state = codes[i] == '1' || codes[i] == '2' ? view_drawn : question;
        } else {
            state = state == view_drawn ? view_filled : question;
        }
    }
    return std::nullopt;
}

}  // namespace

const std::vector<ProgramUnderTest>& programs_under_test() {
    static const std::vector<ProgramUnderTest> programs = {
        {"cuberot", cuberot, at_first_space},   {"boxgrow", boxgrow, at_eighth_code},
        {"boxscale", boxscale, at_eighth_code}, {"boxfaces", boxfaces, at_answer_three},
        {"boxmove", boxmove, at_first_space},
    };
    return programs;
}

}  // namespace wirebox::test
