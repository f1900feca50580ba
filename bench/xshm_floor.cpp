// The floor of the window figures: the least a program can do on X without a GPU to show
// boxmove's pictures. The pictures for the keys the bench types (Right, Left, Right, ...) are
// made before the window opens, with the rectangle where each differs from the one before; a key
// then only scales that rectangle into an XShm image of the window and puts that part on the
// screen, with the scaler the window uses, so that its pixels are the window's. Space ends it.
// Usage: xshm_floor WIDTH HEIGHT KEYS
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "boxmove.h"
#include "display/display.h"
#include "display/window/layout.h"
#include "display/window/scaler.h"
#include "session/test_hooks.h"
// After ours: Xlib's headers define macros such as None and Success.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

using namespace wirebox;

// boxmove's pictures for `keys` arrows, each as the window is handed it.
class Pictures final : public wirebox::Display {
  public:
    explicit Pictures(int keys) : keys_(keys) {}
    bool open(const std::string&, std::string&) override { return true; }
    void present(const ShownPicture& picture) override { shown.push_back(picture.with_console); }
    WaitResult wait_for_key(KeyQueue& queue, std::string&) override {
        if (typed_ == keys_) {
            queue.push(' ');
        } else {
            queue.push_extended(typed_ % 2 == 0 ? 0x4D : 0x4B);  // Right, Left
        }
        ++typed_;
        return WaitResult::key;
    }
    void close() override {}

    inline static std::vector<Page> shown;

  private:
    int keys_;
    int typed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: xshm_floor WIDTH HEIGHT KEYS\n");
        return 2;
    }
    const PixelSize size{std::atoi(argv[1]), std::atoi(argv[2])};
    const int keys = std::atoi(argv[3]);
    hooks().make_display = [keys] { return std::make_unique<Pictures>(keys); };
    boxmove();
    hooks() = Hooks{};
    std::vector<Page>& pictures = Pictures::shown;
    if (pictures.size() != static_cast<size_t>(keys) + 1) {
        std::fprintf(stderr, "xshm_floor: boxmove showed %zu pictures for %d keys\n",
                     pictures.size(), keys);
        return 1;
    }
    std::vector<PageArea> changes(1, PageArea::whole());
    for (size_t i = 1; i < pictures.size(); ++i) {
        changes.push_back(differing_area(pictures[i - 1], pictures[i], PageArea::whole()));
    }

    ::Display* x = XOpenDisplay(nullptr);
    if (x == nullptr || !XShmQueryExtension(x)) {
        std::fprintf(stderr, "xshm_floor: no X server with XShm\n");
        return 1;
    }
    const int screen = DefaultScreen(x);
    Visual* visual = DefaultVisual(x, screen);
    const Window window =
        XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, static_cast<unsigned>(size.width_px),
                            static_cast<unsigned>(size.height_px), 0, 0, 0);
    XStoreName(x, window, "floor");
    XSelectInput(x, window, KeyPressMask | ExposureMask | StructureNotifyMask);
    const GC gc = XCreateGC(x, window, 0, nullptr);

    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    PictureScaler scaler;
    // The image of the window's size, made again when the window's size changes.
    const auto make_image = [&](PixelSize at) {
        if (image != nullptr) {
            XShmDetach(x, &segment);
            XDestroyImage(image);
            shmdt(segment.shmaddr);
        }
        image = XShmCreateImage(x, visual, static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap,
                                nullptr, &segment, static_cast<unsigned>(at.width_px),
                                static_cast<unsigned>(at.height_px));
        segment.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                   IPC_CREAT | 0600);
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        XShmAttach(x, &segment);
        XSync(x, False);
        shmctl(segment.shmid, IPC_RMID, nullptr);
        scaler.set_layout(at, layout_picture(at, PixelAspect::four_by_three));
    };
    PixelSize current = size;
    make_image(current);
    XMapWindow(x, window);

    size_t at = 0;
    const auto put = [&](PixelRect changed, bool whole) {
        const PixelRect drawn =
            scaler.draw(pictures[at], changed, whole, reinterpret_cast<uint32_t*>(image->data),
                        static_cast<size_t>(image->bytes_per_line) / sizeof(uint32_t));
        if (drawn.width_px > 0 && drawn.height_px > 0) {
            XShmPutImage(x, window, gc, image, drawn.x_px, drawn.y_px, drawn.x_px, drawn.y_px,
                         static_cast<unsigned>(drawn.width_px),
                         static_cast<unsigned>(drawn.height_px), False);
            XSync(x, False);
        }
    };
    for (;;) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == ConfigureNotify &&
            !(PixelSize{event.xconfigure.width, event.xconfigure.height} == current)) {
            current = {event.xconfigure.width, event.xconfigure.height};
            make_image(current);
        } else if (event.type == Expose && event.xexpose.count == 0) {
            put({0, 0, screen_width_px, screen_height_px}, true);
        } else if (event.type == KeyPress) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_space || at + 1 == pictures.size()) {
                break;
            }
            ++at;
            const PageArea& area = changes[at];
            if (!area.empty()) {
                put({area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1},
                    false);
            }
        }
    }
    XCloseDisplay(x);
    return 0;
}
