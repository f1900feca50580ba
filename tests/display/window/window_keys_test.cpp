// What the window alone does with a key press, without a window: the layout's and the keypad's
// symbols, its own keys, and text. The keys every host shares are in the cross-host key table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "display/window/compose/reduced_compose.h"
#include "display/window/keys.h"
#include "text/cp866.h"

namespace wirebox {
namespace {

using Kind = WindowKey::Kind;

// Plain calls with fixed values, and no window is opened. One table gives a key's place, symbol
// and modifiers to map_key_press and compares the whole WindowKey that comes back; the presses
// that give nothing there are mostly those whose characters come as text. The next tests cover
// that other path: which modifiers let text through, and how its UTF-8 becomes code page 866. The
// last one feeds made-up environments to reduced_compose_stands_in through a lookup function, and
// needs a real folder on disk for two of its rows.
struct KeyCase {
    const char* what;
    SDL_Scancode position;
    SDL_Keycode symbol;
    uint16_t modifiers;
    WindowKey expected;
};

// GoogleTest finds this by the argument's namespace and shows a failing row by its description
// instead of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.what;
}

// Holds nothing itself: the rows come from the instantiation below, one test for each.
class WindowKeyPress : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WindowKeyPress, MapsTheKeyPress) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(map_key_press(c.position, c.symbol, c.modifiers), c.expected) << c.what;
}

// The number is the scan code that follows: keypad 8 without Num Lock gives 0x48, the same as an
// up arrow.
constexpr WindowKey extended(uint8_t scan) {
    return {Kind::extended, scan};
}
// The number is the character code itself: Ctrl+A gives 1 and keypad Enter gives 13.
constexpr WindowKey code(uint8_t value) {
    return {Kind::code, value};
}
// The default value is what a press must give when the window has no key to pass on, as for Shift
// alone or a letter whose text is still to come. Giving a code there as well would enter the
// letter twice.
constexpr WindowKey nothing{};

// Place and symbol differ on purpose in some rows. On AZERTY the key at Q carries the symbol a,
// and Ctrl with it gives 1, so a Latin symbol wins over the place. On a Cyrillic layout the symbol
// 0x0441 is no Latin letter, so the place C decides and gives 3. Keypad 8 appears with Num Lock on
// and off because only the modifier tells the two apart.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowKeyPress,
    ::testing::Values(
        KeyCase{"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, WindowKey{Kind::toggle_full_screen}},
        KeyCase{"Shift+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT,
                WindowKey{Kind::toggle_full_screen}},
        KeyCase{"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, extended(0x48)},
        KeyCase{"keypad period, Num Lock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE,
                extended(0x53)},
        KeyCase{"keypad 8, Num Lock on: text", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, nothing},
        KeyCase{"Alt+D on a Cyrillic layout", SDL_SCANCODE_D, 0x0432, KMOD_LALT, extended(0x20)},
        KeyCase{"Ctrl+A on AZERTY: the layout's letter", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL,
                code(1)},
        KeyCase{"Ctrl+C on a Cyrillic layout: the place", SDL_SCANCODE_C, 0x0441, KMOD_LCTRL,
                code(3)},
        KeyCase{"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, code(13)},
        KeyCase{"a letter: its text comes", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, nothing},
        KeyCase{"space: its text comes", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, nothing},
        KeyCase{"shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nothing},
        KeyCase{"Alt+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT,
                WindowKey{Kind::toggle_full_screen}},
        KeyCase{"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT,
                WindowKey{Kind::toggle_full_screen}},
        KeyCase{"PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE,
                WindowKey{Kind::save_picture}},
        KeyCase{"Shift+PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LSHIFT,
                WindowKey{Kind::save_picture}},
        KeyCase{"Ctrl+PrintScreen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_RCTRL,
                WindowKey{Kind::toggle_recording}}),
    [](const auto& info) {
        // "Ctrl+A on AZERTY: the layout's letter" becomes Ctrl_A_on_AZERTY_the_layouts_letter.
        std::string name;
        // GoogleTest takes only letters, digits and underscores in these names, and each must be
        // unique, so two descriptions that differ in punctuation alone would clash.
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            // The cast matters: isalnum is undefined for a negative char, which a byte above 127
            // can be.
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                name += *c;
            } else if (*c != '\'' && !name.empty() && name.back() != '_') {
                // A run of other characters gives one underscore, and none at the start: the comma
                // and space in "keypad 8, Num" become a single one.
                name += '_';
            }
        }
        // A description that ends in punctuation would otherwise leave an underscore at the end.
        while (!name.empty() && name.back() == '_') {
            name.pop_back();
        }
        return name;
    });

TEST(WindowText, IsForTheProgramOnlyWithoutCtrlOrAlt) {
    EXPECT_TRUE(text_is_for_program(KMOD_NONE));
    // Shift and the two locks only change which character is typed, so even all three together let
    // the text through.
    EXPECT_TRUE(text_is_for_program(KMOD_LSHIFT | KMOD_CAPS | KMOD_NUM));
    EXPECT_TRUE(text_is_for_program(KMOD_MODE)) << "AltGr on X11 types characters";
    // One left and one right modifier are tried, since each side has a bit of its own in the mask.
    EXPECT_FALSE(text_is_for_program(KMOD_LCTRL));
    EXPECT_FALSE(text_is_for_program(KMOD_RALT));
}

TEST(WindowText, BecomesCodePage866AndDropsWhatItLacks) {
    const struct {
        // Written as bytes, so the cases don't depend on the source file's encoding. The literal
        // with \xFF is split because b is itself a hex digit and would be read as part of the
        // escape.
        const char* utf8;
        std::string cp866;
    } cases[] = {
        {"a", "a"},
        {" ", " "},
        {"\xD0\x90", "\x80"},                // А
        {"\xD1\x84", "\xE4"},                // ф
        {"\xD1\x8F", "\xEF"},                // я
        {"\xD0\x81\xD1\x91", "\xF0\xF1"},    // Ё ё
        {"\xE2\x84\x96", "\xFC"},            // №
        {"\xE2\x95\x94", "\xC9"},            // ╔
        {"\xE2\x82\xAC", ""},                // € has no byte
        {"\xC3\xA9", ""},                    // é neither
        {"\xF0\x9F\x98\x80", ""},            // an emoji
        {"x\xE2\x82\xAC\xD0\xB4", "x\xA4"},  // kept around a dropped one
        {"\xD1", ""},                        // cut short
        {"\xFF"
         "b",
         "b"},  // not UTF-8 at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_to_cp866(c.utf8), c.cp866) << c.utf8;
    }
}

// The reduced compose table stands in for the input method's own only where it gives the same
// keys: a UTF-8 locale that uses the common table, and no table of the user's.
TEST(ReducedCompose, StandsInOnlyForTheCommonUtf8TableWithNoneOfTheUsers) {
    // The map is the whole environment of the case: a name that isn't in it counts as unset,
    // whatever the test process itself has.
    struct Case {
        std::map<std::string, std::string> env;
        bool stands_in;
    };
    // The rows with two locale variables fix their order: LC_ALL=C.UTF-8 wins over LANG=C, and
    // LC_CTYPE=C wins over LANG=C.UTF-8.
    std::vector<Case> cases = {
        {{{"LANG", "C.UTF-8"}}, true},
        {{{"LANG", "ru_RU.utf8"}}, true},
        {{{"LANG", "de_DE.UTF-8@euro"}}, false},  // no such entry in compose.dir
        {{{"LANG", "C"}}, false},
        {{{"LANG", "ru_RU.KOI8-R"}}, false},
        {{}, false},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "C"}}, true},
        {{{"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}}, false},
        {{{"LANG", "el_GR.UTF-8"}}, false},  // its own table composes Greek from Cyrillic keys
        {{{"LANG", "C.UTF-8"}, {"XCOMPOSEFILE", "/home/ann/mine"}}, false},
        {{{"LANG", "C.UTF-8"}, {"HOME", "/nonexistent"}}, true},
    };
    // A table in one of Xlib's places for the user's own.
    const std::string home = ::testing::TempDir() + "compose-home-" + std::to_string(getpid());
    std::filesystem::create_directories(home + "/.config");
    // The unnamed stream is closed at the end of this statement, so the table is complete on disk
    // before any case looks for it.
    std::ofstream(home + "/.config/XCompose") << "include \"%L\"\n";
    cases.push_back({{{"LANG", "C.UTF-8"}, {"HOME", home}}, false});
    // The same home with the table still in it, but XDG_CONFIG_HOME replaces its .config folder,
    // so the table there no longer counts.
    cases.push_back(
        {{{"LANG", "C.UTF-8"}, {"HOME", home}, {"XDG_CONFIG_HOME", "/nonexistent"}}, true});
    // The lookup below captures nothing, so it reaches the case's environment through this static
    // pointer, which must be set before each call.
    static const std::map<std::string, std::string>* current = nullptr;
    for (const Case& c : cases) {
        current = &c.env;
        const bool stands_in = reduced_compose_stands_in([](const char* name) -> const char* {
            const auto found = current->find(name);
            // The pointer returned is into the map of the current case, which stays unchanged
            // while the call runs.
            return found == current->end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(stands_in, c.stands_in) << ::testing::PrintToString(c.env);
    }
    // Only after the loop, as the last two rows need the folder. The checks in the loop are not
    // fatal, so a failing row still gets here.
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace wirebox
