#pragma once

// List markers and table rows as a flowing chapter's page sets them (PageTextLayout and
// paginateText both ask here, so a page cut holds the lines its layout sets).
//
// A list item's marker (EPUBListMarker) is no text: an outside marker hangs left of its
// item's first line, in the list's indent; an inside one takes room at the line's start, as
// an indent does. A table's row sets its cells side by side, each cell a column of the
// row's width (tableColumns), the row as tall as its tallest cell and the next row under it;
// the cells' text keeps its order, so selection runs cell by cell. A page is never cut in a
// row: a row that does not fit under the lines above starts the next page, and one taller
// than a page is set one cell under another (stackRowsTallerThan), so it can be cut between
// its lines like any text.

#include "companion/renderer/ListCounters.h"
#include "companion/renderer/PageTextLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace companion {

class GlyphAdvances;


// A marker's face, the width it is drawn in and the room between it and its item's text.
struct ListMarkerBox {
    const GlyphAdvances* face = nullptr;
    double width = 0;
    double gap = 0;
};
ListMarkerBox listMarkerBox(const PageTextStyle&, const lectoro::EPUBListMarker&);

// The markers starting paragraphs, met paragraph by paragraph as the text goes on.
class ListMarkerLookup {
public:
    explicit ListMarkerLookup(const std::vector<lectoro::EPUBListMarker>& markers)
        : m_markers(markers)
    {
    }
    // The marker of the paragraph whose first byte is at `offset` (offsets only grow).
    const lectoro::EPUBListMarker* at(size_t offset);
    // The room the marker there takes at its line's start: an inside one's width and gap.
    double insideRoom(const PageTextStyle&, size_t offset);

private:
    const std::vector<lectoro::EPUBListMarker>& m_markers;
    size_t m_next = 0;
};

// A column of a table in a row `width` wide: its left edge from the row's, and its width.
struct TableColumn {
    double left = 0;
    double width = 0;
};
// The columns of a table set in a row `width` wide in the style's body face: each at the
// width its text asks for where all fit (the table then narrower than the row); else each at
// least its longest word's, the rest of the row shared as their text asks; a column the book
// gives a width or a share of the table's takes it.
std::vector<TableColumn> tableColumns(const lectoro::EPUBTable&, double width, const PageTextStyle&);

// The room between a cell's text and its neighbours' (half of it on each side) at a body
// size. Rows are apart by the paragraph spacing under their tallest cell, a table by half of
// it more over its first row and under its last.
double tableCellGap(double fontSize);

// Where the paragraphs of the tables' rows stand, met paragraph by paragraph as the text goes
// on, with the top of the line under them (`y`, as a layout counts it) moved as the rows ask.
// A table as a cut sets it: its record (columns, look) and the rows it sets side by side,
// the record's own where they are all set so (a view, not a copy: a chapter of thousands of
// tables, or one of a hundred thousand rows, was copied whole by every cut).
struct CutTable {
    const lectoro::EPUBTable* table = nullptr;
    std::span<const lectoro::EPUBTableRow> rows;
};

class TableRowRoom {
public:
    TableRowRoom(const std::vector<lectoro::EPUBTable>& tables, const PageTextStyle& style);
    TableRowRoom(const std::vector<CutTable>& tables, const PageTextStyle& style);
    struct Place {
        // The row and table of the paragraph; none outside the rows.
        const lectoro::EPUBTableRow* row = nullptr;
        size_t table = 0;
        bool rowStarts = false;
        // The row starts under a cell of a row above that spans down into it.
        bool underSpan = false;
        bool cellStarts = false;
        // The cell's text: its left edge and width.
        double left = 0;
        double width = 0;
    };
    // The paragraph whose first byte is at `offset` (offsets only grow), its lines otherwise
    // starting at `left` and `width` wide; `y` is the top of its first line, which a row ends
    // under its tallest cell and a cell starts at its row's top.
    Place paragraphAt(size_t offset, double left, double width, double& y);
    // Whether a row is open; ending it sets `y` under its tallest cell (at the text's end).
    bool inRow() const { return m_row != nullptr; }
    bool endsRowAt(size_t offset) const { return m_row && offset >= m_row->end; }
    void endRow(double& y);
    // The row's top (the line's top the row started on), and moving the open row (as a page
    // or a column starts with it): its cells' lines and its top move by `dy`, across by `dx`.
    double rowTop() const { return m_rowTop; }
    void moveRow(double dx, double dy);

private:
    struct Row {
        const lectoro::EPUBTableRow* row = nullptr;
        size_t table = 0;
    };
    std::vector<const lectoro::EPUBTable*> m_tables;
    std::vector<Row> m_rows;
    void addRows(size_t table, std::span<const lectoro::EPUBTableRow> rows);
    size_t m_next = 0;
    const PageTextStyle* m_style = nullptr;
    const lectoro::EPUBTableRow* m_row = nullptr;
    size_t m_table = 0;
    size_t m_cell = 0;
    std::vector<TableColumn> m_columns;
    size_t m_columnsTable = 0;
    double m_columnsWidth = 0;
    double m_rowLeft = 0;
    double m_rowTop = 0;
    // Where its cells' first lines start.
    double m_cellTop = 0;
    double m_bottom = 0;
    // The bottoms of the cells spanning rows not ended yet, and the last row each reaches.
    struct Span {
        uint32_t lastRow = 0;
        double bottom = 0;
    };
    std::vector<Span> m_spans;
    void cellEnded(double bottom);
};

// The rows a second column (PageTextStyle::secondColumnAt) starts inside are set one cell
// under another.
void stackRowsAcross(std::vector<lectoro::EPUBTable>& tables, size_t offset);

// The end of the group of rows [first, count) starting at `first`: the row and the rows its
// cells (and theirs) span down into, kept together.
size_t endOfRowGroup(std::span<const lectoro::EPUBTableRow> rows, size_t first, size_t count);

// A table's header rows (EPUBTableRow::header): the bytes from their start to their end, and
// the end of the table's body after them. A page or a column that starts in the body draws
// them again over its rows, unless they would take more than a third of its height; none for a
// header of more than 64 KB of text, which is never drawn again.
struct TableHeaderRange {
    size_t start = 0;
    size_t end = 0;
    size_t bodyEnd = 0;
};
std::optional<TableHeaderRange> tableHeaderRange(const lectoro::EPUBTable&);


// A table's header rows set on their own at the top of a page `pageSize` large, in their
// style (its column and margins the page's), and the room they take over the rows under
// them; none when that is more than a third of the page's height between its margins.
struct RepeatedHeaderLayout {
    std::shared_ptr<const PageTextLayout> layout;
    double room = 0;
};
std::optional<RepeatedHeaderLayout> layOutRepeatedHeader(std::string text, const ui::Size& pageSize, PageTextStyle style);

// A table's columns and look without its rows, which a long table has by the hundred thousand.
lectoro::EPUBTable tableWithoutRows(const lectoro::EPUBTable& table);

// The chapter's tables as pages are cut for a style on pages `pageSize` large: the rows taller
// than a page set one cell under another (a body's rows, than what its repeated header leaves
// them), and the room a table's header takes over a page that starts in its body.
struct PaginatedTables {
    PaginatedTables() = default;
    // Its tables may view rows it keeps itself: moved, never copied.
    PaginatedTables(PaginatedTables&&) = default;
    PaginatedTables& operator=(PaginatedTables&&) = default;
    PaginatedTables(const PaginatedTables&) = delete;
    PaginatedTables& operator=(const PaginatedTables&) = delete;

    // The chapter's tables (those a cut of its first pages meets), viewing its records' rows;
    // a table some of whose rows are set one cell under another views the rest, kept in
    // `keptRows`.
    std::vector<CutTable> tables;
    std::deque<std::vector<lectoro::EPUBTableRow>> keptRows;
    // A table's repeated header: its own bytes and its body's. Its room is learnt by laying it
    // out only where a page starts in its body, or a row of the body is measured: most of a
    // chapter of thousands of small tables sits on one page each, and never draws one again.
    struct Header {
        size_t bodyStart = 0;
        size_t bodyEnd = 0;
        size_t start = 0;
    };
    std::vector<Header> headers;
    // The room header `index` takes over a page starting in its body; none where it is not
    // drawn again (more than a third of the page). Laid out the first time it is asked, from
    // one thread at a time for one header.
    std::optional<double> headerRoom(size_t index) const;
    // The room over a page starting at `offset`: the first listed header whose body holds it
    // and which is drawn again.
    double headerRoomAt(size_t offset) const;
    // The headers laid out so far to learn their room.
    size_t headersLaidOut() const;
    struct HeaderMeasure;
    std::shared_ptr<HeaderMeasure> headerMeasure;
    // The measuring was given up (`abandoned`): the tables are not the cut's.
    bool givenUp = false;
    // The rows laid out to learn their height; the others were known shorter than a page by
    // their text alone (RowsMeasured).
    size_t rowsLaidOut = 0;
};
// How the rows are told taller than a page: each laid out, or only those whose text alone
// does not bound them under the page's height (a row of a few short cells of plain text),
// which give the same marks in less time.
enum class RowsMeasured : uint8_t { UnlessBoundedByText, Every };
// Only the rows starting before `measuredBefore` (with the rows their cells span into) are
// measured, and only tables starting before it looked at: what a cut of the chapter's first
// pages, stopping there, needs; of the rows after it only the next group is kept (which tells
// the last row met that its table goes on), as they are. A long table's rows are measured a
// batch at a time, in memory a batch takes; `abandoned` is asked before each batch. A row whose
// text alone bounds its height under the page's is not laid out (RowsMeasured).
PaginatedTables tablesAsPaginated(std::string_view text, const PageTextStyle& style,
    const lectoro::EPUBChapterContent& styles, const ui::Size& pageSize, size_t measuredBefore = SIZE_MAX,
    const std::function<bool()>* abandoned = nullptr, RowsMeasured measured = RowsMeasured::UnlessBoundedByText);

// A page's cut at a row, as the pagination meets it: the row is set whole where it started,
// and when its lowest line ends under the page's bottom (and lines of the page stand above
// it), the row starts the next page, its lines moved up with it. Rows under a cell spanning
// rows go on with the row it started in (rowStarted is not told of them), so the page is
// cut over them all.
struct RowCut {
    size_t rowStart = 0;
    double rowTop = 0;
    bool movable = false;
    double contentBottom = 0;

    // `movable`: lines of the page stand above the row.
    void rowStarted(size_t start, double top, bool movableRow)
    {
        rowStart = start;
        rowTop = top;
        movable = movableRow;
        contentBottom = top;
    }
    void lineEnded(bool inRow, double bottom)
    {
        if (inRow)
            contentBottom = std::max(contentBottom, bottom);
    }
    // `y` is the top of the next line; `openLineBottom` the bottom of a line not ended (0).
    // How far the row moved (up, to the next page's top).
    template <typename NewPage> double rowEnded(double& y, double openLineBottom, double pageHeight, NewPage& newPageAt)
    {
        contentBottom = std::max(contentBottom, openLineBottom);
        if (!movable || contentBottom <= pageHeight + 0.001)
            return 0;
        const double below = y - rowTop;
        // The new page sets `y` under the room its top keeps.
        newPageAt(rowStart);
        y += below;
        // The row (with the rows a cell of it spans into, still to come) starts the page.
        const double moved = y - below - rowTop;
        contentBottom += moved;
        rowTop += moved;
        movable = false;
        return moved;
    }
};

} // namespace companion
