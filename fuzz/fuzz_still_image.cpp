// Reads the input as a picture a book names: its header inspected (a JPEG's markers, a PNG's,
// GIF's or WebP's header, an SVG drawing's root), a JPEG, PNG, GIF (its first frame) or WebP
// decoded row by row at its size or smaller, and
// a JPEG decoded, whole or reduced by halves (the input's length picks how many).
//
// Either may fail, never crash or read past the input. A picture that decodes keeps its
// promises: the size its header declared (halved, rounded up, for 8-bit samples; sides swapped when its camera
// tag turns it a quarter), within the limits, one opaque pixel for each. The camera tag's
// reader is also fed the input as an Exif segment's payload of its own.

#include "platform/base/PictureOrientation.h"
#include "platform/media/StillImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    media::AssetLimits limits;
    limits.maxImageSide = 1024;
    limits.maxImagePixels = 256 * 1024;
    // An exact copy, so the sanitizer sees a read past the input's end.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int orientation = static_cast<int>(base::exifOrientation(bytes));
    if (orientation < 1 || orientation > 8)
        std::abort();
    auto file = media::inspectStillImage(std::string(bytes), limits);
    // A drawing's declared size is what it is rendered at: within the limits, never empty.
    if (file.ok() && file->format == media::StillImageFormat::Svg
        && (file->width < 1 || file->height < 1 || file->width > limits.maxImageSide || file->height > limits.maxImageSide
            || int64_t { file->width } * file->height > limits.maxImagePixels || file->bytes != bytes))
        std::abort();
    // A JPEG, PNG, GIF or WebP decoded at its own size or smaller (the input's length picks
    // how much): exactly that size, every pixel premultiplied (no colour past its alpha), a
    // JPEG's and an opaque PNG's opaque.
    if (file.ok() && file->format != media::StillImageFormat::Svg) {
        const int share = static_cast<int>(size % 3) + 1;
        const media::PixelSize asked { (file->width + share - 1) / share, (file->height + share - 1) / share };
        std::vector<uint32_t> pixels;
        bool opaque = false;
        int made = 0;
        auto held = media::decodeStillImageInto(file.value(), asked,
            [&](int width, int height, bool isOpaque, size_t& rowPixels) -> uint32_t* {
                if (width != asked.width || height != asked.height || made++)
                    std::abort();
                opaque = isOpaque;
                pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
                rowPixels = static_cast<size_t>(width);
                return pixels.data();
            },
            limits);
        if (held.ok()) {
            if (!made)
                std::abort();
            for (uint32_t pixel : pixels) {
                const uint32_t alpha = pixel >> 24;
                if ((opaque && alpha != 0xFF) || ((pixel >> 16) & 0xFF) > alpha || ((pixel >> 8) & 0xFF) > alpha || (pixel & 0xFF) > alpha)
                    std::abort();
            }
        }
    }
    const int halvings = static_cast<int>(size % 4);
    auto image = media::decodeJpeg(bytes, limits, halvings);
    if (!image.ok())
        return 0;
    // 12-bit pictures come whole.
    const int applied = file.ok() && file->bits == 8 ? halvings : 0;
    auto halved = [&](int side) { return (side + (1 << applied) - 1) >> applied; };
    if (!file.ok() || file->format != media::StillImageFormat::Jpeg || halved(file->width) != image->width
        || halved(file->height) != image->height)
        std::abort();
    if (image->width <= 0 || image->height <= 0 || image->width > limits.maxImageSide
        || image->height > limits.maxImageSide
        || static_cast<int64_t>(image->pixels.size()) != int64_t { image->width } * image->height
        || static_cast<int64_t>(image->pixels.size()) > limits.maxImagePixels)
        std::abort();
    for (uint32_t pixel : image->pixels) {
        if ((pixel >> 24) != 0xFF)
            std::abort();
    }
    return 0;
}
