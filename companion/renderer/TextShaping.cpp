#include "companion/renderer/TextShaping.h"

#include "companion/renderer/TextFaces.h"
#include "platform/base/Strings.h"
#include "platform/print/HarfBuzz.h"

#include <utf8proc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace companion {

namespace {

using print::HarfBuzz;
using print::harfBuzz;

// A face file's font, scaled to its own units, made once and kept for the process; a font
// is only read while shaping, so layouts on any thread share it. Null for a file HarfBuzz
// cannot read.
struct ShapingFont {
    hb_font_t* font = nullptr;
    double unitsPerEm = 1000;
};

const ShapingFont* shapingFont(const HarfBuzz& hb, const std::string& path)
{
    static std::mutex mutex;
    static auto* fonts = new std::map<std::string, std::unique_ptr<ShapingFont>>;
    std::lock_guard lock(mutex);
    auto& slot = (*fonts)[path];
    if (!slot) {
        slot = std::make_unique<ShapingFont>();
        hb_blob_t* blob = hb.hb_blob_create_from_file(path.c_str());
        hb_face_t* face = hb.hb_face_create(blob, 0);
        hb.hb_blob_destroy(blob);
        unsigned int upem = hb.hb_face_get_upem(face);
        if (upem >= 16) {
            slot->font = hb.hb_font_create(face);
            slot->unitsPerEm = upem;
            hb.hb_font_set_scale(slot->font, static_cast<int>(upem), static_cast<int>(upem));
        }
        hb.hb_face_destroy(face);
    }
    return slot->font ? slot.get() : nullptr;
}

// The code point at `at` (U+FFFD for a byte that starts none) and its length in bytes.
utf8proc_int32_t codePointAt(std::string_view text, size_t at, size_t& length)
{
    size_t next = at;
    char32_t codePoint = base::decodeUtf8(text, next);
    length = next - at;
    return static_cast<utf8proc_int32_t>(codePoint);
}

bool isMark(utf8proc_int32_t codePoint)
{
    return isCombiningMark(static_cast<char32_t>(codePoint));
}

} // namespace

bool startsShapedStretch(std::string_view text, size_t at)
{
    size_t length = 1;
    auto first = codePointAt(text, at, length);
    if (first < 0x0591)
        return false;
    if (needsShaping(static_cast<char32_t>(first)))
        return true;
    if (at + length >= text.size())
        return false;
    size_t markLength = 1;
    auto next = codePointAt(text, at + length, markLength);
    return isMark(next) && needsShaping(static_cast<char32_t>(next));
}

size_t nextPieceCut(std::string_view text, size_t from, size_t textOffset)
{
    const size_t absolute = textOffset + from;
    size_t cut = (absolute / shapedPieceBytes + 2) * shapedPieceBytes - textOffset;
    while (cut < text.size()) {
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[cut]);
        if ((lead & 0xC0) != 0x80 && !isMark(codePointAt(text, cut, length)) && lead != 0xE2)
            return cut;
        // A continuation byte, a mark, or a joiner (U+200C, U+200D lead with 0xE2): on.
        if (lead == 0xE2) {
            auto codePoint = codePointAt(text, cut, length);
            if (codePoint != 0x200C && codePoint != 0x200D)
                return cut;
        }
        cut += (lead & 0xC0) == 0x80 ? 1 : length;
    }
    return text.size();
}

size_t shapedStretchEnd(const GlyphAdvances& face, std::string_view text, size_t from, size_t limit,
    const GlyphAdvances** drawing, size_t textOffset)
{
    limit = std::min({ limit, text.size(), nextPieceCut(text, from, textOffset) });
    size_t length = 1;
    auto first = codePointAt(text, from, length);
    const GlyphAdvances& drawnBy = face.drawnBy(static_cast<char32_t>(first));
    if (drawing)
        *drawing = &drawnBy;
    size_t end = from + length;
    while (end < limit) {
        auto next = codePointAt(text, end, length);
        // Marks and joiners go with the letters around them, whatever face has them.
        bool joins = isMark(next) || next == 0x200C || next == 0x200D;
        if (!joins && !(needsShaping(static_cast<char32_t>(next)) && &face.drawnBy(static_cast<char32_t>(next)) == &drawnBy))
            break;
        end += length;
    }
    return end;
}

double ShapedStretch::width() const
{
    double width = 0;
    for (const auto& glyph : glyphs)
        width += glyph.advance;
    return width;
}

std::vector<double> ShapedStretch::advancesByByte(std::string_view text) const
{
    std::vector<double> advances(text.size(), 0.0);
    if (text.empty())
        return advances;
    // Each glyph's character and the characters up to the next glyph's (in the text's
    // order) make one cluster, whose glyphs' advances its characters share.
    std::vector<double> clusterAdvance(text.size(), 0.0);
    std::vector<bool> startsCluster(text.size(), false);
    for (const auto& glyph : glyphs) {
        size_t at = std::min<size_t>(glyph.byteOffset, text.size() - 1);
        clusterAdvance[at] += glyph.advance;
        startsCluster[at] = true;
    }
    startsCluster[0] = true;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = begin + 1;
        while (end < text.size() && !startsCluster[end])
            ++end;
        size_t characters = 0;
        for (size_t at = begin; at < end;) {
            size_t length = 1;
            codePointAt(text, at, length);
            ++characters;
            at += length;
        }
        const double share = clusterAdvance[begin] / static_cast<double>(characters);
        for (size_t at = begin; at < end;) {
            size_t length = 1;
            codePointAt(text, at, length);
            advances[at] = share;
            at += length;
        }
        begin = end;
    }
    return advances;
}

namespace {

// Stretches shaped lately, by face and text: a word is shaped when its chapter is cut into
// pages, again when its page is laid out and when it is drawn, and a book repeats its words.
// Emptied when full, so it holds at most the words of a few chapters.
class ShapedWords {
public:
    std::optional<ShapedStretch> find(const GlyphAdvances& face, std::string_view text)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_words.find(Key { &face, std::string(text) });
        if (found == m_words.end())
            return std::nullopt;
        return found->second;
    }
    void keep(const GlyphAdvances& face, std::string_view text, const ShapedStretch& shaped)
    {
        std::lock_guard lock(m_mutex);
        if (m_words.size() >= capacity)
            m_words.clear();
        m_words.emplace(Key { &face, std::string(text) }, shaped);
    }

private:
    static constexpr size_t capacity = 20000;
    using Key = std::pair<const GlyphAdvances*, std::string>;
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return std::hash<std::string>()(key.second) ^ std::hash<const void*>()(key.first);
        }
    };
    std::mutex m_mutex;
    std::unordered_map<Key, ShapedStretch, KeyHash> m_words;
};

ShapedWords& shapedWords()
{
    static auto* words = new ShapedWords;
    return *words;
}

} // namespace

std::optional<ShapedStretch> shapeStretch(const GlyphAdvances& face, std::string_view text)
{
    if (auto known = shapedWords().find(face, text))
        return known;
    const std::string* path = face.filePath();
    const HarfBuzz* hb = path && !text.empty() ? harfBuzz() : nullptr;
    if (!hb)
        return std::nullopt;
    const ShapingFont* font = shapingFont(*hb, *path);
    if (!font)
        return std::nullopt;
    hb_buffer_t* buffer = hb->hb_buffer_create();
    hb->hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb->hb_buffer_guess_segment_properties(buffer);
    hb->hb_shape(font->font, buffer, nullptr, 0);
    std::optional<ShapedStretch> shaped;
    if (hb->hb_buffer_allocation_successful(buffer)) {
        shaped.emplace();
        shaped->rightToLeft = hb->hb_buffer_get_direction(buffer) == HB_DIRECTION_RTL;
        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb->hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb->hb_buffer_get_glyph_positions(buffer, &count);
        const double scale = face.pointSize() / font->unitsPerEm;
        shaped->glyphs.reserve(count);
        for (unsigned int index = 0; index < count; ++index) {
            shaped->glyphs.push_back({ infos[index].codepoint, positions[index].x_advance * scale,
                positions[index].x_offset * scale, positions[index].y_offset * scale, infos[index].cluster });
        }
    }
    hb->hb_buffer_destroy(buffer);
    if (shaped)
        shapedWords().keep(face, text, *shaped);
    return shaped;
}

} // namespace companion
