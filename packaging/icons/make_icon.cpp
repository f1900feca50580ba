// make_icon SNAPSHOT SIZE OUT [SIZE OUT]...: a program's icon from its own picture. The drawing
// in the drawing area (frame left out) is cut out, shown at the 4:3 pixel shape of the window,
// and drawn on a dark rounded square with strokes wide enough to be seen at each size: a plain
// downscale would leave one-pixel lines a faint grey at 48 pixels. A SIZE of N:maskable makes an
// icon that a home screen may cut to any shape: the dark square to the edges, the drawing inside
// the circle of 80% that every shape keeps.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Where the programs draw: the viewport and the colour of its frame.
constexpr int area_left = 50, area_top = 50, area_right = 589, area_bottom = 299;
constexpr uint32_t frame_colour = 0x55FFFF;
// A screen pixel is 1 wide and this tall, as on the 4:3 display.
constexpr double pixel_height = 480.0 / 350.0;
constexpr uint32_t backdrop = 0x101018;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct Ink {
    int x, y;  // screen pixel
    uint32_t colour;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
};

bool read_picture(const char* path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "make_icon: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "make_icon: %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

// Every lit pixel of the drawing area; the frame's own lines are not the drawing.
std::vector<Ink> inks_of(const Picture& picture) {
    std::vector<Ink> inks;
    for (int y = area_top; y <= std::min(area_bottom, picture.height - 1); ++y) {
        for (int x = area_left; x <= std::min(area_right, picture.width - 1); ++x) {
            const uint32_t colour = picture.at(x, y);
            const bool on_frame =
                x == area_left || x == area_right || y == area_top || y == area_bottom;
            if (colour != 0 && !(on_frame && colour == frame_colour)) {
                inks.push_back({x, y, colour});
            }
        }
    }
    return inks;
}

// The square (in window units, y stretched) that holds the drawing with a margin.
struct Square {
    double left, top, side;
};

Square square_around(const std::vector<Ink>& inks) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Ink& ink : inks) {
        left = std::min(left, ink.x + 0.0);
        right = std::max(right, ink.x + 1.0);
        top = std::min(top, ink.y * pixel_height);
        bottom = std::max(bottom, (ink.y + 1) * pixel_height);
    }
    const double side = std::max(right - left, bottom - top) * 1.12;
    return {(left + right - side) / 2, (top + bottom - side) / 2, side};
}

// Coverage of the rounded square at a point of the icon, 0 or 1.
bool inside_rounded(double x, double y, int size, bool maskable) {
    if (maskable) {
        return true;
    }
    const double radius = size * 0.14;
    const double cx = std::clamp(x, radius, size - radius);
    const double cy = std::clamp(y, radius, size - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

bool write_icon(const std::vector<Ink>& inks, const Picture& picture, int size, bool maskable,
                const char* path) {
    // Ink near each screen pixel, looked up by grid instead of searching every lit pixel.
    std::vector<int> grid(static_cast<size_t>(picture.width) * picture.height, -1);
    for (size_t i = 0; i < inks.size(); ++i) {
        grid[static_cast<size_t>(inks[i].y) * picture.width + inks[i].x] = static_cast<int>(i);
    }
    const Square square = square_around(inks);
    // The drawing keeps clear of the rounded corners; in a maskable icon its square's corners
    // stay inside the circle of radius 0.4 * size (0.5 - 0.4 / sqrt 2 is 0.217).
    const double inset = size * (maskable ? 0.22 : 0.10);
    const double scale = square.side / (size - 2 * inset);
    const double stroke = std::max(1.5, size / 40.0) * scale;  // window units
    const double reach = stroke / 2;
    constexpr int samples = 4;

    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int oy = 0; oy < size; ++oy) {
        for (int ox = 0; ox < size; ++ox) {
            Rgb sum;
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double px = ox + (sx + 0.5) / samples;
                    const double py = oy + (sy + 0.5) / samples;
                    if (!inside_rounded(px, py, size, maskable)) {
                        continue;
                    }
                    ++covered;
                    const double wx = square.left + (px - inset) * scale;
                    const double wy = square.top + (py - inset) * scale;
                    uint32_t colour = backdrop;
                    double nearest = reach * reach;
                    const int x0 = static_cast<int>(std::floor(wx - reach - 1));
                    const int x1 = static_cast<int>(std::ceil(wx + reach));
                    const int y0 = static_cast<int>(std::floor((wy - reach) / pixel_height - 1));
                    const int y1 = static_cast<int>(std::ceil((wy + reach) / pixel_height));
                    for (int y = std::max(y0, 0); y <= std::min(y1, picture.height - 1); ++y) {
                        for (int x = std::max(x0, 0); x <= std::min(x1, picture.width - 1); ++x) {
                            const int index = grid[static_cast<size_t>(y) * picture.width + x];
                            if (index < 0) {
                                continue;
                            }
                            const double dx = x + 0.5 - wx;
                            const double dy = (y + 0.5) * pixel_height - wy;
                            const double distance = dx * dx + dy * dy;
                            if (distance <= nearest) {
                                nearest = distance;
                                colour = inks[index].colour;
                            }
                        }
                    }
                    sum.r += colour >> 16 & 0xFF;
                    sum.g += colour >> 8 & 0xFF;
                    sum.b += colour & 0xFF;
                }
            }
            uint8_t* out = &rgba[(static_cast<size_t>(oy) * size + ox) * 4];
            if (covered > 0) {
                out[0] = static_cast<uint8_t>(std::lround(sum.r / covered));
                out[1] = static_cast<uint8_t>(std::lround(sum.g / covered));
                out[2] = static_cast<uint8_t>(std::lround(sum.b / covered));
                out[3] = static_cast<uint8_t>(std::lround(255.0 * covered / (samples * samples)));
            }
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "make_icon: %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: make_icon SNAPSHOT SIZE[:maskable] OUT [SIZE OUT]...\n");
        return 2;
    }
    Picture picture;
    if (!read_picture(argv[1], picture)) {
        return 1;
    }
    const std::vector<Ink> inks = inks_of(picture);
    if (inks.empty()) {
        std::fprintf(stderr, "make_icon: %s: nothing is drawn in the drawing area\n", argv[1]);
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string argument = argv[i];
        const size_t colon = argument.find(':');
        const std::string number = argument.substr(0, colon);
        const bool maskable = colon != std::string::npos;
        const int size = std::atoi(number.c_str());
        if (size < 16 || size > 1024 ||
            number.find_first_not_of("0123456789") != std::string::npos ||
            (maskable && argument.substr(colon + 1) != "maskable")) {
            std::fprintf(stderr,
                         "make_icon: size \"%s\" is not 16 to 1024, or that and :maskable\n",
                         argv[i]);
            return 2;
        }
        if (!write_icon(inks, picture, size, maskable, argv[i + 1])) {
            return 1;
        }
    }
    return 0;
}
