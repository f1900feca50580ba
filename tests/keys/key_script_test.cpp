// The key script format: what each token types, what is refused and where, and the key log that
// writes codes back as a script.
#include "keys/key_script.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "keys/key_log.h"
#include "keys/keys.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

using Codes = std::vector<uint8_t>;

// The message after EXPECT_FALSE is built only when the check fails, so the error is dereferenced
// only when there is one. The check does not stop the test: the comparison in the caller still
// runs, on the codes of the refused script.
Codes codes_of(std::string_view text) {
    const ParsedScript parsed = parse_key_script(text);
    EXPECT_FALSE(parsed.error) << text << ": " << describe(*parsed.error);
    return script_codes(parsed.script);
}

// The log's text for `codes`, as the file holds it after the last one.
std::string logged(const Codes& codes) {
    // The log hands out its text in two parts: take_settled gives what later codes cannot change,
    // to be appended once, and tail gives the end that the next code may still rewrite, so it is
    // added only after the last code.
    KeyLogText log;
    std::string text;
    for (const uint8_t code : codes) {
        log.add(code);
        text += log.take_settled();
    }
    return text + log.tail() + "\n";
}

// An extended key is two codes, 0 and then its scan code, while a plain key is one. A pause types
// nothing, so its codes are empty.
TEST(KeyScript, EveryKeyNameTypesTheCodesOfTheKeyCodesTable) {
    // As the table of key codes in docs/keys.md writes them.
    const struct {
        const char* token;
        Codes codes;
    } cases[] = {
        {"Left", {0, 0x4B}},
        {"Right", {0, 0x4D}},
        {"Up", {0, 0x48}},
        {"Down", {0, 0x50}},
        {"Home", {0, 0x47}},
        {"End", {0, 0x4F}},
        {"PgUp", {0, 0x49}},
        {"PgDn", {0, 0x51}},
        {"Ins", {0, 0x52}},
        {"Del", {0, 0x53}},
        {"F1", {0, 0x3B}},
        {"F2", {0, 0x3C}},
        {"F3", {0, 0x3D}},
        {"F4", {0, 0x3E}},
        {"F5", {0, 0x3F}},
        {"F6", {0, 0x40}},
        {"F7", {0, 0x41}},
        {"F8", {0, 0x42}},
        {"F9", {0, 0x43}},
        {"F10", {0, 0x44}},
        {"F11", {0, 0x85}},
        {"F12", {0, 0x86}},
        {"Enter", {13}},
        {"Esc", {27}},
        {"Tab", {9}},
        {"Backspace", {8}},
        {"space", {32}},
        // Names in any case.
        {"left", {0, 0x4B}},
        {"SPACE", {32}},
        {"pgdn", {0, 0x51}},
        // Modifiers.
        {"Shift+Tab", {0, 0x0F}},
        {"Ctrl+Tab", {0, 0x94}},
        {"Alt+Tab", {0, 0xA5}},
        {"Ctrl+Enter", {10}},
        {"Alt+Enter", {0, 0x1C}},
        {"Alt+Esc", {0, 0x01}},
        {"Ctrl+Backspace", {127}},
        {"Alt+Backspace", {0, 0x0E}},
        {"Ctrl+Left", {0, 0x4B}},
        {"Alt+D", {0, 0x20}},
        {"alt+d", {0, 0x20}},
        {"Ctrl+C", {3}},
        {"ctrl+z", {26}},
        {"Ctrl+2", {0, 0x03}},
        {"Ctrl+6", {30}},
        {"Ctrl+-", {31}},
        {"Ctrl+[", {27}},
        {"Ctrl+]", {29}},
        {"Ctrl+\\", {28}},
        {"Alt+1", {0, 0x78}},
        {"Alt+0", {0, 0x81}},
        {"Alt+-", {0, 0x82}},
        {"Alt+=", {0, 0x83}},
        {"Alt+[", {0, 0x1A}},
        {"Alt+;", {0, 0x27}},
        {"Alt+/", {0, 0x35}},
        {"Shift+a", {'A'}},
        {"Shift+1", {'!'}},
        {"Shift+space", {32}},
        {"Ctrl+Shift+C", {3}},
        // Characters.
        {"a", {'a'}},
        {"Z", {'Z'}},
        {"1", {'1'}},
        {"*", {'*'}},
        {"#", {'#'}},
        {"+", {'+'}},
        {"\u0444", {228}},
        {"\u0410", {128}},
        {"\u0451", {241}},
        {"\u042F", {159}},
        {"\u2591", {176}},
        // Raw codes, repetition, pauses.
        {"#0", {0}},
        {"#255", {255}},
        {"#0x4D", {0x4D}},
        {"#0XfF", {255}},
        {"Right*3", {0, 0x4D, 0, 0x4D, 0, 0x4D}},
        {"**2", {'*', '*'}},
        {"#0*2", {0, 0}},
        {"wait:500ms", {}},
        {"wait:2s a", {'a'}},
        {"wait:0ms*3", {}},
        {"  Up\n\tDown \r\n", {0, 0x48, 0, 0x50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codes_of(c.token), c.codes) << c.token;
    }
}

// Goes through the parser's own list of names, so a key added there is tested here without a new
// row. The expected codes come from pc_key_code, which makes the script and the keyboard table
// agree.
TEST(KeyScript, EveryNamedKeyWithEveryModifierTypesWhatTheKeyboardTableGives) {
    const struct {
        const char* prefix;
        Modifiers held;
    } modifiers[] = {
        {"", {}}, {"Shift+", {.shift = true}}, {"Ctrl+", {.ctrl = true}}, {"Alt+", {.alt = true}}};
    for (const NamedKey& named : script_key_names()) {
        for (const auto& [prefix, held] : modifiers) {
            const std::string token = prefix + std::string(named.name);
            const KeyCode code = pc_key_code(named.key, held);
            const ParsedScript parsed = parse_key_script(token);
            // A Ctrl or Alt combination without a code must be refused rather than typed as the
            // bare key: Alt+space is one.
            if (code.kind == KeyCode::Kind::none && (held.ctrl || held.alt)) {
                EXPECT_TRUE(parsed.error) << token;
                continue;
            }
            // What is left as none, without Ctrl or Alt, is expected to be the space bar, which
            // the script types as 32; any other named key without a code would fail here.
            const Codes expected = code.kind == KeyCode::Kind::extended ? Codes{0, code.value}
                                   : code.kind == KeyCode::Kind::plain  ? Codes{code.value}
                                                                        : Codes{' '};
            EXPECT_EQ(codes_of(token), expected) << token;
        }
    }
}

// Columns count characters, not bytes: in the third case two Cyrillic letters and two spaces come
// before Right*0, which puts it at column 5, though its first byte is the seventh. Tokens are
// counted from 1 across lines.
TEST(KeyScript, ABadTokenIsNamedWithItsPlace) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Rigth",
         "\"Rigth\" at line 1, column 1 (token 1) is not a key: the keys are Left Right "
         "Up Down Home End PgUp PgDn Ins Del F1\u2026F12 Enter Esc Tab Backspace space, "
         "or one character (a, Z, \u0444, 1)"},
        {"Up Up\n  \u0444\u0444 ab", "\"\u0444\u0444\" at line 2, column 3 (token 3) is not a key"},
        {"\u0444 \u0444 Right*0", "\"Right*0\" at line 1, column 5 (token 3) has a bad count"},
        {"a*10001", "\"a*10001\" at line 1, column 1 (token 1) has a bad count"},
        {"a*", "\"a*\" at line 1, column 1 (token 1) has a bad count"},
        {"Right*99999999999", "(token 1) has a bad count"},
        {"#256", "(token 1) is no code: a raw code is #0 to #255, or #0x00 to #0xFF"},
        {"#-1", "(token 1) is no code"},
        {"#0x", "(token 1) is no code"},
        {"#1a", "(token 1) is no code"},
        {"wait:500", "(token 1) is no pause: a pause is wait:500ms or wait:2s, at most 60 s"},
        {"wait:61s", "(token 1) is no pause"},
        {"wait:ms", "(token 1) is no pause"},
        {"wait:-5ms", "(token 1) is no pause"},
        {"wait:30s*3", "(token 1) pauses longer than 60 s"},
        {"Ctrl+1", "\"Ctrl+1\" at line 1, column 1 (token 1) gives no code on a PC keyboard"},
        {"Alt+space", "(token 1) gives no code"},
        {"Ctrl+", "(token 1) is not a key"},
        {"Alt+\u0432", "(token 1) has a modifier with a key that is not on a US keyboard"},
        {"\u20AC", "\"\u20AC\" at line 1, column 1 (token 1) is a character that code page 866"},
        {"a \x01",
         "\"\\x01\" at line 1, column 3 (token 2) is a control character: write it as "
         "a raw code (#1)"},
        {"a \xff", "\"\\xFF\" at line 1, column 3 (token 2) is not UTF-8 text"},
        // An overlong a, a surrogate and a code past U+10FFFF are no characters either.
        {"\xc1\xa1 b", "\"\\xC1\\xA1\" at line 1, column 1 (token 1) is not UTF-8 text"},
        {"\xed\xa0\x80", "(token 1) is not UTF-8 text"},
        {"\xf4\x90\x80\x80", "(token 1) is not UTF-8 text"},
        {"Left+Right", "(token 1) is not a key"},
        {"x yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
         "\"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\u2026\" at line 1, column 3 (token 2)"},
    };
    for (const auto& c : cases) {
        const ParsedScript parsed = parse_key_script(c.text);
        ASSERT_TRUE(parsed.error) << c.text;
        // One bad token refuses the whole script, so the good keys before it are not typed either.
        EXPECT_TRUE(parsed.script.steps.empty());
        const std::string message = describe(*parsed.error);
        // Looks for a part of the message, since most rows give only the piece that matters to
        // them.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The message stays on one line whatever the token holds.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// The characters of a demo link in any alphabet, as the page's test has them too: Cyrillic as
// its code page 866 code, what that code page lacks refused with the token named.
TEST(KeyScript, EveryAlphabetTypesItsCodePage866CodeOrIsRefusedByName) {
    const struct {
        const char* token;
        int code;  // -1: refused
        // The token as the message quotes it. The emoji stands as itself, but U+202E, which
        // reverses the direction of the text after it, is written as its number.
        const char* shown;
    } cases[] = {
        {"\u0444", 228, ""},
        {"\u0424", 148, ""},
        {"\u0451", 241, ""},
        {"\u0401", 240, ""},
        {"\u0433", 163, ""},
        {"#163", 163, ""},
        {"\u044F", 239, ""},
        {"\u042F", 159, ""},
        {"\u00B0", 248, ""},
        {"\u00E9", -1, "\"\u00E9\""},
        {"\u00DF", -1, "\"\u00DF\""},
        {"\u202E", -1, "\"\\u{202E}\""},
        {"\U0001F600", -1, "\"\U0001F600\""},
    };
    for (const auto& c : cases) {
        const ParsedScript parsed = parse_key_script(c.token);
        // A row with a code is checked twice, from the token and from the log's text for that
        // code; a row with -1 goes on to the exact message below.
        if (c.code >= 0) {
            EXPECT_EQ(codes_of(c.token), Codes{static_cast<uint8_t>(c.code)}) << c.token;
            // The log names the code so that it replays as itself.
            EXPECT_EQ(codes_of(logged({static_cast<uint8_t>(c.code)})), codes_of(c.token));
            continue;
        }
        ASSERT_TRUE(parsed.error) << c.token;
        EXPECT_EQ(describe(*parsed.error), std::string(c.shown) +
                                               " at line 1, column 1 (token 1) is a character "
                                               "that code page 866 does not have");
    }
}

TEST(KeyScript, LimitsKeepAScriptFromRunningAway) {
    // 100 tokens of the most repeats is the most a script types.
    std::string most;
    // 100 * 10000 is 1,000,000 presses, exactly the limit, and each a is one code, so the number
    // of codes equals the number of presses.
    for (int i = 0; i < 100; ++i) {
        most += "a*10000 ";
    }
    const ParsedScript fits = parse_key_script(most);
    ASSERT_FALSE(fits.error);
    EXPECT_EQ(script_codes(fits.script).size(), script_limits::most_presses);
    const ParsedScript over = parse_key_script(most + "b");
    ASSERT_TRUE(over.error);
    // The single b after the hundred full tokens is press 1,000,001, and the error names that
    // token, not the ones that used up the allowance.
    EXPECT_EQ(over.error->token_number, 101u);
    EXPECT_NE(describe(*over.error).find("makes the script type more than 1000000 keys"),
              std::string::npos);

    // One byte over the limit, and nothing but spaces, so there is no token to blame and the
    // message gives no place.
    const ParsedScript long_text =
        parse_key_script(std::string(script_limits::longest_text + 1, ' '));
    ASSERT_TRUE(long_text.error);
    EXPECT_EQ(describe(*long_text.error), "the script is longer than 1048576 bytes");
}

// The sum starts again at a key, and exactly 60 s is still accepted: wait:30s*2 a wait:60s has 60
// s on either side of the a. Pauses count even when no key comes before or after them, as in the
// first case.
TEST(KeyScript, ThePausesBetweenTwoKeysAddUpToAtMostTheLimit) {
    const struct {
        const char* text;
        // The token that takes the sum past the limit, repeats included: 59 s and then 3 * 500 ms
        // make 60.5 s, so token 2 is named; 20 s + 20 s + 20.001 s goes over at token 4, on the
        // second line.
        size_t refused_token;  // 0: accepted
    } cases[] = {
        {"wait:60s wait:60s", 2},         {"wait:30s wait:30s a", 0},
        {"wait:30s*2 a wait:60s", 0},     {"a wait:20s wait:20s\nwait:20001ms b", 4},
        {"wait:59s wait:500ms*3", 2},     {"wait:1ms wait:60s a", 2},
        {"wait:2s wait:2s wait:2s a", 0}, {"wait:0ms*10000 wait:60s a", 0},
    };
    for (const auto& c : cases) {
        const ParsedScript parsed = parse_key_script(c.text);
        if (c.refused_token == 0) {
            EXPECT_FALSE(parsed.error) << c.text << ": " << describe(*parsed.error);
            continue;
        }
        ASSERT_TRUE(parsed.error) << c.text;
        EXPECT_EQ(parsed.error->token_number, c.refused_token) << c.text;
        EXPECT_NE(
            describe(*parsed.error).find("makes the pauses between two keys longer than 60 s"),
            std::string::npos)
            << describe(*parsed.error);
    }
}

TEST(KeyScript, APlayerHandsOutPressesWithThePausesBeforeThem) {
    ParsedScript parsed = parse_key_script("wait:1s wait:200ms Right*2 a wait:3s");
    ASSERT_FALSE(parsed.error);
    // The script is moved into the player, so parsed.script is not used after this.
    ScriptPlayer player(std::move(parsed.script));
    // Copies the codes into a vector because a span has no comparison of its own.
    const auto press = [&player] {
        const std::span<const uint8_t> codes = player.take_press();
        return Codes(codes.begin(), codes.end());
    };
    EXPECT_FALSE(player.done());
    // The two pauses before the first key come as one sum in milliseconds, 1000 + 200. They are
    // taken before the press they belong to.
    EXPECT_EQ(player.take_pauses(), 1200u);
    EXPECT_EQ(press(), (Codes{0, 0x4D}));
    // Right*2 is two presses with no pause between them, and the first pause, once taken, is not
    // given again.
    EXPECT_EQ(player.take_pauses(), 0u);
    EXPECT_EQ(press(), (Codes{0, 0x4D}));
    EXPECT_FALSE(player.done());
    EXPECT_EQ(press(), Codes{'a'});
    // A pause at the end types nothing, so the script is done.
    EXPECT_TRUE(player.done());
    // Asking past the end is allowed and gives an empty press.
    EXPECT_EQ(press(), Codes{});

    ScriptPlayer stopped(parse_key_script("a b").script);
    // Stopping drops the presses that are left: neither a nor b has been taken here.
    stopped.stop();
    EXPECT_TRUE(stopped.done());
}

// Replaying a log gives exactly the codes that were read.
TEST(KeyLog, EveryCodeAndEveryExtendedCodeReplaysExactly) {
    // Starts at 1 because 0 opens an extended key; a 0 on its own is tried further down.
    for (int code = 1; code <= 255; ++code) {
        const Codes codes{static_cast<uint8_t>(code)};
        EXPECT_EQ(codes_of(logged(codes)), codes) << code << ": " << logged(codes);
    }
    // Takes in scan codes that no key gives, which the log has to write as raw codes, such as #0
    // #0x99.
    for (int scan = 0; scan <= 255; ++scan) {
        const Codes codes{0, static_cast<uint8_t>(scan)};
        EXPECT_EQ(codes_of(logged(codes)), codes) << scan << ": " << logged(codes);
    }
    // A 0 at the end, 0s in a row, and a 0 before a code no extended key gives.
    for (const Codes& codes : {Codes{0}, Codes{0, 0, 0}, Codes{'a', 0}, Codes{0, 0, 0x4D},
                               Codes{0, 0x99, 0x99}, Codes{0, 0x4D, 0x4D}}) {
        EXPECT_EQ(codes_of(logged(codes)), codes) << logged(codes);
    }
}

// Compares the exact text, which the replay tests cannot do, since several spellings type the same
// codes. Code 10 is logged as Ctrl+J although Ctrl+Enter types it too, and 255 has no name and
// becomes #255.
TEST(KeyLog, PressesAreNamedAndRepeatsFolded) {
    const struct {
        Codes codes;
        const char* text;
    } cases[] = {
        {{0, 0x4D, 0, 0x4D, 0, 0x4D, 0, 0x48, ' '}, "Right*3 Up space\n"},
        {{8, 9, 13, 27, 10, 127, 3, 0, 0x20, 0, 0x0F},
         "Backspace Tab Enter Esc Ctrl+J Ctrl+Backspace Ctrl+C Alt+D Shift+Tab\n"},
        {{'a', 'A', '#', '*', 228, 255, 0, 0x03, 30}, "a A # * \u0444 #255 Ctrl+2 Ctrl+6\n"},
        {{0}, "#0\n"},
        {{0, 0x99}, "#0 #0x99\n"},
        {{}, "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logged(c.codes), c.text);
    }
    // Long logs are lines of about 72 characters; a repeat never passes the format's limit.
    Codes many;
    // The letters alternate so that nothing folds: 80 tokens with their separators are about 160
    // characters, more than one line holds. The break must stand between tokens, in place of a
    // space.
    for (int i = 0; i < 40; ++i) {
        many.insert(many.end(), {'a', 'b'});
    }
    // The parser refuses a count of 10001, so the log has to split this run into c*10000 and one
    // more c, or its own text would not replay.
    many.insert(many.end(), 10001, 'c');
    const std::string text = logged(many);
    EXPECT_NE(text.find("b\na"), std::string::npos) << text;
    EXPECT_NE(text.find("c*10000 c\n"), std::string::npos) << text;
    EXPECT_EQ(codes_of(text), many);
}

// A log cut short after any code must still be a script. The lone 0 at the start reads as #0 until
// 0x4D turns it into Right, and a second x changes the text for the first, which is why such text
// stays in the tail.
TEST(KeyLog, TheTextAfterEachCodeReplaysTheCodesSoFar) {
    KeyLogText log;
    std::string settled;
    const Codes codes{0, 0x4D, 0, 0x4D, 0, 0, 0x48, 'x', 'x', 0};
    for (size_t n = 0; n < codes.size(); ++n) {
        log.add(codes[n]);
        // Settled text is added up from code to code, while the tail is asked for afresh, so a
        // revised ending replaces the old one instead of following it.
        settled += log.take_settled();
        EXPECT_EQ(codes_of(settled + log.tail()), Codes(codes.begin(), codes.begin() + n + 1))
            << settled + log.tail();
    }
}

// Any text gives codes or one clean error that points at its token; never a crash, and what
// parses replays through the log to the same codes.
TEST(KeyScript, AnyTextGivesCodesOrACleanError) {
    // Whole tokens stand beside halves such as wait: and *, counts on both sides of the limit,
    // separators, and broken UTF-8: a lone continuation byte and sequences cut short.
    const std::vector<std::string> pieces = {
        "Right",  "Left", "Up",     "F12",    "Enter", "space", "Tab",        "a",
        "Z",      "1",    "\u0444", "\u20AC", "*",     "*3",    "*0",         "*10000",
        "*99999", "#",    "#0",     "#0x4D",  "#300",  "wait:", "wait:500ms", "wait:2s",
        "ms",     "Alt+", "Ctrl+",  "Shift+", "+",     "-",     " ",          "  ",
        "\n",     "\t",   "\r\n",   "\x01",   "\xff",  "\xd1",  "\x80",       "\xe2\x82",
        "0",      "x",    "#0x"};
    // A fixed seed with a plain remainder gives the same texts on every platform, so a failure can
    // be repeated; the standard distributions may differ between libraries.
    std::mt19937 random(17);
    // A failed ASSERT leaves only this lambda, so the rounds after it still run.
    const auto check = [](const std::string& text) {
        const ParsedScript parsed = parse_key_script(text);
        if (parsed.error) {
            ASSERT_TRUE(parsed.script.steps.empty());
            const ScriptError& error = *parsed.error;
            // Line and column lead back to the token.
            size_t at = 0;
            for (size_t line = 1; line < error.line; ++line) {
                at = text.find('\n', at) + 1;
            }
            // Steps by character with next_utf8, as columns count them; adding the column to the
            // byte offset would miss the token after any Cyrillic letter.
            for (size_t column = 1; column < error.column; ++column) {
                next_utf8(text, at);
            }
            // The error holds the token's own bytes, not the escaped and shortened form that
            // describe shows, so it can be compared with the text directly.
            ASSERT_EQ(text.compare(at, error.token.size(), error.token), 0)
                << ::testing::PrintToString(text) << " " << describe(error);
            // These texts are far too short for the length limit, the error that names no token.
            ASSERT_FALSE(error.token.empty());
            ASSERT_EQ(describe(error).find('\n'), std::string::npos);
            return;
        }
        const Codes codes = script_codes(parsed.script);
        // A press types at most two codes, a 0 and a scan code, so the bound on codes is twice the
        // bound on presses.
        ASSERT_LE(codes.size(), 2 * size_t{script_limits::most_presses});
        ASSERT_EQ(script_codes(parse_key_script(logged(codes)).script), codes) << text;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // From 0 to 11 pieces, so the empty text is tried as well. Pieces join without a
        // separator, which makes tokens such as Alt+F12 or a*3 by chance.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            text += pieces[random() % pieces.size()];
        }
        check(text);
        // Mutated: a byte flipped, removed or doubled.
        if (!text.empty()) {
            // Reached only when the text has a byte, since the remainder by a size of 0 is
            // undefined.
            const size_t at = random() % text.size();
            std::string mutated = text;
            switch (random() % 3) {
                case 0:
                    // Works on bytes, not characters, so it can split a Cyrillic letter and leave
                    // text that is not UTF-8.
                    mutated[at] = static_cast<char>(random() % 256);
                    break;
                case 1:
                    mutated.erase(at, 1);
                    break;
                default:
                    mutated.insert(at, 1, mutated[at]);
                    break;
            }
            check(mutated);
        }
    }
}

// Random codes, as a program might read them, survive the log.
TEST(KeyLog, RandomCodesReplayExactly) {
    std::mt19937 random(18);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 39, so an empty log comes up too.
        Codes codes(random() % 40);
        for (uint8_t& code : codes) {
            // Zeros and arrows often, so that extended keys and repeats come up.
            const unsigned pick = random() % 4;
            // A quarter are 0 and a quarter 0x4D, and the rest any byte. Two neighbours are thus 0
            // and 0x4D, a Right, at least once in 16, where even bytes would give it once in
            // 65,536.
            code = pick == 0 ? 0 : pick == 1 ? 0x4D : static_cast<uint8_t>(random() % 256);
        }
        ASSERT_EQ(codes_of(logged(codes)), codes) << logged(codes);
    }
}

}  // namespace
}  // namespace wirebox
