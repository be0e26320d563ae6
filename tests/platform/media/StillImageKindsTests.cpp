// GIFs (their first frame), WebPs (still and animated), data: URLs and drawings that give only
// a viewBox: read, sized and decoded as every other picture is, within the same limits.
//
// The GIF and WebP files under pictures/ were written with libgif's and libwebp's encoders:
// band.gif is 8 by 6, red (200, 40, 40) with a white band on rows 2 and 3, its first two
// pixels its transparent colour, then a second frame all white; green.webp is 8 by 6 of
// (40, 160, 60), lossless; blue-then-white.webp is an animation of an 8 by 6 frame of
// (40, 60, 200) then one of white.

#include "platform/media/StillImage.h"

#include "platform/base/Strings.h"
#include "platform/media/MediaError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace media {
namespace {

// Reads a picture under the tests' source tree into a string of raw bytes. A file that cannot be
// opened gives an empty string, so the failure shows when the bytes are inspected.
std::string kindsPicture(const std::string& name)
{
    std::ifstream file(LECTORO_TESTS_DIR "/platform/media/pictures/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

struct DecodedKind {
    int width = 0, height = 0;
    bool opaque = false;
    std::vector<uint32_t> pixels;
    // Pixels are stored row by row, so (x, y) is at y × width + x.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

base::Result<DecodedKind> decodeKind(const StillImageFile& file, PixelSize size = {})
{
    DecodedKind decoded;
    // The decoder calls back once it knows the output size. The callback sizes the buffer, hands
    // back where to write, and sets the row stride in pixels to the width.
    auto done = decodeStillImageInto(file, size, [&](int width, int height, bool opaque, size_t& rowPixels) {
        decoded.width = width;
        decoded.height = height;
        decoded.opaque = opaque;
        // Filled with a non-zero marker, so a pixel the decoder never writes cannot pass for the
        // clear 0 the GIF test expects.
        decoded.pixels.assign(static_cast<size_t>(width * height), 0xDEADBEEF);
        rowPixels = static_cast<size_t>(width);
        return decoded.pixels.data();
    });
    if (!done.ok())
        return done.error();
    return decoded;
}

uint32_t opaqueColour(int red, int green, int blue)
{
    // Packs a colour as alpha, red, green, blue from the high byte down, with alpha full. A clear
    // pixel compares as 0.
    return 0xFF000000u | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

TEST(StillImageKinds, AGifShowsItsFirstFrameWithItsTransparentColourClear)
{
    auto file = inspectStillImage(kindsPicture("band.gif"));
    ASSERT_TRUE(file.ok()) << file.error().description();
    EXPECT_EQ(file->format, StillImageFormat::Gif);
    EXPECT_EQ(file->width, 8);
    EXPECT_EQ(file->height, 6);
    auto whole = decodeKind(file.value());
    ASSERT_TRUE(whole.ok()) << whole.error().description();
    ASSERT_EQ(whole->width, 8);
    EXPECT_FALSE(whole->opaque) << "two pixels are clear";
    // The transparent colour decodes to all zero, not to a colour with alpha 0.
    EXPECT_EQ(whole->at(0, 0), 0u);
    EXPECT_EQ(whole->at(5, 0), opaqueColour(200, 40, 40)) << "the first frame, not the white second";
    EXPECT_EQ(whole->at(5, 2), opaqueColour(255, 255, 255));
    EXPECT_EQ(whole->at(7, 5), opaqueColour(200, 40, 40));
    // Held at half its size, each pixel is the mean of the four it covers.
    auto half = decodeKind(file.value(), { 4, 3 });
    ASSERT_TRUE(half.ok()) << half.error().description();
    ASSERT_EQ(half->width, 4);
    // At 4 by 3, pixel (3, 2) covers source columns 6–7 on rows 4–5. All four are red, so their
    // mean is red.
    EXPECT_EQ(half->at(3, 2), opaqueColour(200, 40, 40));
}

TEST(StillImageKinds, AWebpStillOrAnimatedShowsItsPixels)
{
    struct Case {
        const char* name;
        uint32_t colour;
    } cases[] = {
        { "green.webp", opaqueColour(40, 160, 60) },
        { "blue-then-white.webp", opaqueColour(40, 60, 200) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = inspectStillImage(kindsPicture(c.name));
        ASSERT_TRUE(file.ok()) << file.error().description();
        EXPECT_EQ(file->format, StillImageFormat::Webp);
        EXPECT_EQ(file->width, 8);
        EXPECT_EQ(file->height, 6);
        // An empty PixelSize means the file's own size, which is why 8 is the expected width when
        // no size is asked for.
        for (PixelSize size : { PixelSize {}, PixelSize { 4, 3 } }) {
            auto decoded = decodeKind(file.value(), size);
            ASSERT_TRUE(decoded.ok()) << decoded.error().description();
            EXPECT_EQ(decoded->width, size.width ? size.width : 8);
            EXPECT_TRUE(decoded->opaque);
            // The animated file must give its first frame's blue, not the white of the frame after
            // it.
            EXPECT_EQ(decoded->at(1, 1), c.colour);
            EXPECT_EQ(decoded->at(decoded->width - 1, decoded->height - 1), c.colour);
        }
    }
}

TEST(StillImageKinds, AGifOrWebpCutShortDamagedOrPastTheLimitsIsRefused)
{
    const std::string gif = kindsPicture("band.gif"), webp = kindsPicture("green.webp"), animated = kindsPicture("blue-then-white.webp");
    // A limit of 7 is just below the pictures' 8-pixel width.
    AssetLimits small;
    small.maxImageSide = 7;
    struct Case {
        const char* what;
        std::string bytes;
        AssetLimits limits;
        bool headerPasses;
    } cases[] = {
        { "a GIF's header cut short", gif.substr(0, 8), {}, false },
        { "a GIF cut inside its first frame", gif.substr(0, 50), {}, true },
        { "a GIF without a frame", gif.substr(0, 25) + ";", {}, true },
        { "a GIF wider than the limit", gif, small, false },
        { "a WebP cut short", webp.substr(0, webp.size() - 6), {}, true },
        { "a WebP wider than the limit", webp, small, false },
        { "an animated WebP cut in its first frame", animated.substr(0, 70), {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = inspectStillImage(c.bytes, c.limits);
        // Some damage is caught when the header is read. The rest passes inspection and is then
        // refused by decoding with errorFileFailedToParse.
        if (!c.headerPasses) {
            EXPECT_FALSE(file.ok());
            continue;
        }
        ASSERT_TRUE(file.ok()) << file.error().description();
        auto decoded = decodeKind(file.value());
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().code, errorFileFailedToParse);
    }
    // A GIF whose screen declares a side past the limit is refused before a pixel is kept.
    std::string huge = gif;
    // The two bytes after the six-byte GIF signature hold the screen width, little-endian, so this
    // declares a width of 65535.
    huge[6] = '\xFF';
    huge[7] = '\xFF';
    auto file = inspectStillImage(huge);
    ASSERT_FALSE(file.ok());
    // The refusal names the limit it broke.
    EXPECT_NE(file.error().localizedDescription().find("maxImageSide"), std::string::npos);
}

TEST(StillImageKinds, ADataUrlHoldsAPictureWithinTheByteLimit)
{
    const std::string gif = kindsPicture("band.gif");
    const std::vector<uint8_t> gifBytes(gif.begin(), gif.end());
    // Each case below must give back exactly the GIF's bytes, sniffed as a GIF.
    const std::string base64 = base::base64Encode(gifBytes);
    AssetLimits few;
    few.maxBytesReadPerFile = 40;
    struct Case {
        const char* what;
        std::string url;
        AssetLimits limits;
        bool drawn;
    } cases[] = {
        { "base64", "data:image/gif;base64," + base64, {}, true },
        { "base64 in upper case, lines broken, spaces before", "  DATA:image/gif;charset=x; BASE64 ," + base64.substr(0, 20) + "\n"
            + base64.substr(20), {}, true },
        { "percent-encoded bytes", "data:image/gif," + base::percentEncode(gif), {}, true },
        { "a type that says otherwise is not believed", "data:image/png;base64," + base64, {}, true },
        { "no comma", "data:image/gif;base64", {}, false },
        { "base64 that does not decode", "data:image/gif;base64,R0l*GODlh", {}, false },
        { "more bytes than a file may hold", "data:image/gif;base64," + base64, few, false },
        { "bytes that are no picture", "data:text/plain,hello", {}, false },
        { "no data: URL", "image.gif", {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = readStillImageDataUrl(c.url, c.limits);
        EXPECT_EQ(file.ok(), c.drawn) << (file.ok() ? "" : file.error().description());
        if (file.ok()) {
            EXPECT_EQ(file->format, StillImageFormat::Gif);
            EXPECT_EQ(file->bytes, gif);
        }
    }
}

TEST(StillImageKinds, ADrawingWithOnlyAViewBoxHasAShapeNeverRefusedForItsNumbers)
{
    auto drawing = [](const std::string& attributes) {
        // A small SVG whose root carries the given attributes. Its size has to come from width,
        // height or viewBox.
        return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + attributes + R"(><rect width="10" height="10"/></svg>)";
    };
    struct Case {
        const char* what;
        std::string bytes;
        int width;
        int height;
        bool shapeOnly;
    } cases[] = {
        { "a viewBox within the limits keeps its numbers", drawing(R"(viewBox="0 0 400 200")"), 400, 200, true },
        // 46296 by 40689 scaled to the pixels a picture may hold (maxImagePixels), in its shape.
        { "a viewBox past the limits is scaled into them", drawing(R"(viewBox="0 0 46296 40689")"), 6178, 5430, true },
        { "percentages give the viewBox its say", drawing(R"(width="100%" viewBox="0 0 46296 40689")"), 6178, 5430, true },
        { "a written size is a size", drawing(R"(width="300" viewBox="0 0 46296 40689")"), 300, 264, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = inspectStillImage(c.bytes);
        ASSERT_TRUE(file.ok()) << file.error().description();
        // A pixel either way is allowed for rounding when the scaled sides are worked out.
        EXPECT_NEAR(file->width, c.width, 1);
        EXPECT_NEAR(file->height, c.height, 1);
        EXPECT_EQ(file->shapeOnly, c.shapeOnly);
        // Widened to 64 bits before multiplying, so two large sides cannot overflow int.
        EXPECT_LE(int64_t { file->width } * file->height, AssetLimits {}.maxImagePixels);
    }
}

} // namespace
} // namespace media
