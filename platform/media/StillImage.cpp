#include "platform/media/StillImage.h"

#include "platform/base/InsideFolder.h"

#include "platform/base/PictureOrientation.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaFile.h"
#include "platform/media/StillImageJpeg.h"
#include "platform/media/StillImageRows.h"
#include "platform/media/StillImageSvg.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <unistd.h>
#include <array>
#include <climits>
#include <cstring>
#include <cstddef>
#include <memory>
#include <zlib.h>

namespace media {

base::Error detail::damaged(const std::string& what)
{
    return mediaError(errorFileFailedToParse, "The picture is damaged: " + what);
}

namespace {

using detail::JpegMarkers;
using detail::damaged;
using detail::reducedSide;

constexpr std::string_view pngSignature { "\x89PNG\r\n\x1a\n", 8 };

// Past the end reads as 0: a header is checked for length before it is read, and a slip
// there must not read outside the file.
uint8_t byteAt(std::string_view bytes, size_t at)
{
    return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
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

} // namespace

base::Result<void> detail::checkPictureSize(uint64_t width, uint64_t height, const AssetLimits& limits)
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

namespace {

base::Result<void> checkSize(uint64_t width, uint64_t height, const AssetLimits& limits)
{
    return detail::checkPictureSize(width, height, limits);
}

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
            markers.components = static_cast<int>(components);
            markers.adobeTransform = transform;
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

// A PNG or SVG file of the size its header declares, once the size is held to the limits.
base::Result<StillImageFile> sizedFile(StillImageFormat format, uint64_t width, uint64_t height, std::string bytes, const AssetLimits& limits)
{
    if (auto fits = checkSize(width, height, limits); !fits.ok())
        return fits.error();
    StillImageFile file;
    file.format = format;
    file.width = static_cast<int>(width);
    file.height = static_cast<int>(height);
    file.bytes = std::move(bytes);
    return file;
}

base::Result<StillImageFile> inspectPng(std::string bytes, const AssetLimits& limits)
{
    // The signature, then the header chunk: its length (13), "IHDR", width and height.
    if (bytes.size() < 24)
        return cutShort();
    if (bigEndian(bytes, 8, 4) != 13 || std::string_view(bytes).substr(12, 4) != "IHDR")
        return damaged("no header chunk");
    // Read before the bytes are handed on: a call's arguments are evaluated in no set order.
    const uint64_t width = bigEndian(bytes, 16, 4), height = bigEndian(bytes, 20, 4);
    return sizedFile(StillImageFormat::Png, width, height, std::move(bytes), limits);
}

// A drawing's declared size, rounded up to whole pixels, is held to the limits as any
// picture's: it is the size the drawing is rendered at unless it is shown smaller. A drawing
// that declares only a viewBox has a shape, not a size: its box's numbers are user units, often
// tens of thousands of them, and it is rendered at the size it is shown; the shape is scaled
// down within the limits rather than taken for a raster past them.
base::Result<StillImageFile> inspectSvg(std::string bytes, const AssetLimits& limits)
{
    auto declared = detail::svgSize(bytes);
    if (!declared.ok())
        return declared.error();
    double width = declared->width, height = declared->height;
    if (declared->shapeOnly) {
        const double side = std::max(limits.maxImageSide, 1);
        const double pixels = static_cast<double>(std::max<int64_t>(limits.maxImagePixels, 1));
        const double fit = std::min({ 1.0, side / width, side / height, std::sqrt(pixels / (width * height)) });
        // Down to whole pixels when scaled, so the sides rounded stay within the limits.
        if (fit < 1) {
            width = std::floor(width * fit);
            height = std::floor(height * fit);
        }
    }
    const auto whole = [](double length) { return static_cast<uint64_t>(std::max(1.0, std::ceil(length))); };
    auto file = sizedFile(StillImageFormat::Svg, whole(width), whole(height), std::move(bytes), limits);
    if (file.ok())
        file->shapeOnly = declared->shapeOnly;
    return file;
}

// A GIF's or a WebP's header: its size, checked against the limits; cut short while the bytes
// end before it.
base::Result<StillImageFile> inspectDeclared(StillImageFormat format, base::Result<std::optional<detail::DeclaredSize>> declared,
    std::string bytes, const AssetLimits& limits)
{
    if (!declared.ok())
        return declared.error();
    if (!declared.value())
        return cutShort();
    return sizedFile(format, declared.value()->width, declared.value()->height, std::move(bytes), limits);
}

// The JPEG decoder scales its 8x8 blocks down to 4x4, 2x2 or 1x1 at most.
constexpr int maxJpegHalvings = 3;

} // namespace

base::Result<StillImageFile> inspectStillImage(std::string bytes, const AssetLimits& limits)
{
    if (std::string_view(bytes).substr(0, pngSignature.size()) == pngSignature)
        return inspectPng(std::move(bytes), limits);
    if (detail::looksLikeGif(bytes)) {
        auto declared = detail::gifDeclaredSize(bytes);
        return inspectDeclared(StillImageFormat::Gif, std::move(declared), std::move(bytes), limits);
    }
    if (detail::looksLikeWebp(bytes)) {
        auto declared = detail::webpDeclaredSize(bytes);
        return inspectDeclared(StillImageFormat::Webp, std::move(declared), std::move(bytes), limits);
    }
    if (detail::looksLikeSvg(bytes))
        return inspectSvg(std::move(bytes), limits);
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
    if (file->format == StillImageFormat::Svg)
        return mediaError(errorFileFormatNotRecognized, "An SVG drawing is not checked ahead of its drawing: " + path, path);
    // A GIF or a WebP is decoded as it would be shown, at a size of a few pixels.
    std::vector<uint32_t> small;
    const PictureDestination smallRows = [&small](int width, int height, bool, size_t& rowPixels) {
        small.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        rowPixels = static_cast<size_t>(width);
        return small.data();
    };
    const bool gifOrWebp = file->format == StillImageFormat::Gif || file->format == StillImageFormat::Webp;
    auto whole = gifOrWebp ? decodeStillImageInto(file.value(), heldPictureSize(file->width, file->height, 8, 8), smallRows, limits)
        : file->format == StillImageFormat::Png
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
    // libjpeg decodes 8-bit samples, reducing them as it goes; a 12-bit picture goes to the
    // media library's decoder, whole, and is left to the painter to scale.
    if (markers->bits == 8) {
        std::optional<detail::OrientedRows> rows;
        return detail::decodeEightBitJpeg(
            bytes, markers.value(), halvings, detail::orientedRowsInto(destination, markers->orientation, rows), limits);
    }
    return detail::decodeTwelveBitJpeg(bytes, markers.value(), destination, limits);
}

PixelSize heldPictureSize(int width, int height, double shownWidth, double shownHeight)
{
    const PixelSize own { width, height };
    if (width <= 0 || height <= 0 || !(shownWidth > 0) || !(shownHeight > 0))
        return own;
    const double covering = std::max(shownWidth / width, shownHeight / height);
    const double scale = std::min(covering, std::sqrt(shownWidth * shownHeight / (double(width) * height)));
    if (!(scale < 1))
        return own;
    return { std::clamp(int(std::ceil(width * scale)), 1, width), std::clamp(int(std::ceil(height * scale)), 1, height) };
}

namespace {

// A JPEG held smaller than it is: libjpeg halves it while it stays at least that large, and
// what is left is taken down by area as its rows come, in the orientation it is stored in,
// then turned upright. A 12-bit picture, which only FFmpeg decodes and only whole, is brought
// down from its whole pixels.
base::Result<void> decodeJpegReduced(std::string_view bytes, PixelSize size, const JpegDestination& destination,
    const AssetLimits& limits)
{
    auto markers = walkJpeg(bytes, true, limits);
    if (!markers.ok())
        return markers.error();
    const bool swapped = base::swapsSides(markers->orientation);
    const int storedWidth = swapped ? size.height : size.width;
    const int storedHeight = swapped ? size.width : size.height;
    std::optional<detail::OrientedRows> upright;
    std::optional<detail::AreaReduction> reduction;
    if (markers->bits == 8) {
        int halvings = 0;
        while (halvings < maxJpegHalvings && reducedSide(markers->width, halvings + 1) >= storedWidth
            && reducedSide(markers->height, halvings + 1) >= storedHeight)
            ++halvings;
        auto uprightRows = detail::orientedRowsInto(destination, markers->orientation, upright);
        return detail::decodeEightBitJpeg(bytes, markers.value(), halvings,
            [&](int width, int height) -> base::Result<detail::RowSink*> {
                auto rows = uprightRows(storedWidth, storedHeight);
                if (!rows.ok() || (width == storedWidth && height == storedHeight))
                    return rows;
                reduction.emplace(width, height, storedWidth, storedHeight, *rows.value());
                return &*reduction;
            },
            limits);
    }
    auto whole = decodeJpeg(bytes, limits);
    if (!whole.ok())
        return whole.error();
    auto rows = detail::orientedRowsFrom(destination, base::PictureOrientation::Up, size.width, size.height);
    if (!rows.ok())
        return rows.error();
    reduction.emplace(whole->width, whole->height, size.width, size.height, rows.value());
    for (int y = 0; y < whole->height; ++y) {
        std::copy_n(whole->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(whole->width), whole->width,
            reduction->row(y));
        reduction->finish(y);
    }
    return {};
}

} // namespace

base::Result<void> decodeStillImageInto(
    const StillImageFile& file, PixelSize size, const PictureDestination& destination, const AssetLimits& limits)
{
    if (file.format == StillImageFormat::Svg)
        return mediaError(errorFileFormatNotRecognized, "An SVG drawing is drawn by its renderer");
    if (size.width <= 0 || size.height <= 0 || size.width > file.width || size.height > file.height)
        size = { file.width, file.height };
    if (file.format == StillImageFormat::Png)
        return detail::decodePngInto(file.bytes, size, destination, limits);
    if (file.format == StillImageFormat::Gif)
        return detail::decodeGifInto(file.bytes, size, destination, limits);
    if (file.format == StillImageFormat::Webp)
        return detail::decodeWebpInto(file.bytes, size, destination, limits);
    const JpegDestination opaque = [&](int width, int height, size_t& rowPixels) {
        return destination(width, height, true, rowPixels);
    };
    if (size.width == file.width && size.height == file.height)
        return decodeJpegInto(file.bytes, opaque, limits);
    return decodeJpegReduced(file.bytes, size, opaque, limits);
}

} // namespace media
