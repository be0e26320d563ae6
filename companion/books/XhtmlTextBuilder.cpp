#include "companion/books/XhtmlTextBuilder.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace companion {

namespace {

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The first byte at or after `from` that is a space or a control character (every white
// space byte is one), or the text's size: the letters before it are looked at eight at a
// time.
size_t nextControlOrSpace(std::string_view text, size_t from)
{
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highBits = 0x8080808080808080u;
    while (text.size() - from >= sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, text.data() + from, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        // The high bit of each byte below 0x21 (a byte of 0x80 and more is never marked);
        // a borrow can mark bytes after the first, never one before it.
        const uint64_t below = (word - ones * 0x21) & ~word & highBits;
        if (below != 0)
            return from + static_cast<size_t>(std::countr_zero(below)) / 8;
        from += sizeof word;
    }
    while (from < text.size() && static_cast<unsigned char>(text[from]) > ' ')
        ++from;
    return from;
}

// Past the eight-byte words from `from` on that a run of words takes as they stand: letters,
// and spaces alone between them (no other white space, no control character, no space next
// to another or to white space in the word after). Where one is not, it is looked at byte by
// byte.
size_t pastPlainWords(std::string_view text, size_t from)
{
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t lowBits = 0x7F7F7F7F7F7F7F7Fu;
    constexpr uint64_t highBits = 0x8080808080808080u;
    // The byte after the word is looked at too.
    while (text.size() - from > sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, text.data() + from, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        // The high bit of each byte below 0x21, and of each space: byte by byte, no carry
        // from one into the next.
        const uint64_t below = ~(((word & lowBits) + ones * (0x80 - 0x21)) | word) & highBits;
        const uint64_t spaced = word ^ (ones * ' ');
        const uint64_t spaces = ~(((spaced & lowBits) + lowBits) | spaced) & highBits;
        if (below != spaces || (below & (below >> 8)) != 0)
            break;
        if ((below >> 63) != 0 && isSpace(static_cast<unsigned char>(text[from + sizeof word])))
            break;
        from += sizeof word;
    }
    return from;
}

} // namespace

void XhtmlTextBuilder::appendText(std::string_view text)
{
    // A stray byte of another encoding, or a character reference to a surrogate, becomes
    // U+FFFD here, the one way into the text.
    if (!base::isValidUtf8(text)) {
        std::string valid = base::validUtf8BySequence(text);
        appendValidText(valid);
        return;
    }
    appendValidText(text);
}

void XhtmlTextBuilder::appendValidText(std::string_view text)
{
    const CssWhiteSpace whiteSpace = m_styles.empty() ? CssWhiteSpace::Normal : m_styles.back().whiteSpace;
    if (whiteSpace == CssWhiteSpace::Pre || whiteSpace == CssWhiteSpace::PreWrap
        || whiteSpace == CssWhiteSpace::PreLine) {
        appendKeptText(text, whiteSpace != CssWhiteSpace::PreLine);
        return;
    }
    m_dropsLeadingNewline = false;
    size_t index = 0;
    while (index < text.size()) {
        if (isSpace(static_cast<unsigned char>(text[index]))) {
            m_pendingSpace = !m_result.text.empty();
            ++index;
            continue;
        }
        writeSeparators();
        // A run of words apart by single spaces is written as it stands, in one append.
        size_t end = index + 1;
        while ((end = nextControlOrSpace(text, pastPlainWords(text, end))) < text.size()) {
            if (!isSpace(static_cast<unsigned char>(text[end])))
                ++end;
            else if (text[end] == ' ' && end + 1 < text.size()
                && !isSpace(static_cast<unsigned char>(text[end + 1])))
                end += 2;
            else
                break;
        }
        m_result.text.append(text.data() + index, end - index);
        index = end;
    }
}

void XhtmlTextBuilder::appendKeptText(std::string_view text, bool keepsSpaces)
{
    size_t index = 0;
    while (index < text.size()) {
        const char c = text[index];
        const bool atPreStart = std::exchange(m_dropsLeadingNewline, false);
        if (c == '\n' || c == '\r') {
            index += c == '\r' && index + 1 < text.size() && text[index + 1] == '\n' ? 2 : 1;
            if (!atPreStart)
                keepBreak();
            continue;
        }
        const bool space = isSpace(static_cast<unsigned char>(c));
        if (space && !keepsSpaces) {
            // A break kept beside it wins over the space (writeSeparators).
            m_pendingSpace = !m_result.text.empty();
            ++index;
            continue;
        }
        writeSeparators();
        if (space) {
            m_result.text.append(c == '\t' ? keptTabWidth - columnAtEnd() % keptTabWidth : 1, ' ');
            ++index;
            continue;
        }
        size_t end = index + 1;
        while (end < text.size() && !isSpace(static_cast<unsigned char>(text[end])))
            ++end;
        m_result.text.append(text.data() + index, end - index);
        index = end;
    }
}

void XhtmlTextBuilder::keepBreak()
{
    if (m_keptBreaks == 0 && m_pendingBreak && !m_result.text.empty())
        m_keptBreaks = 1;
    m_pendingBreak = m_pendingSpace = false;
    ++m_keptBreaks;
}

size_t XhtmlTextBuilder::columnAtEnd()
{
    const std::string& text = m_result.text;
    if (m_columnCountedTo > text.size())
        m_columnCountedTo = m_column = 0;
    for (; m_columnCountedTo < text.size(); ++m_columnCountedTo) {
        const char c = text[m_columnCountedTo];
        if (c == '\n')
            m_column = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++m_column;
    }
    return m_column;
}

void XhtmlTextBuilder::writeSeparators()
{
    const bool paragraphStarts = m_result.text.empty() || m_pendingBreak || m_keptBreaks > 0;
    // A kept line of a block goes on in it: the block's first-line indent is not its.
    const bool lineOfBlock = m_keptBreaks > 0 && !m_pendingBreak;
    // Whether the break before what comes next is one of the block's own lines (the first
    // break is the block's where one is pending). An empty line between two is a paragraph
    // of its own, set as close to them as the others.
    bool keptLine = false;
    if (m_keptBreaks > 0) {
        for (size_t index = 0; index < m_keptBreaks; ++index) {
            m_result.text += '\n';
            keptLine = index > 0 || !m_pendingBreak;
            if (keptLine && index + 1 < m_keptBreaks && !m_styles.empty()) {
                const Inherited& style = m_styles.back();
                makeRoomForOneMore(m_result.paragraphs);
                m_result.paragraphs.push_back(
                    { m_result.text.size(), style.alignment, 0, false, style.direction, 0, true });
            }
        }
    } else if (m_pendingBreak && !m_result.text.empty())
        m_result.text += '\n';
    else if (m_pendingSpace && !m_result.text.empty())
        m_result.text += ' ';
    m_keptBreaks = 0;
    m_pendingBreak = m_pendingSpace = false;
    if (paragraphStarts)
        startParagraph(lineOfBlock, keptLine);
}

void XhtmlTextBuilder::appendDrawing(lectoro::EPUBPicture drawing)
{
    appendText(pictureCharacter);
    drawing.offset = m_result.text.size() - pictureCharacter.size();
    makeRoomForOneMore(m_result.paragraphs);
    m_result.paragraphs.push_back({ drawing.offset, lectoro::EPUBAlignment::Center });
    m_result.pictures.push_back(std::move(drawing));
}

size_t XhtmlTextBuilder::nextOffset() const
{
    size_t offset = m_result.text.size();
    if (m_keptBreaks > 0)
        offset += m_keptBreaks;
    else if (!m_result.text.empty() && (m_pendingBreak || m_pendingSpace))
        offset += 1;
    return offset;
}

XhtmlText XhtmlTextBuilder::finish()
{
    // A long chapter's text and records keep their blocks, the pages past their ends given
    // back: a copy of each, faulted in anew, would cost about as much as writing them did.
    base::giveBackSpareRoom(m_result.text);
    base::giveBackSpareRoom(m_result.blockStarts);
    // An anchor met after the last letter, where breaks a pre kept were still to come and no
    // letter followed them, stands at the text's end: past it, no page holds it.
    for (auto& anchor : m_result.anchors)
        anchor.second = std::min(anchor.second, m_result.text.size());
    m_result.anchors.shrink_to_fit();
    base::giveBackSpareRoom(m_result.emphasis);
    base::giveBackSpareRoom(m_result.paragraphs);
    base::giveBackSpareRoom(m_result.colors);
    base::giveBackSpareRoom(m_result.boxes);
    // A link round no text (an empty one, or one the walk never closed) leads from nowhere.
    std::erase_if(m_result.links, [](const lectoro::EPUBLink& link) { return link.end <= link.start; });
    m_result.listMarkers = m_lists.takeMarkers();
    auto& firstLines = m_result.firstLines;
    while (!firstLines.empty() && firstLines.back().start >= m_result.text.size())
        firstLines.pop_back();
    m_result.tables = m_lists.takeTables();
    return std::move(m_result);
}

void XhtmlTextBuilder::beginHeading(int level)
{
    if (m_headingDepth++ == 0)
        m_headingStart = { nextOffset(), level };
}

void XhtmlTextBuilder::closeHeading()
{
    if (m_headingDepth == 0 || --m_headingDepth > 0)
        return;
    if (m_result.text.size() > m_headingStart.first)
        m_result.headings.push_back({ m_headingStart.first, m_result.text.size(), m_headingStart.second });
}

void XhtmlTextBuilder::startParagraph(bool lineOfBlock, bool keptLine)
{
    if (m_styles.empty())
        return;
    const Inherited& style = m_styles.back();
    const double indent = lineOfBlock ? 0 : style.indent;
    size_t start = m_result.text.size();
    bool pageBreak = m_pendingPageBreak && start > 0;
    m_pendingPageBreak = false;
    const double indentShare = lineOfBlock ? 0 : style.indentShare;
    if (style.alignment != lectoro::EPUBAlignment::Start || indent != 0 || indentShare != 0 || pageBreak
        || style.direction != lectoro::EPUBTextDirection::Auto || keptLine) {
        makeRoomForOneMore(m_result.paragraphs);
        m_result.paragraphs.push_back(
            { start, style.alignment, indent, pageBreak, style.direction, indentShare, keptLine });
    }
}

void XhtmlTextBuilder::noteEmphasis(size_t before)
{
    if (m_styles.empty())
        return;
    noteColor(before);
    const Inherited& style = m_styles.back();
    const std::string& text = m_result.text;
    while (before < text.size() && (text[before] == ' ' || text[before] == '\n'))
        ++before;
    const double size = recordedSize(style);
    lectoro::EPUBEmphasis run { before, text.size(), style.bold, style.italic, size, style.textCase,
        style.smallCaps, style.decoration, style.hidden };
    run.decorationLook = style.look.index;
    run.family = style.look.family;
    if (before >= text.size() || run == lectoro::EPUBEmphasis { run.start, run.end })
        return;
    auto& emphasis = m_result.emphasis;
    // A run that goes on after the separator of the one before is the same run.
    if (!emphasis.empty()) {
        lectoro::EPUBEmphasis goingOn = run;
        goingOn.start = emphasis.back().start;
        goingOn.end = emphasis.back().end;
        if (emphasis.back() == goingOn && emphasis.back().end + 1 >= before
            && text.find('\n', emphasis.back().end) >= before) {
            emphasis.back().end = text.size();
            return;
        }
    }
    makeRoomForOneMore(emphasis);
    emphasis.push_back(run);
}

void XhtmlTextBuilder::noteColor(size_t before)
{
    const auto& color = m_styles.back().color;
    const std::string& text = m_result.text;
    while (before < text.size() && (text[before] == ' ' || text[before] == '\n'))
        ++before;
    if (!color || before >= text.size())
        return;
    auto& colors = m_result.colors;
    if (!colors.empty() && colors.back().rgba == *color && colors.back().end + 1 >= before) {
        colors.back().end = text.size();
        return;
    }
    makeRoomForOneMore(colors);
    colors.push_back({ before, text.size(), *color });
}

} // namespace companion
