/*
 * Tests font lookup by name and size, weight and italic read from face names, and a shared
 * registry of font files. The registry takes a file only if it starts with a font signature. It
 * records the file under its stem and under the PostScript names read from the file's naming
 * table. Two helpers build minimal sfnt files byte by byte, one with the naming table right after
 * the directory and one with it placed anywhere. The registry is a process-wide singleton, so the
 * fixture resets it before and after each test. fontNamesFromData is also fed truncated and
 * inconsistent bytes to check that it returns without reading past the data.
 */
#include "platform/ui/Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {
namespace {

namespace fs = std::filesystem;

// Each process gets its own temporary folder, named by its pid. Registrations are cleared on both
// sides of a test so none leaks into the next.
class FontRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("ui-font-tests-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        FontRegistry::shared().resetForTesting();
    }
    void TearDown() override
    {
        FontRegistry::shared().resetForTesting();
        fs::remove_all(m_dir);
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        auto path = (m_dir / name).string();
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_dir;
};

// A minimal sfnt whose 'name' table holds a PostScript name (id 6) in UTF-16BE: the table
// listed after `tablesBefore` other tables' records and placed `gap` bytes past the directory
// (where a real font's glyphs would be).
std::string fontWithNamingTableAt(const std::string& name, uint16_t tablesBefore, size_t gap)
{
    // sfnt fields are big-endian: u16 writes the high byte first, and u32 is two u16s.
    auto u16 = [](uint16_t v) { return std::string { char(v >> 8), char(v & 0xFF) }; };
    auto u32 = [&](uint32_t v) { return u16(uint16_t(v >> 16)) + u16(uint16_t(v)); };
    std::string utf16;
    for (char c : name)
        utf16 += std::string { '\0', c };
    // Format 0 with one record, so strings start at 6 + 12 = 18, after the 6-byte header and one
    // 12-byte record. The record is platform 3, encoding 1, language 0x409, name id 6, then the
    // length and offset 0.
    std::string nameTable = u16(0) + u16(1) + u16(6 + 12) // format, count, string offset
        + u16(3) + u16(1) + u16(0x409) + u16(6) + u16(uint16_t(utf16.size())) + u16(0) + utf16;
    const uint16_t tables = tablesBefore + 1;
    // The 12-byte header plus 16 bytes per directory record plus the gap. For example, 90 tables
    // before and a gap of 10 give 12 + 16 × 91 + 10 = 1478.
    const uint32_t tableOffset = 12 + 16 * uint32_t(tables) + uint32_t(gap);
    std::string header = std::string("\x00\x01\x00\x00", 4) + u16(tables) + u16(16) + u16(0) + u16(0);
    std::string directory;
    for (uint16_t i = 0; i < tablesBefore; ++i)
        directory += "gly" + std::string(1, char('A' + i % 26)) + u32(0) + u32(12) + u32(4);
    directory += "name" + u32(0) + u32(tableOffset) + u32(uint32_t(nameTable.size()));
    // The gap is filled with 0x55 bytes, so the naming table starts exactly at tableOffset.
    return header + directory + std::string(gap, '\x55') + nameTable;
}

// A minimal sfnt with one 'name' table holding a PostScript name (id 6) in UTF-16BE.
std::string fontWithPostScriptName(const std::string& name)
{
    auto u16 = [](uint16_t v) { return std::string { char(v >> 8), char(v & 0xFF) }; };
    auto u32 = [&](uint32_t v) { return u16(uint16_t(v >> 16)) + u16(uint16_t(v)); };
    std::string utf16;
    for (char c : name)
        utf16 += std::string { '\0', c };
    std::string nameTable = u16(0) + u16(1) + u16(6 + 12) // format, count, string offset
        + u16(3) + u16(1) + u16(0x409) + u16(6) + u16(uint16_t(utf16.size())) + u16(0) + utf16;
    // With one directory record the table starts at 12 + 16 = 28.
    uint32_t tableOffset = 12 + 16;
    std::string header = std::string("\x00\x01\x00\x00", 4) + u16(1) + u16(16) + u16(0) + u16(0);
    std::string directory = "name" + u32(0) + u32(tableOffset) + u32(uint32_t(nameTable.size()));
    return header + directory + nameTable;
}

TEST(FontTest, SystemFontsAndNamedFaces)
{
    Font system = Font::systemFont(14);
    EXPECT_EQ(system.name(), Font::systemFontName);
    EXPECT_EQ(system.weight(), FontWeight::Regular);
    EXPECT_TRUE(Font::boldSystemFont(14).isBold());
    EXPECT_TRUE(Font::italicSystemFont(14).isItalic());
    EXPECT_EQ(system.withSize(20).pointSize(), 20);

    // A lookup fails for an unknown face, a zero or NaN size, or an empty name.
    EXPECT_TRUE(Font::fromName("Helvetica", 12).has_value());
    EXPECT_FALSE(Font::fromName("NoSuchFace-Bold", 12).has_value());
    EXPECT_FALSE(Font::fromName("Helvetica", 0).has_value());
    EXPECT_FALSE(Font::fromName("Helvetica", NAN).has_value());
    EXPECT_FALSE(Font::fromName("", 12).has_value());
}

TEST(FontTest, WeightAndItalicFromFaceNames)
{
    struct Case {
        const char* name;
        FontWeight weight;
        bool italic;
    };
    const Case cases[] = {
        { "OpenSans-Regular", FontWeight::Regular, false },
        { "OpenSans-Bold", FontWeight::Bold, false },
        { "OpenSans-ExtraBold", FontWeight::Heavy, false },
        { "OpenSans-SemiboldItalic", FontWeight::Semibold, true },
        { "OpenSans-Light", FontWeight::Light, false },
        { "OpenSans-Italic", FontWeight::Regular, true },
        { "Arial-BoldMT", FontWeight::Bold, false },
        { "Plain", FontWeight::Regular, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // italic starts as the opposite of the expected value, so the test proves
        // fontWeightFromFaceName writes it in every case.
        bool italic = !c.italic;
        EXPECT_EQ(fontWeightFromFaceName(c.name, &italic), c.weight);
        EXPECT_EQ(italic, c.italic);
    }
}

TEST_F(FontRegistryTest, RegistersFilesWithAFontSignatureOnly)
{
    struct Case {
        const char* file;
        std::string bytes;
        bool accepted;
    };
    // Only the first four bytes decide. "OT" is too short to hold a signature, and an empty file
    // has none.
    const Case cases[] = {
        { "TrueType-Regular.ttf", std::string("\x00\x01\x00\x00", 4) + "rest", true },
        { "Open-Type.otf", "OTTOrest", true },
        { "Classic-Face.ttf", "truerest", true },
        { "Collection.ttc", "ttcf", true },
        { "Text.ttf", "hello, I am not a font", false },
        { "Short.ttf", "OT", false },
        { "Empty.ttf", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = write(c.file, c.bytes);
        EXPECT_EQ(FontRegistry::shared().registerFontFile(path), c.accepted);
        // The registered name is the file name up to its last dot.
        std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
        EXPECT_EQ(FontRegistry::shared().isRegistered(stem), c.accepted);
    }
    EXPECT_FALSE(FontRegistry::shared().registerFontFile((m_dir / "missing.ttf").string()));
    // A missing path and a directory are both refused.
    EXPECT_FALSE(FontRegistry::shared().registerFontFile(m_dir.string()));
    // Registering again is harmless.
    EXPECT_TRUE(FontRegistry::shared().registerFontFile((m_dir / "Open-Type.otf").string()));
    EXPECT_TRUE(Font::fromName("TrueType-Regular", 12).has_value());
}

TEST_F(FontRegistryTest, ReadsThePostScriptNameFromTheNamingTable)
{
    std::string path = write("file.ttf", fontWithPostScriptName("Lectoro-Bold"));
    ASSERT_TRUE(FontRegistry::shared().registerFontFile(path));
    // A file is found under both its PostScript name and its file stem. The weight comes from the
    // "-Bold" in the PostScript name.
    EXPECT_TRUE(FontRegistry::shared().isRegistered("Lectoro-Bold"));
    EXPECT_TRUE(FontRegistry::shared().isRegistered("file"));
    auto font = Font::fromName("Lectoro-Bold", 16);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->weight(), FontWeight::Bold);
}

// Only the header, the directory and the naming table are read of a file: the names must be
// found wherever the table lies, past a long directory or far into the file.
TEST_F(FontRegistryTest, FindsTheNamingTableWhereverItLies)
{
    struct Case {
        const char* file;
        uint16_t tablesBefore;
        size_t gap;
    };
    // "Far" puts the table 300 KiB into the file, and "LongDirectory" puts 90 records ahead of its
    // own.
    const Case cases[] = {
        { "Near.ttf", 0, 0 },
        { "Far.ttf", 3, 300 * 1024 },
        { "LongDirectory.ttf", 90, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string face = std::string("Lectoro") + c.file;
        // Dropping ".ttf" gives faces such as "LectoroNear", to which "-Bold" is added.
        face.resize(face.size() - 4);
        ASSERT_TRUE(FontRegistry::shared().registerFontFile(write(c.file, fontWithNamingTableAt(face + "-Bold", c.tablesBefore, c.gap))));
        EXPECT_TRUE(FontRegistry::shared().isRegistered(face + "-Bold"));
        // fileOfFace maps the face back to the path it was read from.
        EXPECT_EQ(FontRegistry::shared().fileOfFace(face + "-Bold"), (m_dir / c.file).string());
    }
}

// A pipe or a folder named as a font file is refused at once, never waited on.
TEST_F(FontRegistryTest, APipeOrAFolderIsNoFont)
{
    const std::string pipe = (m_dir / "Pipe-Regular.ttf").string();
    // A FIFO opened for reading would block until a writer appears, so registration has to refuse
    // it without opening it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(FontRegistry::shared().registerFontFile(pipe));
    EXPECT_FALSE(FontRegistry::shared().isRegistered("Pipe-Regular"));
    fs::create_directory(m_dir / "Folder-Regular.ttf");
    EXPECT_FALSE(FontRegistry::shared().registerFontFile((m_dir / "Folder-Regular.ttf").string()));
}

TEST(FontNamesFromDataTest, TruncatedOrLyingTablesAreSafe)
{
    std::string good = fontWithPostScriptName("Face-Regular");
    EXPECT_EQ(fontNamesFromData(good), std::vector<std::string> { "Face-Regular" });
    // Every prefix of a valid file must be read without overrunning.
    for (size_t length = 0; length < good.size(); ++length)
        fontNamesFromData(good.substr(0, length));
    // A directory entry pointing far outside the file.
    std::string lying = good;
    // Byte 20 is the high byte of the first record's offset field, after 12 header bytes, a 4-byte
    // tag and a 4-byte checksum. Setting it to 0x7F moves the offset far past the end.
    lying[12 + 8] = '\x7F';
    EXPECT_TRUE(fontNamesFromData(lying).empty());
    // A collection whose first offset points nowhere.
    EXPECT_TRUE(fontNamesFromData(std::string("ttcf\0\1\0\0\0\0\0\1\x7F\0\0\0", 16)).empty());
}

} // namespace
} // namespace ui
