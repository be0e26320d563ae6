// Lists and tables in a flowing chapter: list items' markers (read beside the text, drawn by
// the page, never part of the text) and tables' rows set side by side, in the layout, in the
// pages cut and on the painted page.

#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/PageTextGrid.h"
#include "companion/renderer/PageTextLayout.h"
#include "companion/renderer/ReflowPagination.h"
#include "companion/renderer/TextFaces.h"

#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "companion/MiniEpub.h"
#include "companion/renderer/ChapterContentOf.h"
#include "companion/renderer/TestPictures.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Strings.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;
using MarkerStyle = lectoro::EPUBListMarkerStyle;

// The markers of a chapter as their text, in order ("•", "◦", "▪" for the shapes; "+" after
// an inside one).
std::vector<std::string> markersOf(const companion::XhtmlText& extracted)
{
    std::vector<std::string> shown;
    for (const auto& marker : extracted.listMarkers) {
        std::string text = companion::listMarkerText(marker);
        if (text.empty())
            text = marker.style == MarkerStyle::Disc ? "•" : marker.style == MarkerStyle::Circle ? "◦" : "▪";
        shown.push_back(text + (marker.inside ? "+" : ""));
    }
    return shown;
}

TEST(ListMarkers, ItemsAreNumberedAndMarkedAsABrowserDoesWithoutTouchingTheText)
{
    struct Case {
        const char* name;
        std::string markup;
        std::string head;
        std::vector<std::string> markers;
    };
    const Case cases[] = {
        { "a ul's discs", "<ul><li>a</li><li>b</li></ul>", {}, { "•", "•" } },
        { "an ol's figures", "<ol><li>a</li><li>b</li><li>c</li></ol>", {}, { "1.", "2.", "3." } },
        { "start", R"(<ol start="5"><li>a</li><li>b</li></ol>)", {}, { "5.", "6." } },
        { "an item's value, the next going on from it", R"(<ol><li>a</li><li value="10">b</li><li>c</li></ol>)", {},
            { "1.", "10.", "11." } },
        { "reversed counts down from the number of items", R"(<ol reversed="reversed"><li>a</li><li>b</li><li>c</li></ol>)", {},
            { "3.", "2.", "1." } },
        { "reversed from a start", R"(<ol reversed="" start="10"><li>a</li><li>b</li></ol>)", {}, { "10.", "9." } },
        { "type attributes", R"(<ol type="a"><li>a</li><li>b</li></ol><ol type="I"><li>c</li><li>d</li></ol>)", {},
            { "a.", "b.", "I.", "II." } },
        { "nested lists: circles, then squares",
            "<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li></ul><ol><li>d<ul><li>e</li></ul></li></ol>", {},
            { "•", "◦", "▪", "1.", "◦" } },
        { "list-style: none draws nothing", "<ol class=\"toc\"><li>a</li><li>b</li></ol>", "<style>.toc { list-style: none }</style>",
            {} },
        { "list-style-type from the sheet, inherited by the items",
            "<ol class=\"r\"><li>a</li><li>b</li><li>c</li><li>d</li></ol><ul><li class=\"al\">e</li></ul>",
            "<style>.r { list-style-type: upper-roman } li.al { list-style-type: lower-alpha }</style>",
            { "I.", "II.", "III.", "IV.", "a." } },
        { "counting systems by their names",
            R"(<ol style="list-style-type: lower-greek"><li>a</li><li>b</li></ol><ol style="list-style: armenian" start="3"><li>c</li></ol>)"
            R"(<ol style="list-style-type: hebrew"><li>d</li></ol><ol style="list-style-type: lower-latin" start="27"><li>e</li></ol>)"
            R"(<ol style="list-style-type: cjk-ideographic" start="11"><li>f</li></ol><ol style="list-style-type: decimal-leading-zero"><li>g</li></ol>)",
            {}, { "α.", "β.", "Գ.", "א.", "aa.", "十一、", "01." } },
        { "inside, by the shorthand and by the longhand",
            R"(<ul style="list-style: square inside"><li>a</li></ul><ol style="list-style-position: inside"><li>b</li></ol>)", {},
            { "▪+", "1.+" } },
        { "an item shown as a block is no item and counts not",
            R"(<ol><li style="display: block">a</li><li>b</li></ol>)", {}, { "1." } },
        { "an empty item shows no marker but counts", "<ol><li></li><li>b</li></ol>", {}, { "2." } },
        { "an item opening with a list shows the inner list's marker", "<ol><li><ul><li>a</li></ul>b</li></ol>", {}, { "◦" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto extracted = companion::extractXhtmlText(xhtmlChapter(testCase.markup, testCase.head));
        EXPECT_EQ(markersOf(extracted), testCase.markers);
        // The text is the items' text alone, as before lists drew markers; each marker stands
        // at its item's first character.
        std::string plain = testCase.markup;
        for (const char* tag : { "<ul", "</ul>", "<ol", "</ol>", "<li", "</li>" })
            plain = base::replaceAll(plain, tag, std::string(tag).back() == '>' ? "</div>" : "<div");
        EXPECT_EQ(extracted.text, companion::extractXhtmlText(xhtmlChapter(plain, testCase.head)).text);
        for (const auto& marker : extracted.listMarkers) {
            ASSERT_LT(marker.start, extracted.text.size());
            EXPECT_TRUE(marker.start == 0 || extracted.text[marker.start - 1] == '\n');
        }
    }
}

TEST(ListMarkers, NumbersAreWrittenInTheirStyle)
{
    struct Case {
        MarkerStyle style;
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        { MarkerStyle::Decimal, 12, "12." },
        { MarkerStyle::Decimal, -3, "-3." },
        { MarkerStyle::LowerAlpha, 1, "a." },
        { MarkerStyle::LowerAlpha, 28, "ab." },
        { MarkerStyle::UpperAlpha, 26, "Z." },
        { MarkerStyle::UpperAlpha, 0, "0." },
        { MarkerStyle::LowerRoman, 4, "iv." },
        { MarkerStyle::UpperRoman, 1994, "MCMXCIV." },
        { MarkerStyle::UpperRoman, 4000, "4000." },
        { MarkerStyle::Disc, 3, "" },
        { MarkerStyle::DecimalLeadingZero, 7, "07." },
        { MarkerStyle::DecimalLeadingZero, 123, "123." },
        { MarkerStyle::DecimalLeadingZero, -4, "-4." },
        { MarkerStyle::LowerGreek, 1, "α." },
        { MarkerStyle::LowerGreek, 24, "ω." },
        { MarkerStyle::LowerGreek, 25, "αα." },
        { MarkerStyle::LowerGreek, 0, "0." },
        { MarkerStyle::UpperArmenian, 1, "Ա." },
        { MarkerStyle::UpperArmenian, 1994, "ՌՋՂԴ." },
        { MarkerStyle::LowerArmenian, 9999, "քջղթ." },
        { MarkerStyle::UpperArmenian, 10000, "10000." },
        { MarkerStyle::Georgian, 19, "ით." },
        { MarkerStyle::Georgian, 19999, "ჵჰშჟთ." },
        { MarkerStyle::Georgian, 20000, "20000." },
        { MarkerStyle::Georgian, 0, "0." },
        // Hebrew: 15 is 9 + 6, a thousand takes a geresh.
        { MarkerStyle::Hebrew, 2, "ב." },
        { MarkerStyle::Hebrew, 15, "טו." },
        { MarkerStyle::Hebrew, 115, "קטו." },
        { MarkerStyle::Hebrew, 1001, "א׳א." },
        { MarkerStyle::Hebrew, 11000, "11000." },
        { MarkerStyle::CjkDecimal, 2024, "二〇二四、" },
        { MarkerStyle::CjkDecimal, -1, "-1." },
        { MarkerStyle::CjkIdeographic, 0, "零、" },
        { MarkerStyle::CjkIdeographic, 10, "十、" },
        { MarkerStyle::CjkIdeographic, 15, "十五、" },
        { MarkerStyle::CjkIdeographic, 110, "一百一十、" },
        { MarkerStyle::CjkIdeographic, 1001, "一千零一、" },
        { MarkerStyle::CjkIdeographic, 9999, "九千九百九十九、" },
        { MarkerStyle::CjkIdeographic, -30, "負三十、" },
        { MarkerStyle::CjkIdeographic, 10000, "10000." },
        { MarkerStyle::Hiragana, 1, "あ、" },
        { MarkerStyle::Hiragana, 49, "ああ、" },
        { MarkerStyle::Katakana, 48, "ン、" },
        { MarkerStyle::HiraganaIroha, 3, "は、" },
        { MarkerStyle::KatakanaIroha, 47, "ス、" },
        { MarkerStyle::ArabicIndic, 12, "١٢." },
        { MarkerStyle::Devanagari, -5, "-५." },
        { MarkerStyle::Persian, 30, "۳۰." },
        { MarkerStyle::Thai, 9, "๙." },
    };
    for (const auto& testCase : cases) {
        lectoro::EPUBListMarker marker;
        marker.style = testCase.style;
        marker.value = testCase.value;
        EXPECT_EQ(companion::listMarkerText(marker), testCase.text) << testCase.value;
    }
}

// Each page's lines lie inside its margins, and the first page that would take more text
// could not: its next page's text set under it runs past the bottom margin. So the pages cut
// hold exactly what their layouts set.
void expectPagesHoldTheirLayouts(const std::string& text, const lectoro::EPUBChapterContent& content,
    const companion::ReflowLayout& layout, const companion::ChapterPages& pages)
{
    companion::PageTextStyle style = layout.textStyle(content.headings);
    style.emphasis = content.emphasis;
    style.boxes = content.boxes;
    style.listMarkers = content.listMarkers;
    style.tables = content.tables;
    const double bottom = layout.pageSize.height - layout.insets.bottom;
    for (size_t index = 0; index < pages.count(); ++index) {
        SCOPED_TRACE("page " + std::to_string(index));
        auto [start, end] = pages.range(index);
        companion::PageTextLayout page(text.substr(start, end - start), layout.pageSize, style.forRange(start, end, text));
        for (const auto& run : page.runs())
            EXPECT_LE(run.rect.maxY(), bottom + 0.5) << text.substr(start + run.byteStart, run.byteEnd - run.byteStart);
        if (index + 1 == pages.count())
            continue;
        const size_t further = pages.range(index + 1).second;
        companion::PageTextLayout more(text.substr(start, further - start), layout.pageSize, style.forRange(start, further, text));
        bool overflows = false;
        for (const auto& run : more.runs())
            overflows = overflows || (run.byteStart >= end - start && run.rect.maxY() > bottom + 0.5);
        EXPECT_TRUE(overflows) << "the next page's text would have fitted";
    }
}

using companiontest::chapterContentOf;

// The chapter's pages on pages `size` large, each checked to hold what its layout sets.
companion::ChapterPages pagesHoldingTheirLayouts(const companion::XhtmlText& extracted, const ui::Size& size)
{
    const auto content = chapterContentOf(extracted);
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, size);
    auto pages = companion::paginateText(extracted.text, layout, content);
    expectPagesHoldTheirLayouts(extracted.text, content, layout, pages);
    return pages;
}

TEST(ListMarkers, AnOutsideMarkerHangsInTheIndentAndAnInsideOneTakesRoomInTheLine)
{
    auto extracted = companion::extractXhtmlText(xhtmlChapter(
        R"(<p>Before.</p><ol><li>First item</li><li>Second item</li></ol><ul style="list-style-position: inside"><li>Inside item</li></ul>)"));
    ASSERT_EQ(extracted.listMarkers.size(), 3u);
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    companion::PageTextStyle style = layout.textStyle();
    style.boxes = extracted.boxes;
    style.listMarkers = extracted.listMarkers;
    companion::PageTextLayout page(extracted.text, layout.pageSize, style);
    const auto markers = page.listMarkers();
    ASSERT_EQ(markers.size(), 3u);
    auto runAt = [&](const char* words) {
        const size_t at = extracted.text.find(words);
        for (const auto& run : page.runs()) {
            if (run.byteStart == at)
                return run.rect;
        }
        ADD_FAILURE() << words;
        return ui::Rect {};
    };
    const ui::Rect before = runAt("Before."), first = runAt("First"), second = runAt("Second"), inside = runAt("Inside");
    // The items are indented by the list's 40 pixels; the outside markers hang in that room,
    // on their items' lines, right of the column's edge.
    EXPECT_NEAR(first.minX(), before.minX() + 40, 0.01);
    for (size_t index = 0; index < 2; ++index) {
        const ui::Rect& item = index == 0 ? first : second;
        EXPECT_EQ(markers[index].rect.minY(), item.minY());
        EXPECT_LT(markers[index].rect.maxX(), item.minX());
        EXPECT_GE(markers[index].rect.minX(), before.minX());
        EXPECT_GT(markers[index].rect.maxX(), item.minX() - 20) << "beside its item";
    }
    // The inside marker stands where the line starts, the words after it.
    EXPECT_NEAR(markers[2].rect.minX(), before.minX() + 40, 0.01);
    EXPECT_GT(inside.minX(), markers[2].rect.maxX());
    // No marker is a word: the layout's words are the text's.
    EXPECT_EQ(page.wordCount(), 7u);

    // A list read right to left is indented from the right, its markers there.
    auto rightToLeft = companion::extractXhtmlText(xhtmlChapter("<p>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D</p><ol dir=\"rtl\"><li>\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D</li></ol>"));
    style.boxes = rightToLeft.boxes;
    style.listMarkers = rightToLeft.listMarkers;
    companion::PageTextLayout rtlPage(rightToLeft.text, layout.pageSize, style);
    ASSERT_EQ(rtlPage.listMarkers().size(), 1u);
    const auto runs = rtlPage.runs();
    ASSERT_FALSE(runs.empty());
    double itemRight = 0, paragraphRight = 0;
    for (const auto& run : runs)
        (run.byteStart >= rightToLeft.listMarkers.front().start ? itemRight : paragraphRight) = std::max(
            run.byteStart >= rightToLeft.listMarkers.front().start ? itemRight : paragraphRight, run.rect.maxX());
    EXPECT_NEAR(itemRight, paragraphRight - 40, 0.5);
    EXPECT_GT(rtlPage.listMarkers().front().rect.minX(), itemRight);
    EXPECT_LE(rtlPage.listMarkers().front().rect.maxX(), paragraphRight + 0.5);
}

TEST(ListMarkers, PagesCutHoldTheLinesOfLongListsTheirLayoutsSet)
{
    std::string body = R"(<ol style="list-style-position: inside">)";
    for (int item = 0; item < 60; ++item)
        body += "<li>An item of the list whose words wrap over a line or two of the narrow page here</li>";
    body += "</ol><ul>";
    for (int item = 0; item < 40; ++item)
        body += "<li>A bulleted item<ul><li>with one inside it</li></ul></li>";
    body += "</ul>";
    auto extracted = companion::extractXhtmlText(xhtmlChapter(body));
    ASSERT_EQ(extracted.listMarkers.size(), 140u);
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 360, 640 });
    const auto content = chapterContentOf(extracted);
    auto pages = companion::paginateText(extracted.text, layout, content);
    EXPECT_GT(pages.count(), 5u);
    expectPagesHoldTheirLayouts(extracted.text, content, layout, pages);
}

constexpr const char* grid = R"(<table border="1">
  <tr><th>Name</th><th>Notes</th></tr>
  <tr><td>Ash</td><td>A tree of the olive family whose long notes here wrap over several lines of its cell</td></tr>
  <tr><td colspan="2">Spanning both columns</td></tr>
</table><p>After.</p>)";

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

    // The table's own CSS border is its grid's, and it draws no box across the column.
    auto framed = companion::extractXhtmlText(xhtmlChapter(
        R"(<table style="border: 2px solid #00f; width: 100%; margin: 1em"><tr><td style="padding: 4px">a</td></tr></table>)"));
    ASSERT_EQ(framed.tables.size(), 1u);
    EXPECT_EQ(framed.tables.front().border, 2);
    EXPECT_EQ(framed.tables.front().borderColor, 0x0000FFFFu);
    EXPECT_EQ(framed.tables.front().widthPercent, 100);
    EXPECT_TRUE(framed.boxes.empty());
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
    auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 600, 800 });
    companion::PageTextStyle style = layout.textStyle();
    style.tables = extracted.tables;
    companion::PageTextLayout page(extracted.text, layout.pageSize, style);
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

// A table of many rows under a header, over several pages of a small screen.
std::string longHeadedTable(int rows)
{
    std::string body = "<p>Before the table.</p><table border=\"1\"><thead><tr><th>Harbour</th><th>Depth</th></tr></thead><tbody>";
    for (int row = 0; row < rows; ++row)
        body += "<tr><td>Quay " + std::to_string(row) + "</td><td>" + (row % 5 == 0 ? "deep enough for the ferry at any tide" : "shallow")
            + "</td></tr>";
    return body + "</tbody></table><p>After the table.</p>";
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

class ListOwner : public lectoro::RendererViewControllerDelegate {};

std::shared_ptr<companion::BookRenderer> openChapter(const TemporaryFolder& folder,
    std::weak_ptr<lectoro::RendererViewControllerDelegate> owner, const std::string& body)
{
    companiontest::MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter(body) } };
    book.spine = { "one" };
    companiontest::writeMiniEpub(folder.path(), book);
    return companiontest::openOnScreen(folder.path(), std::move(owner));
}

using RGB = std::array<int, 3>;

// The darkest pixel of a rectangle of the painted page.
RGB darkestIn(const companiontest::PaintedSurface& surface, const ui::Rect& rect)
{
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    RGB darkest { 255, 255, 255 };
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            const unsigned char* bytes = data + y * stride + x * 4;
            if (bytes[0] + bytes[1] + bytes[2] < darkest[0] + darkest[1] + darkest[2])
                darkest = { bytes[2], bytes[1], bytes[0] };
        }
    }
    return darkest;
}

TEST(ListMarkers, ThePagePaintsEachMarkerBesideItsItem)
{
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<ListOwner>();
    auto renderer = openChapter(folder, owner,
        R"(<ul><li>Disc item</li></ul><ol start="7"><li>Seventh item</li></ol><ul style="list-style: none"><li>Bare item</li></ul>)");
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    const auto markers = layout.listMarkers();
    ASSERT_EQ(markers.size(), 2u);
    auto surface = companiontest::paintedPage(*renderer, 0);
    for (const auto& marker : markers) {
        const RGB ink = darkestIn(surface, marker.rect);
        EXPECT_LT(ink[0] + ink[1] + ink[2], 200) << "painted at " << marker.rect.minX() << "," << marker.rect.minY();
    }
    // Nothing in the indent of the list drawing none.
    const std::string& text = layout.text();
    const size_t bare = text.find("Bare");
    const ui::Rect bareRect = layout.rectForRange({ static_cast<int64_t>(bare), static_cast<int64_t>(bare + 4) });
    const RGB empty = darkestIn(surface, { { bareRect.minX() - 30, bareRect.minY() }, { 28, bareRect.size.height } });
    EXPECT_GT(empty[0] + empty[1] + empty[2], 700);
    // The selection and search see the items' words only.
    EXPECT_EQ(text.find("7"), std::string::npos);
}

TEST(Tables, AHighlightAcrossTwoCellsLandsOnBoth)
{
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<ListOwner>();
    auto renderer = openChapter(folder, owner,
        R"(<table border="1"><tr><td>Left cell words</td><td>Right cell words</td></tr><tr><td>Under</td><td>it</td></tr></table>)");
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    const std::string& text = layout.text();
    const auto units = [&](size_t byte) { return static_cast<int64_t>(base::utf16Length(std::string_view(text).substr(0, byte))); };
    const size_t from = text.find("cell words"), to = text.find("Right cell") + 10;
    const companion::TextRange range { units(from), units(to) };
    const auto lines = layout.lineRectsForRange(range);
    ASSERT_EQ(lines.size(), 2u) << "one mark in each cell";
    EXPECT_EQ(lines[0].minY(), lines[1].minY());
    EXPECT_LT(lines[0].maxX(), lines[1].minX());
    auto highlight = std::make_shared<lectoro::SDKHighlightVO>();
    highlight->pageIdentifier = "0";
    highlight->startIndex = shown->unitStart + range.start;
    highlight->endIndex = shown->unitStart + range.end;
    highlight->backgroundColor = "#00FF00";
    renderer->drawHighlights({ highlight }, 0);
    for (const auto& line : lines) {
        const RGB under = companiontest::paintedAt(*renderer, 0, { line.minX() + 1, line.minY() + 1 });
        EXPECT_GT(under[1], under[0] + 60) << "green under " << line.minX();
    }
    // The grid's line between the cells is drawn.
    const auto rows = layout.tableRows();
    ASSERT_EQ(rows.size(), 2u);
    const ui::Rect between = rows[1].cells[1];
    const RGB edge = companiontest::paintedAt(*renderer, 0, { between.minX(), between.midY() });
    EXPECT_LT(edge[0] + edge[1] + edge[2], 300);
}

TEST(Tables, ARepeatedHeaderIsPaintedButNeitherFoundNorSelected)
{
    TemporaryFolder folder;
    ui::EnvironmentScope environment;
    auto owner = std::make_shared<ListOwner>();
    auto renderer = openChapter(folder, owner, longHeadedTable(120));
    ASSERT_TRUE(renderer->swipe(companion::RendererSwipe::Next));
    base::RunLoop::main().runUntilIdle();
    auto shown = renderer->shownPageLayout(0);
    ASSERT_TRUE(shown && shown->layout);
    const auto& layout = *shown->layout;
    ASSERT_EQ(layout.repeatedHeaders().size(), 1u);
    const auto& header = *layout.repeatedHeaders().front();
    const auto word = header.rectForRange({ 0, 7 });
    // Ink where the header's word is drawn: the grid's line above it and the word itself.
    const RGB ink = darkestIn(companiontest::paintedPage(*renderer, 0), word);
    EXPECT_LT(ink[0] + ink[1] + ink[2], 200);
    // A touch on it selects the page's own words, never the copy's.
    auto touched = layout.rangeBetweenPoints(word.center(), word.center());
    ASSERT_TRUE(touched);
    EXPECT_EQ(layout.substring(*touched).find("Harbour"), std::string::npos);
    EXPECT_EQ(layout.text().find("Harbour"), std::string::npos);
}

} // namespace
