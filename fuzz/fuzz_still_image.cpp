// Reads the input as a picture a book names: its header inspected, and a JPEG decoded.
//
// Either may fail, never crash or read past the input. A picture that decodes keeps its
// promises: the size its header declared, within the limits, one opaque pixel for each.

#include "platform/media/StillImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    media::AssetLimits limits;
    limits.maxImageSide = 1024;
    limits.maxImagePixels = 256 * 1024;
    // An exact copy, so the sanitizer sees a read past the input's end.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto file = media::inspectStillImage(std::string(bytes), limits);
    auto image = media::decodeJpeg(bytes, limits);
    if (!image.ok())
        return 0;
    if (!file.ok() || file->format != media::StillImageFormat::Jpeg || file->width != image->width
        || file->height != image->height)
        std::abort();
    if (image->width <= 0 || image->height <= 0 || image->width > limits.maxImageSide || image->height > limits.maxImageSide
        || static_cast<int64_t>(image->pixels.size()) != int64_t { image->width } * image->height
        || static_cast<int64_t>(image->pixels.size()) > limits.maxImagePixels)
        std::abort();
    for (uint32_t pixel : image->pixels) {
        if ((pixel >> 24) != 0xFF)
            std::abort();
    }
    return 0;
}
