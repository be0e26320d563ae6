// A GIF's first frame, decoded by libgif: the frame's colour indices read row by row (an
// interlaced one in its four passes) into a clear ground the size of the GIF's screen, the
// transparent colour its graphic control names left clear. Nothing after the first frame is
// read: an animation of thousands of frames costs what its first does.

#include "platform/media/StillImageRows.h"

#include "platform/media/MediaError.h"
#include "platform/media/StillImageJpeg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace media::detail {

namespace {

// The read position libgif's callback moves through the bytes held in memory; `at` never passes
// the end of `bytes`.
struct GifInput {
    std::string_view bytes;
    size_t at = 0;
};

// libgif's read callback copies up to `length` bytes from the position and returns how many it
// copied. Near the end it copies fewer, so a file cut short gives libgif a short count instead of
// a read past the bytes. A negative length counts as zero.
int readGifBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* input = static_cast<GifInput*>(gif->UserData);
    const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), input->bytes.size() - input->at);
    std::memcpy(out, input->bytes.data() + input->at, count);
    input->at += count;
    return static_cast<int>(count);
}

// Turns a libgif error code into a damaged-file error that carries libgif's own text, or "unknown"
// when libgif has none for the code.
base::Error gifError(int code)
{
    const char* text = GifErrorString(code);
    return damaged(std::string("its image data cannot be decoded (") + (text ? text : "unknown") + ")");
}

// Two bytes with the low byte first: 0x40 then 0x01 gives 320. The caller makes sure both bytes
// lie within `bytes`.
uint64_t littleEndian16(std::string_view bytes, size_t at)
{
    return static_cast<uint64_t>(static_cast<uint8_t>(bytes[at])) | (static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + 1])) << 8);
}

} // namespace

bool looksLikeGif(std::string_view bytes)
{
    return bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a";
}

// The logical screen's width is at bytes 6 and 7, its height at 8 and 9. With fewer than 10 bytes
// the answer is an empty optional (no size yet), not an error.
base::Result<std::optional<DeclaredSize>> gifDeclaredSize(std::string_view bytes)
{
    // The signature, then the logical screen's width and height.
    if (bytes.size() < 10)
        return std::optional<DeclaredSize>();
    return std::optional<DeclaredSize>(DeclaredSize { littleEndian16(bytes, 6), littleEndian16(bytes, 8) });
}

base::Result<void> decodeGifInto(std::string_view bytes, PixelSize size, const PictureDestination& destination, const AssetLimits& limits)
{
    GifInput input { bytes, 0 };
    int error = 0;
    // DGifOpen reads the header and screen descriptor through readGifBytes; the deleter closes the
    // file on every return path.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(DGifOpen(&input, readGifBytes, &error), [](GifFileType* file) {
        int ignored = 0;
        DGifCloseFile(file, &ignored);
    });
    if (!gif)
        return gifError(error);
    const int width = gif->SWidth, height = gif->SHeight;
    // The screen's size is checked before a canvas of width times height words is allocated; a
    // negative side counts as zero.
    if (auto fits = checkPictureSize(static_cast<uint64_t>(std::max(width, 0)), static_cast<uint64_t>(std::max(height, 0)), limits); !fits.ok())
        return fits.error();
    // Stays -1, which no index can equal, unless a graphic control extension before the frame
    // names a transparent colour; a later one overwrites an earlier one.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return gifError(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            return damaged("it holds no frame");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return gifError(gif->Error);
            // block[0] is the sub-block's length, and a graphic control block needs at least four
            // bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control {};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            // The extension's remaining sub-blocks are read and dropped until libgif answers a
            // null block.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return gifError(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return gifError(gif->Error);
        const GifImageDesc& frame = gif->Image;
        // The frame's own colour table is used when it has one, else the screen's global table.
        const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!colours || frame.Width <= 0 || frame.Height <= 0)
            return damaged("its first frame has no colours or no size");
        // The frame is checked as well, since the line buffer is as long as the frame is wide.
        if (auto fits = checkPictureSize(static_cast<uint64_t>(frame.Width), static_cast<uint64_t>(frame.Height), limits); !fits.ok())
            return fits.error();
        // The canvas starts all zero (clear). In put(), frame pixels that fall outside the screen,
        // are transparent, or index past the colour table stay clear. Opaque pixels get alpha 255,
        // so premultiplying leaves them unchanged.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        auto put = [&](int row) {
            const int y = frame.Top + row;
            if (y < 0 || y >= height)
                return;
            for (int column = 0; column < frame.Width; ++column) {
                const int x = frame.Left + column;
                const int index = line[static_cast<size_t>(column)];
                if (x < 0 || x >= width || index == transparent || index >= colours->ColorCount)
                    continue;
                const GifColorType& colour = colours->Colors[index];
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]
                    = 0xFF000000u | (uint32_t { colour.Red } << 16) | (uint32_t { colour.Green } << 8) | colour.Blue;
            }
        };
        // Interlaced rows come every eighth from 0, every eighth from 4, every fourth from 2,
        // then every second from 1.
        constexpr int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
        // Each row is read once, in stored order. For a 10-row interlaced frame: rows 0 and 8,
        // then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = frame.Interlace ? starts[pass] : 0, step = frame.Interlace ? steps[pass] : 1;
            for (int row = start; row < frame.Height; row += step) {
                if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
                    return gifError(gif->Error);
                put(row);
            }
        }
        // Opaque only if the frame covered every screen pixel with a colour; a frame smaller than
        // the screen leaves clear pixels.
        const bool opaque = std::all_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return (pixel >> 24) == 0xFF; });
        // The function returns after the first frame, so no later record is read.
        return deliverPixels(pixels, width, height, opaque, size, destination);
    }
}

} // namespace media::detail
