#pragma once

// Where a page's text lies on the page, for selections, their rectangles and the painter.
// The text is set in the faces it is drawn with (TextFaces.h): the body size inside the
// style's margins, headings in their level's size and face, each paragraph ("\n") followed
// by the style's paragraph spacing; lines are wrapped by words, and a word wider than the
// line is broken between characters. Reflowable pages are cut by the same rules
// (ReflowPagination.h), so a page laid out here holds exactly the lines its page shows.
//
// The unit of everything here is the character as a reader sees it: a grapheme cluster
// (utf8proc's breaks), so a surrogate pair or a letter with its combining marks is never
// split. Offsets are UTF-16 units into the page text, as the highlight records keep them.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace companion {

struct TextRange {
    int64_t start = 0;
    int64_t end = 0;

    int64_t length() const { return end - start; }
    bool isEmpty() const { return end <= start; }
    bool operator==(const TextRange&) const = default;
};

class GlyphAdvances;

// A book's colour as the records keep it, 0xRRGGBBAA.
inline ui::Color colorOfRgba(uint32_t rgba)
{
    return ui::Color::fromRGB255(static_cast<int>(rgba >> 24), static_cast<int>(rgba >> 16 & 0xFF),
        static_cast<int>(rgba >> 8 & 0xFF), static_cast<double>(rgba & 0xFF) / 255);
}
struct FixedPagePlacement;
struct RepeatedHeaderLayout;

// Whether a line may end between two letters with no space between them: next to a CJK
// ideograph or kana, which need no spaces to break, except before a mark that closes
// (\u3002, \u300D, small kana) or after one that opens (\u300C), each kept with its neighbour, and
// never before a combining mark. Pages are cut (ReflowPagination.h) and laid out here by it.
bool lineMayBreakBetween(char32_t before, char32_t after);

// Whether the paragraph whose text starts at byte `first` reads right to left: as the book
// says, else as its first letter that has a direction (PageTextDirection.cpp).
bool paragraphReadsRightToLeft(const lectoro::EPUBParagraphStyle&, std::string_view text, size_t first);
// The way the first letter that has one reads among text[first, end) (up to a new paragraph):
// true for right to left; none when no such letter stands there.
std::optional<bool> firstLetterReadsRightToLeft(std::string_view text, size_t first, size_t end);

struct PageTextStyle {
    double fontSize = 18;
    // The body's line height; a heading's grows with its size in the same ratio.
    double lineHeight = 22;
    ui::EdgeInsets insets { 60, 40, 40, 40 };
    // Byte ranges of the text set as headings, in order.
    std::vector<lectoro::EPUBHeading> headings;
    // How each line sits between the margins: 0 left (and 4, the book's own), 1 centred,
    // 2 right, 3 justified (a paragraph's last line stays left). Line breaks do not depend
    // on it, so pages cut for one alignment hold the same lines in any other.
    int64_t textAlignment = 0;
    // What the book sets apart (EPUBChapterContent), byte offsets into the text.
    std::vector<lectoro::EPUBEmphasis> emphasis;
    std::vector<lectoro::EPUBParagraphStyle> paragraphs;
    std::vector<lectoro::EPUBPicture> pictures;
    std::vector<lectoro::EPUBTextColor> colors;
    // The boxes the book draws round blocks: their margin, border and padding take room
    // beside and above and below their paragraphs' lines (BlockBoxRoom).
    std::vector<lectoro::EPUBBlockBox> boxes;
    // List items' markers and tables' rows (PageTextGrid.h); a page laid out for a range keeps
    // the rows wholly in it, a row cut by the range's edge being set one cell under another.
    std::vector<lectoro::EPUBListMarker> listMarkers;
    std::vector<lectoro::EPUBTable> tables;
    // Paragraphs' first lines set apart (EPUBFirstLine): applied as the lines are broken.
    std::vector<lectoro::EPUBFirstLine> firstLines;
    // The looks of the lines drawn with the text, which the emphasis names; kept whole by
    // forRange, as the emphasis it clips names them by their place here.
    std::vector<lectoro::EPUBDecorationLooks> decorationLooks;
    // Pictures and drop capitals floated to a side, and blocks starting under them
    // (PageTextFloats.h).
    std::vector<lectoro::EPUBFloat> floats;
    std::vector<lectoro::EPUBClear> clears;
    // Floated pictures standing at the top of a later page than their line's (CarriedFloat,
    // keepCarriedFloats): `carriedAway`, the first bytes in this text of those whose line is
    // here (they take no room and draw nothing there); `carriedIn`, those standing at the top
    // of this text's first column (0) or its second (1), each one of `pictures`.
    std::vector<size_t> carriedAway;
    struct FloatAtTop {
        size_t picture = 0;
        bool right = false;
        std::array<double, 4> margin {};
        size_t column = 0;
    };
    std::vector<FloatAtTop> carriedIn;
    // The header rows of the tables whose body this text holds, drawn again over a page or a
    // column that starts in the body (PageTextGrid.h): no part of this text, so nothing
    // selects, searches or marks them there.
    struct RepeatedHeader {
        // The table's body in this text's bytes (0 where it starts before).
        size_t bodyStart = 0;
        size_t bodyEnd = 0;
        std::string text;
        std::shared_ptr<const PageTextStyle> style;
    };
    std::vector<RepeatedHeader> repeatedHeaders;
    // The background the book's body sets (0xRRGGBBAA; 0 for none).
    uint32_t pageBackground = 0;
    // Where this text starts in its chapter's (forRange): a word longer than any is shaped
    // in pieces cut at the same bytes of the chapter whatever page lays it out.
    size_t textOffset = 0;
    // Two pages side by side (ReflowSpread.h): the text from byte `secondColumnAt` on is set
    // in a second column, from its top again. Each column is `columnWidth` wide (0: the
    // page's width) with the insets inside it, and starts `columnLefts` from the page's left.
    size_t secondColumnAt = std::string::npos;
    double columnWidth = 0;
    std::array<double, 2> columnLefts { 0, 0 };
    // A fixed page its own CSS laid out (FixedPageLayout.h): each word and picture is where
    // it put them, in its face and size, and nothing is wrapped or aligned here.
    std::shared_ptr<const FixedPagePlacement> placement;

    double paragraphSpacing() const;
    double lineHeightOf(const GlyphAdvances&) const;
    // The face and size of the text at a heading level (0 for the body), bold or italic, at
    // the size its level gives it or (`size` > 0) at that share of the body's size, in the
    // family the book names (EPUBFontFamily).
    const GlyphAdvances& faceOf(int level, bool bold = false, bool italic = false, double size = 0,
        lectoro::EPUBFontFamily family = lectoro::EPUBFontFamily::Default) const;
    // The box a picture takes on a line: the size the book asks for (or the picture's own),
    // scaled down whole to fit the column and the page's height between its margins; a
    // picture that cannot be read takes a line of its `alt` text.
    ui::Size pictureSize(const lectoro::EPUBPicture&, double columnWidth, double columnHeight) const;
    // Whether the book gives a picture both its width and its height (or a share of the
    // column's width and a shape), so that it is drawn at that shape, stretched if it must
    // be, rather than its own.
    static bool pictureTakesAskedShape(const lectoro::EPUBPicture&);
    // The style of the text's bytes [start, end) taken on their own: headings, emphasis,
    // paragraphs and pictures clipped and moved to the range's start. A paragraph begun
    // before the range keeps its alignment, not its first line's indent or its page break
    // (`text`, the whole text, tells whether it ended before the range).
    PageTextStyle forRange(size_t start, size_t end, std::string_view text = {}) const;

    // A chapter's records that decide where its words fall (not its colours, which only paint):
    // every layout and every cut of its pages takes the same ones.
    void takePlacementOf(const lectoro::EPUBChapterContent& chapter)
    {
        headings = chapter.headings;
        emphasis = chapter.emphasis;
        paragraphs = chapter.paragraphs;
        pictures = chapter.pictures;
        boxes = chapter.boxes;
        listMarkers = chapter.listMarkers;
        tables = chapter.tables;
        firstLines = chapter.firstLines;
        decorationLooks = chapter.decorationLooks;
        floats = chapter.floats;
        clears = chapter.clears;
    }
};

// A style's stretches taken on their own many times over (each table of a chapter, each
// page): indexed once from the whole style, so each range costs what it holds and the
// boxes round it, not the whole chapter. The style must outlive it, unchanged.
class PageTextRanges {
public:
    explicit PageTextRanges(const PageTextStyle& whole);
    // The same, its ranges' look (all but the ranged records) taken from `look`: a style
    // whose records are few, so that the chapter's are not copied only to be dropped.
    PageTextRanges(const PageTextStyle& whole, const PageTextStyle& look);
    // The ranges of `look` with a chapter's placement records in it (as takePlacementOf
    // gives them, its tables only the first `tables`), read where the chapter holds them: a
    // cut's tables are taken without a copy of every record of a long chapter. The chapter
    // must outlive it, unchanged.
    PageTextRanges(const lectoro::EPUBChapterContent& chapter, size_t tables, const PageTextStyle& look);
    // As PageTextStyle::forRange.
    PageTextStyle forRange(size_t start, size_t end, std::string_view text = {}) const;

    // Items (each a byte range, a point being an empty one) found by where they lie: sorted
    // by their start and each inside the one round it, the items overlapping a range are the
    // ones round its start and those starting in it. Items that are not are all walked.
    class Nesting {
    public:
        Nesting() = default;
        explicit Nesting(std::vector<std::pair<size_t, size_t>> ranges);
        // Indices, in order, of a superset of the items overlapping [start, end) (and those
        // at `start`): every one, where the items do not nest.
        void candidates(size_t start, size_t end, std::vector<size_t>& into) const;

    private:
        std::vector<std::pair<size_t, size_t>> m_ranges;
        std::vector<size_t> m_parents;
        bool m_nested = false;
    };

private:
    PageTextStyle forRange(size_t start, size_t end, std::string_view text, bool withHeaders) const;
    void index();

    // The ranged records read, where their owner keeps them.
    struct Records {
        std::span<const lectoro::EPUBHeading> headings;
        std::span<const lectoro::EPUBEmphasis> emphasis;
        std::span<const lectoro::EPUBParagraphStyle> paragraphs;
        std::span<const lectoro::EPUBPicture> pictures;
        std::span<const lectoro::EPUBTextColor> colors;
        std::span<const lectoro::EPUBBlockBox> boxes;
        std::span<const lectoro::EPUBListMarker> listMarkers;
        std::span<const lectoro::EPUBTable> tables;
        std::span<const lectoro::EPUBFirstLine> firstLines;
        std::span<const lectoro::EPUBFloat> floats;
        std::span<const lectoro::EPUBClear> clears;
        size_t textOffset = 0;
    };
    Records m_whole;
    // The whole style without its ranged records.
    std::shared_ptr<const PageTextStyle> m_shell;
    Nesting m_headings, m_emphasis, m_colors, m_boxes, m_pictures, m_markers, m_tables, m_firstLines, m_floats, m_clears;
    bool m_paragraphsSorted = false;
};

// The room the boxes of a book's blocks (EPUBBlockBox) take round the lines of each paragraph,
// met paragraph by paragraph as the text goes on, so that the layout and the pagination give
// the same room. A box's margin, border and padding sit beside each line it holds, and over
// its first paragraph and under its last. As a browser lets neighbouring margins meet, the
// margin between two paragraphs is the larger of the outermost box's ending over it and the
// one's starting under it, and the paragraph spacing the page sets anyway counts in it.
class BlockBoxFitter;

class BlockBoxRoom {
public:
    // `boxes` fitted already (fitBlockBoxes), or fitted one at a time as the room meets them by
    // `fitter` (which then sees every box once, in order): a chapter's cut keeps no fitted copy
    // of all its boxes, only of those holding the paragraph met.
    BlockBoxRoom(const std::vector<lectoro::EPUBBlockBox>& boxes, double paragraphSpacing,
        const std::vector<lectoro::EPUBParagraphStyle>* paragraphs = nullptr, BlockBoxFitter* fitter = nullptr)
        : m_boxes(boxes)
        , m_spacing(paragraphSpacing)
        , m_paragraphs(paragraphs)
        , m_fitter(fitter)
    {
    }
    struct Frame {
        double left = 0;
        double right = 0;
        double above = 0;
    };
    // The paragraph whose first byte is at `offset` (offsets only grow).
    Frame paragraphAt(size_t offset);
    // Where a paragraph's lines start and how wide they are in a column `full` wide: a
    // quarter of the column at least, whatever the book's boxes take.
    static double lineLeft(double full, const Frame& frame) { return std::min(frame.left, full * 0.75); }
    static double lineWidth(double full, const Frame& frame)
    {
        return std::max(full / 4, full - lineLeft(full, frame) - frame.right);
    }
    // The room between a paragraph's lines and the column's edge on the side its lines start:
    // the left for a paragraph read left to right, the right for one read right to left.
    static double roomBeforeLines(double full, const Frame& frame, bool rightToLeft)
    {
        return rightToLeft ? std::max(0.0, full - lineLeft(full, frame) - lineWidth(full, frame)) : lineLeft(full, frame);
    }
    // Where a paragraph's first line starts from its lines' edge (their right edge, for a
    // paragraph read right to left), in lines `width` wide with `roomBefore` between that edge
    // and the column's: at most half the line in, and out no further than the column's edge.
    static double firstLineIndent(const lectoro::EPUBParagraphStyle& paragraph, double fontSize, double width, double roomBefore)
    {
        return std::clamp(paragraph.indent * fontSize + paragraph.indentShare * width, -roomBefore, width / 2);
    }
    // The room under the paragraph met last, whose text ends at `end` (its line break); the
    // margin of the outermost box ending there waits for the next paragraph's.
    double below(size_t end);
    // The room between the line ending at the line break `end` and the next: the paragraph
    // spacing (none after a line of preformatted text going on in its block) and what the
    // boxes ending there take (`below`).
    double after(size_t end);
    // What box `index` sets over (`top`) or under its content of its own: border, padding and
    // margin (`withMargin`). Of boxes fitted already.
    double edge(size_t index, bool top, bool withMargin) const;
    // The box's margin, border and padding beside its content on one side (1 right, 3 left).
    double side(size_t index, size_t which, bool withMargin = true) const;

private:
    // A fitted box's lengths round its content.
    struct Lengths {
        std::array<double, 4> margin {};
        std::array<double, 4> border {};
        std::array<double, 4> padding {};
        Lengths() = default;
        Lengths(const lectoro::EPUBBlockBox& box)
            : margin(box.margin)
            , border(box.border)
            , padding(box.padding)
        {
        }
    };
    static double edgeOf(const Lengths&, bool top, bool withMargin);
    static double sideOf(const Lengths&, size_t which, bool withMargin = true);

    const std::vector<lectoro::EPUBBlockBox>& m_boxes;
    double m_spacing = 0;
    const std::vector<lectoro::EPUBParagraphStyle>* m_paragraphs = nullptr;
    BlockBoxFitter* m_fitter = nullptr;
    lectoro::EPUBBlockBox m_fitting;
    size_t m_nextParagraph = 0;
    size_t m_next = 0;
    double m_marginBelow = 0;
    // The boxes holding the paragraph met last, outermost first, each with the room it and
    // those round it take beside the lines, and its own lengths as fitted.
    struct Open {
        size_t index = 0;
        double left = 0;
        double right = 0;
        Lengths lengths;
    };
    std::vector<Open> m_open;
};

// A book's boxes brought within a column `width` wide and `height` high, whatever its sheet
// sets: the boxes round a line take half the width beside it at most, and those starting
// (ending) together a quarter of the height over (under) their text, so every line keeps
// room to be read and fits on a page. Where a box asks for more than is left, its margin,
// border and padding on those sides shrink alike; the layout and the pagination fit them
// alike, so both give each line the same room. Lengths kept in ems of the text size are set
// at `fontSize` first (16 by default: the medium size's CSS pixels).
void fitBlockBoxes(std::vector<lectoro::EPUBBlockBox>& boxes, double width, double height, double fontSize = 16);
// fitBlockBoxes a box at a time: each box given in the chapter's order is fitted as the whole
// list would fit it, keeping only the boxes holding it.
class BlockBoxFitter {
public:
    BlockBoxFitter(double width, double height, double fontSize = 16);
    void fit(lectoro::EPUBBlockBox& box);

private:
    // The boxes holding the one met, outermost first, with what they and those round them
    // take: beside the lines, over the text of those starting with them, under the text of
    // those ending with them.
    struct Holding {
        size_t start = 0;
        size_t end = 0;
        bool openAbove = false;
        bool openBelow = false;
        double beside = 0;
        double above = 0;
        double below = 0;
    };
    double m_width;
    double m_fontSize;
    double m_besideRoom;
    double m_edgeRoom;
    std::vector<Holding> m_holding;
};
// A box's own width (and max-width) in the room `content` wide its holder's width
// `holdingWidth` leaves it beside its margins, border and padding, in a column
// `columnWidth` wide: what it does not take goes to its margins as its auto margins (or its
// direction) say. Answers the room added to them.
double giveOwnWidth(lectoro::EPUBBlockBox& box, double holdingWidth, double content, double columnWidth);

// The faces a layout or a pagination meets, each looked up once: a chapter sets few.
class FaceLookup {
public:
    explicit FaceLookup(const PageTextStyle& style)
        : m_style(style)
    {
    }
    const GlyphAdvances& operator()(int level, bool bold, bool italic, double size,
        lectoro::EPUBFontFamily family = lectoro::EPUBFontFamily::Default);

private:
    const PageTextStyle& m_style;
    std::array<const GlyphAdvances*, 7 * 4 * 3> m_levels {};
    struct Sized {
        int key = 0;
        double size = 0;
        const GlyphAdvances* face = nullptr;
    };
    std::vector<Sized> m_sized;
};

class PageTextLayout {
public:
    PageTextLayout(std::string text, const ui::Size& pageSize, PageTextStyle = {});

    const std::string& text() const { return m_text; }
    const ui::Size& pageSize() const { return m_pageSize; }
    size_t characterCount() const { return m_clusters.size(); }
    size_t wordCount() const { return m_words.size(); }
    int64_t utf16Length() const { return m_clusters.empty() ? 0 : m_clusters.back().unitEnd; }

    // Words `first` to `last` (counted from 1, both included; a picture is no word); absent
    // when out of range.
    std::optional<TextRange> rangeOfWords(size_t first, size_t last) const;
    // The range widened to whole characters: a start inside a character moves to its
    // beginning, an end inside one to its end; both are clamped to the text.
    TextRange snappedToCharacters(TextRange) const;
    // From the word under (or nearest) one point to the word under the other, in either
    // order, as a touch selects; absent for a page without text.
    std::optional<TextRange> rangeBetweenPoints(const ui::Point&, const ui::Point&) const;
    // The text of a range (snapped first).
    std::string substring(TextRange) const;
    // The same as a reader reads it (what a highlight keeps): each picture by its alt text,
    // or a space where it has none; no doubled or outer spaces, and object characters only
    // where the range holds nothing else.
    std::string substringAsRead(TextRange) const;
    // The smallest rectangle around the range's characters, kept inside the page; the
    // zero rectangle for an empty range.
    ui::Rect rectForRange(TextRange) const;
    // One rectangle per line the range crosses (as a highlight is drawn).
    std::vector<ui::Rect> lineRectsForRange(TextRange) const;

    // What the painter draws: each word (or piece of a broken word) in its face, its box's
    // top-left where the layout put it.
    struct Run {
        size_t byteStart = 0;
        size_t byteEnd = 0;
        ui::Rect rect;
        const GlyphAdvances* face = nullptr;
        // Letters of a script that is shaped (TextShaping.h): the painter draws the run's
        // shaped glyphs, which fill the room the layout measured for them.
        bool shaped = false;
        // The colour the page's CSS gives the word; absent: the reading mode's ink.
        std::optional<ui::Color> color;
        // The letters drawn where the book sets them in another case (TextCase.h); empty:
        // the text's own bytes.
        std::string drawn;
    };
    std::vector<Run> runs() const;
    // The lines the book draws with its text (EPUBTextDecoration): one for each stretch of a
    // line whose characters draw the same lines in the same colour, from its first letter to
    // its last (the spaces between its words are under it, those ending its line are not).
    // `face` is its first letter's, whose file places the lines; `rect` is the stretch's box;
    // `color` the text's; `looks` each line's style, colour (absent: the text's) and thickness.
    struct DecorationLine {
        size_t byteStart = 0;
        size_t byteEnd = 0;
        ui::Rect rect;
        const GlyphAdvances* face = nullptr;
        std::optional<ui::Color> color;
        uint8_t lines = 0;
        lectoro::EPUBDecorationLooks looks {};
    };
    std::vector<DecorationLine> decorationLines() const;
    // Where the pictures are drawn: the picture (an index into the style's pictures) and
    // its box on the page.
    struct PictureBox {
        size_t picture = 0;
        ui::Rect rect;
    };
    std::vector<PictureBox> pictureBoxes() const;
    // Where the boxes of the book's blocks are drawn (BlockBoxRoom): the box (an index into
    // the style's boxes) and its border's outer edge on the page, one for each column it is
    // in; `top` and `bottom` tell whether its edge there is its own or a cut at the column's.
    // `border` is how wide each side is drawn: the box's own, the top and bottom within the
    // room the page's margins leave them, so they never cover its words.
    struct BlockBox {
        size_t box = 0;
        ui::Rect rect;
        bool top = true;
        bool bottom = true;
        std::array<double, 4> border {};
    };
    std::vector<BlockBox> blockBoxes() const;
    // Where list markers are drawn (PageTextGrid.h): the marker (an index into the style's),
    // the box it is drawn in beside its item's first line, and its face.
    struct MarkerBox {
        size_t marker = 0;
        ui::Rect rect;
        const GlyphAdvances* face = nullptr;
        // The colour of its item's first letter, where the book sets one.
        std::optional<ui::Color> color;
    };
    std::vector<MarkerBox> listMarkers() const;
    // Where the tables' rows lie: the table (an index into the style's), the row's box from
    // its top to under its tallest cell and each cell's box in it (their text inside them).
    struct TableRowBox {
        size_t table = 0;
        ui::Rect rect;
        std::vector<ui::Rect> cells;
        // The record of each of `cells` (its background and border).
        std::vector<const lectoro::EPUBTableCell*> cellRecords;
        // The top of the line the row started on, and the bottom of its lowest line.
        double startY = 0;
        double contentBottom = 0;
    };
    std::vector<TableRowBox> tableRows() const;
    // Tables' header rows drawn again over the page's (or a column's) first rows: set on
    // their own, where the painter draws them, no part of this page's text.
    const std::vector<std::shared_ptr<const PageTextLayout>>& repeatedHeaders() const { return m_repeatedHeaders; }
    const PageTextStyle& style() const { return m_style; }

private:
    struct Cluster {
        size_t byteStart = 0;
        size_t byteEnd = 0;
        int64_t unitStart = 0;
        int64_t unitEnd = 0;
        bool isSpace = false;
        bool isNewline = false;
        // A line may end before it though no space comes first (lineMayBreakBetween).
        bool breakBefore = false;
        // How it runs (PageTextDirection.cpp): neutral, left to right, right to left, a digit.
        uint8_t direction = 0;
        uint8_t level = 0;
        // The table cell it is set in (counted from 1 on the page; 0: none): a line's marks
        // end at a cell's edge.
        uint16_t cell = 0;
        bool bold = false;
        bool italic = false;
        // A share of the body's size the book sets it in; 0 for its level's.
        double size = 0;
        // The case its letters are drawn in (TextCase.h).
        lectoro::EPUBTextCase textCase = lectoro::EPUBTextCase::None;
        bool smallCaps = false;
        // The lines drawn with it (EPUBTextDecoration), and how they look (counted from 1
        // into the style's decorationLooks; 0: solid, in its colour).
        uint8_t decoration = 0;
        uint16_t decorationLook = 0;
        lectoro::EPUBFontFamily family = lectoro::EPUBFontFamily::Default;
        // The colour the book sets it in (0xRRGGBBAA), 0 for none.
        uint32_t color = 0;
        // Set in its room but not drawn (EPUBEmphasis::hidden).
        bool hidden = false;
        // The picture this character stands for, or -1.
        int32_t picture = -1;
        // The shaped stretch it belongs to (counted from 1; 0: none), and then its share of
        // the stretch's shaped advance.
        uint32_t stretch = 0;
        double shapedAdvance = 0;
        // A placed page's word this character belongs to (-1: none) and its face.
        int32_t placedWord = -1;
        const GlyphAdvances* placedFace = nullptr;
        // Floated to a side of the lines (EPUBFloat): its rect is where the float stands,
        // and the line it was met on neither aligns nor turns it.
        bool floated = false;
        ui::Rect rect;
    };
    struct Word {
        size_t first = 0;
        size_t last = 0;
    };

    void splitIntoClusters();
    // Each stretch of letters in a shaped script, shaped, its advances shared out to its
    // characters.
    void shapeStretches();
    void layOut();
    // Each cluster of a table's row told its cell (Cluster::cell).
    void markCells();
    // The faces of a placed page's words, then their characters where the placement put the
    // words (PageTextStyle::placement).
    void facePlacedWords();
    void placeWords();
    // The lines of a placed page's text blocks (FixedPagePlacement::TextBlock) broken here,
    // each block laid out on its own in its box; `flowed` marks the clusters set so.
    void flowPlacedBlocks(std::vector<char>& flowed);
    // Moves the line of clusters [first, end) to its place for an alignment (as the style's
    // textAlignment counts them).
    void alignLine(size_t first, size_t end, double left, double width, bool endsParagraph, int64_t alignment);
    const GlyphAdvances& faceOfCluster(const Cluster&) const;
    // Whether the book draws the cluster's letters in another case than the text's.
    static bool changesCase(const Cluster& cluster)
    {
        return cluster.textCase != lectoro::EPUBTextCase::None || cluster.smallCaps;
    }
    // The reading order of text that runs right to left (Hebrew, Arabic), set apart in
    // PageTextDirection.cpp: the direction of each character, whether the paragraph starting
    // at a cluster reads right to left, and a laid-out line's characters moved to the places
    // a reader of that order expects.
    static uint8_t directionOf(char32_t codePoint);
    bool paragraphRunsRightToLeft(size_t first) const;
    void orderLineForReading(size_t first, size_t end, bool rightToLeft);
    size_t clusterNearest(const ui::Point&) const;
    size_t clusterAtUnit(int64_t unit) const;

    // A marker's item and the line's edges it stands by; a row as it started (PageTextGrid.h).
    struct MarkerPlace {
        size_t marker = 0;
        size_t cluster = 0;
        double left = 0;
        double width = 0;
        bool rightToLeft = false;
    };
    struct RowPlace {
        size_t table = 0;
        const lectoro::EPUBTableRow* row = nullptr;
        double top = 0;
        double left = 0;
        double width = 0;
    };

    std::string m_text;
    ui::Size m_pageSize;
    PageTextStyle m_style;
    std::vector<MarkerPlace> m_markerPlaces;
    std::vector<RowPlace> m_rowPlaces;
    // Floated pictures carried to the top of a column from an earlier one (carriedIn).
    std::vector<PictureBox> m_carriedBoxes;
    std::vector<std::shared_ptr<const PageTextLayout>> m_repeatedHeaders;
    // The room each column's repeated header takes over its text.
    std::array<double, 2> m_headerRoom {};
    void repeatHeaders();
    // A repeated header laid out over column 0 or 1.
    std::optional<RepeatedHeaderLayout> layOutHeader(
        const PageTextStyle::RepeatedHeader&, size_t column) const;
    // Takes the groups of rows laid out side by side that are taller than the page between its
    // margins, as the cut measures them (PaginatedTables), out of the style's tables; whether
    // there were any.
    bool stackRowsTallerThanColumn();
    // What the clusters a paragraph's first line takes in its look (EPUBFirstLine) had, given
    // back before the text is laid out again.
    struct OwnLook {
        size_t cluster;
        bool bold, italic;
        double size;
        lectoro::EPUBTextCase textCase;
        bool smallCaps;
        uint32_t color;
        uint8_t decoration;
    };
    std::vector<OwnLook> m_firstLineLooks;
    std::vector<Cluster> m_clusters;
    std::vector<Word> m_words;
    // Whether any character runs right to left: text without one is never reordered.
    bool m_hasRightToLeft = false;
};

} // namespace companion
