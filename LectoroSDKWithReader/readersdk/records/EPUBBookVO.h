#pragma once

// An EPUB 3 book unpacked in a folder: reflowable (meta.layout 0) or fixed layout
// (meta.layout 1, from rendition:layout pre-paginated). Chapters are the spine items in
// reading order, less those left out (no document, or leading out of the book); a chapter's
// fileIndex is its position among the chapters, which the renderer uses as its page number,
// its spinePosition its itemref's place in the package's spine.

#include "LectoroSDKWithReader/readersdk/records/LectoroBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/ReaderFontSettingsVO.h"

#include "platform/base/Error.h"
#include "platform/base/RecordArena.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lectoro {

struct EPUBMetaVO {
    // 0 reflowable, 1 fixed layout: 1 only when every chapter is laid out fixed (the
    // package's rendition:layout, or each spine item's own). A book mixing the two is
    // reflowable, its fixed chapters each one page at its viewport (EPUBChapterVO::layout).
    int layout = 0;
    // rendition:spread ("auto" when the package names none: spreads in landscape) and
    // rendition:orientation ("auto", "landscape", "portrait").
    std::string spread = "auto";
    std::string orientation = "auto";
    std::string title;
    std::string identifier;
    std::string language;
    std::string creator;
    std::string publisher;
};

// A heading in a chapter's text: its byte range and level (1 for h1 to 6 for h6).
struct EPUBHeading {
    size_t start = 0;
    size_t end = 0;
    int level = 1;
    bool operator==(const EPUBHeading&) const = default;
};

enum class EPUBAlignment : uint8_t { Start, Center, End, Justify };
// Which way a paragraph reads, where the book says (dir, CSS direction); Auto: as its first
// letter that has a direction.
enum class EPUBTextDirection : uint8_t { Auto, LeftToRight, RightToLeft };
enum class EPUBPageSpread : uint8_t { Auto, Left, Right, Center };

// Text the book sets bold or italic (b, strong, i, em, or its CSS): a byte range.
// The case letters are drawn in (CSS text-transform): the text keeps the letters as written.
enum class EPUBTextCase : uint8_t { None, Uppercase, Lowercase, Capitalize };
// The lines drawn with text (CSS text-decoration), a set of these bits; drawn only, like the
// case: the text holds no mark of them.
struct EPUBTextDecoration {
    static constexpr uint8_t Underline = 1;
    static constexpr uint8_t Overline = 2;
    static constexpr uint8_t LineThrough = 4;
};

// How a line drawn with text looks (CSS text-decoration-style, -color, -thickness): its
// style, its colour (0xRRGGBBAA; none: the text's) and its thickness as a share of the
// reader's body size (0: as the face sets it).
enum class EPUBDecorationStyle : uint8_t { Solid, Double, Dotted, Dashed, Wavy };
struct EPUBDecorationLook {
    EPUBDecorationStyle style = EPUBDecorationStyle::Solid;
    std::optional<uint32_t> color;
    double thickness = 0;
    bool operator==(const EPUBDecorationLook&) const = default;
};
// The look of each line a stretch draws: its underline, overline and line-through.
using EPUBDecorationLooks = std::array<EPUBDecorationLook, 3>;

// A face family the book names apart from the reader's own (CSS font-family): monospace
// (code, pre, or a face the system takes for one) and serif.
enum class EPUBFontFamily : uint8_t { Default, Monospace, Serif };

struct EPUBEmphasis {
    size_t start = 0;
    size_t end = 0;
    bool bold = false;
    bool italic = false;
    // The size the book sets the text in, as a share of the reader's body size; 0 for the
    // size of its level (the body's, or its heading's).
    double size = 0;
    // How its letters are drawn and measured (never what the text holds, which search,
    // selection and positions count in): in another case, and lower-case letters as small
    // capitals.
    EPUBTextCase textCase = EPUBTextCase::None;
    bool smallCaps = false;
    // The lines drawn with it (EPUBTextDecoration), its own and those of the elements round it.
    uint8_t decoration = 0;
    // Not drawn (CSS visibility: hidden): it keeps its room on the page, and the text keeps
    // it, so search still finds it.
    bool hidden = false;
    // How its lines look: counted from 1 into the chapter's decorationLooks; 0, each solid in
    // the text's colour.
    uint16_t decorationLook = 0;
    EPUBFontFamily family = EPUBFontFamily::Default;
    bool operator==(const EPUBEmphasis&) const = default;
};

// A paragraph's first line as the book's ::first-line sets it, where it sets it apart from the
// rest: `start` is the paragraph's first byte. Which words the line holds depends on the
// column's width (a phone's first line is shorter than a turned tablet's), so the page applies
// it as it breaks the paragraph into lines; the text holds no mark of it. What it leaves unset
// the words keep as they are.
// What the book floats to one side of the lines (CSS float): a picture's character, or a
// block's first letter set as a drop capital, bytes [start, end) of the text, which keep their
// place there. It stands at its side (`right`, else left) from the line it is met on, its
// `margin` (CSS pixels; top, right, bottom, left) round it; the lines beside it are shortened
// by its width and margin (PageTextFloats.h). A block that asks to `clear` floats (EPUBClear)
// starts under those on the sides it names.
struct EPUBFloat {
    size_t start = 0;
    size_t end = 0;
    bool right = false;
    std::array<double, 4> margin {};
    // A drop capital's height in its paragraph's lines, as the book's line heights count them
    // (0: as high as a line of its own size).
    uint8_t lines = 0;
    bool operator==(const EPUBFloat&) const = default;
};
struct EPUBClear {
    size_t start = 0;
    // 1 the left floats, 2 the right ones, 3 both.
    uint8_t sides = 0;
    bool operator==(const EPUBClear&) const = default;
};

struct EPUBFirstLine {
    size_t start = 0;
    std::optional<bool> bold;
    std::optional<bool> italic;
    // A share of the body's size; 0 keeps each word's.
    double size = 0;
    std::optional<EPUBTextCase> textCase;
    std::optional<bool> smallCaps;
    // 0xRRGGBBAA; 0 keeps each word's.
    uint32_t color = 0;
    // Lines drawn over the words' own (EPUBTextDecoration).
    uint8_t decoration = 0;
    bool operator==(const EPUBFirstLine&) const = default;
};

// How a paragraph (the text from `start`, a byte offset at a line's start, to the next
// paragraph) is set, where the book's CSS sets it apart from the default: aligned at the
// start, no indent, no page break, read the way its letters run.
struct EPUBParagraphStyle {
    size_t start = 0;
    EPUBAlignment alignment = EPUBAlignment::Start;
    // The first line's indent, in ems of the body text (plus `indentShare`). Below zero the
    // first line hangs out to the left, into the room the block's margin, border and padding
    // leave.
    double indent = 0;
    // The paragraph starts a page.
    bool breakBefore = false;
    EPUBTextDirection direction = EPUBTextDirection::Auto;
    // More of the first line's indent, as a share of the width the lines are set in (a
    // percentage, known only as the page lays them out).
    double indentShare = 0;
    // The line break before it is preformatted text's own (a line of code or verse going on
    // in its block): no paragraph spacing stands between the two lines.
    bool keptLine = false;
    bool operator==(const EPUBParagraphStyle&) const = default;
};

// Text the book sets in a colour of its own (CSS color): a byte range and the colour as
// 0xRRGGBBAA.
struct EPUBTextColor {
    size_t start = 0;
    size_t end = 0;
    uint32_t rgba = 0;
    bool operator==(const EPUBTextColor&) const = default;
};

// How a block's border side is drawn: one line, dashes or dots. The other styles a sheet
// can name (double, groove…) are drawn as one line.
enum class EPUBBorderStyle : uint8_t { Solid, Dashed, Dotted };

// A block the book draws a box round (its background, border, padding or margin): the byte
// range of its text, from the start of its first paragraph to the end of its last. Boxes
// nest as the elements do, an outer one listed before those it holds. Lengths are CSS
// pixels, each side in the order top, right, bottom, left; a colour is 0xRRGGBBAA, 0 for
// none.
struct EPUBBlockBox {
    size_t start = 0;
    size_t end = 0;
    uint32_t background = 0;
    std::array<double, 4> border {};
    std::array<uint32_t, 4> borderColor {};
    std::array<EPUBBorderStyle, 4> borderStyle {};
    std::array<double, 4> padding {};
    std::array<double, 4> margin {};
    // Padding and margin set as shares of the width of what holds the box (CSS percentages),
    // known only as the page lays it out, which adds them to the lengths.
    std::array<double, 4> paddingShare {};
    std::array<double, 4> marginShare {};
    // The block's own width (CSS width) and the most it may take (max-width), each a length
    // or a share of the width of what holds it (0 for none). A block narrower than its room
    // stands where its auto margins put it (`autoMargin`: left, right; both centre it), else
    // at its start, the right in a block read right to left: fitBlockBoxes gives what is
    // left over to its margins once the page knows its width.
    double width = 0;
    double widthShare = 0;
    double maxWidth = 0;
    double maxWidthShare = 0;
    std::array<bool, 2> autoMargin {};
    // Lengths the book sets in ems (of the block's own font size, or the root's), kept as
    // multiples of the reader's text size (its medium size): the page adds them to the lengths
    // above once it knows that size (fitBlockBoxes), so they grow with the text.
    std::array<double, 4> borderEms {};
    std::array<double, 4> paddingEms {};
    std::array<double, 4> marginEms {};
    double widthEms = 0;
    double maxWidthEms = 0;
    bool rightToLeft = false;
    // A box cut at a page's edge (PageTextStyle::forRange): its top (bottom) lies on an
    // earlier (later) page, where its edge and the room over (under) it are set.
    bool openAbove = false;
    bool openBelow = false;
    bool operator==(const EPUBBlockBox&) const = default;
};

// How a list item's marker is drawn (CSS list-style-type): a shape, or the item's number
// in figures, letters or numerals of a counting system (ListCounters.h writes them).
enum class EPUBListMarkerStyle : uint8_t {
    Disc,
    Circle,
    Square,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman,
    DecimalLeadingZero,
    LowerGreek,
    UpperArmenian,
    LowerArmenian,
    Georgian,
    Hebrew,
    CjkDecimal,
    CjkIdeographic,
    Hiragana,
    Katakana,
    HiraganaIroha,
    KatakanaIroha,
    ArabicIndic,
    Devanagari,
    Persian,
    Thai,
};

// A list item's marker. It is drawn beside (or, `inside`, at the start of) the item's first
// line and is no part of the chapter's text, so offsets, search, selection and narration
// never meet it. `start` is the byte offset of the item's first character.
struct EPUBListMarker {
    size_t start = 0;
    EPUBListMarkerStyle style = EPUBListMarkerStyle::Disc;
    // The item's number, for the styles that show one.
    int64_t value = 1;
    bool inside = false;
    // The item's size as a share of the body's; 0 for the body's own.
    double size = 0;
    bool operator==(const EPUBListMarker&) const = default;
};

// A table's cell: the byte range of its text, the column it starts in and how many it spans,
// and how many rows it spans (its own and those under it, whose cells leave it its columns).
struct EPUBTableCell {
    size_t start = 0;
    size_t end = 0;
    uint16_t column = 0;
    uint16_t span = 1;
    uint16_t rows = 1;
    // Its background (0xRRGGBBAA, 0 for none): its own, else its row's, else its row group's,
    // drawn over the table's. Its own CSS border: the widest side in CSS pixels (0: none), in
    // `borderColor` (0 for the text's ink).
    uint32_t background = 0;
    double border = 0;
    uint32_t borderColor = 0;
    bool operator==(const EPUBTableCell&) const = default;
};

// A row of cells set side by side: from its first cell's first byte to its last cell's last.
// `first` and `last` tell whether it opens or closes its table (which sets room over or under);
// `header`, whether it heads the table (in its `thead`, or of `th` cells only, before any other
// row), so that a page the table goes on to draws it again over its rows.
struct EPUBTableRow {
    size_t start = 0;
    size_t end = 0;
    // Its place among the table's rows, those without text counted (which a cell's `rows`
    // counts in).
    uint32_t index = 0;
    // A chapter's rows keep their cells in an arena of the chapter's reading (RecordArena.h);
    // a copy's cells are its own.
    std::vector<EPUBTableCell, base::ArenaAllocator<EPUBTableCell>> cells;
    bool first = false;
    bool last = false;
    bool header = false;
    bool operator==(const EPUBTableRow&) const = default;
};

// A table whose rows are laid out as a grid. Each column asks for what its cells' text needs,
// measured by the page in its faces: its longest word at least (`columnWords`: its few widest
// words, apart by spaces, of which the page takes the widest), its longest
// cell's text on one line (`columnLines`, cut at 80 characters) at most; or a width the book
// gives it, in CSS pixels (`columnWidths`, 0 for none), or a share of the table's width
// (`columnPercents`, 0 for none). The rows, in the order of the text, hold only cells with
// text. `border` is the width of the grid's lines in CSS pixels (0: none), in `borderColor`
// (0xRRGGBBAA, 0 for the text's ink): the table's `border` attribute, which frames every
// cell (a table draws no block box round it).
struct EPUBTable {
    std::vector<double> columnWidths;
    std::vector<double> columnPercents;
    std::vector<std::string> columnWords;
    std::vector<std::string> columnLines;
    double border = 0;
    uint32_t borderColor = 0;
    // The share of the column the book makes the table at least as wide as (percent, 0: as
    // its text asks).
    double widthPercent = 0;
    // The table's own background under its rows, and its own CSS border round them (the
    // widest side in CSS pixels, 0: none; colour as `borderColor`). `separate`: its cells'
    // borders stand apart (border-collapse: separate) rather than on the edges they share.
    uint32_t background = 0;
    double outline = 0;
    uint32_t outlineColor = 0;
    bool separate = true;
    std::vector<EPUBTableRow> rows;
    bool operator==(const EPUBTable&) const = default;
};

struct EPUBPicture;

// An SVG document in the spine drawn whole, shapes and text with its pictures: the drawing's
// markup without its pictures, rendered from its bytes alone (nothing it names is opened by
// the renderer of drawings), and each picture it names read by the one path rule and drawn
// at its place, in the drawing's own units (its viewBox), between the shapes that come before
// it and those after (a cover's title over its picture, a frame's ground under it).
struct EPUBDrawing {
    std::string markup;
    double viewBoxX = 0;
    double viewBoxY = 0;
    double viewBoxWidth = 0;
    double viewBoxHeight = 0;
    // A digest of the markup and the pictures' names: which drawing a decoded one is.
    size_t identity = 0;
    struct Placed;
    std::vector<Placed> pictures;
};

// A picture a chapter shows (img, SVG image, or an SVG document drawn whole): it stands in the
// text as one object replacement character (U+FFFC) at `offset`.
struct EPUBPicture {
    size_t offset = 0;
    // The book's folder and the file's name in it (book-relative, decoded), read by the one
    // path rule whenever it is read; empty when the name leads nowhere the book holds.
    std::string folder;
    std::string name;
    // A picture held in a data: URL rather than a file: its bytes, within the limits any
    // picture file is held to (`name` is then empty).
    std::shared_ptr<const std::string> data;
    std::string alt;
    // The size the book asks for, in points (CSS pixels), or a share of the column's width;
    // 0 where it asks for none.
    double width = 0;
    double height = 0;
    double widthPercent = 0;
    // The box's height over its width where the book gives the box a share of the column's
    // width and a shape (an svg of width 100% with a viewBox); 0 otherwise.
    double heightPerWidth = 0;
    // The file's own size in pixels, from its header; 0 when it cannot be read (its `alt`
    // stands in).
    int pixelWidth = 0;
    int pixelHeight = 0;
    // Drawn in its own shape within the box the book gives (an svg's image, as a drawing
    // places it unless its preserveAspectRatio is "none") instead of filling it.
    bool keepsShape = false;
    // A drawing (EPUBDrawing) rather than a file: `name` is then empty and the pixel size the
    // drawing's own.
    std::shared_ptr<const EPUBDrawing> drawing;
};

struct EPUBDrawing::Placed {
    EPUBPicture picture;
    // Its box in its own units, and what takes them to the drawing's (an SVG transform,
    // x' = a x + c y + e, y' = b x + d y + f).
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::array<double, 6> transform { 1, 0, 0, 1, 0, 0 };
    // How it sits in its box when it keeps its shape (preserveAspectRatio): its alignment
    // along each side (0 the start, 0.5 the middle, 1 the end), and whether it covers the box
    // (slice) rather than fits inside it (meet).
    double alignX = 0.5;
    double alignY = 0.5;
    bool slice = false;
    // The drawing's shapes (svgDrawingLayer numbers them) that come before it, in document
    // order: it is drawn over them and under the rest.
    size_t shapesBefore = 0;
};

// A fixed-layout page's own markup and the files it names, kept to lay the page out with its
// CSS at its viewport. Every file is found when the chapter is read, inside the book and
// within its budget; what is not here is never read.
struct EPUBFixedPageSource {
    std::string document;
    // The chapter file's folder in the book ("" at its root, else ending in '/').
    std::string directory;
    // The linked style sheets' text, by their path in the book.
    std::unordered_map<std::string, std::string> styleSheets;
    // The pictures the page or its CSS names (img, backgrounds), by their path in the book:
    // folder, name and pixel size as EPUBPicture keeps them.
    std::unordered_map<std::string, EPUBPicture> pictures;
};

// A link in a chapter's text (an a element's href): the byte range of its words and where it
// leads. `target` is a place in the book, named as a contents entry names one: a chapter's
// href relative to the package folder, with the element id it names after a "#" ("text/ch2.xhtml#s3");
// or, for an `external` link, the web (http, https) or mail address as the book writes it.
// A link the loader refuses (leading out of the package, another scheme) is not kept.
struct EPUBLink {
    size_t start = 0;
    size_t end = 0;
    std::string target;
    bool external = false;
    bool operator==(const EPUBLink&) const = default;
};

// What a chapter file holds for reading: its plain text (for search), where its element ids
// start in that text (a byte offset), and the number of blocks directly under <body> (one
// reading position each).
struct EPUBChapterContent {
    std::string text;
    std::vector<std::pair<std::string, size_t>> anchors;
    size_t topLevelBlocks = 0;
    // Where each of those blocks starts in the text (a byte offset); may be empty for
    // content made by hand.
    std::vector<size_t> blockStarts;
    // The headings, in order, which the page sets larger and bold.
    std::vector<EPUBHeading> headings;
    // What the book's CSS and markup set apart, each in the order of the text.
    std::vector<EPUBEmphasis> emphasis;
    std::vector<EPUBParagraphStyle> paragraphs;
    std::vector<EPUBPicture> pictures;
    std::vector<EPUBTextColor> colors;
    std::vector<EPUBBlockBox> boxes;
    std::vector<EPUBListMarker> listMarkers;
    std::vector<EPUBTable> tables;
    std::vector<EPUBFirstLine> firstLines;
    // The looks of the lines drawn with the text, which EPUBEmphasis::decorationLook names.
    std::vector<EPUBDecorationLooks> decorationLooks;
    std::vector<EPUBFloat> floats;
    std::vector<EPUBClear> clears;
    // The links of its text, in the order they start (an outer one before one it holds).
    std::vector<EPUBLink> links;
    // The background the body (or the html element) sets, 0xRRGGBBAA; 0 for none.
    uint32_t pageBackground = 0;
    // A fixed-layout page's size (its viewport meta, or an SVG page's own size), in CSS
    // pixels; 0 when the page names none; sizeOfTheDisplay for a side that takes the
    // display's (device-width, device-height), known only where the page is shown.
    static constexpr double sizeOfTheDisplay = -1;
    double viewportWidth = 0;
    double viewportHeight = 0;
    // The body's margin in CSS pixels, which a fixed-layout page keeps round its content.
    double bodyMargin = 8;
    // Why the file is no well-formed XML, as the XML parser first said it ("line 3: start-end
    // tags mismatch"); the chapter is then read as a browser reads HTML. Empty when it is.
    std::string notWellFormed;
    // What of the chapter's styles the reader's bounds on a sheet left unapplied (rules past
    // the most a sheet reads, elements whose matching ran out of steps); empty when none.
    std::string stylesLeftOut;
    // Present when the page names a viewport (or the package one for its pages): what its
    // own CSS lays out (FixedPageLayout.h).
    std::shared_ptr<const EPUBFixedPageSource> fixedSource;
    // The chapter's first part only (EPUBChapterVO::contentAsFarAs): its text goes on past
    // `text`, and every record here is the whole chapter's but that what is still open at
    // the text's end (a box, a link, a run of emphasis) ends there, and what starts later is
    // not here. A page cut from it that ends before its end is the whole chapter's page.
    bool partial = false;
};

class EPUBChapterVO {
public:
    using ContentLoader = std::function<base::Result<std::shared_ptr<const EPUBChapterContent>>()>;
    // A loader of the chapter's first part, of at least so many bytes of text.
    using PartLoader = std::function<base::Result<std::shared_ptr<const EPUBChapterContent>>(size_t)>;

    EPUBChapterVO() = default;
    EPUBChapterVO(const EPUBChapterVO&) = delete;
    EPUBChapterVO& operator=(const EPUBChapterVO&) = delete;

    // The chapter's content. A book opens without parsing its chapters: the loader installs a
    // parser, which runs on the first call and whose answer is kept (chapters naming the same
    // file share one). Safe to call from any thread. A chapter that cannot be parsed answers
    // empty content, with the reason in contentError().
    std::shared_ptr<const EPUBChapterContent> content() const;
    bool isContentLoaded() const;
    std::optional<base::Error> contentError() const;
    void setContentLoader(ContentLoader);
    // Content known up front (records built by hand).
    void setContent(EPUBChapterContent);
    // The chapter's content as far as at least `textBytes` of its text: its first part
    // (EPUBChapterContent::partial) while the whole is not read, which costs what that part
    // does; the whole where it is read, where the chapter is not longer, or where no part
    // loader is set. A part answered stays as long as the chapter's content does, so text
    // and records taken from it may be held as content()'s are. Any thread; never waits for
    // the whole being read on another thread unless its answer is the whole.
    std::shared_ptr<const EPUBChapterContent> contentAsFarAs(size_t textBytes) const;
    // The whole content when read, else the longest part answered so far, else the whole
    // (read here).
    std::shared_ptr<const EPUBChapterContent> contentSoFar() const;
    // Whether contentSoFar() answers without reading: the whole or a part is read.
    bool hasContentSoFar() const;
    void setPartLoader(PartLoader);

    int64_t fileIndex = 0;
    // Its itemref's place in the package's spine, counting the itemrefs left out (not
    // documents, or leading out of the book): what a position's spine step names. Records
    // built by hand leave it unset: their spine is their chapters.
    std::optional<size_t> spinePosition;
    size_t spineIndex() const { return spinePosition.value_or(static_cast<size_t>(fileIndex)); }
    std::string idref;
    // Relative to the package document's folder, as the manifest gives it ("text/ch1.xhtml").
    std::string href;
    std::string absolutePath;
    std::string mediaType;
    // The side of a spread the page asks for (page-spread-left/right/center).
    EPUBPageSpread pageSpread = EPUBPageSpread::Auto;
    // When the page may share the screen with another (rendition:spread: "none",
    // "landscape", "portrait", "both", "auto") and the orientation it is made for
    // (rendition:orientation: "landscape", "portrait", "auto"): its spine item's own, or the
    // package's.
    std::string spread = "auto";
    std::string orientation = "auto";
    // How the chapter is laid out (0 flowing, 1 fixed at its viewport): the package's
    // rendition:layout unless its spine item names its own (rendition:layout-pre-paginated,
    // rendition:layout-reflowable).
    int layout = 0;
    bool isFixedLayout() const { return layout == 1; }
    // From the navigation document; empty when the chapter is not listed there.
    std::string title;
    bool linear = true;
    bool isAudioSyncSupported = false;
    base::Value audioSyncArray = base::Value::List {};

private:
    mutable std::mutex m_contentMutex;
    mutable ContentLoader m_loader;
    mutable std::shared_ptr<const EPUBChapterContent> m_content;
    mutable std::optional<base::Error> m_contentError;
    // Held only for a moment (never while a whole chapter is read): the parts answered, the
    // longest last, and the whole once content() has it.
    mutable std::mutex m_partMutex;
    mutable PartLoader m_partLoader;
    mutable std::vector<std::shared_ptr<const EPUBChapterContent>> m_parts;
    mutable std::shared_ptr<const EPUBChapterContent> m_whole;
    mutable std::optional<base::Error> m_wholeError;
};

struct EPUBTOCEntryVO {
    std::string tocLabel;
    // Relative to the package folder, fragment kept ("text/ch1.xhtml#s2").
    std::string src;
    std::vector<EPUBTOCEntryVO> subEntries;
};

struct EPUBPageListEntryVO {
    // The printed page label.
    std::string label;
    std::string href;
    int64_t fileIndex = 0;
};

struct EPUBGuideVO {
    std::string href;
    std::string type;
    std::string title;
};

// A chapter the book holds that is shown, but not as its file is written: the chapter's href
// and what was wrong with the file.
struct EPUBChapterProblem {
    std::string href;
    std::string problem;
    bool operator==(const EPUBChapterProblem&) const = default;
};

struct EPUBBookCFIVO {
    std::string href;
    std::vector<std::string> chapterCFIArray;
};

class EPUBBookVO : public LectoroBookVO {
public:
    LectoroBookKind kind() const override { return LectoroBookKind::EPUB; }

    bool isFixedLayout() const { return meta.layout == 1; }
    bool isReflowable() const { return meta.layout == 0; }

    // Fixed layout: one chapter entry per spine item with itself as the only page.
    // Reflowable: one chapter entry per spine item with its page-list pages.
    base::Value getThumbnailData() const override;
    // Whether getThumbnailData() lists a page for the chapter at this place in the reading
    // order, asked without making the list (a dictionary for every chapter of the book).
    bool thumbnailDataListsPagesOf(size_t chapterIndex) const;
    base::Value getBookContentForTOC() const override;
    base::Value getBookResourcesForTOC() const override { return resources; }

    // The chapter whose href equals the argument, its fragment ignored; null for none. The
    // first call after `chapters` changed indexes them (not thread-safe with a change).
    std::shared_ptr<EPUBChapterVO> chapterForHref(std::string_view href) const;
    std::shared_ptr<EPUBChapterVO> chapterAtIndex(int64_t fileIndex) const;
    // The page label in force at `textOffset` of the chapter: the last page-list entry at
    // or before it, in this chapter or an earlier one; empty when there is none.
    std::string displayNumberForPosition(int64_t fileIndex, size_t textOffset) const;

    bool isEpubTypeAuthorReflow() const { return false; }

    // The chapters shown otherwise than written: a file that is not well-formed XML, read as
    // HTML (every such chapter is found when the book loads), one left out of the reading order
    // because its bytes are no markup (found when the book loads), or one refused when it is
    // first read (shown or measured): past a limit, or no text past its first bytes. In the
    // order first found, each href once; what a look begun by the book's loading finds
    // (beginChapterLook()) is listed where it was begun, before what is noted meanwhile. Safe
    // from any thread. While that look is not through this waits for it (doing what is left
    // of it on the asking thread).
    std::vector<EPUBChapterProblem> chapterProblems() const;
    // What chapterProblems() knows now, without waiting: what the look has found so far (in
    // its order) and what was noted meanwhile; `complete` once the look is through, when the
    // list is chapterProblems()'s. For a host's main thread, which must not look through
    // chapter files; whenChapterProblemsComplete() says when to ask again.
    struct ProblemsSoFar {
        std::vector<EPUBChapterProblem> problems;
        bool complete = false;
    };
    ProblemsSoFar chapterProblemsSoFar() const;
    // `done` runs on the main run loop once chapterProblemsSoFar() is complete (at its next
    // turn, when it is now). Any thread. A book no one holds stops its look, and then `done`
    // never runs: no one is left to hear it.
    void whenChapterProblemsComplete(std::function<void()> done) const;
    // `heard` runs on the main run loop for each chapter problem as it becomes known: at the
    // next turn for what chapterProblemsSoFar() lists then, and from then on for each problem
    // noted as a chapter is read (NULs, binary bytes, "styled in part", a refusal) and for what
    // the look finds, once it is through. Each listener hears a problem once. A chapter is
    // heard again only where what the list says of it changes: a later problem outweighs its
    // first, or the look (listed before what is noted meanwhile) finds it after its reading
    // said something else; so the last heard of a chapter is what chapterProblems() lists. A
    // host listening needs no other call; one that also asks chapterProblemsSoFar() hears
    // what that answered again here, and keeps what it has told its reader to tell it once.
    // Any thread. Answers the listener's number, for stopHearingChapterProblems(). A book no
    // one holds tells no one.
    uint64_t onChapterProblem(std::function<void(const EPUBChapterProblem&)> heard) const;
    // Once this returns on the main thread the listener hears nothing more; from another
    // thread, a call under way on the main thread may still finish.
    void stopHearingChapterProblems(uint64_t listener) const;
    // A chapter's first problem is kept, unless a later one `outweighs` it: a chapter read as
    // HTML and then refused for its size is said to be refused, as it shows nothing.
    void noteChapterProblem(EPUBChapterProblem, bool outweighs = false);
    // A look for chapter problems that ends after the book is handed back (its loader's look
    // through the chapter files): what it finds (chapterLookFindings()) is listed here,
    // before the problems noted from now on. Once, before the book is shared.
    void beginChapterLook();

    EPUBMetaVO meta;
    std::vector<std::shared_ptr<EPUBChapterVO>> chapters;
    std::vector<EPUBTOCEntryVO> toc;
    std::vector<EPUBPageListEntryVO> tocPageList;
    std::vector<EPUBGuideVO> guides;
    // Every chapter's positions in reading order, and all of them in one list. Filled once
    // the whole book is measured (isBookContentLoaded), which needs every chapter parsed.
    std::vector<EPUBBookCFIVO> bookCFIs;
    std::vector<std::string> bookCFIArray;
    base::Value resources = base::Value::List {};
    // The folder holding the package document.
    std::string rootPath;
    std::string coverImageName;
    bool isBookContentLoaded = false;
    bool isAudioSyncSupported = false;
    bool isReflowPrintEnable = false;
    // Display numbers of pages that may be printed.
    base::Value printEnabledPageArray = base::Value::List {};
    bool isLectoroEpubThumbnailSupported = false;
    std::shared_ptr<ReaderFontSettingsVO> userReaderFontSettings = std::make_shared<ReaderFontSettingsVO>();

protected:
    // What the look begun with beginChapterLook() found, in its order, once it is through:
    // waits for it, or does what is left of it on the asking thread. Asked only once it is
    // begun.
    virtual std::vector<EPUBChapterProblem> chapterLookFindings() const { return {}; }
    // What that look has found so far, without waiting or looking; `through` once it is.
    virtual std::vector<EPUBChapterProblem> chapterLookFindingsSoFar(bool& through) const
    {
        through = true;
        return {};
    }
    // `then` called (on any thread, one holding the book) once the look is through; at once
    // when it is. A book let go first never calls it.
    virtual void whenChapterLookThrough(std::function<void()> then) const { then(); }

private:
    // Those listening for chapter problems, and what each has heard (EPUBBookVO.cpp).
    struct ProblemHearing;
    // A snapshot of the list taken and told to the listeners on the main run loop. Called
    // with no lock of the book held, from a thread on which the book is held.
    void tellChapterProblemListeners() const;

    mutable std::mutex m_problemsMutex;
    // Made by the first onChapterProblem(); under m_problemsMutex.
    mutable std::shared_ptr<ProblemHearing> m_hearing;
    std::vector<EPUBChapterProblem> m_chapterProblems;
    bool m_lookBegun = false;
    // The problems noted since the look began, in order, each with whether it outweighs:
    // listed after what the look finds.
    std::vector<std::pair<EPUBChapterProblem, bool>> m_notedSinceLook;
    mutable std::mutex m_hrefIndexMutex;
    // The hrefs as they were when indexed, one after another: the index's keys are views of
    // it, so a chapter's href edited in place leaves no key dangling.
    mutable std::string m_hrefIndexKeys;
    mutable std::unordered_map<std::string_view, size_t> m_hrefIndex;
    mutable size_t m_hrefIndexedCount = 0;
    mutable const EPUBChapterVO* m_hrefIndexedFirst = nullptr;
};

} // namespace lectoro
