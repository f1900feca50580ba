/*
 * Feeds byte strings to a TerminalKeyDecoder and compares the codes that come out of its KeyQueue,
 * where an extended key is a 0 followed by its code. Bytes go in through feed(), which may leave a
 * sequence unfinished; pending() tells whether the decoder is waiting, and timeout() ends that
 * wait and settles what the held bytes were. The tests cover complete sequences, sequences cut
 * between reads, terminal answers that must not become keys, the sixel limit picked out of those
 * answers, and a queue given a flood of keys.
 */
#include "keys/terminal_key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wirebox {
namespace {

// Decodes with a new decoder and returns the codes oldest first. With then_timeout false, bytes
// that may still be the start of a sequence stay in the decoder and do not show in the result.
std::vector<int> decode(const std::string& bytes, bool then_timeout = true) {
    TerminalKeyDecoder decoder;
    KeyQueue keys;
    decoder.feed({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, keys);
    if (then_timeout) {
        decoder.timeout(keys);
    }
    std::vector<int> codes;
    while (!keys.empty()) {
        codes.push_back(keys.pop());
    }
    return codes;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> codes;
};

// Each row ends with a timeout, which decides the last few: "\x1b[" alone becomes Alt+[, but
// "\x1b[1;5" already has parameters and is dropped. In the Cyrillic row D0 94 is U+0414, which is
// 0x84 in code page 866. In the overlong row E0 80 AF would be '/' if decoded loosely, so it must
// give nothing.
TEST(TerminalKeyDecoder, DecodesWhatTerminalsSend) {
    const Case cases[] = {
        {"arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
        {"arrows, application mode",
         "\x1bOA\x1bOB\x1bOC\x1bOD",
         {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
        {"Ctrl+Up and Shift+Right as the plain keys", "\x1b[1;5A\x1b[1;2C", {0, 0x48, 0, 0x4D}},
        {"old xterm modifier after Esc O", "\x1bO5D", {0, 0x4B}},
        {"rxvt Shift and Ctrl arrows", "\x1b[a\x1bOd", {0, 0x48, 0, 0x4B}},
        {"Home and End, every form",
         "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~",
         {0, 0x47, 0, 0x47, 0, 0x47, 0, 0x47, 0, 0x4F, 0, 0x4F, 0, 0x4F, 0, 0x4F}},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 0x52, 0, 0x53, 0, 0x49, 0, 0x51}},
        {"modified Del, xterm and rxvt", "\x1b[3;5~\x1b[3^\x1b[3$", {0, 0x53, 0, 0x53, 0, 0x53}},
        {"F1-F4, SS3 and modified CSI",
         "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[1;2P",
         {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3B}},
        {"F1-F5, VT220 numbers",
         "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
         {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3F}},
        {"F6-F12",
         "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {0, 0x40, 0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44, 0, 0x85, 0, 0x86}},
        {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {0, 0x3B, 0, 0x3F}},
        {"Shift+Tab", "\x1b[Z", {0, 0x0F}},
        {"Alt+letters, either case",
         "\x1b"
         "d\x1b"
         "D\x1bq\x1bm",
         {0, 0x20, 0, 0x20, 0, 0x10, 0, 0x32}},
        {"Alt+digit",
         "\x1b"
         "1\x1b"
         "0",
         {0, 0x78, 0, 0x81}},
        {"Enter, Tab, both Backspaces", "\r\t\x7f\x08", {13, 9, 8, 8}},
        {"Ctrl+C is a key", "\x03", {3}},
        {"Ctrl+@ as a PC gives it", std::string(1, '\0'), {0, 0x03}},
        {"plain text", "a Z", {'a', ' ', 'Z'}},
        {"Cyrillic to code page 866", "\xd0\x94\xd0\xbb\xd1\x8f\xd0\x81", {0x84, 0xAB, 0xEF, 0xF0}},
        {"no code page 866 form: dropped",
         "a\xe2\x82\xac"
         "b\xf0\x9f\x98\x80"
         "c",
         {'a', 'b', 'c'}},
        {"broken UTF-8 dropped, next byte kept",
         "\xd0x\xc0\x80\xff"
         "y",
         {'x', 'y'}},
        {"overlong and surrogate forms dropped", "\xe0\x80\xafq\xed\xa0\x80r", {'q', 'r'}},
        {"unknown sequences are no keys", "\x1b[200~p\x1b[201~\x1b[<0;3;4M\x1b[99~\x1b[I", {'p'}},
        {"lone Esc after the wait", "\x1b", {27}},
        {"Esc Esc then a sequence", "\x1b\x1b[A", {27, 0, 0x48}},
        {"Esc then a key with no Alt form", "\x1b ", {27, ' '}},
        {"Alt+[ and Alt+O once the wait is over", "\x1b[", {0, 0x1A}},
        {"Alt+O", "\x1bO", {0, 0x18}},
        {"an unfinished sequence is dropped at the wait", "\x1b[1;5", {}},
        {"a control byte ends a sequence and is a key", "\x1b[1\r", {13}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.codes) << c.what;
    }
}

// The samples are a sequence with parameters, an Esc O form, a numbered key and a two-byte UTF-8
// character. No timeout runs between the halves, as it would turn a first half of just Esc into
// the key 27.
TEST(TerminalKeyDecoder, SequenceSplitAcrossReadsStillDecodes) {
    for (const std::string bytes : {"\x1b[1;5A", "\x1bOB", "\x1b[24~", "\xd0\x9f"}) {
        const std::vector<int> whole = decode(bytes);
        // Starts at 1 and stops before the end, so neither half is empty.
        for (size_t cut = 1; cut < bytes.size(); ++cut) {
            TerminalKeyDecoder decoder;
            KeyQueue keys;
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            decoder.feed({data, cut}, keys);
            EXPECT_TRUE(keys.empty()) << "cut at " << cut;
            // Also holds for half a character: after 0xD0 alone the decoder waits for the second
            // byte.
            EXPECT_TRUE(decoder.pending());
            decoder.feed({data + cut, bytes.size() - cut}, keys);
            EXPECT_FALSE(decoder.pending());
            std::vector<int> codes;
            while (!keys.empty()) {
                codes.push_back(keys.pop());
            }
            EXPECT_EQ(codes, whole) << "cut at " << cut;
        }
    }
}

// What the terminal answers to the display's questions, however late it comes, is never a key;
// the keys around an answer stay keys.
TEST(TerminalKeyDecoder, TheTerminalsAnswersAreNoKeys) {
    const std::string xterm = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
    const std::string vt340 = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
    const std::string graphics = "\x1b[?2;0;1000;1000S";
    const std::string no_graphics = "\x1b[?2;1;0S";
    const std::string status = "\x1b[0n";
    // In the fourth row the Esc before `status` makes the bytes Esc Esc [ 0 n. The first Esc is
    // the key 27 and the second begins the answer.
    const Case cases[] = {
        {"xterm's answers", xterm + no_graphics + status, {}},
        {"a VT340's answers", vt340 + graphics + status, {}},
        {"other private reports", "\x1b[?1;2c\x1b[>41;379;0c\x1b[=0c\x1b[?u", {}},
        {"keys around and between answers",
         "a" + xterm + "\x1b[C" + no_graphics + "\x1b" + status + "b",
         {'a', 0, 0x4D, 27, 'b'}},
        {"a broken answer: a control byte ends it and is a key", "\x1b[?64;1\r", {13}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.codes) << c.what;
    }
    // Cut anywhere after its Esc [ ?, with the Esc wait run out in between, an answer types
    // nothing, and the key after it is typed. (Before that it may still be Esc or Alt+[.)
    for (const std::string& answer : {xterm, graphics}) {
        for (size_t cut = 3; cut < answer.size(); ++cut) {
            TerminalKeyDecoder decoder;
            KeyQueue keys;
            const auto* data = reinterpret_cast<const uint8_t*>(answer.data());
            decoder.feed({data, cut}, keys);
            decoder.timeout(keys);
            // The answer is unfinished, yet nothing is pending: once Esc [ ? is seen, the timeout
            // must neither type it nor forget it, or the second half would arrive as typed text.
            EXPECT_FALSE(decoder.pending()) << "no Esc wait for an answer";
            decoder.feed({data + cut, answer.size() - cut}, keys);
            const uint8_t x = 'x';
            decoder.feed({&x, 1}, keys);
            // Exactly one key shows both that the answer's tail typed nothing and that the decoder
            // did not swallow the key after it.
            ASSERT_EQ(keys.size(), 1u) << "cut at " << cut;
            EXPECT_EQ(keys.pop(), 'x');
        }
    }
}

// Of the answers, the sixel geometry is kept for the display, whose terminal may have grown.
TEST(TerminalKeyDecoder, KeepsTheLastSixelLimitTheTerminalReports) {
    struct LimitCase {
        const char* what;
        std::string bytes;
        std::optional<std::pair<int, int>> limit;
    };
    // A limit counts only as Esc [ ? 2 ; 0 ; width ; height S with exactly those four parameters;
    // each refused row breaks one part of that. In the capped row 4294967297 is 2^32 + 1, which
    // would wrap to 1 in 32 bits but must stop at 100,000,000.
    const LimitCase cases[] = {
        {"a limit", "\x1b[?2;0;1000;996S", std::pair{1000, 996}},
        {"the last of two, with keys around", "a\x1b[?2;0;600;390Sb\x1b[?2;0;1200;900S",
         std::pair{1200, 900}},
        {"capped, not wrapped", "\x1b[?2;0;4294967297;99999999999S",
         std::pair{100'000'000, 100'000'000}},
        {"a failed request", "\x1b[?2;1;0S", std::nullopt},
        {"another item", "\x1b[?1;0;256S", std::nullopt},
        {"too many parameters", "\x1b[?2;0;640;480;7S", std::nullopt},
        {"not an answer", "\x1b[2;0;640;480S", std::nullopt},
        {"another answer", "\x1b[?2;0;640;480c", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalKeyDecoder decoder;
        KeyQueue keys;
        decoder.feed({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()}, keys);
        const auto limit = decoder.take_sixel_limit();
        // ASSERT, so that c.limit is known to hold a value when the block below reads it.
        ASSERT_EQ(limit.has_value(), c.limit.has_value());
        if (limit) {
            EXPECT_EQ(limit->width_px, c.limit->first);
            EXPECT_EQ(limit->height_px, c.limit->second);
        }
        // Taking the limit clears it, so the display acts on each report once.
        EXPECT_FALSE(decoder.take_sixel_limit()) << "taken once";
    }
}

TEST(TerminalKeyDecoder, EscWaitsForTheRestOfItsSequence) {
    // Without the timeout a lone Esc gives no code yet, since an arrow key starts with the same
    // byte.
    EXPECT_EQ(decode("\x1b", false), std::vector<int>{});
    TerminalKeyDecoder decoder;
    KeyQueue keys;
    const uint8_t esc = 0x1B;
    decoder.feed({&esc, 1}, keys);
    EXPECT_TRUE(decoder.pending());
    decoder.timeout(keys);
    EXPECT_FALSE(decoder.pending());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.pop(), 27);
}

// The input stands for 300 codes: 100 times x, 0 and 0x48. When the queue cannot hold them all,
// keys must be dropped whole, because a 0 without its partner would turn the next key into a wrong
// extended one.
TEST(TerminalKeyDecoder, FloodKeepsWholeExtendedKeys) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
        bytes += "x\x1b[A";
    }
    const std::vector<int> codes = decode(bytes);
    EXPECT_LE(codes.size(), KeyQueue::capacity);
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == 0) {
            ASSERT_LT(i + 1, codes.size());
            // The increment steps over the second half, so the loop next looks at the start of a
            // key.
            EXPECT_EQ(codes[++i], 0x48);
        }
    }
}

}  // namespace
}  // namespace wirebox
