// Picture files decoded row by row (media::decodeStillImageInto): a PNG at its own size has
// exactly the pixels Cairo's reader gives it, in every colour layout, bit depth and
// interlacing; one held smaller is the mean of the area each pixel covers, as Cairo's filter
// brought the whole picture down before, and an interlaced file gives the same pixels as
// one stored row by row; a PNG cut short or damaged gives no picture.

#include "platform/media/StillImage.h"
#include "platform/print/Canvas.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace print {
namespace {

// What a test PNG holds: its layout as its header says, and each sample from `sample(x, y,
// channel)` (0 to 65535, taken down to the bit depth; for a palette picture, the index).
struct PngKind {
    const char* name;
    int width;
    int height;
    int colourType;
    int depth;
    bool interlaced = false;
    // Palette entries as RGB triples, and a transparent alpha for each of the first ones
    // (tRNS); for grey or RGB pictures, one transparent colour (the samples of `trnsColour`).
    std::vector<png_color> palette = {};
    std::vector<png_byte> trnsAlpha = {};
    bool trnsColour = false;
    std::function<int(int x, int y, int channel)> sample = nullptr;
};

int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

std::string pngOf(const PngKind& kind)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << kind.name << ": the test PNG could not be written";
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp writing, png_bytep data, size_t length) {
            static_cast<std::string*>(png_get_io_ptr(writing))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(kind.width), static_cast<png_uint_32>(kind.height), kind.depth,
        kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!kind.palette.empty())
        png_set_PLTE(png, info, kind.palette.data(), static_cast<int>(kind.palette.size()));
    const int maximum = (1 << kind.depth) - 1;
    png_color_16 transparent {};
    if (kind.trnsColour) {
        transparent.red = static_cast<png_uint_16>(int64_t { kind.sample(0, 0, 0) } * maximum / 65535);
        transparent.green = static_cast<png_uint_16>(int64_t { kind.sample(0, 0, 1) } * maximum / 65535);
        transparent.blue = static_cast<png_uint_16>(int64_t { kind.sample(0, 0, 2) } * maximum / 65535);
        transparent.gray = transparent.red;
    }
    if (!kind.trnsAlpha.empty() || kind.trnsColour)
        png_set_tRNS(png, info, kind.trnsAlpha.empty() ? nullptr : kind.trnsAlpha.data(),
            static_cast<int>(kind.trnsAlpha.size()), kind.trnsColour ? &transparent : nullptr);
    png_write_info(png, info);
    const int channels = channelsOf(kind.colourType);
    const int bitsPerPixel = channels * kind.depth;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(kind.height),
        std::vector<png_byte>((static_cast<size_t>(kind.width) * bitsPerPixel + 7) / 8));
    for (int y = 0; y < kind.height; ++y) {
        auto& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < kind.width; ++x) {
            for (int channel = 0; channel < channels; ++channel) {
                const int raw = kind.sample(x, y, channel);
                const int value = kind.colourType == PNG_COLOR_TYPE_PALETTE ? raw : static_cast<int>(int64_t { raw } * maximum / 65535);
                const size_t bit = (static_cast<size_t>(x) * channels + channel) * kind.depth;
                if (kind.depth == 16) {
                    row[bit / 8] = static_cast<png_byte>(value >> 8);
                    row[bit / 8 + 1] = static_cast<png_byte>(value & 0xFF);
                } else if (kind.depth == 8) {
                    row[bit / 8] = static_cast<png_byte>(value);
                } else {
                    row[bit / 8] |= static_cast<png_byte>(value << (8 - kind.depth - bit % 8));
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    if (kind.interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

struct Pixels {
    int width = 0;
    int height = 0;
    bool opaque = false;
    std::vector<uint32_t> words;
    uint32_t at(int x, int y) const { return words[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

base::Result<Pixels> decoded(const std::string& bytes, media::PixelSize size = {})
{
    auto file = media::inspectStillImage(bytes);
    if (!file.ok())
        return file.error();
    Pixels pixels;
    auto done = media::decodeStillImageInto(file.value(), size, [&](int width, int height, bool opaque, size_t& rowPixels) {
        pixels.width = width;
        pixels.height = height;
        pixels.opaque = opaque;
        pixels.words.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xDEADBEEFu);
        rowPixels = static_cast<size_t>(width);
        return pixels.words.data();
    });
    if (!done.ok())
        return done.error();
    return pixels;
}

using OwnedSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The file as Cairo's own reader decodes it (what pictures were decoded by before).
OwnedSurface cairoRead(const std::string& bytes)
{
    struct Reading {
        const std::string* bytes;
        size_t at = 0;
    } reading { &bytes };
    return OwnedSurface(cairo_image_surface_create_from_png_stream(
                            [](void* closure, unsigned char* into, unsigned int length) {
                                auto* state = static_cast<Reading*>(closure);
                                if (length > state->bytes->size() - state->at)
                                    return CAIRO_STATUS_READ_ERROR;
                                std::memcpy(into, state->bytes->data() + state->at, length);
                                state->at += length;
                                return CAIRO_STATUS_SUCCESS;
                            },
                            &reading),
        &cairo_surface_destroy);
}

uint32_t surfaceWord(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(surface) + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

int channelOf(uint32_t word, int channel) { return static_cast<int>((word >> (8 * channel)) & 0xFF); }

// Samples that change from pixel to pixel in every channel, alpha through 0 and 255.
int busy(int x, int y, int channel)
{
    return ((x * 7919 + y * 104729 + channel * 15485863) % 65536 + 65536) % 65536;
}

std::vector<png_color> rainbow(int count)
{
    std::vector<png_color> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back({ static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 5) });
    return palette;
}

TEST(PictureDecoding, APngAtItsOwnSizeHasThePixelsCairosReaderGives)
{
    auto index = [](int modulo) { return [modulo](int x, int y, int) { return (x + 3 * y) % modulo; }; };
    const std::vector<PngKind> kinds {
        { "RGB", 37, 23, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, false, busy },
        { "RGBA, alpha 0 to 255", 37, 23, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, false, busy },
        { "grey of 1 bit", 29, 11, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, false, busy },
        { "grey of 2 bits", 29, 11, PNG_COLOR_TYPE_GRAY, 2, false, {}, {}, false, busy },
        { "grey of 4 bits", 29, 11, PNG_COLOR_TYPE_GRAY, 4, false, {}, {}, false, busy },
        { "grey", 29, 11, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, false, busy },
        { "grey and alpha", 29, 11, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, false, busy },
        { "grey with a transparent grey", 29, 11, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, true,
            [](int x, int y, int) { return (x + y) % 3 ? 4000 * (x % 9) : 0; } },
        { "RGB with a transparent colour", 29, 11, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, true,
            [](int x, int y, int channel) { return (x * y) % 4 ? busy(x, y, channel) : 0; } },
        { "palette", 31, 17, PNG_COLOR_TYPE_PALETTE, 8, false, rainbow(7), {}, false, index(7) },
        { "palette of 4 bits with transparency", 31, 17, PNG_COLOR_TYPE_PALETTE, 4, false, rainbow(12), { 0, 128, 255, 7 }, false,
            index(12) },
        { "RGB of 16 bits", 23, 19, PNG_COLOR_TYPE_RGB, 16, false, {}, {}, false, busy },
        { "RGBA of 16 bits", 23, 19, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {}, {}, false, busy },
        { "grey and alpha of 16 bits", 23, 19, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}, {}, false, busy },
        { "interlaced RGB", 37, 23, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, false, busy },
        { "interlaced RGBA of 16 bits", 37, 23, PNG_COLOR_TYPE_RGB_ALPHA, 16, true, {}, {}, false, busy },
        { "interlaced palette with transparency", 31, 17, PNG_COLOR_TYPE_PALETTE, 8, true, rainbow(12), { 0, 128, 255, 7 }, false,
            index(12) },
        // Smaller than the first pass's block: some passes hold no pixel at all.
        { "interlaced, 3 by 2", 3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}, {}, false, busy },
        { "one pixel", 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}, {}, false, busy },
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string bytes = pngOf(kind);
        auto ours = decoded(bytes);
        ASSERT_TRUE(ours.ok()) << ours.error().description();
        auto theirs = cairoRead(bytes);
        ASSERT_EQ(cairo_surface_status(theirs.get()), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(ours->width, kind.width);
        ASSERT_EQ(ours->height, kind.height);
        EXPECT_EQ(ours->opaque, cairo_image_surface_get_format(theirs.get()) == CAIRO_FORMAT_RGB24);
        int differing = 0;
        for (int y = 0; y < kind.height; ++y) {
            for (int x = 0; x < kind.width; ++x) {
                // An opaque surface leaves its high byte unused.
                const uint32_t mask = ours->opaque ? 0x00FFFFFFu : 0xFFFFFFFFu;
                if ((ours->at(x, y) & mask) != (surfaceWord(theirs.get(), x, y) & mask) && differing++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << ours->at(x, y) << " against "
                                  << surfaceWord(theirs.get(), x, y);
            }
        }
        if (ours->opaque) {
            for (uint32_t word : ours->words)
                ASSERT_EQ(word >> 24, 0xFFu) << "an opaque picture's pixels are whole";
        }
    }
}

// The old way, for comparison: the whole picture, then Cairo's filter down to the size.
std::vector<uint32_t> cairoReduced(const std::string& bytes, int width, int height)
{
    auto whole = cairoRead(bytes);
    OwnedSurface reduced(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
    cairo_t* cr = cairo_create(reduced.get());
    cairo_scale(cr, double(width) / cairo_image_surface_get_width(whole.get()), double(height) / cairo_image_surface_get_height(whole.get()));
    cairo_set_source_surface(cr, whole.get(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(reduced.get());
    std::vector<uint32_t> words;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            words.push_back(surfaceWord(reduced.get(), x, y));
    }
    return words;
}

TEST(PictureDecoding, APngHeldSmallerIsTheMeanOfWhatEachPixelCoversInterlacedOrNot)
{
    // A smooth picture with a hard edge and a patch of fine lines, partly transparent.
    auto sample = [](int x, int y, int channel) {
        if (channel == 3)
            return x < 40 ? 65535 : 20000 + 400 * (y % 64);
        if (x >= 150 && x < 200 && y >= 20 && y < 70)
            return (x % 2) ? 65535 : 0;
        return channel == 0 ? x * 270 : channel == 1 ? y * 400 : (x > 100 ? 60000 : 5000);
    };
    PngKind stored { "stored", 241, 161, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, false, sample };
    PngKind interlaced = stored;
    interlaced.interlaced = true;
    const std::string plain = pngOf(stored), passes = pngOf(interlaced);
    for (media::PixelSize size : { media::PixelSize { 120, 80 }, { 100, 67 }, { 241, 40 }, { 7, 5 } }) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        auto fromRows = decoded(plain, size);
        auto fromPasses = decoded(passes, size);
        ASSERT_TRUE(fromRows.ok() && fromPasses.ok());
        ASSERT_EQ(fromRows->width, size.width);
        ASSERT_EQ(fromRows->height, size.height);
        EXPECT_FALSE(fromRows->opaque);
        // The passes put every pixel where it stands: the same means, but for the last
        // rounding of sums taken in another order.
        int apart = 0;
        for (size_t i = 0; i < fromRows->words.size(); ++i) {
            for (int channel = 0; channel < 4; ++channel)
                apart = std::max(apart, std::abs(channelOf(fromRows->words[i], channel) - channelOf(fromPasses->words[i], channel)));
        }
        EXPECT_LE(apart, 1) << "an interlaced file gives the pixels of the same file stored row by row";
        // As good as Cairo's filter made it: about the same everywhere, for all the edge and
        // the fine lines.
        const auto old = cairoReduced(plain, size.width, size.height);
        double total = 0;
        int worst = 0;
        for (size_t i = 0; i < old.size(); ++i) {
            for (int channel = 0; channel < 4; ++channel) {
                const int difference = std::abs(channelOf(fromRows->words[i], channel) - channelOf(old[i], channel));
                total += difference;
                worst = std::max(worst, difference);
            }
            ASSERT_LE(channelOf(fromRows->words[i], 0), channelOf(fromRows->words[i], 3)) << "premultiplied";
        }
        EXPECT_LT(total / (old.size() * 4), 3.0);
        EXPECT_LE(worst, 48);
    }

    // Lines one pixel apart average to grey, at whole ratios and a broken one; picking a
    // pixel out of each span would give black or white.
    PngKind lines { "lines", 300, 30, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, false, [](int x, int, int) { return x % 2 ? 65535 : 0; } };
    for (int width : { 150, 75, 50, 37 }) {
        auto grey = decoded(pngOf(lines), { width, 10 });
        ASSERT_TRUE(grey.ok());
        for (uint32_t word : grey->words)
            ASSERT_NEAR(channelOf(word, 1), 128, 6) << width << " wide";
    }
}

TEST(PictureDecoding, APngCutShortOrDamagedGivesNoPicture)
{
    PngKind kind { "whole", 64, 48, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, false, busy };
    const std::string whole = pngOf(kind);
    kind.interlaced = true;
    const std::string interlaced = pngOf(kind);
    const size_t data = whole.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    auto flipped = [](std::string bytes, size_t at) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        { "cut in its image data", whole.substr(0, data + 40) },
        { "cut in an interlaced file's last pass", interlaced.substr(0, interlaced.size() - 30) },
        { "cut before its end chunk", whole.substr(0, whole.size() - 12) },
        { "image data not matching its checksum", flipped(whole, data + 20) },
        { "a header declaring a larger picture than its data holds",
            [&] {
                std::string bytes = whole;
                bytes[19] = 96; // 96 wide for rows of 64; the header's checksum no longer matches either
                return bytes;
            }() },
    };
    for (const auto& c : cases) {
        for (media::PixelSize size : { media::PixelSize {}, media::PixelSize { 16, 12 } }) {
            auto got = decoded(c.bytes, size);
            EXPECT_FALSE(got.ok()) << c.what << " at " << size.width << "x" << size.height;
        }
    }
    // The whole files decode, and a picture of a size past the limits is refused before any
    // pixel is made.
    EXPECT_TRUE(decoded(whole).ok());
    EXPECT_TRUE(decoded(interlaced, { 16, 12 }).ok());
    std::string huge = whole;
    huge[16] = 0x00;
    huge[17] = 0x01; // 65,536 pixels wide
    EXPECT_FALSE(media::inspectStillImage(huge).ok());
}

} // namespace
} // namespace print
