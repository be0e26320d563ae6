#pragma once

// What reads a chapter's tree into its text (XhtmlText.h): the text written as it is read,
// with the separators, paragraphs and headings around it (XhtmlTextBuilder.cpp), and what
// each element's CSS sets beside it: emphasis, boxes, first lines and letters, lists, tables
// and pictures (XhtmlTextStyling.cpp).

#include "companion/books/XhtmlElements.h"
#include "companion/books/XhtmlLists.h"
#include "companion/books/XhtmlStyle.h"
#include "companion/books/XhtmlSvgDrawing.h"
#include "companion/books/XhtmlSvgSizes.h"
#include "companion/books/XhtmlText.h"
#include "companion/books/XhtmlTextLook.h"
#include "platform/base/FreshMemory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace companion {

class XhtmlTextBuilder {
public:
    void appendText(std::string_view text);

    void appendValidText(std::string_view text);

    // Preformatted text (pre, white-space: pre, pre-wrap, pre-line): its line breaks are the
    // text's, so code and verse keep their lines, and (but for pre-line) its spaces are kept,
    // a tab as the spaces to the next multiple of eight columns. The break right after <pre>
    // is the markup's, not the text's, as a browser reads it.
    void appendKeptText(std::string_view text, bool keepsSpaces);

    static constexpr size_t keptTabWidth = 8;

    // A line break of preformatted text. One ending the block's last line is the block's own
    // break, not a line more; one before the block's first line follows the block's break.
    void keepBreak();

    // The characters since the text's last line break, counted as the text grows so a long
    // line of tabs is not counted again for each.
    size_t columnAtEnd();

    // What stands between the text written and what comes next: the line breaks kept from
    // preformatted text, else a block's break, else a space.
    void writeSeparators();

    void breakLine() { m_pendingBreak = true; }

    // A drawing's own text (SVG text elements) is part of the picture, not prose.
    void leaveOutText() { m_textLeftOut = true; }

    // A drawing shown whole (XhtmlSvgDrawing.h) as the one picture of the text, in the middle
    // of the page's width as a cover is.
    void appendDrawing(lectoro::EPUBPicture drawing);

    // Styles the text under `body` as the sheet says, starting from what the body itself
    // (and the elements around it) pass on; answers the body's own style.
    CssStyle useStyles(const StyleSheet* sheet, const XhtmlResources* resources, const pugi::xml_node& body);

    // Where content written next starts: after any separator still to be written.
    size_t nextOffset() const;

    void anchor(std::string id) { m_result.anchors.emplace_back(std::move(id), nextOffset()); }

    // The shared walk keeps no recursion, so a chapter nested a million elements deep cannot
    // exhaust the stack; element names are classified in place, as a chapter has tens of
    // thousands of them.
    void walk(const pugi::xml_node& body);

    // The same walk in steps (XhtmlChapterReading): begun at the body, then taken on until the
    // text holds at least `textBytes` and the walk stands where nothing written so far waits
    // on what comes after (mayPause), or to its end. Answers whether the walk is done.
    void beginWalk(const pugi::xml_node& body);
    bool walkOn(size_t textBytes);
    // The node the walk stopped before; none once it is done.
    pugi::xml_node walkNext() const { return m_walkNext; }

    // The text and records written so far, as finish() would give them were the chapter to end
    // here: the boxes and links still open end with the text. Between steps of the walk.
    XhtmlText soFar() const;

    // How deep below the body elements are styled. One deeper is read as a browser's tree
    // builder attaches it: at the element at this depth, its text (and its blocks' line
    // breaks, pictures, headings and anchors) kept in reading order, its own style, box, list
    // marker or table left out. Real books nest a few dozen levels; a chapter nested
    // 200,000 deep would otherwise take a style entry, a box and a marker a level.
    static constexpr size_t maxStyledDepth = 512;

    // What the walk may meet (XhtmlResources::maxBlocks, ::maxElements): past either it
    // stops, and what it finishes is the refusal alone (XhtmlText::overBudget).
    void limit(size_t maxBlocks, size_t maxElements)
    {
        m_maxBlocks = maxBlocks;
        m_maxElements = maxElements;
    }

    // A book keeps every chapter's text while it is open: the spare room growing it left goes.
    XhtmlText finish();

    // The text is at most about as long as the document it comes from, whose elements, where
    // counted (`documentElements`), tell how many records it will take.
    void reserve(size_t documentSize, size_t documentElements = 0)
    {
        m_result.text.reserve(documentSize);
        base::adviseHugePages(m_result.text.data(), m_result.text.capacity());
        m_documentSize = documentSize;
        m_documentElements = documentElements;
    }

    // A heading opens where its text will start and closes after its last character.
    void beginHeading(int level);
    void closeHeading();

private:
    bool enter(const pugi::xml_node& child, size_t depthBelowBody);

    // Whether what is written so far is written as the whole chapter's reading writes it, but
    // for the ends of what is still open (boxes, links, emphasis going on): no heading, table
    // (but between the rows of one whose columns are settled), floated block or drawing is
    // being read, each of which is recorded or measured as it ends.
    bool mayPause() const;

    // A list's counting and an item's marker, a table's rows and cells (XhtmlLists.h):
    // records beside the text, whose content starts after the block's line break.
    void enterListOrTable(
        const ElementKind& kind, std::string_view local, const pugi::xml_node& element, const CssStyle& css);

    void leave(const pugi::xml_node& element, size_t depthBelowBody);

    // An element deeper than maxStyledDepth, entered and left without a style of its own.
    bool enterPastStyledDepth(const pugi::xml_node& element, const ElementKind& kind);
    void leavePastStyledDepth(const ElementKind& kind);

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
        // How those lines look, and the face family (XhtmlTextLook.h).
        InheritedTextLook look;
        bool hidden = false;
        // The element's own box, as the book draws it, is the last of m_openBoxes.
        bool ownsBox = false;
        // Its ::first-line is the last of the first lines (a record of its own).
        bool ownsFirstLine = false;
        ListStyle list;
        // A list, an item, a table or a part of one, which XhtmlLists reads.
        bool listOrTable = false;
        // A block the book floats (XhtmlFloats.cpp): its side, first byte, width and margin.
        struct Floating {
            bool right = false;
            size_t start = 0;
            double width = 0;
            double widthShare = 0;
            std::array<double, 4> margin {};
        };
        std::optional<Floating> floating;
    };

    // Floats and clears (XhtmlFloats.cpp): a floated picture, a floated block (which floats
    // its picture when it holds one and nothing more, and is a block like any other when it
    // holds text), a drop capital (a floated ::first-letter, bytes [from, to)), a block
    // starting under floats.
    void noteFloatedPicture(const CssStyle& css, size_t offset);
    void openFloatingBlock(const CssStyle& css);
    void closeFloatingBlock();
    void noteFloatedLetter(const CssStyle& css, size_t from, size_t to, uint8_t lines = 0);
    void noteClear(uint8_t sides);

    // The size and direction an element gives its text: its own font size (a heading's
    // level sets one when the book does not), its dir attribute, then its CSS direction.
    void inheritText(
        Inherited& inherited, const CssStyle& css, const pugi::xml_node& element, int headingLevel);

    // The size an element sets its text in (a share of the medium size), from its parent's.
    double ownFontScale(const CssStyle& css, double parentScale, int headingLevel) const;

    static constexpr double minimumFontScale = 0.4;
    static constexpr double maximumFontScale = 5;

    // The size the emphasis keeps for text in a style: 0 where it is its level's own.
    static double recordedSize(const Inherited& style);

    // What an element's own declarations change in what it passes on.
    void inherit(Inherited& inherited, const CssStyle& css);

    // The box the block being entered draws, as its own declarations (and what it inherits:
    // its colour, whether it is hidden) give it.
    void takeElementBox(const CssStyle& css, const Inherited& inherited, std::string_view local);

    // A block's box starts where its text will.
    void openBox();
    // Room for one record more in a list of the chapter's (boxes, paragraphs, emphasis,
    // colours), one or more for most blocks of a styled chapter: grown to a quarter more than
    // the chapter's elements read so far have taken, projected to all of its document's,
    // rather than doubled step by step (each step a copy of them all into fresh memory): a
    // long chapter's records are then copied once, while there are a thousand of them, not
    // again when there are tens of thousands. Where its elements were not counted, the text
    // read so far projects them to the document's bytes instead, which overshoots markup
    // that gives little text (a table's cells): within four times the document's bytes of
    // records, and eight times as many as are held past that.
    template<class T>
    void makeRoomForOneMore(std::vector<T>& records) const
    {
        if (records.size() < records.capacity())
            return;
        const size_t held = records.size();
        size_t room = std::max<size_t>(16, 2 * held);
        constexpr size_t enoughRecords = 1024;
        const size_t most = std::max(8 * held, 4 * m_documentSize / sizeof(T));
        const size_t written = m_result.text.size();
        double projected = 0;
        if (held >= enoughRecords && m_documentElements > m_elements && m_elements > 0) {
            projected = 1.25 * static_cast<double>(held) * static_cast<double>(m_documentElements)
                / static_cast<double>(m_elements);
        } else if (held >= enoughRecords && m_documentElements == 0 && written > 0 && m_documentSize > written) {
            projected = 1.25 * static_cast<double>(held) * static_cast<double>(m_documentSize)
                / static_cast<double>(written);
        }
        if (projected > 0)
            room = std::clamp(static_cast<size_t>(std::min(projected, static_cast<double>(most))), room, most);
        base::reserveInHugePages(records, room);
    }

    // ... and ends after its last character; a block without text draws none, and neither
    // do those it held, which closed before it.
    void closeBox();

    // A paragraph starting where the text goes on: a line of preformatted text going on in its
    // block (`lineOfBlock`) takes none of the block's first-line indent, and one after a break of
    // the block's own lines (`keptLine`) no paragraph spacing.
    void startParagraph(bool lineOfBlock, bool keptLine);

    // A link (an a element with an href the resources follow) opens where its text will start
    // and closes after its last character (XhtmlLinks.cpp).
    void openLink(const pugi::xml_node& element);
    void closeLink();

    // A block's ::first-letter waits for the block's first letter, in it or in a block it
    // opens (whose own rules go over it). Only what styles a letter is kept: its weight,
    // slant, size, case, colour and lines; a float that would drop it into the lines below
    // is not read, so a drop capital stands raised on the first line.
    void noteFirstLetter(const CssStyle& css);

    // Text that may hold the first letter a block's ::first-letter styles: the letter (with
    // the punctuation round it) in that style, the rest in the text's own.
    void appendTextAfterFirstLetter(std::string_view raw);

    // A block's ::first-line: its first paragraph's, which starts where its text will. A block
    // opening another at the same place shares its first line, the inner block's rules over
    // the outer's; one whose block holds no text is dropped when the block ends.
    void noteFirstLine(const CssStyle& css);

    // Text written from `before` on, in the current style.
    void noteEmphasis(size_t before);

    void noteColor(size_t before);

    // The style an element has: the sheet's rules, then its own style attribute.
    CssStyle cssOf(
        const pugi::xml_node& element, CssStyle* firstLine = nullptr, CssStyle* firstLetter = nullptr) const;

    void appendPicture(const pugi::xml_node& element, std::string_view local, const CssStyle& css);
    // An svg drawn whole as one picture where it stands; false when it cannot be (its
    // pictures are then read one by one, as an svg's are).
    bool appendSvgDrawing(const pugi::xml_node& svg, const CssStyle& css);
    // A picture's character where it stands: on its own line for a block, in the middle of
    // it between auto margins. Answers its offset.
    size_t placePicture(lectoro::EPUBPicture picture, const CssStyle& css);

    const StyleSheet* m_sheet = nullptr;
    const XhtmlResources* m_resources = nullptr;
    // The svg elements around the one being read, innermost last.
    std::vector<SvgBox> m_svgBoxes;
    // The ids the chapter's svg elements define, for its drawings that name one they lack.
    SvgChapterDefinitions m_svgDefinitions;
    // One entry a level of the elements being read, outermost first.
    std::deque<Inherited> m_styles;
    // The boxes of the blocks around the text being read (indices into the result's), innermost last.
    std::vector<size_t> m_openBoxes;
    // The box of the element being entered, as its own declarations draw it: no element
    // inherits a box, so it is kept once here rather than on every level of m_styles (in a
    // chapter nested 200,000 deep it was most of the stack's memory).
    lectoro::EPUBBlockBox m_elementBox;
    XhtmlListsAndTables m_lists;
    // The links round the text being read, innermost last: each element and its record.
    struct OpenLink {
        pugi::xml_node element;
        size_t record = 0;
    };
    std::vector<OpenLink> m_openLinks;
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
    size_t m_documentSize = 0;
    size_t m_documentElements = 0;
    // Where a walk in steps goes on: the next node to enter and its depth below the body.
    pugi::xml_node m_walkNext;
    size_t m_walkDepth = 0;
    size_t m_maxBlocks = SIZE_MAX;
    size_t m_maxElements = SIZE_MAX;
    size_t m_elements = 0;
};

} // namespace companion
