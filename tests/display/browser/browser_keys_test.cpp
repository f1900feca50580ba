// What the page alone does with a key event: the keypad, the layouts, the characters and the
// browser's own keys. The keys every host shares are in the cross-host key table.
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

TEST(BrowserKeys, TheKeypadFollowsNumLockAsTheBrowserNamesIt) {
    expect_all({
        {"Numpad8", "ArrowUp", none, extended(0x48)},
        {"Numpad8", "8", none, plain('8')},
        {"NumpadEnter", "Enter", none, plain(13)},
    });
}

TEST(BrowserKeys, CtrlCountsTheLatinLetterAndAltThePlaceOfTheKey) {
    expect_all({
        {"KeyZ", "Z", ctrl, plain(26)},  // Caps Lock on
        // A Cyrillic layout: the letter at the key's place counts.
        {"KeyC", "с", ctrl, plain(3)},
        // A Dvorak layout: the Latin letter on the key counts.
        {"KeyI", "c", ctrl, plain(3)},
        // Alt: the place on the keyboard, whatever the layout puts there.
        {"KeyD", "в", alt, extended(0x20)},
    });
}

TEST(BrowserKeys, CharactersGoThroughCodePage866) {
    expect_all({
        {"Space", " ", none, plain(32)},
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
