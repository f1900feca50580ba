// The same key presses through the window's, the terminal's and the browser's translation: a PC
// keyboard gives one answer for each, so every host that can deliver the key gives that answer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/browser/keys.h"
#include "display/window/keys.h"
#include "keys/keys.h"
#include "keys/terminal_key_decoder.h"

namespace wirebox {
namespace {

// A host column. `not_delivered` says why the host never hands the program this key; the
// translation is then not compared.
struct WindowPress {
    // The first three members go to map_key_press unchanged and in this order. The rows fill them
    // by position, so reordering members changes the meaning of every row.
    SDL_Scancode position;
    SDL_Keycode symbol;
    // SDL's KMOD bits, or-ed together when several are held: Ctrl+Shift+C is KMOD_LCTRL |
    // KMOD_LSHIFT. Left and right keys have separate bits, and the table uses both.
    uint16_t modifiers;
    // A row that leaves this out gets null and is compared. The test looks only at whether it is
    // null; the words are for the reader.
    const char* not_delivered = nullptr;
};
struct TerminalPress {
    // A std::string because it keeps its own length. Ctrl+2 sends one zero byte, written
    // std::string(1, '\0'); a literal "\0" would convert to an empty string and test nothing.
    std::string bytes;  // what xterm sends
    const char* not_delivered = nullptr;
};
struct BrowserPress {
    // The name of the key's place on the keyboard, which Shift does not change; `key` is what the
    // press produces. Ctrl+@ is therefore "Digit2" with "@", while Ctrl+2 is "Digit2" with "2".
    const char* code;
    const char* key;
    int modifiers;
    const char* not_delivered = nullptr;
};

// One key press as three hosts report it, with a single expected answer. There is no place for a
// per-host answer, so a host that has to differ is marked not_delivered, and what it does instead
// is checked in a test of its own.
struct CrossCase {
    const char* what;
    WindowPress window;
    TerminalPress terminal;
    BrowserPress browser;
    // KeyCode{} stands for a press that gives no code at all, as in the Ctrl+1 row.
    KeyCode expected;
};

// These two name the kinds of answer: ext(0x0E) reaches a program as two codes, 0 and then 14,
// while plain(8) is the single code 8.
constexpr auto ext = KeyCode::extended;
constexpr auto plain = KeyCode::plain;
constexpr int b_ctrl = browser_modifier::ctrl;
constexpr int b_alt = browser_modifier::alt;
constexpr int b_shift = browser_modifier::shift;
constexpr const char* desktop_takes = "the desktop takes it";
// Used where the modifier is lost on the way: Ctrl+Tab and Tab both arrive as "\t", so the
// terminal's answer can only be that of the bare key.
constexpr const char* no_bytes = "a terminal sends the same bytes as for the key without it";

// Some literals are split, as in "\x1b" "d", because a hex escape takes in every hex digit after
// it: "\x1bd" would be one oversized escape, not Esc and d. Keep the split for 0-9, a-f and A-F.
// In the first row, Backspace with Alt held, Esc with 0x7F, and the browser's "Backspace" with
// b_alt must each come out as 0 14.
const CrossCase cases[] = {
    // The keys the back ends used to disagree on.
    {"Alt+Backspace",
     {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LALT},
     {"\x1b\x7f"},
     {"Backspace", "Backspace", b_alt},
     ext(0x0E)},
    {"Alt+Backspace, a terminal that sends ^H",
     {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_RALT},
     {"\x1b\x08"},
     {"Backspace", "Backspace", b_alt},
     ext(0x0E)},
    {"Alt+Minus",
     {SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LALT},
     {"\x1b-"},
     {"Minus", "-", b_alt},
     ext(0x82)},
    {"Alt+Tab",
     {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT, desktop_takes},
     {"\x1b\t"},
     {"Tab", "Tab", b_alt, desktop_takes},
     ext(0xA5)},
    {"Alt+Comma",
     {SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LALT},
     {"\x1b,"},
     {"Comma", ",", b_alt},
     ext(0x33)},
    {"Shift+Tab",
     {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT},
     {"\x1b[Z"},
     {"Tab", "Tab", b_shift},
     ext(0x0F)},
    {"Ctrl+2",
     {SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL},
     {std::string(1, '\0')},
     {"Digit2", "2", b_ctrl},
     ext(0x03)},
    {"Ctrl+@",
     {SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL | KMOD_LSHIFT},
     {std::string(1, '\0')},
     {"Digit2", "@", b_ctrl | b_shift},
     ext(0x03)},
    // Alt with every row of character keys, shifted or not.
    {"Alt+D",
     {SDL_SCANCODE_D, SDLK_d, KMOD_LALT},
     {"\x1b"
      "d"},
     {"KeyD", "d", b_alt},
     ext(0x20)},
    {"Alt+Shift+D",
     {SDL_SCANCODE_D, SDLK_d, KMOD_LALT | KMOD_LSHIFT},
     {"\x1b"
      "D"},
     {"KeyD", "D", b_alt | b_shift},
     ext(0x20)},
    {"Alt+1",
     {SDL_SCANCODE_1, SDLK_1, KMOD_LALT},
     {"\x1b"
      "1"},
     {"Digit1", "1", b_alt},
     ext(0x78)},
    {"Alt+Q, right Alt",
     {SDL_SCANCODE_Q, SDLK_q, KMOD_RALT},
     {"\x1b"
      "q"},
     {"KeyQ", "q", b_alt},
     ext(0x10)},
    {"Alt+P",
     {SDL_SCANCODE_P, SDLK_p, KMOD_LALT},
     {"\x1b"
      "p"},
     {"KeyP", "p", b_alt},
     ext(0x19)},
    {"Alt+A",
     {SDL_SCANCODE_A, SDLK_a, KMOD_LALT},
     {"\x1b"
      "a"},
     {"KeyA", "a", b_alt},
     ext(0x1E)},
    {"Alt+L",
     {SDL_SCANCODE_L, SDLK_l, KMOD_LALT},
     {"\x1b"
      "l"},
     {"KeyL", "l", b_alt},
     ext(0x26)},
    {"Alt+Z",
     {SDL_SCANCODE_Z, SDLK_z, KMOD_LALT},
     {"\x1b"
      "z"},
     {"KeyZ", "z", b_alt},
     ext(0x2C)},
    {"Alt+M",
     {SDL_SCANCODE_M, SDLK_m, KMOD_LALT},
     {"\x1b"
      "m"},
     {"KeyM", "m", b_alt},
     ext(0x32)},
    {"Alt+9",
     {SDL_SCANCODE_9, SDLK_9, KMOD_LALT},
     {"\x1b"
      "9"},
     {"Digit9", "9", b_alt},
     ext(0x80)},
    {"Alt+0",
     {SDL_SCANCODE_0, SDLK_0, KMOD_LALT},
     {"\x1b"
      "0"},
     {"Digit0", "0", b_alt},
     ext(0x81)},
    {"Alt+Equal",
     {SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT},
     {"\x1b="},
     {"Equal", "=", b_alt},
     ext(0x83)},
    {"Alt+[",
     {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LALT},
     {"\x1b["},
     {"BracketLeft", "[", b_alt},
     ext(0x1A)},
    {"Alt+]",
     {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LALT},
     {"\x1b]"},
     {"BracketRight", "]", b_alt},
     ext(0x1B)},
    {"Alt+Semicolon",
     {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LALT},
     {"\x1b;"},
     {"Semicolon", ";", b_alt},
     ext(0x27)},
    {"Alt+Quote",
     {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_LALT},
     {"\x1b'"},
     {"Quote", "'", b_alt},
     ext(0x28)},
    {"Alt+Backquote",
     {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_LALT},
     {"\x1b`"},
     {"Backquote", "`", b_alt},
     ext(0x29)},
    {"Alt+Backslash",
     {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_LALT},
     {"\x1b\\"},
     {"Backslash", "\\", b_alt},
     ext(0x2B)},
    {"Alt+Shift+Comma",
     {SDL_SCANCODE_COMMA, SDLK_COMMA, KMOD_LALT | KMOD_LSHIFT},
     {"\x1b<"},
     {"Comma", "<", b_alt | b_shift},
     ext(0x33)},
    {"Alt+Period",
     {SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_LALT},
     {"\x1b."},
     {"Period", ".", b_alt},
     ext(0x34)},
    {"Alt+Slash",
     {SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LALT},
     {"\x1b/"},
     {"Slash", "/", b_alt},
     ext(0x35)},
    {"Alt+Enter",
     {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, "the window's full-screen key"},
     {"\x1b\r"},
     {"Enter", "Enter", b_alt, "the page's full-screen key"},
     ext(0x1C)},
    {"Alt+Esc",
     {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT},
     {"\x1b\x1b", "a terminal sends two Escs, as for Esc twice"},
     {"Escape", "Escape", b_alt},
     ext(0x01)},
    {"Ctrl+Alt+D: Alt wins",
     {SDL_SCANCODE_D, SDLK_d, KMOD_LCTRL | KMOD_LALT},
     {"\x1b\x04", "Esc and a control byte is Esc, then that byte's key"},
     {"KeyD", "d", b_ctrl | b_alt, "Ctrl+Alt is AltGr on some systems: the character it types"},
     ext(0x20)},
    // Ctrl.
    {"Ctrl+A", {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL}, {"\x01"}, {"KeyA", "a", b_ctrl}, plain(1)},
    {"Ctrl+Z", {SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL}, {"\x1a"}, {"KeyZ", "z", b_ctrl}, plain(26)},
    {"Ctrl+C, right Ctrl",
     {SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL},
     {"\x03"},
     {"KeyC", "c", b_ctrl},
     plain(3)},
    {"Ctrl+Shift+C",
     {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT},
     {"\x03"},
     {"KeyC", "C", b_ctrl | b_shift},
     plain(3)},
    {"Ctrl+6",
     {SDL_SCANCODE_6, SDLK_6, KMOD_LCTRL},
     {"\x1e"},
     {"Digit6", "6", b_ctrl},
     plain(0x1E)},
    {"Ctrl+Minus",
     {SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LCTRL},
     {"\x1f"},
     {"Minus", "-", b_ctrl},
     plain(0x1F)},
    {"Ctrl+[",
     {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL},
     {"\x1b"},
     {"BracketLeft", "[", b_ctrl},
     plain(27)},
    {"Ctrl+]",
     {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LCTRL},
     {"\x1d"},
     {"BracketRight", "]", b_ctrl},
     plain(0x1D)},
    {"Ctrl+Backslash",
     {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_LCTRL},
     {"\x1c"},
     {"Backslash", "\\", b_ctrl},
     plain(0x1C)},
    {"Ctrl+Backspace",
     {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL},
     {"\x08", no_bytes},
     {"Backspace", "Backspace", b_ctrl},
     plain(0x7F)},
    {"Ctrl+Tab",
     {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LCTRL},
     {"\t", no_bytes},
     {"Tab", "Tab", b_ctrl},
     ext(0x94)},
    {"Ctrl+Enter",
     {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL},
     {"\r", no_bytes},
     {"Enter", "Enter", b_ctrl},
     plain(0x0A)},
    // Without modifiers, and the cursor keys, which modifiers leave as they are.
    {"Enter",
     {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE},
     {"\r"},
     {"Enter", "Enter", 0},
     plain(13)},
    {"Esc",
     {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE},
     {"\x1b"},
     {"Escape", "Escape", 0},
     plain(27)},
    {"Backspace",
     {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE},
     {"\x7f"},
     {"Backspace", "Backspace", 0},
     plain(8)},
    {"Tab", {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE}, {"\t"}, {"Tab", "Tab", 0}, plain(9)},
    {"Up", {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE}, {"\x1b[A"}, {"ArrowUp", "ArrowUp", 0}, ext(0x48)},
    {"Down",
     {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE},
     {"\x1b[B"},
     {"ArrowDown", "ArrowDown", 0},
     ext(0x50)},
    {"Left",
     {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE},
     {"\x1b[D"},
     {"ArrowLeft", "ArrowLeft", 0},
     ext(0x4B)},
    {"Right",
     {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE},
     {"\x1b[C"},
     {"ArrowRight", "ArrowRight", 0},
     ext(0x4D)},
    {"Shift+Right",
     {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LSHIFT},
     {"\x1b[1;2C"},
     {"ArrowRight", "ArrowRight", b_shift},
     ext(0x4D)},
    {"Ctrl+Right",
     {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL},
     {"\x1b[1;5C"},
     {"ArrowRight", "ArrowRight", b_ctrl},
     ext(0x4D)},
    {"Alt+Right",
     {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LALT},
     {"\x1b[1;3C"},
     {"ArrowRight", "ArrowRight", b_alt},
     ext(0x4D)},
    {"Home", {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE}, {"\x1b[H"}, {"Home", "Home", 0}, ext(0x47)},
    {"End", {SDL_SCANCODE_END, SDLK_END, KMOD_NONE}, {"\x1b[F"}, {"End", "End", 0}, ext(0x4F)},
    {"Page Up",
     {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE},
     {"\x1b[5~"},
     {"PageUp", "PageUp", 0},
     ext(0x49)},
    {"Page Down",
     {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE},
     {"\x1b[6~"},
     {"PageDown", "PageDown", 0},
     ext(0x51)},
    {"Insert",
     {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE},
     {"\x1b[2~"},
     {"Insert", "Insert", 0},
     ext(0x52)},
    {"Delete",
     {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE},
     {"\x1b[3~"},
     {"Delete", "Delete", 0},
     ext(0x53)},
    {"F1", {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE}, {"\x1bOP"}, {"F1", "F1", 0}, ext(0x3B)},
    {"F5", {SDL_SCANCODE_F5, SDLK_F5, KMOD_NONE}, {"\x1b[15~"}, {"F5", "F5", 0}, ext(0x3F)},
    {"F10", {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE}, {"\x1b[21~"}, {"F10", "F10", 0}, ext(0x44)},
    {"F11",
     {SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, "the window's full-screen key"},
     {"\x1b[23~"},
     {"F11", "F11", 0},
     ext(0x85)},
    {"F12", {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE}, {"\x1b[24~"}, {"F12", "F12", 0}, ext(0x86)},
    {"Ctrl+Up",
     {SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL},
     {"\x1b[1;5A"},
     {"ArrowUp", "ArrowUp", b_ctrl},
     ext(0x48)},
    {"Shift+Delete",
     {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LSHIFT},
     {"\x1b[3;2~"},
     {"Delete", "Delete", b_shift},
     ext(0x53)},
    {"Alt+F12",
     {SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT},
     {"\x1b[24;3~"},
     {"F12", "F12", b_alt},
     ext(0x86)},
    {"Ctrl+1: no code",
     {SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL},
     {"1", no_bytes},
     {"Digit1", "1", b_ctrl},
     KeyCode{}},
};

// Turns the window's answer into a KeyCode, so that it can be compared with the same expected
// value as the other two hosts. The value is carried over as it is; only the kind is translated.
KeyCode from_window(const WindowPress& press) {
    const WindowKey got = map_key_press(press.position, press.symbol, press.modifiers);
    switch (got.kind) {
        case WindowKey::Kind::code:
            return plain(got.value);
        case WindowKey::Kind::extended:
            return ext(got.value);
        // No key is a proper answer, not an error: the Ctrl+1 row expects it.
        case WindowKey::Kind::none:
            return {};
        // The remaining kinds are things the window does itself. The failure has to be recorded
        // here, since the empty KeyCode returned next would otherwise pass for a key without a
        // code. ADD_FAILURE does not stop the test, so the later rows still run.
        default:
            ADD_FAILURE() << "a window action, not a key";
            return {};
    }
}

// Gives the raw codes a program would read, in the order they were queued. The decoder and queue
// are new for each call, so an unfinished sequence in one row cannot leak into the next.
std::vector<int> terminal_codes(const std::string& bytes) {
    TerminalKeyDecoder decoder;
    KeyQueue keys;
    // The length is passed explicitly, so a zero byte is fed like any other.
    decoder.feed({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, keys);
    // Ends the wait for more bytes. Without it a lone Esc, or the "\x1b[" of Alt+[, would still be
    // held back as the possible start of a longer sequence, and the row would see no codes.
    decoder.timeout(keys);
    std::vector<int> codes;
    while (!keys.empty()) {
        codes.push_back(keys.pop());
    }
    return codes;
}

// Rebuilds one KeyCode from the flat codes: {} is no key, {13} is plain(13), and {0, 0x48} is
// ext(0x48). Whatever does not fit one key is a test failure.
KeyCode from_terminal(const std::string& bytes) {
    const std::vector<int> codes = terminal_codes(bytes);
    if (codes.empty()) {
        return {};
    }
    // A single 0 is excluded because 0 only announces an extended key; by itself it would be half
    // of one.
    if (codes.size() == 1 && codes[0] != 0) {
        return plain(static_cast<uint8_t>(codes[0]));
    }
    if (codes.size() == 2 && codes[0] == 0) {
        return ext(static_cast<uint8_t>(codes[1]));
    }
    // Two codes that do not start with 0 also end here. Esc followed by 0x04 decodes to {27, 4},
    // which is two keys, so that input has to be checked through terminal_codes.
    ADD_FAILURE() << codes.size() << " codes for one key";
    return {};
}

// The tests compare this text rather than the KeyCode, so a failure prints the codes as a program
// reads them: ext(0xA5) is "0 165", plain(13) is "13", and no key is "nothing". The leading 0
// keeps an extended code apart from a plain one of the same value.
std::string describe(KeyCode code) {
    switch (code.kind) {
        case KeyCode::Kind::plain:
            return std::to_string(code.value);
        case KeyCode::Kind::extended:
            return "0 " + std::to_string(code.value);
        case KeyCode::Kind::none:
            break;
    }
    return "nothing";
}

// Runs each row through every host that delivers it. The checks are EXPECT, not ASSERT, so one
// wrong host or row does not hide the others.
TEST(KeyTable, EveryHostGivesThePcKeyboardsCode) {
    for (const CrossCase& c : cases) {
        // Adds the row's name to any failure below, including those raised inside from_window and
        // from_terminal, which do not know which row they serve.
        SCOPED_TRACE(c.what);
        if (c.window.not_delivered == nullptr) {
            EXPECT_EQ(describe(from_window(c.window)), describe(c.expected)) << "window";
        }
        if (c.terminal.not_delivered == nullptr) {
            EXPECT_EQ(describe(from_terminal(c.terminal.bytes)), describe(c.expected))
                << "terminal";
        }
        if (c.browser.not_delivered == nullptr) {
            // The browser's translation already returns a KeyCode, so it needs no adapter like the
            // other two.
            const KeyCode got = browser_key(c.browser.code, c.browser.key, c.browser.modifiers);
            EXPECT_EQ(describe(got), describe(c.expected)) << "browser";
        }
    }
}

// Where a host cannot deliver a key, what it delivers instead is some other key's code, never a
// made-up one.
TEST(KeyTable, AKeyAHostCannotDeliverArrivesAsTheKeyItLooksLike) {
    // The table expects 127 for Ctrl+Backspace, but its row skips the terminal. This pins down
    // what arrives there instead: byte 0x08 is read as Backspace, code 8.
    EXPECT_EQ(describe(from_terminal("\x08")), "8") << "Ctrl+Backspace looks like Backspace";
    EXPECT_EQ(describe(from_terminal("\t")), "9") << "Ctrl+Tab looks like Tab";
    EXPECT_EQ(describe(from_terminal("\r")), "13") << "Ctrl+Enter looks like Enter";
    // Compared as raw codes because there are two keys here, Esc and then Ctrl+D; from_terminal
    // would report a failure.
    EXPECT_EQ(terminal_codes("\x1b\x04"), (std::vector<int>{27, 4})) << "Ctrl+Alt+D";
    // With both Ctrl and Alt held the browser answers with the character, and 'd' is 100. The
    // window, given the same two modifiers, answers Alt+D.
    EXPECT_EQ(describe(browser_key("KeyD", "d", b_ctrl | b_alt)), "100") << "AltGr's d";
    // Alt+Tab, if the desktop lets it through, is still Alt+Tab.
    EXPECT_EQ(describe(from_window({SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT})), "0 165");
    // 165 is 0xA5, the code the table's Alt+Tab row expects; there both graphical hosts are
    // skipped, so only these lines check their answer.
    EXPECT_EQ(describe(browser_key("Tab", "Tab", b_alt)), "0 165");
}

// Goes through all of character_keys, so a character added there without an Alt code, or with one
// already taken, fails here.
TEST(KeyTable, AltGivesEveryCharacterKeyAScanCodeOfItsOwn) {
    std::set<uint8_t> seen;
    for (const char ch : character_keys) {
        const KeyCode code = pc_key_code(character_key(ch), {.alt = true});
        if (ch == ' ') {
            // Space is the one exception. The loop moves on before its value reaches `seen`, since
            // a KeyCode of kind none has no code to compare.
            EXPECT_EQ(code.kind, KeyCode::Kind::none) << "Alt+Space types a space";
            continue;
        }
        EXPECT_EQ(code.kind, KeyCode::Kind::extended) << ch;
        // insert() reports false in `second` when the value was already there, which means two
        // keys share a code and a program could not tell them apart.
        EXPECT_TRUE(seen.insert(code.value).second) << ch << " shares its Alt code";
        // Compares the whole KeyCode, kind and value, with the one obtained without Shift.
        EXPECT_EQ(pc_key_code(character_key(ch), {.shift = true, .alt = true}), code)
            << "Shift leaves Alt+" << ch << " as it is";
    }
}

// Checks the way back, from a character to the press that types it. `key` names the key by its
// unshifted character, so {'!', '1', true} reads: '!' comes from the 1 key with Shift held.
TEST(KeyTable, UsKeysTypeTheirCharacters) {
    const struct {
        char ch;
        char key;
        bool shift;
    } cases[] = {{'a', 'a', false}, {'A', 'a', true},  {'!', '1', true},  {'_', '-', true},
                 {'{', '[', true},  {'|', '\\', true}, {'"', '\'', true}, {'~', '`', true},
                 {'?', '/', true},  {' ', ' ', false}, {'/', '/', false}};
    for (const auto& c : cases) {
        const auto press = us_key_typing(c.ch);
        // ASSERT, because the next lines read through the optional and must not run when it is
        // empty.
        ASSERT_TRUE(press.has_value()) << c.ch;
        EXPECT_EQ(press->key, character_key(c.key)) << c.ch;
        EXPECT_EQ(press->held.shift, c.shift) << c.ch;
    }
    // Tab and 0x7F are control codes, not typed characters, so there is no press to return for
    // them.
    EXPECT_FALSE(us_key_typing('\t').has_value());
    EXPECT_FALSE(us_key_typing('\x7f').has_value());
    // '#' is typed with Shift+3 on a US keyboard. character_key takes only a key's unshifted
    // character, so '#' names no key although us_key_typing deals with shifted characters.
    EXPECT_EQ(character_key('#'), Key::none);
}

}  // namespace
}  // namespace wirebox
