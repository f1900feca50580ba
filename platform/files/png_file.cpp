#include "files/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "draw/palette_pixels.h"
#include "files/quoted_name.h"

namespace wirebox {
namespace {

// Encoding into memory keeps the encoder's failures apart from the disk's, whose errno a
// stdio stream under libpng would lose.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

bool encode(PngPixels composed, const PngOptions& options, std::vector<uint8_t>& out) {
    // Two indices to a byte, the left one high, packed here: the page's libpng has no transforms.
    // Made before libpng's error handling, whose jump skips destructors.
    std::vector<uint8_t> row(static_cast<size_t>(composed.width + 1) / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(composed.width),
                 static_cast<png_uint_32>(composed.height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[16];
    const std::array<PixelBytes, 16> rgb = palette_pixels(ChannelOrder::rgb);
    for (int i = 0; i < 16; ++i) {
        colors[i] = png_color{rgb[i][0], rgb[i][1], rgb[i][2]};
    }
    png_set_PLTE(png, info, colors, 16);
    if (options.four_by_three_aspect) {
        png_set_pHYs(png, info, 48, 35, PNG_RESOLUTION_UNKNOWN);
    }
    png_write_info(png, info);
    for (int y = 0; y < composed.height; ++y) {
        const uint8_t* in = composed.pixels + static_cast<size_t>(y) * composed.width;
        for (int x = 0; x < composed.width; ++x) {
            const uint8_t index = in[x] & 0x0F;
            row[x / 2] = x % 2 == 0 ? static_cast<uint8_t>(index << 4)
                                    : static_cast<uint8_t>(row[x / 2] | index);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// 0, or the errno of the failed write or close.
int write_and_close(int fd, const std::vector<uint8_t>& bytes) {
    int error = 0;
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put == 0) {
            error = EIO;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    return error;
}

// Writes the picture under its partial name; returns that name, or an empty string with `why`.
std::string write_partial(int dir_fd, const std::string& name, PngPixels composed,
                          const PngOptions& options, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!encode(composed, options, bytes)) {
        why = "cannot write " + quoted_name(name) + ": the PNG encoder failed";
        return {};
    }
    const std::string partial = partial_name(name);
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(dir_fd, partial.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Our own process id in the name: a file there is left from a killed earlier process.
        unlinkat(dir_fd, partial.c_str(), 0);
        fd = openat(dir_fd, partial.c_str(), flags, 0644);
    }
    if (fd < 0) {
        why = "cannot create " + quoted_name(name) + ": " + std::strerror(errno);
        return {};
    }
    const int error = write_and_close(fd, bytes);
    if (error != 0) {
        unlinkat(dir_fd, partial.c_str(), 0);
        why = "cannot write " + quoted_name(name) + ": " + write_error_text(error);
        return {};
    }
    return partial;
}

// Links `partial` in as `name` only when nothing has that name; 0 or the errno.
int place_new(int dir_fd, const std::string& partial, const std::string& name) {
#ifdef RENAME_NOREPLACE
    if (renameat2(dir_fd, partial.c_str(), dir_fd, name.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        const int error = errno;
        unlinkat(dir_fd, partial.c_str(), 0);
        return error;
    }
#endif
    // Filesystems without that rename still refuse to link over a name.
    const int error = linkat(dir_fd, partial.c_str(), dir_fd, name.c_str(), 0) == 0 ? 0 : errno;
    unlinkat(dir_fd, partial.c_str(), 0);
    return error;
}

}  // namespace

std::string partial_name(const std::string& name) {
    return "." + name + "." + std::to_string(getpid()) + ".partial";
}

bool is_partial_name(std::string_view entry, bool (*is_final)(std::string_view name)) {
    constexpr std::string_view suffix = ".partial";
    if (entry.size() < 1 + suffix.size() || entry.front() != '.' || !entry.ends_with(suffix)) {
        return false;
    }
    std::string_view rest = entry.substr(1, entry.size() - 1 - suffix.size());
    const size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == rest.size()) {
        return false;
    }
    for (const char c : rest.substr(dot + 1)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return is_final(rest.substr(0, dot));
}

std::string write_error_text(int error) {
    switch (error) {
        case ENOSPC:
            return "no space left on the device";
        case EDQUOT:
            return "the disk quota is used up";
        default:
            return std::strerror(error);
    }
}

bool write_png(int dir_fd, const std::string& name, PngPixels composed, const PngOptions& options,
               std::string& why) {
    struct stat existing {};
    if (fstatat(dir_fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(existing.st_mode)) {
        why = quoted_name(name) + " exists and is not a regular file; it was left alone";
        return false;
    }
    const std::string partial = write_partial(dir_fd, name, composed, options, why);
    if (partial.empty()) {
        return false;
    }
    // A rename replaces a symlink put there meanwhile, never what it points to.
    if (renameat(dir_fd, partial.c_str(), dir_fd, name.c_str()) != 0) {
        why = "cannot put " + quoted_name(name) + " in place: " + std::strerror(errno);
        unlinkat(dir_fd, partial.c_str(), 0);
        return false;
    }
    return true;
}

NewPng write_new_png(int dir_fd, const std::string& name, PngPixels composed,
                     const PngOptions& options, std::string& why) {
    const std::string partial = write_partial(dir_fd, name, composed, options, why);
    if (partial.empty()) {
        return NewPng::failed;
    }
    const int error = place_new(dir_fd, partial, name);
    if (error == EEXIST) {
        return NewPng::name_taken;
    }
    if (error != 0) {
        why = "cannot put " + quoted_name(name) + " in place: " + std::strerror(error);
        return NewPng::failed;
    }
    return NewPng::written;
}

}  // namespace wirebox
