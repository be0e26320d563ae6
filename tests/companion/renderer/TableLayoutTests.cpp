// Tables in a flowing chapter: rows and cells read beside the text with what their columns ask,
// cells set side by side and the next row under the tallest, columns keeping their longest
// words whole, header rows drawn again over each later page, cells spanning rows, and pages
// cut between rows.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/ListTableFixtures.h"
#include "platform/base/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using companiontest::chapterContentOf;
using companiontest::grid;
using companiontest::longHeadedTable;
using companiontest::pagesHoldingTheirLayouts;
using companiontest::expectPagesHoldTheirLayouts;
using companiontest::xhtmlChapter;

// A chapter's text and tables laid out alone on a page of 600 by 800.
companion::PageTextLayout tablesOnAPage(const companion::XhtmlText& extracted)
{
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    companion::PageTextStyle style = layout.textStyle();
    style.tables = extracted.tables;
    return companion::PageTextLayout(extracted.text, layout.pageSize, style);
}

TEST(Tables, RowsAndCellsAreReadBesideTheTextWithWhatTheirColumnsAsk)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(grid));
    EXPECT_EQ(extracted.text,
        "Name\nNotes\nAsh\nA tree of the olive family whose long notes here wrap over several lines of its cell\nSpanning both "
        "columns\nAfter.");
    ASSERT_EQ(extracted.tables.size(), 1u);
    const auto& table = extracted.tables.front();
    EXPECT_EQ(table.border, 1);
    ASSERT_EQ(table.columnWords.size(), 2u);
    EXPECT_EQ(table.columnWords[0], "Name Ash") << "its widest words, widest first";
    EXPECT_EQ(table.columnLines[1].size(), 80u) << "the longest text, cut at 80 characters";
    EXPECT_EQ(table.columnLines[1].substr(0, 11), "A tree of t");
    EXPECT_TRUE(table.rows.front().first && table.rows.back().last);
    ASSERT_EQ(table.rows.size(), 3u);
    auto cellText = [&](const lectoro::EPUBTableCell& cell) { return extracted.text.substr(cell.start, cell.end - cell.start); };
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    EXPECT_EQ(cellText(table.rows[0].cells[1]), "Notes");
    EXPECT_EQ(table.rows[0].cells[1].column, 1u);
    ASSERT_EQ(table.rows[2].cells.size(), 1u);
    EXPECT_EQ(table.rows[2].cells[0].span, 2u);
    EXPECT_EQ(extracted.text.substr(table.rows[1].start, table.rows[1].end - table.rows[1].start).substr(0, 8), "Ash\nA tr");

    // A width the book gives, a share, a nested table read as its cell's text, an empty cell.
    auto sized = companion::extractXhtmlText(xhtmlChapter(
        R"(<table><tr><td style="width: 25%">a</td><td width="300">b</td><td></td><td>c<table><tr><td>x</td><td>y</td></tr></table></td></tr></table>)"));
    ASSERT_EQ(sized.tables.size(), 1u);
    const auto& shares = sized.tables.front();
    ASSERT_EQ(shares.columnPercents.size(), 4u);
    EXPECT_EQ(shares.columnPercents[0], 25);
    EXPECT_EQ(shares.columnWidths[1], 300);
    ASSERT_EQ(shares.rows.size(), 1u);
    ASSERT_EQ(shares.rows[0].cells.size(), 3u);
    EXPECT_EQ(shares.rows[0].cells[2].column, 3u);
    EXPECT_EQ(sized.text.substr(shares.rows[0].cells[2].start), "c\nx\ny");
    EXPECT_EQ(shares.border, 0);

    // Widths its col elements give: the width attribute and CSS, pixels and shares, a span,
    // a group's width for its columns, and a cell's own where it asks more.
    struct ColCase {
        const char* name;
        const char* columns;
        std::vector<double> widths;
        std::vector<double> percents;
    };
    const ColCase colCases[] = {
        { "col width attributes and a span", R"(<col width="120"/><col span="2" width="30%"/>)", { 120, 0, 0, 0 }, { 0, 30, 30, 0 } },
        { "CSS widths, in a group", R"(<colgroup><col style="width: 50px"/><col/></colgroup><col style="width: 10%"/>)",
            { 50, 0, 0, 0 }, { 0, 0, 10, 0 } },
        { "a group without cols", R"(<colgroup span="3" width="40"></colgroup>)", { 40, 40, 40, 0 }, { 0, 0, 0, 0 } },
        { "a cell asking more wins", R"(<col width="10"/><col width="500"/>)", { 30, 500, 0, 0 }, { 0, 0, 0, 0 } },
        { "a span past any grid is capped", R"(<col span="100000" width="70"/>)", { 70, 70, 70, 70 }, { 0, 0, 0, 0 } },
    };
    for (const auto& colCase : colCases) {
        SCOPED_TRACE(colCase.name);
        auto columned = companion::extractXhtmlText(xhtmlChapter(std::string("<table>") + colCase.columns
            + R"(<tr><td width="30">a</td><td>b</td><td>c</td><td>d</td></tr></table>)"));
        ASSERT_EQ(columned.tables.size(), 1u);
        EXPECT_EQ(columned.tables.front().columnWidths, colCase.widths);
        EXPECT_EQ(columned.tables.front().columnPercents, colCase.percents);
        EXPECT_EQ(columned.text, "a\nb\nc\nd");
    }

    // The table's own CSS border frames its rows (no grid), and it draws no box across the column.
    auto framed = companion::extractXhtmlText(xhtmlChapter(
        R"(<table style="border: 2px solid #00f; width: 100%; margin: 1em"><tr><td style="padding: 4px">a</td></tr></table>)"));
    ASSERT_EQ(framed.tables.size(), 1u);
    EXPECT_EQ(framed.tables.front().border, 0);
    EXPECT_EQ(framed.tables.front().outline, 2);
    EXPECT_EQ(framed.tables.front().outlineColor, 0x0000FFFFu);
    EXPECT_EQ(framed.tables.front().widthPercent, 100);
    EXPECT_TRUE(framed.boxes.empty());
}

TEST(Tables, EachCellTakesItsOwnBackgroundElseItsRowsElseItsGroupsAndKeepsItsBorder)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(R"(<table><thead><tr><th>h</th><th>i</th></tr></thead>
        <tbody><tr class="odd"><td>a</td><td class="own">b</td></tr><tr><td>c</td><td>d</td></tr></tbody>
        <tr><td style="border: 1px dashed">e</td><td>f</td></tr></table><p>After.</p>)",
        R"(<style>table { background: #eee; border-collapse: collapse }
        tbody { background: #00f } tr.odd { background: #f00 } td.own { background: #0f0; border: 3px solid #123 }</style>)"));
    ASSERT_EQ(extracted.tables.size(), 1u);
    const auto& table = extracted.tables.front();
    EXPECT_EQ(table.background, 0xEEEEEEFFu);
    EXPECT_FALSE(table.separate);
    EXPECT_EQ(table.border, 0) << "a cell's border is its own, not a grid over every cell";
    ASSERT_EQ(table.rows.size(), 4u);
    struct Expected {
        size_t row, cell;
        uint32_t background;
        double border;
    };
    const Expected cells[] = {
        { 0, 0, 0, 0 }, // a thead without a background: the table's shows under it
        { 1, 0, 0xFF0000FFu, 0 }, // the row's over its group's
        { 1, 1, 0x00FF00FFu, 3 }, // the cell's own over its row's
        { 2, 0, 0x0000FFFFu, 0 }, // the group's
        { 3, 0, 0, 1 }, // a row outside any group, its cell's own border
    };
    for (const auto& expected : cells) {
        SCOPED_TRACE(::testing::Message() << "row " << expected.row << " cell " << expected.cell);
        const auto& cell = table.rows[expected.row].cells[expected.cell];
        EXPECT_EQ(cell.background, expected.background);
        EXPECT_EQ(cell.border, expected.border);
    }
    EXPECT_EQ(table.rows[1].cells[1].borderColor, 0x112233FFu);
    EXPECT_TRUE(extracted.boxes.empty()) << "a row group's background is no box across the column";
    EXPECT_TRUE(companion::extractXhtmlText(xhtmlChapter("<table><tr><td>a</td></tr></table>")).tables.front().separate);

    // The layout gives each cell's box with its record, where the cell's text stands.
    const auto page = tablesOnAPage(extracted);
    const auto rows = page.tableRows();
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.cellRecords.size(), row.cells.size());
        for (size_t cell = 0; cell < row.cells.size(); ++cell) {
            const auto& record = *row.cellRecords[cell];
            const ui::Rect words = page.rectForRange({ static_cast<int64_t>(record.start), static_cast<int64_t>(record.end) });
            EXPECT_TRUE(row.cells[cell].contains(words.center())) << extracted.text.substr(record.start, record.end - record.start);
        }
    }
}

TEST(Tables, ARowsCellsStandSideBySideAndTheNextRowUnderTheTallest)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(grid));
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    companion::PageTextStyle style = layout.textStyle();
    style.emphasis = extracted.emphasis;
    style.tables = extracted.tables;
    companion::PageTextLayout page(extracted.text, layout.pageSize, style);
    auto rectOf = [&](const char* words) {
        const size_t at = extracted.text.find(words);
        return page.rectForRange({ static_cast<int64_t>(at), static_cast<int64_t>(at + std::string_view(words).size()) });
    };
    const ui::Rect name = rectOf("Name"), notes = rectOf("Notes"), ash = rectOf("Ash"), tree = rectOf("A tree"),
                   cell = rectOf("lines of its cell"), spanning = rectOf("Spanning"), after = rectOf("After.");
    EXPECT_EQ(name.minY(), notes.minY());
    EXPECT_GT(notes.minX(), name.maxX());
    EXPECT_EQ(ash.minY(), tree.minY());
    EXPECT_NEAR(tree.minX(), notes.minX(), 20) << "a column's cells start alike";
    EXPECT_GT(cell.minY(), tree.minY()) << "the long cell wraps in its column";
    EXPECT_GT(spanning.minY(), cell.maxY()) << "the next row under the tallest cell";
    EXPECT_GT(after.minY(), spanning.maxY());
    const auto rows = page.tableRows();
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[1].cells.size(), 2u);
    EXPECT_EQ(rows[1].cells[0].maxX(), rows[1].cells[1].minX());
    EXPECT_TRUE(rows[1].cells[1].contains(cell.center()));
    EXPECT_EQ(rows[1].rect.maxY(), rows[2].rect.minY()) << "rows meet";
    ASSERT_EQ(rows[2].cells.size(), 1u);
    EXPECT_EQ(rows[2].cells[0].size.width, rows[1].rect.size.width) << "a cell spanning both columns";
    // A narrow table is as wide as its text asks, no wider.
    auto small = companion::extractXhtmlText(xhtmlChapter("<table><tr><td>1</td><td>2</td></tr></table>"));
    style.tables = small.tables;
    companion::PageTextLayout smallPage(small.text, layout.pageSize, style);
    ASSERT_EQ(smallPage.tableRows().size(), 1u);
    EXPECT_LT(smallPage.tableRows().front().rect.size.width, 100);
    // ... unless the book makes it as wide as the column.
    style.tables.front().widthPercent = 100;
    companion::PageTextLayout wide(small.text, layout.pageSize, style);
    ASSERT_EQ(wide.tableRows().size(), 1u);
    EXPECT_NEAR(wide.tableRows().front().rect.size.width, layout.lineWidth(), 0.01);
}

// "word0 word1 …": a cell's text taller than a page.
std::string countedWords(int count)
{
    std::string words;
    for (int word = 0; word < count; ++word)
        words += "word" + std::to_string(word) + " ";
    return words;
}

TEST(Tables, PagesAreCutBetweenRowsAndARowTallerThanAPageOneCellUnderAnother)
{
    std::string body = "<p>Before the table.</p><table>";
    for (int row = 0; row < 40; ++row)
        body += "<tr><td>Row " + std::to_string(row) + "</td><td>Words of the row's second cell, which wrap over a few lines</td><td>"
            + std::string(row % 7 == 0 ? "A third cell taller than the others by a good many words, set over more lines" : "short")
            + "</td></tr>";
    // A row far taller than a page.
    body += "<tr><td>Tall</td><td>" + countedWords(400) + "</td></tr></table><p>After the table.</p>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.tables.size(), 1u);
    ASSERT_EQ(extracted.tables.front().rows.size(), 41u);
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const auto content = chapterContentOf(extracted);
    auto pages = companion::paginateText(extracted.text, layout, content);
    ASSERT_GT(pages.count(), 6u);
    const auto& rows = extracted.tables.front().rows;
    size_t cutInTallRow = 0;
    for (size_t index = 1; index < pages.count(); ++index) {
        const size_t start = pages.range(index).first;
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].start < start && start < rows[row].end) {
                EXPECT_EQ(row, rows.size() - 1) << "page " << index << " starts inside row " << row;
                ++cutInTallRow;
            }
        }
    }
    EXPECT_GT(cutInTallRow, 0u) << "the tall row is cut between its lines";
    expectPagesHoldTheirLayouts(extracted.text, content, layout, pages);
}

TEST(Tables, ColumnsKeepTheirLongestWordsWholeWhileTheTableCanGiveThemRoom)
{
    companion::PageTextStyle style = companion::reflowLayoutFor(0, 0, 0, 0, { 375, 667 }).textStyle();
    const auto& bold = style.faceOf(0, true);
    const double gap = companion::tableCellGap(style.fontSize);
    lectoro::EPUBTable table;
    table.columnWords = { "Wednesday", "06:12", "Temperature", "Notes", "Westernmost" };
    table.columnLines = { "Wednesday", "06:12", "Temperature", std::string(80, 'n'), "Westernmost harbour" };
    table.columnWidths.assign(5, 0);
    table.columnPercents.assign(5, 0);
    auto least = [&](size_t column) { return bold.widthOf(table.columnWords[column]) + gap; };
    double leastSum = 0;
    for (size_t column = 0; column < 5; ++column)
        leastSum += least(column);
    struct Case {
        const char* name;
        double width;
    };
    // Room for every word and more; for every word only; for the short words only.
    const Case cases[] = { { "a tablet's column", 700 }, { "a phone's column", leastSum + 4 }, { "too narrow", leastSum - 10 } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto columns = companion::tableColumns(table, testCase.width, style);
        ASSERT_EQ(columns.size(), 5u);
        double sum = 0;
        for (size_t column = 0; column < 5; ++column) {
            EXPECT_NEAR(columns[column].left, sum, 0.01);
            sum += columns[column].width;
        }
        EXPECT_LE(sum, testCase.width + 0.01);
        for (size_t column = 0; column < 5; ++column) {
            // Only the widest words (Temperature, Westernmost) may lose room, and alike.
            const bool widest = column == 2 || column == 4;
            if (testCase.width >= leastSum || !widest)
                EXPECT_GE(columns[column].width, least(column) - 0.01) << table.columnWords[column];
            else
                EXPECT_NEAR(columns[column].width, columns[column == 2 ? 4 : 2].width, 0.01);
        }
        if (testCase.width < leastSum)
            EXPECT_NEAR(sum, testCase.width, 0.01);
    }
    // A share or a width the book gives never takes a column under its longest word.
    table.columnPercents[0] = 5;
    table.columnWidths[1] = 10;
    const auto asked = companion::tableColumns(table, 700, style);
    EXPECT_GE(asked[0].width, least(0) - 0.01);
    EXPECT_GE(asked[1].width, least(1) - 0.01);

    // Laid out on a phone too narrow for every longest word: the short ones stay whole.
    auto extracted = companion::extractXhtmlText(xhtmlChapter(
        "<table><tr><th>Day</th><th>Tide</th><th>Wind</th><th>Notes</th></tr>"
        "<tr><td>Wed</td><td>06:12</td><td>Northwesterly</td><td>Temperatures falling</td></tr></table>"));
    auto phone = companion::reflowLayoutFor(0, 0, 0, 0, { 375, 667 });
    style.emphasis = extracted.emphasis;
    style.tables = extracted.tables;
    companion::PageTextLayout page(extracted.text, phone.pageSize, style);
    for (const char* word : { "Day", "Tide", "Wed", "06:12", "Notes", "Wind" }) {
        const size_t at = extracted.text.find(word);
        ASSERT_NE(at, std::string::npos);
        const auto rects
            = page.lineRectsForRange({ static_cast<int64_t>(at), static_cast<int64_t>(at + std::string_view(word).size()) });
        EXPECT_EQ(rects.size(), 1u) << word << " is broken";
    }
}

TEST(Tables, HeaderRowsAreThoseOfTheHeadOrOfHeadingCellsBeforeTheBody)
{
    struct Case {
        const char* name;
        const char* markup;
        std::vector<bool> headers;
    };
    const Case cases[] = {
        { "a thead", "<table><thead><tr><td>a</td></tr><tr><td>b</td></tr></thead><tbody><tr><td>c</td></tr></tbody></table>",
            { true, true, false } },
        { "rows of th cells", "<table><tr><th>a</th><th>b</th></tr><tr><th>c</th><td>d</td></tr><tr><th>e</th></tr></table>",
            { true, false, false } },
        { "heading cells after a body row head nothing", "<table><tr><td>a</td></tr><tr><th>b</th></tr></table>", { false, false } },
        { "a table of headers alone has no body to head", "<table><thead><tr><th>a</th></tr></thead><tr><th>b</th></tr></table>",
            { false, false } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.markup));
        ASSERT_EQ(extracted.tables.size(), 1u);
        std::vector<bool> headers;
        for (const auto& row : extracted.tables.front().rows)
            headers.push_back(row.header);
        EXPECT_EQ(headers, testCase.headers);
    }
    // The header changes nothing of the text, its rows or its cells.
    auto headed = companion::extractXhtmlText(xhtmlChapter(
        "<table><thead><tr><th>Day</th><th>Tide</th></tr></thead><tbody><tr><td>Monday</td><td>06:12</td></tr></tbody></table>"));
    auto plain = companion::extractXhtmlText(
        xhtmlChapter("<table><tr><th>Day</th><th>Tide</th></tr><tr><td>Monday</td><td>06:12</td></tr></table>"));
    auto unmarked = headed.tables;
    for (auto& row : unmarked.front().rows)
        row.header = false;
    auto plainUnmarked = plain.tables;
    for (auto& row : plainUnmarked.front().rows)
        row.header = false;
    EXPECT_EQ(headed.text, plain.text);
    EXPECT_EQ(unmarked, plainUnmarked);
}

TEST(Tables, ACellSpanningRowsKeepsItsColumnsInTheRowsUnderIt)
{
    struct Case {
        const char* name;
        const char* markup;
        // Each cell's text, column and rows spanned, row by row.
        std::vector<std::vector<std::tuple<std::string, int, int>>> rows;
    };
    const Case cases[] = {
        { "the row under takes the next column", "<tr><td rowspan=\"2\">a</td><td>b</td></tr><tr><td>c</td></tr>",
            { { { "a", 0, 2 }, { "b", 1, 1 } }, { { "c", 1, 1 } } } },
        { "0 spans to the section's end, and no further",
            "<tbody><tr><td rowspan=\"0\">a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td></tr></tbody>"
            "<tbody><tr><td>e</td><td>f</td></tr></tbody>",
            { { { "a", 0, 3 }, { "b", 1, 1 } }, { { "c", 1, 1 } }, { { "d", 1, 1 } }, { { "e", 0, 1 }, { "f", 1, 1 } } } },
        { "a huge span ends with the table; none below 1",
            "<tr><td rowspan=\"4000000000\">a</td><td rowspan=\"-3\">b</td></tr><tr><td>c</td></tr>",
            { { { "a", 0, 2 }, { "b", 1, 1 } }, { { "c", 1, 1 } } } },
        { "spans over columns and rows at once, and an empty row counted",
            "<tr><td colspan=\"2\" rowspan=\"3\">a</td><td>b</td></tr><tr></tr><tr><td>c</td><td>d</td></tr>",
            { { { "a", 0, 3 }, { "b", 2, 1 } }, { { "c", 2, 1 }, { "d", 3, 1 } } } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(std::string("<table>") + testCase.markup + "</table>"));
        ASSERT_EQ(extracted.tables.size(), 1u);
        std::vector<std::vector<std::tuple<std::string, int, int>>> rows;
        for (const auto& row : extracted.tables.front().rows) {
            rows.emplace_back();
            for (const auto& cell : row.cells)
                rows.back().emplace_back(extracted.text.substr(cell.start, cell.end - cell.start), cell.column, cell.rows);
        }
        EXPECT_EQ(rows, testCase.rows);
    }

    // Laid out: the spanning cell's box reaches down over both rows, the cell under its
    // neighbour stands in that neighbour's column, and the rows meet.
    auto extracted = companion::extractXhtmlText(xhtmlChapter(
        R"(<table border="1"><tr><td rowspan="2">Spanning</td><td>Right</td></tr><tr><td>Under</td></tr>)"
        R"(<tr><td>Next</td><td>row</td></tr></table>)"));
    const auto page = tablesOnAPage(extracted);
    const auto rows = page.tableRows();
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].cells.size(), 2u);
    ASSERT_EQ(rows[1].cells.size(), 1u);
    EXPECT_EQ(rows[0].rect.maxY(), rows[1].rect.minY());
    EXPECT_EQ(rows[1].rect.maxY(), rows[2].rect.minY());
    EXPECT_EQ(rows[0].cells[0].maxY(), rows[1].rect.maxY()) << "the spanning cell over both rows";
    EXPECT_EQ(rows[0].cells[1].maxY(), rows[0].rect.maxY());
    EXPECT_EQ(rows[1].cells[0].minX(), rows[0].cells[1].minX());
    const size_t under = extracted.text.find("Under"), right = extracted.text.find("Right");
    EXPECT_EQ(page.rectForRange({ static_cast<int64_t>(under), static_cast<int64_t>(under + 5) }).minX(),
        page.rectForRange({ static_cast<int64_t>(right), static_cast<int64_t>(right + 5) }).minX());
}

TEST(Tables, PagesAreNotCutThroughACellSpanningRowsThatFitsAPage)
{
    std::string body = "<p>Before the table.</p><table border=\"1\">";
    for (int group = 0; group < 30; ++group) {
        body += "<tr><td rowspan=\"3\">Group " + std::to_string(group) + " whose words wrap over a few lines of its cell</td>"
            + "<td>one</td></tr><tr><td>two</td></tr><tr><td>three</td></tr>";
    }
    // A group far taller than a page.
    body += "<tr><td rowspan=\"2\">" + countedWords(300)
        + "</td><td>tall</td></tr><tr><td>under the tall</td></tr></table><p>After the table.</p>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.tables.size(), 1u);
    for (const ui::Size size : { ui::Size { 375, 667 }, ui::Size { 667, 375 } }) {
        SCOPED_TRACE(size.width);
        const auto pages = pagesHoldingTheirLayouts(extracted, size);
        ASSERT_GT(pages.count(), 5u);
        const auto& rows = extracted.tables.front().rows;
        size_t cutInTallGroup = 0;
        for (size_t index = 1; index < pages.count(); ++index) {
            const size_t start = pages.range(index).first;
            for (size_t row = 0; row < rows.size(); ++row) {
                // Inside a row, or at a row a cell over it spans into.
                const bool inside = (rows[row].start < start && start < rows[row].end)
                    || (rows[row].start == start && rows[row].index % 3 != 0);
                if (inside && row + 2 >= rows.size())
                    ++cutInTallGroup;
                else
                    EXPECT_FALSE(inside) << "page " << index << " starts inside the group of row " << row;
            }
        }
        EXPECT_GT(cutInTallGroup, 0u) << "the group taller than a page is cut between its lines";
    }
}

TEST(Tables, AHeaderIsDrawnAgainOverEachPageTheTableGoesOnToAndIsNoTextThere)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(longHeadedTable(80)));
    ASSERT_EQ(extracted.tables.size(), 1u);
    const auto content = chapterContentOf(extracted);
    for (const ui::Size size : { ui::Size { 375, 667 }, ui::Size { 667, 375 } }) {
        SCOPED_TRACE(size.width);
        const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, size);
        const auto pages = pagesHoldingTheirLayouts(extracted, size);
        ASSERT_GT(pages.count(), 3u);
        companion::PageTextStyle style = layout.textStyle(content.headings);
        style.emphasis = content.emphasis;
        style.tables = content.tables;
        const size_t bodyEnd = extracted.tables.front().rows.back().end;
        for (size_t index = 0; index < pages.count(); ++index) {
            SCOPED_TRACE("page " + std::to_string(index));
            auto [start, end] = pages.range(index);
            companion::PageTextLayout page(extracted.text.substr(start, end - start), layout.pageSize,
                style.forRange(start, end, extracted.text));
            const bool goesOn = index > 0 && start < bodyEnd;
            ASSERT_EQ(page.repeatedHeaders().size(), goesOn ? 1u : 0u);
            EXPECT_EQ(page.text().find("Harbour") != std::string::npos, index == 0) << "in the text once, on the first page";
            if (!goesOn)
                continue;
            // The header's rows over the page's first row, which starts where they end.
            const auto& header = *page.repeatedHeaders().front();
            EXPECT_EQ(header.text(), "Harbour\nDepth");
            const auto headerRows = header.tableRows();
            const auto rows = page.tableRows();
            ASSERT_EQ(headerRows.size(), 1u);
            ASSERT_FALSE(rows.empty());
            EXPECT_NEAR(headerRows.front().rect.minY(), layout.insets.top, layout.lineHeight);
            EXPECT_NEAR(rows.front().rect.minY(), headerRows.front().rect.maxY(), 0.01);
            EXPECT_EQ(headerRows.front().cells.size(), rows.front().cells.size());
            EXPECT_EQ(headerRows.front().cells[1].minX(), rows.front().cells[1].minX()) << "the same columns";
        }
    }
}

} // namespace

// A table whose rows are measured in many batches: its rows (and groups of rows a cell spans)
// taller than a page, met all through it, are the only ones the pages cut through, wherever
// a batch starts; and a cut given up while the rows are measured keeps no page it did not cut
// whole.
TEST(Tables, ALongTablesRowsTallerThanAPageAreFoundAllThroughIt)
{
    std::string body = "<p>Before the table.</p><table border=\"1\"><thead><tr><th>Row</th><th>Note</th></tr></thead><tbody>";
    const int rowCount = 8000;
    for (int row = 0; row < rowCount; ++row) {
        if (row % 97 == 40) {
            body += "<tr><td>Tall " + std::to_string(row) + "</td><td>" + countedWords(220) + "</td></tr>";
        } else if (row % 211 == 100) {
            body += "<tr><td rowspan=\"2\">" + countedWords(160) + "</td><td>spanned</td></tr><tr><td>under it</td></tr>";
        } else {
            body += "<tr><td>" + std::to_string(row) + "</td><td>"
                + (row % 5 == 0 ? "a note wrapping over two lines of its cell" : "short") + "</td></tr>";
        }
    }
    body += "</tbody></table><p>After the table.</p>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.tables.size(), 1u);
    const auto& rows = extracted.tables.front().rows;
    ASSERT_GT(rows.back().end - rows.front().start, 4u * 64 * 1024) << "many batches";
    // The rows of each group taller than a page: a tall row, or a spanning cell's two rows.
    std::vector<std::pair<size_t, size_t>> tall;
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::string_view text(extracted.text.data() + rows[row].start, rows[row].end - rows[row].start);
        if (text.starts_with("Tall "))
            tall.push_back({ rows[row].start, rows[row].end });
        else if (text.starts_with("word0 ") && row + 1 < rows.size())
            tall.push_back({ rows[row].start, rows[row + 1].end });
    }
    ASSERT_GT(tall.size(), 100u);
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const auto content = chapterContentOf(extracted);
    const auto pages = companion::paginateText(extracted.text, layout, content);
    ASSERT_TRUE(pages.complete());
    std::vector<size_t> cutsInTall(tall.size(), 0);
    for (size_t index = 1; index < pages.count(); ++index) {
        const size_t start = pages.range(index).first;
        auto group = std::find_if(
            tall.begin(), tall.end(), [&](const auto& range) { return range.first < start && start < range.second; });
        if (group != tall.end()) {
            ++cutsInTall[static_cast<size_t>(group - tall.begin())];
            continue;
        }
        const bool atRow = std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.start == start; });
        const bool inTable = rows.front().start < start && start < rows.back().end;
        EXPECT_TRUE(atRow || !inTable) << "page " << index << " starts inside a row that fits a page";
    }
    for (size_t group = 0; group < tall.size(); ++group)
        EXPECT_GT(cutsInTall[group], 0u) << "the group taller than a page at byte " << tall[group].first << " is cut";

    // Given up at the second question, while the rows are measured.
    int asked = 0;
    const auto givenUp = companion::paginateText(extracted.text, layout, content, [&] { return ++asked > 1; });
    EXPECT_FALSE(givenUp.complete());
    EXPECT_LT(givenUp.count(), pages.count());
    for (size_t index = 0; index + 1 < givenUp.count(); ++index)
        EXPECT_EQ(givenUp.range(index), pages.range(index));
}

// A row whose cell holds many screens of paragraphs: `words` counted words in paragraphs of
// 200, after a short first cell, in a table of one more row.
std::string tableWithALongCell(int words)
{
    std::string cell;
    for (int word = 0; word < words; word += 200)
        cell += "<p>" + countedWords(std::min(200, words - word)) + "</p>";
    return "<p>Before the table.</p><table><tr><td>Notes</td><td>" + cell
        + "</td></tr><tr><td>Next</td><td>a short row</td></tr></table><p>After the table.</p>";
}

// A long cell's row is set one cell under another exactly where, set side by side at its
// table's columns, it is taller than a page: known by its cell's first screens on a page
// far shorter than it, by the whole row on one shorter than the cell but not than its first
// screens, and kept side by side on one taller. A page deep in the cell lays out the words
// its range holds, across the column.
TEST(Tables, ARowWithALongCellIsSetOneCellUnderAnotherExactlyWhereItIsTallerThanAPage)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(tableWithALongCell(10000)));
    ASSERT_EQ(extracted.tables.size(), 1u);
    const auto& rows = extracted.tables.front().rows;
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_GT(rows[0].end - rows[0].start, 64u * 1024) << "longer than the rows measured at once";
    const auto content = chapterContentOf(extracted);
    // The long row's height side by side, as a page without a bottom sets it.
    const auto tall = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    companion::PageTextStyle alone = tall.textStyle();
    alone.takePlacementOf(content);
    const auto rowStyle = alone.forRange(rows[0].start, rows[0].end, extracted.text);
    const companion::PageTextLayout row(
        extracted.text.substr(rows[0].start, rows[0].end - rows[0].start), { 400, 1e9 }, rowStyle);
    ASSERT_FALSE(row.tableRows().empty());
    const double height = row.tableRows().front().contentBottom - row.tableRows().front().startY;
    // And one cell under another, across the column.
    auto proseStyle = rowStyle;
    proseStyle.tables.clear();
    const companion::PageTextLayout prose(
        extracted.text.substr(rows[0].start, rows[0].end - rows[0].start), { 400, 1e9 }, proseStyle);
    ASSERT_FALSE(prose.runs().empty());
    const double stackedHeight = prose.runs().back().rect.maxY() - tall.insets.top;
    ASSERT_LT(stackedHeight, height);
    const double margins = tall.insets.top + tall.insets.bottom;

    struct Case {
        const char* what;
        double pageHeight;
        bool stacked;
    };
    for (const auto& [what, pageHeight, stacked] : { Case { "far shorter", 640, true },
             Case { "shorter than the whole cell, not than its head", stackedHeight * 0.45 + margins, true },
             Case { "taller", height * 1.1 + margins, false } }) {
        SCOPED_TRACE(what);
        const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, pageHeight });
        const auto pages = companion::paginateText(extracted.text, layout, content);
        std::vector<size_t> inRow;
        for (size_t index = 0; index < pages.count(); ++index) {
            if (rows[0].start < pages.range(index).first && pages.range(index).second < rows[0].end)
                inRow.push_back(index);
        }
        EXPECT_EQ(!inRow.empty(), stacked);
        if (inRow.empty())
            continue;
        // A page deep in the cell: its words, from its first to its last, across the column.
        const size_t deep = inRow[inRow.size() / 2];
        const auto [start, end] = pages.range(deep);
        const companion::PageTextLayout page(extracted.text.substr(start, end - start), layout.pageSize,
            alone.forRange(start, end, extracted.text));
        EXPECT_TRUE(page.tableRows().empty()) << "the row's cells are set one under another";
        const auto runs = page.runs();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().byteStart, 0u);
        EXPECT_EQ(extracted.text.substr(start, 4), "word");
        EXPECT_EQ(extracted.text.find_first_not_of(" \n", start + runs.back().byteEnd), end) << "the page's last words";
        double left = layout.pageSize.width, right = 0;
        for (const auto& run : runs) {
            left = std::min(left, run.rect.minX());
            right = std::max(right, run.rect.maxX());
        }
        EXPECT_NEAR(left, layout.insets.left, 1);
        EXPECT_GT(right - left, layout.lineWidth() * 0.9) << "not a column's width";
    }
}

// A row taller than a page side by side, its long cell in a narrow column, whose cells set one
// under another fit on a page: the page holding it whole sets it as the cut measured it, one
// cell under another, within its margins.
TEST(Tables, ARowStackedByTheCutStaysStackedOnThePageHoldingItWhole)
{
    const std::string narrowRow
        = "<tr><td>Name</td><td style=\"width: 15%\">" + countedWords(80) + "</td></tr>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter("<p>Before the table.</p><table border=\"1\">"
                                                              "<tr><td>First</td><td>a short row</td></tr>"
        + narrowRow + "<tr><td>Last</td><td>a short row</td></tr></table><p>After the table.</p>"));
    ASSERT_EQ(extracted.tables.size(), 1u);
    const auto& rows = extracted.tables.front().rows;
    ASSERT_EQ(rows.size(), 3u);
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const auto content = chapterContentOf(extracted);
    const double pageHeight = layout.pageSize.height - layout.insets.top - layout.insets.bottom;
    // Side by side the row is taller than a page.
    companion::PageTextStyle style = layout.textStyle();
    style.takePlacementOf(content);
    const companion::PageTextLayout alone(extracted.text.substr(rows[1].start, rows[1].end - rows[1].start),
        { 400, 1e9 }, style.forRange(rows[1].start, rows[1].end, extracted.text));
    ASSERT_EQ(alone.tableRows().size(), 1u);
    ASSERT_GT(alone.tableRows().front().contentBottom - alone.tableRows().front().startY, pageHeight);

    const auto pages = pagesHoldingTheirLayouts(extracted, layout.pageSize);
    size_t holding = pages.count();
    for (size_t index = 0; index < pages.count(); ++index) {
        if (pages.range(index).first <= rows[1].start && rows[1].end <= pages.range(index).second)
            holding = index;
    }
    ASSERT_LT(holding, pages.count()) << "a page holds the row whole";
    const auto [start, end] = pages.range(holding);
    const companion::PageTextLayout page(extracted.text.substr(start, end - start), layout.pageSize,
        style.forRange(start, end, extracted.text));
    for (const auto& row : page.tableRows())
        EXPECT_LE(row.rect.maxY(), layout.pageSize.height - layout.insets.bottom + 0.5);
    // Its words one under another, as wide as the column: the long cell's across it.
    const size_t words = extracted.text.find("word0 ");
    const auto lines
        = page.lineRectsForRange({ static_cast<int64_t>(words), static_cast<int64_t>(rows[1].end) });
    ASSERT_FALSE(lines.empty());
    EXPECT_GT(lines.front().size.width, layout.lineWidth() * 0.6);
}

// A chapter of many tables, each of its own columns, some holding a row taller than a page
// between short ones: the cut sets each table's rows at its own columns and stacks only the
// tall rows, in the whole cut and in a cut of its first pages alike, and each page holds what
// its layout sets.
TEST(Tables, ManyTablesOfTheirOwnColumnsStackOnlyTheirTallRows)
{
    std::string body;
    for (int table = 0; table < 24; ++table) {
        body += "<p>Before table " + std::to_string(table) + ", a paragraph of its own.</p><table border=\"1\">";
        const int columns = 2 + table % 3;
        for (int row = 0; row < 4; ++row) {
            body += "<tr>";
            for (int column = 0; column < columns; ++column) {
                const bool tall = table % 4 == 1 && row == 2 && column == columns - 1;
                body += "<td>" + (tall ? countedWords(260) : "t" + std::to_string(table) + " r" + std::to_string(row)
                                          + (column == 0 ? " a wider first column" : ""))
                    + "</td>";
            }
            body += "</tr>";
        }
        body += "</table>";
    }
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.tables.size(), 24u);
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const auto content = chapterContentOf(extracted);
    const auto pages = companion::paginateText(extracted.text, layout, content);
    ASSERT_TRUE(pages.complete());
    expectPagesHoldTheirLayouts(extracted.text, content, layout, pages);
    size_t cutInTall = 0;
    for (size_t index = 1; index < pages.count(); ++index) {
        const size_t start = pages.range(index).first;
        for (size_t table = 0; table < extracted.tables.size(); ++table) {
            const auto& rows = extracted.tables[table].rows;
            for (size_t row = 0; row < rows.size(); ++row) {
                if (rows[row].start < start && start < rows[row].end) {
                    EXPECT_TRUE(table % 4 == 1 && row == 2) << "page " << index << " starts inside row " << row
                                                            << " of table " << table << ", which fits a page";
                    cutInTall += 1;
                }
            }
        }
    }
    EXPECT_GE(cutInTall, 6u) << "each tall row is cut between its lines";
    // The first pages, cut with the rows measured only as far as they go, are the whole's.
    const auto first = companion::paginateTextAsFarAs(extracted.text, layout, content, { 0, 6 });
    ASSERT_GE(first.count(), 6u);
    for (size_t index = 0; index + 1 < first.count(); ++index)
        EXPECT_EQ(first.range(index), pages.range(index)) << "page " << index;
}

// A header taller than a page is not drawn again over the pages of the body, whether it is
// laid out whole to learn so (a few screens), proved so by the head of its cell (longer), or
// too long to be handed to a page at all (more than a batch of rows); each page shows its own
// words, the header's once, in order, within its margins.
TEST(Tables, AHeaderTallerThanAPageIsNotRepeatedAndItsWordsAreShownOnceInOrder)
{
    struct Case {
        const char* what;
        int words;
        bool handedToPages;
    };
    for (const auto& [what, words, handedToPages] :
        { Case { "a few screens", 400, true }, Case { "proved by its head", 5000, true },
            Case { "longer than a batch of rows", 12000, false } }) {
        SCOPED_TRACE(what);
        std::string cell;
        for (int word = 0; word < words; word += 200)
            cell += "<p>" + countedWords(std::min(200, words - word)) + "</p>";
        std::string body = "<p>Before the table.</p><table border=\"1\"><thead><tr><th>" + cell
            + "</th></tr></thead><tbody>";
        for (int row = 0; row < 60; ++row)
            body += "<tr><td>Row " + std::to_string(row) + " of the body</td></tr>";
        auto extracted
            = companion::extractXhtmlText(xhtmlChapter(body + "</tbody></table><p>After the table.</p>"));
        ASSERT_EQ(extracted.tables.size(), 1u);
        const auto& rows = extracted.tables.front().rows;
        ASSERT_TRUE(rows.front().header);
        const size_t bodyStart = rows[1].start;
        EXPECT_EQ(rows.front().end - rows.front().start <= 64u * 1024, handedToPages);

        const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
        const auto content = chapterContentOf(extracted);
        const auto pages = pagesHoldingTheirLayouts(extracted, layout.pageSize);
        companion::PageTextStyle style = layout.textStyle();
        style.takePlacementOf(content);
        size_t bodyPages = 0, nextWord = 0;
        for (size_t index = 0; index < pages.count(); ++index) {
            SCOPED_TRACE("page " + std::to_string(index));
            const auto [start, end] = pages.range(index);
            bodyPages += start >= bodyStart && start < rows.back().end;
            auto pageStyle = style.forRange(start, end, extracted.text);
            if (!handedToPages)
                EXPECT_TRUE(pageStyle.repeatedHeaders.empty()) << "not even handed to the page";
            const companion::PageTextLayout page(
                extracted.text.substr(start, end - start), layout.pageSize, std::move(pageStyle));
            EXPECT_TRUE(page.repeatedHeaders().empty());
            // The page's words in its text's order, line under line, none left out: the header's
            // counted words follow on from the last page's.
            auto runs = page.runs();
            std::sort(runs.begin(), runs.end(),
                [](const auto& a, const auto& b) { return a.byteStart < b.byteStart; });
            size_t covered = 0;
            double top = 0;
            for (const auto& run : runs) {
                EXPECT_EQ(extracted.text.find_first_not_of(" \n", start + covered), start + run.byteStart);
                EXPECT_GE(run.rect.minY(), top - 0.5);
                top = std::max(top, run.rect.minY());
                covered = run.byteEnd;
                const std::string_view shown(
                    extracted.text.data() + start + run.byteStart, run.byteEnd - run.byteStart);
                for (size_t at = shown.find("word"); at != std::string_view::npos;
                     at = shown.find("word", at + 4)) {
                    const size_t number
                        = std::stoul(std::string(shown.substr(at + 4, shown.find(' ', at) - at - 4)));
                    EXPECT_EQ(number, nextWord % 200);
                    ++nextWord;
                }
            }
            EXPECT_GE(extracted.text.find_first_not_of(" \n", start + covered), end)
                << "the page's last words";
        }
        EXPECT_EQ(nextWord, static_cast<size_t>(words)) << "every word of the header, once";
        EXPECT_GT(bodyPages, 0u) << "pages start in the body";
    }
}
