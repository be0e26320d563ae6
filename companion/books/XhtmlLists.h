#pragma once

// A chapter's lists and tables as its text is read (XhtmlText.cpp). Neither adds a character
// to the text: a list item's marker is a record beside it (EPUBListMarker), drawn by the
// page, and a table's rows and cells are byte ranges of the text the cells already hold
// (EPUBTable), laid out side by side by the page. So offsets, search, selection and
// narration read the same text with or without them.
//
// Lists: ul and ol (and an li outside them) number their items as a browser does: `start`,
// `reversed` (counting down from the number of items), an item's `value`, the `type`
// attributes, list-style-type and list-style-position as the book's CSS sets them, a ul
// inside a list taking circles and one inside two squares unless the book says otherwise.
// A list takes the browser's indent (40 pixels before its items) unless its sheet sets its
// own padding.
// Tables: each row's cells with text, the column each starts in and its colspan; each column
// asks for a width (the book's, else about its text's) or a share of the table's. A table
// inside a cell of another is read as the cell's text. A long table's columns are settled by
// its first rows (settledTableRows): from there on each row is kept as it ends, and the
// chapter's reading may stop between its rows.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/XhtmlElements.h"
#include "companion/books/XhtmlStyle.h"
#include "platform/base/RecordArena.h"

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace companion {

// Reads list-style-type, list-style-position and the list-style shorthand into `style`: true
// when the property is one of them.
bool readListDeclaration(CssStyle& style, std::string_view property, std::string_view value);
// The list declarations of `over` replace those of `into` where it sets them.
void mergeListStyle(CssStyle& into, const CssStyle& over);

// The marker a list-style-type keyword draws: absent for a keyword not known; a known one
// that draws none ("none") is the inner absence.
std::optional<std::optional<lectoro::EPUBListMarkerStyle>> listMarkerStyleOf(std::string_view keyword);

// What a list item's marker inherits (list-style-type and -position are inherited).
struct ListStyle {
    std::optional<lectoro::EPUBListMarkerStyle> type = lectoro::EPUBListMarkerStyle::Disc;
    bool inside = false;
};

// A table as it is read: the cells of its rows, with what they ask of their columns.
struct TableCellBeingRead {
    lectoro::EPUBTableCell cell;
    double width = 0;
    double percent = 0;
    bool heading = false;
};
struct TableBeingRead {
    lectoro::EPUBTable table;
    std::vector<std::vector<TableCellBeingRead>> rows;
    // Whether each row is in the table's `thead`.
    std::vector<bool> headRows;
    bool rowOpen = false;
    uint16_t column = 0;
    uint16_t columns = 0;
    // The cell being read, and the tables inside it (read as its text).
    std::optional<TableCellBeingRead> cell;
    size_t innerTables = 0;
    // The widths its col elements give its columns, in CSS pixels and percent, and the
    // column group being read.
    std::vector<std::pair<double, double>> columnsAsked;
    struct Group {
        std::pair<double, double> asked;
        uint16_t span = 1;
        bool hasCols = false;
    };
    std::optional<Group> group;
    // The row each column is taken up to (not including) by a cell spanning rows over it, in
    // the section (`section`) being read.
    std::vector<size_t> occupied;
    pugi::xml_node section;
    // Each row's section, counted from 0.
    std::vector<uint32_t> rowSections;
    // The backgrounds of the row and the row group being read, which their cells take.
    uint32_t rowBackground = 0;
    uint32_t groupBackground = 0;
    // Once the first rows settle the columns, each row read is kept in `table` as it ends and
    // leaves `rows`, which then holds only rows still being read; `rowsKept` counts those
    // gone, so a row's place is rowsKept + its place in `rows`. `grid`: whether the columns
    // settled are laid out as a grid (else nothing of the table is kept). `sectionStart`: the
    // place of the first row of the section being read, whose cells' spans are cut at its end
    // once it is met.
    bool settled = false;
    bool grid = false;
    uint16_t settledColumns = 0;
    size_t rowsKept = 0;
    size_t sectionStart = 0;
};

// The rows whose cells settle a longer table's columns, as a browser settles a long table's
// columns by its first row: a column's widest words and longest line show within a few
// screens' rows, and what the reader waits for before a long table's first page (these rows
// read whole) stays a few screens too. 256 rows of 4 KB are the most a chapter's first part
// reads (ChapterFirstPages.h); a table's rows are seldom a tenth of that.
inline constexpr size_t settledTableRows = 256;

// A table's reading may also stop inside the first row still being read (the table's first,
// or the first past the settled rows) once a cell of it holds this much text: a cell of
// megabytes of prose is read as far as its first screens, not whole. The page finds such a
// row taller than any page by its cell's head alone (PageTextGrid.cpp), whatever columns the
// rest of the table asks for, and sets its cells one under another, as it sets the whole
// table's row.
inline constexpr size_t pausedCellBytes = 128 * 1024;

// ul, ol, li, table, thead, tbody, tfoot, tr, td, th, col, colgroup (a lower-case local name): the elements read here.
inline bool isListOrTableElement(std::string_view local)
{
    static constexpr std::string_view names[] = { "ul", "ol", "li", "table", "tr", "td", "th", "col", "colgroup",
        "thead", "tbody", "tfoot" };
    return isOneOfNames(local, names);
}

// Where a table's rows kept keep their cells.
using CellAllocator = base::ArenaAllocator<lectoro::EPUBTableCell>;

class XhtmlListsAndTables {
public:
    // The style an element passes on: a list's own (the browser's for its depth, its `type`
    // attribute), then the book's CSS. `css` is the element's own; a list also takes the
    // browser's indent (on the right in a list read right to left, as its parent is when
    // `parentRightToLeft`) and margins into it where the book sets none.
    void inheritStyle(std::string_view local, const pugi::xml_node&, CssStyle& css, ListStyle& style,
        bool parentRightToLeft = false) const;
    // An element entered whose content starts at byte `offset`, in `style`, its text at
    // `size` (a share of the body's; 0 for the body's). A `hidden` item (visibility: hidden)
    // counts but draws no marker; a reversed list counts down from the number of its items
    // `shown` tells it are shown (display: none takes none), all of them without it.
    void enter(std::string_view local, const pugi::xml_node&, const CssStyle& css, size_t offset, const ListStyle& style,
        double size, bool hidden = false, const std::function<bool(const pugi::xml_node&)>& shown = {});
    // An element left, the text being `text` now.
    void leave(std::string_view local, std::string_view text);
    // Whether the boxes of blocks entered now are left out: a table draws its grid, its rows'
    // cells are laid side by side, where a block's box (drawn across the column) has no place.
    bool leavesOutBoxes(std::string_view local) const;
    bool inTable() const { return m_table.has_value(); }
    // Whether what is read so far (`text`) is recorded as the whole reading records it, or as
    // the page sets it alike: outside any table, between the rows of one whose columns are
    // settled, or in a long cell (pausedCellBytes) of a table's first row being read.
    bool mayPause(std::string_view text) const;
    std::vector<lectoro::EPUBListMarker> takeMarkers();
    std::vector<lectoro::EPUBTable> takeTables();
    // What takeMarkers() and takeTables() would answer now, the reading going on (`text` read
    // so far): a table being read with the rows kept so far, the last of them not its last,
    // and a row paused in with its cells so far, the last ending with the text.
    std::vector<lectoro::EPUBListMarker> markers() const;
    std::vector<lectoro::EPUBTable> tables(std::string_view text) const;

private:
    struct List {
        int64_t next = 1;
        int64_t step = 1;
    };
    std::vector<List> m_lists;
    // The open items' markers (an index into m_markers, or -1 for none), innermost last.
    std::vector<std::ptrdiff_t> m_items;
    std::vector<lectoro::EPUBListMarker> m_markers;

    std::optional<TableBeingRead> m_table;
    std::vector<lectoro::EPUBTable> m_tables;
    // What closing a table works in, kept from one table to the next (a chapter may hold
    // tens of thousands): each column's first longest cell, and where each row's section ends.
    mutable std::vector<std::string_view> m_longestCells;
    mutable std::vector<size_t> m_sectionEnds;
    // The cells of every row the chapter's tables keep, made with the arena on the first: a
    // long table's hundreds of thousands of short lists are written into blocks of their own
    // rather than the allocator's heap grown a page at a time. A part's copies are their own.
    std::shared_ptr<base::RecordArena> m_cellArena;
    CellAllocator cellAllocator();
    void closeTable(std::string_view text);
    static void askColumns(TableBeingRead& table, uint16_t span, std::pair<double, double> asked);
    // The widths, words and lines `columns` columns ask for, from the first `rows` rows read.
    void measureColumns(TableBeingRead& table, std::string_view text, size_t rows, uint16_t columns) const;
    // Keeps the first `count` rows of `rows`, the first `headingRows` of them those that may
    // head the table, the last section ending before row `lastSectionEnd`.
    void keepRowsRead(TableBeingRead& table, size_t count, size_t headingRows, uint16_t columns, size_t lastSectionEnd,
        const CellAllocator& cells) const;
    // Whether the reading is in a long cell of the first row being read of its table.
    bool inLongFirstCell(std::string_view text) const;
    // The first rows read settle the columns; the rows read so far are kept.
    void settleColumns(TableBeingRead& table, std::string_view text);
};

} // namespace companion
