// A spine item leading out of the book folder (a climbing, absolute or file: href, a web
// address, a link to a file outside) is left out of the reading order alone, with a line in
// the log; the book opens with the rest. A book none of whose spine items can be shown is
// refused, saying why.

#include "companion/books/EpubBookLoader.h"

#include "companion/CapturedLog.h"
#include "companion/MiniEpub.h"
#include "companion/books/BookErrors.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using companion::BookError;
using companion::testing::TemporaryFolder;
using companiontest::MiniEpub;
using companiontest::xhtmlChapter;

using companiontest::CapturedLog;

// The text of the file written beside the book folder; every loaded chapter is checked for the
// word "secret", so any chapter read from the outside file fails the test.
const std::string secret = "<p>The secret kept outside the book.</p>";

// Each case puts one item "bad" between "one" and "two" in the spine; the book must still open,
// and "bad" is either dropped with a reason or replaced by its fallback.
TEST(SpineItemsOutside, AnItemLeadingOutIsLeftOutAloneAndLogged)
{
    struct Case {
        const char* name;
        companiontest::MiniEpubItem item;
        // A link made in the book's package folder to the file kept beside the book.
        const char* link = nullptr;
        // Used by cases that give no reason of their own; it must appear somewhere in the skipped
        // item's message.
        const char* reason = "outside the book folder";
        // The chapter shown in its place, when its fallback is one.
        const char* shownInstead = nullptr;
    };
    // The link case's href looks plain but is made a symbolic link to the outside file after the
    // book is written; the fallback case adds a fallback attribute naming "spare".
    const std::vector<Case> cases {
        { "an href climbing out", { "bad", "../../outside.xhtml" } },
        { "an absolute href", { "bad", "/etc/passwd" } },
        { "a file address", { "bad", "file:///etc/passwd" } },
        { "an encoded climb", { "bad", "%2E%2E/%2E%2E/outside.xhtml" } },
        { "a web address", { "bad", "https://example.com/chapter.xhtml" }, nullptr, "on the web" },
        { "a link to a file outside", { "bad", "linked.xhtml" }, "linked.xhtml", "linked outside the book folder" },
        { "a climbing item with a fallback in the book shows the fallback",
            { "bad", "../../outside.xhtml", "application/xhtml+xml", {}, R"(fallback="spare")" }, nullptr, nullptr,
            "spare.xhtml" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        // The book sits one folder below the temporary folder, so "../../outside.xhtml" from OEBPS
        // reaches the real file written there.
        const auto root = folder.path() / "book";
        companiontest::writeFile(folder.path() / "outside.xhtml", xhtmlChapter(secret));
        MiniEpub book;
        // "spare" is in the manifest but not in the spine, so it can only appear as a fallback.
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") },
            { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Second.</p>") },
            { "spare", "spare.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Spare.</p>") }, testCase.item };
        book.spine = { "one", "bad", "two" };
        companiontest::writeMiniEpub(root, book);
        if (testCase.link)
            std::filesystem::create_symlink(folder.path() / "outside.xhtml", root / "OEBPS" / testCase.link);

        // The log is captured before the load so the left-out line can be searched for afterwards.
        CapturedLog log;
        auto loaded = companion::loadEpubBook(root.string());
        // One bad item must not fail the load; if it does, the error's description is printed.
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        const auto& epub = *loaded.value();
        std::vector<std::string> hrefs;
        for (const auto& chapter : epub.chapters) {
            hrefs.push_back(chapter->href);
            EXPECT_EQ(chapter->content()->text.find("secret"), std::string::npos) << chapter->href;
        }
        // When the fallback inside the book takes the bad item's place, nothing counts as skipped
        // and the index and log checks below do not apply.
        if (testCase.shownInstead) {
            EXPECT_EQ(hrefs, (std::vector<std::string> { "one.xhtml", testCase.shownInstead, "two.xhtml" }));
            EXPECT_TRUE(epub.skippedSpineItems().empty());
            continue;
        }
        EXPECT_EQ(hrefs, (std::vector<std::string> { "one.xhtml", "two.xhtml" }));
        // The pages count the chapters kept; the spine keeps every itemref's place.
        EXPECT_EQ(epub.chapters[1]->fileIndex, 1);
        EXPECT_EQ(epub.chapters[1]->spineIndex(), 2u);
        ASSERT_EQ(epub.skippedSpineItems().size(), 1u);
        // The message carries both the reason and the id of the item left out.
        EXPECT_NE(epub.skippedSpineItems().front().find(testCase.reason), std::string::npos) << epub.skippedSpineItems().front();
        EXPECT_NE(epub.skippedSpineItems().front().find("bad"), std::string::npos);
        bool logged = false;
        // Any one line holding both "spine item bad" and "left out" is enough.
        for (const auto& line : log.lines)
            logged = logged || (line.find("spine item bad") != std::string::npos && line.find("left out") != std::string::npos);
        EXPECT_TRUE(logged) << "the host's log tells which item was left out";
    }
}

// Both cases leave no spine item that can be shown; the error code is UnsafePath when every item
// leads out, and Malformed when an item inside the book is only a picture.
TEST(SpineItemsOutside, ABookWithNothingToShowIsRefusedSayingWhy)
{
    struct Case {
        const char* name;
        std::vector<companiontest::MiniEpubItem> items;
        BookError error;
        const char* says;
    };
    // The picture's bytes, stored as an image/png item that lies inside the book but is not a
    // document.
    const std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\x01');
    const std::vector<Case> cases {
        { "every item leads out",
            { { "a", "../../a.xhtml" }, { "b", "https://example.com/b.xhtml" } }, BookError::UnsafePath,
            "Every spine item of the book lies outside the book folder" },
        { "items leading out and a picture",
            { { "a", "../../a.xhtml" }, { "b", "plate.png", "image/png", picture } }, BookError::Malformed,
            "no spine item is a document a reader can show" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        MiniEpub book;
        book.items = testCase.items;
        // The spine lists the items in order, so "a", which leads out in both cases, comes first,
        // and its reason is the one the description must give.
        for (const auto& item : testCase.items)
            book.spine.push_back(item.id);
        companiontest::writeMiniEpub(folder.path(), book);
        auto loaded = companion::loadEpubBook(folder.string());
        ASSERT_FALSE(loaded.ok());
        // The enum is cast to int64_t so it can be compared with the error's code.
        EXPECT_EQ(loaded.error().code, static_cast<int64_t>(testCase.error));
        const std::string description = loaded.error().localizedDescription();
        EXPECT_NE(description.find(testCase.says), std::string::npos) << description;
        // The first item's reason is told.
        EXPECT_NE(description.find("spine item a"), std::string::npos) << description;
    }
}

} // namespace
