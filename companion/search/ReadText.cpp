/*
 * Builds the text a reader reads by splitting the chapter at each `replacement` sequence and
 * keeping a list of pieces, sorted by read offset and by source offset, that ties read offsets to
 * source offsets. The three mapping methods binary-search that list. With no such sequence no
 * pieces are kept, and every offset maps to itself.
 */
#include "companion/search/ReadText.h"

#include <algorithm>

namespace companion {

namespace {
constexpr std::string_view replacement = "\xEF\xBF\xBC";
}

ReadText::ReadText(std::string_view text, const std::vector<lectoro::EPUBPicture>& pictures)
    : m_source(text)
{
    if (text.find(replacement) == std::string_view::npos)
        return;
    m_read.reserve(text.size() + 64);
    size_t at = 0;
    while (at < text.size()) {
        size_t found = text.find(replacement, at);
        if (found == std::string_view::npos)
            found = text.size();
        if (found > at) {
            // A text piece maps one for one. For example, "ab", a marker with alt "cat", then "c"
            // gives the read text "ab cat c" and the pieces {0,0}, {2,2,picture}, {7,5}, {8,6}.
            m_pieces.push_back({ m_read.size(), at, false });
            m_read.append(text.substr(at, found - at));
        }
        if (found >= text.size())
            break;
        m_pieces.push_back({ m_read.size(), found, true });
        m_read += ' ';
        // The lower bound assumes `pictures` is sorted by offset; only a picture at exactly this
        // offset lends its alt text.
        auto picture = std::lower_bound(pictures.begin(), pictures.end(), found,
            [](const lectoro::EPUBPicture& one, size_t offset) { return one.offset < offset; });
        if (picture != pictures.end() && picture->offset == found && !picture->alt.empty()) {
            m_read += picture->alt;
            m_read += ' ';
        }
        at = found + replacement.size();
    }
    // One past the end, so an end offset there maps to the text's end.
    m_pieces.push_back({ m_read.size(), text.size(), false });
}

const ReadText::Piece& ReadText::pieceAt(size_t readOffset, bool end) const
{
    // The piece holding the character at the offset (before it, for an end).
    auto after = end ? std::lower_bound(m_pieces.begin(), m_pieces.end(), readOffset,
                           [](const Piece& piece, size_t offset) { return piece.read < offset; })
                     : std::upper_bound(m_pieces.begin(), m_pieces.end(), readOffset,
                           [](size_t offset, const Piece& piece) { return offset < piece.read; });
    return after == m_pieces.begin() ? *after : *std::prev(after);
}

size_t ReadText::sourceStart(size_t readOffset) const
{
    if (isText())
        return readOffset;
    const Piece& piece = pieceAt(readOffset, false);
    return piece.picture ? piece.source : piece.source + (readOffset - piece.read);
}

size_t ReadText::sourceEnd(size_t readOffset) const
{
    if (isText())
        return readOffset;
    const Piece& piece = pieceAt(readOffset, true);
    // An end inside a picture's space or alt text maps past the whole marker.
    return piece.picture ? piece.source + replacement.size() : piece.source + (readOffset - piece.read);
}

size_t ReadText::readOffset(size_t sourceOffset) const
{
    if (isText())
        return sourceOffset;
    auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), sourceOffset,
        [](size_t offset, const Piece& piece) { return offset < piece.source; });
    const Piece& piece = after == m_pieces.begin() ? *after : *std::prev(after);
    // A source offset inside a marker, such as 3 in the example, maps to the start of the
    // picture's read stretch (2).
    return piece.picture ? piece.read : piece.read + (sourceOffset - piece.source);
}

} // namespace companion
