#include "platform/media/StillImage.h"

#include "platform/media/MediaError.h"

#include "MediaTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace media {
namespace {

// 32 by 32 pixels in four flat quadrants: red, green (0, 160, 0), blue and white, each on whole
// 8-pixel blocks so the coding keeps them flat. Made with ffmpeg's JPEG encoder at its best
// quality, in 4:2:0 and 4:4:4 chroma, and with libjpeg at quality 100 as a progressive JPEG
// (tables between its scans) with a restart marker after every block row.
std::string picture(const std::string& name)
{
    std::ifstream file(LECTORO_TESTS_DIR "/platform/media/pictures/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A one-component (grey) baseline JPEG of one flat 8x8 block, written by hand: every quantiser
// 16, a DC table holding only category 6 and an AC table holding only the end of block, so the
// block's whole data is one byte: DC code 0, the difference +48 (110000), end of block 0. The
// grey is 128 + 48 * 16 / 8 = 224.
std::string greyBlock()
{
    std::string jpeg("\xFF\xD8", 2);
    jpeg += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x10');
    jpeg += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    const std::string oneCodeOfLengthOne = std::string("\x01", 1) + std::string(15, '\0');
    jpeg += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCodeOfLengthOne + std::string("\x06", 1);
    jpeg += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCodeOfLengthOne + std::string("\x00", 1);
    jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    jpeg += std::string("\x60\xFF\xD9", 3);
    return jpeg;
}

// Where a marker's segment starts (at its 0xFF).
size_t markerAt(const std::string& jpeg, unsigned char code)
{
    return jpeg.find(std::string { '\xFF', static_cast<char>(code) });
}

// The frame header set to declare another size.
std::string declaring(std::string jpeg, uint16_t width, uint16_t height)
{
    size_t frame = markerAt(jpeg, 0xC0);
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

struct Rgb {
    int r, g, b;
};

Rgb at(const StillImage& image, int x, int y)
{
    uint32_t pixel
        = image.pixels.at(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x));
    EXPECT_EQ(pixel >> 24, 0xFFu) << "a JPEG's pixel is not opaque";
    return { static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
        static_cast<int>(pixel & 0xFF) };
}

void expectNear(const Rgb& got, const Rgb& expected, const std::string& where)
{
    constexpr int tolerance = 6;
    EXPECT_NEAR(got.r, expected.r, tolerance) << where;
    EXPECT_NEAR(got.g, expected.g, tolerance) << where;
    EXPECT_NEAR(got.b, expected.b, tolerance) << where;
}

TEST(StillImageTest, JpegsDecodeToTheirColoursInEveryChromaLayout)
{
    for (const char* name : { "quadrants-420.jpg", "quadrants-444.jpg", "quadrants-progressive.jpg" }) {
        std::string jpeg = picture(name);
        ASSERT_FALSE(jpeg.empty()) << name;
        // Bytes after the end of the image (some writers leave them) are not the image's.
        for (const std::string& bytes : { jpeg, jpeg + "trailing bytes" }) {
            auto image = decodeJpeg(bytes);
            ASSERT_TRUE(image.ok()) << name << ": " << image.error().description();
            EXPECT_EQ(image->width, 32);
            EXPECT_EQ(image->height, 32);
            ASSERT_EQ(image->pixels.size(), 32u * 32u);
            expectNear(at(*image, 4, 4), { 255, 0, 0 }, std::string(name) + " top left");
            expectNear(at(*image, 27, 4), { 0, 160, 0 }, std::string(name) + " top right");
            expectNear(at(*image, 4, 27), { 0, 0, 255 }, std::string(name) + " bottom left");
            expectNear(at(*image, 27, 27), { 255, 255, 255 }, std::string(name) + " bottom right");
        }
    }
    auto grey = decodeJpeg(greyBlock());
    ASSERT_TRUE(grey.ok()) << grey.error().description();
    EXPECT_EQ(grey->width, 8);
    EXPECT_EQ(grey->height, 8);
    expectNear(at(*grey, 0, 0), { 224, 224, 224 }, "grey, full range");
    expectNear(at(*grey, 7, 7), { 224, 224, 224 }, "grey, full range");
}

TEST(StillImageTest, AJpegDecodesReducedByHalvesKeepingItsColours)
{
    for (const char* name : { "quadrants-420.jpg", "quadrants-progressive.jpg" }) {
        const std::string jpeg = picture(name);
        for (int halvings : { 1, 2, 3 }) {
            auto image = decodeJpeg(jpeg, {}, halvings);
            ASSERT_TRUE(image.ok()) << name << ", " << halvings << ": " << image.error().description();
            const int side = 32 >> halvings;
            ASSERT_EQ(image->width, side);
            ASSERT_EQ(image->height, side);
            const std::string label = std::string(name) + ", " + std::to_string(halvings) + " halvings, ";
            const int near = side / 8, far = side - 1 - side / 8;
            expectNear(at(*image, near, near), { 255, 0, 0 }, label + "top left");
            expectNear(at(*image, far, near), { 0, 160, 0 }, label + "top right");
            expectNear(at(*image, near, far), { 0, 0, 255 }, label + "bottom left");
            expectNear(at(*image, far, far), { 255, 255, 255 }, label + "bottom right");
        }
    }
    // Odd sides round up; more than three halvings are three.
    auto block = decodeJpeg(greyBlock(), {}, 7);
    ASSERT_TRUE(block.ok()) << block.error().description();
    EXPECT_EQ(block->width, 1);
    expectNear(at(*block, 0, 0), { 224, 224, 224 }, "grey at an eighth");

    struct Case {
        int width, height;
        double shownWidth, shownHeight;
        int halvings;
    } cases[] = {
        { 1600, 1200, 1170, 877, 0 }, // shown nearly whole
        { 1600, 1200, 800, 600, 1 }, // exactly half
        { 1600, 1200, 801, 600, 0 }, // a pixel more than half
        { 1600, 1200, 200, 150, 3 }, { 1600, 1200, 10, 10, 3 }, // never past an eighth
        { 1601, 1201, 801, 601, 1 }, // halves round up
        { 240, 160, 720, 480, 0 }, // shown larger
        { 240, 160, 0, 0, 0 }, // not shown in pixels (a PDF)
    };
    for (const auto& c : cases)
        EXPECT_EQ(jpegHalvingsFor(c.width, c.height, c.shownWidth, c.shownHeight), c.halvings)
            << c.width << "x" << c.height << " shown at " << c.shownWidth << "x" << c.shownHeight;
}

TEST(StillImageTest, AFileCutShortDamagedOrTooLargeGivesNoPicture)
{
    const std::string jpeg = picture("quadrants-420.jpg");
    ASSERT_FALSE(jpeg.empty());
    const size_t scan = markerAt(jpeg, 0xDA);
    ASSERT_NE(scan, std::string::npos);
    // A progressive JPEG cut where its second scan begins: the first scan alone would give a
    // coarse picture.
    const std::string progressive = picture("quadrants-progressive.jpg");
    const size_t secondScan = progressive.find(std::string("\xFF\xDA", 2), markerAt(progressive, 0xDA) + 2);
    ASSERT_NE(secondScan, std::string::npos);
    // The last scan (a few bytes of refinement) repeated: a small file that would make the
    // decoder visit the picture hundreds of times.
    const size_t lastScan = progressive.rfind(std::string("\xFF\xDA", 2));
    const std::string manyScans = progressive.substr(0, lastScan) + [&] {
        std::string repeated;
        for (int i = 0; i < 300; ++i)
            repeated += progressive.substr(lastScan, progressive.size() - 2 - lastScan);
        return repeated;
    }() + std::string("\xFF\xD9", 2);
    AssetLimits small;
    small.maxImagePixels = 32 * 31;
    struct Case {
        const char* what;
        std::string bytes;
        AssetLimits limits;
        int64_t code;
        const char* mentions;
    } cases[] = {
        { "nothing", "", {}, errorFileFormatNotRecognized, "not a JPEG" },
        { "a PNG", std::string("\x89PNG\r\n\x1a\n", 8), {}, errorFileFormatNotRecognized, "not a JPEG" },
        { "only the start marker", jpeg.substr(0, 2), {}, errorFileFormatNotRecognized, "not a JPEG" },
        { "cut in a header", jpeg.substr(0, 30), {}, errorFileFailedToParse, "cut short" },
        { "cut in the image data", jpeg.substr(0, scan + 40), {}, errorFileFailedToParse, "cut short" },
        { "a progressive JPEG cut between its scans", progressive.substr(0, secondScan), {},
            errorFileFailedToParse, "cut short" },
        { "cut before its end marker", jpeg.substr(0, jpeg.size() - 2), {}, errorFileFailedToParse,
            "cut short" },
        { "cut inside its end marker", jpeg.substr(0, jpeg.size() - 1), {}, errorFileFailedToParse,
            "cut short" },
        { "a header whose length runs past the file",
            jpeg.substr(0, 4) + std::string("\xFF\xF0", 2) + jpeg.substr(6), {}, errorFileFailedToParse,
            "cut short" },
        { "a segment shorter than its length field",
            jpeg.substr(0, 4) + std::string("\x00\x01", 2) + jpeg.substr(6), {}, errorFileFailedToParse,
            "damaged" },
        { "data where a marker belongs",
            jpeg.substr(0, markerAt(jpeg, 0xDB)) + "x" + jpeg.substr(markerAt(jpeg, 0xDB)), {},
            errorFileFailedToParse, "damaged" },
        { "image data before its frame header", jpeg.substr(0, markerAt(jpeg, 0xC0)) + jpeg.substr(scan), {},
            errorFileFailedToParse, "damaged" },
        { "a second start of image", jpeg.substr(0, scan) + std::string("\xFF\xD8", 2) + jpeg.substr(scan),
            {}, errorFileFailedToParse, "damaged" },
        { "no image data at all", jpeg.substr(0, scan) + std::string("\xFF\xD9", 2), {},
            errorFileFailedToParse, "damaged" },
        { "hundreds of scans", manyScans, {}, errorFileFailedToParse, "scans" },
        { "a frame of no height", declaring(jpeg, 32, 0), {}, errorFileFailedToParse, "no size" },
        { "a frame wider than any picture", declaring(jpeg, 20000, 32), {}, errorFileFailedToParse,
            "maxImageSide" },
        { "more pixels than allowed", jpeg, small, errorFileFailedToParse, "maxImagePixels" },
        { "a frame larger than its data", declaring(jpeg, 64, 64), {}, errorFileFailedToParse, "" },
    };
    for (const auto& c : cases) {
        auto image = decodeJpeg(c.bytes, c.limits);
        ASSERT_FALSE(image.ok()) << c.what << " gave a picture";
        EXPECT_EQ(image.error().code, c.code) << c.what << ": " << image.error().description();
        EXPECT_NE(image.error().localizedDescription().find(c.mentions), std::string::npos)
            << c.what << ": " << image.error().localizedDescription();
    }
}

TEST(StillImageTest, FilesAreReadWithinTheLimitsAndKnownByTheirHeader)
{
    mediatest::TemporaryFolder folder;
    const std::string jpeg = picture("quadrants-444.jpg");
    auto png = [](uint32_t width, uint32_t height) {
        auto u32 = [](uint32_t v) {
            return std::string { char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF),
                char(v & 0xFF) };
        };
        return std::string("\x89PNG\r\n\x1a\n", 8) + u32(13) + "IHDR" + u32(width) + u32(height)
            + std::string(9, '\0');
    };

    auto photo = readStillImage(folder.write("photo.jpg", jpeg));
    ASSERT_TRUE(photo.ok()) << photo.error().description();
    EXPECT_EQ(photo->format, StillImageFormat::Jpeg);
    EXPECT_EQ(photo->width, 32);
    EXPECT_EQ(photo->height, 32);
    EXPECT_EQ(photo->bytes, jpeg);
    // Known by its bytes, not its name.
    auto drawing = readStillImage(folder.write("drawing.jpg", png(640, 480)));
    ASSERT_TRUE(drawing.ok()) << drawing.error().description();
    EXPECT_EQ(drawing->format, StillImageFormat::Png);
    EXPECT_EQ(drawing->width, 640);
    EXPECT_EQ(drawing->height, 480);

    AssetLimits tiny;
    tiny.maxBytesReadPerFile = 100;
    struct Case {
        const char* what;
        std::string path;
        AssetLimits limits;
        int64_t code;
        const char* mentions;
    } cases[] = {
        { "a missing file", folder.path() + "/missing.jpg", {}, urlErrorFileDoesNotExist, "" },
        { "a FIFO", mediatest::makeFifo(folder.path() + "/pipe.jpg"), {}, errorFileFormatNotRecognized,
            "regular file" },
        { "a folder", folder.path(), {}, errorFileFormatNotRecognized, "" },
        { "a file past the byte limit", folder.write("big.jpg", jpeg), tiny, errorFileFailedToParse,
            "maxBytesReadPerFile" },
        { "text", folder.write("notes.jpg", "not a picture"), {}, errorFileFormatNotRecognized, "notes.jpg" },
        { "a PNG too tall", folder.write("tall.png", png(10, 70000)), {}, errorFileFailedToParse,
            "maxImageSide" },
        { "a PNG of too many pixels", folder.write("wide.png", png(16000, 16000)), {}, errorFileFailedToParse,
            "maxImagePixels" },
        { "a PNG cut in its header", folder.write("cut.png", png(10, 10).substr(0, 20)), {},
            errorFileFailedToParse, "cut short" },
        { "a PNG without its header chunk",
            folder.write("odd.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(30, 'x')), {},
            errorFileFailedToParse, "damaged" },
    };
    for (const auto& c : cases) {
        auto file = readStillImage(c.path, c.limits);
        ASSERT_FALSE(file.ok()) << c.what << " was read";
        EXPECT_EQ(file.error().code, c.code) << c.what << ": " << file.error().description();
        EXPECT_NE(file.error().localizedDescription().find(c.mentions), std::string::npos)
            << c.what << ": " << file.error().localizedDescription();
    }
}

} // namespace
} // namespace media
