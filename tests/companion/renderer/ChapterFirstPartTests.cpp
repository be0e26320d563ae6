// A chapter's first pages cut from its first part, before the chapter is read whole, are the
// pages its whole cut starts with, their places the same; and the chapter read on from its
// parts is the chapter read whole. Compared on every flowing chapter of the sample and test
// books and on chapters holding each kind of record, in several layouts, the parts asked for
// far smaller than the reader asks so that every chapter is read in many steps.

#include "companion/books/BookLoader.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlLists.h"
#include "companion/books/XhtmlText.h"
#include "companion/renderer/ChapterFirstPages.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

std::shared_ptr<lectoro::EPUBBookVO> loadEpub(const std::string& folder)
{
    auto book = companion::loadBook(folder);
    return book.ok() ? std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value()) : nullptr;
}

std::vector<companion::ReflowLayout> layouts()
{
    return {
        companion::reflowLayoutFor(0, 0, 0, 0, { 768, 1024 }),
        companion::reflowLayoutFor(4, 3, 3, 0, { 320, 480 }),
        companion::reflowLayoutFor(1, 1, 1, 0, { 1024, 768 }),
    };
}

void expectSameRecords(const lectoro::EPUBChapterContent& read, const lectoro::EPUBChapterContent& whole)
{
    EXPECT_EQ(read.text, whole.text);
    EXPECT_EQ(read.anchors, whole.anchors);
    EXPECT_EQ(read.topLevelBlocks, whole.topLevelBlocks);
    EXPECT_EQ(read.blockStarts, whole.blockStarts);
    EXPECT_EQ(read.headings, whole.headings);
    EXPECT_EQ(read.emphasis, whole.emphasis);
    EXPECT_EQ(read.paragraphs, whole.paragraphs);
    EXPECT_EQ(read.colors, whole.colors);
    EXPECT_EQ(read.boxes, whole.boxes);
    EXPECT_EQ(read.listMarkers, whole.listMarkers);
    EXPECT_EQ(read.tables, whole.tables);
    EXPECT_EQ(read.firstLines, whole.firstLines);
    EXPECT_EQ(read.decorationLooks, whole.decorationLooks);
    EXPECT_EQ(read.floats, whole.floats);
    EXPECT_EQ(read.clears, whole.clears);
    EXPECT_EQ(read.links, whole.links);
    ASSERT_EQ(read.pictures.size(), whole.pictures.size());
    for (size_t index = 0; index < read.pictures.size(); ++index) {
        EXPECT_EQ(read.pictures[index].offset, whole.pictures[index].offset);
        EXPECT_EQ(read.pictures[index].name, whole.pictures[index].name);
        EXPECT_EQ(read.pictures[index].width, whole.pictures[index].width);
        EXPECT_EQ(read.pictures[index].widthPercent, whole.pictures[index].widthPercent);
    }
    EXPECT_EQ(read.pageBackground, whole.pageBackground);
    EXPECT_EQ(read.bodyMargin, whole.bodyMargin);
    EXPECT_EQ(read.notWellFormed, whole.notWellFormed);
    EXPECT_FALSE(read.partial);
}

// Every flowing chapter of the book at `folder`: its pages cut from parts (read afresh in a
// second opening of the book) against the whole chapter's. Counts in `readInSteps` the cuts
// made from a part.
void compareChapters(const std::string& folder, size_t& readInSteps)
{
    auto whole = loadEpub(folder);
    if (!whole)
        return;
    for (size_t index = 0; index < whole->chapters.size(); ++index) {
        const auto& wholeChapter = *whole->chapters[index];
        if (wholeChapter.isFixedLayout())
            continue;
        SCOPED_TRACE(folder + " " + wholeChapter.href);
        const auto content = wholeChapter.content();
        const std::string& text = content->text;
        // Each layout and each step size on a fresh opening, so its parts start small.
        for (const auto& layout : layouts()) {
            const companion::ChapterPages pages = companion::paginateText(text, layout, *content);
            for (const size_t firstBytes : { size_t { 64 }, size_t { 900 } }) {
                auto parts = loadEpub(folder);
                const auto& chapter = *parts->chapters[index];
                for (const size_t offset : { size_t { 0 }, text.size() / 3 }) {
                    const companion::PagesWanted wanted { offset, 2, 2, 256 };
                    auto cut = companion::firstPagesOfPart(chapter, layout, wanted, firstBytes);
                    ASSERT_TRUE(cut);
                    const auto part = chapter.contentSoFar();
                    readInSteps += part->partial ? 1 : 0;
                    ASSERT_LE(part->text.size(), text.size());
                    EXPECT_EQ(text.compare(0, part->text.size(), part->text), 0);
                    ASSERT_LE(cut->count(), pages.count());
                    for (size_t page = 0; page < cut->count(); ++page) {
                        ASSERT_EQ(cut->range(page), pages.range(page)) << "page " << page;
                        EXPECT_EQ(companion::positionOfOffset(chapter, cut->range(page).first),
                            companion::positionOfOffset(wholeChapter, pages.range(page).first));
                    }
                    EXPECT_EQ(cut->complete(), pages.count() == cut->count() && !part->partial);
                }
                EXPECT_EQ(companion::screenPositions(chapter), companion::screenPositions(wholeChapter));
                // Its places are the whole chapter's before it is read whole, and reading it on
                // from its parts reads what one reading does.
                for (const auto& position : companion::chapterPositions(wholeChapter))
                    EXPECT_EQ(companion::offsetOfPosition(chapter, position),
                        companion::offsetOfPosition(wholeChapter, position));
                expectSameRecords(*chapter.content(), *content);
            }
        }
    }
}

TEST(ChapterFirstPart, EveryChapterOfTheSampleAndTestBooksCutsFromItsPartsAsWhole)
{
    size_t readInSteps = 0;
    for (const std::string& root :
        { std::string(LECTORO_SAMPLES_DIR) + "/books", std::string(LECTORO_SOURCE_DIR) + "/tests/books" }) {
        for (const auto& book : std::filesystem::directory_iterator(root))
            compareChapters(book.path().string(), readInSteps);
    }
    // The comparison is worth as much as the chapters it read in parts.
    EXPECT_GT(readInSteps, 20u);
}

// Chapters of the records a part may cut through: boxes round many paragraphs, lists, tables,
// links, floats, headings, preformatted lines, first lines and letters, page breaks, an
// unclosed inline run, and markup read as HTML.
TEST(ChapterFirstPart, ChaptersOfEveryRecordCutFromTheirPartsAsWhole)
{
    std::string prose;
    for (int sentence = 0; sentence < 12; ++sentence)
        prose += "Words set one after another until the line is full and the next begins. ";
    const std::string sheet
        = "<style>div.box{border:2px solid #333;padding:1em;margin:1em;background:#eef}"
          "p.first::first-line{font-weight:bold}p.drop::first-letter{float:left;font-size:3em}"
          "h2{page-break-before:always}em{color:#a00}img.f{float:right;width:40%}</style>";
    std::string body;
    for (int block = 0; block < 6; ++block) {
        body += "<h2 id=\"s" + std::to_string(block) + "\">Section " + std::to_string(block) + "</h2>";
        body += "<div class=\"box\"><p class=\"first\">" + prose + "</p><p class=\"drop\">" + prose + "<em>"
            + prose + "</em></p><p><a href=\"#s1\">" + prose + "</a></p></div>";
        body += "<ol><li>" + prose + "</li><li><ul><li>" + prose + "</li></ul></li></ol>";
        body += "<table border=\"1\"><tr><th>n</th><th>note</th></tr><tr><td>1</td><td>" + prose
            + "</td></tr><tr><td>2</td><td>" + prose + "</td></tr></table>";
        body += "<pre>line one\n    line two\n\n\tline four</pre><p>" + prose + "</p>";
    }
    std::string unclosed = "<p>";
    for (int element = 0; element < 3000; ++element)
        unclosed += element % 2 ? "<b>w " : "<i>word ";
    std::string html = "<html><body>";
    for (int block = 0; block < 40; ++block)
        html += "<p>" + prose + "<br>more &nbsp; words<div>" + prose;
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "a", "a.xhtml", "application/xhtml+xml", xhtmlChapter(body, sheet) },
        { "b", "b.xhtml", "application/xhtml+xml", xhtmlChapter(unclosed + "</p>") },
        { "c", "c.xhtml", "application/xhtml+xml", html } };
    book.spine = { "a", "b", "c" };
    companiontest::writeMiniEpub(folder.path(), book);
    size_t readInSteps = 0;
    compareChapters(folder.path().string(), readInSteps);
    EXPECT_GT(readInSteps, 10u);
}

// A table of `rows` body rows under a header row, in two sections, its cells' words as the
// row asks (`wordOf(row)` in the second column): in the first section a note spanning two
// rows every 50th row, in the second a note spanning all its rows from its first.
std::string longTableOf(size_t rows, const std::function<std::string(size_t)>& wordOf)
{
    std::string table = "<table border=\"1\"><thead><tr><th>Row</th><th>Word</th><th>Note</th></tr></thead><tbody>";
    for (size_t row = 1; row <= rows; ++row) {
        if (row == rows / 2)
            table += "</tbody><tbody>";
        table += "<tr><td>" + std::to_string(row) + "</td><td>" + wordOf(row) + "</td>";
        if (row == rows / 2)
            table += "<td rowspan=\"0\">the rest</td>";
        else if (row < rows / 2 && row % 50 == 0)
            table += "<td rowspan=\"2\">a note over two rows, long enough to wrap in its cell</td>";
        else if (row < rows / 2 && row % 50 != 1)
            table += "<td>note " + std::to_string(row % 7) + "</td>";
        table += "</tr>\n";
    }
    return table + "</tbody></table>";
}

// A chapter that is one long table (the second: the book's opening reads its first one well
// past a table this long): its first part stops between the table's rows, and the first pages
// cut from it (their repeated header rows, their spanning cells) are the whole's.
TEST(ChapterFirstPart, ALongTableCutsFromItsPartsAsWhole)
{
    const std::string table = longTableOf(3 * companion::settledTableRows, [](size_t row) {
        return row % 9 == 0 ? "somewhat longer words here" : "w" + std::to_string(row % 13);
    });
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "a", "a.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Before the ledger.</p>") },
        { "b", "b.xhtml", "application/xhtml+xml",
            xhtmlChapter("<h1>Ledger</h1><p>Row by row.</p>" + table, "<style>td,th{padding:2px}</style>") } };
    book.spine = { "a", "b" };
    companiontest::writeMiniEpub(folder.path(), book);
    size_t readInSteps = 0;
    compareChapters(folder.path().string(), readInSteps);
    EXPECT_GT(readInSteps, 6u);
}

// A long table's columns are those its first rows ask for, in a reading in steps as in one
// reading whole, however wide the words of its later rows; a shorter table's are all its rows'.
TEST(ChapterFirstPart, ALongTablesFirstRowsSettleItsColumns)
{
    const std::string wide = "Incomprehensibilities";
    const auto wideLast = [&](size_t rows) {
        return [&wide, rows](size_t row) { return row == rows ? wide : std::string("w") + std::to_string(row % 13); };
    };
    const auto tableOf = [](const companion::XhtmlText& read) {
        EXPECT_EQ(read.tables.size(), 1u);
        return read.tables.empty() ? lectoro::EPUBTable {} : read.tables.front();
    };
    const size_t settled = companion::settledTableRows;
    // The header row and the body rows up to the wide word's.
    for (const size_t rows : { settled - 1, settled, 4 * settled }) {
        SCOPED_TRACE(rows);
        const std::string chapter = xhtmlChapter(longTableOf(rows, wideLast(rows)));
        const auto whole = tableOf(companion::extractXhtmlText(chapter));
        ASSERT_EQ(whole.columnWords.size(), 3u);
        EXPECT_EQ(whole.columnWords[1].find(wide) != std::string::npos, rows + 1 <= settled) << whole.columnWords[1];
        // The rows' numbers (three digits in the first rows) have room for two digits more
        // where later rows may grow past them.
        size_t longestNumber = 0;
        std::istringstream numbers(whole.columnWords[0]);
        for (std::string word; numbers >> word;) {
            if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
                longestNumber = std::max(longestNumber, word.size());
        }
        EXPECT_EQ(longestNumber, rows + 1 <= settled ? 3u : 5u) << whole.columnWords[0];
        ASSERT_EQ(whole.rows.size(), rows + 1);
        EXPECT_TRUE(whole.rows.front().header);
        EXPECT_TRUE(whole.rows.front().first);
        EXPECT_TRUE(whole.rows.back().last);
        EXPECT_EQ(std::count_if(whole.rows.begin(), whole.rows.end(), [](const auto& row) { return row.header; }), 1);
        // The cell spanning the second section's rows reaches to its end, and no further.
        const auto& spanning = whole.rows[rows / 2];
        ASSERT_EQ(spanning.cells.size(), 3u);
        EXPECT_EQ(spanning.cells[2].rows, rows + 1 - rows / 2);
        EXPECT_EQ(whole.rows[50].cells[2].rows, 2u);

        // In steps: the reading stops inside a table longer than the settling rows only.
        companion::XhtmlChapterReading reading(chapter, {});
        const auto part = reading.readAsFarAs(1);
        ASSERT_EQ(reading.done(), rows + 1 <= settled);
        if (reading.done())
            continue;
        const auto partTable = tableOf(part);
        EXPECT_EQ(partTable.columnWords, whole.columnWords);
        EXPECT_EQ(partTable.columnLines, whole.columnLines);
        EXPECT_EQ(partTable.columnWidths, whole.columnWidths);
        ASSERT_GT(partTable.rows.size(), settled);
        ASSERT_LE(partTable.rows.size(), whole.rows.size());
        EXPECT_FALSE(partTable.rows.back().last);
        EXPECT_EQ(partTable.rows.back().end, whole.rows[partTable.rows.size() - 1].end);
        // Its rows are the whole's, but for spans down a section still being read, which reach
        // past the part in both.
        const size_t lastRead = partTable.rows.back().index;
        for (size_t index = 0; index < partTable.rows.size(); ++index) {
            auto row = partTable.rows[index];
            // A part holding the table's every row cannot tell its last is the table's.
            row.last = whole.rows[index].last;
            for (size_t cell = 0; cell < row.cells.size() && cell < whole.rows[index].cells.size(); ++cell) {
                const size_t reach = row.index + whole.rows[index].cells[cell].rows - 1;
                if (row.cells[cell].rows != whole.rows[index].cells[cell].rows && reach >= lastRead
                    && row.index + row.cells[cell].rows - 1u >= lastRead)
                    row.cells[cell].rows = whole.rows[index].cells[cell].rows;
            }
            EXPECT_EQ(row, whole.rows[index]) << "row " << index;
        }
        EXPECT_EQ(tableOf(reading.finish()), whole);
    }
}

// A cell of many screens of prose (`bytes` of it, in paragraphs of counted words).
std::string longCellOf(size_t bytes)
{
    std::string cell;
    for (size_t word = 0; cell.size() < bytes; ++word)
        cell += (word % 150 == 0 ? (word ? "</p><p>" : "<p>") : " ") + std::string("word") + std::to_string(word);
    return cell + "</p>";
}

// A table whose first row's cell holds many screens is read as far as the first screens ask,
// not whole: the part stops inside the cell, the row so far its table's one row, ending with
// the text. Its pages (the row set one cell under another, as in the whole, whatever the
// later rows make of the columns) are the whole's. So are those of a long cell past a long
// table's settled rows. One in a later row of a short table is read whole, as before.
TEST(ChapterFirstPart, ALongCellCutsFromItsPartsAsWhole)
{
    const std::string wide = "<tr><td rowspan=\"2\">Incomprehensibilities</td><td>a later row</td></tr><tr><td>under</td></tr>";
    const std::string firstRow
        = "<h1>Notes</h1><table border=\"1\"><tr><td>Notes</td><td>" + longCellOf(170 * 1024) + "</td></tr>" + wide + "</table>";
    const std::string settled = longTableOf(companion::settledTableRows + 40, [](size_t row) { return "w" + std::to_string(row); });
    const std::string pastSettled = settled.substr(0, settled.size() - std::string("</tbody></table>").size())
        + "<tr><td>long</td><td>" + longCellOf(160 * 1024) + "</td><td>x</td></tr></tbody></table>";
    const std::string laterRow
        = "<table><tr><td>a</td><td>b</td></tr><tr><td>Notes</td><td>" + longCellOf(140 * 1024) + "</td></tr></table>";
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "a", "a.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Before the notes.</p>") },
        { "b", "b.xhtml", "application/xhtml+xml", xhtmlChapter(firstRow + "<p>After the notes.</p>") },
        { "c", "c.xhtml", "application/xhtml+xml", xhtmlChapter(pastSettled) } };
    book.spine = { "a", "b", "c" };
    companiontest::writeMiniEpub(folder.path(), book);
    size_t readInSteps = 0;
    compareChapters(folder.path().string(), readInSteps);
    EXPECT_GT(readInSteps, 6u);

    for (const auto& chapter : { firstRow, pastSettled }) {
        const auto whole = companion::extractXhtmlText(xhtmlChapter(chapter));
        ASSERT_EQ(whole.tables.size(), 1u);
        companion::XhtmlChapterReading reading(xhtmlChapter(chapter), {});
        const auto part = reading.readAsFarAs(64 * 1024);
        ASSERT_FALSE(reading.done());
        ASSERT_EQ(part.tables.size(), 1u);
        const auto& rows = part.tables.front().rows;
        ASSERT_FALSE(rows.empty());
        const auto& open = rows.back();
        const auto& wholeRow = whole.tables.front().rows[rows.size() - 1];
        EXPECT_EQ(open.start, wholeRow.start);
        EXPECT_EQ(open.end, part.text.size());
        EXPECT_LT(open.end, wholeRow.end) << "the part stops inside the cell";
        EXPECT_GE(open.end - open.cells.back().start, companion::pausedCellBytes);
        EXPECT_LT(open.end - open.cells.back().start, companion::pausedCellBytes + 4096);
        EXPECT_EQ(reading.finish().tables, whole.tables);
    }
    // Read whole: a cell of a row after the first of a table whose columns are not settled.
    companion::XhtmlChapterReading reading(xhtmlChapter(laterRow), {});
    reading.readAsFarAs(64 * 1024);
    EXPECT_TRUE(reading.done());
}

// Turning page by page past a long chapter's first pages before its whole is cut asks for
// twice the pages each time it passes those cut: each such cut, from a longer part (read from
// the file's head while it is short), is the whole cut's, never of the whole. The chapter is
// tables every few paragraphs, their header rows drawn again over pages starting in their
// bodies, one table inside another's cell.
TEST(ChapterFirstPart, TurningPastTheFirstPagesCutsLongerPartsAsWhole)
{
    std::string body;
    for (size_t block = 0; body.size() < 700 * 1024; ++block) {
        body += "<p>Paragraph " + std::to_string(block)
            + " runs on over a line or two of the page, <em>some of it leaning</em>, until it ends.</p>\n";
        if (block % 3 != 2)
            continue;
        body += "<table border=\"1\"><thead><tr><th>n</th><th>what</th></tr></thead><tbody>";
        for (size_t row = 0; row < (block % 30 == 2 ? 60u : 4u); ++row) {
            body += "<tr><td>" + std::to_string(block * 100 + row) + "</td><td>";
            if (block % 90 == 8 && row == 1)
                body += "<table border=\"1\"><thead><tr><th>inner</th></tr></thead><tbody><tr><td>a</td></tr>"
                        "<tr><td>b</td></tr></tbody></table>";
            else
                body += "a cell of a few words";
            body += "</td></tr>";
        }
        body += "</tbody></table>\n";
    }
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "a", "a.xhtml", "application/xhtml+xml",
                       xhtmlChapter(body, "<style>td,th{padding:2px}th{background:#cde}</style>") },
        { "b", "b.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The next chapter.</p>") } };
    book.spine = { "a", "b" };
    companiontest::writeMiniEpub(folder.path(), book);
    const size_t fileSize = static_cast<size_t>(std::filesystem::file_size(folder.path() / "OEBPS/a.xhtml"));

    auto whole = loadEpub(folder.path().string());
    ASSERT_TRUE(whole);
    const auto& wholeChapter = *whole->chapters.at(0);
    const auto content = wholeChapter.content();
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 768, 1024 });
    const auto pages = companion::paginateText(content->text, layout, *content);

    auto opened = companion::loadBook(folder.path().string());
    ASSERT_TRUE(opened.ok());
    auto parts = std::dynamic_pointer_cast<companion::EpubBook>(opened.value());
    ASSERT_TRUE(parts);
    const auto& chapter = *parts->chapters.at(0);
    size_t lastPartSize = 0;
    for (size_t wanted = 3; wanted <= 96; wanted *= 2) {
        SCOPED_TRACE(wanted);
        auto cut = companion::firstPagesOfPart(chapter, layout, companion::PagesWanted { 0, wanted });
        ASSERT_TRUE(cut);
        const auto part = chapter.contentSoFar();
        ASSERT_TRUE(part->partial);
        EXPECT_GE(part->text.size(), lastPartSize);
        lastPartSize = part->text.size();
        // A part much shorter than the file (its next, twice as long, held by a head of at
        // most half the file) is read from a head of it; a longer one from the whole file in
        // steps, still not styled whole.
        if (part->text.size() * 16 < fileSize)
            EXPECT_LT(parts->counters().bytesRead, fileSize) << "the whole file was read";
        ASSERT_GE(cut->count(), wanted);
        ASSERT_LT(cut->count(), pages.count());
        for (size_t page = 0; page < cut->count(); ++page) {
            ASSERT_EQ(cut->range(page), pages.range(page)) << "page " << page;
            EXPECT_EQ(companion::positionOfOffset(chapter, cut->range(page).first),
                companion::positionOfOffset(wholeChapter, pages.range(page).first));
        }
    }
    EXPECT_GT(lastPartSize, 64u * 1024) << "the turns read on past the first part";
}

// Longer parts asked while another thread reads the chapter whole (the book's measuring, the
// worker finishing its pages) are answered by the parts that reading passes, or by a longer
// head, or by the whole: whichever comes, its pages are the whole's. A chapter read in steps
// from its whole file (a rule counting from the end) and one read from its head.
TEST(ChapterFirstPart, PartsAskedWhileTheWholeIsReadCutAsWhole)
{
    std::string body;
    for (size_t paragraph = 0; body.size() < 700 * 1024; ++paragraph)
        body += "<p>Paragraph " + std::to_string(paragraph) + " runs on over a line or two, <em>some of it leaning</em>.</p>\n";
    struct Case {
        const char* name;
        std::string sheet;
    };
    const Case cases[] = { { "from the whole file", "<style>p:last-child{color:#0a0}</style>" },
        { "from the head", "<style>em{color:#a00}</style>" } };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        companiontest::MiniEpub book;
        book.items = { { "a", "a.xhtml", "application/xhtml+xml", xhtmlChapter(body, testCase.sheet) },
            { "b", "b.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The next chapter.</p>") } };
        book.spine = { "a", "b" };
        companiontest::writeMiniEpub(folder.path(), book);
        const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 768, 1024 });
        auto whole = loadEpub(folder.path().string());
        ASSERT_TRUE(whole);
        const auto content = whole->chapters.at(0)->content();
        const auto pages = companion::paginateText(content->text, layout, *content);

        auto parts = loadEpub(folder.path().string());
        const auto& chapter = *parts->chapters.at(0);
        ASSERT_TRUE(companion::firstPagesOfPart(chapter, layout, { 0, 3 }));
        std::thread reader([&chapter] { chapter.content(); });
        for (size_t wanted = 6; wanted <= 384; wanted *= 2) {
            auto cut = companion::firstPagesOfPart(chapter, layout, { 0, wanted });
            ASSERT_TRUE(cut);
            ASSERT_LE(cut->count(), pages.count());
            for (size_t page = 0; page < cut->count(); ++page)
                ASSERT_EQ(cut->range(page), pages.range(page)) << wanted << " pages wanted, page " << page;
        }
        reader.join();
        expectSameRecords(*chapter.content(), *content);
    }
}

// A chapter of one long table reports its screen's positions from its first part, as the
// whole chapter does, the table going on past it: the blocks starting in its screen's text,
// not the paragraph after the table; a chapter of short paragraphs its first eight.
TEST(ChapterFirstPart, AOneTableChaptersScreenPositionsComeFromItsPart)
{
    const std::string table = longTableOf(4000, [](size_t row) { return "w" + std::to_string(row % 13); });
    std::string paragraphs;
    for (int block = 0; block < 12; ++block)
        paragraphs += "<p>Paragraph " + std::to_string(block) + ".</p>";
    TemporaryFolder folder;
    companiontest::MiniEpub book;
    book.items = { { "a", "a.xhtml", "application/xhtml+xml",
                       xhtmlChapter("<h1>Ledger</h1><p>Row by row.</p>" + table + "<p>After the ledger.</p>") },
        { "b", "b.xhtml", "application/xhtml+xml", xhtmlChapter(paragraphs) } };
    book.spine = { "a", "b" };
    companiontest::writeMiniEpub(folder.path(), book);
    auto whole = loadEpub(folder.path().string());
    auto parts = loadEpub(folder.path().string());
    ASSERT_TRUE(whole && parts);
    struct Case {
        size_t chapter;
        size_t positions;
    };
    for (const auto [index, positions] : { Case { 0, 3 }, Case { 1, companion::positionsPerScreen } }) {
        SCOPED_TRACE(index);
        const auto& chapter = *parts->chapters[index];
        const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 768, 1024 });
        ASSERT_TRUE(companion::firstPagesOfPart(chapter, layout, { 0, 1, 2 }));
        const auto onScreen = companion::screenPositions(chapter);
        EXPECT_EQ(onScreen, companion::screenPositions(*whole->chapters[index]));
        ASSERT_EQ(onScreen.size(), positions);
        EXPECT_EQ(onScreen.back(), companion::chapterPositions(*whole->chapters[index])[positions - 1]);
        if (index == 0) {
            EXPECT_TRUE(chapter.contentSoFar()->partial) << "the table was read to its end";
            EXPECT_EQ(whole->chapters[index]->content()->topLevelBlocks, 4u);
        }
    }
}

} // namespace
