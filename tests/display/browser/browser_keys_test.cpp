#include <gtest/gtest.h>

#include <string>

#include "display/browser/keys.h"

namespace wirebox {
namespace {

constexpr int none = 0;
constexpr int ctrl = browser_modifier::ctrl;
constexpr int alt = browser_modifier::alt;
constexpr int meta = browser_modifier::meta;

constexpr KeyCode plain(uint8_t code) {
    return {KeyCode::Kind::plain, code};
}
constexpr KeyCode extended(uint8_t scan_code) {
    return {KeyCode::Kind::extended, scan_code};
}
constexpr KeyCode nothing{};

struct Case {
    const char* code;  // KeyboardEvent.code
    const char* key;   // KeyboardEvent.key
    int modifiers;
    KeyCode expected;
};

std::string describe(const Case& c) {
    return std::string(c.code) + " / " + c.key + " / modifiers " + std::to_string(c.modifiers);
}

void expect_all(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const KeyCode got = browser_key(c.code, c.key, c.modifiers);
        EXPECT_EQ(got.kind, c.expected.kind) << describe(c);
        EXPECT_EQ(got.value, c.expected.value) << describe(c);
    }
}

TEST(BrowserKeys, ExtendedKeysGiveTheirScanCodes) {
    expect_all({
        {"ArrowUp", "ArrowUp", none, extended(0x48)},
        {"ArrowDown", "ArrowDown", none, extended(0x50)},
        {"ArrowLeft", "ArrowLeft", none, extended(0x4B)},
        {"ArrowRight", "ArrowRight", none, extended(0x4D)},
        {"Home", "Home", none, extended(0x47)},
        {"End", "End", none, extended(0x4F)},
        {"PageUp", "PageUp", none, extended(0x49)},
        {"PageDown", "PageDown", none, extended(0x51)},
        {"Insert", "Insert", none, extended(0x52)},
        {"Delete", "Delete", none, extended(0x53)},
        {"F1", "F1", none, extended(0x3B)},
        {"F5", "F5", none, extended(0x3F)},
        {"F10", "F10", none, extended(0x44)},
        {"F11", "F11", none, extended(0x85)},
        {"F12", "F12", none, extended(0x86)},
        // The keypad follows Num Lock: the browser names the key it acts as.
        {"Numpad8", "ArrowUp", none, extended(0x48)},
        {"Numpad8", "8", none, plain('8')},
        // Modifiers do not change an arrow.
        {"ArrowRight", "ArrowRight", ctrl, extended(0x4D)},
        {"ArrowRight", "ArrowRight", alt, extended(0x4D)},
    });
}

TEST(BrowserKeys, ControlKeysGiveTheirCodes) {
    expect_all({
        {"Enter", "Enter", none, plain(13)},
        {"NumpadEnter", "Enter", none, plain(13)},
        {"Escape", "Escape", none, plain(27)},
        {"Backspace", "Backspace", none, plain(8)},
        {"Tab", "Tab", none, plain(9)},
        {"Space", " ", none, plain(32)},
        {"KeyA", "a", ctrl, plain(1)},
        {"KeyC", "c", ctrl, plain(3)},
        {"KeyZ", "Z", ctrl, plain(26)},
        // A Cyrillic layout: the letter at the key's place counts.
        {"KeyC", "с", ctrl, plain(3)},
        // A Dvorak layout: the Latin letter on the key counts.
        {"KeyI", "c", ctrl, plain(3)},
        {"Digit1", "1", ctrl, nothing},
    });
}

TEST(BrowserKeys, AltWithACharacterKeyGivesTheUsPositionScanCode) {
    expect_all({
        {"KeyD", "d", alt, extended(0x20)},
        {"KeyQ", "q", alt, extended(0x10)},
        {"KeyP", "p", alt, extended(0x19)},
        {"KeyA", "a", alt, extended(0x1E)},
        {"KeyL", "l", alt, extended(0x26)},
        {"KeyZ", "z", alt, extended(0x2C)},
        {"KeyM", "m", alt, extended(0x32)},
        // The place on the keyboard, whatever the layout puts there.
        {"KeyD", "в", alt, extended(0x20)},
        {"Digit1", "1", alt, extended(0x78)},
        {"Digit9", "9", alt, extended(0x80)},
        {"Digit0", "0", alt, extended(0x81)},
        {"Minus", "-", alt, extended(0x82)},
        {"Equal", "=", alt, extended(0x83)},
        {"Comma", ",", alt, extended(0x33)},
        {"Backspace", "Backspace", alt, extended(0x0E)},
    });
}

TEST(BrowserKeys, CharactersGoThroughCodePage866) {
    expect_all({
        {"KeyM", "M", none, plain('M')},
        {"KeyM", "m", none, plain('m')},
        {"Digit3", "3", none, plain('3')},
        {"Slash", "/", none, plain('/')},
        {"KeyF", "А", none, plain(0x80)},
        {"KeyF", "а", none, plain(0xA0)},
        {"KeyP", "з", none, plain(0xA7)},
        {"Quote", "я", none, plain(0xEF)},
        {"Backquote", "ё", none, plain(0xF1)},
        {"KeyQ", "№", none, plain(0xFC)},
        // AltGr arrives as Ctrl and Alt together: the character it makes is the key.
        {"KeyE", "€", ctrl | alt, nothing},
        {"KeyQ", "@", ctrl | alt, plain('@')},
    });
}

TEST(BrowserKeys, KeysWithoutACodeAreLeftToTheBrowser) {
    expect_all({
        {"ShiftLeft", "Shift", none, nothing},
        {"ControlLeft", "Control", ctrl, nothing},
        {"AltLeft", "Alt", alt, nothing},
        {"CapsLock", "CapsLock", none, nothing},
        {"BracketLeft", "Dead", none, nothing},
        {"PrintScreen", "PrintScreen", none, nothing},
        {"KeyE", "€", none, nothing},  // no code page 866 code
        {"KeyE", "😀", none, nothing},  // four bytes of UTF-8, still no code
        {"Unidentified", "Unidentified", none, nothing},
        {"KeyC", "c", meta, nothing},  // the browser's own shortcuts
        {"ArrowLeft", "ArrowLeft", meta, nothing},
        {"", "", none, nothing},
        {"KeyA", "\xFF", none, nothing},  // not UTF-8
        {"KeyA", "\xC3", none, nothing},  // cut short
    });
}

}  // namespace
}  // namespace wirebox
