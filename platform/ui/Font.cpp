/*
 * Builds font values and keeps one process-wide table of known face names. A Font is a plain
 * value: its size is stored as a positive finite number or 0, and fromName takes its weight and
 * italic flag from the style suffix of a name the registry accepts. The registry reads only the
 * header, table directory and naming table of a font file, passes those bytes to
 * fontNamesFromData, and records each name found plus the file's stem under one mutex. The
 * big-endian readers share an ok flag that is only ever set to false, so several reads can be
 * checked once at the end.
 */
#include "platform/ui/Font.h"

#include "platform/base/InsideFolder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

namespace {

// Families the platform ships and the product may ask for by name.
constexpr std::array builtInNames {
    "System",
    "Helvetica",
    "Helvetica-Bold",
    "HelveticaNeue",
    "HelveticaNeue-Bold",
    "HelveticaNeue-Medium",
    "HelveticaNeue-Light",
    "Arial",
    "ArialMT",
    "Arial-BoldMT",
    "Courier",
    "Georgia",
    "Times New Roman",
    "TimesNewRomanPSMT",
    "Menlo-Regular",
};

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first so the start offset given to compare can never wrap below zero; an
    // empty suffix always matches.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lowercase(std::string text)
{
    // Casting through unsigned char keeps std::tolower defined for bytes at 0x80 and above.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

uint32_t readU32(const std::string& bytes, size_t offset, bool& ok)
{
    // Comparing offset with the size before subtracting keeps the subtraction from wrapping; a
    // failed read answers 0 and clears ok, which nothing here sets back to true.
    if (offset > bytes.size() || bytes.size() - offset < 4) {
        ok = false;
        return 0;
    }
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])); };
    // Big-endian: the bytes 00 00 01 0A read as 266.
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

uint16_t readU16(const std::string& bytes, size_t offset, bool& ok)
{
    if (offset > bytes.size() || bytes.size() - offset < 2) {
        ok = false;
        return 0;
    }
    auto b = [&](size_t i) { return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset + i])); };
    return static_cast<uint16_t>((b(0) << 8) | b(1));
}

bool hasFontSignature(const std::string& bytes)
{
    if (bytes.size() < 4)
        return false;
    std::string tag = bytes.substr(0, 4);
    // The first tag is built with an explicit length because it contains NUL bytes, which a plain
    // string literal comparison would cut short.
    return tag == std::string("\x00\x01\x00\x00", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

std::string decodeNameRecord(const std::string& raw, uint16_t platform)
{
    // Platforms 0 (Unicode) and 3 (Windows) store UTF-16BE; 1 (Mac) single bytes.
    std::string out;
    if (platform == 0 || platform == 3) {
        // Each pair of bytes is one big-endian code unit: printable ASCII units are kept, units at
        // 0x80 and above become '?', control units are dropped, and an odd trailing byte is
        // ignored, so the units 0041 00E9 give "A?".
        for (size_t i = 0; i + 1 < raw.size(); i += 2) {
            unsigned unit = (static_cast<unsigned char>(raw[i]) << 8) | static_cast<unsigned char>(raw[i + 1]);
            if (unit >= 0x20 && unit < 0x7F)
                out.push_back(static_cast<char>(unit));
            else if (unit >= 0x80)
                out.push_back('?');
        }
    } else {
        // Single bytes outside printable ASCII, including every byte at 0x80 or above, are dropped
        // rather than replaced.
        for (char c : raw) {
            if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
                out.push_back(c);
        }
    }
    return out;
}

} // namespace

const char* fontWeightName(FontWeight weight)
{
    switch (weight) {
    case FontWeight::UltraLight: return "ultraLight";
    case FontWeight::Thin: return "thin";
    case FontWeight::Light: return "light";
    case FontWeight::Regular: return "regular";
    case FontWeight::Medium: return "medium";
    case FontWeight::Semibold: return "semibold";
    case FontWeight::Bold: return "bold";
    case FontWeight::Heavy: return "heavy";
    case FontWeight::Black: return "black";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "?";
}

// A non-finite, zero or negative size is stored as 0 rather than refused; fromName is the path
// that refuses such sizes.
Font::Font(std::string name, double pointSize, FontWeight weight, bool italic)
    : m_name(std::move(name))
    , m_pointSize(std::isfinite(pointSize) && pointSize > 0 ? pointSize : 0)
    , m_weight(weight)
    , m_italic(italic)
{
}

Font Font::systemFont(double pointSize, FontWeight weight)
{
    return Font(systemFontName, pointSize, weight);
}

Font Font::italicSystemFont(double pointSize)
{
    return Font(systemFontName, pointSize, FontWeight::Regular, true);
}

std::optional<Font> Font::fromName(const std::string& name, double pointSize)
{
    // Refuses rather than clamps, unlike the constructor and withSize.
    if (name.empty() || !std::isfinite(pointSize) || pointSize <= 0)
        return std::nullopt;
    // Built-in names pass isRegistered too, so "Helvetica-Bold" is accepted and gets weight Bold
    // from its suffix.
    if (!FontRegistry::shared().isRegistered(name))
        return std::nullopt;
    bool italic = false;
    FontWeight weight = fontWeightFromFaceName(name, &italic);
    return Font(name, pointSize, weight, italic);
}

Font Font::withSize(double pointSize) const
{
    Font font = *this;
    font.m_pointSize = std::isfinite(pointSize) && pointSize > 0 ? pointSize : 0;
    return font;
}

Font Font::withWeight(FontWeight weight) const
{
    Font font = *this;
    font.m_weight = weight;
    return font;
}

double Font::lineHeight() const
{
    // The default 17-point size gives ceil(20.4) = 21.
    return std::ceil(m_pointSize * 1.2);
}

std::string Font::toDebugString() const
{
    char size[32];
    // "%g" drops trailing zeros: 17 prints as "17" and 12.5 as "12.5", so a bold italic 12.5-point
    // Helvetica reads "Helvetica 12.5 bold italic"; regular weight is left out.
    std::snprintf(size, sizeof size, "%g", m_pointSize);
    std::string text = m_name + " " + size;
    if (m_weight != FontWeight::Regular)
        text += std::string(" ") + fontWeightName(m_weight);
    if (m_italic)
        text += " italic";
    return text;
}

bool operator==(const Font& a, const Font& b)
{
    // Sizes are compared within 1e-9 so sizes reached by different arithmetic still count as
    // equal.
    return a.name() == b.name() && std::fabs(a.pointSize() - b.pointSize()) < 1e-9 && a.weight() == b.weight()
        && a.isItalic() == b.isItalic();
}

std::ostream& operator<<(std::ostream& out, const Font& font)
{
    return out << font.toDebugString();
}

FontWeight fontWeightFromFaceName(const std::string& faceName, bool* italic)
{
    auto dash = faceName.rfind('-');
    // Only the lowercased part after the last '-' is examined; a name without a dash gives an
    // empty style that matches no table entry and falls through to the whole-name check at the
    // end.
    std::string style = lowercase(dash == std::string::npos ? std::string() : faceName.substr(dash + 1));
    bool isItalic = false;
    for (std::string marker : { "italic", "oblique" }) {
        // The italic marker is stripped so the weight left before it can still be matched:
        // "semibolditalic" becomes "semibold".
        if (endsWith(style, marker)) {
            isItalic = true;
            style.erase(style.size() - marker.size());
            break;
        }
    }
    if (italic)
        *italic = isItalic;
    // Longest names first so "extrabold" is not read as "bold".
    static const std::pair<const char*, FontWeight> table[] = {
        { "ultralight", FontWeight::UltraLight },
        { "extralight", FontWeight::UltraLight },
        { "hairline", FontWeight::UltraLight },
        { "thin", FontWeight::Thin },
        { "light", FontWeight::Light },
        { "regular", FontWeight::Regular },
        { "book", FontWeight::Regular },
        { "medium", FontWeight::Medium },
        { "semibold", FontWeight::Semibold },
        { "demibold", FontWeight::Semibold },
        { "extrabold", FontWeight::Heavy },
        { "ultrabold", FontWeight::Heavy },
        { "heavy", FontWeight::Heavy },
        { "black", FontWeight::Black },
        { "bold", FontWeight::Bold },
    };
    // Exact matches are tried before suffix matches, so a style of just "bold" is Bold while
    // "extrabold" finds its own entry.
    for (const auto& [suffix, weight] : table) {
        if (style == suffix)
            return weight;
    }
    // The suffix pass catches styles with extra words in front, such as "condensedbold"; within it
    // the table order decides, which is why the compound names sit above plain "bold".
    for (const auto& [suffix, weight] : table) {
        if (endsWith(style, suffix))
            return weight;
    }
    // Last resort on the whole lowercased name: "Arial-BoldMT" has style "boldmt", which no table
    // entry matches, but the name ends in "boldmt" and reads as Bold; "HelveticaBold", with no
    // dash, is caught here as well.
    if (endsWith(lowercase(faceName), "bold") || endsWith(lowercase(faceName), "boldmt"))
        return FontWeight::Bold;
    return FontWeight::Regular;
}

std::vector<std::string> fontNamesFromData(const std::string& bytes)
{
    std::vector<std::string> names;
    if (!hasFontSignature(bytes))
        return names;
    bool ok = true;
    size_t fontOffset = 0;
    // A collection header holds its font count at offset 8 and the first font's offset at 12; only
    // that first font is read, and a collection of zero fonts yields nothing.
    if (bytes.compare(0, 4, "ttcf") == 0) {
        uint32_t count = readU32(bytes, 8, ok);
        if (!ok || count == 0)
            return names;
        fontOffset = readU32(bytes, 12, ok);
        if (!ok)
            return names;
    }
    // The table count sits 4 bytes into the font header, and the 16-byte table records start 12
    // bytes in, each holding a tag, a checksum, then the table's offset at +8 and length at +12.
    uint16_t numTables = readU16(bytes, fontOffset + 4, ok);
    if (!ok)
        return names;
    size_t nameTable = 0;
    size_t nameLength = 0;
    for (uint16_t i = 0; i < numTables; ++i) {
        size_t record = fontOffset + 12 + size_t(i) * 16;
        uint32_t tag = readU32(bytes, record, ok);
        if (!ok)
            return names;
        if (tag == 0x6E616D65) { // 'name'
            nameTable = readU32(bytes, record + 8, ok);
            nameLength = readU32(bytes, record + 12, ok);
            break;
        }
    }
    // nameTable stays 0 when no 'name' record was found; a table cannot start at byte 0, where the
    // header is.
    if (!ok || nameTable == 0 || nameTable >= bytes.size())
        return names;
    // A declared length that runs past the end of the bytes is clamped, so the record loop below
    // stops at the data actually present.
    nameLength = std::min(nameLength, bytes.size() - nameTable);
    // Naming table layout: a format, the record count at +2, the string storage offset at +4, then
    // 12-byte records from +6; both reads share one ok check.
    uint16_t count = readU16(bytes, nameTable + 2, ok);
    uint16_t storage = readU16(bytes, nameTable + 4, ok);
    if (!ok)
        return names;
    for (uint16_t i = 0; i < count; ++i) {
        size_t record = nameTable + 6 + size_t(i) * 12;
        // A record that would cross the clamped table end stops the loop; names already read are
        // kept.
        if (record + 12 > nameTable + nameLength)
            break;
        uint16_t platform = readU16(bytes, record, ok);
        uint16_t nameId = readU16(bytes, record + 6, ok);
        uint16_t length = readU16(bytes, record + 8, ok);
        uint16_t offset = readU16(bytes, record + 10, ok);
        if (!ok)
            break;
        // Only family (1), full (4) and PostScript (6) names are collected.
        if (nameId != 1 && nameId != 4 && nameId != 6)
            continue;
        // A string's offset counts from the storage area, whose offset counts from the table
        // start; a string running past the data skips only that record.
        size_t start = nameTable + storage + offset;
        if (start > bytes.size() || bytes.size() - start < length)
            continue;
        std::string value = decodeNameRecord(bytes.substr(start, length), platform);
        // The same name usually appears once per platform and language, so repeats and names that
        // decode to nothing are dropped, keeping first-seen order.
        if (!value.empty() && std::find(names.begin(), names.end(), value) == names.end())
            names.push_back(value);
    }
    return names;
}

FontRegistry& FontRegistry::shared()
{
    // A function-local static: built on first use, with initialisation the language makes
    // thread-safe.
    static FontRegistry registry;
    return registry;
}

namespace {

// What fontNamesFromData() needs of a font file: a single font's header, table directory and
// naming table, read without the glyphs (an icon font is most of a megabyte, and the reader
// registers one as every book opens). The naming table is placed right after the directory,
// whose record for it is rewritten to point there. A collection, or a file whose directory
// does not read, is read whole (at most 8 MB, and no more than the file holds).
std::string namingBytesOfFontFile(int file, size_t fileSize)
{
    // Read by offset from the descriptor: a file stream's set-up (its locale and buffer) cost
    // more than the few reads a font's names take.
    auto readAt = [file, fileSize](size_t offset, size_t length) {
        // A range starting at or past the file end reads nothing, and one running past it is
        // shortened to what the file holds.
        std::string bytes(offset < fileSize ? std::min(length, fileSize - offset) : 0, '\0');
        size_t filled = 0;
        while (filled < bytes.size()) {
            ssize_t got = ::pread(file, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(offset + filled));
            // A read interrupted by a signal is retried; end of file or an error stops early, and
            // the string is shrunk to the bytes read, so callers see a short read as a smaller
            // size.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += static_cast<size_t>(got);
        }
        bytes.resize(filled);
        return bytes;
    };
    // The head and the directory of a font of up to 64 tables in one read.
    std::string start = readAt(0, 12 + 64 * 16);
    std::string head = start.substr(0, 12);
    // A collection header is not a single font's header, so a collection takes the whole-file read
    // at the end.
    bool ok = head.size() == 12 && hasFontSignature(head) && head.compare(0, 4, "ttcf") != 0;
    uint16_t numTables = ok ? readU16(head, 4, ok) : 0;
    const size_t directoryLength = size_t(numTables) * 16;
    std::string directory;
    // Up to 64 tables fit in the first read (12 + 64 * 16 = 1036 bytes); a larger directory is
    // read again from offset 12 at its full length.
    if (ok)
        directory = start.size() >= 12 + directoryLength ? start.substr(12, directoryLength) : readAt(12, directoryLength);
    ok = ok && directory.size() == directoryLength;
    for (uint16_t i = 0; ok && i < numTables; ++i) {
        size_t record = size_t(i) * 16;
        if (readU32(directory, record, ok) != 0x6E616D65) // 'name'
            continue;
        uint32_t offset = readU32(directory, record + 8, ok);
        uint32_t length = readU32(directory, record + 12, ok);
        // An empty naming table, one over 1 MiB or one that fails to read abandons the trimmed
        // copy for the whole-file read below.
        if (!ok || length == 0 || length > 1024 * 1024)
            break;
        std::string naming = readAt(offset, length);
        if (naming.size() != length)
            break;
        // With 20 tables, head plus directory is 12 + 320 = 332 bytes, so 332 is written
        // big-endian into the name record's offset field (byte 12 + record + 8 of the joined
        // bytes) and the naming table is appended at byte 332, where fontNamesFromData looks;
        // other records keep offsets into the file, but nothing reads them.
        std::string bytes = head + directory;
        uint32_t placed = static_cast<uint32_t>(bytes.size());
        for (int shift = 24, at = 0; shift >= 0; shift -= 8, ++at)
            bytes[12 + record + 8 + size_t(at)] = static_cast<char>((placed >> shift) & 0xFF);
        return bytes + naming;
    }
    constexpr size_t maxBytes = 8 * 1024 * 1024;
    // A font file under 8 MB is read in full.
    return readAt(0, std::min(fileSize, maxBytes));
}

} // namespace

bool FontRegistry::registerFontFile(const std::string& path)
{
    {
        // Registrations last for the process: a file already registered is not read again.
        std::lock_guard lock(m_mutex);
        // Only this check holds the lock; the file is read and parsed without it, so two threads
        // registering the same new path may both read it, and the set inserts and map emplace
        // below simply ignore the repeat.
        if (m_files.count(path))
            return true;
    }
    // Never blocking: a pipe named as a font is refused, not waited on.
    base::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    // Refused when the open or fstat fails or the path is not a regular file (a directory, device
    // or FIFO).
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // A negative reported size is taken as 0, which reads nothing and then fails the signature
    // check.
    std::string bytes = namingBytesOfFontFile(file.get(), static_cast<size_t>(std::max<off_t>(status.st_size, 0)));
    if (!hasFontSignature(bytes))
        return false;

    std::vector<std::string> names = fontNamesFromData(bytes);
    // "/fonts/OpenSans-Bold.ttf" gives "OpenSans-Bold"; a name such as ".font" is kept whole
    // because the dot must come after the first character. The stem is added even when the naming
    // table gives nothing.
    std::string stem = path;
    if (auto slash = stem.find_last_of('/'); slash != std::string::npos)
        stem.erase(0, slash + 1);
    if (auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.erase(dot);
    if (!stem.empty())
        names.push_back(stem);

    std::lock_guard lock(m_mutex);
    m_files.insert(path);
    for (auto& name : names) {
        // emplace leaves an existing entry alone, so a face name stays tied to the first file that
        // gave it.
        m_fileOfFace.emplace(name, path);
        m_names.insert(std::move(name));
    }
    return true;
}

void FontRegistry::registerFaceFile(const std::string& name, const std::string& path)
{
    if (name.empty() || path.empty())
        return;
    std::lock_guard lock(m_mutex);
    // Recording the path makes a later registerFontFile of the same path answer true without
    // reading it.
    m_files.insert(path);
    m_fileOfFace.emplace(name, path);
    m_names.insert(name);
}

void FontRegistry::registerFaceName(const std::string& name)
{
    if (name.empty())
        return;
    std::lock_guard lock(m_mutex);
    m_names.insert(name);
}

bool FontRegistry::isRegistered(const std::string& name) const
{
    // Built-in names come from a constant array and are checked before taking the lock; they never
    // show up in registeredNames or fileOfFace.
    for (const char* builtIn : builtInNames) {
        if (name == builtIn)
            return true;
    }
    std::lock_guard lock(m_mutex);
    return m_names.count(name) > 0;
}

std::vector<std::string> FontRegistry::registeredNames() const
{
    std::lock_guard lock(m_mutex);
    // The names come out in std::set's sorted order.
    return { m_names.begin(), m_names.end() };
}

std::vector<std::string> FontRegistry::registeredFiles() const
{
    std::lock_guard lock(m_mutex);
    return { m_files.begin(), m_files.end() };
}

std::optional<std::string> FontRegistry::fileOfFace(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_fileOfFace.find(name);
    if (found == m_fileOfFace.end())
        return std::nullopt;
    return found->second;
}

void FontRegistry::resetForTesting()
{
    std::lock_guard lock(m_mutex);
    // Built-in names survive, since they are never stored in these containers.
    m_names.clear();
    m_files.clear();
    m_fileOfFace.clear();
}

} // namespace ui
