// Shows the screen in the text terminal the program was started from: the console's first row as
// real text, the visual page below it through libchafa (pixel protocols where the terminal has
// them, else Unicode symbols), and key presses decoded from the bytes the terminal sends.
#include <chafa.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cp866.h"
#include "display.h"
#include "palette.h"
#include "raw_keys.h"
#include "terminal_handover.h"
#include "terminal_keys.h"

extern char** environ;

namespace wirebox {
namespace {

// Alternate screen, hidden cursor. Leaving also ends a synchronized update a crash may have cut
// short and resets the colours, so that the shell finds the terminal as it left it.
constexpr std::string_view enter_sequence = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view leave_sequence = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";

void write_raw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;  // the terminal is gone: nothing more can be shown
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
}

// Where the picture goes, in terminal cells (0-based), and the size of a cell in pixels.
struct Layout {
    int columns = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int cell_width_px = 0;
    int cell_height_px = 0;

    bool operator==(const Layout&) const = default;
};

// The picture keeps the 4:3 shape of the original display, as large as fits below the text row,
// centred. Terminals that do not report their pixel size get the usual cell of 1:2.
Layout fit_picture(const winsize& size, bool pixel_protocol) {
    Layout layout;
    layout.columns = size.ws_col > 0 ? size.ws_col : 80;
    layout.rows = size.ws_row > 0 ? size.ws_row : 24;
    const bool known_px = size.ws_xpixel > 0 && size.ws_ypixel > 0;
    layout.cell_width_px = known_px ? std::max(1, size.ws_xpixel / layout.columns) : 10;
    layout.cell_height_px = known_px ? std::max(1, size.ws_ypixel / layout.rows) : 20;
    // An image that reaches the last row would scroll the screen in some terminals.
    const int below_text = layout.rows - 1 - (pixel_protocol ? 1 : 0);
    if (below_text < 1) {
        return layout;  // no room for a picture: only the text row
    }
    const long cw = layout.cell_width_px;
    const long ch = layout.cell_height_px;
    long width = layout.columns;
    long height = (width * cw * 3 + 2 * ch) / (4 * ch);
    if (height > below_text) {
        height = below_text;
        width = std::min<long>(layout.columns, (height * ch * 4 + (3 * cw) / 2) / (3 * cw));
    }
    layout.width = static_cast<int>(std::max(1L, width));
    layout.height = static_cast<int>(std::max(1L, height));
    layout.left = (layout.columns - layout.width) / 2;
    layout.top = 1 + (below_text - layout.height) / 2;
    return layout;
}

void append_cursor_to(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

using TextRow = std::array<ConsoleCell, console_columns>;

bool same_row(const TextRow& a, const TextRow& b) {
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](const ConsoleCell& x, const ConsoleCell& y) {
                          return x.ch == y.ch && x.attr == y.attr && x.written == y.written;
                      });
}

class TerminalDisplay final : public Display {
  public:
    ~TerminalDisplay() override { close(); }

    bool open(const std::string&, std::string& why) override {
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            why = "standard input and output are not both a terminal";
            return false;
        }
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
        choose_output();
        take_terminal(saved, raw_keys(saved), {enter_sequence, leave_sequence}, wake_write_);
        open_ = true;
        return true;
    }

    void present(const ShownPicture& picture) override {
        // The console's first row is shown as text, so the picture takes the pixels under it
        // from the page; the other rows of the console stay painted in.
        for (int y = 0; y < screen_height_px; ++y) {
            const Page& source = y < cell_height_px ? picture.page : picture.composed;
            for (int x = 0; x < screen_width_px; ++x) {
                pixel(shown_, x, y) = shown_color(pixel(source, x, y));
            }
        }
        for (int column = 0; column < console_columns; ++column) {
            text_[column] = picture.console.cell(column, 0);
        }
        have_picture_ = true;
        draw(false);
    }

    WaitResult wait_for_key(KeyQueue& keys, std::string& why) override {
        for (;;) {
            const TerminalEvents events = take_terminal_events();
            if (events.hung_up) {
                why = "the terminal hung up";
                return WaitResult::input_ended;
            }
            if (events.resized || events.continued) {
                draw(true);
            }
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read_, POLLIN, 0}};
            const int timeout_ms = decoder_.pending() ? TerminalKeyDecoder::sequence_wait_ms : -1;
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
                const ssize_t got = read(STDIN_FILENO, bytes, std::min(sizeof bytes, fit));
                if (got == 0 || (got < 0 && errno == EIO)) {
                    // Raw, a terminal reads nothing only after a hangup; a read it cut short
                    // fails.
                    why = "the terminal hung up";
                    return WaitResult::input_ended;
                }
                if (got < 0 && errno != EINTR && errno != EAGAIN) {
                    why = std::string("the terminal could not be read: ") + std::strerror(errno);
                    return WaitResult::input_ended;
                }
                if (got > 0) {
                    decoder_.feed(std::span<const uint8_t>(bytes, static_cast<size_t>(got)), keys);
                }
            }
            if (!keys.empty()) {
                return WaitResult::key;
            }
        }
    }

    void close() override {
        if (!open_) {
            return;
        }
        open_ = false;
        give_back_terminal();
        ::close(wake_read_);
        ::close(wake_write_);
        if (canvas_ != nullptr) {
            chafa_canvas_unref(canvas_);
            canvas_ = nullptr;
        }
        if (symbols_ != nullptr) {
            chafa_symbol_map_unref(symbols_);
            symbols_ = nullptr;
        }
        if (term_info_ != nullptr) {
            chafa_term_info_unref(term_info_);
            term_info_ = nullptr;
        }
    }

  private:
    // What the terminal can show, as libchafa finds it from the environment.
    void choose_output() {
        term_info_ = chafa_term_db_detect(chafa_term_db_get_default(), environ);
        const auto has = [this](ChafaTermSeq seq) {
            return chafa_term_info_have_seq(term_info_, seq) != FALSE;
        };
        if (has(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
            pixel_mode_ = CHAFA_PIXEL_MODE_KITTY;
        } else if (has(CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
            pixel_mode_ = CHAFA_PIXEL_MODE_ITERM2;
        } else if (has(CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
            pixel_mode_ = CHAFA_PIXEL_MODE_SIXELS;
        } else {
            pixel_mode_ = CHAFA_PIXEL_MODE_SYMBOLS;
        }
        if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
            canvas_mode_ = CHAFA_CANVAS_MODE_TRUECOLOR;
        } else if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_256)) {
            canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_240;
        } else if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_16)) {
            canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_16;
        } else if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_8)) {
            canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_8;
        } else {
            canvas_mode_ = CHAFA_CANVAS_MODE_FGBG;
        }
        // Braille has the most dots a cell: with lines widened to its dot spacing they stay
        // whole at small sizes (see fill_rgb).
        symbols_ = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(symbols_, CHAFA_SYMBOL_TAG_BRAILLE);
    }

    ChafaCanvas* canvas_for(const Layout& layout) {
        if (canvas_ != nullptr && layout == canvas_layout_) {
            return canvas_;
        }
        if (canvas_ != nullptr) {
            chafa_canvas_unref(canvas_);
        }
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, layout.width, layout.height);
        chafa_canvas_config_set_cell_geometry(config, layout.cell_width_px, layout.cell_height_px);
        chafa_canvas_config_set_pixel_mode(config, pixel_mode_);
        chafa_canvas_config_set_canvas_mode(config, canvas_mode_);
        chafa_canvas_config_set_symbol_map(config, symbols_);
        chafa_canvas_config_set_work_factor(config, 1.0f);
        chafa_canvas_config_set_fg_color(config, palette_rgb[15]);
        chafa_canvas_config_set_bg_color(config, palette_rgb[0]);
        canvas_ = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        canvas_layout_ = layout;
        return canvas_;
    }

    // Draws what changed since the last time; `full` after a resize or a return from the
    // background, when the terminal's content is not ours to trust.
    void draw(bool full) {
        if (!have_picture_ || !terminal_taken()) {
            return;
        }
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
            size = winsize{};
        }
        const Layout layout = fit_picture(size, pixel_mode_ != CHAFA_PIXEL_MODE_SYMBOLS);
        full = full || !drawn_ || layout != drawn_layout_;
        const bool picture_changed = full || shown_ != drawn_shown_;
        const bool text_changed = full || !same_row(text_, drawn_text_);
        if (!picture_changed && !text_changed) {
            return;
        }
        std::string out = "\x1b[?2026h";
        if (full) {
            out += "\x1b[0m\x1b[2J";
        }
        if (text_changed) {
            append_text_row(out, layout);
        }
        if (picture_changed && layout.width > 0) {
            append_picture(out, layout);
        }
        out += "\x1b[0m\x1b[?2026l";
        write_raw(out);
        drawn_ = true;
        drawn_layout_ = layout;
        drawn_shown_ = shown_;
        drawn_text_ = text_;
    }

    void append_text_row(std::string& out, const Layout& layout) {
        int used = 0;
        for (int column = 0; column < console_columns; ++column) {
            if (text_[column].written) {
                used = column + 1;
            }
        }
        // Above the picture's left edge when it fits, else moved left as far as it must.
        const int start = std::min(layout.left, std::max(0, layout.columns - used));
        const int shown = std::min(used, layout.columns - start);
        out += "\x1b[0m";
        append_cursor_to(out, 0, 0);
        out += "\x1b[2K";
        append_cursor_to(out, 0, start);
        int attr = -1;
        for (int column = 0; column < shown; ++column) {
            const ConsoleCell& cell = text_[column];
            const int wanted = cell.written ? cell.attr : -1;
            if (wanted != attr) {
                out += "\x1b[0m";
                if (wanted >= 0) {
                    append_colours(out, cell.attr);
                }
                attr = wanted;
            }
            append_utf8(out, cell.written ? cp866_to_unicode(cell.ch) : U' ');
        }
    }

    // The attribute's colours as the terminal can show them: exact where it takes any colour,
    // else the nearest of its own sixteen.
    void append_colours(std::string& out, uint8_t attr) const {
        const int fg = attr & 0x0F;
        const int bg = (attr >> 4) & 0x07;
        if (canvas_mode_ == CHAFA_CANVAS_MODE_TRUECOLOR) {
            const auto rgb = [](int colour) {
                const uint32_t v = palette_rgb[colour];
                return std::to_string(v >> 16) + ';' + std::to_string((v >> 8) & 0xFF) + ';' +
                       std::to_string(v & 0xFF);
            };
            out += "\x1b[38;2;" + rgb(fg) + ";48;2;" + rgb(bg) + 'm';
            return;
        }
        if (canvas_mode_ == CHAFA_CANVAS_MODE_FGBG || canvas_mode_ == CHAFA_CANVAS_MODE_FGBG_BGFG) {
            return;
        }
        // Our colour order is blue-green-red in the bits; the terminal's is red-green-blue.
        constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        const bool bright = fg >= 8 && canvas_mode_ != CHAFA_CANVAS_MODE_INDEXED_8;
        out += "\x1b[" + std::to_string((bright ? 90 : 30) + ansi[fg & 7]) + ';' +
               std::to_string(40 + ansi[bg]) + 'm';
    }

    // Scaled down, a line of one pixel falls between the samples and fades or vanishes. Each line
    // is widened in the copy handed on to the spacing of the samples the output can show: the
    // dots of braille symbols, or the terminal's pixels.
    void fill_rgb(const Layout& layout) {
        const bool symbols = pixel_mode_ == CHAFA_PIXEL_MODE_SYMBOLS;
        const int samples_x = layout.width * (symbols ? 2 : layout.cell_width_px);
        const int samples_y = layout.height * (symbols ? 4 : layout.cell_height_px);
        const int reach_x =
            samples_x >= screen_width_px ? 0 : ceil_div(screen_width_px, samples_x) / 2;
        const int reach_y =
            samples_y >= screen_height_px ? 0 : ceil_div(screen_height_px, samples_y) / 2;
        Page across{};
        widen(shown_, across, reach_x, 1, 0);
        widen(across, thick_, reach_y, 0, 1);
        for (size_t i = 0; i < thick_.size(); ++i) {
            const uint32_t rgb = palette_rgb[thick_[i]];
            rgb_[i * 3] = static_cast<uint8_t>(rgb >> 16);
            rgb_[i * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
            rgb_[i * 3 + 2] = static_cast<uint8_t>(rgb);
        }
    }

    static int ceil_div(int a, int b) { return (a + b - 1) / b; }

    // A black pixel takes the colour of the nearest lit pixel within `reach` along (dx, dy).
    static void widen(const Page& in, Page& out, int reach, int dx, int dy) {
        for (int y = 0; y < screen_height_px; ++y) {
            for (int x = 0; x < screen_width_px; ++x) {
                uint8_t colour = pixel(in, x, y);
                for (int step = 1; colour == 0 && step <= reach; ++step) {
                    for (const int sign : {-1, 1}) {
                        const int nx = x + sign * step * dx;
                        const int ny = y + sign * step * dy;
                        if (colour == 0 && nx >= 0 && nx < screen_width_px && ny >= 0 &&
                            ny < screen_height_px) {
                            colour = pixel(in, nx, ny);
                        }
                    }
                }
                pixel(out, x, y) = colour;
            }
        }
    }

    void append_picture(std::string& out, const Layout& layout) {
        ChafaCanvas* canvas = canvas_for(layout);
        fill_rgb(layout);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb_.data(), screen_width_px,
                                     screen_height_px, screen_width_px * 3);
        GString* printed = chafa_canvas_print(canvas, term_info_);
        const std::string_view text(printed->str, printed->len);
        if (pixel_mode_ == CHAFA_PIXEL_MODE_KITTY) {
            out += "\x1b_Ga=d\x1b\\";  // the previous picture's placement goes
        }
        if (pixel_mode_ != CHAFA_PIXEL_MODE_SYMBOLS) {
            append_cursor_to(out, layout.top, layout.left);
            out += text;
        } else {
            // One line of symbols per row, each placed at the picture's left edge.
            size_t begin = 0;
            for (int row = 0; row < layout.height && begin <= text.size(); ++row) {
                size_t end = text.find('\n', begin);
                if (end == std::string_view::npos) {
                    end = text.size();
                }
                append_cursor_to(out, layout.top + row, layout.left);
                out += text.substr(begin, end - begin);
                begin = end + 1;
            }
        }
        g_string_free(printed, TRUE);
    }

    bool open_ = false;
    int wake_read_ = -1;
    int wake_write_ = -1;  // written by the signal handlers to end the key wait
    TerminalKeyDecoder decoder_{};
    ChafaTermInfo* term_info_ = nullptr;
    ChafaPixelMode pixel_mode_ = CHAFA_PIXEL_MODE_SYMBOLS;
    ChafaCanvasMode canvas_mode_ = CHAFA_CANVAS_MODE_TRUECOLOR;
    ChafaSymbolMap* symbols_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    Layout canvas_layout_{};

    Page shown_{};
    Page thick_{};
    std::vector<uint8_t> rgb_ = std::vector<uint8_t>(screen_width_px * screen_height_px * 3);
    TextRow text_{};
    bool have_picture_ = false;

    bool drawn_ = false;
    Layout drawn_layout_{};
    Page drawn_shown_{};
    TextRow drawn_text_{};
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(std::string&) {
    return std::make_unique<TerminalDisplay>();
}

}  // namespace wirebox
