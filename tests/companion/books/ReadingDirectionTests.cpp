// Which way a book's pages turn: the spine's page-progression-direction when it names one,
// else the way the book's language (its first dc:language) is written.

#include "companion/MiniEpub.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ReadingDirection, TheSpineSaysElseTheLanguageDoes)
{
    struct Case {
        std::string language;
        std::string spineAttributes;
        bool rightToLeft;
    };
    const std::vector<Case> cases {
        { "ar", "", true },
        { "he-IL", "", true },
        { "FA", "", true },
        { "ur_PK", "", true },
        { "ckb", "", true },
        { "yi", R"(page-progression-direction="default")", true },
        { "ar", R"(page-progression-direction="ltr")", false },
        { "en", R"(page-progression-direction="rtl")", true },
        { "en", "", false },
        { "ja", "", false },
        // Not a right-to-left language, though it starts like one.
        { "arn", "", false },
        { "hr", "", false },
        { "", "", false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.language + " " + testCase.spineAttributes);
        companion::testing::TemporaryFolder folder;
        companiontest::MiniEpub book;
        book.language = testCase.language;
        book.spineAttributes = testCase.spineAttributes;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Words</p>") } };
        book.spine = { "one" };
        companiontest::writeMiniEpub(folder.path(), book);
        auto loaded = companion::loadEpubBook(folder.string());
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded.value()->isRightToLeft(), testCase.rightToLeft);
    }
}

} // namespace
