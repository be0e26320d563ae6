// A chapter's first pages cut from its first part, before the chapter is read whole, are the
// pages its whole cut starts with, their places the same; and the chapter read on from its
// parts is the chapter read whole. Compared on every flowing chapter of the sample and test
// books and on chapters holding each kind of record, in several layouts, the parts asked for
// far smaller than the reader asks so that every chapter is read in many steps.

#include "companion/books/BookLoader.h"
#include "companion/renderer/ChapterFirstPages.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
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

} // namespace
