#include "companion/books/XhtmlText.h"

#include "companion/books/XhtmlBoxStyle.h"
#include "companion/books/XhtmlDocument.h"
#include "companion/books/XhtmlElements.h"
#include "companion/books/XhtmlFirstLetter.h"
#include "companion/books/XhtmlLists.h"
#include "companion/books/XhtmlRepair.h"
#include "companion/books/XhtmlStyle.h"
#include "companion/books/XhtmlSvgDrawing.h"
#include "companion/books/XhtmlSvgSizes.h"
#include "companion/books/XmlTree.h"
#include "platform/base/Strings.h"
#include "platform/media/SvgElements.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace companion {

namespace {

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

class TextBuilder {
public:
    void appendText(std::string_view text)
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

    void appendValidText(std::string_view text)
    {
        const CssWhiteSpace whiteSpace = m_styles.empty() ? CssWhiteSpace::Normal : m_styles.back().whiteSpace;
        if (whiteSpace == CssWhiteSpace::Pre || whiteSpace == CssWhiteSpace::PreWrap || whiteSpace == CssWhiteSpace::PreLine) {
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
            while (end < text.size()) {
                if (!isSpace(static_cast<unsigned char>(text[end])))
                    ++end;
                else if (text[end] == ' ' && end + 1 < text.size() && !isSpace(static_cast<unsigned char>(text[end + 1])))
                    end += 2;
                else
                    break;
            }
            m_result.text.append(text.data() + index, end - index);
            index = end;
        }
    }

    // Preformatted text (pre, white-space: pre, pre-wrap, pre-line): its line breaks are the
    // text's, so code and verse keep their lines, and (but for pre-line) its spaces are kept,
    // a tab as the spaces to the next multiple of eight columns. The break right after <pre>
    // is the markup's, not the text's, as a browser reads it.
    void appendKeptText(std::string_view text, bool keepsSpaces)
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

    static constexpr size_t keptTabWidth = 8;

    // A line break of preformatted text. One ending the block's last line is the block's own
    // break, not a line more; one before the block's first line follows the block's break.
    void keepBreak()
    {
        if (m_keptBreaks == 0 && m_pendingBreak && !m_result.text.empty())
            m_keptBreaks = 1;
        m_pendingBreak = m_pendingSpace = false;
        ++m_keptBreaks;
    }

    // The characters since the text's last line break, counted as the text grows so a long
    // line of tabs is not counted again for each.
    size_t columnAtEnd()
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

    // What stands between the text written and what comes next: the line breaks kept from
    // preformatted text, else a block's break, else a space.
    void writeSeparators()
    {
        const bool paragraphStarts = m_result.text.empty() || m_pendingBreak || m_keptBreaks > 0;
        // A kept line of a block goes on in it: the block's first-line indent is not its.
        const bool lineOfBlock = m_keptBreaks > 0 && !m_pendingBreak;
        if (m_keptBreaks > 0)
            m_result.text.append(m_keptBreaks, '\n');
        else if (m_pendingBreak && !m_result.text.empty())
            m_result.text += '\n';
        else if (m_pendingSpace && !m_result.text.empty())
            m_result.text += ' ';
        m_keptBreaks = 0;
        m_pendingBreak = m_pendingSpace = false;
        if (paragraphStarts)
            startParagraph(lineOfBlock);
    }

    void breakLine() { m_pendingBreak = true; }

    // A drawing's own text (SVG text elements) is part of the picture, not prose.
    void leaveOutText() { m_textLeftOut = true; }

    // A drawing shown whole (XhtmlSvgDrawing.h) as the one picture of the text, in the middle
    // of the page's width as a cover is.
    void appendDrawing(lectoro::EPUBPicture drawing)
    {
        appendText(pictureCharacter);
        drawing.offset = m_result.text.size() - pictureCharacter.size();
        m_result.paragraphs.push_back({ drawing.offset, lectoro::EPUBAlignment::Center });
        m_result.pictures.push_back(std::move(drawing));
    }

    // Styles the text under `body` as the sheet says, starting from what the body itself
    // (and the elements around it) pass on; answers the body's own style.
    CssStyle useStyles(const StyleSheet* sheet, const XhtmlResources* resources, const pugi::xml_node& body)
    {
        m_sheet = sheet;
        m_resources = resources;
        std::vector<pugi::xml_node> outer;
        for (auto node = body; node && node.type() == pugi::node_element && outer.size() < StyleSheet::maxAncestorSteps;
             node = node.parent())
            outer.push_back(node);
        Inherited inherited;
        CssStyle css;
        for (auto node = outer.rbegin(); node != outer.rend(); ++node) {
            css = cssOf(*node);
            // The page's own colour, under text the book may colour to stand on it.
            if (css.backgroundColor && (*css.backgroundColor & 0xFF) != 0)
                m_result.pageBackground = *css.backgroundColor;
            inherit(inherited, css);
            inheritText(inherited, css, *node, 0);
            // What a rem is: the outermost element's size.
            if (node == outer.rbegin())
                m_rootScale = inherited.fontScale;
        }
        inherited.breakAfter = false;
        m_pendingPageBreak = false;
        m_styles.push_back(inherited);
        return css;
    }

    // Where content written next starts: after any separator still to be written.
    size_t nextOffset() const
    {
        size_t offset = m_result.text.size();
        if (m_keptBreaks > 0)
            offset += m_keptBreaks;
        else if (!m_result.text.empty() && (m_pendingBreak || m_pendingSpace))
            offset += 1;
        return offset;
    }

    void anchor(std::string id) { m_result.anchors.emplace_back(std::move(id), nextOffset()); }

    // The shared walk keeps no recursion, so a chapter nested a million elements deep cannot
    // exhaust the stack; element names are classified in place, as a chapter has tens of
    // thousands of them.
    void walk(const pugi::xml_node& body)
    {
        walkXmlTree(
            body, [this](const pugi::xml_node& node, size_t depth) { return enter(node, depth); },
            [this](const pugi::xml_node& node, size_t) { leave(node); });
    }

    // A book keeps every chapter's text while it is open: the spare room growing it left goes.
    XhtmlText finish()
    {
        m_result.text.shrink_to_fit();
        m_result.blockStarts.shrink_to_fit();
        m_result.anchors.shrink_to_fit();
        m_result.emphasis.shrink_to_fit();
        m_result.paragraphs.shrink_to_fit();
        m_result.colors.shrink_to_fit();
        m_result.boxes.shrink_to_fit();
        m_result.listMarkers = m_lists.takeMarkers();
        auto& firstLines = m_result.firstLines;
        while (!firstLines.empty() && firstLines.back().start >= m_result.text.size())
            firstLines.pop_back();
        m_result.tables = m_lists.takeTables();
        return std::move(m_result);
    }

    // The text is at most about as long as the document it comes from.
    void reserve(size_t documentSize) { m_result.text.reserve(documentSize); }

    // A heading opens where its text will start and closes after its last character.
    void beginHeading(int level)
    {
        if (m_headingDepth++ == 0)
            m_headingStart = { nextOffset(), level };
    }
    void closeHeading()
    {
        if (m_headingDepth == 0 || --m_headingDepth > 0)
            return;
        if (m_result.text.size() > m_headingStart.first)
            m_result.headings.push_back({ m_headingStart.first, m_result.text.size(), m_headingStart.second });
    }

private:
    bool enter(const pugi::xml_node& child, size_t depthBelowBody)
    {
        auto type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            if (m_textLeftOut)
                return false;
            if (m_firstLetter) {
                appendTextAfterFirstLetter(child.value());
                return false;
            }
            size_t before = m_result.text.size();
            appendText(child.value());
            noteEmphasis(before);
            return false;
        }
        if (type != pugi::node_element)
            return false;
        m_dropsLeadingNewline = false;
        ElementKind kind = classify(child.name());
        if (kind.skipped)
            return false;
        // What the element's ::first-line rules give its first line, for a block.
        CssStyle firstLineCss;
        CssStyle firstLetterCss;
        if (!m_styles.empty()) {
            std::string_view local = xmlLocalName(child.name());
            char lowered[16] = {};
            if (local.size() < sizeof lowered) {
                for (size_t index = 0; index < local.size(); ++index)
                    lowered[index] = static_cast<char>(std::tolower(static_cast<unsigned char>(local[index])));
                local = std::string_view(lowered, local.size());
            }
            CssStyle css = cssOf(child, kind.block ? &firstLineCss : nullptr, kind.block ? &firstLetterCss : nullptr);
            if ((css.display && *css.display == "none") || child.attribute("hidden"))
                return false;
            if (local == "img" || local == "image") {
                appendPicture(child, local, css);
                return false;
            }
            if (local == "svg")
                m_svgBoxes.push_back(svgBoxOf(child, css));
            Inherited inherited = m_styles.back();
            inherited.ownsBox = false;
            inherited.ownsFirstLine = false;
            if (local == "b" || local == "strong" || local == "th")
                inherited.bold = true;
            if (local == "i" || local == "em" || local == "cite" || local == "var" || local == "dfn")
                inherited.italic = true;
            if (local == "center" || local == "th")
                inherited.alignment = lectoro::EPUBAlignment::Center;
            if (local == "pre") {
                inherited.whiteSpace = CssWhiteSpace::Pre;
                m_dropsLeadingNewline = true;
            }
            // A link draws no line of its own: the reader shows links as it always has.
            const uint8_t ownLines = local == "u" || local == "ins"                     ? lectoro::EPUBTextDecoration::Underline
                : local == "s" || local == "strike" || local == "del" ? lectoro::EPUBTextDecoration::LineThrough
                                                                      : 0;
            inherited.decoration |= css.textDecoration.value_or(ownLines);
            inherited.listOrTable = isListOrTableElement(local);
            if (inherited.listOrTable)
                m_lists.inheritStyle(local, child, css, inherited.list,
                    inherited.direction == lectoro::EPUBTextDirection::RightToLeft);
            inherit(inherited, css);
            inheritText(inherited, css, child, kind.headingLevel);
            m_styles.push_back(inherited);
            if (inherited.listOrTable)
                enterListOrTable(kind, local, child, css);
            m_boxesLeftOut = m_lists.inTable() && m_lists.leavesOutBoxes(local);
        }
        if (kind.block) {
            breakLine();
            if (depthBelowBody == 0) {
                ++m_result.topLevelBlocks;
                m_result.blockStarts.push_back(nextOffset());
            }
            if (!m_styles.empty() && !m_boxesLeftOut)
                openBox();
            if (!m_styles.empty())
                noteFirstLine(firstLineCss);
            noteFirstLetter(firstLetterCss);
        }
        if (auto id = child.attribute("id"); id && *id.value())
            anchor(id.value());
        if (kind.headingLevel > 0)
            beginHeading(kind.headingLevel);
        return true;
    }

    // A list's counting and an item's marker, a table's rows and cells (XhtmlLists.h):
    // records beside the text, whose content starts after the block's line break.
    void enterListOrTable(const ElementKind& kind, std::string_view local, const pugi::xml_node& element, const CssStyle& css)
    {
        if (kind.block)
            breakLine();
        const Inherited& style = m_styles.back();
        const double size = std::abs(style.fontScale - 1) < 0.005 ? 0 : style.fontScale;
        m_lists.enter(local, element, css, nextOffset(), style.list, size);
    }

    void leave(const pugi::xml_node& element)
    {
        if (m_styles.size() > 1 && m_styles.back().listOrTable) {
            char buffer[longestKnownName];
            m_lists.leave(lowercaseLocalName(element.name(), buffer), m_result.text);
        }
        if (!m_svgBoxes.empty()) {
            char buffer[longestKnownName];
            if (lowercaseLocalName(element.name(), buffer) == "svg")
                m_svgBoxes.pop_back();
        }
        // A block left before any letter of its own leaves none for its ::first-letter.
        if (m_firstLetter && m_firstLetter->depth >= m_styles.size())
            m_firstLetter.reset();
        if (m_styles.size() > 1) {
            if (m_styles.back().ownsBox)
                closeBox();
            if (m_styles.back().breakAfter)
                m_pendingPageBreak = true;
            // A block that held no text had no first line.
            auto& firstLines = m_result.firstLines;
            if (m_styles.back().ownsFirstLine && !firstLines.empty() && firstLines.back().start >= m_result.text.size())
                firstLines.pop_back();
            m_styles.pop_back();
        }
        ElementKind kind = classify(element.name());
        if (kind.headingLevel > 0)
            closeHeading();
        if (kind.block)
            breakLine();
    }

    // What an element passes on to what it holds.
    struct Inherited {
        lectoro::EPUBAlignment alignment = lectoro::EPUBAlignment::Start;
        double indent = 0;
        double indentShare = 0;
        bool bold = false;
        bool italic = false;
        bool breakAfter = false;
        // The text's size as a share of the medium size (the reader's), and the level of the
        // heading it is in (0 for none).
        double fontScale = 1;
        int level = 0;
        lectoro::EPUBTextDirection direction = lectoro::EPUBTextDirection::Auto;
        // The text's colour where the book sets one (0xRRGGBBAA).
        std::optional<uint32_t> color;
        // The case its letters are drawn in.
        lectoro::EPUBTextCase textCase = lectoro::EPUBTextCase::None;
        bool smallCaps = false;
        CssWhiteSpace whiteSpace = CssWhiteSpace::Normal;
        // The lines drawn with it (EPUBTextDecoration): an element's own are added to those
        // round it, which it cannot take away.
        uint8_t decoration = 0;
        bool hidden = false;
        // The element's own box, as the book draws it, is the last of m_openBoxes.
        bool ownsBox = false;
        // Its ::first-line is the last of the first lines (a record of its own).
        bool ownsFirstLine = false;
        lectoro::EPUBBlockBox box;
        ListStyle list;
        // A list, an item, a table or a part of one, which XhtmlLists reads.
        bool listOrTable = false;
    };

    // The size and direction an element gives its text: its own font size (a heading's
    // level sets one when the book does not), its dir attribute, then its CSS direction.
    void inheritText(Inherited& inherited, const CssStyle& css, const pugi::xml_node& element, int headingLevel)
    {
        if (headingLevel > 0)
            inherited.level = headingLevel;
        if (css.fontSize) {
            double base = css.fontSize->of == CssFontSize::Of::Parent ? inherited.fontScale
                : css.fontSize->of == CssFontSize::Of::Root           ? m_rootScale
                                                                      : 1.0;
            // A size no one could read, or one no page could hold, is brought back in reach.
            inherited.fontScale = std::clamp(base * css.fontSize->share, minimumFontScale, maximumFontScale);
        } else if (headingLevel > 0) {
            inherited.fontScale = std::clamp(inherited.fontScale * headingScale(headingLevel), minimumFontScale, maximumFontScale);
        }
        std::string_view dir = element.attribute("dir").value();
        if (dir == "rtl" || dir == "RTL")
            inherited.direction = lectoro::EPUBTextDirection::RightToLeft;
        else if (dir == "ltr" || dir == "LTR")
            inherited.direction = lectoro::EPUBTextDirection::LeftToRight;
        else if (dir == "auto")
            inherited.direction = lectoro::EPUBTextDirection::Auto;
        if (css.direction)
            inherited.direction = *css.direction;
    }

    static constexpr double minimumFontScale = 0.4;
    static constexpr double maximumFontScale = 5;

    // The size the emphasis keeps for text in a style: 0 where it is its level's own.
    static double recordedSize(const Inherited& style)
    {
        double own = style.level > 0 ? headingScale(style.level) : 1.0;
        return std::abs(style.fontScale - own) < 0.005 ? 0 : style.fontScale;
    }

    // What an element's own declarations change in what it passes on.
    void inherit(Inherited& inherited, const CssStyle& css)
    {
        if (css.bold)
            inherited.bold = *css.bold;
        if (css.italic)
            inherited.italic = *css.italic;
        if (css.textAlign)
            inherited.alignment = *css.textAlign;
        if (css.textIndent || css.textIndentPercent) {
            inherited.indent = css.textIndent.value_or(0);
            inherited.indentShare = css.textIndentPercent.value_or(0) / 100;
        }
        inherited.textCase = css.textCase.value_or(inherited.textCase);
        inherited.smallCaps = css.smallCaps.value_or(inherited.smallCaps);
        inherited.whiteSpace = css.whiteSpace.value_or(inherited.whiteSpace);
        // A colour no one could see would hide the text: it keeps the one around it.
        if (css.color && (*css.color & 0xFF) != 0)
            inherited.color = *css.color;
        inherited.hidden = css.hidden.value_or(inherited.hidden);
        inherited.box = blockBoxOf(css, inherited.color);
        // A hidden block keeps the room its box takes, and draws none of it.
        if (inherited.hidden) {
            inherited.box.background = 0;
            inherited.box.border = {};
        }
        if (css.breakBefore.value_or(false))
            m_pendingPageBreak = true;
        inherited.breakAfter = css.breakAfter.value_or(false);
    }

    // A block's box starts where its text will.
    void openBox()
    {
        Inherited& style = m_styles.back();
        if (!drawsBlockBox(style.box))
            return;
        style.ownsBox = true;
        style.box.start = nextOffset();
        m_result.boxes.push_back(style.box);
        m_openBoxes.push_back(m_result.boxes.size() - 1);
    }

    // ... and ends after its last character; a block without text draws none, and neither
    // do those it held, which closed before it.
    void closeBox()
    {
        size_t index = m_openBoxes.back();
        m_openBoxes.pop_back();
        auto& box = m_result.boxes[index];
        box.end = m_result.text.size();
        if (box.end <= box.start)
            m_result.boxes.erase(m_result.boxes.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void startParagraph(bool lineOfBlock)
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
            || style.direction != lectoro::EPUBTextDirection::Auto)
            m_result.paragraphs.push_back({ start, style.alignment, indent, pageBreak, style.direction, indentShare });
    }

    // A block's ::first-letter waits for the block's first letter, in it or in a block it
    // opens (whose own rules go over it). Only what styles a letter is kept: its weight,
    // slant, size, case, colour and lines; a float that would drop it into the lines below
    // is not read, so a drop capital stands raised on the first line.
    void noteFirstLetter(const CssStyle& css)
    {
        if (m_styles.empty())
            return;
        const bool styles = css.bold || css.italic || css.fontSize || css.color || css.textCase || css.smallCaps
            || css.textDecoration;
        if (!styles)
            return;
        if (m_firstLetter) {
            m_firstLetter->css.merge(css);
        } else {
            m_firstLetter = PendingFirstLetter { css, 0 };
        }
        m_firstLetter->depth = m_styles.size();
    }

    // Text that may hold the first letter a block's ::first-letter styles: the letter (with
    // the punctuation round it) in that style, the rest in the text's own.
    void appendTextAfterFirstLetter(std::string_view raw)
    {
        std::string valid;
        std::string_view text = raw;
        if (!base::isValidUtf8(text)) {
            valid = base::validUtf8BySequence(text);
            text = valid;
        }
        const size_t letterEnd = firstLetterEnd(text);
        size_t before = m_result.text.size();
        if (letterEnd > 0) {
            Inherited letter = m_styles.back();
            const CssStyle& css = m_firstLetter->css;
            letter.bold = css.bold.value_or(letter.bold);
            letter.italic = css.italic.value_or(letter.italic);
            letter.textCase = css.textCase.value_or(letter.textCase);
            letter.smallCaps = css.smallCaps.value_or(letter.smallCaps);
            if (css.color && (*css.color & 0xFF) != 0)
                letter.color = *css.color;
            letter.decoration |= css.textDecoration.value_or(0);
            if (css.fontSize) {
                double base = css.fontSize->of == CssFontSize::Of::Parent ? letter.fontScale
                    : css.fontSize->of == CssFontSize::Of::Root           ? m_rootScale
                                                                          : 1.0;
                letter.fontScale = std::clamp(base * css.fontSize->share, minimumFontScale, maximumFontScale);
            }
            m_firstLetter.reset();
            m_styles.push_back(letter);
            appendValidText(text.substr(0, letterEnd));
            noteEmphasis(before);
            m_styles.pop_back();
            before = m_result.text.size();
        } else if (text.find_first_not_of(" \t\n\r\f") != std::string_view::npos) {
            // Words that open with no letter (a dash set apart) take the block's first
            // letter with them: none later is styled.
            m_firstLetter.reset();
        }
        appendValidText(text.substr(letterEnd));
        noteEmphasis(before);
    }

    // A block's ::first-line: its first paragraph's, which starts where its text will. A block
    // opening another at the same place shares its first line, the inner block's rules over
    // the outer's; one whose block holds no text is dropped when the block ends.
    void noteFirstLine(const CssStyle& css)
    {
        const Inherited& style = m_styles.back();
        double size = 0;
        if (css.fontSize) {
            double base = css.fontSize->of == CssFontSize::Of::Parent ? style.fontScale
                : css.fontSize->of == CssFontSize::Of::Root           ? m_rootScale
                                                                      : 1.0;
            size = std::clamp(base * css.fontSize->share, minimumFontScale, maximumFontScale);
        }
        if (auto line = firstLineOf(css, nextOffset(), size))
            m_styles.back().ownsFirstLine = addFirstLine(m_result.firstLines, *line);
    }

    // Text written from `before` on, in the current style.
    void noteEmphasis(size_t before)
    {
        if (m_styles.empty())
            return;
        noteColor(before);
        const Inherited& style = m_styles.back();
        const std::string& text = m_result.text;
        while (before < text.size() && (text[before] == ' ' || text[before] == '\n'))
            ++before;
        const double size = recordedSize(style);
        const lectoro::EPUBEmphasis run { before, text.size(), style.bold, style.italic, size, style.textCase, style.smallCaps,
            style.decoration, style.hidden };
        if (before >= text.size() || run == lectoro::EPUBEmphasis { run.start, run.end })
            return;
        auto& emphasis = m_result.emphasis;
        // A run that goes on after the separator of the one before is the same run.
        if (!emphasis.empty() && emphasis.back() == lectoro::EPUBEmphasis { emphasis.back().start, emphasis.back().end, run.bold,
                run.italic, run.size, run.textCase, run.smallCaps, run.decoration, run.hidden }
            && emphasis.back().end + 1 >= before && text.find('\n', emphasis.back().end) >= before) {
            emphasis.back().end = text.size();
            return;
        }
        emphasis.push_back(run);
    }

    void noteColor(size_t before)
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
        colors.push_back({ before, text.size(), *color });
    }

    // The style an element has: the sheet's rules, then its own style attribute.
    CssStyle cssOf(const pugi::xml_node& element, CssStyle* firstLine = nullptr, CssStyle* firstLetter = nullptr) const
    {
        CssStyle css;
        if (m_sheet)
            css = m_sheet->styleOf(element, firstLine, firstLetter);
        if (auto inlineStyle = element.attribute("style"); inlineStyle && *inlineStyle.value())
            css.merge(parseCssDeclarations(inlineStyle.value()));
        return css;
    }

    void appendPicture(const pugi::xml_node& element, std::string_view local, const CssStyle& css)
    {
        std::string_view href = local == "img" ? element.attribute("src").value() : element.attribute("xlink:href").value();
        if (href.empty())
            href = element.attribute("href").value();
        bool block = css.display && (*css.display == "block" || *css.display == "flex" || *css.display == "table");
        if (block)
            breakLine();
        // A block picture between two auto margins stands in the middle of its line, whatever
        // its block's alignment; the text after it keeps the block's.
        const bool centred = block && css.marginAuto[1] && css.marginAuto[3] && !m_styles.empty();
        if (centred) {
            Inherited own = m_styles.back();
            own.alignment = lectoro::EPUBAlignment::Center;
            own.indent = 0;
            own.indentShare = 0;
            own.ownsBox = false;
            own.ownsFirstLine = false;
            m_styles.push_back(own);
        }
        size_t before = m_result.text.size();
        appendText(pictureCharacter);
        if (centred)
            m_styles.pop_back();
        lectoro::EPUBPicture picture;
        picture.offset = m_result.text.size() - pictureCharacter.size();
        // Painted in the picture's place when it cannot be drawn.
        picture.alt
            = base::validUtf8BySequence(base::trimWhitespaceAndNewlines(element.attribute("alt").value()));
        const bool inSvg = local == "image" && !m_svgBoxes.empty();
        sizePicture(picture, element, css, inSvg ? &m_svgBoxes.back() : nullptr);
        if (m_resources && m_resources->picture && !href.empty()) {
            XhtmlPictureFile file = m_resources->picture(href);
            picture.folder = std::move(file.folder);
            picture.name = std::move(file.name);
            picture.pixelWidth = file.width;
            picture.pixelHeight = file.height;
        }
        m_result.pictures.push_back(std::move(picture));
        noteEmphasis(before);
        if (block)
            breakLine();
    }

    const StyleSheet* m_sheet = nullptr;
    const XhtmlResources* m_resources = nullptr;
    // The svg elements around the one being read, innermost last.
    std::vector<SvgBox> m_svgBoxes;
    std::vector<Inherited> m_styles;
    // The boxes of the blocks around the text being read (indices into the result's), innermost last.
    std::vector<size_t> m_openBoxes;
    XhtmlListsAndTables m_lists;
    // Whether the block being entered draws no box of its own (a table's row or cell).
    bool m_boxesLeftOut = false;
    bool m_pendingPageBreak = false;
    double m_rootScale = 1;

    XhtmlText m_result;
    size_t m_headingDepth = 0;
    std::pair<size_t, int> m_headingStart { 0, 0 };
    bool m_pendingSpace = false;
    bool m_pendingBreak = false;
    // Line breaks of preformatted text still to be written, and whether the next one read
    // is the one right after a <pre>.
    size_t m_keptBreaks = 0;
    bool m_dropsLeadingNewline = false;
    // Where columnAtEnd() has counted to, and the column there.
    size_t m_columnCountedTo = 0;
    size_t m_column = 0;
    bool m_textLeftOut = false;
    // The ::first-letter rules of the block (at `depth` in m_styles) whose first letter is
    // still to come.
    struct PendingFirstLetter {
        CssStyle css;
        size_t depth = 0;
    };
    std::optional<PendingFirstLetter> m_firstLetter;
};

// The last resort: drop tags, keep text, treat closing block tags as line breaks.
XhtmlText stripTags(std::string_view document)
{
    TextBuilder builder;
    size_t index = 0;
    auto bodyStart = document.find("<body");
    if (bodyStart != std::string_view::npos)
        index = bodyStart;
    while (index < document.size()) {
        auto open = document.find('<', index);
        builder.appendText(document.substr(index, open == std::string_view::npos ? std::string_view::npos : open - index));
        if (open == std::string_view::npos)
            break;
        auto close = document.find('>', open);
        if (close == std::string_view::npos)
            break;
        std::string name;
        size_t at = open + 1;
        if (at < close && document[at] == '/')
            ++at;
        for (; at < close && std::isalnum(static_cast<unsigned char>(document[at])); ++at)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(document[at])));
        if (name == "script" || name == "style") {
            auto end = document.find("</" + name, close);
            index = end == std::string_view::npos ? document.size() : end;
            continue;
        }
        if (int level = headingLevel(name); level > 0) {
            if (document[open + 1] == '/')
                builder.closeHeading();
            else
                builder.beginHeading(level);
        }
        if (isBlockElement(name))
            builder.breakLine();
        index = close + 1;
    }
    return builder.finish();
}

} // namespace

XhtmlText extractXhtmlText(std::string_view bytes, const XhtmlResources& resources)
{
    std::optional<std::string> decoded;
    std::string_view document = xhtmlDocumentText(bytes, decoded);
    // A drawing of more elements than any illustration holds is never drawn: refused on its
    // bytes, before they are copied and read as a tree (which would take many times their
    // size), it leaves its chapter without text or picture, as a drawing too broken to read.
    if (startsAsDrawing(document) && media::svgHoldsMoreElementsThan(document))
        return {};
    std::string source = replaceHtmlEntities(document);
    pugi::xml_document parsed;
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    // Parsed in place: the copy above is ours, and the parser need not make another.
    auto result = parsed.load_buffer_inplace(source.data(), source.size(), options, pugi::encoding_utf8);
    if (!result) {
        // The failed parse may have written into the text; the repair starts again from it.
        source = closeVoidElements(replaceHtmlEntities(document));
        result = parsed.load_buffer(source.data(), source.size(), options, pugi::encoding_utf8);
        if (!result)
            return startsAsDrawing(source) ? XhtmlText {} : stripTags(source);
    }
    StyleSheet sheet = styleSheetOf(parsed, resources);
    TextBuilder builder;
    builder.reserve(source.size());
    char rootName[longestKnownName];
    // An SVG document in the spine is a drawing, shown as an XHTML page shows an svg element
    // it holds: its pictures where they stand, without the body's margin around them.
    const bool drawing = lowercaseLocalName(parsed.document_element().name(), rootName) == "svg";
    pugi::xml_node body = drawing ? parsed.document_element() : findBody(parsed);
    if (drawing)
        builder.leaveOutText();
    CssStyle bodyStyle = builder.useStyles(&sheet, &resources, body);
    if (auto whole = drawing ? svgDocumentDrawing(body, resources) : std::nullopt)
        builder.appendDrawing(std::move(*whole));
    else
        builder.walk(body);
    XhtmlText text = builder.finish();
    // The page's margin: the body's (a browser's 8 pixels unless the book sets one).
    text.bodyMargin = bodyStyle.margin.value_or(drawing ? 0 : 8);
    std::tie(text.viewportWidth, text.viewportHeight) = viewportOf(parsed);
    return text;
}

} // namespace companion
