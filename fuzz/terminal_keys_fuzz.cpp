// Any bytes, in any split across reads and with the Esc wait running out anywhere: the decoder
// neither crashes nor hangs, no byte or timeout gives more codes than the bound its reader counts
// on (so that a reader that leaves room for them loses none), and extended keys stay whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "keys/terminal_key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wirebox::TerminalKeyDecoder decoder;
    wirebox::KeyQueue keys;
    bool expect_scan = false;
    constexpr size_t most = wirebox::TerminalKeyDecoder::most_codes_per_byte;
    const auto drain = [&] {
        if (keys.size() > wirebox::KeyQueue::capacity) {
            std::abort();
        }
        while (!keys.empty()) {
            const uint8_t code = keys.pop();
            expect_scan = !expect_scan && code == 0;
        }
    };
    // The first byte of each chunk says how long the chunk is and whether the wait runs out
    // after it.
    size_t at = 0;
    while (at < size) {
        const uint8_t control = data[at++];
        const size_t length = std::min<size_t>(control & 0x3F, size - at);
        const auto within_bound = [&](auto&& step) {
            if (keys.room() < most) {
                drain();
            }
            const size_t before = keys.size();
            step();
            if (keys.size() - before > most) {
                std::abort();
            }
        };
        for (size_t i = 0; i < length; ++i) {
            within_bound([&] { decoder.feed({data + at + i, 1}, keys); });
        }
        at += length;
        if (control & 0x40) {
            within_bound([&] { decoder.timeout(keys); });
            if (decoder.pending()) {
                std::abort();
            }
        }
        if (control & 0x80) {
            drain();
        }
    }
    decoder.timeout(keys);
    drain();
    if (expect_scan) {
        std::abort();  // an extended key lost its scan code
    }
    return 0;
}
