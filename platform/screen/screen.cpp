#include "screen/screen.h"

#include <cstdint>
#include <cstring>

namespace wirebox {

void compose(const Screen& screen, Page& out) {
    // Eight pixels at a time: every test session composes at closegraph, also in unoptimised
    // builds. The mask keeps the low four bits of each byte, as shown_color does.
    static_assert(sizeof(Page) % sizeof(uint64_t) == 0);
    const uint8_t* in = screen.visual().data();
    uint8_t* shown = out.data();
    for (size_t i = 0; i < sizeof(Page); i += sizeof(uint64_t)) {
        uint64_t eight;
        std::memcpy(&eight, in + i, sizeof eight);
        eight &= 0x0F0F0F0F0F0F0F0Full;
        std::memcpy(shown + i, &eight, sizeof eight);
    }
    overlay_console(screen.console, out);
}

}  // namespace wirebox
