// A long chapter's first part read from the head of its file alone: its first pages are the
// whole chapter's, the bytes read for them are the head's, and where only the whole file can
// tell what the head means (a rule counting from the end, a reversed list, a drawing, a page
// of its own size, markup after the body) the part is read from the whole.

#include "companion/books/BookLoader.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/renderer/ChapterFirstPages.h"
#include "companion/renderer/ChapterPositions.h"
#include "companion/renderer/ReflowPagination.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::xhtmlChapter;

// About `bytes` of prose under headings, in boxes, with emphasis, links and list items.
std::string longStyledBody(size_t bytes)
{
    std::string body = "<h1 id=\"top\">A long chapter</h1>";
    for (int paragraph = 0; body.size() < bytes; ++paragraph) {
        if (paragraph % 30 == 0)
            body += "<h2 id=\"s" + std::to_string(paragraph) + "\">Section " + std::to_string(paragraph / 30) + "</h2>";
        if (paragraph % 45 == 7)
            body += "<div class=\"box\"><p class=\"note\">A note in a box, framed and shaded, on paragraph "
                + std::to_string(paragraph) + ".</p></div>";
        if (paragraph % 60 == 11)
            body += "<ul><li>One item of a list</li><li>and <a href=\"#top\">another</a> after it</li></ul>";
        body += "<p title=\"p" + std::to_string(paragraph) + "\">Paragraph " + std::to_string(paragraph)
            + " runs on over a few lines of the page, <em>some words leaning</em>, &amp; a <b>few standing out</b>,"
              " until it ends.</p>\n";
    }
    return body;
}

const std::string styledSheet = "<style>div.box{border:2px solid #333;padding:1em;background:#eef}"
                                "p.note::first-line{font-weight:bold}h2+p{font-size:120%}p[title$=\"7\"]{color:#a00}"
                                "p:first-child{margin-top:0}li:nth-child(2n){color:#00a}</style>";

std::shared_ptr<companion::EpubBook> loadEpubBook(const std::string& folder)
{
    auto book = companion::loadBook(folder);
    return book.ok() ? std::dynamic_pointer_cast<companion::EpubBook>(book.value()) : nullptr;
}

size_t chapterFileSize(const TemporaryFolder& folder)
{
    return static_cast<size_t>(std::filesystem::file_size(folder.path() / "OEBPS/a.xhtml"));
}

void writeOneChapterBook(const TemporaryFolder& folder, const std::string& chapter)
{
    companiontest::MiniEpub book;
    book.items = { { "a", "a.xhtml", "application/xhtml+xml", chapter },
        { "b", "b.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The next chapter.</p>") } };
    book.spine = { "a", "b" };
    companiontest::writeMiniEpub(folder.path(), book);
}

// The first pages cut from the part, in several layouts, against the whole chapter's; and the
// bytes of the chapter file read before the whole is asked for (its head only, or all of it).
void expectFirstPagesAsWhole(const TemporaryFolder& folder, bool fromHead, size_t layoutCount = 3)
{
    auto whole = loadEpubBook(folder.path().string());
    ASSERT_TRUE(whole);
    const auto& wholeChapter = *whole->chapters.at(0);
    const auto content = wholeChapter.content();
    const size_t fileSize = chapterFileSize(folder);
    const companion::ReflowLayout layouts[] = { companion::reflowLayoutFor(0, 0, 0, 0, { 768, 1024 }),
        companion::reflowLayoutFor(4, 3, 3, 0, { 320, 480 }), companion::reflowLayoutFor(1, 1, 1, 0, { 1024, 768 }) };
    for (const auto& layout : std::span(layouts).first(layoutCount)) {
        const auto pages = companion::paginateText(content->text, layout, *content);
        // The book's other files are a few hundred bytes: what is read of the book is about
        // what is read of the chapter.
        auto parts = loadEpubBook(folder.path().string());
        const auto& chapter = *parts->chapters.at(0);
        auto cut = companion::firstPagesOfPart(chapter, layout, companion::PagesWanted { 0, 3, 2, 256 });
        ASSERT_TRUE(cut);
        const auto part = chapter.contentSoFar();
        ASSERT_TRUE(part->partial);
        const size_t readForPart = parts->counters().bytesRead;
        if (fromHead)
            EXPECT_LT(readForPart + part->text.size(), fileSize) << "the part is read from the file's head";
        else
            EXPECT_GE(readForPart, fileSize) << "the part is read from the whole file";
        ASSERT_LE(part->text.size(), content->text.size());
        EXPECT_EQ(content->text.compare(0, part->text.size(), part->text), 0);
        ASSERT_GE(cut->count(), 3u);
        ASSERT_LE(cut->count(), pages.count());
        for (size_t page = 0; page < cut->count(); ++page) {
            ASSERT_EQ(cut->range(page), pages.range(page)) << "page " << page;
            EXPECT_EQ(companion::positionOfOffset(chapter, cut->range(page).first),
                companion::positionOfOffset(wholeChapter, pages.range(page).first));
        }
        EXPECT_EQ(chapter.content()->text, content->text);
        EXPECT_GE(parts->counters().bytesRead, fileSize);
    }
}

TEST(ChapterHeadPart, ALongChaptersFirstPagesAreCutFromItsHeadAsFromItsWhole)
{
    TemporaryFolder folder;
    writeOneChapterBook(folder, xhtmlChapter(longStyledBody(640 * 1024), styledSheet));
    expectFirstPagesAsWhole(folder, true);
}

TEST(ChapterHeadPart, WhatOnlyTheWholeFileTellsIsReadFromTheWhole)
{
    const std::string prose = longStyledBody(640 * 1024);
    struct Case {
        const char* name;
        std::string chapter;
    };
    const Case cases[] = {
        { "a rule counting from the end", xhtmlChapter(prose, styledSheet + "<style>p:last-child{color:#0a0}</style>") },
        { "a rule counting from the end, in a :not()", xhtmlChapter(prose, "<style>p:not(:nth-last-of-type(3)){margin:0}</style>") },
        { "a reversed list", xhtmlChapter("<ol reversed=\"reversed\"><li>" + prose + "</li><li>last</li></ol>") },
        { "an inline drawing", xhtmlChapter("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect "
                                            "width=\"10\" height=\"10\"/></svg>" + prose) },
        { "a page of its own size", xhtmlChapter(prose, "<meta name=\"viewport\" content=\"width=600, height=800\"/>") },
        { "markup that is no XML early on", xhtmlChapter("<p>An open paragraph<br><p>" + prose) },
        { "a style sheet after the body", R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>t</title></head><body>)"
                + prose + "</body><style>p{font-size:250%}</style></html>" },
        { "no end to the body", R"(<html xmlns="http://www.w3.org/1999/xhtml"><head><title>t</title></head><body>)" + prose },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        writeOneChapterBook(folder, testCase.chapter);
        // Which reading the part comes from does not depend on the layout.
        expectFirstPagesAsWhole(folder, false, 1);
    }
    // Prose that says "reversed" or "viewport" is no list or page: read from the head.
    TemporaryFolder folder;
    writeOneChapterBook(folder, xhtmlChapter("<p>The car reversed; the viewport of an svg.</p>" + prose, styledSheet));
    expectFirstPagesAsWhole(folder, true, 1);
}

} // namespace
