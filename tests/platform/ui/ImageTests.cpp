/*
 * Tests images made from files, from the named catalog and its search folders, as rendering
 * variants, and from a drawing renderer. Two helpers write only the leading bytes of a PNG or
 * JPEG, enough to declare a pixel size. The tests check that a file's point size is its pixel size
 * divided by the scale taken from an @2x-style suffix, and that named lookups pick a file by the
 * environment's screen scale. The fixture gives each test a fresh environment, a per-process
 * temporary folder and an emptied shared catalog.
 */
#include "platform/ui/Image.h"

#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {
namespace {

namespace fs = std::filesystem;

std::string pngHeader(uint32_t width, uint32_t height)
{
    // Big-endian, as PNG stores its fields.
    auto u32 = [](uint32_t v) {
        return std::string { char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF) };
    };
    // The signature, then an IHDR chunk of length 13 holding width and height. The 5 zero bytes
    // fill out the chunk data, and no CRC follows.
    return std::string("\x89PNG\r\n\x1a\n", 8) + u32(13) + "IHDR" + u32(width) + u32(height)
        + std::string(5, '\0');
}

// A JPEG's markers up to its frame header: `before` stands for the segments (metadata, tables)
// that come first; the frame header declares the size.
std::string jpegHeader(uint16_t width, uint16_t height, const std::string& before = {})
{
    auto u16 = [](uint16_t v) { return std::string { char(v >> 8), char(v & 0xFF) }; };
    // A frame marker with segment length 17. JPEG stores the height before the width, so the
    // arguments are swapped here.
    return std::string("\xFF\xD8", 2) + before + "\xFF\xC0" + u16(17) + "\x08" + u16(height) + u16(width)
        + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
}

// The "inner" subfolder holds a file that a plain name must never reach.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("ui-image-tests-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "inner");
        ImageCatalog::shared().reset();
    }
    void TearDown() override
    {
        ImageCatalog::shared().reset();
        fs::remove_all(m_dir);
    }
    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream((m_dir / name).string(), std::ios::binary) << bytes;
    }

    EnvironmentScope m_environment;
    fs::path m_dir;
};

TEST_F(ImageTest, FilesGiveTheirPointSizeFromPngHeaderAndScaleSuffix)
{
    write("thumb@2x.png", pngHeader(60, 40));
    write("plain.png", pngHeader(7, 9));
    write("notes.txt", "not an image");
    auto retina = Image::fromFile((m_dir / "thumb@2x.png").string());
    ASSERT_TRUE(retina);
    // 60 × 40 pixels at @2x give 30 × 20 points.
    EXPECT_EQ(retina->size(), Size(30, 20));
    EXPECT_DOUBLE_EQ(retina->scale(), 2);
    EXPECT_EQ(Image::fromFile((m_dir / "plain.png").string())->size(), Size(7, 9));
    // A file that is not an image still yields an image, of size zero. A missing path or a
    // directory yields null.
    EXPECT_EQ(Image::fromFile((m_dir / "notes.txt").string())->size(), Size(0, 0));
    EXPECT_EQ(Image::fromFile((m_dir / "missing.png").string()), nullptr);
    EXPECT_EQ(Image::fromFile(m_dir.string()), nullptr);
    // Refused before it is opened, which would wait for a writer.
    ASSERT_EQ(::mkfifo((m_dir / "pipe.png").c_str(), 0600), 0);
    EXPECT_EQ(Image::fromFile((m_dir / "pipe.png").string()), nullptr);
}

TEST_F(ImageTest, JpegFilesGiveTheirSizeFromTheFrameHeaderPastOtherSegments)
{
    // The APP1 length 0x0102 counts itself, leaving 256 bytes of 0xFF. The table segment of length
    // 4 carries FF C0, so a reader that scans bytes instead of skipping by length would find a
    // false frame.
    const std::string app1 = std::string("\xFF\xE1\x01\x02", 4) + std::string(0x100, '\xFF');
    const std::string table = std::string("\xFF\xDB\x00\x04\xFF\xC0", 6);
    struct Case {
        const char* name;
        std::string bytes;
        Size size;
    } cases[] = {
        { "plain.jpg", jpegHeader(240, 160), { 240, 160 } },
        { "photo@2x.jpg", jpegHeader(240, 160), { 120, 80 } },
        // A metadata segment full of 0xFF, and a table whose bytes look like a frame marker.
        { "metadata.jpg", jpegHeader(31, 7, app1 + table), { 31, 7 } },
        { "cut.jpg", jpegHeader(240, 160).substr(0, 8), { 0, 0 } },
        { "long-segment.jpg", std::string("\xFF\xD8\xFF\xE0\xFF\xFF", 6), { 0, 0 } },
    };
    for (const auto& c : cases) {
        write(c.name, c.bytes);
        auto image = Image::fromFile((m_dir / c.name).string());
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size(), c.size) << c.name;
    }
}

TEST_F(ImageTest, NamedImagesComeFromTheCatalogOrItsFolders)
{
    // Nothing is found before the name is registered.
    EXPECT_EQ(Image::named("SliderThumbImage"), nullptr);
    ImageCatalog::shared().registerImage("SliderThumbImage", { 20, 20 }, 2);
    EXPECT_EQ(Image::named("SliderThumbImage")->size(), Size(20, 20));

    write("icon.png", pngHeader(10, 10));
    write("icon@2x.png", pngHeader(20, 20));
    write("inner/secret.png", pngHeader(1, 1));
    ImageCatalog::shared().addSearchPath(m_dir.string());
    Environment::current().setScreenScale(2);
    auto icon = Image::named("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name(), "icon");
    EXPECT_DOUBLE_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), Size(10, 10));
    Environment::current().setScreenScale(1);
    // At scale 1 the plain icon.png is chosen.
    EXPECT_DOUBLE_EQ(Image::named("icon")->scale(), 1);

    // Names are names, never paths out of (or into) the folders.
    for (const char* bad : { "", "inner/secret", "../icon", "..", "." })
        EXPECT_EQ(Image::named(bad), nullptr) << bad;
}

TEST_F(ImageTest, VariantsKeepTheOriginalIntact)
{
    auto base = Image::make("glyph", { 10, 10 });
    // Each variant is a new image, and base keeps the Automatic mode.
    auto templated = base->withRenderingMode(ImageRenderingMode::AlwaysTemplate);
    auto tinted = base->withTintColor(Color::red());
    EXPECT_EQ(base->renderingMode(), ImageRenderingMode::Automatic);
    EXPECT_EQ(templated->renderingMode(), ImageRenderingMode::AlwaysTemplate);
    // Tinting also makes the variant AlwaysTemplate.
    EXPECT_EQ(tinted->renderingMode(), ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(tinted->tintColor(), Color::red());
    EXPECT_FALSE(*base == *tinted);
    // Two images made separately with the same name and size compare equal, while the tinted one
    // does not.
    EXPECT_TRUE(*base == *Image::make("glyph", { 10, 10 }));
}

TEST_F(ImageTest, DrawnImagesKeepTheirFills)
{
    // The pop-over arrow: a clear rectangle, then an upward triangle.
    ImageRenderer renderer({ 30, 15 }, false, 2);
    renderer.fill({ 0, 0, 30, 15 }, Color::clear());
    BezierPath triangle;
    triangle.moveTo({ 15, 0 });
    triangle.lineTo({ 30, 15 });
    triangle.lineTo({ 0, 15 });
    triangle.closePath();
    renderer.fillPath(triangle, Color::black());
    auto image = renderer.image();
    EXPECT_TRUE(image->isDrawn());
    EXPECT_EQ(image->size(), Size(30, 15));
    // Both fills are kept in drawing order. The second is the triangle, whose points span the full
    // 30 × 15.
    ASSERT_EQ(image->fills().size(), 2u);
    EXPECT_EQ(image->fills()[1].color, Color::black());
    EXPECT_EQ(image->fills()[1].path.bounds(), Rect(0, 0, 30, 15));
}

} // namespace
} // namespace ui
