/*
 * Looks the program's name up in a small table and adds its keys to make the title; the match is
 * exact, case included, and an unlisted name comes back unchanged.
 */
#include "display/program_title.h"

#include <array>
#include <utility>

namespace wirebox {

std::string program_title(const std::string& program) {
    static constexpr std::array<std::pair<const char*, const char*>, 5> how_to_use = {{
        {"cuberot", "arrows turn, a s w z move, space ends"},
        {"boxgrow", "any key grows the box, eight keys end"},
        {"boxscale", "any key scales the box, eight keys end"},
        {"boxfaces", "1 or 2 picks the front face, 3 ends"},
        {"boxmove", "arrows move, space ends"},
    }};
    for (const auto& [name, keys] : how_to_use) {
        if (program == name) {
            return program + " \u2014 " + keys;
        }
    }
    return program;
}

}  // namespace wirebox
