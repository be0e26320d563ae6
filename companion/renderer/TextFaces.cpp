#include "companion/renderer/TextFaces.h"

#include "companion/books/XhtmlStyle.h"

#include "platform/base/Bundle.h"
#include "platform/ui/TextMetrics.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace companion {

// A font file's horizontal metrics: the advance of every code point it maps, in font units,
// and which code points it maps (a fallback face is chosen by them).
class FaceFile {
public:
    static std::unique_ptr<FaceFile> read(const std::string& path);

    const std::string& path() const { return m_path; }
    double unitsPerEm() const { return m_unitsPerEm; }
    uint16_t advanceUnits(char32_t codePoint) const
    {
        if (codePoint < basicPlane) {
            uint16_t block = m_blockOfRow[codePoint >> 8];
            return block ? m_blocks[block - 1].advances[codePoint & 0xFF] : m_missing;
        }
        auto found = m_supplementary.find(codePoint);
        return found == m_supplementary.end() ? m_missing : found->second;
    }
    // Where the face's own lines lie, in its units up from the baseline (post, OS/2, hhea);
    // 0 where its file gives none.
    struct Lines {
        int16_t underlinePosition = 0;
        int16_t underlineThickness = 0;
        int16_t strikeoutPosition = 0;
        int16_t strikeoutSize = 0;
        int16_t ascender = 0;
        int16_t capHeight = 0;
    };
    const Lines& lines() const { return m_lines; }
    bool covers(char32_t codePoint) const
    {
        if (codePoint < basicPlane) {
            uint16_t block = m_blockOfRow[codePoint >> 8];
            return block && m_blocks[block - 1].covered[codePoint & 0xFF];
        }
        return m_supplementary.count(codePoint) > 0;
    }

private:
    static constexpr size_t basicPlane = 0x10000;

    void map(char32_t codePoint, uint16_t advance);

    // The advances of 256 code points of the basic plane that share their high byte.
    struct Block {
        std::array<uint16_t, 256> advances;
        std::bitset<256> covered;
    };

    std::string m_path;
    double m_unitsPerEm = 1000;
    Lines m_lines;
    uint16_t m_missing = 0;
    // The basic plane in blocks, made only for the rows the face maps: a lookup is two
    // indexes, and a face of a few hundred letters holds a few kilobytes where a table of the
    // whole plane would be filled (and its memory touched) for every face a process reads.
    std::array<uint16_t, basicPlane / 256> m_blockOfRow {}; // 0: the face maps nothing there
    std::vector<Block> m_blocks;
    std::unordered_map<char32_t, uint16_t> m_supplementary;
};

namespace {

// Big-endian reads that answer 0 past the end: a short or damaged table reads as empty.
struct Bytes {
    std::string_view data;

    uint16_t u16(size_t at) const
    {
        if (at + 2 > data.size() || at + 2 < at)
            return 0;
        return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) << 8 | static_cast<uint8_t>(data[at + 1]));
    }
    uint32_t u32(size_t at) const { return static_cast<uint32_t>(u16(at)) << 16 | u16(at + 2); }
};

} // namespace

void FaceFile::map(char32_t codePoint, uint16_t advance)
{
    if (codePoint < basicPlane) {
        uint16_t& block = m_blockOfRow[codePoint >> 8];
        if (!block) {
            Block fresh;
            fresh.advances.fill(m_missing);
            m_blocks.push_back(fresh);
            block = static_cast<uint16_t>(m_blocks.size());
        }
        m_blocks[block - 1].advances[codePoint & 0xFF] = advance;
        m_blocks[block - 1].covered.set(codePoint & 0xFF);
    } else {
        m_supplementary[codePoint] = advance;
    }
}

namespace {

// The tables a face's metrics come from, read one by one: a collection of CJK faces is tens
// of megabytes, of which the first face's cmap and hmtx are a few hundred kilobytes.
struct FaceTables {
    std::string head, hhea, hmtx, cmap, post, os2;
};

std::optional<FaceTables> readFaceTables(std::ifstream& stream)
{
    auto readAt = [&stream](size_t offset, size_t length) {
        std::string bytes(length, '\0');
        stream.clear();
        stream.seekg(static_cast<std::streamoff>(offset));
        stream.read(bytes.data(), static_cast<std::streamsize>(length));
        bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, stream.gcount())));
        return bytes;
    };
    std::string header = readAt(0, 16);
    Bytes headerBytes { header };
    size_t directory = 0;
    // A collection: its first face.
    if (header.substr(0, 4) == "ttcf")
        directory = headerBytes.u32(12);
    std::string table = readAt(directory, 12);
    uint16_t count = Bytes { table }.u16(4);
    std::string records = readAt(directory + 12, size_t { count } * 16);
    if (records.size() != size_t { count } * 16)
        return std::nullopt;
    Bytes recordBytes { records };
    FaceTables tables;
    constexpr size_t largestTable = 16 * 1024 * 1024;
    for (uint16_t index = 0; index < count; ++index) {
        size_t record = size_t { index } * 16;
        std::string_view tag = std::string_view(records).substr(record, 4);
        std::string* into = tag == "head" ? &tables.head
            : tag == "hhea"               ? &tables.hhea
            : tag == "hmtx"               ? &tables.hmtx
            : tag == "cmap"               ? &tables.cmap
            : tag == "post"               ? &tables.post
            : tag == "OS/2"               ? &tables.os2
                                          : nullptr;
        size_t length = recordBytes.u32(record + 12);
        if (!into || length > largestTable)
            continue;
        // The post table's head only: its glyph names can be large, and are not read.
        if (into == &tables.post)
            length = std::min<size_t>(length, 32);
        *into = readAt(recordBytes.u32(record + 8), length);
    }
    if (tables.head.empty() || tables.hhea.empty() || tables.hmtx.empty() || tables.cmap.empty())
        return std::nullopt;
    return tables;
}

} // namespace

std::unique_ptr<FaceFile> FaceFile::read(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return nullptr;
    auto tables = readFaceTables(stream);
    if (!tables)
        return nullptr;
    Bytes head { tables->head }, hhea { tables->hhea }, hmtx { tables->hmtx }, cmap { tables->cmap };
    auto file = std::make_unique<FaceFile>();
    file->m_path = path;
    uint16_t unitsPerEm = head.u16(18);
    if (unitsPerEm < 16)
        return nullptr;
    file->m_unitsPerEm = unitsPerEm;
    auto signedAt = [](const Bytes& table, size_t at) { return static_cast<int16_t>(table.u16(at)); };
    Bytes post { tables->post }, os2 { tables->os2 };
    // An overline stands on the letters' design ascent (OS/2's typographic one), not the
    // line's, which leaves room over accents.
    const int16_t typoAscender = signedAt(os2, 68);
    file->m_lines = { signedAt(post, 8), signedAt(post, 10), signedAt(os2, 28), signedAt(os2, 26),
        typoAscender > 0 ? typoAscender : signedAt(hhea, 4), os2.u16(0) >= 2 ? signedAt(os2, 88) : int16_t { 0 } };
    size_t metrics = hhea.u16(34);
    if (metrics == 0 || metrics * 4 > hmtx.data.size())
        return nullptr;
    // Glyphs past the last metric share its advance.
    auto advanceOfGlyph = [&](uint32_t glyph) { return hmtx.u16(std::min<size_t>(glyph, metrics - 1) * 4); };
    file->m_missing = advanceOfGlyph(0);

    // The Unicode subtables: a full-repertoire one (format 12) when there is one, else the
    // basic plane's (format 4).
    std::optional<size_t> format4, format12;
    uint16_t subtables = cmap.u16(2);
    for (uint16_t index = 0; index < subtables; ++index) {
        size_t record = 4 + size_t { index } * 8;
        uint16_t platform = cmap.u16(record);
        uint16_t encoding = cmap.u16(record + 2);
        size_t at = cmap.u32(record + 4);
        if (at >= cmap.data.size())
            continue;
        bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode)
            continue;
        uint16_t format = cmap.u16(at);
        if (format == 12)
            format12 = at;
        else if (format == 4)
            format4 = at;
    }
    if (format12) {
        size_t at = *format12;
        uint32_t groups = cmap.u32(at + 12);
        size_t size = cmap.data.size();
        groups = std::min<uint32_t>(groups, static_cast<uint32_t>((size - std::min(size, at + 16)) / 12));
        for (uint32_t group = 0; group < groups; ++group) {
            size_t entry = at + 16 + size_t { group } * 12;
            uint32_t first = cmap.u32(entry);
            uint32_t last = std::min<uint32_t>(cmap.u32(entry + 4), 0x10FFFF);
            uint32_t glyph = cmap.u32(entry + 8);
            for (uint32_t codePoint = first; codePoint <= last && last - first < 0x110000; ++codePoint) {
                if (glyph + (codePoint - first) != 0)
                    file->map(codePoint, advanceOfGlyph(glyph + (codePoint - first)));
            }
        }
    } else if (format4) {
        size_t at = *format4;
        size_t segments = cmap.u16(at + 6) / 2;
        size_t ends = at + 14;
        size_t starts = ends + segments * 2 + 2;
        size_t deltas = starts + segments * 2;
        size_t rangeOffsets = deltas + segments * 2;
        for (size_t segment = 0; segment < segments; ++segment) {
            uint16_t last = cmap.u16(ends + segment * 2);
            uint16_t first = cmap.u16(starts + segment * 2);
            uint16_t delta = cmap.u16(deltas + segment * 2);
            size_t rangeOffsetAt = rangeOffsets + segment * 2;
            uint16_t rangeOffset = cmap.u16(rangeOffsetAt);
            for (uint32_t codePoint = first; codePoint <= last && first <= last; ++codePoint) {
                uint32_t glyph = 0;
                if (rangeOffset == 0) {
                    glyph = (codePoint + delta) & 0xFFFF;
                } else {
                    uint16_t indexed = cmap.u16(rangeOffsetAt + rangeOffset + (codePoint - first) * 2);
                    glyph = indexed == 0 ? 0 : (indexed + delta) & 0xFFFF;
                }
                // 0xFFFF ends the table; it maps nothing a text holds.
                if (glyph != 0 && codePoint != 0xFFFF)
                    file->map(codePoint, advanceOfGlyph(glyph));
            }
        }
    } else {
        return nullptr;
    }
    return file;
}

namespace {

bool isBold(TextFace face)
{
    return static_cast<int>(face) % 2 == 1;
}

bool isItalic(TextFace face)
{
    return static_cast<int>(face) % 4 >= 2;
}

// The reader's own faces, in the library's bundle or the system's copy of the family; the
// system's monospace and serif faces (fonts-dejavu), each in the order textFace counts them.
const char* faceName(TextFace face)
{
    static constexpr const char* names[] = { "OpenSans-Regular", "OpenSans-Bold", "OpenSans-Italic", "OpenSans-BoldItalic",
        "DejaVuSansMono", "DejaVuSansMono-Bold", "DejaVuSansMono-Oblique", "DejaVuSansMono-BoldOblique", "DejaVuSerif",
        "DejaVuSerif-Bold", "DejaVuSerif-Italic", "DejaVuSerif-BoldItalic" };
    const auto index = static_cast<size_t>(face);
    return index < std::size(names) ? names[index] : names[0];
}

std::optional<std::string> existingFile(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return path;
    return std::nullopt;
}

// The library's bundle first, then the system's copy of the same family.
std::optional<std::string> locateFace(TextFace face)
{
    if (face >= TextFace::Mono)
        return existingFile(std::string("/usr/share/fonts/truetype/dejavu/") + faceName(face) + ".ttf");
    if (auto path = base::Bundle::library().pathForResource(faceName(face), "ttf"))
        return path;
    return existingFile(std::string("/usr/share/fonts/truetype/open-sans/") + faceName(face) + ".ttf");
}

// A face the body's face falls back to for the letters it lacks: its name (the painter
// finds its file by it) and its file.
struct FallbackFile {
    std::string name;
    std::string path;
};

// The system's faces for a script, from the script's letters: the face of the script the
// code point belongs to, or null for one of no script this list knows.
const char* scriptFaceOf(char32_t c)
{
    struct Range {
        char32_t first, last;
        const char* script;
    };
    static constexpr Range ranges[] = {
        { 0x0530, 0x058F, "Armenian" },
        { 0x0590, 0x05FF, "Hebrew" },
        { 0x0600, 0x06FF, "Arabic" },
        { 0x0750, 0x077F, "Arabic" },
        { 0x08A0, 0x08FF, "Arabic" },
        { 0x0900, 0x097F, "Devanagari" },
        { 0x0980, 0x09FF, "Bengali" },
        { 0x0B80, 0x0BFF, "Tamil" },
        { 0x0E00, 0x0E7F, "Thai" },
        { 0x10A0, 0x10FF, "Georgian" },
        { 0x1100, 0x11FF, "CJK" },
        { 0x1200, 0x139F, "Ethiopic" },
        { 0x2E80, 0x9FFF, "CJK" },
        { 0xA960, 0xA97F, "CJK" },
        { 0xAC00, 0xD7AF, "CJK" },
        { 0xF900, 0xFAFF, "CJK" },
        { 0xFB1D, 0xFB4F, "Hebrew" },
        { 0xFB50, 0xFDFF, "Arabic" },
        { 0xFE30, 0xFE4F, "CJK" },
        { 0xFE70, 0xFEFF, "Arabic" },
        { 0xFF00, 0xFFEF, "CJK" },
        { 0x20000, 0x3FFFF, "CJK" },
    };
    for (const auto& range : ranges) {
        if (c < range.first)
            return nullptr;
        if (c <= range.last)
            return range.script;
    }
    return nullptr;
}

// The faces tried, in order, for a letter the face lacks: the system's wide-coverage face in
// the same weight and slant, then the face of the letter's script (upright: these scripts'
// faces have no italics).
std::vector<FallbackFile> fallbackFiles(TextFace face, char32_t c)
{
    std::vector<FallbackFile> files;
    const bool bold = isBold(face);
    std::string dejavu = std::string("DejaVuSans") + (bold ? (isItalic(face) ? "-BoldOblique" : "-Bold") : (isItalic(face) ? "-Oblique" : ""));
    files.push_back({ dejavu, "/usr/share/fonts/truetype/dejavu/" + dejavu + ".ttf" });
    if (const char* script = scriptFaceOf(c)) {
        std::string weight = bold ? "-Bold" : "-Regular";
        if (std::string_view(script) == "CJK")
            files.push_back({ "NotoSansCJK" + weight, "/usr/share/fonts/opentype/noto/NotoSansCJK" + weight + ".ttc" });
        else
            files.push_back({ std::string("NotoSans") + script + weight,
                std::string("/usr/share/fonts/truetype/noto/NotoSans") + script + weight + ".ttf" });
    }
    return files;
}

struct Faces {
    std::mutex mutex;
    // By the face's name; null for a face whose file cannot be read.
    std::map<std::string, std::unique_ptr<FaceFile>> files;
    std::map<std::pair<std::string, double>, std::unique_ptr<GlyphAdvances>> sizes;
};

Faces& faces()
{
    static Faces* shared = new Faces;
    return *shared;
}

// Under the faces' lock.
const FaceFile* faceFileLocked(Faces& all, const std::string& name, const std::optional<std::string>& path)
{
    auto found = all.files.find(name);
    if (found == all.files.end()) {
        std::unique_ptr<FaceFile> file;
        if (path) {
            file = FaceFile::read(*path);
            // The painter finds the file by the face's name.
            if (file)
                ui::FontRegistry::shared().registerFaceFile(name, *path);
        }
        found = all.files.emplace(name, std::move(file)).first;
    }
    return found->second.get();
}

const FaceFile* faceFileLocked(Faces& all, TextFace face)
{
    auto found = all.files.find(faceName(face));
    if (found != all.files.end())
        return found->second.get();
    return faceFileLocked(all, faceName(face), locateFace(face));
}

} // namespace

GlyphAdvances::GlyphAdvances(const FaceFile* file, TextFace face, double pointSize, std::string fallbackName)
    : m_file(file)
    , m_face(face)
    , m_pointSize(pointSize)
    , m_isFallback(!fallbackName.empty())
{
    ui::FontWeight weight = isBold(face) ? ui::FontWeight::Bold : ui::FontWeight::Regular;
    if (m_isFallback)
        m_font = ui::Font::fromName(fallbackName, pointSize).value_or(ui::Font(fallbackName, pointSize));
    else
        m_font = file ? ui::Font(faceName(face), pointSize, weight, isItalic(face)) : ui::Font::systemFont(pointSize, weight);
    // ASCII from the face alone: the layout's common case stays one table look-up.
    for (char32_t codePoint = 0; codePoint < m_ascii.size(); ++codePoint)
        m_ascii[codePoint] = ownAdvance(codePoint);
}

GlyphAdvances::~GlyphAdvances()
{
    delete m_drawnByNone.load(std::memory_order_acquire);
}

double GlyphAdvances::ownAdvance(char32_t codePoint) const
{
    if (m_file)
        return m_file->advanceUnits(codePoint) * m_pointSize / m_file->unitsPerEm();
    // The deterministic metric counts UTF-16 units.
    if (codePoint >= 0x10000)
        return 2 * ui::TextMetrics::advanceOfUnit(u'\u00E9', m_font);
    return ui::TextMetrics::advanceOfUnit(static_cast<char16_t>(codePoint), m_font);
}

double GlyphAdvances::advanceOutsideAscii(char32_t codePoint) const
{
    const GlyphAdvances& drawing = drawnBy(codePoint);
    return drawing.ownAdvance(codePoint);
}

GlyphAdvances::DecorationLines GlyphAdvances::decorationLines() const
{
    // Where a face gives none (or no file is read): a line a twentieth of an em thick, under
    // the baseline by twice that, through the middle of a lower-case letter, over an ascent of
    // four fifths of the em.
    const double em = m_pointSize;
    DecorationLines lines { -0.1 * em, 0.05 * em, 0.28 * em, 0.05 * em, 0.8 * em, 0.7 * em };
    if (!m_file)
        return lines;
    const auto& own = m_file->lines();
    const double scale = m_pointSize / m_file->unitsPerEm();
    if (own.underlineThickness > 0) {
        lines.underlineOffset = own.underlinePosition * scale;
        lines.underlineThickness = own.underlineThickness * scale;
    }
    if (own.strikeoutSize > 0 && own.strikeoutPosition > 0) {
        lines.strikeOffset = own.strikeoutPosition * scale;
        lines.strikeThickness = own.strikeoutSize * scale;
    }
    if (own.ascender > 0)
        lines.ascent = own.ascender * scale;
    if (own.capHeight > 0)
        lines.capHeight = own.capHeight * scale;
    return lines;
}

const std::string* GlyphAdvances::filePath() const
{
    return m_file ? &m_file->path() : nullptr;
}

bool GlyphAdvances::covers(char32_t codePoint) const
{
    return m_file && m_file->covers(codePoint);
}

const GlyphAdvances& GlyphAdvances::drawnBy(char32_t codePoint) const
{
    // Without a face file the metric stands for every letter; a fallback face has none of
    // its own; white space and controls are the body's.
    if (!m_file || m_isFallback || codePoint < 0x20 || m_file->covers(codePoint))
        return *this;
    if (const GlyphAdvances* last = m_lastFallback.load(std::memory_order_acquire); last && last->covers(codePoint))
        return *last;
    const bool basicPlane = codePoint < 0x10000;
    const uint64_t bit = uint64_t { 1 } << (codePoint & 63);
    if (const LetterBits* none = m_drawnByNone.load(std::memory_order_acquire);
        basicPlane && none && ((*none)[codePoint >> 6].load(std::memory_order_relaxed) & bit))
        return *this;
    const GlyphAdvances* found = nullptr;
    {
        Faces& all = faces();
        std::lock_guard lock(all.mutex);
        for (const auto& candidate : fallbackFiles(m_face, codePoint)) {
            // A face met before is known by its name, without looking for its file again.
            auto known = all.files.find(candidate.name);
            const FaceFile* file = known != all.files.end() ? known->second.get()
                                                            : faceFileLocked(all, candidate.name, existingFile(candidate.path));
            if (!file || !file->covers(codePoint))
                continue;
            auto& slot = all.sizes[{ candidate.name, m_pointSize }];
            if (!slot)
                slot = std::make_unique<GlyphAdvances>(file, m_face, m_pointSize, candidate.name);
            found = slot.get();
            break;
        }
    }
    if (!found) {
        if (basicPlane) {
            LetterBits* none = m_drawnByNone.load(std::memory_order_acquire);
            if (!none) {
                auto made = std::make_unique<LetterBits>();
                if (m_drawnByNone.compare_exchange_strong(none, made.get(), std::memory_order_acq_rel))
                    none = made.release();
            }
            (*none)[codePoint >> 6].fetch_or(bit, std::memory_order_relaxed);
        }
        return *this;
    }
    m_lastFallback.store(found, std::memory_order_release);
    return *found;
}

double GlyphAdvances::widthOf(std::string_view utf8) const
{
    double width = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    size_t at = 0;
    while (at < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            width += m_ascii[lead];
            ++at;
            continue;
        }
        utf8proc_int32_t codePoint = 0;
        auto length = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(utf8.size() - at), &codePoint);
        if (length <= 0) {
            codePoint = 0xFFFD;
            length = 1;
        }
        width += advance(static_cast<char32_t>(codePoint));
        at += static_cast<size_t>(length);
    }
    return width;
}

const GlyphAdvances& glyphAdvances(TextFace face, double pointSize)
{
    Faces& all = faces();
    std::lock_guard lock(all.mutex);
    auto& slot = all.sizes[{ faceName(face), pointSize }];
    if (!slot) {
        const FaceFile* file = faceFileLocked(all, face);
        // A system without the family's faces sets its text in the reader's own.
        if (!file && face >= TextFace::Mono) {
            face = static_cast<TextFace>(static_cast<int>(face) % 4);
            file = faceFileLocked(all, face);
        }
        slot = std::make_unique<GlyphAdvances>(file, face, pointSize);
    }
    return *slot;
}

std::optional<std::string> textFaceFile(TextFace face)
{
    Faces& all = faces();
    std::lock_guard lock(all.mutex);
    const FaceFile* file = faceFileLocked(all, face);
    return file ? std::optional<std::string>(file->path()) : std::nullopt;
}

double headingSize(int level, double bodySize)
{
    return bodySize * headingScale(level);
}

} // namespace companion
