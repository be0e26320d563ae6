// A long chapter's whole reading asked for by work that is given up (a closed reader's cut in
// the background) stops between its steps, and the chapter read on afterwards, by anyone, is
// the chapter read at once.

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/BookLoader.h"
#include "companion/books/ChapterReadingGivenUp.h"

#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using companion::testing::TemporaryFolder;

std::shared_ptr<lectoro::EPUBBookVO> loadEpub(const std::string& folder)
{
    auto book = companion::loadBook(folder);
    return book.ok() ? std::dynamic_pointer_cast<lectoro::EPUBBookVO>(book.value()) : nullptr;
}

// Prose and small tables with a header row taking turns: text past the reading's doubling
// steps (1 MB), so it goes on a megabyte at a time.
void writeLongTablesBook(const std::string& folder)
{
    std::string body;
    for (int part = 0; body.size() < 4'000'000; ++part) {
        const std::string n = std::to_string(part);
        body += "<p>Paragraph " + n
            + " of prose, <em>styled</em> and long enough to wrap on a narrow page of the reader.</p>";
        body += "<table><thead><tr><th>Name " + n + "</th><th>Value</th></tr></thead><tbody><tr><td>left " + n
            + "</td><td>right</td></tr><tr><td>under</td><td>" + n + "</td></tr></tbody></table>";
    }
    companiontest::MiniEpub book;
    book.items = { { "long", "long.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter(body) } };
    book.spine = { "long" };
    companiontest::writeMiniEpub(folder, book);
}

TEST(WholeReadingGivenUp, StopsAtItsNextStepAndTheChapterReadOnIsTheChapterReadAtOnce)
{
    TemporaryFolder folder;
    writeLongTablesBook(folder.path());
    auto book = loadEpub(folder.path());
    ASSERT_TRUE(book);
    ASSERT_EQ(book->chapters.size(), 1u);
    auto& chapter = *book->chapters.front();
    // The first pages' part: the chapter is read in steps from here.
    auto part = chapter.contentAsFarAs(32 * 1024);
    ASSERT_TRUE(part->partial);

    // Given up at once, then a step or two further on: the reading stops at the first
    // question answered yes, and asks no more.
    for (int stepsAllowed : { 0, 2 }) {
        int asked = 0;
        const std::function<bool()> givenUp = [&] { return ++asked > stepsAllowed; };
        bool stopped = false;
        try {
            companion::GiveUpChapterReadingWhen scope(givenUp);
            (void)chapter.content();
        } catch (const companion::ChapterReadingGivenUp&) {
            stopped = true;
        }
        EXPECT_TRUE(stopped) << stepsAllowed;
        EXPECT_EQ(asked, stepsAllowed + 1);
        EXPECT_FALSE(companion::chapterReadingGivenUp());
    }

    // Read on by a reader that gives nothing up: the whole, as a fresh book reads it.
    auto whole = chapter.content();
    auto fresh = loadEpub(folder.path());
    ASSERT_TRUE(fresh);
    auto once = fresh->chapters.front()->content();
    ASSERT_GT(once->text.size(), 1'500'000u);
    EXPECT_FALSE(whole->partial);
    EXPECT_EQ(whole->text, once->text);
    EXPECT_EQ(whole->paragraphs, once->paragraphs);
    EXPECT_EQ(whole->emphasis, once->emphasis);
    EXPECT_EQ(whole->boxes, once->boxes);
    EXPECT_EQ(whole->tables, once->tables);
    EXPECT_EQ(whole->blockStarts, once->blockStarts);
}

} // namespace
