// PNGs decoded by libpng a row at a time, into the destination at the picture's own size or
// taken down by area as the rows come (StillImageRows.h). The pixels are those Cairo's own
// PNG reader gives, so a picture shown at its size looks as it always did.

#include "platform/media/StillImageRows.h"

#include "platform/media/MediaError.h"
#include "platform/media/StillImageJpeg.h"

#include <csetjmp>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <png.h>

namespace media::detail {

namespace {

// libpng reports an error by calling our handler, which must not return: it keeps the message
// and jumps back to the one setjmp of pngGuarded() below, over libpng's frames only. A warning
// (a damaged ancillary chunk, a checksum that does not match, data past what the header
// promises) stops the decoding too: Cairo's reader refuses such a file, and a damaged picture
// gives an error, never part of one.
struct PngState {
    std::jmp_buf jump;
    std::string message;
    std::string_view bytes;
    size_t at = 0;
};

[[noreturn]] void stopPng(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->message = message ? message : "";
    std::longjmp(state->jump, 1);
}

void readPngBytes(png_structp png, png_bytep out, size_t length)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (length > state->bytes.size() - state->at)
        png_error(png, "the file ends before its image does");
    std::memcpy(out, state->bytes.data() + state->at, length);
    state->at += length;
}

// Runs one libpng call: false when it stopped (the message in `state`). Between the setjmp and
// any longjmp there are only libpng's frames and the step's, which holds nothing.
template <class Step> bool pngGuarded(PngState& state, const Step& step)
{
    if (setjmp(state.jump))
        return false;
    step();
    return true;
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngState state;

    PngReader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, stopPng, stopPng);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    base::Error failure() const
    {
        return mediaError(errorFileFailedToParse, "The picture is damaged: its image data cannot be decoded (" + state.message + ")");
    }
};

// 8-bit RGBA (or RGB and a filler) bytes, in place, into Cairo's words: premultiplied as Cairo
// premultiplies, alpha 255 where the picture has none.
void convertPngRow(uint32_t* row, int count, bool opaque)
{
    auto* bytes = reinterpret_cast<const uint8_t*>(row);
    for (int x = 0; x < count; ++x) {
        const uint32_t red = bytes[4 * x], green = bytes[4 * x + 1], blue = bytes[4 * x + 2];
        const uint32_t alpha = opaque ? 0xFF : bytes[4 * x + 3];
        uint32_t pixel = 0;
        if (alpha == 0xFF) {
            pixel = 0xFF000000u | (red << 16) | (green << 8) | blue;
        } else if (alpha != 0) {
            auto times = [alpha](uint32_t colour) {
                const uint32_t product = alpha * colour + 0x80;
                return (product + (product >> 8)) >> 8;
            };
            pixel = (alpha << 24) | (times(red) << 16) | (times(green) << 8) | times(blue);
        }
        row[x] = pixel;
    }
}

} // namespace

base::Result<void> decodePngInto(
    std::string_view bytes, PixelSize size, const PictureDestination& destination, const AssetLimits&)
{
    PngReader reader;
    if (!reader.png || !reader.info)
        return mediaError(errorUnknown, "No memory to decode the picture");
    png_structp png = reader.png;
    png_infop info = reader.info;
    reader.state.bytes = bytes;
    png_set_read_fn(png, &reader.state, readPngBytes);
    if (!pngGuarded(reader.state, [&] { png_read_info(png, info); }))
        return reader.failure();
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // The transformations Cairo's reader asks for: every picture as 8-bit RGBA (or RGB and a
    // filler), the gamma as stored.
    if (!pngGuarded(reader.state, [&] {
            if (depth == 16)
                png_set_strip_16(png);
            if (colourType == PNG_COLOR_TYPE_PALETTE)
                png_set_palette_to_rgb(png);
            if (colourType == PNG_COLOR_TYPE_GRAY)
                png_set_expand_gray_1_2_4_to_8(png);
            if (png_get_valid(png, info, PNG_INFO_tRNS))
                png_set_tRNS_to_alpha(png);
            if (depth < 8)
                png_set_packing(png);
            if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
                png_set_gray_to_rgb(png);
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            png_read_update_info(png, info);
        }))
        return reader.failure();
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (w <= 0 || h <= 0 || png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return damaged("its header reads differently");
    if (size.width <= 0 || size.height <= 0 || size.width > w || size.height > h)
        size = { w, h };
    const bool whole = size.width == w && size.height == h;
    const bool opaque = !hasAlpha;
    auto target = orientedRowsFrom(
        [&](int shownWidth, int shownHeight, size_t& rowPixels) { return destination(shownWidth, shownHeight, opaque, rowPixels); },
        base::PictureOrientation::Up, size.width, size.height);
    if (!target.ok())
        return target.error();
    OrientedRows& out = target.value();
    std::optional<AreaReduction> reduction;
    if (!whole)
        reduction.emplace(w, h, size.width, size.height, out, interlace != PNG_INTERLACE_NONE);

    if (interlace == PNG_INTERLACE_NONE) {
        RowSink& rows = reduction ? static_cast<RowSink&>(*reduction) : out;
        for (int y = 0; y < h; ++y) {
            auto* row = rows.row(y);
            if (!pngGuarded(reader.state, [&] { png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr); }))
                return reader.failure();
            convertPngRow(row, w, opaque);
            rows.finish(y);
        }
    } else {
        // Without libpng's own interlace handling (which keeps the whole picture between
        // passes) each pass comes as the small picture of its own pixels, put where they
        // stand.
        std::vector<uint32_t> passRow(static_cast<size_t>(w));
        for (int pass = 0; pass < 7; ++pass) {
            const int columns = static_cast<int>(PNG_PASS_COLS(width, pass));
            const int passRows = static_cast<int>(PNG_PASS_ROWS(height, pass));
            if (columns == 0 || passRows == 0)
                continue;
            const int x0 = static_cast<int>(PNG_PASS_START_COL(pass));
            const int step = 1 << PNG_PASS_COL_SHIFT(pass);
            for (int index = 0; index < passRows; ++index) {
                const int y = static_cast<int>(PNG_PASS_START_ROW(pass)) + (index << PNG_PASS_ROW_SHIFT(pass));
                if (!pngGuarded(reader.state, [&] { png_read_row(png, reinterpret_cast<png_bytep>(passRow.data()), nullptr); }))
                    return reader.failure();
                convertPngRow(passRow.data(), columns, opaque);
                if (reduction) {
                    reduction->add(y, x0, step, passRow.data(), columns);
                    continue;
                }
                uint32_t* row = out.row(y);
                for (int i = 0; i < columns; ++i)
                    row[x0 + i * step] = passRow[static_cast<size_t>(i)];
            }
        }
        if (reduction)
            reduction->flush();
    }
    // Up to the end chunk, every checksum checked: a file cut short or damaged after its image
    // data is refused as Cairo's reader refuses it.
    if (!pngGuarded(reader.state, [&] { png_read_end(png, nullptr); }))
        return reader.failure();
    return {};
}

} // namespace media::detail
