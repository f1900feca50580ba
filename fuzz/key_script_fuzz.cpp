// Any text: the key script parser gives codes or one error whose place leads back to its token,
// never a crash or a hang, and what it types survives the key log unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "keys/key_log.h"
#include "keys/key_script.h"
#include "text/cp866.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const wirebox::ParsedScript parsed = wirebox::parse_key_script(text);
    if (parsed.error) {
        const wirebox::ScriptError& error = *parsed.error;
        if (!parsed.script.steps.empty() ||
            wirebox::describe(error).find('\n') != std::string::npos) {
            std::abort();
        }
        if (error.token_number == 0) {
            return 0;
        }
        size_t at = 0;
        for (size_t line = 1; line < error.line; ++line) {
            at = text.find('\n', at) + 1;
        }
        for (size_t column = 1; column < error.column; ++column) {
            wirebox::next_utf8(text, at);
        }
        if (text.substr(at, error.token.size()) != error.token) {
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> codes = wirebox::script_codes(parsed.script);
    wirebox::KeyLogText log;
    std::string logged;
    for (const uint8_t code : codes) {
        log.add(code);
        logged += log.take_settled();
    }
    logged += log.tail();
    const wirebox::ParsedScript again = wirebox::parse_key_script(logged);
    if (again.error || wirebox::script_codes(again.script) != codes) {
        std::abort();
    }
    return 0;
}
