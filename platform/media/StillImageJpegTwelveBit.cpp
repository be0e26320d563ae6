// JPEGs of 12-bit samples (rare: medical and some scanned pictures), which libjpeg as built
// here does not decode: FFmpeg's JPEG decoder (FFmpegLibrary.h) decodes them and the colours
// are converted here. Only such a picture loads the media library.

#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MediaError.h"
#include "platform/media/StillImageJpeg.h"

#include <climits>
#include <cstring>
#include <memory>

namespace media::detail {

namespace {

// The colour conversion of JPEG's YCbCr (ITU-R BT.601), in fixed point of 16 fractional bits.
// Full range is JPEG's own; limited range is what a decoder reports for video-style files.
struct YCbCrCoefficients {
    int yScale;
    int yOffset;
    int crToR;
    int cbToG;
    int crToG;
    int cbToB;
};
constexpr YCbCrCoefficients fullRange { 65536, 0, 91881, 22554, 46802, 116130 };
constexpr YCbCrCoefficients limitedRange { 76309, 16, 104597, 25675, 53279, 132201 };

// One channel of 16 fractional bits, rounded and clamped to a byte.
inline uint32_t channelByte(int value)
{
    const int rounded = (value + 32768) >> 16;
    return static_cast<uint32_t>(rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded));
}

inline uint32_t opaque(int r, int g, int b)
{
    return 0xFF000000u | (channelByte(r) << 16) | (channelByte(g) << 8) | channelByte(b);
}

// How the decoder lays out a 12-bit picture's samples, scaled up to the full 16 bits: planar
// YCbCr with its chroma subsampling as shifts of x and y, grey, or planar green-blue-red (what
// it makes of RGB and of Adobe CMYK, which it turns into RGB itself). A fourth plane (the
// decoder's alpha for four-component pictures, always opaque) is not read: a JPEG is opaque.
enum class Planes { YCbCr, Grey, Gbr };
struct SampleLayout {
    AVPixelFormat format;
    Planes planes;
    int shiftX;
    int shiftY;
    bool full;
};

const SampleLayout* sampleLayoutOf(int format)
{
    static constexpr SampleLayout layouts[] = {
        { AV_PIX_FMT_YUV420P16, Planes::YCbCr, 1, 1, false },
        { AV_PIX_FMT_YUV422P16, Planes::YCbCr, 1, 0, false },
        { AV_PIX_FMT_YUV444P16, Planes::YCbCr, 0, 0, false },
        { AV_PIX_FMT_YUVA444P16, Planes::YCbCr, 0, 0, false },
        { AV_PIX_FMT_GRAY16, Planes::Grey, 0, 0, false },
        { AV_PIX_FMT_GBRP16, Planes::Gbr, 0, 0, true },
        { AV_PIX_FMT_GBRAP16, Planes::Gbr, 0, 0, true },
    };
    for (const auto& layout : layouts) {
        if (layout.format == format)
            return &layout;
    }
    return nullptr;
}

// One plane's 16-bit samples, by their high byte.
struct PlaneRow {
    const uint8_t* data;
    int operator[](int x) const
    {
        uint16_t sample;
        std::memcpy(&sample, data + 2 * static_cast<ptrdiff_t>(x), sizeof sample);
        return sample >> 8;
    }
};

void convertRows(const AVFrame& frame, const SampleLayout& layout, OrientedRows& rows)
{
    auto in = [&](int plane, int y) { return PlaneRow { frame.data[plane] + static_cast<ptrdiff_t>(y) * frame.linesize[plane] }; };
    const bool full = layout.full || frame.color_range == AVCOL_RANGE_JPEG
        || (layout.planes == Planes::Grey && frame.color_range != AVCOL_RANGE_MPEG);
    const YCbCrCoefficients& k = full ? fullRange : limitedRange;
    for (int y = 0; y < frame.height; ++y) {
        uint32_t* pixel = rows.row(y);
        if (layout.planes == Planes::YCbCr) {
            const auto luma = in(0, y), cb = in(1, y >> layout.shiftY), cr = in(2, y >> layout.shiftY);
            for (int x = 0; x < frame.width; ++x) {
                const int l = (luma[x] - k.yOffset) * k.yScale;
                const int u = cb[x >> layout.shiftX] - 128;
                const int v = cr[x >> layout.shiftX] - 128;
                pixel[x] = opaque(l + k.crToR * v, l - k.cbToG * u - k.crToG * v, l + k.cbToB * u);
            }
        } else if (layout.planes == Planes::Grey) {
            const auto luma = in(0, y);
            for (int x = 0; x < frame.width; ++x) {
                const int l = (luma[x] - k.yOffset) * k.yScale;
                pixel[x] = opaque(l, l, l);
            }
        } else {
            const auto g = in(0, y), b = in(1, y), r = in(2, y);
            for (int x = 0; x < frame.width; ++x)
                pixel[x] = opaque(r[x] << 16, g[x] << 16, b[x] << 16);
        }
        rows.finish(y);
    }
}

template <class Object, auto release> struct Releaser {
    const FFmpegLibrary* ffmpeg;
    void operator()(Object* object) const { (ffmpeg->*release)(&object); }
};

} // namespace

base::Result<void> decodeTwelveBitJpeg(
    std::string_view bytes, const JpegMarkers& markers, const JpegDestination& destination, const AssetLimits& limits)
{
    if (markers.end > static_cast<size_t>(INT_MAX))
        return mediaError(errorFileFailedToParse, "The picture is too large to decode");
    auto library = ffmpegLibrary();
    if (!library.ok())
        return library.error();
    const FFmpegLibrary* ffmpeg = library.value();
    const AVCodec* codec = ffmpeg->avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        return mediaError(errorUnknown, "The media library has no JPEG decoder");
    std::unique_ptr<AVCodecContext, Releaser<AVCodecContext, &FFmpegLibrary::avcodec_free_context>> context(
        ffmpeg->avcodec_alloc_context3(codec), { ffmpeg });
    std::unique_ptr<AVPacket, Releaser<AVPacket, &FFmpegLibrary::av_packet_free>> packet(
        ffmpeg->av_packet_alloc(), { ffmpeg });
    std::unique_ptr<AVFrame, Releaser<AVFrame, &FFmpegLibrary::av_frame_free>> frame(
        ffmpeg->av_frame_alloc(), { ffmpeg });
    if (!context || !packet || !frame)
        return mediaError(errorUnknown, "The media library is out of memory");
    // The decoder checks the size again against the same bound, and runs on this thread only.
    context->max_pixels = limits.maxImagePixels;
    context->thread_count = 1;
    context->err_recognition = AV_EF_EXPLODE;
    if (ffmpeg->avcodec_open2(context.get(), codec, nullptr) < 0)
        return mediaError(errorUnknown, "The media library's JPEG decoder cannot be opened");
    // Not reference counted: the decoder copies the bytes into a padded buffer of its own, so
    // its reads ahead never run past ours. Whatever follows the end-of-image marker is left out.
    packet->data = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
    packet->size = static_cast<int>(markers.end);
    const int sent = ffmpeg->avcodec_send_packet(context.get(), packet.get());
    packet->data = nullptr;
    packet->size = 0;
    if (sent < 0 || ffmpeg->avcodec_send_packet(context.get(), nullptr) < 0
        || ffmpeg->avcodec_receive_frame(context.get(), frame.get()) < 0)
        return damaged("its image data cannot be decoded");
    if (frame->width != markers.width || frame->height != markers.height)
        return damaged("its image data does not match its frame header");
    const SampleLayout* layout = sampleLayoutOf(frame->format);
    if (!layout)
        return mediaError(errorFileFormatNotRecognized, "The JPEG's colours are in a layout that is not drawn");
    auto rows = orientedRowsFrom(destination, markers.orientation, frame->width, frame->height);
    if (!rows.ok())
        return rows.error();
    convertRows(*frame, *layout, rows.value());
    return {};
}

} // namespace media::detail
