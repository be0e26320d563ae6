#include "PrintTestSupport.h"

#include "platform/print/PngWriter.h"
#include "platform/print/ViewPainter.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace print {
namespace {

// A picture read back where it was written: its colours, transparency included, survive the
// writer's filtering and compression, and rows repeated from the one above stay the same.
TEST(PngWriter, PicturesReadBackWithTheirColoursAndTransparency)
{
    auto root = ui::View::create({ { 0, 0 }, { 40, 30 } });
    auto band = ui::View::create({ { 0, 10 }, { 40, 10 } });
    band->setBackgroundColor(ui::Color::fromRGBA(0.2, 0.4, 0.8, 0.5));
    root->addSubview(band);
    auto dot = ui::View::create({ { 30, 25 }, { 5, 5 } });
    dot->setBackgroundColor(ui::Color::fromRGB255(0xE0, 0x30, 0x10));
    root->addSubview(dot);
    auto path = std::filesystem::temp_directory_path() / ("lectoro-png-" + std::to_string(::getpid()) + ".png");
    struct Case {
        const char* name;
        std::optional<ui::Color> background;
    };
    for (const Case& check : { Case { "transparent", std::nullopt }, Case { "opaque", ui::Color::white() } }) {
        SCOPED_TRACE(check.name);
        ImageOptions options;
        options.scale = 2;
        options.background = check.background;
        ASSERT_TRUE(writePNG(*root, path.string(), options));
        printtest::PngImage picture(path.string());
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(picture.width(), 80);
        EXPECT_EQ(picture.height(), 60);
        auto near = [](const ui::Color& a, const ui::Color& b) {
            return std::abs(a.redComponent() - b.redComponent()) < 0.02 && std::abs(a.greenComponent() - b.greenComponent()) < 0.02
                && std::abs(a.blueComponent() - b.blueComponent()) < 0.02 && std::abs(a.alpha() - b.alpha()) < 0.02;
        };
        ui::Color bandColour = check.background ? ui::Color::fromRGBA(0.6, 0.7, 0.9, 1) : ui::Color::fromRGBA(0.2, 0.4, 0.8, 0.5);
        for (int y : { 20, 30, 39 })
            EXPECT_TRUE(near(picture.pixel(40, y), bandColour)) << "row " << y << ": " << picture.pixel(40, y).toDebugString();
        EXPECT_TRUE(near(picture.pixel(65, 55), ui::Color::fromRGB255(0xE0, 0x30, 0x10)));
        EXPECT_TRUE(near(picture.pixel(10, 5), check.background.value_or(ui::Color::clear())))
            << picture.pixel(10, 5).toDebugString();
    }
    std::filesystem::remove(path);
}

// A PNG as libpng reads it with every chunk's checksum checked, to the end chunk: 8-bit rows
// of RGB or RGBA as the file says.
struct DecodedPng {
    std::string error;
    int width = 0;
    int height = 0;
    bool withAlpha = false;
    std::vector<std::vector<uint8_t>> rows;
};

DecodedPng readStrictly(const std::string& path)
{
    DecodedPng decoded;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        decoded.error = "no file";
        return decoded;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoded.error,
        [](png_structp failing, png_const_charp message) {
            *static_cast<std::string*>(png_get_error_ptr(failing)) = message;
            png_longjmp(failing, 1);
        },
        nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &end);
        if (decoded.error.empty())
            decoded.error = "unreadable";
        return decoded;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    decoded.width = static_cast<int>(png_get_image_width(png, info));
    decoded.height = static_cast<int>(png_get_image_height(png, info));
    decoded.withAlpha = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA;
    decoded.rows.assign(decoded.height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    std::vector<png_bytep> rows;
    for (auto& row : decoded.rows)
        rows.push_back(row.data());
    png_read_image(png, rows.data());
    png_read_end(png, end);
    png_destroy_read_struct(&png, &info, &end);
    return decoded;
}

// Pixels written straight from memory as a painted surface holds them (premultiplied) come
// back the same through an independent reader: every pixel, opaque pictures as RGB and
// others as RGBA. The picture mixes noise (enough compressed data for several IDAT chunks),
// rows repeated from the one above, and long runs of one value. The writer starts every
// picture as RGB and goes back to RGBA at the first pixel that is not opaque, wherever it
// is: in the last row, or in the first row only, where a transparent black pixel is the
// same as the nothing above it and the rows that repeat it below are never looked at.
TEST(PngWriter, EveryPixelSurvivesAStrictReader)
{
    struct Case {
        const char* name;
        int width;
        int height;
        bool opaque; // noise of opaque colours, or of every alpha
        bool translucentInLastRow;
        bool transparentInFirstRow;
    };
    auto path = std::filesystem::temp_directory_path() / ("lectoro-png-strict-" + std::to_string(::getpid()) + ".png");
    // Pictures of a million pixels and more are deflated in two parts at once, joined in one
    // stream: the same cases again at that size.
    for (const Case& check : {
             Case { "opaque", 300, 400, true, false, false },
             Case { "with transparency", 300, 400, false, false, false },
             Case { "opaque but for one pixel of the last row", 301, 400, true, true, false },
             Case { "opaque but for the first row's transparent black, repeated below", 302, 400, true, false, true },
             Case { "large, opaque", 1030, 1024, true, false, false },
             Case { "large, with transparency (the lower part begins with a repeated row)", 1030, 1028, false, false, false },
             Case { "large, opaque but for one pixel of the last row", 1031, 1024, true, true, false },
             Case { "large, opaque but for the first row's transparent black", 1032, 1024, true, false, true },
         }) {
        SCOPED_TRACE(check.name);
        const int width = check.width;
        const int height = check.height;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        for (int y = 0; y < height; ++y) {
            uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
            if (y % 7 == 3) {
                std::memcpy(row, row - width, width * sizeof(uint32_t));
                continue;
            }
            for (int x = 0; x < width; ++x) {
                uint32_t random = next() >> 8;
                uint32_t alpha = check.opaque ? 255 : std::array<uint32_t, 4> { 0, 255, 128, random & 0xFF }[(random >> 8) & 3];
                if (x > width / 2 && y % 2 == 0)
                    random = 0x00402010; // a run of one colour across half the row
                auto premultiplied = [&](uint32_t channel) { return (channel * alpha + 127) / 255; };
                row[x] = alpha << 24 | premultiplied((random >> 16) & 0xFF) << 16 | premultiplied((random >> 8) & 0xFF) << 8
                    | premultiplied(random & 0xFF);
            }
        }
        if (check.translucentInLastRow)
            pixels[pixels.size() - 2] = 0x80402010;
        if (check.transparentInFirstRow) {
            // A stretch down the whole picture that starts and ends on a multiple of 64
            // pixels: it holds whole any group of pixels the writer looks at at once, and
            // none straddles its ends.
            for (int y = 0; y < height; ++y)
                std::fill_n(pixels.begin() + static_cast<size_t>(y) * width + 64, 64, 0u);
        }
        const bool opaque = check.opaque && !check.translucentInLastRow && !check.transparentInFirstRow;
        ASSERT_TRUE(detail::writePremultipliedARGB(
            reinterpret_cast<const uint8_t*>(pixels.data()), width, height, width * 4, path.string()));
        DecodedPng decoded = readStrictly(path.string());
        ASSERT_EQ(decoded.error, "");
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.withAlpha, !opaque);
        const int channels = opaque ? 3 : 4;
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* read = decoded.rows[y].data() + x * channels;
                uint32_t alpha = opaque ? 255 : read[3];
                // Premultiplied again, the colour read is the one painted.
                auto again = [&](uint8_t channel) { return (channel * alpha + 127) / 255; };
                uint32_t pixel = alpha << 24 | again(read[0]) << 16 | again(read[1]) << 8 | again(read[2]);
                if (pixel != pixels[static_cast<size_t>(y) * width + x] && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixel << " read, "
                                  << pixels[static_cast<size_t>(y) * width + x] << " painted";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    std::filesystem::remove(path);
}

// A picture written a band of rows at a time reads back as the same pixels, whatever the
// bands' sizes: a band's first row is filtered by the last row of the band before, which is
// gone from memory by then (each band comes in the same buffer). A pixel that is not opaque,
// a row past the picture's height and a picture ended short are refused.
TEST(PngWriter, AnOpaquePictureWrittenInBandsReadsBackTheSame)
{
    auto path = std::filesystem::temp_directory_path() / ("lectoro-png-bands-" + std::to_string(::getpid()) + ".png");
    const int width = 70;
    const int height = 300;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    uint32_t seed = 777;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
        // Rows repeated from the one above, across band ends too, and rows of noise.
        if (y % 5 == 0 && y > 0) {
            std::memcpy(row, row - width, width * sizeof(uint32_t));
            continue;
        }
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
    }
    struct Case {
        const char* name;
        std::vector<int> bands;
    };
    for (const Case& check : { Case { "one band", { 300 } }, Case { "even bands", { 100, 100, 100 } },
             Case { "a row at a time, then the rest", { 1, 1, 1, 297 } }, Case { "uneven", { 128, 127, 45 } } }) {
        SCOPED_TRACE(check.name);
        std::vector<uint32_t> buffer;
        detail::OpaquePngStream stream(width, height, path.string());
        int top = 0;
        for (int rows : check.bands) {
            // Each band in a buffer of its own, freed before the next: nothing of the band
            // before can be read from where it was.
            buffer.assign(pixels.begin() + static_cast<ptrdiff_t>(top) * width,
                pixels.begin() + static_cast<ptrdiff_t>(top + rows) * width);
            ASSERT_TRUE(stream.add(reinterpret_cast<const uint8_t*>(buffer.data()), width * 4, rows));
            std::fill(buffer.begin(), buffer.end(), 0u);
            top += rows;
        }
        ASSERT_TRUE(stream.finish());
        DecodedPng decoded = readStrictly(path.string());
        ASSERT_EQ(decoded.error, "");
        ASSERT_EQ(decoded.height, height);
        EXPECT_FALSE(decoded.withAlpha);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* read = decoded.rows[y].data() + x * 3;
                const uint32_t pixel = 0xFF000000u | uint32_t { read[0] } << 16 | uint32_t { read[1] } << 8 | read[2];
                if (pixel != pixels[static_cast<size_t>(y) * width + x] && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    auto rowsFrom = [&](int y) { return reinterpret_cast<const uint8_t*>(pixels.data() + static_cast<size_t>(y) * width); };
    {
        SCOPED_TRACE("a translucent pixel in the second band");
        std::vector<uint32_t> translucent(pixels.begin() + 100 * width, pixels.begin() + 200 * width);
        translucent[50 * width + 3] = 0x80402010;
        detail::OpaquePngStream stream(width, height, path.string());
        ASSERT_TRUE(stream.add(rowsFrom(0), width * 4, 100));
        EXPECT_FALSE(stream.add(reinterpret_cast<const uint8_t*>(translucent.data()), width * 4, 100));
        EXPECT_FALSE(stream.add(rowsFrom(200), width * 4, 100));
        EXPECT_FALSE(stream.finish());
    }
    {
        SCOPED_TRACE("more rows than the picture has, or fewer");
        detail::OpaquePngStream stream(width, height, path.string());
        ASSERT_TRUE(stream.add(rowsFrom(0), width * 4, 200));
        EXPECT_FALSE(stream.add(rowsFrom(200), width * 4, 101));
        EXPECT_FALSE(stream.finish());
    }
    {
        SCOPED_TRACE("a file that cannot be made");
        detail::OpaquePngStream stream(width, height,
            (std::filesystem::temp_directory_path() / "lectoro-no-such-folder" / "bands.png").string());
        EXPECT_FALSE(stream.add(rowsFrom(0), width * 4, height));
        EXPECT_FALSE(stream.finish());
    }
    std::filesystem::remove(path);
}

TEST(PngWriter, AFileThatCannotBeMadeIsAnError)
{
    const uint32_t pixel = 0xFF336699;
    auto written = detail::writePremultipliedARGB(reinterpret_cast<const uint8_t*>(&pixel), 1, 1, 4,
        (std::filesystem::temp_directory_path() / "lectoro-no-such-folder" / "picture.png").string());
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().localizedDescription().find("picture.png"), std::string::npos);
}

} // namespace
} // namespace print
