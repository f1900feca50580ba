/*
 * Feeds key codes to getch from a script, from the user, or from both. start_key_input runs once,
 * reads and parses the script, checks the output settings and opens the key log. After that
 * wait_for_codes fills the caller's queue, either with the script's next press or with what the
 * display reports, and log_key records the codes handed out. All of them share the one KeyInput
 * behind input().
 */
#include "session/key_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "files/output_paths.h"
#include "keys/key_script.h"
#include "session/key_log_file.h"
#include "session/settings.h"
#include "text/quoted_name.h"

namespace wirebox {
namespace {

// The script's text: the setting itself, or the file it names after @.
std::string script_text(const std::string& value) {
    // The caller passes only a non-empty value, so the first character exists.
    if (value[0] != '@') {
        return value;
    }
    const char* path = value.c_str() + 1;
    // O_NOCTTY keeps a path that names a terminal from becoming the process's controlling
    // terminal.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refuse_setting("WIREBOX_KEYS names the file " + quoted_name(path) +
                       ", which cannot be read: " + std::strerror(errno));
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // close may change errno, so it is saved first for the message.
            const int error = errno;
            ::close(fd);
            refuse_setting("WIREBOX_KEYS names the file " + quoted_name(path) +
                           ", which cannot be read: " + std::strerror(error));
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > script_limits::longest_text) {
            break;  // the parser says it is too long; a device without end is not read on
        }
    }
    ::close(fd);
    return text;
}

struct KeyInput {
    bool started = false;
    bool scripted = false;  // WIREBOX_KEYS was given: headless, it replaces standard input
    ScriptPlayer player;
    KeyLogFile log;
};

KeyInput& input() {
    static KeyInput in;
    return in;
}

// One press can be several codes; they are queued together so that no wait falls between them.
void push_press(ScriptPlayer& player, KeyQueue& keys) {
    for (const uint8_t code : player.take_press()) {
        keys.push(code);
    }
}

// A steady clock, so that setting the system time does not stretch or cut a pause.
uint64_t now_ms() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

void start_key_input() {
    KeyInput& in = input();
    if (in.started) {
        return;
    }
    in.started = true;
    const Settings& given = settings();
    // Read before the log is opened: the log may be the very file the script came from.
    if (const std::string& keys = given.keys; !keys.empty()) {
        ParsedScript parsed = parse_key_script(script_text(keys));
        if (parsed.error) {
            const std::string where = keys[0] == '@'
                                          ? "WIREBOX_KEYS file " + quoted_name(keys.substr(1))
                                          : "WIREBOX_KEYS";
            refuse_setting(where + ": " + describe(*parsed.error));
        }
        in.player = ScriptPlayer(std::move(parsed.script));
        in.scripted = true;
    }
    // Checked before any of these outputs is opened: the log just below, the recording and
    // snapshots later in initgraph.
    if (const std::string clash =
            clashing_output_settings(given.keylog, given.record, given.snapshots);
        !clash.empty()) {
        refuse_setting(clash);
    }
    if (const std::string& path = given.keylog; !path.empty()) {
        std::string why;
        if (!in.log.open(path.c_str(), why)) {
            refuse_setting("WIREBOX_KEYLOG is " + quoted_name(path) +
                           ", which cannot be written: " + why);
        }
        // input() was constructed before this registration, so the handler runs before that object
        // is destroyed.
        std::atexit([] { input().log.finish(); });
    }
}

// Returns key only after codes were queued by the script or when the display reports one. A
// display that shows pictures lets the user interrupt the script, and once the script is done it
// waits for the user alone.
WaitResult wait_for_codes(Display& display, KeyQueue& keys, std::string& why) {
    KeyInput& in = input();
    if (!display.shows_pictures() && in.scripted) {
        // Nobody watches: no pause is worth waiting for.
        if (in.player.done()) {
            why = "the key script ended";
            return WaitResult::input_ended;
        }
        push_press(in.player, keys);
        return WaitResult::key;
    }
    if (in.player.done()) {
        return display.wait_for_key(keys, why);
    }
    // The deadline is fixed once, because take_pauses belongs to this press: a delay of 100 ms and
    // pauses of 500 ms give 600 ms from now.
    const uint64_t deadline = now_ms() + settings().key_delay_ms + in.player.take_pauses();
    for (;;) {
        const uint64_t now = now_ms();
        // The comparison comes first because the unsigned subtraction would wrap once the deadline
        // has passed.
        const int left_ms = now >= deadline ? 0 : static_cast<int>(deadline - now);
        const WaitResult result = display.wait_for_key_or_timeout(keys, why, left_ms);
        if (result != WaitResult::timed_out) {
            if (result == WaitResult::key) {
                in.player.stop();  // the user takes over with this key
            }
            return result;
        }
        // A timeout that comes early goes round again for the time left.
        if (now_ms() >= deadline) {
            push_press(in.player, keys);
            return WaitResult::key;
        }
    }
}

// getch calls this with each code it returns, in graphics and text mode alike.
void log_key(uint8_t code) {
    input().log.add(code);
}

}  // namespace wirebox
