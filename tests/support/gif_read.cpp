/*
 * Decodes a GIF into full pictures, one for each frame, and compares such a picture with a page of
 * the screen. read_gif sets ok only once everything is decoded, and otherwise leaves a reason in
 * error. people_picture_mismatch describes the first pixel that differs, row by row, or returns an
 * empty text when all agree.
 */
#include "support/gif_read.h"

#include <gif_lib.h>

#include <algorithm>

namespace wirebox::test {

GifMovie read_gif(const std::string& path) {
    GifMovie movie;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        movie.error = GifErrorString(error) ? GifErrorString(error) : "cannot open";
        return movie;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        movie.error = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "cannot read";
        DGifCloseFile(gif, &error);
        return movie;
    }
    movie.width = gif->SWidth;
    movie.height = gif->SHeight;
    movie.aspect_byte = gif->AspectByte;
    if (gif->SColorMap != nullptr) {
        movie.palette_size = gif->SColorMap->ColorCount;
        for (int i = 0; i < movie.palette_size; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            movie.palette[i] = (c.Red << 16) | (c.Green << 8) | c.Blue;
        }
    }
    // One canvas serves the whole movie. A frame that covers only part of it leaves the earlier
    // pixels elsewhere, and each frame keeps a copy of the canvas as it then stands; the disposal
    // mode is noted but does not change it.
    std::vector<uint8_t> canvas(static_cast<size_t>(movie.width) * movie.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GifFrame frame;
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            frame.delay_cs = control.DelayTime;
            frame.disposal = control.DisposalMode;
        }
        const GifImageDesc& d = image.ImageDesc;
        movie.has_local_palettes = movie.has_local_palettes || d.ColorMap != nullptr;
        frame.left = d.Left;
        frame.top = d.Top;
        frame.width = d.Width;
        frame.height = d.Height;
        for (int y = 0; y < d.Height && d.Top + y < movie.height; ++y) {
            for (int x = 0; x < d.Width && d.Left + x < movie.width; ++x) {
                canvas[static_cast<size_t>(d.Top + y) * movie.width + d.Left + x] =
                    image.RasterBits[static_cast<size_t>(y) * d.Width + x];
            }
        }
        frame.picture = canvas;
        movie.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    movie.ok = true;
    return movie;
}

std::string people_picture_mismatch(const Page& shown, const uint8_t* pixels, int width,
                                    int height) {
    const bool raw = width == screen_width_px && height == screen_height_px;
    if (!raw && !(width == 1400 && height == 1050)) {
        return "the picture is " + std::to_string(width) + " x " + std::to_string(height);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The 4:3 shape spreads 640 columns over 1400 and 350 rows over 1050. x = 1 gives 31 /
            // 35 = 0, x = 2 gives 47 / 35 = 1, and x = 1399 gives 22399 / 35 = 639, the last
            // column.
            const int sx = raw ? x : (16 * x + 15) / 35;
            const int sy = raw ? y : y / 3;
            // Only the low four bits of the screen's pixel count, while the GIF's index is
            // compared whole.
            const int want = pixel(shown, sx, sy) & 0x0F;
            const int got = pixels[static_cast<size_t>(y) * width + x];
            if (want != got) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       std::to_string(got) + ", the screen's " + std::to_string(sx) + "," +
                       std::to_string(sy) + " is " + std::to_string(want);
            }
        }
    }
    return {};
}

}  // namespace wirebox::test
