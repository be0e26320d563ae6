// Hostile book shapes must finish within the book's budget: refused with a message naming the
// limit, or opened with each file read once. Checked with small budgets and the loader's own
// counters, never with timings.

#include "companion/CapturedLog.h"
#include "companion/SampleBooks.h"
#include "companion/books/BookErrors.h"
#include "companion/books/BookLoader.h"
#include "companion/books/ChapterReadingGivenUp.h"
#include "companion/books/EpubBookLoader.h"
#include "companion/books/XhtmlText.h"

#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/RecordingRendererDelegate.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/testing/Settle.h"
#include "platform/testing/UIScope.h"
#include "platform/ui/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

using companion::BookBudget;
using companion::BookError;
using companion::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

using companiontest::writeFile;

std::string paragraphs(size_t count, const std::string& text = "A gull.")
{
    std::string body;
    body.reserve(count * (text.size() + 8));
    for (size_t i = 0; i < count; ++i)
        body += "<p>" + text + "</p>";
    return "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + body + "</body></html>";
}

// An EPUB folder: `chapterFiles` distinct chapter files (c0.xhtml…), a spine that lists
// `spineOf(i)` for i < spineLength, and a navigation document with one entry per spine item.
struct EpubShape {
    size_t chapterFiles = 1;
    size_t spineLength = 1;
    std::function<size_t(size_t)> spineOf = [](size_t i) { return i; };
    std::function<std::string(size_t)> chapterText = [](size_t) { return paragraphs(3); };
};

void writeEpub(const fs::path& root, EpubShape shape)
{
    if (!shape.spineOf)
        shape.spineOf = [](size_t i) { return i; };
    if (!shape.chapterText)
        shape.chapterText = [](size_t) { return paragraphs(3); };
    writeFile(root / "META-INF/container.xml",
        R"(<?xml version="1.0"?><container xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>)"
        R"(<rootfile full-path="OPS/book.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)");
    std::ostringstream opf;
    opf << R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0"><metadata/><manifest>)"
        << R"(<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>)";
    for (size_t file = 0; file < shape.chapterFiles; ++file) {
        opf << "<item id=\"c" << file << "\" href=\"c" << file << ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        writeFile(root / "OPS" / ("c" + std::to_string(file) + ".xhtml"), shape.chapterText(file));
    }
    opf << "</manifest><spine>";
    std::ostringstream nav;
    nav << R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body><nav epub:type="toc"><ol>)";
    for (size_t item = 0; item < shape.spineLength; ++item) {
        size_t file = shape.spineOf(item);
        opf << "<itemref idref=\"c" << file << "\"/>";
        nav << "<li><a href=\"c" << file << ".xhtml\">Part " << item << "</a></li>";
    }
    opf << "</spine></package>";
    nav << "</ol></nav></body></html>";
    writeFile(root / "OPS/book.opf", opf.str());
    writeFile(root / "OPS/nav.xhtml", nav.str());
}

std::shared_ptr<companion::EpubBook> openEpub(const TemporaryFolder& folder, const BookBudget& budget, std::string* error)
{
    auto loaded = companion::loadEpubBook(folder.string(), budget);
    if (!loaded.ok()) {
        EXPECT_EQ(loaded.error().code, static_cast<int64_t>(BookError::TooLarge)) << loaded.error().localizedDescription();
        *error = loaded.error().localizedDescription();
        return nullptr;
    }
    return loaded.value();
}

} // namespace

TEST(BookBudget, BooksPastALimitAreRefusedNamingIt)
{
    struct Case {
        const char* name;
        EpubShape shape;
        BookBudget budget;
        const char* limit;
    };
    auto small = [](auto change) {
        BookBudget budget;
        change(budget);
        return budget;
    };
    const std::vector<Case> cases = {
        { "a long spine", { 40, 40 }, small([](BookBudget& b) { b.maxSpineItems = 30; }), "maxSpineItems" },
        { "a long navigation", { 1, 60, [](size_t) { return 0; } }, small([](BookBudget& b) { b.maxNavigationEntries = 50; }),
            "maxNavigationEntries" },
        { "a first chapter of many paragraphs", { 1, 1, {}, [](size_t) { return paragraphs(2000); } },
            small([](BookBudget& b) { b.maxBlocksPerChapter = 1000; }), "maxBlocksPerChapter" },
        { "a large chapter file", { 1, 1, {}, [](size_t) { return paragraphs(2000); } },
            small([](BookBudget& b) { b.maxFileBytes = 10'000; }), "maxFileBytes" },
        { "many chapters that add up", { 20, 20, {}, [](size_t) { return paragraphs(100); } },
            small([](BookBudget& b) { b.maxBytesRead = 20'000; }), "maxBytesRead" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        writeEpub(folder.path(), testCase.shape);
        std::string error;
        EXPECT_FALSE(openEpub(folder, testCase.budget, &error));
        EXPECT_NE(error.find(testCase.limit), std::string::npos) << error;
        EXPECT_NE(error.find("over the limit of"), std::string::npos) << error;
    }
}

TEST(BookBudget, AChapterListedManyTimesIsReadAndParsedOnce)
{
    TemporaryFolder folder;
    const std::string big = paragraphs(5000, "The keeper trims the lamp."); // about 175 KB
    writeEpub(folder.path(), { 1, 200, [](size_t) { return 0; }, [&](size_t) { return big; } });
    BookBudget budget;
    budget.maxBytesRead = 2 * big.size(); // 200 reads would pass it many times over
    budget.maxPositionsPerBook = 100'000;
    std::string error;
    auto book = openEpub(folder, budget, &error);
    ASSERT_TRUE(book) << error;
    ASSERT_EQ(book->chapters.size(), 200u);
    EXPECT_EQ(book->chapters[199]->content(), book->chapters[0]->content()) << "one parsed copy, shared";
    EXPECT_EQ(book->counters().chaptersParsed, 1u);
    EXPECT_LT(book->counters().bytesRead, 2 * big.size());

    // Its positions would be 200 × 5000: measuring the whole book stops at the limit.
    auto measured = book->measure();
    ASSERT_FALSE(measured.ok());
    EXPECT_NE(measured.error().localizedDescription().find("maxPositionsPerBook"), std::string::npos);
    EXPECT_EQ(book->counters().chaptersParsed, 1u);
}

TEST(BookBudget, ChaptersAskedForFromManyThreadsAtOnceAreParsedOnceEach)
{
    // The page shown and the whole-book measuring ask for chapters at the same time; a file
    // both want is still parsed once and shared, and neither waits for the other's files.
    TemporaryFolder folder;
    writeEpub(folder.path(), { 8, 64, [](size_t i) { return i % 8; }, [](size_t i) { return paragraphs(200 + i); } });
    std::string error;
    auto book = openEpub(folder, BookBudget {}, &error);
    ASSERT_TRUE(book) << error;
    ASSERT_EQ(book->chapters.size(), 64u);
    std::vector<std::shared_ptr<const lectoro::EPUBChapterContent>> seen(book->chapters.size());
    {
        std::vector<std::jthread> readers;
        for (size_t thread = 0; thread < 8; ++thread)
            readers.emplace_back([&, thread] {
                for (size_t index = thread; index < seen.size(); index += 8)
                    seen[index] = book->chapters[index]->content();
            });
    }
    EXPECT_EQ(book->counters().chaptersParsed, 8u);
    for (size_t index = 0; index < seen.size(); ++index) {
        ASSERT_TRUE(seen[index]) << index;
        EXPECT_EQ(seen[index], seen[index % 8]) << "chapter " << index << " shares its file's one parsed copy";
    }
    EXPECT_NE(seen[1]->text, seen[2]->text);
}

// Even the first chapter, which the book's opening reads: a chapter past a limit of its own
// is its one empty page, said on the book, and the book opens on the chapters round it.
// Past its blocks, or too large a file to read at all.
TEST(BookBudget, AChapterPastItsLimitLeavesTheRestReadableWhereverItStands)
{
    struct Limit {
        const char* name;
        void (*set)(BookBudget&);
    };
    const Limit limits[] = {
        { "maxBlocksPerChapter", [](BookBudget& b) { b.maxBlocksPerChapter = 1000; } },
        { "maxFileBytes", [](BookBudget& b) { b.maxFileBytes = 10'000; } },
    };
    for (const auto& limit : limits)
    for (size_t at : { size_t { 0 }, size_t { 1 } }) {
        SCOPED_TRACE(std::string(limit.name) + " at " + std::to_string(at));
        TemporaryFolder folder;
        writeEpub(folder.path(), { 3, 3, [](size_t i) { return i; }, [at](size_t i) { return paragraphs(i == at ? 3000 : 3); } });
        BookBudget budget;
        limit.set(budget);
        std::string error;
        auto book = openEpub(folder, budget, &error);
        ASSERT_TRUE(book) << error;
        EXPECT_TRUE(book->chapters[at]->content()->text.empty());
        ASSERT_TRUE(book->chapters[at]->contentError());
        const std::string reason = book->chapters[at]->contentError()->localizedDescription();
        EXPECT_NE(reason.find(limit.name), std::string::npos) << reason;
        EXPECT_EQ(book->chapterProblems(), (std::vector<lectoro::EPUBChapterProblem> { { "c" + std::to_string(at) + ".xhtml", reason } }));
        EXPECT_FALSE(book->chapters[2]->content()->text.empty());
        // The whole book is still measured (and so paginated): the refused chapter is the one
        // empty page it shows.
        auto measured = book->measure();
        ASSERT_TRUE(measured.ok()) << measured.error().localizedDescription();
        EXPECT_EQ(measured.value().positionCount, 3u + 1u + 3u);
    }
}

// However the chapter is written (well-formed, or read as HTML with its paragraphs never
// closed, or its elements one in another), the one past its budget is refused with the limit
// it passed and the chapters around it open.
TEST(BookBudget, AChapterPastItsBudgetIsRefusedNamingTheLimitWhileTheOthersOpen)
{
    // `count` of `open` in a row, then `close` as many times.
    auto repeated = [](size_t count, const std::string& open, const std::string& close = "") {
        std::string body = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>";
        for (size_t i = 0; i < count; ++i)
            body += open;
        for (size_t i = 0; i < count; ++i)
            body += close;
        return body + "</body></html>";
    };
    struct Case {
        const char* name;
        std::string chapter;
        void (*limit)(BookBudget&);
        const char* limitName;
    };
    const Case cases[] = {
        { "well-formed paragraphs", paragraphs(3000), [](BookBudget& b) { b.maxBlocksPerChapter = 1000; }, "maxBlocksPerChapter" },
        { "unclosed paragraphs read as HTML", repeated(3000, "<p>A gull."),
            [](BookBudget& b) { b.maxBlocksPerChapter = 1000; }, "maxBlocksPerChapter" },
        // Past the part the HTML reader takes at once, and past the XML reader's patience:
        // its tags never pair, which is found before any tree is built.
        { "over a megabyte of unclosed paragraphs read as HTML", repeated(110'000, "<p>A gull."),
            [](BookBudget& b) { b.maxBlocksPerChapter = 1000; }, "maxBlocksPerChapter" },
        { "unclosed emphasis read as HTML", repeated(3000, "<b>A gull."),
            [](BookBudget& b) { b.maxElementsPerChapter = 1000; }, "maxElementsPerChapter" },
        { "well-formed nesting", repeated(3000, "<div>A gull.", "</div>"),
            [](BookBudget& b) { b.maxElementsPerChapter = 1000; }, "maxElementsPerChapter" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        writeEpub(folder.path(), { 3, 3, [](size_t i) { return i; }, [&](size_t i) { return i == 1 ? testCase.chapter : paragraphs(3); } });
        BookBudget budget;
        testCase.limit(budget);
        std::string error;
        auto book = openEpub(folder, budget, &error);
        ASSERT_TRUE(book) << error;
        EXPECT_TRUE(book->chapters[1]->content()->text.empty());
        ASSERT_TRUE(book->chapters[1]->contentError());
        const std::string reason = book->chapters[1]->contentError()->localizedDescription();
        EXPECT_NE(reason.find(testCase.limitName), std::string::npos) << reason;
        EXPECT_NE(reason.find("over the limit of 1000"), std::string::npos) << reason;
        // Said on the book too, where its host finds it.
        EXPECT_EQ(book->chapterProblems(), (std::vector<lectoro::EPUBChapterProblem> { { "c1.xhtml", reason } }));
        EXPECT_EQ(book->chapters[0]->content()->text, book->chapters[2]->content()->text);
        EXPECT_NE(book->chapters[2]->content()->text.find("A gull."), std::string::npos);
    }
}

// A chapter whose first bytes are markup and whose rest is not: wherever it stands, even
// first, the book opens and is measured whole; the chapter shows its markup as far as the
// binary bytes, and the host hears where they begin.
TEST(BookBudget, AChapterThatTurnsToBinaryLeavesTheBookReadable)
{
    std::string binary;
    for (unsigned at = 0; at < 256; ++at)
        binary += static_cast<char>((at * 37 + 11) & 0xFF);
    const std::string markup = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Start.</p>" + std::string(5000, ' ');
    const std::string turning = markup + binary + "</body></html>";
    for (size_t at : { 0u, 1u }) {
        SCOPED_TRACE(at);
        TemporaryFolder folder;
        writeEpub(folder.path(), { 3, 3, [](size_t i) { return i; }, [&](size_t i) { return i == at ? turning : paragraphs(3); } });
        companiontest::CapturedLog log;
        std::string error;
        auto book = openEpub(folder, BookBudget {}, &error);
        ASSERT_TRUE(book) << error;
        ASSERT_EQ(book->chapters.size(), 3u);
        EXPECT_EQ(book->chapters[at]->content()->text, "Start.");
        EXPECT_FALSE(book->chapters[at]->contentError());
        EXPECT_FALSE(log.holds("shown as an empty page"));
        // The binary's first byte is a control byte.
        const size_t binaryAt = markup.size();
        const auto problems = book->chapterProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].href, "c" + std::to_string(at) + ".xhtml");
        EXPECT_EQ(problems[0].problem.substr(0, problems[0].problem.find(" (")),
            "binary bytes from byte " + std::to_string(binaryAt));
        EXPECT_EQ(book->chapters[2]->content()->text, "A gull.\nA gull.\nA gull.");
        auto measured = book->measure();
        ASSERT_TRUE(measured.ok()) << measured.error().localizedDescription();
        EXPECT_EQ(measured.value().positionCount, 3u + 3u + 1u);
    }
}

// A stray NUL in a chapter, in the first bytes looked at when the book opens or further on, is
// read as U+FFFD: the chapter keeps its place in the reading order and every word around it,
// a fixed page's markup (laid out by the page engine) too.
TEST(BookBudget, AStrayNulIsReadAsAReplacementCharacter)
{
    const std::string html = "<html xmlns=\"http://www.w3.org/1999/xhtml\">";
    const std::string nul(1, '\0');
    const std::string chapters[] = {
        html + "<body><p>A gu" + nul + "ll.</p><p>A gull.</p><p>A gull.</p><p>A gull.</p></body></html>",
        html + "<body>" + std::string(5000, ' ') + "<p>Late" + nul + "r.</p><p>The rest.</p></body></html>",
        html + R"(<head><meta name="viewport" content="width=600, height=800"/></head>)" + "<body><p>Fix" + nul
            + "ed.</p><p>Tail.</p></body></html>",
    };
    TemporaryFolder folder;
    writeEpub(folder.path(), { 3, 3, [](size_t i) { return i; }, [&](size_t i) { return chapters[i]; } });
    companiontest::CapturedLog log;
    std::string error;
    auto book = openEpub(folder, BookBudget {}, &error);
    ASSERT_TRUE(book) << error;
    ASSERT_EQ(book->chapters.size(), 3u) << "no chapter is left out of the reading order";
    const char* const texts[] = { "A gu\uFFFDll.\nA gull.\nA gull.\nA gull.", "Late\uFFFDr.\nThe rest.", "Fix\uFFFDed.\nTail." };
    for (size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(book->chapters[index]->contentError());
        EXPECT_EQ(book->chapters[index]->content()->text, texts[index]);
    }
    const auto& fixed = book->chapters[2]->content()->fixedSource;
    ASSERT_TRUE(fixed) << "the page is laid out at its own size";
    EXPECT_EQ(fixed->document.find('\0'), std::string::npos);
    EXPECT_NE(fixed->document.find("Fix\uFFFDed.</p><p>Tail."), std::string::npos);
    EXPECT_FALSE(log.holds("shown as an empty page"));
}

// A chapter read a part at a time and then whole (as the reader reads its first page, then the
// rest): a reflowable one reads as when read whole at once, and one laid out at its own size
// keeps its markup for the page engine, however its reading went.
TEST(BookBudget, AChapterReadInStepsKeepsOnlyAFixedPagesMarkup)
{
    const std::string html = "<html xmlns=\"http://www.w3.org/1999/xhtml\">";
    std::string many;
    // More text than a first part's step reads, in a file shorter than a part is read from
    // its head.
    for (int paragraph = 0; paragraph < 3200; ++paragraph)
        many += "<p>Gull " + std::to_string(paragraph) + " over the harbour.</p>";
    const std::string chapters[] = {
        html + "<body>" + many + "</body></html>",
        html + R"(<head><meta name="viewport" content="width=600, height=800"/></head><body>)" + many + "</body></html>",
    };
    TemporaryFolder folder;
    writeEpub(folder.path(), { 2, 2, [](size_t i) { return i; }, [&](size_t i) { return chapters[i]; } });
    std::string error;
    auto book = openEpub(folder, BookBudget {}, &error);
    ASSERT_TRUE(book) << error;
    const auto whole = companion::extractXhtmlText(chapters[0]);
    for (size_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const auto part = book->chapters[index]->contentAsFarAs(1024);
        ASSERT_TRUE(part);
        if (index == 0)
            EXPECT_LT(part->text.size(), whole.text.size()) << "the first part is a part";
        const auto read = book->chapters[index]->content();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text, whole.text);
        EXPECT_EQ(read->paragraphs.size(), whole.paragraphs.size());
    }
    EXPECT_FALSE(book->chapters[0]->content()->fixedSource);
    const auto& fixed = book->chapters[1]->content()->fixedSource;
    ASSERT_TRUE(fixed) << "the page is laid out at its own size";
    EXPECT_EQ(fixed->document, chapters[1]);
}

// A book whose only chapter cannot be shown is refused, naming why.
TEST(BookBudget, ABookOfOneChapterThatIsNoTextIsRefused)
{
    TemporaryFolder folder;
    writeEpub(folder.path(), { 1, 1, {}, [](size_t) { return std::string(5000, ' ') + "<html><body>" + std::string("\0\x01\x02binary", 9); } });
    auto loaded = companion::loadEpubBook(folder.string(), BookBudget {});
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().localizedDescription().find("no spine item is a document a reader can show"), std::string::npos)
        << loaded.error().localizedDescription();
}

TEST(BookBudget, TwentyThousandChaptersWithAFullNavigationOpen)
{
    // Every navigation entry finds its chapter by a hash look-up, so a budget that allows
    // the spine opens it (the default one refuses it: maxSpineItems).
    TemporaryFolder folder;
    const size_t count = 20'000;
    writeEpub(folder.path(), { count, count, {}, [](size_t) { return std::string("<html><body><p>x</p></body></html>"); } });
    BookBudget budget;
    budget.maxSpineItems = count;
    std::string error;
    auto book = openEpub(folder, budget, &error);
    ASSERT_TRUE(book) << error;
    ASSERT_EQ(book->chapters.size(), count);
    EXPECT_EQ(book->chapters[count - 1]->title, "Part " + std::to_string(count - 1));
    EXPECT_EQ(book->chapterForHref("c12345.xhtml#x")->fileIndex, 12345);
    EXPECT_EQ(book->counters().chaptersParsed, 1u);
}

TEST(BookBudget, ChaptersAreParsedWhenFirstAskedFor)
{
    TemporaryFolder folder;
    writeEpub(folder.path(), { 300, 300 });
    auto loaded = companion::loadBook(folder.string());
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    auto book = std::dynamic_pointer_cast<companion::EpubBook>(loaded.value());
    ASSERT_TRUE(book);
    EXPECT_EQ(book->counters().chaptersParsed, 1u) << "the package, the navigation and the first chapter only";
    EXPECT_TRUE(book->chapters[0]->isContentLoaded());
    EXPECT_FALSE(book->chapters[150]->isContentLoaded());

    EXPECT_EQ(book->chapters[150]->content()->text, "A gull.\nA gull.\nA gull.");
    EXPECT_EQ(book->counters().chaptersParsed, 2u);
    book->chapters[150]->content();
    EXPECT_EQ(book->counters().chaptersParsed, 2u);

    auto measured = book->measure();
    ASSERT_TRUE(measured.ok());
    EXPECT_EQ(book->counters().chaptersParsed, 300u);
    EXPECT_EQ(measured.value().positionCount, 900u);
    EXPECT_EQ(measured.value().bookCFIs[150].chapterCFIArray.front(), "epubcfi(/6/302[c150]!/4/2)");
}

namespace {

// A book of two chapters of 300 paragraphs, loaded as the reader loads it; none where it
// does not load.
std::shared_ptr<companion::EpubBook> loadTwoChapterBook(const TemporaryFolder& folder)
{
    writeEpub(folder.path(), { 300, 300 });
    auto loaded = companion::loadBook(folder.string());
    EXPECT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    return loaded.ok() ? std::dynamic_pointer_cast<companion::EpubBook>(loaded.value()) : nullptr;
}

} // namespace

TEST(BookBudget, MeasuringStopsOnceNoOneHoldsTheBook)
{
    TemporaryFolder folder;
    std::shared_ptr<lectoro::EPUBChapterVO> last;
    bool reported = false;
    {
        auto book = loadTwoChapterBook(folder);
        ASSERT_TRUE(book);
        last = book->chapters.back();
        book->measureInBackground([&](const std::optional<base::Error>&, int64_t) { reported = true; });
    }
    // The reader that opened it closed it at once: its positions are wanted by no one.
    uitest::runUntilSettled();
    EXPECT_FALSE(reported);
    EXPECT_FALSE(last->isContentLoaded()) << "the closed book's chapters were still parsed";
}

// Closed while the measuring reads one of its chapters: the reading is asked, between its
// steps, whether anyone still holds the book, and stops, rather than reading a long chapter
// whole for no one (and keeping a closed renderer's cut, given up, waiting behind it).
TEST(BookBudget, MeasuringGivesUpTheChapterItIsReadingOnceTheBookIsClosed)
{
    TemporaryFolder folder;
    std::shared_ptr<lectoro::EPUBChapterVO> last;
    std::promise<void> reading;
    std::promise<void> closed;
    std::shared_future<void> whenClosed = closed.get_future().share();
    std::optional<bool> givenUpAfterTheClose;
    bool reported = false;
    {
        auto book = loadTwoChapterBook(folder);
        ASSERT_TRUE(book);
        last = book->chapters.back();
        // One step of a long chapter's reading: it starts, the reader closes the book, and it
        // asks what a reading asks before its next step.
        last->setContentLoader([&]() -> base::Result<std::shared_ptr<const lectoro::EPUBChapterContent>> {
            reading.set_value();
            whenClosed.wait();
            givenUpAfterTheClose = companion::chapterReadingGivenUp();
            if (*givenUpAfterTheClose)
                throw companion::ChapterReadingGivenUp();
            return std::make_shared<const lectoro::EPUBChapterContent>();
        });
        book->measureInBackground([&](const std::optional<base::Error>&, int64_t) { reported = true; });
        reading.get_future().wait();
    }
    closed.set_value();
    base::waitForBackgroundWork();
    uitest::runUntilSettled();
    EXPECT_EQ(givenUpAfterTheClose, std::optional<bool>(true)) << "the closed book's chapter was read on";
    EXPECT_FALSE(last->isContentLoaded());
    EXPECT_FALSE(reported);
}

TEST(BookBudget, TheSameFolderOpenedTwiceSharesOneBook)
{
    TemporaryFolder folder;
    writeEpub(folder.path(), { 2, 2 });
    auto first = companion::loadSharedBook(folder.string());
    auto second = companion::loadSharedBook(folder.string());
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.value(), second.value());
    auto separate = companion::loadBook(folder.string());
    ASSERT_TRUE(separate.ok());
    EXPECT_NE(separate.value(), first.value());
}

TEST(BookBudget, TheRendererShowsTheFirstPageAfterParsingOneChapter)
{
    uitest::UIScope scope;
    ui::Environment::current().setScreenSize({ 768, 1024 });
    TemporaryFolder folder;
    writeEpub(folder.path(), { 300, 300 });
    auto delegate = std::make_shared<companiontest::RecordingRendererDelegate>();
    std::optional<size_t> parsedAtFirstPage;
    delegate->onDidLoadPage = [&](lectoro::RendererViewController&, int64_t) {
        if (auto book = std::dynamic_pointer_cast<companion::EpubBook>(delegate->loadedBook); book && !parsedAtFirstPage)
            parsedAtFirstPage = book->counters().chaptersParsed.load();
    };
    auto renderer = companion::BookRenderer::create(folder.string(), delegate);
    renderer->view();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(parsedAtFirstPage, std::optional<size_t>(1));

    // Measured, then laid out into pages, in the background.
    uitest::runUntilSettled();
    auto book = std::dynamic_pointer_cast<companion::EpubBook>(delegate->loadedBook);
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->isBookContentLoaded);
    EXPECT_EQ(book->bookCFIArray.size(), 900u);
    // Laid out once: the book's content size comes once.
    EXPECT_EQ(delegate->linesStartingWith("contentSize"), (std::vector<std::string> { "contentSize" }));
}
