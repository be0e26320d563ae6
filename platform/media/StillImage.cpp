#include "platform/media/StillImage.h"

#include "platform/base/InsideFolder.h"

#include "platform/base/PictureOrientation.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unistd.h>
#include <array>
#include <climits>
#include <cstring>
#include <cstddef>
#include <memory>
#include <zlib.h>

namespace media {

namespace {

using detail::FFmpegLibrary;

constexpr std::string_view pngSignature { "\x89PNG\r\n\x1a\n", 8 };

uint8_t byteAt(std::string_view bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]);
}

uint32_t bigEndian(std::string_view bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | byteAt(bytes, at + static_cast<size_t>(i));
    return value;
}

base::Error cutShort()
{
    return mediaError(errorFileFailedToParse, "The picture is cut short");
}

base::Error damaged(const std::string& what)
{
    return mediaError(errorFileFailedToParse, "The picture is damaged: " + what);
}

base::Result<void> checkSize(uint64_t width, uint64_t height, const AssetLimits& limits)
{
    if (width == 0 || height == 0)
        return damaged("it declares no size");
    const uint64_t side = static_cast<uint64_t>(std::max(limits.maxImageSide, 0));
    if (width > side || height > side)
        return mediaError(errorFileFailedToParse,
            "The picture is " + std::to_string(width) + " by " + std::to_string(height)
                + " pixels, wider or taller than " + std::to_string(side) + " (maxImageSide)");
    if (width * height > static_cast<uint64_t>(std::max<int64_t>(limits.maxImagePixels, 0)))
        return mediaError(errorFileFailedToParse,
            "The picture holds " + std::to_string(width * height) + " pixels, more than "
                + std::to_string(limits.maxImagePixels) + " (maxImagePixels)");
    return {};
}

// What the markers of a JPEG say, and where its image ends (one past its end-of-image marker).
// The size is the stored one; the orientation says how it is shown.
struct JpegMarkers {
    int width = 0;
    int height = 0;
    base::PictureOrientation orientation = base::PictureOrientation::Up;
    int bits = 8;
    size_t end = 0;
};

// The colour transform an Adobe segment names (0: CMYK, 1: YCbCr, 2: YCCK); -1 for a segment
// that is not Adobe's.
int adobeTransform(std::string_view segment)
{
    constexpr std::string_view adobe { "Adobe" };
    if (segment.size() < 12 || segment.substr(0, adobe.size()) != adobe)
        return -1;
    return byteAt(segment, 11);
}

// Frame headers of the codings drawn here: baseline, extended and progressive, Huffman coded.
bool isDrawnFrame(uint8_t code)
{
    return code == 0xC0 || code == 0xC1 || code == 0xC2;
}

// Any other frame header (lossless, hierarchical, arithmetic coded). 0xC4, 0xC8 and 0xCC are
// tables and a reserved code, not frames.
bool isOtherFrame(uint8_t code)
{
    return code >= 0xC3 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Scans one picture may hold. A progressive JPEG has about ten (a dozen or two from encoders
// that tune them); each scan makes the decoder visit the whole picture again, so hundreds of
// tiny scans would make a small file slow.
constexpr int maxScans = 64;

// A progressive JPEG is decoded by keeping every coefficient of the whole picture (two bytes
// each, 64 a block) until its last scan, at whatever size it is shown: that store is held to
// what the picture's pixels may take (four bytes each, within maxImagePixels).
base::Result<void> checkCoefficientStore(uint32_t width, uint32_t height, size_t components, const AssetLimits& limits)
{
    const uint64_t blocksWide = (uint64_t { width } + 7) / 8;
    const uint64_t blocksHigh = (uint64_t { height } + 7) / 8;
    const uint64_t store = blocksWide * blocksHigh * 64 * 2 * components;
    const uint64_t budget = static_cast<uint64_t>(std::max<int64_t>(limits.maxImagePixels, 0)) * 4;
    if (store > budget)
        return damaged("a progressive picture whose decoding would hold " + std::to_string(store >> 20)
            + " MB, past maxImagePixels");
    return {};
}

// Walks the markers from the start of the image. With `toTheEnd` the walk goes through every
// scan's image data to the end-of-image marker, so a file cut anywhere is found; without it,
// it stops at the frame header, which holds the size.
base::Result<JpegMarkers> walkJpeg(std::string_view bytes, bool toTheEnd, const AssetLimits& limits)
{
    const size_t size = bytes.size();
    if (size < 3 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8 || byteAt(bytes, 2) != 0xFF)
        return mediaError(errorFileFormatNotRecognized, "The picture is not a JPEG");
    JpegMarkers markers;
    bool sawFrame = false;
    bool sawExif = false;
    int transform = -1;
    int scans = 0;
    size_t at = 2;
    for (;;) {
        if (at >= size)
            return cutShort();
        if (byteAt(bytes, at) != 0xFF)
            return damaged("data stands where a marker belongs");
        // A marker may be preceded by any number of fill bytes.
        while (at < size && byteAt(bytes, at) == 0xFF)
            ++at;
        if (at >= size)
            return cutShort();
        const uint8_t code = byteAt(bytes, at++);
        if (code == 0xD9) {
            if (scans == 0)
                return damaged("it ends before its image data");
            markers.end = at;
            return markers;
        }
        if (code == 0x00 || code == 0xD8)
            return damaged("a marker out of place");
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01)
            continue;
        if (size - at < 2)
            return cutShort();
        const size_t length = bigEndian(bytes, at, 2);
        if (length < 2)
            return damaged("a segment shorter than its own length");
        if (size - at < length)
            return cutShort();
        std::string_view segment = bytes.substr(at + 2, length - 2);
        at += length;
        if (isOtherFrame(code))
            return mediaError(errorFileFormatNotRecognized, "The JPEG uses a coding that is not drawn");
        if (code == 0xE1 && !sawFrame && !sawExif && segment.substr(0, 6) == std::string_view("Exif\0\0", 6)) {
            // The first Exif segment before the frame is the camera's; any later one is not read.
            sawExif = true;
            markers.orientation = base::exifOrientation(segment);
        } else if (code == 0xEE && !sawFrame && adobeTransform(segment) >= 0) {
            transform = adobeTransform(segment);
        } else if (isDrawnFrame(code)) {
            if (sawFrame)
                return damaged("a second frame header");
            if (segment.size() < 6)
                return damaged("a frame header too short");
            // Baseline frames hold 8-bit samples only; extended and progressive ones 8 or 12.
            const int precision = byteAt(segment, 0);
            if (precision != 8 && (precision != 12 || code == 0xC0))
                return mediaError(errorFileFormatNotRecognized,
                    "The JPEG has samples of " + std::to_string(precision) + " bits, not 8 or 12");
            const uint32_t height = bigEndian(segment, 1, 2);
            const uint32_t width = bigEndian(segment, 3, 2);
            const size_t components = byteAt(segment, 5);
            if ((components != 1 && components != 3 && components != 4) || segment.size() < 6 + 3 * components)
                return mediaError(errorFileFormatNotRecognized, "The JPEG has colour components not drawn");
            // Four components are ink (CMYK, or YCCK) only when an Adobe segment says so;
            // without one nobody can tell what the fourth is.
            if (components == 4 && transform != 0 && transform != 2)
                return mediaError(errorFileFormatNotRecognized,
                    "The JPEG has four colour components and no Adobe segment naming them CMYK or YCCK");
            if (auto fits = checkSize(width, height, limits); !fits.ok())
                return fits.error();
            if (code == 0xC2) {
                if (auto store = checkCoefficientStore(width, height, components, limits); !store.ok())
                    return store.error();
            }
            markers.width = static_cast<int>(width);
            markers.height = static_cast<int>(height);
            markers.bits = precision;
            sawFrame = true;
            if (!toTheEnd)
                return markers;
        } else if (code == 0xDA) {
            if (!sawFrame)
                return damaged("image data before its frame header");
            if (++scans > maxScans)
                return damaged("more than " + std::to_string(maxScans) + " scans");
            // The scan's coded data runs to the next marker: within it 0xFF is followed only
            // by a stuffed 0x00 or a restart marker.
            for (;;) {
                size_t mark = bytes.find('\xFF', at);
                if (mark == std::string_view::npos)
                    return cutShort();
                size_t next = mark + 1;
                while (next < size && byteAt(bytes, next) == 0xFF)
                    ++next;
                if (next >= size)
                    return cutShort();
                const uint8_t follower = byteAt(bytes, next);
                if (follower == 0x00 || (follower >= 0xD0 && follower <= 0xD7)) {
                    at = next + 1;
                    continue;
                }
                at = next - 1;
                break;
            }
        }
    }
}

base::Result<StillImageFile> inspectPng(std::string bytes, const AssetLimits& limits)
{
    // The signature, then the header chunk: its length (13), "IHDR", width and height.
    if (bytes.size() < 24)
        return cutShort();
    if (bigEndian(bytes, 8, 4) != 13 || std::string_view(bytes).substr(12, 4) != "IHDR")
        return damaged("no header chunk");
    const uint32_t width = bigEndian(bytes, 16, 4);
    const uint32_t height = bigEndian(bytes, 20, 4);
    if (auto fits = checkSize(width, height, limits); !fits.ok())
        return fits.error();
    StillImageFile file;
    file.format = StillImageFormat::Png;
    file.width = static_cast<int>(width);
    file.height = static_cast<int>(height);
    file.bytes = std::move(bytes);
    return file;
}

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

// Called for every pixel of a photograph: kept inline, it is most of the conversion's time.
[[gnu::always_inline]] inline uint32_t opaque(int r, int g, int b)
{
    return 0xFF000000u | (channelByte(r) << 16) | (channelByte(g) << 8) | channelByte(b);
}

// How the decoder lays out a picture's samples: planar YCbCr with its chroma subsampling as
// shifts of x and y, grey, or planar green-blue-red (what it makes of RGB and of Adobe CMYK,
// which it turns into RGB itself); each in 8 bits, or in 16 (12-bit pictures, their samples
// scaled up to the full 16 bits). A fourth plane (the decoder's alpha for four-component
// pictures, always opaque) is not read: a JPEG is opaque.
enum class Planes { YCbCr, Grey, Gbr };
struct SampleLayout {
    AVPixelFormat format;
    Planes planes;
    int shiftX;
    int shiftY;
    bool full;
    bool wide;
};

const SampleLayout* sampleLayoutOf(int format)
{
    static constexpr SampleLayout layouts[] = {
        { AV_PIX_FMT_YUVJ420P, Planes::YCbCr, 1, 1, true, false },
        { AV_PIX_FMT_YUVJ422P, Planes::YCbCr, 1, 0, true, false },
        { AV_PIX_FMT_YUVJ444P, Planes::YCbCr, 0, 0, true, false },
        { AV_PIX_FMT_YUVJ440P, Planes::YCbCr, 0, 1, true, false },
        { AV_PIX_FMT_YUVJ411P, Planes::YCbCr, 2, 0, true, false },
        { AV_PIX_FMT_YUV420P, Planes::YCbCr, 1, 1, false, false },
        { AV_PIX_FMT_YUV422P, Planes::YCbCr, 1, 0, false, false },
        { AV_PIX_FMT_YUV444P, Planes::YCbCr, 0, 0, false, false },
        { AV_PIX_FMT_YUV440P, Planes::YCbCr, 0, 1, false, false },
        { AV_PIX_FMT_YUV411P, Planes::YCbCr, 2, 0, false, false },
        { AV_PIX_FMT_YUVA444P, Planes::YCbCr, 0, 0, false, false },
        { AV_PIX_FMT_YUV420P16, Planes::YCbCr, 1, 1, false, true },
        { AV_PIX_FMT_YUV422P16, Planes::YCbCr, 1, 0, false, true },
        { AV_PIX_FMT_YUV444P16, Planes::YCbCr, 0, 0, false, true },
        { AV_PIX_FMT_YUVA444P16, Planes::YCbCr, 0, 0, false, true },
        { AV_PIX_FMT_GRAY8, Planes::Grey, 0, 0, false, false },
        { AV_PIX_FMT_GRAY16, Planes::Grey, 0, 0, false, true },
        { AV_PIX_FMT_GBRP, Planes::Gbr, 0, 0, true, false },
        { AV_PIX_FMT_GBRAP, Planes::Gbr, 0, 0, true, false },
        { AV_PIX_FMT_GBRP16, Planes::Gbr, 0, 0, true, true },
        { AV_PIX_FMT_GBRAP16, Planes::Gbr, 0, 0, true, true },
    };
    for (const auto& layout : layouts) {
        if (layout.format == format)
            return &layout;
    }
    return nullptr;
}

// The rows of the picture as shown: a stored row is converted into the destination's own row
// when the picture shows as stored, else into a row of its own and then put where each of its
// pixels shows.
class OrientedRows {
public:
    OrientedRows(uint32_t* rows, size_t rowPixels, base::PictureOrientation orientation, int width, int height)
        : m_rows(rows)
        , m_rowPixels(rowPixels)
        , m_orientation(orientation)
        , m_width(width)
        , m_height(height)
    {
        if (orientation != base::PictureOrientation::Up)
            m_stored.resize(static_cast<size_t>(width));
    }

    uint32_t* row(int y) { return m_stored.empty() ? m_rows + static_cast<size_t>(y) * m_rowPixels : m_stored.data(); }

    void finish(int y)
    {
        if (m_stored.empty())
            return;
        for (int x = 0; x < m_width; ++x) {
            const base::PixelPlace place = base::shownPlace(m_orientation, x, y, m_width, m_height);
            m_rows[static_cast<size_t>(place.y) * m_rowPixels + static_cast<size_t>(place.x)] = m_stored[static_cast<size_t>(x)];
        }
    }

private:
    uint32_t* m_rows;
    size_t m_rowPixels;
    base::PictureOrientation m_orientation;
    int m_width;
    int m_height;
    std::vector<uint32_t> m_stored;
};

// One plane's samples as bytes: 16-bit samples by their high byte.
template <bool Wide> struct PlaneRow {
    const uint8_t* data;
    int operator[](int x) const
    {
        if constexpr (Wide) {
            uint16_t sample;
            std::memcpy(&sample, data + 2 * static_cast<ptrdiff_t>(x), sizeof sample);
            return sample >> 8;
        } else {
            return data[x];
        }
    }
};

template <bool Wide>
void convertRows(const AVFrame& frame, const SampleLayout& layout, OrientedRows& rows)
{
    auto in = [&](int plane, int y) {
        return PlaneRow<Wide> { frame.data[plane] + static_cast<ptrdiff_t>(y) * frame.linesize[plane] };
    };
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

base::Result<void> convertFrame(
    const AVFrame& frame, base::PictureOrientation orientation, const JpegDestination& destination)
{
    const SampleLayout* layout = sampleLayoutOf(frame.format);
    if (!layout)
        return mediaError(
            errorFileFormatNotRecognized, "The JPEG's colours are in a layout that is not drawn");
    const bool swapped = base::swapsSides(orientation);
    const int shownWidth = swapped ? frame.height : frame.width;
    const int shownHeight = swapped ? frame.width : frame.height;
    size_t rowPixels = 0;
    uint32_t* rows = destination(shownWidth, shownHeight, rowPixels);
    if (!rows || rowPixels < static_cast<size_t>(shownWidth))
        return mediaError(errorUnknown, "No room for the picture's pixels");
    OrientedRows oriented(rows, rowPixels, orientation, frame.width, frame.height);
    if (layout->wide)
        convertRows<true>(frame, *layout, oriented);
    else
        convertRows<false>(frame, *layout, oriented);
    return {};
}

// The JPEG decoder scales its 8x8 blocks down to 4x4, 2x2 or 1x1 at most.
constexpr int maxJpegHalvings = 3;

int reducedSide(int side, int halvings)
{
    return static_cast<int>((static_cast<int64_t>(side) + (int64_t { 1 } << halvings) - 1) >> halvings);
}

template <class Object, auto release> struct Releaser {
    const FFmpegLibrary* ffmpeg;
    void operator()(Object* object) const { (ffmpeg->*release)(&object); }
};

} // namespace

base::Result<StillImageFile> inspectStillImage(std::string bytes, const AssetLimits& limits)
{
    if (std::string_view(bytes).substr(0, pngSignature.size()) == pngSignature)
        return inspectPng(std::move(bytes), limits);
    auto markers = walkJpeg(bytes, false, limits);
    if (!markers.ok())
        return markers.error();
    StillImageFile file;
    file.format = StillImageFormat::Jpeg;
    const bool swapped = base::swapsSides(markers->orientation);
    file.width = swapped ? markers->height : markers->width;
    file.height = swapped ? markers->width : markers->height;
    file.orientation = markers->orientation;
    file.bits = markers->bits;
    file.bytes = std::move(bytes);
    return file;
}

namespace {

size_t byteLimit(const AssetLimits& limits)
{
    return static_cast<size_t>(std::max<int64_t>(limits.maxBytesReadPerFile, 0));
}

base::Result<StillImageFile> inspectRead(base::Result<std::string> bytes, const std::string& path, const AssetLimits& limits)
{
    if (!bytes.ok())
        return bytes.error();
    auto inspected = inspectStillImage(std::move(bytes.value()), limits);
    if (!inspected.ok())
        return mediaError(
            inspected.error().code, inspected.error().localizedDescription() + ": " + path, path);
    return inspected;
}

} // namespace

base::Result<StillImageFile> readStillImage(const std::string& path, const AssetLimits& limits)
{
    auto file = detail::MediaFile::open(path, {});
    if (!file.ok())
        return file.error();
    return inspectRead(file->readAll(byteLimit(limits), "maxBytesReadPerFile"), path, limits);
}

namespace {

// The picture `name` names in `folder`, opened by the one path rule and within the byte limit.
base::Result<detail::MediaFile> openPictureInFolder(const std::string& folder, const std::string& name, const AssetLimits& limits)
{
    auto file = detail::MediaFile::openInFolder(folder, name, base::FolderName::Plain);
    if (!file.ok())
        return file.error();
    if (static_cast<uint64_t>(file->size()) > byteLimit(limits))
        return mediaError(errorFileFailedToParse, "The file passes maxBytesReadPerFile: " + name, name);
    return file;
}

} // namespace

base::Result<StillImageFile> readStillImageInFolder(const std::string& folder, const std::string& name, const AssetLimits& limits)
{
    auto file = openPictureInFolder(folder, name, limits);
    if (!file.ok())
        return file.error();
    return inspectRead(file->readAll(byteLimit(limits), "maxBytesReadPerFile"), file->resolvedPath(), limits);
}

base::Result<StillImageFile> probeStillImageInFolder(const std::string& folder, const std::string& name, const AssetLimits& limits)
{
    auto file = openPictureInFolder(folder, name, limits);
    if (!file.ok())
        return file.error();
    const size_t whole = static_cast<size_t>(file->size());
    const std::string cutShortText = cutShort().localizedDescription();
    // A PNG says its size in its first 24 bytes; a JPEG in its frame header, after its
    // application segments (a camera's Exif with its thumbnail: tens of kilobytes).
    for (size_t count = std::min<size_t>(whole, 4096);; count = std::min(whole, count * 8)) {
        std::string bytes = file->head(count);
        const bool all = bytes.size() >= whole;
        auto inspected = inspectStillImage(std::move(bytes), limits);
        if (inspected.ok()) {
            inspected->bytes.clear();
            inspected->bytes.shrink_to_fit();
            return inspected;
        }
        if (all || inspected.error().localizedDescription() != cutShortText)
            return mediaError(inspected.error().code, inspected.error().localizedDescription() + ": " + file->resolvedPath(),
                file->resolvedPath());
    }
}

namespace {

uint32_t pngChecksum(std::string_view bytes)
{
    static const auto table = [] {
        std::array<uint32_t, 256> entries {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = table[(c ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The bytes a PNG's image data inflates to: a filter byte and the packed samples of each row,
// for each of the seven reduced pictures when it is interlaced.
uint64_t pngInflatedSize(uint32_t width, uint32_t height, int bitDepth, int colourType, bool interlaced)
{
    int channels = 0;
    switch (colourType) {
    case 0:
    case 3:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return 0;
    }
    const uint64_t bitsPerPixel = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bitDepth);
    auto rows = [&](uint64_t wide, uint64_t high) { return wide == 0 || high == 0 ? 0 : high * (1 + (wide * bitsPerPixel + 7) / 8); };
    if (!interlaced)
        return rows(width, height);
    // The Adam7 passes: start and step across, start and step down.
    constexpr int passes[7][4] = { { 0, 8, 0, 8 }, { 4, 8, 0, 8 }, { 0, 4, 4, 8 }, { 2, 4, 0, 4 }, { 0, 2, 2, 4 },
        { 1, 2, 0, 2 }, { 0, 1, 1, 2 } };
    uint64_t total = 0;
    for (const auto& pass : passes) {
        const uint64_t wide = width > static_cast<uint32_t>(pass[0]) ? (width - pass[0] + pass[1] - 1) / pass[1] : 0;
        const uint64_t high = height > static_cast<uint32_t>(pass[2]) ? (height - pass[2] + pass[3] - 1) / pass[3] : 0;
        total += rows(wide, high);
    }
    return total;
}

// Every chunk after the signature whole and matching its checksum, up to the end chunk, and
// the image data inflating to exactly the rows the header promises: a picture whose data is
// cut short inside whole chunks would otherwise be taken and then not drawn.
base::Result<void> walkPngChunks(std::string_view bytes)
{
    const uint32_t width = bigEndian(bytes, 16, 4);
    const uint32_t height = bigEndian(bytes, 20, 4);
    const int bitDepth = byteAt(bytes, 24);
    const int colourType = byteAt(bytes, 25);
    const bool interlaced = byteAt(bytes, 28) == 1;
    const uint64_t expected = pngInflatedSize(width, height, bitDepth, colourType, interlaced);
    if (expected == 0)
        return damaged("a header naming no colour type drawn");
    z_stream inflater {};
    if (inflateInit(&inflater) != Z_OK)
        return damaged("its image data cannot be read");
    std::unique_ptr<z_stream, decltype(&inflateEnd)> release(&inflater, &inflateEnd);
    uint64_t inflated = 0;
    bool ended = false;
    std::array<unsigned char, 64 * 1024> out {};
    auto inflateData = [&](std::string_view data) -> base::Result<void> {
        inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        inflater.avail_in = static_cast<uInt>(data.size());
        while (inflater.avail_in > 0 && !ended) {
            inflater.next_out = out.data();
            inflater.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&inflater, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return damaged("its image data is damaged");
            inflated += out.size() - inflater.avail_out;
            if (inflated > expected)
                return damaged("its image data holds more than its rows");
            ended = status == Z_STREAM_END;
            if (status == Z_BUF_ERROR && inflater.avail_out != 0)
                break;
        }
        return {};
    };

    size_t at = pngSignature.size();
    for (;;) {
        if (bytes.size() - at < 12)
            return cutShort();
        const size_t length = bigEndian(bytes, at, 4);
        if (bytes.size() - at - 12 < length)
            return cutShort();
        const std::string_view typeAndData = bytes.substr(at + 4, 4 + length);
        if (pngChecksum(typeAndData) != bigEndian(bytes, at + 8 + length, 4))
            return damaged("a chunk does not match its checksum");
        if (typeAndData.substr(0, 4) == "IEND") {
            if (!ended || inflated != expected)
                return damaged("its image data ends before its last row");
            return {};
        }
        if (typeAndData.substr(0, 4) == "IDAT") {
            if (auto read = inflateData(typeAndData.substr(4)); !read.ok())
                return read.error();
        }
        at += 12 + length;
    }
}

} // namespace

base::Result<void> checkStillImage(const std::string& path, const AssetLimits& limits)
{
    auto file = readStillImage(path, limits);
    if (!file.ok())
        return file.error();
    auto whole = file->format == StillImageFormat::Png
        ? walkPngChunks(file->bytes)
        : decodeJpegInto(
              file->bytes,
              [eighth = std::vector<uint32_t>()](int width, int height, size_t& rowPixels) mutable {
                  eighth.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
                  rowPixels = static_cast<size_t>(width);
                  return eighth.data();
              },
              limits, maxJpegHalvings);
    if (!whole.ok())
        return mediaError(whole.error().code, whole.error().localizedDescription() + ": " + path, path);
    return {};
}

int jpegHalvingsFor(int width, int height, double shownWidth, double shownHeight)
{
    if (!(shownWidth > 0) || !(shownHeight > 0))
        return 0;
    int halvings = 0;
    while (halvings < maxJpegHalvings) {
        const int next = halvings + 1;
        if (reducedSide(width, next) < shownWidth || reducedSide(height, next) < shownHeight)
            break;
        halvings = next;
    }
    return halvings;
}

base::Result<StillImage> decodeJpeg(std::string_view bytes, const AssetLimits& limits, int halvings)
{
    StillImage image;
    auto decoded = decodeJpegInto(
        bytes,
        [&](int width, int height, size_t& rowPixels) {
            image.width = width;
            image.height = height;
            image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            rowPixels = static_cast<size_t>(width);
            return image.pixels.data();
        },
        limits, halvings);
    if (!decoded.ok())
        return decoded.error();
    return image;
}

base::Result<void> decodeJpegInto(
    std::string_view bytes, const JpegDestination& destination, const AssetLimits& limits, int halvings)
{
    halvings = std::clamp(halvings, 0, maxJpegHalvings);
    auto markers = walkJpeg(bytes, true, limits);
    if (!markers.ok())
        return markers.error();
    // The decoder's reduced transforms are for 8-bit samples: a 12-bit picture reduced comes
    // out dark and wrong, so it is decoded whole and left to the painter to scale.
    if (markers->bits != 8)
        halvings = 0;
    if (markers->end > static_cast<size_t>(INT_MAX))
        return mediaError(errorFileFailedToParse, "The picture is too large to decode");
    auto library = detail::ffmpegLibrary();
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
    context->lowres = halvings;
    if (ffmpeg->avcodec_open2(context.get(), codec, nullptr) < 0)
        return mediaError(errorUnknown, "The media library's JPEG decoder cannot be opened");
    // Not reference counted: the decoder copies the bytes into a padded buffer of its own, so
    // its reads ahead never run past ours. Whatever follows the end-of-image marker is left out.
    packet->data = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
    packet->size = static_cast<int>(markers->end);
    const int sent = ffmpeg->avcodec_send_packet(context.get(), packet.get());
    packet->data = nullptr;
    packet->size = 0;
    if (sent < 0 || ffmpeg->avcodec_send_packet(context.get(), nullptr) < 0
        || ffmpeg->avcodec_receive_frame(context.get(), frame.get()) < 0)
        return damaged("its image data cannot be decoded");
    if (frame->width != reducedSide(markers->width, halvings)
        || frame->height != reducedSide(markers->height, halvings))
        return damaged("its image data does not match its frame header");
    return convertFrame(*frame, markers->orientation, destination);
}

} // namespace media
