// Where each program must end on a given sequence of key codes, worked out from its key rules
// alone, apart from the program.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wirebox::test {

struct ProgramUnderTest {
    std::string name;
    int (*main_operation)();
    // The number of codes the program reads before it ends normally, or nothing when it reads
    // them all and waits for more.
    std::optional<size_t> (*end_after)(const std::vector<uint8_t>& codes);
};

inline void PrintTo(const ProgramUnderTest& program, std::ostream* out) {
    *out << program.name;
}

const std::vector<ProgramUnderTest>& programs_under_test();

}  // namespace wirebox::test
