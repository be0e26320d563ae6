// The look through an EPUB's chapter files for markup that is no XML runs after the book is
// handed back: the open reads no chapter file but the first, a host asking for the book's
// chapter problems gets every one the look finds (waiting for it, or doing it on its own
// thread), in the reading order, and a book let go before the look is through is neither
// kept nor waited for.

#include "companion/books/EpubBookLoader.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/HeldWorkers.h"
#include "companion/MiniEpub.h"
#include "companion/store/TemporaryFolder.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace lookthrough {

using companion::testing::TemporaryFolder;
using lectoro::EPUBChapterProblem;

using companiontest::HeldWorkers;

const std::string crossed = "<p>Gulls <b>over <i>the</b> wall</i></p>";
const std::string crossedProblem = "not well-formed XML (line 3: Start-end tags mismatch); read as HTML";
const std::string unquotedProblem
    = "not well-formed XML (line 3: Error parsing element attribute); read as HTML";

// Five chapters, the first, the middle and the last no XML.
void writeBook(const std::filesystem::path& root)
{
    companiontest::MiniEpub mini;
    mini.items = {
        { "c1", "c1.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("\n" + crossed) },
        { "c2", "c2.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Fine</p>") },
        { "c3", "c3.xhtml", "application/xhtml+xml",
            companiontest::xhtmlChapter("\n<p class=lead>Lead</p>") },
        { "c4", "c4.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Also fine</p>") },
        { "c5", "c5.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("\n" + crossed) },
    };
    mini.spine = { "c1", "c2", "c3", "c4", "c5" };
    companiontest::writeMiniEpub(root, mini);
}

std::vector<EPUBChapterProblem> expectedProblems()
{
    return {
        { "c1.xhtml", crossedProblem },
        { "c3.xhtml", unquotedProblem },
        { "c5.xhtml", crossedProblem },
    };
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// However the host comes to ask (at once, after reading chapters itself, after the book was
// measured whole, while no worker has run), it hears of the same chapters in the reading
// order, and the log tells each once.
TEST(ChapterLookThrough, AHostHearsOfEveryMalformedChapterInTheReadingOrder)
{
    struct Case {
        const char* name;
        void (*before)(const companion::EpubBook&);
        bool holdWorkers = false;
    };
    const Case cases[] = {
        { "asked at once", [](const companion::EpubBook&) {} },
        { "asked after the last and middle chapters were read",
            [](const companion::EpubBook& book) {
                (void)book.chapters[4]->content();
                (void)book.chapters[2]->content();
            } },
        { "asked after the book was measured whole",
            [](const companion::EpubBook& book) { ASSERT_TRUE(book.measure().ok()); } },
        { "asked while no worker runs", [](const companion::EpubBook&) {}, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        writeBook(folder.path());
        std::optional<HeldWorkers> held;
        if (testCase.holdWorkers)
            held.emplace();
        testing::internal::CaptureStderr();
        auto loaded = companion::loadEpubBook(folder.string());
        std::vector<EPUBChapterProblem> problems;
        if (loaded.ok()) {
            testCase.before(*loaded.value());
            problems = loaded.value()->chapterProblems();
        }
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        EXPECT_EQ(problems, expectedProblems());
        EXPECT_EQ(loaded.value()->chapterProblems(), expectedProblems()) << "asked again";
        for (const char* chapter : { "c1.xhtml", "c3.xhtml", "c5.xhtml" })
            EXPECT_EQ(occurrences(log, std::string(chapter) + " is not well-formed XML"), 1u)
                << chapter << "\n"
                << log;
        EXPECT_EQ(occurrences(log, "c2.xhtml is"), 0u) << log;
    }
}

// A chapter the look finds no XML and its reading then refuses is said refused, in the place
// the look gave it, whichever came first.
TEST(ChapterLookThrough, ARefusalOutweighsTheLooksVerdictInItsPlace)
{
    for (bool readFirst : { false, true }) {
        SCOPED_TRACE(readFirst ? "read before the look" : "looked at before it is read");
        TemporaryFolder folder;
        companiontest::MiniEpub mini;
        std::string unclosed;
        for (int paragraph = 0; paragraph < 50; ++paragraph)
            unclosed += "<p>A gull.";
        mini.items = {
            { "c1", "c1.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("<p>Opening</p>") },
            { "c2", "c2.xhtml", "application/xhtml+xml", "<html><body>" + unclosed },
            { "c3", "c3.xhtml", "application/xhtml+xml", companiontest::xhtmlChapter("\n" + crossed) },
        };
        mini.spine = { "c1", "c2", "c3" };
        companiontest::writeMiniEpub(folder.path(), mini);
        companion::BookBudget budget;
        budget.maxBlocksPerChapter = 20;
        std::optional<HeldWorkers> held;
        if (readFirst)
            held.emplace();
        testing::internal::CaptureStderr();
        auto loaded = companion::loadEpubBook(folder.string(), budget);
        std::vector<EPUBChapterProblem> problems;
        std::string reason;
        if (loaded.ok()) {
            auto& book = *loaded.value();
            if (!readFirst)
                (void)book.chapterProblems();
            (void)book.chapters[2]->content();
            (void)book.chapters[1]->content();
            if (auto error = book.chapters[1]->contentError())
                reason = error->localizedDescription();
            problems = book.chapterProblems();
        }
        (void)testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        EXPECT_NE(reason.find("maxBlocksPerChapter"), std::string::npos) << reason;
        EXPECT_EQ(problems,
            (std::vector<EPUBChapterProblem> { { "c2.xhtml", reason }, { "c3.xhtml", crossedProblem } }));
    }
}

// Before the book is handed back only its first chapter is read (its first part), and no file
// is looked through: with every worker held, none is looked at until the host asks, and the
// asking thread then looks through them itself.
TEST(ChapterLookThrough, TheOpenReadsNoChapterFileButTheFirst)
{
    TemporaryFolder folder;
    writeBook(folder.path());
    HeldWorkers held;
    testing::internal::CaptureStderr();
    auto loaded = companion::loadEpubBook(folder.string());
    const std::string logAtOpen = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
    auto& book = *loaded.value();
    ASSERT_EQ(book.chapters.size(), 5u);
    EXPECT_EQ(book.counters().filesLookedThrough, 0u);
    EXPECT_TRUE(book.chapters[0]->hasContentSoFar());
    for (size_t index = 1; index < book.chapters.size(); ++index)
        EXPECT_FALSE(book.chapters[index]->hasContentSoFar()) << book.chapters[index]->href;
    EXPECT_EQ(book.counters().chaptersParsed, 1u);
    EXPECT_EQ(logAtOpen.find("c3.xhtml is not well-formed"), std::string::npos) << logAtOpen;

    testing::internal::CaptureStderr();
    EXPECT_EQ(book.chapterProblems(), expectedProblems());
    const std::string logWhenAsked = testing::internal::GetCapturedStderr();
    EXPECT_EQ(book.counters().filesLookedThrough, 5u) << "each chapter file once";
    EXPECT_EQ(book.counters().chaptersParsed, 1u) << "looked through, not parsed";
    EXPECT_EQ(occurrences(logWhenAsked, "c3.xhtml is not well-formed XML"), 1u) << logWhenAsked;
    EXPECT_EQ(occurrences(logWhenAsked, "c5.xhtml is not well-formed XML"), 1u) << logWhenAsked;
}

// A host's main thread asks without waiting: while no worker runs it hears what is known (the
// look not through, no file looked at on its thread), and on the main run loop once the look is
// through, when the list is the whole one.
TEST(ChapterLookThrough, AHostAsksWithoutWaitingAndHearsWhenTheLookIsThrough)
{
    TemporaryFolder folder;
    writeBook(folder.path());
    std::shared_ptr<companion::EpubBook> book;
    bool heard = false;
    {
        HeldWorkers held;
        testing::internal::CaptureStderr();
        auto loaded = companion::loadEpubBook(folder.string());
        (void)testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        book = std::move(loaded.value());
        const auto soFar = book->chapterProblemsSoFar();
        EXPECT_FALSE(soFar.complete);
        EXPECT_EQ(soFar.problems, std::vector<EPUBChapterProblem> { expectedProblems().front() })
            << "only what the first chapter's reading found";
        EXPECT_EQ(book->counters().filesLookedThrough, 0u) << "nothing looked through on the asking thread";
        book->whenChapterProblemsComplete([&] { heard = true; });
        base::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(heard);
        testing::internal::CaptureStderr();
    }
    // The workers ran (HeldWorkers waited for them): the look is through.
    (void)testing::internal::GetCapturedStderr();
    EXPECT_FALSE(heard) << "heard on the main run loop, not the worker's thread";
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(heard);
    const auto complete = book->chapterProblemsSoFar();
    EXPECT_TRUE(complete.complete);
    EXPECT_EQ(complete.problems, expectedProblems());

    // Asked again once through, or of a book with nothing to look through: at the next turn.
    bool again = false;
    book->whenChapterProblemsComplete([&] { again = true; });
    EXPECT_FALSE(again);
    base::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(again);
}

// A book let go at once is not kept alive by its look, which stops at the next file.
TEST(ChapterLookThrough, ABookLetGoAtOnceIsNeitherKeptNorWaitedFor)
{
    TemporaryFolder folder;
    writeBook(folder.path());
    std::weak_ptr<companion::EpubBook> gone;
    std::shared_ptr<lectoro::EPUBChapterVO> kept;
    const companion::BookLoadCounters* counters = nullptr;
    {
        HeldWorkers held;
        testing::internal::CaptureStderr();
        auto loaded = companion::loadEpubBook(folder.string());
        (void)testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded.ok()) << loaded.error().localizedDescription();
        auto book = std::move(loaded.value());
        gone = book;
        // A chapter keeps what the book's files are read with, and so its counters.
        kept = book->chapters[1];
        counters = &book->counters();
        book.reset();
        EXPECT_TRUE(gone.expired()) << "the look waiting for a worker holds the book";
    }
    // The workers ran (HeldWorkers waited for every task): the look found no one holding it.
    EXPECT_EQ(counters->filesLookedThrough, 0u);
}

} // namespace lookthrough
} // namespace
