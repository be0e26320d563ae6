#include "companion/renderer/PageTextLayout.h"

#include "companion/renderer/FixedPageLayout.h"
#include "companion/renderer/PageTextFloats.h"
#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/TextCase.h"
#include "companion/renderer/TextFaces.h"
#include "companion/renderer/TextShaping.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace companion {

PageTextLayout::PageTextLayout(std::string text, const ui::Size& pageSize, PageTextStyle style)
    : m_text(std::move(text))
    , m_pageSize(pageSize)
    , m_style(std::move(style))
{
    splitIntoClusters();
    if (m_style.placement) {
        facePlacedWords();
        shapeStretches();
        placeWords();
        return;
    }
    shapeStretches();
    const double columnWidth = m_style.columnWidth > 0 ? m_style.columnWidth : m_pageSize.width;
    fitBlockBoxes(m_style.boxes, std::max(1.0, columnWidth - m_style.insets.left - m_style.insets.right),
        std::max(m_style.lineHeight, m_pageSize.height - m_style.insets.top - m_style.insets.bottom), m_style.fontSize);
    stackRowsAcross(m_style.tables, m_style.secondColumnAt);
    repeatHeaders();
    layOut();
    // Rows the cut set one cell under another, being taller than a page side by side, are set
    // so here too, though the page holds them whole: side by side they would run past its
    // bottom. The text is laid out again only on a page that holds such a row.
    if (stackRowsTallerThanColumn()) {
        for (const auto& own : m_firstLineLooks) {
            Cluster& cluster = m_clusters[own.cluster];
            std::tie(cluster.bold, cluster.italic, cluster.size, cluster.textCase, cluster.smallCaps,
                cluster.color, cluster.decoration)
                = std::tuple(
                    own.bold, own.italic, own.size, own.textCase, own.smallCaps, own.color, own.decoration);
        }
        m_firstLineLooks.clear();
        m_markerPlaces.clear();
        m_rowPlaces.clear();
        m_carriedBoxes.clear();
        layOut();
    }
    m_firstLineLooks = {};
    markCells();
}

std::optional<RepeatedHeaderLayout> PageTextLayout::layOutHeader(
    const PageTextStyle::RepeatedHeader& header, size_t column) const
{
    // Over the column it heads, as wide as the page's.
    PageTextStyle style = *header.style;
    style.columnWidth = m_style.columnWidth;
    style.columnLefts = { m_style.columnLefts[column], m_style.columnLefts[column] };
    style.textAlignment = m_style.textAlignment;
    return layOutRepeatedHeader(header.text, m_pageSize, std::move(style));
}

bool PageTextLayout::stackRowsTallerThanColumn()
{
    if (m_rowPlaces.empty())
        return false;
    // Measured as the cut measures them (stackRowsTallerThanPage): a row and the rows its cells
    // span into, from the first's top to their lowest line, against the page's height between
    // its margins, less the room a repeated header of their table takes over a page of its body.
    const double columnHeight
        = std::max(m_style.lineHeight, m_pageSize.height - m_style.insets.top - m_style.insets.bottom);
    auto bottomOf = [&](const lectoro::EPUBTableRow& row) {
        auto cluster = std::lower_bound(m_clusters.begin(), m_clusters.end(), row.start,
            [](const Cluster& candidate, size_t offset) { return candidate.byteStart < offset; });
        double bottom = -std::numeric_limits<double>::infinity();
        for (; cluster != m_clusters.end() && cluster->byteStart < row.end; ++cluster) {
            if (!cluster->isNewline && !cluster->isSpace)
                bottom = std::max(bottom, cluster->rect.maxY());
        }
        return bottom;
    };
    // A repeated header takes a third of the page at most: it is laid out to learn its room only
    // for rows taller than the other two thirds.
    auto headerRoomOver = [&](size_t offset) {
        for (const auto& header : m_style.repeatedHeaders) {
            if (header.style && header.bodyStart <= offset && offset < header.bodyEnd) {
                const auto laid = layOutHeader(header, 0);
                return laid ? laid->room : 0.0;
            }
        }
        return 0.0;
    };
    std::vector<std::vector<char>> stacked(m_style.tables.size());
    bool any = false;
    for (size_t place = 0; place < m_rowPlaces.size();) {
        const RowPlace& first = m_rowPlaces[place];
        const auto& rows = m_style.tables[first.table].rows;
        const auto index = static_cast<size_t>(first.row - rows.data());
        const size_t groupEnd = endOfRowGroup(rows, index, rows.size());
        double bottom = bottomOf(*first.row);
        for (++place; place < m_rowPlaces.size() && m_rowPlaces[place].table == first.table
             && static_cast<size_t>(m_rowPlaces[place].row - rows.data()) < groupEnd;
             ++place)
            bottom = std::max(bottom, bottomOf(*m_rowPlaces[place].row));
        const double height = bottom - first.top;
        bool tooTall = height > columnHeight + 0.001;
        if (!tooTall && !first.row->header && height > columnHeight * 2 / 3)
            tooTall = height > columnHeight - headerRoomOver(first.row->start) + 0.001;
        if (!tooTall)
            continue;
        auto& marks = stacked[first.table];
        marks.resize(rows.size(), 0);
        std::fill(marks.begin() + static_cast<std::ptrdiff_t>(index),
            marks.begin() + static_cast<std::ptrdiff_t>(groupEnd), 1);
        any = true;
    }
    for (size_t table = 0; any && table < m_style.tables.size(); ++table) {
        if (stacked[table].empty())
            continue;
        size_t row = 0;
        std::erase_if(m_style.tables[table].rows, [&](const auto&) { return stacked[table][row++] != 0; });
    }
    return any;
}

void PageTextLayout::repeatHeaders()
{
    for (size_t column = 0; column < 2; ++column) {
        const size_t offset = column == 0 ? 0 : m_style.secondColumnAt;
        if (offset > m_text.size())
            break;
        for (const auto& header : m_style.repeatedHeaders) {
            if (!header.style || offset < header.bodyStart || offset >= header.bodyEnd)
                continue;
            if (auto laid = layOutHeader(header, column)) {
                m_repeatedHeaders.push_back(std::move(laid->layout));
                m_headerRoom[column] = laid->room;
            }
            break;
        }
    }
}

void PageTextLayout::shapeStretches()
{
    uint32_t stretches = 0;
    auto breaksStretch = [](const Cluster& cluster) { return cluster.isSpace || cluster.isNewline || cluster.picture >= 0; };
    // The end of the word in one face that the last stretch was found in: the next stretch of
    // that word (letters and digits taking turns) ends there too, so the word is walked once.
    size_t wordFrom = SIZE_MAX, knownWordEnd = 0;
    const GlyphAdvances* wordFace = nullptr;
    for (size_t index = 0; index < m_clusters.size();) {
        const Cluster& cluster = m_clusters[index];
        // The shaped scripts start at U+0591, which UTF-8 leads with 0xD6.
        if (breaksStretch(cluster) || static_cast<unsigned char>(m_text[cluster.byteStart]) < 0xD6) {
            ++index;
            continue;
        }
        if (!startsShapedStretch(std::string_view(m_text).substr(0, cluster.byteEnd), cluster.byteStart)) {
            ++index;
            continue;
        }
        // Within the word, in the cluster's face.
        const GlyphAdvances& face = faceOfCluster(cluster);
        if (&face != wordFace || index < wordFrom || index >= knownWordEnd) {
            wordFrom = index;
            wordFace = &face;
            knownWordEnd = index + 1;
            while (knownWordEnd < m_clusters.size() && !breaksStretch(m_clusters[knownWordEnd])
                && &faceOfCluster(m_clusters[knownWordEnd]) == &face)
                ++knownWordEnd;
        }
        const size_t wordEnd = knownWordEnd;
        const GlyphAdvances* drawing = nullptr;
        size_t endByte = shapedStretchEnd(
            face, m_text, cluster.byteStart, m_clusters[wordEnd - 1].byteEnd, &drawing, m_style.textOffset);
        size_t end = index + 1;
        while (end < wordEnd && m_clusters[end].byteStart < endByte)
            ++end;
        endByte = m_clusters[end - 1].byteEnd;
        std::string_view stretch = std::string_view(m_text).substr(cluster.byteStart, endByte - cluster.byteStart);
        if (auto shaped = shapeStretch(*drawing, stretch)) {
            auto advances = shaped->advancesByByte(stretch);
            ++stretches;
            for (size_t member = index; member < end; ++member) {
                Cluster& shapedCluster = m_clusters[member];
                shapedCluster.stretch = stretches;
                shapedCluster.shapedAdvance = 0;
                for (size_t at = shapedCluster.byteStart; at < shapedCluster.byteEnd; ++at)
                    shapedCluster.shapedAdvance += advances[at - cluster.byteStart];
            }
        }
        index = end;
    }
}

const GlyphAdvances& PageTextLayout::faceOfCluster(const Cluster& cluster) const
{
    if (cluster.placedFace)
        return *cluster.placedFace;
    return m_style.faceOf(cluster.level, cluster.bold, cluster.italic, cluster.size, cluster.family);
}

void PageTextLayout::layOut()
{
    double columnLeft = m_style.insets.left + m_style.columnLefts[0];
    const double columnWidth = m_style.columnWidth > 0 ? m_style.columnWidth : m_pageSize.width;
    const double fullWidth = std::max(1.0, columnWidth - m_style.insets.left - m_style.insets.right);
    // The paragraph's lines, inside the boxes that hold it.
    BlockBoxRoom room(m_style.boxes, m_style.paragraphSpacing(), &m_style.paragraphs);
    BlockBoxRoom::Frame frame;
    // Markers beside items' first lines, and the cells of tables' rows side by side.
    ListMarkerLookup markers(m_style.listMarkers);
    TableRowRoom rows(m_style.tables, m_style);
    double insideMarker = 0;
    // The line's room (`left`, `width`): the paragraph's (`paragraphLeft`, `paragraphWidth`)
    // but for what the floats beside it take (PageTextFloats.h), from the area's top and the
    // column's left.
    double left = columnLeft;
    double width = fullWidth;
    double paragraphLeft = left;
    double paragraphWidth = width;
    FloatRoom floats(m_style.floats, m_style.clears);
    const double areaTop = m_style.insets.top;
    bool lineOnlyFloats = false;
    size_t paragraphFirst = 0;
    bool inSecondColumn = false;
    const double columnHeight = m_pageSize.height - m_style.insets.top - m_style.insets.bottom;
    // The faces looked up once per level, emphasis and size, not once per character.
    FaceLookup faces(m_style);
    auto faceOf = [&](const Cluster& cluster) -> const GlyphAdvances& {
        return faces(cluster.level, cluster.bold, cluster.italic, cluster.size, cluster.family);
    };
    auto pictureSize = [&](const Cluster& cluster) {
        return m_style.pictureSize(m_style.pictures[static_cast<size_t>(cluster.picture)], paragraphWidth, columnHeight);
    };
    // Letters the book draws in another case are measured as drawn, as pages are cut.
    DrawnCase cased;
    auto widthOf = [&](const Cluster& cluster) {
        if (cluster.picture >= 0)
            return pictureSize(cluster).width;
        if (cluster.stretch)
            return cluster.shapedAdvance;
        if (changesCase(cluster))
            return cased.width(m_text, cluster.byteStart, cluster.byteEnd, faceOf(cluster), cluster.textCase, cluster.smallCaps);
        return faceOf(cluster).widthOf(std::string_view(m_text).substr(cluster.byteStart, cluster.byteEnd - cluster.byteStart));
    };

    // A paragraph's first line as the book sets it apart (EPUBFirstLine): its characters take
    // the line's look as they are placed, and those a break sends to the next line take their
    // own back, so the line holds what it holds in its look (shaped letters keep theirs: their
    // advances were shaped beforehand).
    auto nextFirstLine = m_style.firstLines.begin();
    const lectoro::EPUBFirstLine* firstLine = nullptr;
    std::vector<OwnLook> ownLooks;
    auto lookOfFirstLine = [&](size_t from, size_t to) {
        for (size_t index = from; firstLine && index < to; ++index) {
            Cluster& cluster = m_clusters[index];
            if (cluster.stretch || cluster.picture >= 0 || cluster.isNewline
                || (!ownLooks.empty() && ownLooks.back().cluster >= index))
                continue;
            ownLooks.push_back({ index, cluster.bold, cluster.italic, cluster.size, cluster.textCase, cluster.smallCaps,
                cluster.color, cluster.decoration });
            cluster.bold = firstLine->bold.value_or(cluster.bold);
            cluster.italic = firstLine->italic.value_or(cluster.italic);
            cluster.size = firstLine->size > 0 ? firstLine->size : cluster.size;
            cluster.textCase = firstLine->textCase.value_or(cluster.textCase);
            cluster.smallCaps = firstLine->smallCaps.value_or(cluster.smallCaps);
            cluster.color = firstLine->color ? firstLine->color : cluster.color;
            cluster.decoration |= firstLine->decoration;
        }
    };
    auto endFirstLine = [&](size_t from) {
        for (const auto& own : ownLooks) {
            if (own.cluster < from) {
                m_firstLineLooks.push_back(own);
                continue;
            }
            Cluster& cluster = m_clusters[own.cluster];
            std::tie(cluster.bold, cluster.italic, cluster.size, cluster.textCase, cluster.smallCaps, cluster.color,
                cluster.decoration)
                = std::tuple(own.bold, own.italic, own.size, own.textCase, own.smallCaps, own.color, own.decoration);
        }
        ownLooks.clear();
        firstLine = nullptr;
    };

    auto paragraph = m_style.paragraphs.begin();
    const lectoro::EPUBParagraphStyle plain;
    const lectoro::EPUBParagraphStyle* current = &plain;
    // A paragraph that reads right to left starts at the right (where the book leaves its
    // alignment to the reader).
    lectoro::EPUBParagraphStyle rightToLeftStyle;
    bool rightToLeft = false;
    // The style of the paragraph whose first character is the cluster.
    double y = m_style.insets.top + m_headerRoom[0];
    auto fitToFloats = [&]() {
        left = paragraphLeft;
        width = paragraphWidth;
        if (!floats.any() || rows.inRow())
            return;
        const auto beside = floats.beside(y - areaTop, paragraphLeft - columnLeft, paragraphWidth);
        left += beside.left;
        width = FloatRoom::widthBeside(paragraphWidth, beside);
    };
    auto placeInRow = [&](const TableRowRoom::Place& place) {
        if (!place.row)
            return;
        if (place.rowStarts)
            m_rowPlaces.push_back({ place.table, place.row, rows.rowTop(), left, width });
        left = place.left;
        width = place.width;
    };
    auto beginParagraph = [&](size_t index) {
        current = &plain;
        rightToLeft = false;
        if (index >= m_clusters.size())
            return;
        size_t at = m_clusters[index].byteStart;
        paragraphFirst = index;
        frame = room.paragraphAt(at);
        left = columnLeft + BlockBoxRoom::lineLeft(fullWidth, frame);
        width = BlockBoxRoom::lineWidth(fullWidth, frame);
        placeInRow(rows.paragraphAt(at, left, width, y));
        y += frame.above;
        if (floats.any())
            y = areaTop + floats.clearedTop(y - areaTop, floats.clearsAt(at));
        paragraphLeft = left;
        paragraphWidth = width;
        while (paragraph != m_style.paragraphs.end() && paragraph->start < at)
            ++paragraph;
        if (paragraph != m_style.paragraphs.end() && paragraph->start == at)
            current = &*paragraph;
        // The way the book says the paragraph reads, else the way its first letter does.
        if (current->direction != lectoro::EPUBTextDirection::Auto)
            rightToLeft = current->direction == lectoro::EPUBTextDirection::RightToLeft;
        else
            rightToLeft = m_hasRightToLeft && paragraphRunsRightToLeft(index);
        if (rightToLeft && current->alignment == lectoro::EPUBAlignment::Start) {
            rightToLeftStyle = *current;
            rightToLeftStyle.alignment = lectoro::EPUBAlignment::End;
            current = &rightToLeftStyle;
        }
        while (nextFirstLine != m_style.firstLines.end() && nextFirstLine->start < at)
            ++nextFirstLine;
        if (nextFirstLine != m_style.firstLines.end() && nextFirstLine->start == at)
            firstLine = &*nextFirstLine;
        insideMarker = markers.insideRoom(m_style, at);
        if (const auto* marker = markers.at(at))
            m_markerPlaces.push_back({ static_cast<size_t>(marker - m_style.listMarkers.data()), index, left, width, rightToLeft });
        fitToFloats();
    };

    double x = 0;
    // A line is as high as the face of its first word (or its tallest picture); until then,
    // the body's.
    double lineHeight = m_style.lineHeight;
    bool lineHasWord = false;
    size_t lineStart = 0;
    // A hanging first line reaches into its box's own room, never out of a table's cell.
    // The room a paragraph's first line leaves at its start, which a paragraph read right to
    // left leaves at the right (`firstLineX`: set from the left, then mirrored).
    double firstLineX = 0;
    auto indentOfLine = [&]() {
        const double roomBefore = rows.inRow() ? 0 : BlockBoxRoom::roomBeforeLines(fullWidth, frame, rightToLeft);
        firstLineX = BlockBoxRoom::firstLineIndent(*current, m_style.fontSize, paragraphWidth, roomBefore) + insideMarker;
        return firstLineX;
    };
    // A finished line: its characters take the line's height, and move as the paragraph
    // aligns them.
    auto finishLine = [&](size_t end, bool endsParagraph) {
        // Floats stand where they were placed: left out of the line's alignment and order.
        std::vector<std::pair<size_t, ui::Rect>> floatsMet;
        for (size_t index = lineStart; index < end; ++index) {
            if (m_clusters[index].floated) {
                floatsMet.emplace_back(index, m_clusters[index].rect);
                m_clusters[index].isNewline = true;
            }
        }
        double used = 0;
        for (size_t index = lineStart; index < end; ++index) {
            const Cluster& cluster = m_clusters[index];
            if (!cluster.isSpace && !cluster.isNewline)
                used = std::max(used, cluster.rect.maxX() - left);
        }
        // The reader's own choice of alignment wins over the book's; "the book's own" (0, 4)
        // leaves each paragraph as the book sets it.
        const bool chosen = m_style.textAlignment >= 1 && m_style.textAlignment <= 3;
        double shift = 0;
        if (!chosen && current->alignment == lectoro::EPUBAlignment::Center)
            shift = std::max(0.0, (width - used) / 2);
        else if (!chosen && current->alignment == lectoro::EPUBAlignment::End)
            shift = std::max(0.0, width - used);
        else if (!chosen && rightToLeft && endsParagraph && current->alignment == lectoro::EPUBAlignment::Justify)
            shift = std::max(0.0, width - used); // a justified paragraph's last line, at its start
        for (size_t index = lineStart; index < end; ++index) {
            ui::Rect& rect = m_clusters[index].rect;
            rect.origin.x += shift;
            if (m_clusters[index].picture >= 0)
                rect.origin.y = y + (lineHeight - rect.size.height) / 2;
            else
                rect.size.height = lineHeight;
        }
        if (chosen)
            alignLine(lineStart, end, left, width, endsParagraph, m_style.textAlignment);
        else if (current->alignment == lectoro::EPUBAlignment::Justify)
            alignLine(lineStart, end, left, width, endsParagraph, 3);
        if (m_hasRightToLeft || rightToLeft)
            orderLineForReading(lineStart, end, rightToLeft);
        if (rightToLeft && lineStart == paragraphFirst && firstLineX != 0) {
            for (size_t index = lineStart; index < end; ++index)
                m_clusters[index].rect.origin.x -= firstLineX;
        }
        for (const auto& [index, rect] : floatsMet) {
            m_clusters[index].isNewline = false;
            m_clusters[index].rect = rect;
        }
        lineStart = end;
    };
    auto newLine = [&](double spacing, size_t end, bool endsParagraph) {
        finishLine(end, endsParagraph);
        x = 0;
        // A line holding nothing but floats takes no room of its own.
        if (!std::exchange(lineOnlyFloats, false))
            y += lineHeight + spacing;
        lineHeight = m_style.lineHeight;
        lineHasWord = false;
        fitToFloats();
    };
    // A line grows for a word set larger than its first.
    auto startWord = [&](const Cluster& cluster) {
        double height = m_style.lineHeightOf(faceOf(cluster));
        lineHeight = lineHasWord ? std::max(lineHeight, height) : height;
        lineHasWord = true;
    };
    bool opensParagraph = true;
    size_t index = 0;
    // A float too wide to stand beside the lines is a line of its own, as a block: the line
    // before it ends, and so does its own after it.
    size_t wideFloatEnd = SIZE_MAX;
    bool breakBeforeWord = false;
    // A float met at `index`: measured in its own look, it stands at its side of this line
    // (or, where it does not fit beside the words on it, of the next), the words already
    // on the line moving over for a float on their side; a float too wide to leave the
    // lines room is laid out in them (false).
    auto placeFloat = [&](const lectoro::EPUBFloat& floated) {
        size_t floatEnd = index;
        double floatWidth = 0, floatHeight = 0;
        for (; floatEnd < m_clusters.size() && m_clusters[floatEnd].byteStart < floated.end; ++floatEnd) {
            const Cluster& member = m_clusters[floatEnd];
            floatWidth += widthOf(member);
            floatHeight = std::max(floatHeight,
                member.picture >= 0 ? pictureSize(member).height : m_style.lineHeightOf(faceOf(member)));
        }
        // A drop capital the book's line heights give a number of lines takes them whole.
        if (floated.lines > 0 && !(floatEnd == index + 1 && m_clusters[index].picture >= 0))
            floatHeight = floated.lines * m_style.lineHeight;
        const auto& margin = floated.margin;
        const ui::Size outer { floatWidth + margin[1] + margin[3], floatHeight + margin[0] + margin[2] };
        if (!FloatRoom::stands(outer.width, paragraphWidth)) {
            wideFloatEnd = floated.end;
            breakBeforeWord = true;
            return false;
        }
        if (lineHasWord && x + outer.width > width) {
            newLine(0, index, false);
            endFirstLine(index);
        }
        if (!lineHasWord) {
            lineHeight = m_style.lineHeight;
            lineHasWord = true;
            lineOnlyFloats = true;
        }
        // A picture standing at the top of a later page takes no room here.
        if (std::binary_search(m_style.carriedAway.begin(), m_style.carriedAway.end(), floated.start)) {
            for (; index < floatEnd; ++index) {
                m_clusters[index].rect = ui::Rect { { left + x, y }, { 0, lineHeight } };
                m_clusters[index].hidden = true;
            }
            opensParagraph = false;
            return true;
        }
        const double leftBefore = left;
        const ui::Rect stands = floats.place(floated.right, outer, y - areaTop, paragraphLeft - columnLeft, paragraphWidth);
        fitToFloats();
        for (size_t placed = lineStart; placed < index; ++placed)
            m_clusters[placed].rect.origin.x += left - leftBefore;
        double memberLeft = columnLeft + stands.minX() + margin[3];
        for (; index < floatEnd; ++index) {
            Cluster& member = m_clusters[index];
            const double memberWidth = widthOf(member);
            member.rect = ui::Rect { { memberLeft, areaTop + stands.minY() + margin[0] }, { memberWidth, floatHeight } };
            member.floated = true;
            memberLeft += memberWidth;
        }
        opensParagraph = false;
        return true;
    };
    // Floated pictures carried from an earlier page (or the first column) stand at the
    // column's top, from its first line's, as the pages were cut.
    auto placeCarried = [&](size_t column) {
        for (const auto& carried : m_style.carriedIn) {
            if (carried.column != column)
                continue;
            const ui::Size size = m_style.pictureSize(m_style.pictures[carried.picture], paragraphWidth, columnHeight);
            const auto& margin = carried.margin;
            const ui::Size outer { size.width + margin[1] + margin[3], size.height + margin[0] + margin[2] };
            const ui::Rect stands = floats.place(carried.right, outer, y - areaTop, paragraphLeft - columnLeft, paragraphWidth);
            m_carriedBoxes.push_back({ carried.picture,
                { { columnLeft + stands.minX() + margin[3], areaTop + stands.minY() + margin[0] }, size } });
        }
        fitToFloats();
    };
    beginParagraph(0);
    placeCarried(0);
    x = indentOfLine();
    while (index < m_clusters.size()) {
        Cluster& cluster = m_clusters[index];
        if (!inSecondColumn && cluster.byteStart >= m_style.secondColumnAt) {
            // The next page: a line it continues starts at the column's edge, a paragraph
            // it begins keeps its indent.
            inSecondColumn = true;
            if (lineHasWord) {
                finishLine(index, false);
                endFirstLine(index);
                x = 0;
            }
            const double across = m_style.insets.left + m_style.columnLefts[1] - columnLeft;
            columnLeft += across;
            if (index == paragraphFirst && rows.inRow()) {
                // A row starting the column moves there whole.
                const double down = m_style.insets.top + m_headerRoom[1] - rows.rowTop();
                rows.moveRow(across, down);
                m_rowPlaces.back().top += down;
                m_rowPlaces.back().left += across;
                left += across;
                y += down;
            } else {
                left = columnLeft + BlockBoxRoom::lineLeft(fullWidth, frame);
                y = m_style.insets.top + m_headerRoom[1] + (index == paragraphFirst ? frame.above : 0);
            }
            floats.leaveAll();
            paragraphLeft = left;
            width = paragraphWidth;
            lineOnlyFloats = false;
            if (!m_markerPlaces.empty() && m_markerPlaces.back().cluster == index)
                m_markerPlaces.back().left = left;
            lineHeight = m_style.lineHeight;
            lineHasWord = false;
            placeCarried(1);
        }
        if (cluster.isNewline) {
            breakBeforeWord = false;
            endFirstLine(index);
            cluster.rect = ui::Rect { { left + x, y }, { 0, lineHeight } };
            newLine(room.after(cluster.byteStart), index + 1, true);
            ++index;
            beginParagraph(index);
            x = indentOfLine();
            opensParagraph = true;
            continue;
        }
        if (cluster.isSpace) {
            lookOfFirstLine(index, index + 1);
            // Spaces opening a paragraph are its own indent (a line of code's), kept; at the
            // start of a wrapped line, before any word, they take no room.
            double advance = lineHasWord || opensParagraph ? widthOf(cluster) : 0;
            cluster.rect = ui::Rect { { left + x, y }, { advance, lineHeight } };
            x += advance;
            ++index;
            continue;
        }
        if (const auto* floated = floats.any() && !rows.inRow() ? floats.startingAt(cluster.byteStart) : nullptr) {
            if (placeFloat(*floated))
                continue;
        }
        // A word (or a piece of text written without spaces, up to where a line may end in
        // it): it moves to a new line when it does not fit, and breaks between characters
        // only when it is wider than a line on its own.
        size_t end = index;
        while (end < m_clusters.size() && !m_clusters[end].isSpace && (end == index || !m_clusters[end].breakBefore)
            && !(end > index && floats.any()
                && (m_clusters[end].byteStart == wideFloatEnd || floats.startingAt(m_clusters[end].byteStart))))
            ++end;
        lookOfFirstLine(index, end);
        double wordWidth = 0;
        for (size_t member = index; member < end; ++member)
            wordWidth += widthOf(m_clusters[member]);
        if (lineHasWord && (std::exchange(breakBeforeWord, false) || x + wordWidth > width)) {
            newLine(0, index, false);
            endFirstLine(index);
        }
        breakBeforeWord = m_clusters[end - 1].byteEnd == wideFloatEnd;
        const size_t wordStart = index;
        for (; index < end; ++index) {
            // A word broken between characters (pictures written one against the other) may
            // go on in the second column: the loop above moves it there.
            if (index > wordStart && !inSecondColumn && m_clusters[index].byteStart >= m_style.secondColumnAt)
                break;
            double advance = widthOf(m_clusters[index]);
            if (lineHasWord && x + advance > width) {
                newLine(0, index, false);
                if (firstLine) {
                    endFirstLine(index);
                    advance = widthOf(m_clusters[index]);
                }
            }
            startWord(m_clusters[index]);
            lineOnlyFloats = false;
            double height = lineHeight;
            if (m_clusters[index].picture >= 0) {
                height = pictureSize(m_clusters[index]).height;
                lineHeight = std::max(lineHeight, height);
            }
            m_clusters[index].rect = ui::Rect { { left + x, y }, { advance, height } };
            x += advance;
        }
        opensParagraph = false;
    }
    finishLine(m_clusters.size(), true);
    m_firstLineLooks.insert(m_firstLineLooks.end(), ownLooks.begin(), ownLooks.end());
}

void PageTextLayout::alignLine(size_t first, size_t end, double left, double width, bool endsParagraph, int64_t alignment)
{
    if (alignment < 1 || alignment > 3 || first >= end)
        return;
    // The line's ink: from its first to its last visible character; spaces before a wrap
    // take no room.
    std::optional<size_t> lastInk;
    for (size_t index = first; index < end; ++index) {
        if (!m_clusters[index].isSpace && !m_clusters[index].isNewline)
            lastInk = index;
    }
    if (!lastInk)
        return;
    const double slack = width - (m_clusters[*lastInk].rect.maxX() - left);
    if (slack <= 0)
        return;
    if (alignment == 3) {
        if (endsParagraph)
            return;
        // The slack shared between the words' spaces and, in text written without spaces,
        // between the letters a line may break between.
        auto spaceGap = [&](size_t index) {
            return index > first && index < *lastInk && m_clusters[index].isSpace && !m_clusters[index - 1].isSpace;
        };
        auto letterGap = [&](size_t index) {
            return index > first && index <= *lastInk && m_clusters[index].breakBefore && !m_clusters[index].isSpace
                && !m_clusters[index - 1].isSpace;
        };
        size_t gaps = 0;
        for (size_t index = first; index <= *lastInk; ++index)
            gaps += spaceGap(index) || letterGap(index) ? 1 : 0;
        if (gaps == 0)
            return;
        const double share = slack / static_cast<double>(gaps);
        double shift = 0;
        for (size_t index = first; index < end; ++index) {
            Cluster& cluster = m_clusters[index];
            if (letterGap(index))
                shift += share;
            cluster.rect.origin.x += shift;
            if (spaceGap(index)) {
                cluster.rect.size.width += share;
                shift += share;
            }
        }
        return;
    }
    const double shift = alignment == 1 ? slack / 2 : slack;
    for (size_t index = first; index < end; ++index)
        m_clusters[index].rect.origin.x += shift;
}

std::vector<PageTextLayout::Run> PageTextLayout::runs() const
{
    std::vector<Run> runs;
    FaceLookup faces(m_style);
    DrawnCase cased;
    std::string drawn;
    bool open = false;
    bool previousRunsRightToLeft = false;
    uint32_t stretchOfRun = 0;
    for (const Cluster& cluster : m_clusters) {
        if (cluster.isSpace || cluster.isNewline || cluster.picture >= 0 || cluster.hidden) {
            open = false;
            continue;
        }
        const GlyphAdvances* levelFace
            = cluster.placedFace ? cluster.placedFace : &faces(cluster.level, cluster.bold, cluster.italic, cluster.size, cluster.family);
        std::optional<ui::Color> color;
        if (cluster.placedWord >= 0)
            color = m_style.placement->words[static_cast<size_t>(cluster.placedWord)].color;
        else if (cluster.color)
            color = colorOfRgba(cluster.color);
        // A letter the face lacks is drawn in the face that has it, as a run of its own.
        const GlyphAdvances* face = levelFace;
        if (static_cast<unsigned char>(m_text[cluster.byteStart]) >= 0x80) {
            utf8proc_int32_t codePoint = 0;
            const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(m_text.data() + cluster.byteStart);
            if (utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(cluster.byteEnd - cluster.byteStart), &codePoint) > 0)
                face = &levelFace->drawnBy(static_cast<char32_t>(codePoint));
        }
        // A shaped stretch is drawn whole on each line it is on: its glyphs read in their
        // own order, and its characters lie side by side in the room they make.
        if (cluster.stretch) {
            if (open && runs.back().shaped && runs.back().byteEnd == cluster.byteStart && runs.back().face == face
                && stretchOfRun == cluster.stretch && runs.back().rect.origin.y == cluster.rect.origin.y) {
                ui::Rect joined = runs.back().rect.unionWith(cluster.rect);
                if (std::abs(joined.size.width - runs.back().rect.size.width - cluster.rect.size.width) < 0.01) {
                    runs.back().byteEnd = cluster.byteEnd;
                    runs.back().rect = joined;
                    continue;
                }
            }
            runs.push_back({ cluster.byteStart, cluster.byteEnd, cluster.rect, face, true, color, {} });
            open = true;
            stretchOfRun = cluster.stretch;
            previousRunsRightToLeft = true;
            continue;
        }
        stretchOfRun = 0;
        // (A fixed page's words are where its engine measured them as written.)
        if (changesCase(cluster) && cluster.placedWord < 0) {
            face = &cased.face(m_text, cluster.byteStart, cluster.byteEnd, cluster.textCase, cluster.smallCaps, *levelFace, drawn);
            if (open && !runs.back().drawn.empty() && runs.back().face == face && runs.back().rect.origin.y == cluster.rect.origin.y
                && runs.back().byteEnd == cluster.byteStart && std::abs(cluster.rect.minX() - runs.back().rect.maxX()) < 0.01
                && runs.back().color == color) {
                runs.back().byteEnd = cluster.byteEnd;
                runs.back().rect = runs.back().rect.unionWith(cluster.rect);
                runs.back().drawn += drawn;
                continue;
            }
            runs.push_back({ cluster.byteStart, cluster.byteEnd, cluster.rect, face, false, color, drawn });
            open = true;
            previousRunsRightToLeft = false;
            continue;
        }
        // Text running right to left is drawn a character at a time, each where the reading
        // order put it; the rest a run of characters at a time, left to right, as long as they
        // touch: a run is drawn at its letters' own widths, so room a justified line put
        // between letters starts a run of its own.
        if (open && runs.back().face == face && runs.back().rect.origin.y == cluster.rect.origin.y
            && runs.back().byteEnd == cluster.byteStart && cluster.direction != 2 && !previousRunsRightToLeft
            && std::abs(cluster.rect.minX() - runs.back().rect.maxX()) < 0.01 && runs.back().color == color && runs.back().drawn.empty()) {
            runs.back().byteEnd = cluster.byteEnd;
            runs.back().rect = runs.back().rect.unionWith(cluster.rect);
            continue;
        }
        runs.push_back({ cluster.byteStart, cluster.byteEnd, cluster.rect, face, false, color, {} });
        open = true;
        previousRunsRightToLeft = cluster.direction == 2;
    }
    return runs;
}

} // namespace companion
