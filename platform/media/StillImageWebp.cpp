// WebP pictures, decoded by libwebp. A still picture is decoded straight into the
// destination's rows at the size it is held at (libwebp reduces it by area as it decodes);
// an animation shows its first frame, read through libwebp's demuxer, on a clear ground the
// size of its canvas.

#include "platform/media/StillImageRows.h"

#include "platform/media/MediaError.h"
#include "platform/media/StillImageJpeg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

namespace media::detail {

namespace {

// Premultiplied, one native-endian word a pixel with alpha in the high byte: Cairo's ARGB32.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr WEBP_CSP_MODE cairoMode = MODE_bgrA;
#else
// On a big-endian machine that same word lies in memory alpha first, then red, green and blue,
// which is what this mode writes.
constexpr WEBP_CSP_MODE cairoMode = MODE_Argb;
#endif

// Every decoding failure reads as a damaged picture, with libwebp's status kept only as its number
// in the message.
base::Error webpError(VP8StatusCode status)
{
    return damaged("its image data cannot be decoded (libwebp status " + std::to_string(static_cast<int>(status)) + ")");
}

// Decodes `bytes` (a still picture, or one frame of an animation) into `rows` at `width` by
// `height`, scaled when that is not the picture's own size.
base::Result<void> decodeInto(std::string_view bytes, WebPDecoderConfig& config, uint32_t* rows, size_t rowPixels, int width,
    int height)
{
    // Decoding stays on the calling thread.
    config.options.use_threads = 0;
    // config.input must already hold the bitstream's features (WebPGetFeatures), so a size that
    // differs from them turns on libwebp's scaling. A frame of an animation is passed at its own
    // size, so it is never scaled here.
    if (width != config.input.width || height != config.input.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
    }
    config.output.colorspace = cairoMode;
    // is_external_memory has libwebp write into `rows` rather than a buffer of its own. The stride
    // is in bytes, so a destination whose rows are wider than `width` (rowPixels larger) is still
    // written at its own pitch.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(rows);
    config.output.u.RGBA.stride = static_cast<int>(rowPixels * sizeof(uint32_t));
    // The whole region libwebp may write: rows of 128 pixels, 50 high, give 128 * 4 * 50 = 25,600
    // bytes.
    config.output.u.RGBA.size = rowPixels * sizeof(uint32_t) * static_cast<size_t>(height);
    const VP8StatusCode status = WebPDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &config);
    // Runs after failure as well as success. The rows, marked external, remain the caller's.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return webpError(status);
    return {};
}

// Lays the first frame onto a canvas-sized buffer of zero (clear) pixels, then hands the whole
// canvas to deliverPixels, which takes it down by area when `size` is smaller.
base::Result<void> decodeFirstFrame(std::string_view bytes, PixelSize size, const PictureDestination& destination, const AssetLimits& limits)
{
    const WebPData data { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() };
    std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demuxer(WebPDemux(&data), WebPDemuxDelete);
    if (!demuxer)
        return damaged("its animation cannot be read");
    const int width = static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH));
    const int height = static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT));
    // The canvas is checked against the limits before the width * height buffer below is made. A
    // negative side is passed as 0 rather than wrapping to a huge unsigned number.
    if (auto fits = checkPictureSize(static_cast<uint64_t>(std::max(width, 0)), static_cast<uint64_t>(std::max(height, 0)), limits); !fits.ok())
        return fits.error();
    WebPIterator frame {};
    // The demuxer numbers frames from 1, so this is the first.
    if (!WebPDemuxGetFrame(demuxer.get(), 1, &frame))
        return damaged("it holds no frame");
    // The iterator lives on the stack. This releases only what the demuxer attached to it, on
    // every return below.
    std::unique_ptr<WebPIterator, void (*)(WebPIterator*)> release(&frame, WebPDemuxReleaseIterator);
    // A frame that is incomplete, empty or reaching past the canvas would be written outside
    // `pixels`, so it is refused.
    if (!frame.complete || frame.width <= 0 || frame.height <= 0 || frame.x_offset + frame.width > width
        || frame.y_offset + frame.height > height)
        return damaged("its first frame lies outside its canvas");
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return mediaError(errorUnknown, "The WebP decoder does not match its header");
    const std::string_view fragment(reinterpret_cast<const char*>(frame.fragment.bytes), frame.fragment.size);
    // The fragment is decoded at frame.width by frame.height with no scaling, so its own header
    // must declare exactly that size.
    if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &config.input) != VP8_STATUS_OK
        || config.input.width != frame.width || config.input.height != frame.height)
        return damaged("its first frame does not match its header");
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // This is where the frame's top-left pixel falls. On a canvas 100 wide with the frame at x 10,
    // y 5, that is 5 * 100 + 10 = 510. The stride passed is the canvas width, so each frame row
    // lands beneath the one before.
    const size_t at = static_cast<size_t>(frame.y_offset) * static_cast<size_t>(width) + static_cast<size_t>(frame.x_offset);
    if (auto decoded = decodeInto(fragment, config, pixels.data() + at, static_cast<size_t>(width), frame.width, frame.height); !decoded.ok())
        return decoded.error();
    // The picture is opaque only when every alpha byte is 0xFF, so a frame that leaves any clear
    // ground uncovered makes it not opaque.
    const bool opaque = std::all_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return (pixel >> 24) == 0xFF; });
    return deliverPixels(pixels, width, height, opaque, size, destination);
}

} // namespace

bool looksLikeWebp(std::string_view bytes)
{
    // Matches a RIFF container whose form type is WEBP; the chunk size in bytes 4 to 7 is not
    // looked at. Fewer than 12 bytes never match.
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
}

base::Result<std::optional<DeclaredSize>> webpDeclaredSize(std::string_view bytes)
{
    WebPBitstreamFeatures features {};
    const VP8StatusCode status = WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &features);
    // Too few bytes gives nothing rather than an error, so a reader of the first bytes can read
    // more and ask again.
    if (status == VP8_STATUS_NOT_ENOUGH_DATA)
        return std::optional<DeclaredSize>();
    if (status != VP8_STATUS_OK)
        return damaged("its header cannot be read");
    return std::optional<DeclaredSize>(
        DeclaredSize { static_cast<uint64_t>(std::max(features.width, 0)), static_cast<uint64_t>(std::max(features.height, 0)) });
}

base::Result<void> decodeWebpInto(std::string_view bytes, PixelSize size, const PictureDestination& destination, const AssetLimits& limits)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return mediaError(errorUnknown, "The WebP decoder does not match its header");
    // The features fill config.input, which decodeInto compares against to decide on scaling.
    const VP8StatusCode status = WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &config.input);
    if (status != VP8_STATUS_OK)
        return webpError(status);
    const int width = config.input.width, height = config.input.height;
    if (auto fits = checkPictureSize(static_cast<uint64_t>(std::max(width, 0)), static_cast<uint64_t>(std::max(height, 0)), limits); !fits.ok())
        return fits.error();
    // An animation takes the demuxer's path and shows only its first frame.
    if (config.input.has_animation)
        return decodeFirstFrame(bytes, size, destination, limits);
    // A side of 0 or below, or larger than the picture's, falls back to the picture's own size, so
    // it is only ever taken down. A 400x300 picture asked at 200x150 decodes scaled; asked at
    // 800x600 it decodes at 400x300.
    if (size.width <= 0 || size.height <= 0 || size.width > width || size.height > height)
        size = { width, height };
    size_t rowPixels = 0;
    // The destination returns its rows and sets rowPixels to their pitch in pixels. The picture
    // counts as opaque when its bitstream declares no alpha.
    uint32_t* rows = destination(size.width, size.height, !config.input.has_alpha, rowPixels);
    if (!rows || rowPixels < static_cast<size_t>(size.width))
        return mediaError(errorUnknown, "No memory to decode the picture");
    return decodeInto(bytes, config, rows, rowPixels, size.width, size.height);
}

} // namespace media::detail
