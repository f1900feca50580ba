/*
 * Saves a composed screen page as an indexed PNG in a given directory. write_png frees the name,
 * creates the file and owns the stream; encode only writes PNG data into it through libpng.
 * Success is reported only after both encoding and closing have worked.
 */
#include "png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "palette.h"

namespace wirebox {
namespace {

bool encode(FILE* file, const Page& composed, const PngOptions& options) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports an error in a later call by jumping back here,
    // where setjmp returns nonzero and the structs are freed. It must therefore precede the first
    // write call.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screen_width_px, screen_height_px, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[16];
    for (int i = 0; i < 16; ++i) {
        colors[i].red = static_cast<png_byte>(palette_rgb[i] >> 16);
        colors[i].green = static_cast<png_byte>(palette_rgb[i] >> 8);
        colors[i].blue = static_cast<png_byte>(palette_rgb[i]);
    }
    png_set_PLTE(png, info, colors, 16);
    if (options.four_by_three_aspect) {
        // 48 pixels across are as long as 35 down: 640/48 = 13.33 and 350/35 = 10, which is 4:3.
        // The unknown unit records only this ratio, no physical size.
        png_set_pHYs(png, info, 48, 35, PNG_RESOLUTION_UNKNOWN);
    }
    png_write_info(png, info);
    for (int y = 0; y < screen_height_px; ++y) {
        png_write_row(png, &composed[static_cast<size_t>(y) * screen_width_px]);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(int dir_fd, const std::string& name, const Page& composed, const PngOptions& options,
               std::string& why) {
    struct stat existing {};
    if (fstatat(dir_fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            why = name + " exists and is not a regular file; it was left alone";
            return false;
        }
        if (unlinkat(dir_fd, name.c_str(), 0) != 0) {
            why = "cannot replace " + name + ": " + std::strerror(errno);
            return false;
        }
    }
    // O_EXCL makes this fail if the name has been taken again since the check above, so data goes
    // only into a file created here.
    const int fd =
        openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot create " + name + ": " + std::strerror(errno);
        return false;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        why = "cannot write " + name + ": " + std::strerror(errno);
        return false;
    }
    const bool encoded = encode(file, composed, options);
    // Closing flushes what stdio still buffers, so a full disk may show up only here. It also
    // closes fd, and runs even when encoding failed.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        unlinkat(dir_fd, name.c_str(), 0);
        why = "cannot write " + name +
              (closed ? ": the PNG encoder failed" : ": the disk refused it");
        return false;
    }
    return true;
}

}  // namespace wirebox
