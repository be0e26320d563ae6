#include "platform/media/StillImage.h"

#include "platform/media/MediaError.h"
#include "platform/ui/Image.h"

#include "MediaTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <zlib.h>

#include <fstream>
#include <iterator>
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

// A JPEG of flat 8x8 blocks written by hand, as greyBlock() is, with `components` components
// sampled alike and one byte of data a block: every quantiser 16, a DC table holding only
// category 6, an AC table holding only the end of block, so a block's byte is 0, six bits of
// DC difference, 0. A component's level is 128 + 2 * its DC (in 8 bits; in 12 bits the same
// level scaled by 16). `blocks` go in scan order: block by block, each block's components in turn.
std::string handMadeJpeg(int widthInBlocks, int heightInBlocks, int components, const std::string& blocks,
    const std::string& segments = "", int bits = 8)
{
    auto u16 = [](int v) { return std::string { char(v >> 8), char(v & 0xFF) }; };
    auto segment = [&](int code, const std::string& body) {
        return std::string { '\xFF', char(code) } + u16(static_cast<int>(body.size()) + 2) + body;
    };
    std::string jpeg("\xFF\xD8", 2);
    jpeg += segments;
    if (bits == 8)
        jpeg += segment(0xDB, std::string(1, '\0') + std::string(64, '\x10'));
    else {
        std::string table(1, '\x10');
        for (int i = 0; i < 64; ++i)
            table += u16(16);
        jpeg += segment(0xDB, table);
    }
    std::string frame = std::string(1, char(bits)) + u16(heightInBlocks * 8) + u16(widthInBlocks * 8) + char(components);
    for (int c = 1; c <= components; ++c)
        frame += std::string { char(c), '\x11', '\0' };
    jpeg += segment(bits == 8 ? 0xC0 : 0xC1, frame);
    const std::string oneCodeOfLengthOne = std::string("\x01", 1) + std::string(15, '\0');
    jpeg += segment(0xC4, std::string(1, '\0') + oneCodeOfLengthOne + "\x06");
    jpeg += segment(0xC4, std::string("\x10", 1) + oneCodeOfLengthOne + std::string(1, '\0'));
    std::string scan(1, char(components));
    for (int c = 1; c <= components; ++c)
        scan += std::string { char(c), '\0' };
    jpeg += segment(0xDA, scan + std::string("\x00\x3F\x00", 3));
    return jpeg + blocks + std::string("\xFF\xD9", 2);
}

// 24 by 16 pixels of six grey blocks whose corners differ: 208 and 58 along the top, 178 and
// 142 along the bottom (DC differences +40, -40, -35, +60, -50, +32).
std::string sixGreyBlocks(const std::string& segments = "")
{
    return handMadeJpeg(3, 2, 1, std::string("\x50\x2E\x38\x78\x1A\x40", 6), segments);
}

// An APP1 segment holding an Exif block whose first directory has the orientation tag.
std::string exifSegment(int orientation, bool bigEndian = true)
{
    auto u16 = [&](int v) {
        return bigEndian ? std::string { char(v >> 8), char(v & 0xFF) } : std::string { char(v & 0xFF), char(v >> 8) };
    };
    auto u32 = [&](uint32_t v) { return bigEndian ? u16(int(v >> 16)) + u16(int(v & 0xFFFF)) : u16(int(v & 0xFFFF)) + u16(int(v >> 16)); };
    std::string tiff = (bigEndian ? std::string("MM") : std::string("II")) + u16(42) + u32(8);
    tiff += u16(1) + u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
    std::string body = std::string("Exif\0\0", 6) + tiff;
    const int length = static_cast<int>(body.size()) + 2;
    return std::string("\xFF\xE1", 2) + std::string { char(length >> 8), char(length & 0xFF) } + body;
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
    auto withScans = [&](int repeats) {
        std::string repeated;
        for (int i = 0; i < repeats; ++i)
            repeated += progressive.substr(lastScan, progressive.size() - 2 - lastScan);
        return progressive.substr(0, lastScan) + repeated + std::string("\xFF\xD9", 2);
    };
    const std::string manyScans = withScans(300);
    // Its decoder keeps every coefficient of the picture until the last scan: 6 KB for this
    // 32x32 picture, past a budget of 32x32 pixels (4 KB).
    AssetLimits fewPixels;
    fewPixels.maxImagePixels = 32 * 32;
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
        { "a hundred scans", withScans(100), {}, errorFileFailedToParse, "scans" },
        { "a progressive picture whose coefficients pass the pixel budget", progressive, fewPixels,
            errorFileFailedToParse, "progressive" },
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

TEST(StillImageTest, AProbeTellsWhatTheWholeReadTellsFromTheHeaderAlone)
{
    mediatest::TemporaryFolder folder;
    const std::string jpeg = picture("quadrants-444.jpg");
    // Two large application segments before the frame header, as a camera's Exif and
    // thumbnail put there: the probe reads on until it finds the size.
    std::string padded = jpeg.substr(0, 2);
    for (int segment = 0; segment < 2; ++segment)
        padded += std::string("\xFF\xE2\xFF\xFF", 4) + std::string(0xFFFF - 2, 'x');
    padded += jpeg.substr(2);
    folder.write("photo.jpg", padded);
    folder.write("cut.jpg", padded.substr(0, 70000));
    folder.write("notes.png", "not a picture");
    mediatest::TemporaryFolder outside;
    const std::string away = outside.write("away.jpg", jpeg);
    std::filesystem::create_symlink(away, folder.path() + "/link.jpg");

    auto probed = probeStillImageInFolder(folder.path(), "photo.jpg");
    auto read = readStillImageInFolder(folder.path(), "photo.jpg");
    ASSERT_TRUE(probed.ok()) << probed.error().description();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(probed->format, read->format);
    EXPECT_EQ(probed->width, read->width);
    EXPECT_EQ(probed->height, read->height);
    EXPECT_TRUE(probed->bytes.empty());

    struct Case {
        const char* name;
        int64_t code;
        const char* mentions;
    } cases[] = {
        { "cut.jpg", errorFileFailedToParse, "cut short" },
        { "notes.png", errorFileFormatNotRecognized, "notes.png" },
        { "link.jpg", errorUnsafePath, "outside" },
        { "missing.jpg", urlErrorFileDoesNotExist, "" },
    };
    for (const auto& c : cases) {
        auto file = probeStillImageInFolder(folder.path(), c.name);
        ASSERT_FALSE(file.ok()) << c.name;
        EXPECT_EQ(file.error().code, c.code) << c.name << ": " << file.error().description();
        EXPECT_NE(file.error().localizedDescription().find(c.mentions), std::string::npos) << file.error().localizedDescription();
    }
}

// The four corners of a decoded picture, clockwise from the top left, as greys.
std::vector<int> cornerGreys(const StillImage& image)
{
    std::vector<int> greys;
    for (auto [x, y] : { std::pair { 0, 0 }, { image.width - 1, 0 }, { 0, image.height - 1 },
             { image.width - 1, image.height - 1 } })
        greys.push_back(at(image, x, y).g);
    return greys;
}

void expectGreys(const std::vector<int>& got, const std::vector<int>& expected, const std::string& where)
{
    ASSERT_EQ(got.size(), expected.size()) << where;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 3) << where << ", corner " << i;
}

TEST(StillImageTest, APhotoIsShownUprightAsItsCameraTagSays)
{
    // Stored corners: 208 top left, 58 top right, 178 bottom left, 142 bottom right (24x16).
    struct Case {
        int orientation;
        int width, height;
        std::vector<int> corners; // top left, top right, bottom left, bottom right, as shown
    } cases[] = {
        { 1, 24, 16, { 208, 58, 178, 142 } },
        { 2, 24, 16, { 58, 208, 142, 178 } },
        { 3, 24, 16, { 142, 178, 58, 208 } },
        { 4, 24, 16, { 178, 142, 208, 58 } },
        { 5, 16, 24, { 208, 178, 58, 142 } },
        { 6, 16, 24, { 178, 208, 142, 58 } },
        { 7, 16, 24, { 142, 58, 178, 208 } },
        { 8, 16, 24, { 58, 142, 208, 178 } },
    };
    mediatest::TemporaryFolder folder;
    for (const auto& c : cases) {
        const std::string label = "orientation " + std::to_string(c.orientation);
        const std::string jpeg = sixGreyBlocks(exifSegment(c.orientation, c.orientation % 2 == 0));
        auto image = decodeJpeg(jpeg);
        ASSERT_TRUE(image.ok()) << label << ": " << image.error().description();
        EXPECT_EQ(image->width, c.width) << label;
        EXPECT_EQ(image->height, c.height) << label;
        expectGreys(cornerGreys(*image), c.corners, label);
        // Reduced, it turns the same way.
        auto halved = decodeJpeg(jpeg, {}, 1);
        ASSERT_TRUE(halved.ok()) << label << ": " << halved.error().description();
        EXPECT_EQ(halved->width, c.width / 2) << label << ", halved";
        expectGreys(cornerGreys(*halved), c.corners, label + ", halved");
        // The file's shown size is the one the painter places and the view layer lays out.
        const std::string path = folder.write("photo-" + std::to_string(c.orientation) + ".jpg", jpeg);
        auto file = readStillImage(path);
        ASSERT_TRUE(file.ok()) << label << ": " << file.error().description();
        EXPECT_EQ(file->width, c.width) << label;
        EXPECT_EQ(file->height, c.height) << label;
        auto viewImage = ui::Image::fromFile(path);
        ASSERT_TRUE(viewImage) << label;
        EXPECT_EQ(viewImage->size(), (ui::Size { double(c.width), double(c.height) })) << label;
    }
}

TEST(StillImageTest, AnExifSegmentThatCannotBeTrustedLeavesThePhotoAsStoredOrRefusesACutFile)
{
    auto segment = [](const std::string& body) {
        const int length = static_cast<int>(body.size()) + 2;
        return std::string("\xFF\xE1", 2) + std::string { char(length >> 8), char(length & 0xFF) } + body;
    };
    const std::string tagged = exifSegment(6);
    const std::string body = tagged.substr(4);
    auto with = [&](size_t at, const std::string& bytes) {
        std::string changed = body;
        changed.replace(at, bytes.size(), bytes);
        return segment(changed);
    };
    // Offsets inside the body: the TIFF header at 6, its first directory's offset at 10, the
    // directory's entry count at 14, the entry's type at 18 and its value at 24.
    struct Case {
        const char* what;
        std::string segments;
    } asStored[] = {
        { "a directory past the segment's end", with(10, std::string("\x7F\xFF\xFF\xF0", 4)) },
        { "a directory whose entries run past the segment's end", with(14, std::string("\xFF\xFF", 2)) },
        { "a tag of the wrong type", with(18, std::string("\x00\x04", 2)) },
        { "a value outside one to eight", with(24, std::string("\x00\x09", 2)) },
        { "a byte order that is neither", with(6, "XX") },
        { "a TIFF header cut short", segment(body.substr(0, 10)) },
        { "an APP1 that is not Exif", segment("http://ns.example/xmp" + body) },
        { "a second Exif segment (only the first is the camera's)", exifSegment(1) + tagged },
    };
    for (const auto& c : asStored) {
        auto image = decodeJpeg(sixGreyBlocks(c.segments));
        ASSERT_TRUE(image.ok()) << c.what << ": " << image.error().description();
        EXPECT_EQ(image->width, 24) << c.what;
        expectGreys(cornerGreys(*image), { 208, 58, 178, 142 }, c.what);
    }
    // A directory that names itself as the next one is read once: its tag still counts.
    auto looping = decodeJpeg(sixGreyBlocks(with(30, std::string("\x00\x00\x00\x08", 4))));
    ASSERT_TRUE(looping.ok()) << looping.error().description();
    EXPECT_EQ(looping->width, 16) << "the looping directory's tag was not read";
    // After the frame header the tag is not the camera's either.
    std::string late = sixGreyBlocks();
    late.insert(markerAt(late, 0xC4), tagged);
    auto image = decodeJpeg(late);
    ASSERT_TRUE(image.ok()) << image.error().description();
    EXPECT_EQ(image->width, 24) << "a tag after the frame header turned the picture";

    // An APP1 whose length runs past the file, or is shorter than itself, refuses the file.
    const std::string plain = sixGreyBlocks();
    struct Refused {
        const char* what;
        std::string bytes;
        const char* mentions;
    } refused[] = {
        { "an Exif segment longer than the file", plain.substr(0, 2) + std::string("\xFF\xE1\xFF\xFF", 4) + body.substr(0, 40),
            "cut short" },
        { "an Exif segment cut with the file", plain.substr(0, 2) + tagged.substr(0, 20), "cut short" },
        { "an Exif segment shorter than its length field",
            plain.substr(0, 2) + std::string("\xFF\xE1\x00\x01", 4) + plain.substr(2), "damaged" },
    };
    for (const auto& c : refused) {
        auto cut = decodeJpeg(c.bytes);
        ASSERT_FALSE(cut.ok()) << c.what << " gave a picture";
        EXPECT_EQ(cut.error().code, errorFileFailedToParse) << c.what;
        EXPECT_NE(cut.error().localizedDescription().find(c.mentions), std::string::npos)
            << c.what << ": " << cut.error().localizedDescription();
        EXPECT_FALSE(inspectStillImage(c.bytes).ok()) << c.what << " was taken for a picture";
    }
}

TEST(StillImageTest, InkAndTwelveBitJpegsDecodeToTheirColours)
{
    auto adobe = [](int transform) {
        return std::string("\xFF\xEE\x00\x0E", 4) + "Adobe" + std::string("\x00\x64\x00\x00\x00\x00", 6)
            + std::string(1, char(transform));
    };
    // Components at levels 224 (+48, byte 0x60) and 2 (-63, byte 0x00).
    const std::string fourComponents("\x60\x00\x00\x60", 4);
    struct Case {
        const char* what;
        std::string jpeg;
        Rgb colour;
    } cases[] = {
        // Adobe's CMYK is stored inverted: 224 is little cyan and black, 2 is full magenta
        // and yellow: red = 224 * 224 / 255.
        { "Adobe CMYK", handMadeJpeg(1, 1, 4, fourComponents, adobe(0)), { 197, 2, 2 } },
        // YCCK: Y 224, Cb and Cr 2 give RGB (47, 255, 1), inverted to C, M, Y ink with K as above.
        { "Adobe YCCK", handMadeJpeg(1, 1, 4, fourComponents, adobe(2)), { 182, 0, 222 } },
        { "12-bit grey", handMadeJpeg(1, 1, 1, "\x60", "", 12), { 134, 134, 134 } },
        // Y at 134, Cb and Cr at the bottom (-63 * 2 / 16 from the middle of 12 bits).
        { "12-bit colour", handMadeJpeg(1, 1, 3, std::string("\x60\x00\x00", 3), "", 12), { 123, 142, 120 } },
    };
    for (const auto& c : cases) {
        auto image = decodeJpeg(c.jpeg);
        ASSERT_TRUE(image.ok()) << c.what << ": " << image.error().description();
        ASSERT_EQ(image->width, 8) << c.what;
        expectNear(at(*image, 0, 0), c.colour, c.what);
        expectNear(at(*image, 7, 7), c.colour, c.what);
        // Shown small, as the painter asks for it: reduced, or whole where the decoder cannot
        // reduce the samples (12 bits), never in wrong colours.
        auto halved = decodeJpeg(c.jpeg, {}, 1);
        ASSERT_TRUE(halved.ok()) << c.what << ", halved: " << halved.error().description();
        auto file = inspectStillImage(c.jpeg);
        ASSERT_TRUE(file.ok()) << c.what;
        ASSERT_EQ(halved->width, file->bits == 8 ? 4 : 8) << c.what;
        expectNear(at(*halved, 3, 3), c.colour, std::string(c.what) + ", halved");
    }
    // Four components nobody names are not guessed at.
    auto unnamed = decodeJpeg(handMadeJpeg(1, 1, 4, fourComponents));
    ASSERT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.error().code, errorFileFormatNotRecognized);
    EXPECT_NE(unnamed.error().localizedDescription().find("Adobe"), std::string::npos)
        << unnamed.error().localizedDescription();
}

TEST(StillImageTest, APictureIsDrawableOnlyWhenItIsWholeToItsEnd)
{
    mediatest::TemporaryFolder folder;
    const std::string jpeg = picture("quadrants-420.jpg");
    std::ifstream pngFile(LECTORO_SAMPLES_DIR "/books/sample-pagebook/assets/pages/page-101.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(pngFile)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 60u);
    for (const auto& [name, bytes] : { std::pair { "photo.jpg", jpeg }, { "page.png", png } }) {
        auto checked = checkStillImage(folder.write(name, bytes));
        EXPECT_TRUE(checked.ok()) << name << ": " << checked.error().description();
    }
    std::string flipped = png;
    flipped[png.size() / 2] = static_cast<char>(flipped[png.size() / 2] ^ 0x55);
    std::string scrambled = jpeg;
    const size_t data = markerAt(jpeg, 0xDA) + 20;
    for (size_t i = data; i < data + 16; ++i)
        scrambled[i] = static_cast<char>(0xFF);
    // A 16x16 RGB picture whose chunks are whole and checksummed, its data the rows it
    // promises or only half of them.
    auto madePng = [](int rowsGiven, bool interlaced) {
        auto u32 = [](uint32_t v) {
            return std::string { char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF) };
        };
        auto chunk = [&](const std::string& type, const std::string& data) {
            const std::string typed = type + data;
            return u32(static_cast<uint32_t>(data.size())) + typed
                + u32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
        };
        // Interlaced, the seven passes of a 16x16 picture hold its 256 pixels on 30 rows.
        const size_t rawBytes = interlaced ? 30 + 16 * 16 * 3 : 16 * (1 + 16 * 3);
        std::string raw(static_cast<size_t>(rowsGiven) * rawBytes / 16, '\0');
        std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
        uLongf packedSize = static_cast<uLongf>(packed.size());
        compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()));
        packed.resize(packedSize);
        std::string header = u32(16) + u32(16) + std::string { 8, 2, 0, 0, char(interlaced ? 1 : 0) };
        return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
    };
    for (bool interlaced : { false, true }) {
        auto whole = checkStillImage(folder.write("whole.png", madePng(16, interlaced)));
        EXPECT_TRUE(whole.ok()) << (interlaced ? "interlaced: " : "") << whole.error().description();
    }
    struct Case {
        const char* what;
        std::string bytes;
        int64_t code;
    } cases[] = {
        { "a PNG whose whole chunks hold half its rows", madePng(8, false), errorFileFailedToParse },
        { "an interlaced PNG whose whole chunks hold half its rows", madePng(8, true), errorFileFailedToParse },
        { "a PNG cut in its data", png.substr(0, png.size() / 2), errorFileFailedToParse },
        { "a PNG without its end chunk", png.substr(0, png.size() - 12), errorFileFailedToParse },
        { "a PNG with a byte changed", flipped, errorFileFailedToParse },
        { "a JPEG cut in its image data", jpeg.substr(0, data + 8), errorFileFailedToParse },
        { "a JPEG whose image data is damaged", scrambled, errorFileFailedToParse },
        { "a GIF of no size", "GIF89a" + std::string(40, '\0'), errorFileFailedToParse },
    };
    for (const auto& c : cases) {
        auto checked = checkStillImage(folder.write("bad", c.bytes));
        ASSERT_FALSE(checked.ok()) << c.what << " was taken for a whole picture";
        EXPECT_EQ(checked.error().code, c.code) << c.what << ": " << checked.error().description();
    }
}

// Damage inside the image data that leaves every marker in place, so only the decoder can find
// it: it would fill out what it cannot read with grey, or skip it, and carry on.
TEST(StillImageTest, ImageDataTheDecoderCannotReadWholeGivesAnErrorAtEverySize)
{
    const std::string baseline = picture("quadrants-420.jpg");
    const std::string progressive = picture("quadrants-progressive.jpg");
    const size_t scanData = markerAt(baseline, 0xDA) + 14;
    const size_t lastScan = progressive.rfind(std::string("\xFF\xDA", 2));
    std::string resync = progressive;
    const size_t restart = resync.find(std::string("\xFF\xD0", 2), markerAt(resync, 0xDA));
    ASSERT_NE(restart, std::string::npos);
    resync[restart + 1] = '\xD3';
    const std::string end("\xFF\xD9", 2);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "image data cut short before an end marker", baseline.substr(0, scanData + 10) + end },
        { "a progressive picture's last scan cut short before an end marker",
            progressive.substr(0, lastScan + 20) + end },
        // The block's one byte starts with a 1: its tables hold no such code.
        { "a code the tables do not hold", greyBlock().replace(greyBlock().size() - 3, 1, "\xC0") },
        // (A few bytes of it the decoder has read ahead into its bit buffer and drops unseen.)
        { "bytes past the last block's data", greyBlock().insert(greyBlock().size() - 2, std::string(64, '\x12')) },
        { "a restart marker out of turn", resync },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(inspectStillImage(c.bytes).ok()) << c.what << ": its header should pass";
        for (int halvings : { 0, 3 }) {
            auto image = decodeJpeg(c.bytes, {}, halvings);
            if (image.ok()) {
                ADD_FAILURE() << c.what << " at " << halvings << " halvings gave a picture";
                continue;
            }
            EXPECT_EQ(image.error().code, errorFileFailedToParse) << c.what << ": " << image.error().description();
            EXPECT_NE(image.error().localizedDescription().find("damaged"), std::string::npos)
                << c.what << ": " << image.error().localizedDescription();
        }
    }
}

// What the decoder writes itself: colours it converts, reduced, turned, into rows wider than
// the picture.
TEST(StillImageTest, EightBitColoursTurnAndReduceStraightIntoTheDestinationsRows)
{
    auto adobe = [](int transform) {
        return std::string("\xFF\xEE\x00\x0E", 4) + "Adobe" + std::string("\x00\x64\x00\x00\x00\x00", 6)
            + std::string(1, char(transform));
    };
    const std::string fourComponents("\x60\x00\x00\x60", 4);
    struct Colour {
        const char* what;
        std::string jpeg;
        Rgb colour;
    } colours[] = {
        { "RGB (an Adobe segment naming no transform)", handMadeJpeg(1, 1, 3, std::string("\x60\x00\x00", 3), adobe(0)),
            { 224, 2, 2 } },
        { "Adobe CMYK", handMadeJpeg(1, 1, 4, fourComponents, adobe(0)), { 197, 2, 2 } },
        { "Adobe YCCK", handMadeJpeg(1, 1, 4, fourComponents, adobe(2)), { 182, 0, 222 } },
    };
    for (const auto& c : colours) {
        for (int halvings : { 0, 3 }) {
            auto image = decodeJpeg(c.jpeg, {}, halvings);
            ASSERT_TRUE(image.ok()) << c.what << ": " << image.error().description();
            ASSERT_EQ(image->width, 8 >> halvings) << c.what;
            expectNear(at(*image, 0, 0), c.colour, c.what + std::string(" at ") + std::to_string(halvings) + " halvings");
        }
    }

    // Turned a quarter at an eighth: 24x16 stored is 3x2 blocks, shown 2x3, each block one pixel.
    auto turned = decodeJpeg(sixGreyBlocks(exifSegment(6)), {}, 3);
    ASSERT_TRUE(turned.ok()) << turned.error().description();
    EXPECT_EQ(turned->width, 2);
    EXPECT_EQ(turned->height, 3);
    expectGreys(cornerGreys(*turned), { 178, 208, 142, 58 }, "orientation 6 at an eighth");

    // Rows five pixels wider than the picture, as a surface's stride makes them: the picture
    // lands in each row's start and the rest of the row is left as it was.
    for (int orientation : { 1, 6 }) {
        const std::string label = "orientation " + std::to_string(orientation);
        std::vector<uint32_t> rows;
        size_t stride = 0;
        int shownWidth = 0, shownHeight = 0;
        auto decoded = decodeJpegInto(sixGreyBlocks(exifSegment(orientation)), [&](int width, int height, size_t& rowPixels) {
            shownWidth = width;
            shownHeight = height;
            stride = static_cast<size_t>(width) + 5;
            rows.assign(stride * static_cast<size_t>(height), 0x12345678u);
            rowPixels = stride;
            return rows.data();
        });
        ASSERT_TRUE(decoded.ok()) << label << ": " << decoded.error().description();
        StillImage packed { shownWidth, shownHeight, {} };
        for (int y = 0; y < shownHeight; ++y) {
            for (int x = 0; x < static_cast<int>(stride); ++x) {
                const uint32_t pixel = rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
                if (x < shownWidth)
                    packed.pixels.push_back(pixel);
                else
                    ASSERT_EQ(pixel, 0x12345678u) << label << ": written past the picture in row " << y;
            }
        }
        auto whole = decodeJpeg(sixGreyBlocks(exifSegment(orientation)));
        ASSERT_TRUE(whole.ok());
        EXPECT_EQ(packed.pixels, whole->pixels) << label;
    }
}

// A photo held smaller than it is: halved by the decoder as far as it stays that large,
// brought down the rest of the way by area, and turned upright at the size asked for.
TEST(StillImageTest, AJpegHeldAtAnySizeIsReducedThenTurnedUpright)
{
    auto file = inspectStillImage(sixGreyBlocks(exifSegment(6)));
    ASSERT_TRUE(file.ok()) << file.error().description();
    ASSERT_EQ(file->width, 16);
    ASSERT_EQ(file->height, 24);
    for (PixelSize size : { PixelSize { 8, 12 }, PixelSize { 6, 9 }, PixelSize { 5, 7 }, PixelSize { 16, 24 } }) {
        const std::string label = std::to_string(size.width) + "x" + std::to_string(size.height);
        StillImage image;
        auto decoded = decodeStillImageInto(file.value(), size, [&](int width, int height, bool opaque, size_t& rowPixels) {
            EXPECT_TRUE(opaque) << label;
            image = { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height)) };
            rowPixels = static_cast<size_t>(width);
            return image.pixels.data();
        });
        ASSERT_TRUE(decoded.ok()) << label << ": " << decoded.error().description();
        EXPECT_EQ(image.width, size.width) << label;
        EXPECT_EQ(image.height, size.height) << label;
        expectGreys(cornerGreys(image), { 178, 208, 142, 58 }, label);
    }
    // A picture shown larger than it is stays at its own size.
    EXPECT_EQ(heldPictureSize(16, 24, 160, 240).width, 16);
    // A 12-bit one, which comes only whole from its decoder, is brought down from there.
    auto twelve = inspectStillImage(handMadeJpeg(1, 1, 1, "\x60", "", 12));
    ASSERT_TRUE(twelve.ok());
    StillImage grey;
    auto decoded = decodeStillImageInto(twelve.value(), { 3, 3 }, [&](int width, int height, bool, size_t& rowPixels) {
        grey = { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height)) };
        rowPixels = static_cast<size_t>(width);
        return grey.pixels.data();
    });
    ASSERT_TRUE(decoded.ok()) << decoded.error().description();
    ASSERT_EQ(grey.width, 3);
    expectNear(at(grey, 2, 2), { 134, 134, 134 }, "12-bit grey at 3x3");
}

} // namespace
} // namespace media
