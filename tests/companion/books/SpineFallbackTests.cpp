// Spine items that are not documents a reader shows (a picture, JSON, or such a file the
// manifest calls XHTML) are replaced by the first document along their manifest fallback
// chain, or left out of the reading order; their bytes are never laid out as text. Contents
// entries labelled by a picture take its alternative text; entries leading out of the book,
// or to a spine item left out, are not listed.

#include "companion/books/BookErrors.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlText.h"

#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using companion::testing::TemporaryFolder;
using companiontest::MiniEpub;
using companiontest::xhtmlChapter;

const std::string pictureBytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, '\xff');
const std::string photographBytes = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20)
    + std::string(2000, '\x7f') + "<p>words</p>";

// The plate's description written as UTF-16 (little-endian), as a book may keep a chapter.
std::string utf16Chapter()
{
    std::string utf8 = xhtmlChapter("<p>The plate described.</p>");
    std::string bytes = "\xFF\xFE";
    for (char c : utf8) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::vector<std::string> chapterHrefs(const companion::EpubBook& book)
{
    std::vector<std::string> hrefs;
    for (const auto& chapter : book.chapters)
        hrefs.push_back(chapter->href);
    return hrefs;
}

// What a file's first bytes say: markup, after white space or a byte order mark, with at most
// one control character in a hundred, a NUL counted as one, and never more than two close
// together (wherever the blocks counted together fall).
TEST(SpineFallbacks, AFileIsMarkupByItsFirstBytes)
{
    const std::string controlsAtOnePercent = "<p>" + std::string(195, 'a') + "\x01\x01"; // 2 in 200
    const std::pair<std::string, bool> cases[] = {
        { "<html/>", true },
        { " \t\r\n\f<p>text</p>", true },
        { "\xEF\xBB\xBF<html/>", true },
        { "text <p>", false },
        { "", false },
        { "   ", false },
        { std::string("<p>\0</p>", 8), false },
        { "<p>" + std::string(300, 'a') + std::string(1, '\0') + "</p>", true },
        { "<p>" + std::string(300, 'a') + std::string("\0\x01\x02", 3) + std::string(300, 'a'), false },
        { "<p>" + std::string(123, 'a') + std::string("\0\0\0", 3) + std::string(300, 'a'), false },
        { controlsAtOnePercent, true },
        { controlsAtOnePercent + "\x02", false }, // 3 in 201
        { pictureBytes, false },
        { photographBytes, false },
        { utf16Chapter(), true },
    };
    for (const auto& [bytes, markup] : cases) {
        SCOPED_TRACE(bytes.substr(0, 20));
        EXPECT_EQ(companion::isMarkupText(bytes), markup);
    }
}

TEST(SpineFallbacks, AnItemThatIsNoDocumentShowsItsFallbackOrIsLeftOut)
{
    struct Case {
        const char* name;
        std::vector<companiontest::MiniEpubItem> extra;
        std::vector<std::string> expectedHrefs;
        size_t skipped;
        std::string skippedItem = "plate.png (image/png)";
    };
    const auto plateText = companiontest::MiniEpubItem { "plate-text", "plate.xhtml", "application/xhtml+xml",
        xhtmlChapter("<p>The plate described.</p>") };
    const std::vector<Case> cases {
        { "a picture with a document as its fallback shows the document",
            { { "plate", "plate.png", "image/png", pictureBytes, "fallback=\"plate-text\"" },
                { "plate-text", "plate.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The plate described.</p>") } },
            { "one.xhtml", "plate.xhtml", "two.xhtml" }, 0 },
        { "a chain through another non-document reaches the document",
            { { "plate", "plate.png", "image/png", pictureBytes, "fallback=\"data\"" },
                { "data", "plate.json", "application/json", "{\"a\": 1}", "fallback=\"plate-text\"" },
                { "plate-text", "plate.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The plate described.</p>") } },
            { "one.xhtml", "plate.xhtml", "two.xhtml" }, 0 },
        { "a picture without a fallback is left out", { { "plate", "plate.png", "image/png", pictureBytes } },
            { "one.xhtml", "two.xhtml" }, 1 },
        { "a fallback chain that comes back on itself is left out",
            { { "plate", "plate.png", "image/png", pictureBytes, "fallback=\"data\"" },
                { "data", "plate.json", "application/json", "{}", "fallback=\"plate\"" } },
            { "one.xhtml", "two.xhtml" }, 1 },
        { "a fallback the manifest lacks is left out",
            { { "plate", "plate.png", "image/png", pictureBytes, "fallback=\"gone\"" } }, { "one.xhtml", "two.xhtml" }, 1 },
        // A file the manifest calls a chapter is one only when its bytes are markup.
        { "a photograph called XHTML shows its fallback",
            { { "plate", "plate.jpg", "application/xhtml+xml", photographBytes, "fallback=\"plate-text\"" }, plateText },
            { "one.xhtml", "plate.xhtml", "two.xhtml" }, 0 },
        { "a photograph called XHTML without a fallback is left out",
            { { "plate", "plate.jpg", "application/xhtml+xml", photographBytes } }, { "one.xhtml", "two.xhtml" }, 1,
            "plate.jpg (application/xhtml+xml, but its bytes are no markup)" },
        { "markup holding NUL bytes is left out",
            { { "plate", "plate.xhtml", "application/xhtml+xml", xhtmlChapter(std::string("<p>PNG\0\0\0</p>", 13)) } },
            { "one.xhtml", "two.xhtml" }, 1, "plate.xhtml (application/xhtml+xml, but its bytes are no markup)" },
        { "JSON called XHTML is left out", { { "plate", "plate.json", "application/xhtml+xml", "{\"PNG\": 1}" } },
            { "one.xhtml", "two.xhtml" }, 1, "plate.json (application/xhtml+xml, but its bytes are no markup)" },
        // The reader runs no book's scripts: a scripted document's fallback is what it shows.
        { "a scripted document shows the fallback its package gives",
            { { "plate", "plate-quiz.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Answer with the script.</p>"),
                  R"(properties="scripted" fallback="plate-text")" },
                plateText },
            { "one.xhtml", "plate.xhtml", "two.xhtml" }, 0 },
        { "a scripted document whose fallback leads nowhere shows itself",
            { { "plate", "plate.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The plate described.</p>"),
                R"(properties="scripted" fallback="gone")" } },
            { "one.xhtml", "plate.xhtml", "two.xhtml" }, 0 },
        { "a chapter written in UTF-16 is read",
            { { "plate", "plate.png", "image/png", pictureBytes, "fallback=\"plate-text\"" },
                { "plate-text", "plate.xhtml", "application/xhtml+xml", utf16Chapter() } },
            { "one.xhtml", "plate.xhtml", "two.xhtml" }, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") },
            { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Second.</p>") } };
        book.items.insert(book.items.end(), testCase.extra.begin(), testCase.extra.end());
        book.spine = { "one", "plate", "two" };
        companiontest::writeMiniEpub(folder.path(), book);

        auto loaded = companion::loadEpubBook(folder.string());
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        const auto& epub = *loaded.value();
        EXPECT_EQ(chapterHrefs(epub), testCase.expectedHrefs);
        ASSERT_EQ(epub.skippedSpineItems().size(), testCase.skipped);
        if (testCase.skipped)
            EXPECT_NE(epub.skippedSpineItems().front().find(testCase.skippedItem), std::string::npos)
                << epub.skippedSpineItems().front();
        // A chapter by its name and type left out for its bytes is among those the host is
        // told of, with why; an item that never claimed to be one (a picture) is not.
        const auto problems = epub.chapterProblems();
        if (testCase.skippedItem.find("bytes are no markup") != std::string::npos) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems.front().href, testCase.skippedItem.substr(0, testCase.skippedItem.find(' ')));
            EXPECT_NE(problems.front().problem.find("no markup"), std::string::npos) << problems.front().problem;
            EXPECT_NE(problems.front().problem.find("left out of the reading order"), std::string::npos);
        } else {
            EXPECT_TRUE(problems.empty()) << problems.front().href << ": " << problems.front().problem;
        }
        for (const auto& chapter : epub.chapters) {
            ASSERT_TRUE(chapter->content()) << chapter->href;
            EXPECT_EQ(chapter->content()->text.find("PNG"), std::string::npos) << chapter->href;
            EXPECT_EQ(chapter->content()->text.find("JFIF"), std::string::npos) << chapter->href;
        }
        if (testCase.expectedHrefs.size() == 3)
            EXPECT_EQ(epub.chapters[1]->content()->text, "The plate described.");
    }
}

// A chapter file the book forgot (or a folder where it names one) is left out with a line in
// the log, as an item that is no document is; the chapters around it still read. A book with
// nothing else is refused, naming why.
TEST(SpineFallbacks, AChapterFileTheBookLacksIsLeftOut)
{
    for (const bool folderInstead : { false, true }) {
        SCOPED_TRACE(folderInstead ? "a folder where a chapter should be" : "a missing chapter");
        TemporaryFolder folder;
        MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") },
            { "gone", "gone.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Lost.</p>") },
            { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Second.</p>") } };
        book.spine = { "one", "gone", "two", "gone" };
        companiontest::writeMiniEpub(folder.path(), book);
        std::filesystem::remove(folder.path() / "OEBPS/gone.xhtml");
        if (folderInstead)
            std::filesystem::create_directory(folder.path() / "OEBPS/gone.xhtml");

        auto loaded = companion::loadEpubBook(folder.string());
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        const auto& epub = *loaded.value();
        EXPECT_EQ(chapterHrefs(epub), (std::vector<std::string> { "one.xhtml", "two.xhtml" }));
        ASSERT_EQ(epub.skippedSpineItems().size(), 2u) << "each time the spine names it";
        EXPECT_NE(epub.skippedSpineItems().front().find("gone.xhtml"), std::string::npos) << epub.skippedSpineItems().front();
    }
    TemporaryFolder folder;
    MiniEpub book;
    book.items = { { "gone", "gone.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Lost.</p>") } };
    book.spine = { "gone" };
    companiontest::writeMiniEpub(folder.path(), book);
    std::filesystem::remove(folder.path() / "OEBPS/gone.xhtml");
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, static_cast<int64_t>(companion::BookError::Malformed));
    EXPECT_NE(loaded.error().localizedDescription().find("gone.xhtml"), std::string::npos) << loaded.error().localizedDescription();
}

TEST(SpineFallbacks, ContentsEntriesNamingAPictureInTheSpineLeadToTheDocumentShownForIt)
{
    TemporaryFolder folder;
    MiniEpub book;
    book.items = { { "one", "text/one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") },
        { "plate", "images/plate.png", "image/png", pictureBytes, "fallback=\"plate-text\"" },
        { "plate-text", "text/plate.xhtml", "application/xhtml+xml", xhtmlChapter("<p>The plate described.</p>") } };
    book.spine = { "one", "plate" };
    book.contents = R"(<li><a href="text/one.xhtml">One</a></li><li><a href="images/plate.png">The plate</a></li>)"
                    R"(<li><a href="images/../images/plate.png#detail">Its detail</a></li>)";
    companiontest::writeMiniEpub(folder.path(), book);
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    const auto& epub = *loaded.value();
    ASSERT_EQ(epub.toc.size(), 3u);
    for (size_t entry = 1; entry < 3; ++entry) {
        SCOPED_TRACE(epub.toc[entry].tocLabel);
        EXPECT_EQ(epub.toc[entry].src, "text/plate.xhtml");
        auto chapter = epub.chapterForHref(epub.toc[entry].src);
        ASSERT_TRUE(chapter);
        EXPECT_EQ(chapter->fileIndex, 1);
    }
    EXPECT_EQ(epub.chapters[1]->title, "The plate");
}

TEST(SpineFallbacks, ABookOfPicturesAloneIsRefusedWithItsReason)
{
    TemporaryFolder folder;
    MiniEpub book;
    book.items = { { "plate", "plate.png", "image/png", pictureBytes } };
    book.spine = { "plate" };
    companiontest::writeMiniEpub(folder.path(), book);
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().localizedDescription().find("no spine item is a document a reader can show"), std::string::npos)
        << loaded.error().localizedDescription();
}

// A picture in a label reads as its alternative text where it stands, whether it is the whole
// label or a word of it; a picture without one (an ornament) adds nothing.
TEST(ContentsLabels, APictureInALabelReadsAsItsAlternativeTextWhereItStands)
{
    const std::pair<std::string, std::string> cases[] = {
        { R"(<img src="title.png" alt="Chapter One: The Shore"/>)", "Chapter One: The Shore" },
        { R"(<span>Chapter </span><img src="one.png" alt="One"/>)", "Chapter One" },
        { R"(<img src="n.png" alt=" Two "/><span>: the harbour</span>)", "Two: the harbour" },
        { R"(Written <img src="x.png" alt=""/> label)", "Written label" },
        { R"(<img src="a.png" alt="Part"/><img src="b.png" alt="III"/>)", "Part III" },
    };
    for (const auto& [label, expected] : cases) {
        TemporaryFolder folder;
        MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") } };
        book.spine = { "one" };
        book.contents = R"(<li><a href="one.xhtml">)" + label + "</a></li>";
        companiontest::writeMiniEpub(folder.path(), book);
        auto loaded = companion::loadEpubBook(folder.string());
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        const auto& toc = loaded.value()->toc;
        ASSERT_EQ(toc.size(), 1u) << label;
        EXPECT_EQ(toc[0].tocLabel, expected) << label;
    }
}

// An entry whose link leads out of the book folder is not listed, so no tap can reach past
// the book; what is nested under it still is. An entry naming a file of the book that is no
// chapter stays listed, leading nowhere in the reading order.
TEST(ContentsEntries, AnEntryLeadingOutOfTheBookIsNotListed)
{
    TemporaryFolder folder;
    MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") },
        { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Second.</p>") },
        { "data", "data.json", "application/json", "{}" } };
    book.spine = { "one", "two" };
    book.contents = R"(<li><a href="one.xhtml">One</a></li>)"
                    R"(<li><a href="../../etc/passwd">Climbing out</a></li>)"
                    R"(<li><a href="/etc/passwd">From the root</a></li>)"
                    R"(<li><a href="https://example.com/more">On the web</a></li>)"
                    R"(<li><a href="..%2F..%2Fetc/passwd">Encoded</a><ol><li><a href="two.xhtml">Two, nested</a></li></ol></li>)"
                    R"(<li><a href="data.json">The data</a></li>)";
    companiontest::writeMiniEpub(folder.path(), book);
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& entry : loaded.value()->toc)
        listed.emplace_back(entry.tocLabel, entry.src);
    const std::vector<std::pair<std::string, std::string>> expected { { "One", "one.xhtml" }, { "Two, nested", "two.xhtml" },
        { "The data", "data.json" } };
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(loaded.value()->chapterForHref("data.json"));
}

// An entry naming a spine item left out of the reading order (data with no fallback, a
// photograph called XHTML) leads nowhere a reader could go: it is not listed, as one leading
// out of the book is not, and what is nested under it keeps its place.
TEST(ContentsEntries, AnEntryNamingASpineItemLeftOutIsNotListed)
{
    TemporaryFolder folder;
    MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") },
        { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Second.</p>") },
        { "data", "data.json", "application/json", "{}" },
        { "photo", "photo.xhtml", "application/xhtml+xml", photographBytes } };
    book.spine = { "one", "data", "photo", "two" };
    book.contents = R"(<li><a href="one.xhtml">One</a></li>)"
                    R"(<li><a href="data.json">The data</a></li>)"
                    R"(<li><a href="photo.xhtml#top">The photograph</a><ol><li><a href="two.xhtml">Two</a></li></ol></li>)";
    companiontest::writeMiniEpub(folder.path(), book);
    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& entry : loaded.value()->toc)
        listed.emplace_back(entry.tocLabel, entry.src);
    const std::vector<std::pair<std::string, std::string>> expected { { "One", "one.xhtml" }, { "Two", "two.xhtml" } };
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(loaded.value()->skippedSpineItems().size(), 2u);
}

// A spine entry naming an id the manifest lacks is left out alone, with the other items that
// cannot be shown; a book left with nothing is refused saying why.
TEST(SpineFallbacks, AnItemrefTheManifestLacksIsLeftOutAlone)
{
    for (const bool withChapters : { true, false }) {
        SCOPED_TRACE(withChapters ? "beside chapters" : "alone");
        TemporaryFolder folder;
        MiniEpub book;
        book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") },
            { "two", "two.xhtml", "application/xhtml+xml", xhtmlChapter("<p>Second.</p>") } };
        book.spine = withChapters ? std::vector<std::string> { "one", "nosuch", "two" } : std::vector<std::string> { "nosuch" };
        companiontest::writeMiniEpub(folder.path(), book);
        auto loaded = companion::loadEpubBook(folder.string());
        if (!withChapters) {
            ASSERT_FALSE(loaded.ok());
            EXPECT_NE(loaded.error().localizedDescription().find("nosuch"), std::string::npos)
                << loaded.error().localizedDescription();
            continue;
        }
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        const auto& epub = *loaded.value();
        EXPECT_EQ(chapterHrefs(epub), (std::vector<std::string> { "one.xhtml", "two.xhtml" }));
        // Positions count every itemref, the one left out too.
        EXPECT_EQ(epub.chapters[1]->spinePosition, 2u);
        ASSERT_EQ(epub.skippedSpineItems().size(), 1u);
        EXPECT_NE(epub.skippedSpineItems().front().find("nosuch"), std::string::npos) << epub.skippedSpineItems().front();
    }
}

// Bytes of another encoding in the package's title or a contents label reach the host as
// valid UTF-8: each broken sequence one U+FFFD.
TEST(ContentsLabels, BrokenBytesInTitlesAndLabelsAreMadeValid)
{
    TemporaryFolder folder;
    MiniEpub book;
    book.items = { { "one", "one.xhtml", "application/xhtml+xml", xhtmlChapter("<p>First.</p>") } };
    book.spine = { "one" };
    book.contents = "<li><a href=\"one.xhtml\">Caf\xE9 \xE2\x82 end</a></li>";
    companiontest::writeMiniEpub(folder.path(), book);
    const auto packagePath = folder.path() / "OEBPS/package.opf";
    std::ifstream in(packagePath, std::ios::binary);
    std::string package((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    package.replace(package.find("A Small Book"), 12, "Ti\xE9tle\xFF\xC3");
    companiontest::writeFile(packagePath, package);

    auto loaded = companion::loadEpubBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    const std::string replacement = "\xEF\xBF\xBD";
    const auto& epub = *loaded.value();
    EXPECT_EQ(epub.title, "Ti" + replacement + "tle" + replacement + replacement);
    EXPECT_EQ(epub.meta.title, epub.title);
    ASSERT_EQ(epub.toc.size(), 1u);
    EXPECT_EQ(epub.toc.front().tocLabel, "Caf" + replacement + " " + replacement + " end");
    EXPECT_EQ(epub.chapters.front()->title, epub.toc.front().tocLabel);
}

} // namespace
