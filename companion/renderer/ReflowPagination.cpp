#include "companion/renderer/ReflowPagination.h"

#include "companion/renderer/PageTextFloats.h"
#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/TextCase.h"
#include "companion/renderer/TextFaces.h"
#include "companion/renderer/TextShaping.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace companion {

namespace {

bool isBreakByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Length of the UTF-8 sequence starting with `lead` (1 for a byte that starts none).
size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

namespace {

// Where a cut of the chapter's first pages stops: at the first paragraph from
// `measuredBefore` on (the tables' rows past it are not measured), or once the pages cut
// are those `wanted`.
struct ReflowCutLimit {
    size_t measuredBefore = SIZE_MAX;
    PagesWanted wanted;
    // Asked as each page and paragraph begins: the cut is given up once it says so.
    const std::function<bool()>* abandoned = nullptr;

    bool enough(const std::vector<size_t>& starts) const
    {
        if (abandoned && (*abandoned)())
            return true;
        // starts.back() begins a page whose end is not known yet.
        const size_t cut = starts.size() - 1;
        const auto past = static_cast<size_t>(starts.end() - std::upper_bound(starts.begin(), starts.end(), wanted.offset));
        return cut >= wanted.pages && past >= wanted.after + 1;
    }
    bool reached(const std::vector<size_t>& starts, size_t offset) const
    {
        return offset >= measuredBefore || enough(starts);
    }
};

// PaginatedTables::headerRoomAt for the pages of one cut, whose starts grow: a chapter of
// thousands of tables would otherwise look through all their headers at every page. Only the
// headers of bodies a page starts in are laid out.
class HeaderRooms {
public:
    explicit HeaderRooms(const PaginatedTables& tables)
        : m_tables(tables)
        , m_headers(tables.headers)
        , m_order(m_headers.size())
    {
        std::iota(m_order.begin(), m_order.end(), size_t { 0 });
        std::stable_sort(m_order.begin(), m_order.end(),
            [&](size_t a, size_t b) { return m_headers[a].bodyStart < m_headers[b].bodyStart; });
    }
    double at(size_t offset)
    {
        if (offset < m_last) {
            m_next = 0;
            m_open.clear();
        }
        m_last = offset;
        while (m_next < m_order.size() && m_headers[m_order[m_next]].bodyStart <= offset)
            m_open.push_back(m_order[m_next++]);
        std::erase_if(m_open, [&](size_t header) { return m_headers[header].bodyEnd <= offset; });
        // The first listed of the bodies holding it (tables inside a cell) whose header is
        // drawn again, as headerRoomAt.
        std::sort(m_open.begin(), m_open.end());
        for (const size_t header : m_open) {
            if (const auto room = m_tables.headerRoom(header))
                return *room;
        }
        return 0;
    }

private:
    const PaginatedTables& m_tables;
    const std::vector<PaginatedTables::Header>& m_headers;
    std::vector<size_t> m_order;
    // The bodies begun by the last offset asked and not ended before it.
    std::vector<size_t> m_open;
    size_t m_next = 0;
    size_t m_last = 0;
};

struct ReflowCut {
    std::vector<size_t> starts;
    std::vector<CarriedFloat> carried;
    // Stopped by the limit before the text's end: starts.back() begins a page not cut whole.
    bool stopped = false;
};

ReflowCut cutReflowPages(std::string_view text, const ReflowLayout& layout, const lectoro::EPUBChapterContent& styles,
    const ReflowCutLimit* limit)
{
    const PageTextStyle style = layout.textStyle();
    const double columnWidth = layout.lineWidth();
    const double pageHeight = std::max(layout.lineHeight, layout.pageSize.height - layout.insets.top - layout.insets.bottom);
    // The lines of the paragraph being filled, inside the boxes that hold it, as the page's
    // layout fits them.
    double width = columnWidth;
    // Fitted as they are met: a copy of every box of a long chapter would be the cut's
    // largest record, and a cut of the first pages meets a few.
    BlockBoxFitter fitter(columnWidth, pageHeight, style.fontSize);
    BlockBoxRoom room(styles.boxes, style.paragraphSpacing(), &styles.paragraphs, &fitter);
    // The room over the next line, the first of a box, and over the line being filled.
    double pendingAbove = 0;
    double lineAbove = 0;
    // The room between the paragraph's lines and the column's edge, which a hanging first
    // line may take.
    double roomBefore = 0;
    double roomAfter = 0;
    // Pictures and drop capitals floated beside the lines (PageTextFloats.h): the line being
    // filled keeps `lineWidth` of the paragraph's `width` beside them; a paragraph that
    // clears them starts under them.
    FloatRoom floats(styles.floats, styles.clears);
    double lineWidth = width;
    uint8_t pendingClear = 0;
    bool lineOnlyFloats = false;
    // A float too wide to stand beside the lines is a line of its own, as a block: the line
    // before it ends, and so does its own after it.
    size_t wideFloatEnd = SIZE_MAX;
    bool breakBeforeWord = false;
    // Floated pictures that did not fit under their line, waiting for the next page's first
    // line (`lineStart`: their line's), and those placed at a page's top so far.
    struct Waiting {
        const lectoro::EPUBFloat* floated = nullptr;
        const lectoro::EPUBPicture* picture = nullptr;
        size_t lineStart = 0;
    };
    std::vector<Waiting> waiting;
    std::vector<CarriedFloat> carried;
    auto beginParagraph = [&](size_t offset) {
        auto frame = room.paragraphAt(offset);
        width = BlockBoxRoom::lineWidth(columnWidth, frame);
        lineWidth = width;
        roomBefore = BlockBoxRoom::lineLeft(columnWidth, frame);
        roomAfter = BlockBoxRoom::roomBeforeLines(columnWidth, frame, true);
        pendingAbove = frame.above;
        pendingClear = floats.any() ? floats.clearsAt(offset) : 0;
    };
    // Items' markers set inside their first lines, and the tables' rows (PageTextGrid.h).
    ListMarkerLookup markers(styles.listMarkers);
    const PaginatedTables tables = tablesAsPaginated(
        text, style, styles, layout.pageSize, limit ? limit->measuredBefore : SIZE_MAX, limit ? limit->abandoned : nullptr);
    // A cut given up while a long table was measured cuts no page.
    if (tables.givenUp)
        return { { 0 }, {}, true };
    TableRowRoom rows(tables.tables, style);
    HeaderRooms headerRooms(tables);
    RowCut rowCut;
    const auto& headings = styles.headings;
    const auto& emphasis = styles.emphasis;
    const auto& paragraphs = styles.paragraphs;
    const auto& pictures = styles.pictures;
    // The faces of the levels, emphasis and sizes met, looked up once each.
    FaceLookup faces(style);
    struct {
        int level = 0;
        bool bold = false, italic = false;
        double size = 0;
        lectoro::EPUBFontFamily family = lectoro::EPUBFontFamily::Default;
        const GlyphAdvances* face = nullptr;
    } lastFace;
    auto heading = headings.begin();
    auto emphasized = emphasis.begin();
    // The first line of the paragraph being filled, where the book sets it apart
    // (EPUBFirstLine): its words are measured in its look, as the layout sets them; null past it.
    auto nextFirstLine = styles.firstLines.begin();
    const lectoro::EPUBFirstLine* firstLine = nullptr;
    auto firstLineAt = [&](size_t offset) -> const lectoro::EPUBFirstLine* {
        while (nextFirstLine != styles.firstLines.end() && nextFirstLine->start < offset)
            ++nextFirstLine;
        return nextFirstLine != styles.firstLines.end() && nextFirstLine->start == offset ? &*nextFirstLine : nullptr;
    };
    // The face of the word starting at `offset` (offsets only grow), in the first line's look
    // unless `own`.
    // The face found last holds from the offset it was found at until the next heading or
    // emphasis starts or ends, for the same first line's look.
    size_t faceFrom = SIZE_MAX, faceUntil = 0;
    const lectoro::EPUBFirstLine* faceLine = nullptr;
    auto faceAt = [&](size_t offset, bool own = false) -> const GlyphAdvances& {
        const lectoro::EPUBFirstLine* line = own ? nullptr : firstLine;
        if (offset >= faceFrom && offset < faceUntil && line == faceLine)
            return *lastFace.face;
        while (heading != headings.end() && heading->end <= offset)
            ++heading;
        while (emphasized != emphasis.end() && emphasized->end <= offset)
            ++emphasized;
        int level = heading != headings.end() && heading->start <= offset ? std::clamp(heading->level, 1, 6) : 0;
        bool inEmphasis = emphasized != emphasis.end() && emphasized->start <= offset;
        bool bold = inEmphasis && emphasized->bold, italic = inEmphasis && emphasized->italic;
        double size = inEmphasis ? emphasized->size : 0;
        const auto family = inEmphasis ? emphasized->family : lectoro::EPUBFontFamily::Default;
        if (line) {
            bold = line->bold.value_or(bold);
            italic = line->italic.value_or(italic);
            size = line->size > 0 ? line->size : size;
        }
        // The iterators stay where they are, and what holds at `offset` holds, until the
        // first start or end of theirs past it.
        faceFrom = offset;
        faceLine = line;
        faceUntil = SIZE_MAX;
        if (heading != headings.end())
            faceUntil = std::min(faceUntil, heading->start > offset ? heading->start : heading->end);
        if (emphasized != emphasis.end())
            faceUntil = std::min(faceUntil, emphasized->start > offset ? emphasized->start : emphasized->end);
        // Most words are in the look of the word before: FaceLookup's own search (through
        // the sizes met, for sized text) is left for a change of look.
        if (lastFace.face && lastFace.level == level && lastFace.bold == bold && lastFace.italic == italic
            && lastFace.size == size && lastFace.family == family)
            return *lastFace.face;
        lastFace = { level, bold, italic, size, family, &faces(level, bold, italic, size, family) };
        return *lastFace.face;
    };
    // A line's height in a face, looked up again only when the face changes from word to word.
    const GlyphAdvances* heightFace = nullptr;
    double faceLineHeight = 0;
    auto lineHeightOf = [&](const GlyphAdvances& face) {
        if (&face != heightFace) {
            heightFace = &face;
            faceLineHeight = style.lineHeightOf(face);
        }
        return faceLineHeight;
    };
    auto picture = pictures.begin();
    // The picture standing at `offset`, if one does. Offsets mostly grow, but a word wider
    // than its line is walked again from its start to be broken, pictures and all.
    auto pictureAt = [&](size_t offset) -> const lectoro::EPUBPicture* {
        if (picture != pictures.begin() && std::prev(picture)->offset >= offset)
            picture = std::lower_bound(pictures.begin(), picture, offset,
                [](const lectoro::EPUBPicture& shown, size_t at) { return shown.offset < at; });
        while (picture != pictures.end() && picture->offset < offset)
            ++picture;
        return picture != pictures.end() && picture->offset == offset ? &*picture : nullptr;
    };
    auto paragraph = paragraphs.begin();
    const lectoro::EPUBParagraphStyle plain;
    auto paragraphAt = [&](size_t offset) -> const lectoro::EPUBParagraphStyle& {
        while (paragraph != paragraphs.end() && paragraph->start < offset)
            ++paragraph;
        return paragraph != paragraphs.end() && paragraph->start == offset ? *paragraph : plain;
    };

    std::vector<size_t> starts { 0 };
    // The top of the line being filled, from the top margin; its height once it holds a word.
    // A page starting in a table's body keeps room at its top for the header drawn again.
    double y = 0;
    double pageTop = 0;
    double lineHeight = layout.lineHeight;
    double x = 0;
    bool lineHasContent = false;
    bool pageHasContent = false;
    // Where the line being filled starts, and whether a line of the page lies above it.
    size_t lineStart = 0;
    bool linesAbove = false;
    bool paragraphStarts = true;
    auto endLine = [&](double spacing) {
        rowCut.lineEnded(rows.inRow(), y + lineHeight);
        // A line holding nothing but floats takes no room of its own.
        if (!std::exchange(lineOnlyFloats, false))
            y += lineHeight + spacing;
        x = 0;
        lineHasContent = false;
        lineHeight = layout.lineHeight;
    };
    auto newPageAt = [&](size_t offset) {
        if (offset > starts.back())
            starts.push_back(offset);
        pageTop = headerRooms.at(offset);
        y = pageTop;
        linesAbove = false;
        floats.leaveAll();
    };
    // The row a paragraph begins or goes on in: its cell's width; the row before it, ended,
    // starts the next page whole when it ran under this one's bottom.
    auto placeInRow = [&](size_t offset) {
        if (rows.endsRowAt(offset)) {
            rows.endRow(y);
            // The cells spanning on under it move with it.
            rows.moveRow(0, rowCut.rowEnded(y, 0, pageHeight, newPageAt));
        }
        auto place = rows.paragraphAt(offset, 0, width, y);
        if (place.rowStarts && !place.underSpan)
            rowCut.rowStarted(place.row->start, rows.rowTop(), pageHasContent && rows.rowTop() > pageTop);
        if (place.row)
            width = place.width;
    };
    // The pictures waiting for a page stand at its first line's top (`y`), at their sides.
    size_t waitingPage = 0;
    auto placeWaiting = [&]() {
        if (waiting.empty() || starts.size() - 1 == waitingPage)
            return;
        // Measured in the room of the page's first paragraph, as the page's layout sets it.
        for (const auto& waited : waiting) {
            const ui::Size size = style.pictureSize(*waited.picture, width, pageHeight);
            const auto& margin = waited.floated->margin;
            floats.place(waited.floated->right, { size.width + margin[1] + margin[3], size.height + margin[0] + margin[2] },
                y, roomBefore, width);
            carried.push_back({ starts.size() - 1, waited.floated->start });
        }
        waiting.clear();
    };
    // The first word of a line: the line takes its face's height, and goes to the next
    // page when it does not fit under the lines before it.
    auto beginLineOf = [&](size_t offset, double height) {
        lineHeight = height;
        // Under the floats the paragraph clears, unless the line starts a page.
        auto topOf = [&]() { return floats.clearedTop(y + pendingAbove, pendingClear); };
        // A row is cut from the page before it whole, when it ends (RowCut).
        if (pageHasContent && !rows.inRow() && topOf() + lineHeight > pageHeight + 0.001)
            newPageAt(offset);
        linesAbove = y > pageTop;
        const double top = topOf();
        lineAbove = pendingAbove;
        y = top;
        pendingAbove = 0;
        pendingClear = 0;
        placeWaiting();
        lineWidth = rows.inRow() ? width : FloatRoom::widthBeside(width, floats.beside(y, roomBefore, width));
        lineStart = offset;
        pageHasContent = true;
        lineHasContent = true;
    };
    auto beginLine = [&](size_t offset, const GlyphAdvances& face) { beginLineOf(offset, lineHeightOf(face)); };
    // A picture makes its line taller; a line that no longer fits goes to the next page.
    auto growLine = [&](double height) {
        if (height <= lineHeight)
            return;
        lineHeight = height;
        if (linesAbove && !rows.inRow() && y + lineHeight > pageHeight + 0.001) {
            newPageAt(lineStart);
            y += lineAbove;
            placeWaiting();
            lineWidth = FloatRoom::widthBeside(width, floats.beside(y, roomBefore, width));
        }
    };
    // Letters the book draws in another case (TextCase.h), measured as the layout measures
    // them; a chapter without any keeps the plain letters' quick path.
    const bool anyCase = std::any_of(emphasis.begin(), emphasis.end(),
                             [](const auto& run) { return run.textCase != lectoro::EPUBTextCase::None || run.smallCaps; })
        || std::any_of(styles.firstLines.begin(), styles.firstLines.end(), [](const auto& line) {
               return line.textCase.value_or(lectoro::EPUBTextCase::None) != lectoro::EPUBTextCase::None || line.smallCaps.value_or(false);
           });
    DrawnCase cased;
    size_t casedRun = 0;
    // The advance of the character at `offset`, `length` bytes long, as drawn where the book
    // changes its case; `plain` where it does not (a word broken between characters is
    // measured again from its start, so the run looked up may lie before the last).
    auto casedAdvance = [&](const GlyphAdvances& face, size_t offset, size_t length, double plain) {
        while (casedRun > 0 && emphasis[casedRun - 1].end > offset)
            --casedRun;
        while (casedRun < emphasis.size() && emphasis[casedRun].end <= offset)
            ++casedRun;
        const bool inRun = casedRun < emphasis.size() && emphasis[casedRun].start <= offset;
        if (firstLine) [[unlikely]] {
            const auto textCase = firstLine->textCase.value_or(inRun ? emphasis[casedRun].textCase : lectoro::EPUBTextCase::None);
            const bool smallCaps = firstLine->smallCaps.value_or(inRun && emphasis[casedRun].smallCaps);
            if (textCase == lectoro::EPUBTextCase::None && !smallCaps)
                return plain;
            return cased.width(text, offset, offset + length, face, textCase, smallCaps);
        }
        if (!inRun)
            return plain;
        const auto& run = emphasis[casedRun];
        if (run.textCase == lectoro::EPUBTextCase::None && !run.smallCaps)
            return plain;
        return cased.width(text, offset, offset + length, face, run.textCase, run.smallCaps);
    };
    // The shaped advances of the word being placed, by the offset of each character of its
    // shaped stretches (TextShaping.h), as the layout measures them.
    std::unordered_map<size_t, double> shapedAdvances;
    // The advance of the character at `from` (a picture's width), its length in bytes.
    auto advanceAt = [&](const GlyphAdvances& face, std::string_view from, size_t offset, size_t& length,
                         double& height) {
        auto lead = static_cast<unsigned char>(from[0]);
        height = 0;
        if (lead < 0x80) {
            length = 1;
            return anyCase ? casedAdvance(face, offset, 1, face.advance(lead)) : face.advance(lead);
        }
        length = std::min(sequenceLength(lead), from.size());
        if (auto shaped = shapedAdvances.find(offset); shaped != shapedAdvances.end())
            return shaped->second;
        if (const auto* shown = pictureAt(offset)) {
            ui::Size size = style.pictureSize(*shown, width, pageHeight);
            height = size.height;
            return size.width;
        }
        const double plain = face.widthOf(from.substr(0, length));
        return anyCase ? casedAdvance(face, offset, length, plain) : plain;
    };

    // The code point at `offset`; a byte that starts none stands for itself.
    auto codePointAt = [&](size_t offset) -> char32_t {
        auto lead = static_cast<unsigned char>(text[offset]);
        if (lead < 0x80)
            return lead;
        utf8proc_int32_t codePoint = 0;
        auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset),
            static_cast<utf8proc_ssize_t>(text.size() - offset), &codePoint);
        return length > 0 ? static_cast<char32_t>(codePoint) : 0xFFFD;
    };

    beginParagraph(0);
    placeInRow(0);
    firstLine = firstLineAt(0);
    size_t at = 0;
    // The white space before the next word (text written without spaces breaks with none):
    // a run of kept spaces is as wide as its spaces, as the layout sets it.
    size_t spacesBefore = 0;
    // In a chapter setting text in faces of other families, whose spaces differ from the
    // reader's face's (a monospace one is twice as wide), each space in its own face.
    const bool anyFamily = std::any_of(
        emphasis.begin(), emphasis.end(), [](const auto& run) { return run.family != lectoro::EPUBFontFamily::Default; });
    double spacesWidth = 0;
    // Spaces opening a paragraph are its indent (a line of preformatted code's): where they
    // start, the line starts, and their width.
    size_t paragraphFirst = 0;
    double openingSpaces = 0;
    // A word longer than any (a hostile chapter's endless one) is measured and placed piece
    // by piece (nextPieceCut), each going on from the one before as one word would: so the
    // cost of a word is its pieces', and a cut stopping at its first pages stops inside it.
    bool wordGoesOn = false;
    // The next cut between pieces depends only on the piece a word starts in (its result,
    // found past any marks and joiners, is the same for every offset in it): found once a piece.
    size_t pieceOf = SIZE_MAX, pieceCutOf = 0;
    auto pieceCutFrom = [&](size_t from) {
        if (from / shapedPieceBytes != pieceOf) {
            pieceOf = from / shapedPieceBytes;
            pieceCutOf = nextPieceCut(text, from, 0);
        }
        return pieceCutOf;
    };
    // How far the shaped stretches of the word being measured may run: its end or its piece's,
    // found once a word. Looked for again at each stretch, a word of many short stretches
    // (letters and digits taking turns) cost a piece's bytes a letter.
    size_t stretchLimitFrom = SIZE_MAX, stretchLimit = 0, stretchLimitPiece = 0;
    size_t startsChecked = starts.size();
    while (at < text.size()) {
        if (limit && starts.size() != startsChecked && !rows.inRow() && waiting.empty()) {
            startsChecked = starts.size();
            if (limit->enough(starts))
                return { std::move(starts), std::move(carried), true };
        }
        char c = text[at];
        if (c == '\n') {
            breakBeforeWord = false;
            endLine(room.after(at));
            ++at;
            // Pages are only ever added after the last: those ended so far stay as they are.
            if (limit && limit->reached(starts, at))
                return { std::move(starts), std::move(carried), true };
            beginParagraph(at);
            placeInRow(at);
            firstLine = firstLineAt(at);
            paragraphStarts = true;
            paragraphFirst = at;
            openingSpaces = 0;
            continue;
        }
        if (isBreakByte(c)) {
            if (paragraphStarts)
                openingSpaces += faceAt(at).advance(U' ');
            else if (++spacesBefore; anyFamily)
                spacesWidth += faceAt(at).advance(U' ');
            ++at;
            continue;
        }
        // A word: measure it, then place it on this line or the next.
        size_t wordStart = at;
        if (!shapedAdvances.empty())
            shapedAdvances.clear();
        const GlyphAdvances* face = &faceAt(wordStart);
        // The line the word opens starts at the spaces before it that open its paragraph.
        size_t lineFirst = wordStart;
        if (paragraphStarts) {
            paragraphStarts = false;
            const auto& shown = paragraphAt(paragraphFirst);
            lineFirst = paragraphFirst;
            // A paragraph that asks for a page of its own starts one.
            if (shown.breakBefore && pageHasContent && (y > pageTop || lineHasContent) && !rows.inRow())
                newPageAt(lineFirst);
            // A paragraph read right to left hangs out on the right, into the room there.
            const double before = rows.inRow() ? 0
                : (shown.indent < 0 || shown.indentShare < 0) && paragraphReadsRightToLeft(shown, text, paragraphFirst)
                ? roomAfter
                : roomBefore;
            x = BlockBoxRoom::firstLineIndent(shown, style.fontSize, width, before)
                + markers.insideRoom(style, paragraphFirst) + openingSpaces;
            openingSpaces = 0;
        }
        // A float: measured in its own look, it stands at its side of this line (or, where it
        // does not fit beside the words on it, of the next); one running past this page's foot
        // waits for the next page's top.
        if (const auto* floated = floats.any() && !rows.inRow() ? floats.startingAt(at) : nullptr) {
            const lectoro::EPUBFirstLine* lineLook = std::exchange(firstLine, nullptr);
            double floatWidth = 0, floatHeight = 0;
            for (size_t inside = at; inside < floated->end && inside < text.size();) {
                size_t length = 1;
                double height = 0;
                const GlyphAdvances& own = faceAt(inside, true);
                floatWidth += advanceAt(own, text.substr(inside), inside, length, height);
                floatHeight = std::max(floatHeight, height > 0 ? height : lineHeightOf(own));
                inside += length;
            }
            firstLine = lineLook;
            if (floated->lines > 0 && !(floated->end == floated->start + 3 && pictureAt(floated->start)))
                floatHeight = floated->lines * layout.lineHeight;
            const auto& margin = floated->margin;
            const ui::Size outer { floatWidth + margin[1] + margin[3], floatHeight + margin[0] + margin[2] };
            if (FloatRoom::stands(outer.width, width)) {
                double gap = lineHasContent ? static_cast<double>(spacesBefore) * face->advance(U' ') : 0;
                spacesBefore = 0;
                if (lineHasContent && x + gap + outer.width > lineWidth) {
                    endLine(0);
                    gap = 0;
                    firstLine = nullptr;
                }
                if (!lineHasContent) {
                    beginLineOf(lineFirst, layout.lineHeight);
                    lineOnlyFloats = true;
                }
                x += gap;
                if (linesAbove && y + outer.height > pageHeight + 0.001) {
                    // A picture waits for the next page's top; the text goes on under its
                    // line. A drop capital keeps to its line, which goes on with it.
                    if (const auto* picture = floated->end == floated->start + 3 ? pictureAt(floated->start) : nullptr) {
                        waiting.push_back({ floated, picture, lineStart });
                        waitingPage = starts.size() - 1;
                        at = floated->end;
                        continue;
                    }
                    newPageAt(lineStart);
                    y += lineAbove;
                }
                floats.place(floated->right, outer, y, roomBefore, width);
                lineWidth = FloatRoom::widthBeside(width, floats.beside(y, roomBefore, width));
                at = floated->end;
                continue;
            }
            wideFloatEnd = floated->end;
            breakBeforeWord = true;
        }
        const double spaceWidth = face->advance(U' ');
        double wordWidth = 0;
        double wordHeight = 0;
        size_t end = at;
        const bool piece = std::exchange(wordGoesOn, false);
        const size_t pieceCut = pieceCutFrom(at);
        // Text written without spaces may break only next to a letter from U+2E80 on, which
        // UTF-8 starts with a byte from 0xE2 on: plain letters are measured as they were.
        char32_t previousCodePoint = 0; // the last letter outside ASCII met in the word
        // Plain letters where nothing but their advances matters (no case drawn otherwise, no
        // float to stop at): summed in a loop of their own, in the same order as below.
        if (!anyCase && !floats.any()) {
            const size_t plainEnd = std::min(text.size(), pieceCut);
            double plainWidth = wordWidth;
            while (end < plainEnd) {
                const auto lead = static_cast<unsigned char>(text[end]);
                if (lead >= 0x80 || isBreakByte(static_cast<char>(lead)))
                    break;
                plainWidth += face->advance(lead);
                ++end;
            }
            wordWidth = plainWidth;
        }
        while (end < text.size() && !isBreakByte(text[end]) && end < pieceCut
            && !(end > at && floats.any() && (end == wideFloatEnd || floats.startingAt(end)))) {
            const auto lead = static_cast<unsigned char>(text[end]);
            if (lead < 0x80 && !anyCase) {
                wordWidth += face->advance(lead);
                ++end;
                continue;
            }
            const char32_t codePoint = codePointAt(end);
            // Letters of a shaped script: their stretch measured as it is shaped, in its own
            // face (a first line's look leaves them as they are).
            if (lead >= 0xD6 && startsShapedStretch(text, end) && !pictureAt(end)) {
                // To the word's end, or the piece's: never further than the stretch may run.
                const size_t pieceEnd = pieceCutFrom(end);
                if (stretchLimitPiece != pieceEnd || end < stretchLimitFrom || end > stretchLimit) {
                    stretchLimitFrom = end;
                    stretchLimitPiece = pieceEnd;
                    stretchLimit = end;
                    while (stretchLimit < pieceEnd && !isBreakByte(text[stretchLimit]))
                        ++stretchLimit;
                }
                const size_t limit = stretchLimit;
                const GlyphAdvances* drawing = nullptr;
                const size_t stretchEnd = shapedStretchEnd(faceAt(wordStart, true), text, end, limit, &drawing);
                const std::string_view stretch = text.substr(end, stretchEnd - end);
                if (auto shaped = shapeStretch(*drawing, stretch)) {
                    auto advances = shaped->advancesByByte(stretch);
                    for (size_t at = 0; at < stretch.size(); at += sequenceLength(static_cast<unsigned char>(stretch[at]))) {
                        shapedAdvances[end + at] = advances[at];
                        wordWidth += advances[at];
                    }
                    previousCodePoint = 0;
                    end = stretchEnd;
                    continue;
                }
            }
            const bool wide = codePoint >= 0x2E80;
            if (wide && end > at) {
                const auto last = static_cast<unsigned char>(text[end - 1]);
                if (lineMayBreakBetween(last < 0x80 ? last : previousCodePoint, codePoint))
                    break;
            }
            previousCodePoint = codePoint;
            size_t length = 1;
            double height = 0;
            wordWidth += advanceAt(*face, text.substr(end), end, length, height);
            wordHeight = std::max(wordHeight, height);
            end += length;
            if (wide && end < text.size() && !isBreakByte(text[end]) && lineMayBreakBetween(codePoint, codePointAt(end)))
                break;
        }
        wordGoesOn = end >= pieceCut && end < text.size() && !isBreakByte(text[end]);
        double gap = !lineHasContent ? 0 : anyFamily ? spacesWidth : static_cast<double>(spacesBefore) * spaceWidth;
        spacesBefore = 0;
        spacesWidth = 0;
        if (lineHasContent && !piece && (std::exchange(breakBeforeWord, false) || x + gap + wordWidth > lineWidth)) {
            endLine(0);
            gap = 0;
            // The first line ended before the word: the word is measured again, in its own
            // look, as the next line's first.
            if (firstLine) {
                firstLine = nullptr;
                wordGoesOn = piece;
                continue;
            }
        }
        if (!lineHasContent)
            beginLine(lineFirst, *face);
        else
            growLine(lineHeightOf(*face));
        lineOnlyFloats = false;
        breakBeforeWord = end == wideFloatEnd;
        if (wordWidth <= lineWidth - x - gap) {
            growLine(wordHeight);
            x += gap + wordWidth;
            at = end;
            continue;
        }
        // Wider than a line on its own: broken between characters.
        x += gap;
        bool pieceStarted = at != lineStart;
        while (at < end) {
            size_t length = 1;
            double height = 0;
            double advance = advanceAt(*face, text.substr(at, end - at), at, length, height);
            if (pieceStarted && x + advance > lineWidth) {
                endLine(0);
                if (firstLine) {
                    firstLine = nullptr;
                    face = &faceAt(wordStart);
                    advance = advanceAt(*face, text.substr(at, end - at), at, length, height);
                }
                beginLine(at, *face);
            }
            growLine(height);
            x += advance;
            pieceStarted = true;
            at += length;
        }
    }
    if (rows.inRow())
        rowCut.rowEnded(y, lineHasContent ? y + lineHeight : 0, pageHeight, newPageAt);
    // A picture still waiting has no page after its line's: its line starts one, as a float
    // too tall for what is left of a page did before pictures waited.
    if (!waiting.empty() && waiting.front().lineStart > starts.back())
        starts.push_back(waiting.front().lineStart);
    return { std::move(starts), std::move(carried), false };
}

} // namespace

ChapterPages paginateText(std::string_view text, const ReflowLayout& layout, const lectoro::EPUBChapterContent& styles)
{
    if (layout.continuous)
        return ChapterPages({ 0 }, text.size());
    auto cut = cutReflowPages(text, layout, styles, nullptr);
    return ChapterPages(std::move(cut.starts), text.size(), std::move(cut.carried));
}

ChapterPages paginateText(std::string_view text, const ReflowLayout& layout, const lectoro::EPUBChapterContent& styles,
    const std::function<bool()>& abandoned)
{
    if (layout.continuous || !abandoned)
        return paginateText(text, layout, styles);
    // Nothing but the giving up stops this cut: no page count or offset is ever enough.
    ReflowCutLimit limit { SIZE_MAX, { SIZE_MAX, SIZE_MAX, 0, 0 }, &abandoned };
    auto cut = cutReflowPages(text, layout, styles, &limit);
    if (!cut.stopped)
        return ChapterPages(std::move(cut.starts), text.size(), std::move(cut.carried));
    const size_t cutEnd = cut.starts.back();
    cut.starts.pop_back();
    return ChapterPages::firstPages(std::move(cut.starts), cutEnd, std::move(cut.carried));
}

ChapterPages paginateTextAsFarAs(
    std::string_view text, const ReflowLayout& layout, const lectoro::EPUBChapterContent& styles, const PagesWanted& wanted)
{
    if (layout.continuous)
        return ChapterPages({ 0 }, text.size());
    ReflowCutLimit limit { 0, wanted };
    size_t ahead = std::max<size_t>(wanted.lookAhead, 1);
    for (;;) {
        limit.measuredBefore = wanted.offset > text.size() - std::min(ahead, text.size()) ? SIZE_MAX : wanted.offset + ahead;
        auto cut = cutReflowPages(text, layout, styles, limit.measuredBefore == SIZE_MAX ? nullptr : &limit);
        if (!cut.stopped)
            return ChapterPages(std::move(cut.starts), text.size(), std::move(cut.carried));
        if (limit.enough(cut.starts)) {
            const size_t cutEnd = cut.starts.back();
            cut.starts.pop_back();
            return ChapterPages::firstPages(std::move(cut.starts), cutEnd, std::move(cut.carried));
        }
        // The pages wanted lie past the rows measured: measure twice as far and cut again
        // (the cost stays within twice that of the last cut).
        ahead = ahead > SIZE_MAX / 2 ? SIZE_MAX : ahead * 2;
    }
}

void keepCarriedFloats(PageTextStyle& page, std::span<const lectoro::EPUBFloat> floats,
    std::span<const lectoro::EPUBPicture> pictures, const ChapterPages& pages, size_t firstPage, size_t columns,
    size_t start, size_t end)
{
    page.carriedAway.clear();
    page.carriedIn.clear();
    for (const auto& carried : pages.carried()) {
        auto floated = std::lower_bound(floats.begin(), floats.end(), carried.start,
            [](const lectoro::EPUBFloat& candidate, size_t at) { return candidate.start < at; });
        auto picture = std::lower_bound(pictures.begin(), pictures.end(), carried.start,
            [](const lectoro::EPUBPicture& candidate, size_t at) { return candidate.offset < at; });
        if (floated == floats.end() || floated->start != carried.start || picture == pictures.end()
            || picture->offset != carried.start)
            continue;
        if (carried.start >= start && carried.start < end)
            page.carriedAway.push_back(carried.start - start);
        if (carried.page < firstPage || carried.page >= firstPage + columns)
            continue;
        // Its line is in this text (a spread's first column) or on an earlier page: a picture
        // standing before the text is one no character of it stands for.
        size_t index = page.pictures.size();
        if (carried.start >= start && carried.start < end) {
            auto here = std::find_if(page.pictures.begin(), page.pictures.end(),
                [&](const lectoro::EPUBPicture& shown) { return shown.offset == carried.start - start; });
            index = static_cast<size_t>(here - page.pictures.begin());
        } else {
            page.pictures.push_back(*picture);
            page.pictures.back().offset = SIZE_MAX;
        }
        if (index < page.pictures.size())
            page.carriedIn.push_back({ index, floated->right, floated->margin, carried.page - firstPage });
    }
}

ChapterPages paginateText(std::string_view text, const ReflowLayout& layout, const std::vector<lectoro::EPUBHeading>& headings)
{
    lectoro::EPUBChapterContent styles;
    styles.headings = headings;
    return paginateText(text, layout, styles);
}

ChapterPages paginateText(std::string_view text, const ReflowLayout& layout)
{
    return paginateText(text, layout, lectoro::EPUBChapterContent {});
}

} // namespace companion
