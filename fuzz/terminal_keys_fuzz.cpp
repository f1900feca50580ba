// Any bytes, in any split across reads and with the Esc wait running out anywhere: the decoder
// neither crashes nor hangs, and the queue stays bounded with whole extended keys.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wirebox::TerminalKeyDecoder decoder;
    wirebox::KeyQueue keys;
    bool expect_scan = false;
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
        decoder.feed({data + at, length}, keys);
        at += length;
        if (control & 0x40) {
            decoder.timeout(keys);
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
