// Shows the screen in the text terminal the program was started from: the console's first row as
// real text, the visual page below it (pixel protocols where the terminal has them, else Braille
// dots with the page's text as characters), and key presses decoded from the bytes the terminal
// sends. A picture that keys already waiting would make stale is not drawn.
#include "display/display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/pixel_shape.h"
#include "display/program_title.h"
#include "display/terminal/canvas.h"
#include "display/terminal/layout.h"
#include "display/terminal/locale.h"
#include "display/terminal/probe.h"
#include "display/terminal/text.h"
#include "keys/terminal_key_decoder.h"
#include "pixels/palette.h"
#include "tty/handover.h"
#include "tty/input.h"
#include "tty/raw_keys.h"

extern char** environ;

namespace wirebox {
namespace {

// Alternate screen, hidden cursor. Leaving also ends a synchronized update a crash may have cut
// short and resets the colours, so that the shell finds the terminal as it left it.
constexpr std::string_view enter_sequence = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view leave_sequence = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";

// Only a terminal that answers neither question makes the start wait this long.
constexpr int probe_wait_ms = 300;

class TerminalDisplay final : public Display {
  public:
    explicit TerminalDisplay(PixelAspect aspect) : aspect_(aspect) {}
    ~TerminalDisplay() override { close(); }

    bool open(const std::string& program, std::string& why) override {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            why = "standard input and output are not both a terminal";
            return false;
        }
        exit_unless_locale_is_utf8();
        termios saved{};
        if (tcgetattr(STDIN_FILENO, &saved) != 0) {
            why = std::string("the terminal's settings could not be read: ") + std::strerror(errno);
            return false;
        }
        int wake_pipe[2];
        if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            why = std::string("no pipe for the key wait: ") + std::strerror(errno);
            return false;
        }
        wake_read_ = wake_pipe[0];
        wake_write_ = wake_pipe[1];
        canvas_ = std::make_unique<TerminalCanvas>(environ, aspect_);
        // The title says what runs and how to end it, as the window's does.
        enter_ = std::string(enter_sequence) + title_set(program_title(program));
        leave_ = std::string(leave_sequence) + std::string(title_given_back);
        take_terminal(saved, raw_keys(saved), {enter_, leave_}, wake_write_);
        if (canvas_->protocol() == ImageProtocol::none) {
            const SixelSupport sixel =
                terminal_sixel_support(STDIN_FILENO, STDOUT_FILENO, probe_wait_ms, early_input_);
            if (sixel.sixel) {
                canvas_->use_sixel();
            }
            if (sixel.limited) {
                canvas_->limit_images({sixel.max_width_px, sixel.max_height_px});
                asks_sixel_limit_ = true;
            }
        }
        open_ = true;
        return true;
    }

    void present(const ShownPicture& picture) override {
        // The console's first row is shown as text, so the picture takes the pixels under it
        // from the page; the other rows of the console stay painted in.
        for (int y = 0; y < screen_height_px; ++y) {
            const Page& source = y < cell_height_px ? picture.visual_page : picture.with_console;
            for (int x = 0; x < screen_width_px; ++x) {
                pixel(shown_, x, y) = shown_color(pixel(source, x, y));
            }
        }
        for (int column = 0; column < console_columns; ++column) {
            text_[column] = picture.console.cell(column, 0);
        }
        text_runs_ = runs_clear_of_console(picture.text, picture.console);
        have_picture_ = true;
        undrawn_ = true;
        if (!input_waiting()) {
            draw(false);
        }
    }

    WaitResult wait_for_key(KeyQueue& keys, std::string& why) override {
        return wait(keys, why, std::nullopt);
    }

    WaitResult wait_for_key_or_timeout(KeyQueue& keys, std::string& why, int timeout_ms) override {
        return wait(keys, why, Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0)));
    }

    void close() override {
        if (!open_) {
            return;
        }
        open_ = false;
        give_back_terminal();
        ::close(wake_read_);
        ::close(wake_write_);
        wake_write_ = -1;
        canvas_.reset();
        keys_ = nullptr;
    }

  private:
    using Clock = std::chrono::steady_clock;

    // Until a key or something else in WaitResult, or the deadline if there is one.
    WaitResult wait(KeyQueue& keys, std::string& why, std::optional<Clock::time_point> deadline) {
        keys_ = &keys;
        if (!early_input_.empty()) {
            // Like bytes still in the kernel: no more at a time than the queue can take.
            const size_t fit = std::min(early_input_.size(),
                                        keys.room() / TerminalKeyDecoder::most_codes_per_byte);
            decoder_.feed(std::span(reinterpret_cast<const uint8_t*>(early_input_.data()), fit),
                          keys);
            early_input_.erase(0, fit);
            if (!keys.empty()) {
                return WaitResult::key;
            }
        }
        for (;;) {
            const TerminalEvents events = take_terminal_events();
            if (events.hung_up) {
                why = "the terminal hung up";
                return WaitResult::input_ended;
            }
            if (events.resized && asks_sixel_limit_) {
                // The limit a terminal reports follows its window: asked again, the answer comes
                // with the keys.
                write_to_terminal(sixel_limit_request);
            }
            if (events.resized || events.continued) {
                draw(true);
            } else if (undrawn_ && !input_waiting()) {
                draw(false);  // what present left undrawn while keys were coming
            }
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read_, POLLIN, 0}};
            int timeout_ms = decoder_.pending() ? TerminalKeyDecoder::sequence_wait_ms : -1;
            if (deadline) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
                const int left_ms = static_cast<int>(std::max<int64_t>(left.count(), 0));
                if (left_ms == 0 && !decoder_.pending()) {
                    // Bytes that are already there are still the user's keys.
                    if (!input_waiting()) {
                        return WaitResult::timed_out;
                    }
                }
                timeout_ms = timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
            }
            const int ready = poll(fds, 2, timeout_ms);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                why = std::string("the terminal could not be waited on: ") + std::strerror(errno);
                return WaitResult::display_lost;
            }
            if (ready == 0) {
                decoder_.timeout(keys);
            }
            if (fds[1].revents & POLLIN) {
                char drain[64];
                while (read(wake_read_, drain, sizeof drain) > 0) {
                }
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                // No more bytes than the queue can take whatever they decode to: the rest waits
                // in the kernel, and no key is lost however fast they come.
                uint8_t bytes[KeyQueue::capacity / TerminalKeyDecoder::most_codes_per_byte];
                const size_t fit = keys.room() / TerminalKeyDecoder::most_codes_per_byte;
                if (fit == 0) {
                    return WaitResult::key;
                }
                InputRead got = read_standard_input(
                    std::span(bytes, std::min(sizeof bytes, fit)),
                    {.raw_terminal = true, .polled = true, .name = "the terminal"});
                if (got.ended) {
                    why = std::move(got.why);
                    return WaitResult::input_ended;
                }
                if (got.count > 0) {
                    decoder_.feed(std::span<const uint8_t>(bytes, got.count), keys);
                }
                if (const auto limit = decoder_.take_sixel_limit()) {
                    canvas_->limit_images({limit->width_px, limit->height_px});
                    draw(true);
                }
            }
            if (!keys.empty()) {
                return WaitResult::key;
            }
        }
    }

    // A key already read and not yet taken, or bytes the terminal sent and nobody read: the
    // picture would be stale before it is on the screen.
    bool input_waiting() const {
        if (!early_input_.empty() || (keys_ != nullptr && !keys_->empty())) {
            return true;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        return poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
    }

    // Draws what changed since the last time; `full` after a resize or a return from the
    // background, when the terminal's content is not ours to trust.
    void draw(bool full) {
        if (!have_picture_ || !terminal_taken()) {
            return;
        }
        undrawn_ = false;
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
            size = winsize{};
        }
        const Layout layout = canvas_->layout_for(size);
        full = full || !drawn_ || layout != drawn_layout_;
        const bool picture_changed =
            full || shown_ != drawn_shown_ || text_runs_ != drawn_text_runs_;
        const bool text_changed = full || !same_row(text_, drawn_text_);
        if (!picture_changed && !text_changed) {
            return;
        }
        std::string out = "\x1b[?2026h";
        if (full) {
            out += "\x1b[0m\x1b[2J";
        }
        if (text_changed) {
            append_text_row(out, text_, layout, canvas_->canvas_mode());
        }
        if (picture_changed && layout.width > 0) {
            canvas_->append_picture(out, layout, shown_, text_runs_, full);
        }
        out += "\x1b[0m\x1b[?2026l";
        write_to_terminal(out);
        drawn_ = true;
        drawn_layout_ = layout;
        drawn_shown_ = shown_;
        drawn_text_ = text_;
        drawn_text_runs_ = text_runs_;
    }

    PixelAspect aspect_;
    bool open_ = false;
    std::string enter_;  // read by the signal handlers while the terminal is ours
    std::string leave_;
    int wake_read_ = -1;
    int wake_write_ = -1;  // written by the signal handlers to end the key wait
    TerminalKeyDecoder decoder_{};
    bool asks_sixel_limit_ = false;
    const KeyQueue* keys_ = nullptr;
    std::string early_input_;  // typed while the terminal was asked what it can show
    std::unique_ptr<TerminalCanvas> canvas_;

    Page shown_{};
    TextRow text_{};
    std::vector<TextRun> text_runs_;
    bool have_picture_ = false;
    bool undrawn_ = false;  // present was skipped for input that was waiting

    bool drawn_ = false;
    Layout drawn_layout_{};
    Page drawn_shown_{};
    TextRow drawn_text_{};
    std::vector<TextRun> drawn_text_runs_;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(const DisplaySettings& settings, std::string&) {
    return std::make_unique<TerminalDisplay>(settings.aspect);
}

}  // namespace wirebox
