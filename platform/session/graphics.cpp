// The published graphics operations over the one session's screen model.
#include "graphics.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "draw/flood_fill.h"
#include "draw/raster.h"
#include "draw/text.h"
#include "session/graphics_session.h"
#include "session/hold.h"
#include "session/key_input.h"
#include "session/settings.h"
#include "session/test_hooks.h"
#include "text/program_name.h"

namespace wirebox {
namespace {

// A line never leaves the box of its ends, nor its clip.
PageArea line_area(const DrawnLine& drawn) {
    return PageArea::between(drawn.x1, drawn.y1, drawn.x2, drawn.y2, drawn.clip);
}

}  // namespace
}  // namespace wirebox

using wirebox::line_area;

using wirebox::session;

// Both pointers are read and written without a null check. A failure is reported twice: in
// s.result for graphresult and in the caller's *graphdriver. The session is opened on grOk alone,
// so every refusal must leave it closed.
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* /*pathtodriver*/) {
    auto& s = session();
    // A second initgraph ends the earlier session in full, hold included, so its files are
    // completed and std::cout is given back before anything new starts.
    if (s.is_open()) {
        closegraph();
    }
    // Settings for keys are checked here, before a window appears; later calls find the work done
    // and return.
    wirebox::start_key_input();
    if (*graphdriver == DETECT) {
        *graphdriver = VGA;
        *graphmode = VGAMED;
    }
    std::unique_ptr<wirebox::Display> display;
    // An unsupported driver or mode starts no recording and no snapshots, so the branches that
    // refuse it below have nothing to undo.
    if (*graphdriver == VGA && *graphmode == VGAMED) {
        // Its file is made before the screen opens, so that a path that cannot be written ends
        // the program as any bad setting does, after the others were checked.
        if (std::string why; !s.start_recording(why)) {
            wirebox::refuse_setting(why);
        }
        // Held from before the screen opens, so that a folder another run writes ends this one
        // as a bad setting does.
        if (const std::string in_use = s.snapshots.start(wirebox::settings().snapshots);
            !in_use.empty()) {
            wirebox::refuse_setting(in_use);
        }
    }
    // Each branch sets s.result, so the check after them never sees a code left by an earlier
    // operation.
    if (*graphdriver != VGA) {
        s.result = grInvalidDriver;
    } else if (*graphmode != VGAMED) {
        s.result = grInvalidMode;
    } else {
        std::string why;
        const std::string title = wirebox::program_name();
        const wirebox::Settings& given = wirebox::settings();
        display = wirebox::hooks().make_display
                      ? wirebox::hooks().make_display()
                      : wirebox::open_display(title, given.display, {given.aspect}, why);
        if (!display) {
            // The session is still closed, so closegraph would return at once and could not stop
            // these two; it has to happen here.
            s.stop_recording();
            s.snapshots.stop();
            std::fprintf(stderr, "%s: no display: %s\n", wirebox::program_name(), why.c_str());
            s.result = grNotDetected;
        } else {
            s.result = grOk;
        }
    }
    if (s.result != grOk) {
        *graphdriver = s.result;
        return;
    }
    // The session opens before std::cout is redirected: opened() builds a fresh screen, and text
    // sent to the console before that would be lost with the old one.
    s.opened(std::move(display));
    wirebox::capture_standard_output();
}

// Reading the code resets it to grOk, so a second call in a row reports no error. Operations such
// as setviewport leave an older error in place when they succeed, so it waits here until read or
// until initgraph sets its own.
int16_t graphresult() {
    auto& s = session();
    const int16_t code = s.result;
    s.result = grOk;
    return code;
}

// Listed codes return literals. Others share one static string, so that pointer holds its text
// only until the next unlisted code.
const char* grapherrormsg(int16_t errorcode) {
    static std::string text;
    switch (errorcode) {
        case 0:
            return "No error";
        case -1:
            return "Graphics not installed";
        case -2:
            return "Graphics hardware not detected";
        case -3:
            return "Device driver file not found (EGAVGA.DRV)";
        case -4:
            return "Invalid device driver file (EGAVGA.DRV)";
        case -5:
            return "Not enough memory to load driver";
        case -6:
            return "Out of memory in scan fill";
        case -7:
            return "Out of memory in flood fill";
        // No font file is ever loaded: the built-in font is the only one.
        case -8:
            return "Font file not found ()";
        case -9:
            return "Not enough memory to load font";
        case -10:
            return "Invalid graphics mode for selected driver";
        case -11:
            return "Graphics error";
        case -12:
            return "Graphics I/O error";
        case -13:
            return "Invalid font file ()";
        case -14:
            return "Invalid font number";
        case -16:
            return "Invalid Printer Initialize";
        case -17:
            return "Printer Module Not Linked";
        case -18:
            return "Invalid File Version Number";
        default:
            // The code is shown unsigned: -15, which is not listed, gives 65521.
            text = "Graphics error (" + std::to_string(static_cast<uint16_t>(errorcode)) + ")";
            return text.c_str();
    }
}

int16_t getmaxx() {
    return wirebox::screen_width_px - 1;
}
int16_t getmaxy() {
    return wirebox::screen_height_px - 1;
}

// The corners are inclusive, so right may equal getmaxx(), and left equal to right gives a
// viewport one pixel wide. A refused call keeps the old viewport and clip flag. Values set before
// initgraph do not last, because opening the session builds a new screen.
void setviewport(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t clip) {
    auto& s = session();
    if (left < 0 || top < 0 || right > getmaxx() || bottom > getmaxy() || left > right ||
        top > bottom) {
        s.result = grError;
        return;
    }
    s.set_viewport(wirebox::ClipRect{left, top, right, bottom}, clip != 0);
}

void clearviewport() {
    auto& s = session();
    if (!s.is_open()) {
        return;
    }
    const wirebox::ClipRect& viewport = s.screen.viewport;
    s.draw_on_active_page([&](wirebox::Session::ActivePage active) {
        wirebox::PageAreas drawn_on;
        // Each remembered line is drawn again in colour 0 with its own ends and clip, which
        // touches the same pixels. The area reported is then just those lines' boxes, leaving less
        // to compose and compare than the whole viewport.
        if (active.lines_since_clear.undraw_suffices(viewport)) {
            for (const wirebox::DrawnLine& drawn : active.lines_since_clear) {
                wirebox::draw_line(active.pixels, drawn.clip, drawn.x1, drawn.y1, drawn.x2,
                                   drawn.y2, 0);
                drawn_on.add(line_area(drawn));
            }
        } else {
            wirebox::fill_rect(active.pixels, viewport, 0);
            drawn_on.add(wirebox::PageArea::of(viewport));
        }
        // The loop above walks this list, so it hears of the clear only once the loop is over.
        active.lines_since_clear.cleared(viewport);
        active.text.cleared(viewport);
        return drawn_on;
    });
}

// Only the low eight bits are kept: 256 becomes 0 and -1 becomes 255.
void setcolor(int16_t color) {
    session().set_color(static_cast<uint8_t>(color));
}

// Coordinates count from the viewport's corner and may be negative: with vp.left at 100, an x1 of
// -20 is column 80 of the screen. The sums are made in int, so they do not wrap at 16 bits.
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    auto& s = session();
    if (!s.is_open()) {
        return;
    }
    const auto& vp = s.screen.viewport;
    // Screen coordinates and the clip of this moment are stored, because the viewport may have
    // changed by the time clearviewport draws the line again.
    const wirebox::DrawnLine drawn{vp.left + x1, vp.top + y1, vp.left + x2, vp.top + y2,
                                   s.screen.drawing_clip()};
    s.draw_on_active_page([&](wirebox::Session::ActivePage active) {
        wirebox::draw_line(active.pixels, drawn.clip, drawn.x1, drawn.y1, drawn.x2, drawn.y2,
                           s.screen.color);
        active.lines_since_clear.drew_line(drawn);
        return line_area(drawn);
    });
}

// Other page numbers are ignored without setting an error. Drawing then goes to this page even
// while the other one is shown.
void setactivepage(int16_t page) {
    if (page == 0 || page == 1) {
        session().set_active_page(page);
    }
}

void setvisualpage(int16_t page) {
    auto& s = session();
    if ((page != 0 && page != 1) || !s.is_open()) {
        return;
    }
    // Nothing reaches the display yet: the session only marks the picture as changed, and the next
    // key wait or closegraph may hand it over.
    s.set_visual_page(page);
}

void setfillstyle(int16_t pattern, int16_t color) {
    auto& s = session();
    // A refused pattern leaves the colour unchanged too, since both are set together below.
    if (pattern < EMPTY_FILL || pattern > wirebox::last_fill_pattern) {
        s.result = grError;
        return;
    }
    s.set_fill(wirebox::FillStyle{pattern, static_cast<uint8_t>(color)});
}

// The seed point counts from the viewport's corner. The remembered text is not told of the fill:
// TextRuns::current compares it with the page's pixels later and drops what was painted over.
void floodfill(int16_t x, int16_t y, int16_t border) {
    auto& s = session();
    if (!s.is_open()) {
        return;
    }
    const auto& vp = s.screen.viewport;
    const wirebox::ClipRect clip = s.screen.drawing_clip();
    s.draw_on_active_page([&](wirebox::Session::ActivePage active) {
        // On failure the code goes on, so the area is still reported and whatever was painted
        // before the fill gave up gets shown.
        if (!wirebox::flood_fill(active.pixels, clip, vp.left + x, vp.top + y,
                                 static_cast<uint8_t>(border), s.screen.fill)) {
            s.result = grNoFloodMem;
        }
        // These pixels are not lines, so drawing the remembered lines again in colour 0 would not
        // remove them.
        active.lines_since_clear.drew_other();
        // The fill stays inside the clip.
        return wirebox::PageArea::of(clip);
    });
}

void outtextxy(int16_t x, int16_t y, const char* textstring) {
    auto& s = session();
    if (!s.is_open() || textstring == nullptr) {
        return;
    }
    const int left = s.screen.viewport.left + x;
    const int top = s.screen.viewport.top + y;
    const wirebox::ClipRect clip = s.screen.drawing_clip();
    const uint8_t color = s.screen.color;
    s.draw_on_active_page([&](wirebox::Session::ActivePage active) {
        wirebox::draw_text(active.pixels, clip, left, top, textstring, color);
        // The same clip, corner and colour go to the pixels and to the remembered run, since the
        // run is later checked against those pixels.
        active.text.drew(clip, left, top, textstring, color);
        active.lines_since_clear.drew_other();
        // Eight by eight pixels a character.
        const int width = 8 * static_cast<int>(std::strlen(textstring));
        // "Hi" at left 10, top 20 is 16 wide and covers columns 10 to 25, rows 20 to 27. An empty
        // string returns an empty area, which the session ignores, so no new picture is made for
        // it.
        return width > 0 ? wirebox::PageArea::between(left, top, left + width - 1, top + 7, clip)
                         : wirebox::PageArea{};
    });
}

// Does nothing when no session is open, so a repeated call has no effect. The order matters: last
// picture, files, hold, display, std::cout, and only then the session's own state.
void closegraph() {
    auto& s = session();
    if (!s.is_open()) {
        return;
    }
    // Headless, where nothing is seen, a recording ends on the final picture as the snapshots do;
    // a display that stays visible after the end shows that picture (and records it).
    if (!s.display->shows_pictures() || s.display->keeps_picture_after_close() ||
        wirebox::holds_final_picture(*s.display)) {
        s.present_if_changed();
    }
    // The final picture is composed for the snapshots even when it was not handed to the display
    // above.
    if (s.snapshots.active()) {
        s.snapshots.take(s.composed());
    }
    s.snapshots.stop();
    s.stop_recording();
    wirebox::hold_final_picture(*s.display);  // the files are whole while it waits
    s.display->close();
    wirebox::release_standard_output();
    // This destroys the display, so every use of *s.display has to come before it.
    s.closed();
}
