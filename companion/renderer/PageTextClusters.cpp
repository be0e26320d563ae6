// A layout's text cut into characters as a reader sees them (grapheme clusters), each with
// what the style gives it, and where a line may end between two of them.

#include "companion/renderer/PageTextLayout.h"

#include "platform/base/Scripts.h"

#include <utf8proc.h>

#include <algorithm>

namespace companion {

namespace {

bool isSpaceCodePoint(utf8proc_int32_t codePoint)
{
    if (codePoint == '\t' || codePoint == '\n' || codePoint == '\r' || codePoint == ' ')
        return true;
    // A no-break space joins the words around it into one, as pages are cut.
    if (codePoint == 0x00A0 || codePoint == 0x2007 || codePoint == 0x202F)
        return false;
    auto category = utf8proc_category(codePoint);
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL
        || category == UTF8PROC_CATEGORY_ZP;
}

// Letters of the scripts written without spaces between words: CJK ideographs, kana, their
// punctuation and full-width forms.
bool isWrittenWithoutSpaces(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Marks that close a phrase (and small kana, iteration marks): a line never starts with one.
bool neverStartsALine(char32_t c)
{
    static constexpr char32_t closing[] = { U')', U']', U'}', U',', U'.', U':', U';', U'!', U'?', 0x2019, 0x201D, 0x3001,
        0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301F, 0x3041, 0x3043, 0x3045,
        0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
        0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF01, 0xFF09, 0xFF0C,
        0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60 };
    return std::find(std::begin(closing), std::end(closing), c) != std::end(closing);
}

// Marks that open a phrase: a line never ends with one.
bool neverEndsALine(char32_t c)
{
    static constexpr char32_t opening[] = { U'(', U'[', U'{', 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
        0x3014, 0x3016, 0x3018, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F };
    return std::find(std::begin(opening), std::end(opening), c) != std::end(opening);
}

} // namespace

bool lineMayBreakBetween(char32_t before, char32_t after)
{
    if (before < 0x2E80 && after < 0x2E80)
        return false;
    if (!isWrittenWithoutSpaces(before) && !isWrittenWithoutSpaces(after))
        return false;
    if (neverStartsALine(after) || neverEndsALine(before))
        return false;
    return !base::isCombiningMark(after);
}

void PageTextLayout::splitIntoClusters()
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(m_text.data());
    size_t offset = 0;
    int64_t unit = 0;
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    // At most a cluster per character, reserved at once: a whole chapter laid out as one
    // column would otherwise copy its clusters, and fault their pages in afresh, each time
    // the list outgrew its block.
    m_clusters.reserve(static_cast<size_t>(std::count_if(
        m_text.begin(), m_text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; })));
    while (offset < m_text.size()) {
        utf8proc_int32_t codePoint = 0;
        auto length = utf8proc_iterate(
            bytes + offset, static_cast<utf8proc_ssize_t>(m_text.size() - offset), &codePoint);
        if (length <= 0) {
            // A byte that is not UTF-8 stands for itself, as one character.
            codePoint = 0xFFFD;
            length = 1;
            previous = -1;
        }
        int64_t units = codePoint >= 0x10000 ? 2 : 1;
        bool breaks = previous < 0 || utf8proc_grapheme_break_stateful(previous, codePoint, &state);
        if (breaks || m_clusters.empty()) {
            Cluster cluster;
            cluster.byteStart = offset;
            cluster.unitStart = unit;
            cluster.isSpace = isSpaceCodePoint(codePoint);
            cluster.isNewline = codePoint == '\n' || codePoint == '\r';
            cluster.breakBefore = previous >= 0 && lineMayBreakBetween(static_cast<char32_t>(previous), static_cast<char32_t>(codePoint));
            cluster.direction = directionOf(static_cast<char32_t>(codePoint));
            m_hasRightToLeft = m_hasRightToLeft || cluster.direction == 2;
            m_clusters.push_back(cluster);
        }
        Cluster& current = m_clusters.back();
        offset += static_cast<size_t>(length);
        unit += units;
        current.byteEnd = offset;
        current.unitEnd = unit;
        previous = codePoint;
    }
    auto heading = m_style.headings.begin();
    for (auto& cluster : m_clusters) {
        while (heading != m_style.headings.end() && heading->end <= cluster.byteStart)
            ++heading;
        if (heading != m_style.headings.end() && heading->start <= cluster.byteStart && !cluster.isNewline)
            cluster.level = static_cast<uint8_t>(std::clamp(heading->level, 1, 6));
    }
    auto emphasis = m_style.emphasis.begin();
    auto picture = m_style.pictures.begin();
    auto color = m_style.colors.begin();
    for (auto& cluster : m_clusters) {
        while (color != m_style.colors.end() && color->end <= cluster.byteStart)
            ++color;
        if (color != m_style.colors.end() && color->start <= cluster.byteStart)
            cluster.color = color->rgba;
        while (emphasis != m_style.emphasis.end() && emphasis->end <= cluster.byteStart)
            ++emphasis;
        if (emphasis != m_style.emphasis.end() && emphasis->start <= cluster.byteStart) {
            cluster.bold = emphasis->bold;
            cluster.italic = emphasis->italic;
            cluster.size = emphasis->size;
            cluster.textCase = emphasis->textCase;
            cluster.smallCaps = emphasis->smallCaps;
            cluster.decoration = emphasis->decoration;
            cluster.decorationLook = emphasis->decorationLook;
            cluster.family = emphasis->family;
            cluster.hidden = emphasis->hidden;
        }
        while (picture != m_style.pictures.end() && picture->offset < cluster.byteStart)
            ++picture;
        if (picture != m_style.pictures.end() && picture->offset == cluster.byteStart)
            cluster.picture = static_cast<int32_t>(picture - m_style.pictures.begin());
    }
    // A picture is one character of the text but no word: it ends the word before it and
    // is counted in none, so the first words of a page that opens with a picture are words.
    bool inWord = false;
    for (size_t index = 0; index < m_clusters.size(); ++index) {
        if (m_clusters[index].isSpace || m_clusters[index].picture >= 0) {
            inWord = false;
            continue;
        }
        if (!inWord)
            m_words.push_back({ index, index });
        m_words.back().last = index;
        inWord = true;
    }
}

} // namespace companion
