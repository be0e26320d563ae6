// A chapter of more than a megabyte of table rows has them measured in two stretches at once
// (the later on a thread of its own, split between tables or inside one long table): the rows
// taller than a page are found in both stretches, and only they are cut through. A row whose
// plain text bounds its height under a page's is not laid out, and the rows cut are the same.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TableRowBound.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tablecuttest {

using companiontest::chapterContentOf;
using companiontest::xhtmlChapter;

// "word0 word1 …": a cell's text taller than a page.
std::string countedWords(int count)
{
    std::string words;
    for (int word = 0; word < count; ++word)
        words += "word" + std::to_string(word) + " ";
    return words;
}

// Row `row` of a table: now and then one taller than a page (its second cell starting
// "Tall"), else a short row with a note long enough to make the rows a megabyte.
std::string tableRow(int row)
{
    if (row % 389 == 200)
        return "<tr><td>" + std::to_string(row) + "</td><td>Tall " + countedWords(220) + "</td></tr>";
    return "<tr><td>" + std::to_string(row) + "</td><td>a note of a few words, wrapping over two lines of its cell</td></tr>";
}

struct Shape {
    const char* name;
    // Rows a table holds; the chapter holds as many tables as make `rows` rows in all.
    int rowsPerTable;
};

class TablesMeasuredInTwo : public testing::TestWithParam<Shape> { };

TEST_P(TablesMeasuredInTwo, RowsTallerThanAPageAreFoundInBothStretchesAndOnlyTheyAreCut)
{
    const int rowCount = 16000;
    std::string body = "<p>Before the tables.</p>";
    for (int row = 0; row < rowCount; ++row) {
        if (row % GetParam().rowsPerTable == 0) {
            if (row > 0)
                body += "</tbody></table><p>Between tables.</p>";
            body += "<table border=\"1\"><thead><tr><th>Row</th><th>Note</th></tr></thead><tbody>";
        }
        body += tableRow(row);
    }
    body += "</tbody></table><p>After the tables.</p>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.tables.size(), static_cast<size_t>((rowCount + GetParam().rowsPerTable - 1) / GetParam().rowsPerTable));
    size_t rowBytes = 0;
    // Each row of every table, and those taller than a page.
    std::vector<std::pair<size_t, size_t>> rows;
    std::vector<std::pair<size_t, size_t>> tall;
    for (const auto& table : extracted.tables) {
        for (const auto& row : table.rows) {
            rowBytes += row.end - row.start;
            rows.push_back({ row.start, row.end });
            const std::string_view text(extracted.text.data() + row.start, row.end - row.start);
            if (text.find("Tall word0 ") != std::string_view::npos)
                tall.push_back({ row.start, row.end });
        }
    }
    ASSERT_GT(rowBytes, size_t { 1 } << 20) << "enough rows to be measured in two stretches";
    ASSERT_GT(tall.size(), 30u);
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const auto content = chapterContentOf(extracted);
    const auto pages = companion::paginateText(extracted.text, layout, content);
    ASSERT_TRUE(pages.complete());
    std::vector<size_t> cutsInTall(tall.size(), 0);
    for (size_t index = 1; index < pages.count(); ++index) {
        const size_t start = pages.range(index).first;
        auto within = [&](const auto& range) { return range.first < start && start < range.second; };
        if (auto group = std::find_if(tall.begin(), tall.end(), within); group != tall.end()) {
            ++cutsInTall[static_cast<size_t>(group - tall.begin())];
            continue;
        }
        EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), within)) << "page " << index << " starts inside a row that fits a page";
    }
    for (size_t group = 0; group < tall.size(); ++group)
        EXPECT_GT(cutsInTall[group], 0u) << "the row taller than a page at byte " << tall[group].first << " is cut";

    // Given up while the rows are measured: no page it did not cut whole is kept.
    std::atomic<int> asked = 0;
    const auto givenUp = companion::paginateText(extracted.text, layout, content, [&] { return ++asked > 3; });
    EXPECT_FALSE(givenUp.complete());
    EXPECT_LT(givenUp.count(), pages.count());
    for (size_t index = 0; index + 1 < givenUp.count(); ++index)
        EXPECT_EQ(givenUp.range(index), pages.range(index));
}

INSTANTIATE_TEST_SUITE_P(Tables, TablesMeasuredInTwo,
    testing::Values(Shape { "OneLongTable", 16000 }, Shape { "ManyTables", 40 }),
    [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// The words "w0 w1 …" up to `count`.
std::string shortWords(int count)
{
    std::string words;
    for (int word = 0; word < count; ++word)
        words += "w" + std::to_string(word) + " ";
    return words;
}

// Tables with a header row, each the only thing of a numbered item in a bulleted one (their
// items indented, padded and bordered in lengths, ems and shares of the width), a few short
// rows each, then rows growing past a page `step` words at a time; the items of every fourth
// list mark them inside their lines, of every fifth are 60 % wide.
std::string listedTables(int step, int tables)
{
    std::string body;
    for (int table = 0; table < tables; ++table) {
        const char* list = table % 4 == 3 ? "<ol style=\"list-style-position:inside\">"
            : table % 5 == 4             ? "<ol style=\"max-width:60%\">"
                                         : "<ol>";
        body += "<ul style=\"padding-left:2em\"><li style=\"margin-left:8px\">" + shortWords(5) + list
            + "<li style=\"padding-top:" + std::to_string(table % 3) + "em;border-left:3px solid;margin-right:5%\">"
            + "<table><thead><tr><th>head</th><th>" + shortWords(table % 7) + "</th></tr></thead>";
        for (int row = 0; row < 4; ++row)
            body += "<tr><td>" + shortWords(4) + "</td><td>" + std::to_string(table) + "-" + std::to_string(row) + "</td></tr>";
        body += "<tr><td>" + shortWords(table * step) + "</td><td>" + shortWords(table * step / 3) + "</td></tr>";
        body += "</table></li><li>" + shortWords(3) + "</li></ol></li></ul>";
    }
    return body;
}

// Rows of every kind a cell may hold, growing one after another past a page's height: plain
// words, paragraphs, bold and large letters, padded blocks, indents, letters set in capitals,
// words wider than a column, pictures, rows spanning rows and tables in cells; then a table
// right after a paragraph with a wide margin under it.
std::string mixedRows()
{
    std::string body = "<table border=\"1\"><thead><tr><th>n</th><th>what</th><th>note</th></tr></thead><tbody>";
    for (int row = 0; row < 260; ++row) {
        // 1 to 400 by steps of a few percent.
        const int grows = static_cast<int>(std::pow(1.03, row / 1.3));
        std::string cell;
        switch (row % 13) {
        case 0:
            cell = shortWords(grows * 9);
            break;
        case 1:
            for (int paragraph = 0; paragraph < grows * 2; ++paragraph)
                cell += "<p>w" + std::to_string(paragraph) + "</p>";
            break;
        case 2:
            cell = "<b>" + shortWords(grows * 8) + "</b> <i>" + shortWords(grows) + "</i>";
            break;
        case 3:
            cell = "<span style=\"font-size:2.5em\">" + shortWords(grows * 3) + "</span>";
            break;
        case 4:
            cell = "<div style=\"padding:1.5em;border:3px solid\">" + shortWords(grows * 6) + "</div>";
            break;
        case 5:
            cell = "<p style=\"text-indent:4em\">" + shortWords(grows * 7) + "</p><p style=\"text-indent:4em\">w</p>";
            break;
        case 6:
            cell = "<span style=\"text-transform:uppercase\">" + shortWords(grows * 8) + "</span>";
            break;
        case 7:
            cell = std::string(static_cast<size_t>(grows) * 30, 'm') + " " + std::string(static_cast<size_t>(grows) * 12, 'W');
            break;
        case 8:
            cell = "<img src=\"none.png\" alt=\"a picture\"/>" + shortWords(grows * 4);
            break;
        case 9:
            body += "<tr><td rowspan=\"2\">" + shortWords(grows * 6) + "</td><td>s</td><td>t</td></tr>";
            cell = shortWords(grows * 3);
            break;
        case 10:
            cell = "<table><tr><td>in</td><td>" + shortWords(grows * 5) + "</td></tr></table>";
            break;
        case 11:
            cell = "<ul><li>" + shortWords(grows * 4) + "</li></ul>";
            break;
        default:
            cell = "short";
        }
        body += "<tr><td>" + std::to_string(row) + "</td><td>" + cell + "</td><td>x</td></tr>";
    }
    body += "</tbody></table><p style=\"margin-bottom:6em\">Before the next table.</p><table>";
    for (int row = 0; row < 60; ++row)
        body += "<tr><td>" + shortWords(row * 6) + "</td><td>" + shortWords(row) + "</td></tr>";
    return body + "</table><p>After.</p>" + listedTables(3, 40);
}

// The rows each table sets side by side, by their first byte.
std::vector<std::vector<size_t>> rowsSideBySide(const companion::PaginatedTables& tables)
{
    std::vector<std::vector<size_t>> starts;
    for (const auto& table : tables.tables) {
        auto& own = starts.emplace_back();
        for (const auto& row : table.rows)
            own.push_back(row.start);
    }
    return starts;
}

struct Page {
    const char* name;
    ui::Size size;
    int64_t fontSizeStep;
    int64_t lineSpacing;
};

class RowsBoundedByText : public testing::TestWithParam<Page> { };

TEST_P(RowsBoundedByText, CutTheTablesAsLayingOutEveryRowDoes)
{
    const auto extracted = companion::extractXhtmlText(xhtmlChapter(mixedRows()));
    const auto content = chapterContentOf(extracted);
    const auto layout = companion::reflowLayoutFor(GetParam().fontSizeStep, GetParam().lineSpacing, 0, 0, GetParam().size);
    const auto style = layout.textStyle();
    const auto every = companion::tablesAsPaginated(
        extracted.text, style, content, layout.pageSize, SIZE_MAX, nullptr, companion::RowsMeasured::Every);
    const auto bounded = companion::tablesAsPaginated(extracted.text, style, content, layout.pageSize);
    ASSERT_FALSE(every.givenUp);
    ASSERT_FALSE(bounded.givenUp);
    const auto everyRows = rowsSideBySide(every);
    size_t rows = 0, sideBySide = 0;
    for (const auto& table : content.tables)
        rows += table.rows.size();
    for (const auto& table : everyRows)
        sideBySide += table.size();
    ASSERT_LT(sideBySide, rows) << "rows grow taller than the page";
    EXPECT_EQ(rowsSideBySide(bounded), everyRows);
    ASSERT_EQ(bounded.headers.size(), every.headers.size());
    for (size_t header = 0; header < every.headers.size(); ++header) {
        EXPECT_EQ(bounded.headers[header].bodyStart, every.headers[header].bodyStart);
        EXPECT_EQ(bounded.headerRoom(header), every.headerRoom(header));
    }
    EXPECT_LT(bounded.rowsLaidOut, every.rowsLaidOut) << "the short rows are known so by their text";
}

// Tables of short rows in list items, with headers: none of their rows is laid out to learn its
// height, nor any header to learn its room while no page starts in its table's body, and the
// pages are cut as when every row and header is laid out.
TEST(RowsBoundedByText, RowsOfTablesInListItemsAndTheirHeadersAreNotLaidOut)
{
    const auto extracted = companion::extractXhtmlText(xhtmlChapter(listedTables(0, 60)));
    const auto content = chapterContentOf(extracted);
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 400, 640 });
    const auto style = layout.textStyle();
    const auto every = companion::tablesAsPaginated(
        extracted.text, style, content, layout.pageSize, SIZE_MAX, nullptr, companion::RowsMeasured::Every);
    const auto bounded = companion::tablesAsPaginated(extracted.text, style, content, layout.pageSize);
    ASSERT_EQ(every.headers.size(), 60u);
    EXPECT_EQ(every.headersLaidOut(), 60u);
    // Only the first row of a table whose item marks it inside its first line is laid out,
    // every fourth table's, and a header row needs no header's room.
    EXPECT_EQ(bounded.rowsLaidOut, 15u);
    EXPECT_EQ(bounded.headersLaidOut(), 0u);
    EXPECT_EQ(rowsSideBySide(bounded), rowsSideBySide(every));

    const auto pages = companion::paginateText(extracted.text, layout, content);
    ASSERT_GT(pages.count(), 2u);
    std::set<size_t> bodiesStarted;
    for (size_t index = 0; index < pages.count(); ++index) {
        const size_t start = pages.range(index).first;
        for (size_t header = 0; header < every.headers.size(); ++header) {
            if (every.headers[header].bodyStart <= start && start < every.headers[header].bodyEnd)
                bodiesStarted.insert(header);
        }
    }
    ASSERT_FALSE(bodiesStarted.empty());
    for (const size_t header : bodiesStarted)
        bounded.headerRoom(header);
    EXPECT_EQ(bounded.headersLaidOut(), bodiesStarted.size()) << "only the headers of bodies a page starts in";
}

// Rows of plain words wrapping in narrow columns: words near a column's width, runs of
// spaces, first lines indented by ems and by a share of the cell, and several paragraphs a
// cell. The bound no row's layout passes, and close enough to it that most such rows, a few
// lines tall, are known shorter than a page without being laid out.
TEST_P(RowsBoundedByText, NoRowIsLaidOutTallerThanItsTextBoundsIt)
{
    std::mt19937 random(7);
    const std::vector<std::string> words = { "a", "of", "the", "harbour", "evening", "waited", "2026-10-10",
        "well-known", "mmmmmmmm", "WWWWWW", "ships", "i", "long-long-long", "reader's", "x-y", "(quiet)" };
    const std::string sheet = "<style>td { padding: 2px } p.in { text-indent: 3em } td.wide { text-indent: 40% }</style>";
    std::string body = "<table><tr><th>n</th><th>note</th><th>more</th></tr>";
    for (int row = 0; row < 300; ++row) {
        body += "<tr><td>" + std::to_string(row) + "</td>";
        for (int cell = 0; cell < 2; ++cell) {
            // A first line indented by a share of its cell, its words held directly: its first
            // word may not fit after the indent.
            const bool inCell = row % 3 == 2;
            body += inCell ? "<td class=\"wide\">" : "<td>";
            const int paragraphs = row % 7 == 3 && !inCell ? 2 : 1;
            for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
                body += inCell ? "" : row % 5 == 1 ? "<p class=\"in\">" : "<p>";
                const int count = static_cast<int>(random() % (cell == 1 ? 24 : 6)) + 1;
                for (int word = 0; word < count; ++word) {
                    // Now and then letters of any length up to a column's width and past it.
                    std::string letters(random() % 28 + 3, 'a');
                    for (char& letter : letters)
                        letter = static_cast<char>('a' + random() % 26);
                    body += (random() % 4 == 0 ? letters : words[random() % words.size()])
                        + (random() % 9 == 0 ? "   " : " ");
                }
                body += inCell ? "" : "</p>";
            }
            body += "</td>";
        }
        body += "</tr>";
    }
    body += "</table>";
    const auto extracted = companion::extractXhtmlText(xhtmlChapter(body, sheet));
    const auto content = chapterContentOf(extracted);
    const auto layout = companion::reflowLayoutFor(GetParam().fontSizeStep, GetParam().lineSpacing, 0, 0, GetParam().size);
    const auto style = layout.textStyle();
    ASSERT_EQ(content.tables.size(), 1u);
    ASSERT_TRUE(std::any_of(content.paragraphs.begin(), content.paragraphs.end(),
        [](const auto& paragraph) { return paragraph.indentShare > 0.39; }))
        << "the sheet indents the cells";
    const auto& table = content.tables.front();
    ASSERT_GT(table.rows.size(), 250u);
    const std::vector<std::pair<size_t, size_t>> measured { { table.rows.front().start, table.rows.back().end } };
    const companion::tablerows::TextRowBound bound(content, style, layout.pageSize, measured);
    ASSERT_TRUE(bound.boundsRowsOf(0));
    const auto columns = companion::tableColumns(table, bound.widthOf(0), style);
    const companion::PageTextRanges ranges(content, content.tables.size(), style);
    const double pageHeight = layout.pageSize.height - style.insets.top - style.insets.bottom;
    size_t bounded = 0, shortRows = 0, knownShort = 0;
    for (const auto& row : table.rows) {
        auto alone = ranges.forRange(row.start, row.end, extracted.text);
        alone.repeatedHeaders.clear();
        companion::PageTextLayout laid(
            extracted.text.substr(row.start, row.end - row.start), { layout.pageSize.width, 1e9 }, std::move(alone));
        const auto boxes = laid.tableRows();
        ASSERT_EQ(boxes.size(), 1u);
        const double height = boxes.front().contentBottom - boxes.front().startY;
        const auto most = bound.heightOf(row, 0, columns, extracted.text);
        if (!most)
            continue;
        ++bounded;
        EXPECT_GE(*most + 1e-6, height) << "row at " << row.start << ": "
                                         << extracted.text.substr(row.start, row.end - row.start);
        if (height <= pageHeight / 2) {
            ++shortRows;
            knownShort += *most <= pageHeight * 2 / 3 ? 1 : 0;
        }
    }
    EXPECT_EQ(bounded, table.rows.size()) << "every row is plain words";
    EXPECT_EQ(knownShort, shortRows) << "a row of a few lines is known shorter than a page by its text alone";
}

INSTANTIATE_TEST_SUITE_P(Tables, RowsBoundedByText,
    testing::Values(Page { "Phone", { 400, 640 }, 0, 0 }, Page { "SmallLargeLetters", { 320, 480 }, 5, 3 },
        Page { "TabletSmallLetters", { 900, 1200 }, 1, 1 }, Page { "Narrow", { 180, 420 }, 0, 0 }),
    [](const testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

} // namespace tablecuttest
