#pragma once

// The readable text of an XHTML chapter, for search: the body's text with block elements
// separated by new lines and runs of white space collapsed, plus where each element id
// starts in it. Chapters that are not well-formed XML (HTML habits such as <br> or &nbsp;)
// are repaired as far as cheaply possible and, failing that, read as a browser reads HTML
// (XhtmlHtmlTree.h); only what even that cannot read is read by stripping tags.
// What the chapter's CSS sets (XhtmlStyle.h) is kept beside the text: emphasis, paragraph
// alignment, indents, page breaks, text colours and the boxes blocks draw (background,
// border, padding, margin); elements with display: none (or `hidden`) leave no
// text. Pictures (img, SVG image) stand in the text as one character each; an SVG image takes
// the box of the svg element around it (its CSS, width and height, viewBox). The text is
// always valid UTF-8: a chapter in UTF-16, or declared ISO-8859-1 or windows-1252, is
// decoded first, and a byte that starts no valid sequence becomes U+FFFD where it is read, so
// layout, painting, search and positions all see the same characters.
// An SVG document is a drawing: its pictures come through, its own text (labels set into the
// drawing) is not laid out as prose.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace companion {

struct XhtmlText {
    std::string text;
    // Element id and the byte offset in `text` where its content starts.
    std::vector<std::pair<std::string, size_t>> anchors;
    // Number of block elements directly under <body>, for position identifiers.
    size_t topLevelBlocks = 0;
    // Where each of those blocks starts in `text` (a byte offset), in order.
    std::vector<size_t> blockStarts;
    // The h1 to h6 elements' text ranges.
    std::vector<lectoro::EPUBHeading> headings;
    // Emphasis, paragraphs set apart and pictures, as EPUBChapterContent keeps them.
    std::vector<lectoro::EPUBEmphasis> emphasis;
    std::vector<lectoro::EPUBParagraphStyle> paragraphs;
    std::vector<lectoro::EPUBPicture> pictures;
    std::vector<lectoro::EPUBTextColor> colors;
    std::vector<lectoro::EPUBBlockBox> boxes;
    // List items' markers and tables' grids (XhtmlLists.h).
    std::vector<lectoro::EPUBListMarker> listMarkers;
    std::vector<lectoro::EPUBTable> tables;
    // Paragraphs' first lines as ::first-line sets them.
    std::vector<lectoro::EPUBFirstLine> firstLines;
    // The looks of the lines drawn with the text (EPUBEmphasis::decorationLook).
    std::vector<lectoro::EPUBDecorationLooks> decorationLooks;
    // Pictures and drop capitals floated to a side, and blocks starting under them.
    std::vector<lectoro::EPUBFloat> floats;
    std::vector<lectoro::EPUBClear> clears;
    // The links whose href `XhtmlResources::link` follows.
    std::vector<lectoro::EPUBLink> links;
    uint32_t pageBackground = 0;
    // The page size a fixed-layout document names (see EPUBChapterContent).
    double viewportWidth = 0;
    double viewportHeight = 0;
    double bodyMargin = 8;
    // The chapter was no well-formed XML and was read as HTML.
    bool readAsHtml = false;
    // Attributes left out of elements holding more than maxHtmlAttributes (XhtmlRepair.h),
    // read as HTML.
    size_t attributesLeftOut = 0;
    // What the cascade's bounds left unapplied (stylesLeftOutOf, XhtmlStyle.h), for the host
    // to be told; empty when nothing was.
    std::string stylesLeftOut;
    // A chapter past its budget (XhtmlResources::maxBlocks, ::maxElements) is refused while it
    // is read: what it holds is left empty, and this says which limit it passed and by how
    // much it had when reading stopped.
    struct OverBudget {
        size_t amount = 0;
        const char* unit = "";
        size_t limit = 0;
        const char* limitName = "";
    };
    std::optional<OverBudget> overBudget;
    // Why it was no well-formed XML, as the XML parser first said it ("line 3: start-end
    // tags mismatch"); empty when it was (EPUBChapterContent::notWellFormed).
    std::string notWellFormed;
};

// A picture file a chapter names, as its reader found it.
struct XhtmlPictureFile {
    // The book's folder and the file's name in it; empty when the name leads nowhere.
    std::string folder;
    std::string name;
    // 0 when the file's header cannot be read as a picture's within the limits.
    int width = 0;
    int height = 0;
    // A picture held in a data: URL: its bytes (folder and name are then empty).
    std::shared_ptr<const std::string> data;
    // An SVG drawing that gives only a viewBox: width and height are its shape, not a size
    // (media::StillImageFile::shapeOnly).
    bool shapeOnly = false;
};

// The files a chapter names, found by the book's reader (inside the book, within its
// budget). Without them, linked style sheets are left out and pictures show their `alt`.
struct XhtmlResources {
    // A linked style sheet's text, by its href as written.
    std::function<std::optional<std::string>(std::string_view href)> styleSheet;
    std::function<XhtmlPictureFile(std::string_view href)> picture;
    // Where a link's href leads (EPUBLink, its range left unset); nothing for one not followed.
    // Without it no link is kept.
    std::function<std::optional<lectoro::EPUBLink>(std::string_view href)> link;
    // What the chapter may hold (BookBudget): blocks directly under its body, and elements
    // in all. Counted as it is read, so a chapter past either is refused early (overBudget).
    size_t maxBlocks = SIZE_MAX;
    size_t maxElements = SIZE_MAX;
};

// The object replacement character a picture stands as in the text.
inline constexpr std::string_view pictureCharacter = "\xEF\xBF\xBC";

XhtmlText extractXhtmlText(std::string_view document, const XhtmlResources& = {});

// A chapter read in steps: its markup parsed and its style sheets read at once, its elements
// styled and written into text as far as asked, then on from there (the same walk, so the
// whole comes out as extractXhtmlText writes it). What each step answers is the text and
// records so far, every record before its end as the whole has it (XhtmlTextBuilder::soFar);
// a page cut from it ends before that end is the page the whole chapter cuts. One thread at a
// time, any thread: its tree's memory is its own (XmlTreeMemory::detach).
class XhtmlChapterReading {
public:
    // Parses the document and reads its sheets. A chapter whose body holds more elements than
    // `resources.maxBlocks` is read whole at its first step: only its end can tell whether it
    // is refused, and no part of a refused chapter is ever shown.
    XhtmlChapterReading(std::string_view document, const XhtmlResources&);
    ~XhtmlChapterReading();
    XhtmlChapterReading(const XhtmlChapterReading&) = delete;
    XhtmlChapterReading& operator=(const XhtmlChapterReading&) = delete;

    // The text and records as far as at least `textBytes` of text (a little further, to where
    // the reading may pause), or the whole chapter when it ends sooner (done() then). Its
    // first step on the thread that made it.
    XhtmlText readAsFarAs(size_t textBytes);
    // The same walk, answering nothing (no part copied out): whether it reached the end.
    bool readOn(size_t textBytes);
    bool done() const;
    // Whether the document was read as written: XML at the first try, with nothing repaired,
    // decoded or refused.
    bool readAsWritten() const;
    // Whether the document's style sheets have rules reading siblings after their subject.
    bool stylesReadLaterSiblings() const;
    // The page size the document declares for itself (viewportOf), 0 by 0 where none.
    std::pair<double, double> viewport() const;
    // How many bytes of the markup read (its references written as characters) lie from the
    // node the walk stopped before to the end; nothing once done or where it cannot be told.
    std::optional<size_t> bytesFromPause() const;
    // The whole chapter, read on from where the steps stopped: answered once, by this or by
    // the step that reached the end.
    XhtmlText finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A document whose XML declaration names ISO-8859-1 or windows-1252, in UTF-8 (its
// declaration saying so); nothing for a document in any other encoding.
std::optional<std::string> declaredLatin1AsUtf8(std::string_view bytes);

// A chapter's bytes as UTF-8 markup without a byte order mark: a document written in UTF-16,
// or declared ISO-8859-1 or windows-1252, is decoded into `decoded`, which the answer then
// views, and so is one holding a NUL, each as U+FFFD (a run of more than two as one); any
// other is answered as it stands.
std::string_view xhtmlDocumentText(std::string_view bytes, std::optional<std::string>& decoded);

// A chapter's bytes as xhtmlDocumentText reads them, and what of them that reading is not:
// binary bytes (control bytes close together, as a picture's are) are left out, the markup
// going on after them where it does (a tag in a run of text free of control bytes), the
// elements they leave open closed where it does not; and its NULs are U+FFFD as there.
struct ReadableChapter {
    std::string_view document;
    // Whether the document opens as markup and holds hardly any control byte (isMarkupText's
    // answer for what is kept of it).
    bool opensAsMarkup = false;
    // The NUL bytes before the end, and the U+FFFD they are shown as.
    size_t nuls = 0;
    size_t nulsShown = 0;
    // The decoded text's size, and where its binary bytes begin (the tag they cut short left
    // out too); nothing where none do.
    size_t textBytes = 0;
    std::optional<size_t> textEnds;
    // The stretches of binary bytes the markup goes on after, in order: from the first byte
    // left out (the tag they cut short with them) to the tag it goes on at, in the decoded text.
    struct LeftOut {
        size_t from = 0;
        size_t to = 0;
        bool operator==(const LeftOut&) const = default;
    };
    std::vector<LeftOut> binaryLeftOut;
};
ReadableChapter readableChapterText(std::string_view bytes, std::optional<std::string>& decoded);

// Whether a file's bytes (all of them, or the first few thousand) can be a markup document to
// lay out as text: after a byte order mark and white space they open with "<", and they hold
// hardly any control byte (a NUL among them). A picture, a sound or an archive the manifest
// calls a chapter is not; nor is JSON or plain prose.
bool isMarkupText(std::string_view bytes);
// Whether a chapter file's first bytes open a chapter to read: markup as isMarkupText says, or
// markup that opens with a whole tag before binary bytes (a picture's pasted in near its start),
// which its reading leaves out (readableChapterText). A file binary from its start, or text of
// two bytes a letter without its byte order mark, is none.
bool isChapterMarkup(std::string_view bytes);

namespace detail {
// isChapterMarkup's two ways, for the tests that hold them to one answer: whether text holds a
// control byte at all (its quick look), and its answer from the walk through every byte alone.
bool textHoldsControlByte(std::string_view text);
bool isChapterMarkupWalked(std::string_view bytes);
} // namespace detail

} // namespace companion
