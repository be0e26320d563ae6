// Chapters shaped to stall a reader (bench/support/HostileChapters.h), each opened as the
// reader opens a book: the book folder loaded by the renderer on a pad until its first page
// is up. The time is from the chapter's bytes on disk to that page; peak_MB the process's
// peak resident memory, writing the chapter included, so an upper bound of what opening it
// takes (run one case per process for a clean peak: bench/hostile_chapters.py does, and gives
// each size's ratio to the size before).
// A chapter the reader refuses (too deep, too large) counts as opened when it is refused
// with a reason: refused is 1 and the reason is logged. The first page's window is counted
// too (bench/support/WorkCounters.h): the main thread's page faults, and its instructions
// where the processor's counter can be read, else under bench/count_instructions.py.
// BM_HostileMoves (below) times what follows the first page: the last page, page turns, closing.

#include "BenchBooks.h"
#include "HostileChapters.h"
#include "ResidentMemory.h"
#include "WorkCounters.h"

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReadingSession.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "companion/Framework.h"
#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/ReflowPagination.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Environment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using hostilechapters::Shape;

void openHostileChapter(benchmark::State& state, Shape shape, size_t size)
{
    benchbooks::ScratchFolder folder { "lectoro-bench-hostile" };
    benchbooks::writeEpub(folder.path(), 1, 1024);
    std::string document = hostilechapters::make(shape, size).document();
    std::ofstream(folder.path() / "OEBPS/text/chapter-1.xhtml", std::ios::binary | std::ios::trunc) << document;
    const size_t written = document.size();
    std::string().swap(document);
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    bool refused = false;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        auto renderer = companion::BookRenderer::create(folder.path().string(), {});
        renderer->view()->setFrame({ {}, screen });
        const auto started = std::chrono::steady_clock::now();
        // Until the first page is up, or the book (or its chapter) is refused: bounded by
        // time alone, as a count of turns runs out in a second while the workers read on.
        // A book whose one chapter is refused fails to open, the reason its load error.
        while (renderer->getActivePages().empty()) {
            base::RunLoop::main().runUntilIdle();
            if (!renderer->getActivePages().empty() || renderer->loadError())
                break;
            if (std::chrono::steady_clock::now() - started > std::chrono::seconds(120))
                break;
            std::this_thread::yield();
        }
        work.stop();
        state.PauseTiming();
        const bool shown = !renderer->getActivePages().empty();
        if (!shown) {
            auto book = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(renderer->currentBook());
            auto chapter = book && !book->chapters.empty() ? book->chapters.front() : nullptr;
            const auto error = renderer->loadError() ? renderer->loadError()
                : chapter                            ? chapter->contentError()
                                                     : std::nullopt;
            refused = error.has_value();
            if (refused)
                std::fprintf(stderr, "%s/%zu refused: %s\n", hostilechapters::nameOf(shape), size,
                    error->localizedDescription().c_str());
        }
        renderer.reset();
        base::waitForBackgroundWork();
        base::RunLoop::main().reset();
        state.ResumeTiming();
        if (!shown && !refused)
            state.SkipWithError("the first page was neither shown nor refused");
    }
    state.counters["chapter_MB"] = static_cast<double>(written) / (1 << 20);
    state.counters["peak_MB"] = benchbooks::peakResidentMB();
    state.counters["refused"] = refused ? 1 : 0;
    work.report(state);
}

// Each chapter of the budget at its size and at twice it.
struct Sized {
    Shape shape;
    size_t size;
};
const Sized budgetCases[] = {
    { Shape::Prose, 2u << 20 },
    { Shape::Prose, 4u << 20 },
    { Shape::Prose, 8u << 20 },
    { Shape::Prose, 16u << 20 },
    { Shape::NestedList, 20'000 },
    { Shape::NestedList, 40'000 },
    { Shape::NestedList, 100'000 },
    { Shape::NestedList, 200'000 },
    { Shape::NestedBoxes, 100'000 },
    { Shape::NestedBoxes, 200'000 },
    { Shape::LongLatinWord, 5u << 20 },
    { Shape::LongLatinWord, 10u << 20 },
    { Shape::LongArabicWord, 5u << 20 },
    { Shape::LongArabicWord, 10u << 20 },
    { Shape::LongDevanagariWord, 5u << 20 },
    { Shape::LongDevanagariWord, 10u << 20 },
    { Shape::Tables, 1u << 20 },
    { Shape::Tables, 2u << 20 },
    { Shape::Tables, 4u << 20 },
    { Shape::Tables, 8u << 20 },
    { Shape::Tables, 16u << 20 },
    { Shape::LongTable, 4u << 20 },
    { Shape::LongTable, 16u << 20 },
    { Shape::TablesInLists, 4u << 20 },
    { Shape::TablesInLists, 8u << 20 },
    { Shape::ManyRules, 10'000 },
    { Shape::ManyRules, 20'000 },
    { Shape::NthChildRules, 5'000 },
    { Shape::NthChildRules, 10'000 },
    { Shape::DrawingRects, 10'000 },
    { Shape::DrawingRects, 20'000 },
    { Shape::AttributeRules, 1'000 },
    { Shape::AttributeRules, 2'000 },
    { Shape::AttributeRules, 5'000 },
    { Shape::AttributeRules, 10'000 },
    { Shape::SubstringAttributeRules, 2'500 },
    { Shape::SubstringAttributeRules, 5'000 },
    { Shape::SubstringAttributeRules, 10'000 },
    { Shape::NthLastChildRules, 10'000 },
    { Shape::NthLastChildRules, 20'000 },
    { Shape::NthLastChildRules, 40'000 },
    { Shape::RulesAllMatching, 250'000 },
    { Shape::RulesAllMatching, 500'000 },
    { Shape::RulesAllMatching, 1'000'000 },
    { Shape::SiblingRulesNeverMatching, 5'000 },
    { Shape::SiblingRulesNeverMatching, 10'000 },
    { Shape::SiblingRulesNeverMatching, 20'000 },
    { Shape::RightToLeftDigits, 3u << 18 },
    { Shape::RightToLeftDigits, 3u << 19 },
    { Shape::RightToLeftDigits, 3u << 20 },
    { Shape::UnclosedParagraphs, 1'000'000 },
    { Shape::UnclosedParagraphs, 2'000'000 },
    { Shape::UnclosedInline, 50'000 },
    { Shape::UnclosedInline, 100'000 },
    { Shape::UnclosedInline, 200'000 },
    { Shape::UnclosedInline, 400'000 },
    { Shape::UnclosedInline, 1'000'000 },
    { Shape::UnclosedDivs, 100'000 },
    { Shape::UnclosedDivs, 200'000 },
    { Shape::EndTagsNamingNothing, 1u << 19 },
    { Shape::EndTagsNamingNothing, 2u << 20 },
    { Shape::HugeCell, 1u << 20 },
    { Shape::HugeCell, 4u << 20 },
    { Shape::HugeHeaderCell, 1u << 20 },
    { Shape::HugeHeaderCell, 4u << 20 },
    { Shape::CombiningRun, 5'000 },
    { Shape::CombiningRun, 50'000 },
    { Shape::NotChains, 250 },
    { Shape::NotChains, 500 },
    { Shape::NotChains, 1000 },
    { Shape::NotAttributeChains, 250 },
    { Shape::NotAttributeChains, 500 },
    { Shape::NotAttributeChains, 1000 },
    { Shape::AncestorAttributeRules, 2'000 },
    { Shape::AncestorAttributeRules, 5'000 },
    { Shape::NotNthLastChildRules, 5'000 },
    { Shape::NotNthLastChildRules, 10'000 },
    { Shape::SiblingAttributeChains, 5'000 },
    { Shape::SiblingAttributeChains, 10'000 },
    { Shape::SiblingAttributeChains, 20'000 },
    { Shape::SiblingAttributeChainsFirstMatching, 5'000 },
    { Shape::SiblingAttributeChainsFirstMatching, 10'000 },
    { Shape::SiblingAttributeChainsFirstMatching, 20'000 },
    { Shape::AncestorSiblingAttributeRules, 10'000 },
    { Shape::AncestorSiblingAttributeRules, 20'000 },
    { Shape::NotAncestorAttributeRules, 1'000 },
    { Shape::NotAncestorAttributeRules, 2'000 },
    { Shape::NotAncestorAttributeRules, 4'000 },
    { Shape::NotSiblingAttributeRules, 5'000 },
    { Shape::NotSiblingAttributeRules, 10'000 },
    { Shape::NotSiblingAttributeRules, 20'000 },
    { Shape::NotAdjacentAttributeRules, 5'000 },
    { Shape::NotAdjacentAttributeRules, 10'000 },
    { Shape::NotAdjacentAttributeRules, 20'000 },
    { Shape::NotSiblingAttributeRulesExcluded, 10'000 },
    { Shape::NotSiblingAttributeRulesExcluded, 20'000 },
    { Shape::NotAdjacentAttributeRulesExcluded, 10'000 },
    { Shape::NotAdjacentAttributeRulesExcluded, 20'000 },
    { Shape::DistinctSkeletonRules, 50'000 },
    { Shape::DistinctSkeletonRules, 100'000 },
    { Shape::NulSparse, 1u << 20 },
    { Shape::NulSparse, 4u << 20 },
    { Shape::NulRunLate, 1u << 20 },
    { Shape::NulRunLate, 4u << 20 },
    { Shape::ManyUnquotedAttributes, 50'000 },
    { Shape::ManyUnquotedAttributes, 100'000 },
};

// Moving through a hostile chapter once its first page is up, each step a benchmark of its
// own so that its time, faults and instructions are that step's alone (the steps before it run
// untimed): going to the chapter's last page (to the short chapter after it, then a turn back,
// as a reader coming back from the next chapter does; the chapter is cut whole for it), up to
// 1,000 turns back from there (`turns` made, with the median and slowest turn), and closing as
// soon as the first page is up, while the chapter is still cut in the background (the renderer
// cleared and let go; `drain_ms` is how long its background work ran on after, which closing
// must not wait for). The counters cover the whole process (the workers cut the chapter while
// the main thread waits): its page faults, its instructions where the processor's counter can
// be read, and its CPU time (`cpu_ms`). Callgrind's collection, each thread's own, is not
// switched for them.
enum class Move { LastPage, PageTurns, Close, ReaderClose };

const char* nameOf(Move move)
{
    switch (move) {
    case Move::LastPage:
        return "last_page";
    case Move::PageTurns:
        return "page_turns";
    case Move::Close:
        return "close";
    case Move::ReaderClose:
        return "reader_close";
    }
    return "?";
}

constexpr int movesTurns = 1000;
constexpr auto movesPatience = std::chrono::seconds(120);

// The CPU time of every thread of the process (user and system), in ms.
double processCpuMilliseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs the main loop until `done` holds, the background work going on beside it; false when it
// did not within the patience.
template <typename Done> bool runUntil(Done done)
{
    const auto started = std::chrono::steady_clock::now();
    while (!done()) {
        base::RunLoop::main().runUntilIdle();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() - started > movesPatience)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void moveThroughHostileChapter(benchmark::State& state, Shape shape, size_t size, Move timed)
{
    benchbooks::ScratchFolder folder { "lectoro-bench-hostile-moves" };
    benchbooks::writeEpub(folder.path(), 2, 2048);
    {
        const std::string document = hostilechapters::make(shape, size).document();
        std::ofstream(folder.path() / "OEBPS/text/chapter-1.xhtml", std::ios::binary | std::ios::trunc)
            << document;
        state.counters["chapter_MB"] = static_cast<double>(document.size()) / (1 << 20);
    }
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    for (auto _ : state) {
        // The whole process's: the steps' work runs on the workers as much as on the main
        // thread (made before the renderer starts them, so that they inherit the counter).
        benchwork::WorkCounters work(benchwork::WorkCounters::Scope::Process);
        auto renderer = companion::BookRenderer::create(folder.path().string(), {});
        renderer->view()->setFrame({ {}, screen });
        if (!runUntil([&] { return !renderer->getActivePages().empty() || renderer->loadError(); })
            || renderer->getActivePages().empty()) {
            state.SkipWithError("the first page was not shown (refused, or not within the patience)");
            break;
        }
        const int64_t hostile = renderer->getActivePages().front().fileIndex;
        const auto chapters = renderer->pageNumbers();
        double milliseconds = 0;
        double cpuAtStart = 0;

        // The last page (closing is timed at once after the first page, the chapter still being
        // cut in the background).
        auto started = std::chrono::steady_clock::now();
        if (timed != Move::Close) {
            if (timed == Move::LastPage) {
                work.start();
                cpuAtStart = processCpuMilliseconds();
            }
            started = std::chrono::steady_clock::now();
            renderer->navigateToPageNumber(std::to_string(chapters.at(1)));
            bool reached = runUntil([&] {
                const auto shown = renderer->getActivePages();
                return !shown.empty() && shown.front().fileIndex != hostile;
            });
            reached = reached && renderer->swipe(companion::RendererSwipe::Previous);
            reached = reached && runUntil([&] {
                const auto shown = renderer->getActivePages();
                if (shown.empty() || shown.front().fileIndex != hostile)
                    return false;
                const auto page = renderer->currentReflowPage();
                return page && page->count > 0 && page->index + 1 == page->count;
            });
            if (timed == Move::LastPage) {
                milliseconds = millisecondsSince(started);
                work.stop();
                state.counters["cpu_ms"] = processCpuMilliseconds() - cpuAtStart;
            }
            if (!reached) {
                state.SkipWithError("the chapter's last page was not shown");
                break;
            }
            state.counters["pages"] = static_cast<double>(renderer->currentReflowPage()->count);
        }

        // Turns back from it.
        if (timed == Move::PageTurns) {
            std::vector<double> turns;
            work.start();
            cpuAtStart = processCpuMilliseconds();
            started = std::chrono::steady_clock::now();
            for (int turn = 0; turn < movesTurns; ++turn) {
                const auto turnStarted = std::chrono::steady_clock::now();
                if (!renderer->swipe(companion::RendererSwipe::Previous))
                    break;
                base::RunLoop::main().runUntilIdle();
                turns.push_back(millisecondsSince(turnStarted));
                if (renderer->getActivePages().empty()
                    || renderer->getActivePages().front().fileIndex != hostile)
                    break;
            }
            milliseconds = millisecondsSince(started);
            work.stop();
            state.counters["cpu_ms"] = processCpuMilliseconds() - cpuAtStart;
            std::sort(turns.begin(), turns.end());
            state.counters["turns"] = static_cast<double>(turns.size());
            if (!turns.empty()) {
                state.counters["turn_median_ms"] = turns[turns.size() / 2];
                state.counters["turn_slowest_ms"] = turns.back();
            }
        }

        // Closing.
        if (timed == Move::Close) {
            work.start();
            cpuAtStart = processCpuMilliseconds();
        }
        started = std::chrono::steady_clock::now();
        renderer->clearObjects();
        renderer.reset();
        if (timed == Move::Close) {
            milliseconds = millisecondsSince(started);
            work.stop();
            state.counters["cpu_ms"] = processCpuMilliseconds() - cpuAtStart;
        }
        const auto closed = std::chrono::steady_clock::now();
        base::waitForBackgroundWork();
        state.counters["drain_ms"] = millisecondsSince(closed);
        base::RunLoop::main().reset();

        state.SetIterationTime(milliseconds / 1e3);
        work.report(state);
    }
    state.counters["peak_MB"] = benchbooks::peakResidentMB();
}

// Closing the reading screen a host shows over the chapter (the reader, its store and its
// session), timed as soon as the first page is up, as closing is above: what a reader who opened
// the wrong book meets, and what the renderer alone does not show (the reader's own closing
// steps: the session stored, the book let go).
void closeHostileChapterInReader(benchmark::State& state, Shape shape, size_t size)
{
    benchbooks::ScratchFolder folder { "lectoro-bench-hostile-reader" };
    benchbooks::ScratchFolder store { "lectoro-bench-hostile-reader-store" };
    benchbooks::writeEpub(folder.path(), 2, 2048);
    {
        const std::string document = hostilechapters::make(shape, size).document();
        std::ofstream(folder.path() / "OEBPS/text/chapter-1.xhtml", std::ios::binary | std::ios::trunc)
            << document;
        state.counters["chapter_MB"] = static_cast<double>(document.size()) / (1 << 20);
    }
    ui::Environment::current().setScreenSize({ 768, 1024 });
    base::RunLoop::main().reset();
    base::UserDefaults::setStandardForTesting(std::make_shared<base::UserDefaults>());
    lectoro::setCompanionFramework(companion::makeFramework({ store.path().string(), nullptr }));
    for (auto _ : state) {
        benchwork::WorkCounters work(benchwork::WorkCounters::Scope::Process);
        auto user = lectoro::LectoroUser::create();
        user->userID = std::string("7"); // moved in: gcc 12 warns falsely of overlap on = "7"
        auto reader = lectoro::ReaderViewController::create(folder.path().string(), 42, user, "978",
            "https://api", "client", std::make_shared<lectoro::MVReaderSettingModel>(), "1.0");
        reader->view()->setFrame({ { 0, 0 }, { 768, 1024 } });
        // The launcher's embedding delay, run at once by the virtual clock.
        base::RunLoop::main().advanceBy(0.5);
        if (!runUntil([&] {
                const auto renderer = reader->rendererView();
                return renderer && !renderer->getActivePages().empty();
            })) {
            state.SkipWithError("the first page was not shown");
            break;
        }
        work.start();
        const double cpuAtStart = processCpuMilliseconds();
        const auto started = std::chrono::steady_clock::now();
        reader->readingSession().stopAnalyticsScheduledTimer();
        reader->uninitializeReader();
        reader.reset();
        const double milliseconds = millisecondsSince(started);
        work.stop();
        state.counters["cpu_ms"] = processCpuMilliseconds() - cpuAtStart;
        const auto closed = std::chrono::steady_clock::now();
        base::waitForBackgroundWork();
        base::RunLoop::main().runUntilIdle();
        state.counters["drain_ms"] = millisecondsSince(closed);
        base::RunLoop::main().reset();
        state.SetIterationTime(milliseconds / 1e3);
        work.report(state);
    }
    lectoro::setCompanionFramework(nullptr);
    state.counters["peak_MB"] = benchbooks::peakResidentMB();
}

// The chapters moved through: the right-to-left digits up to the size where moving broke, and
// prose of its largest size beside them; tables every few paragraphs, whose rows are measured
// with the cut, up to 16 MB, and tables each in a list item in a list item, at 4 and 8 MB; a letter carrying thousands of combining marks, one cluster;
// paragraphs each offered hundreds of rules of :not() chains, styled as the chapter is cut; a
// thousand rules asking attributes of siblings before (of ancestors'), and thousands whose
// ancestors' compounds exclude attribute tests, past the sizes where they ran over.
const Sized movesCases[] = {
    { Shape::RightToLeftDigits, 3u << 18 },
    { Shape::RightToLeftDigits, 3u << 19 },
    { Shape::RightToLeftDigits, 3u << 20 },
    { Shape::Prose, 3u << 20 },
    { Shape::Tables, 4u << 20 },
    { Shape::Tables, 8u << 20 },
    { Shape::Tables, 16u << 20 },
    { Shape::LongTable, 8u << 20 },
    { Shape::LongTable, 16u << 20 },
    { Shape::TablesInLists, 4u << 20 },
    { Shape::TablesInLists, 8u << 20 },
    { Shape::HugeCell, 2u << 20 },
    { Shape::HugeCell, 4u << 20 },
    { Shape::CombiningRun, 5'000 },
    { Shape::CombiningRun, 50'000 },
    { Shape::NotAttributeChains, 500 },
    { Shape::NotAttributeChains, 1000 },
    { Shape::AncestorAttributeRules, 2'000 },
    { Shape::AncestorAttributeRules, 5'000 },
    { Shape::NotNthLastChildRules, 5'000 },
    { Shape::NotNthLastChildRules, 10'000 },
    { Shape::SiblingAttributeChains, 5'000 },
    { Shape::SiblingAttributeChains, 10'000 },
    { Shape::SiblingAttributeChains, 20'000 },
    { Shape::SiblingAttributeChainsFirstMatching, 5'000 },
    { Shape::SiblingAttributeChainsFirstMatching, 10'000 },
    { Shape::SiblingAttributeChainsFirstMatching, 20'000 },
    { Shape::AncestorSiblingAttributeRules, 10'000 },
    { Shape::AncestorSiblingAttributeRules, 20'000 },
    { Shape::NotAncestorAttributeRules, 1'000 },
    { Shape::NotAncestorAttributeRules, 2'000 },
    { Shape::NotAncestorAttributeRules, 4'000 },
    { Shape::NotSiblingAttributeRules, 5'000 },
    { Shape::NotSiblingAttributeRules, 10'000 },
    { Shape::NotSiblingAttributeRules, 20'000 },
    { Shape::NotAdjacentAttributeRules, 5'000 },
    { Shape::NotAdjacentAttributeRules, 10'000 },
    { Shape::NotAdjacentAttributeRules, 20'000 },
    { Shape::NotSiblingAttributeRulesExcluded, 10'000 },
    { Shape::NotSiblingAttributeRulesExcluded, 20'000 },
    { Shape::NotAdjacentAttributeRulesExcluded, 10'000 },
    { Shape::NotAdjacentAttributeRulesExcluded, 20'000 },
    { Shape::DistinctSkeletonRules, 50'000 },
    { Shape::DistinctSkeletonRules, 100'000 },
};

// The renderer's own share, apart from reading and styling the chapter: the chapter read once,
// then cut whole into pages (every page of it, what counting the book's pages does) and its
// first page laid out.
void cutHostileChapter(benchmark::State& state, Shape shape, size_t size)
{
    const auto extracted = companion::extractXhtmlText(hostilechapters::make(shape, size).document());
    lectoro::EPUBChapterContent content;
    content.headings = extracted.headings;
    content.emphasis = extracted.emphasis;
    content.paragraphs = extracted.paragraphs;
    content.firstLines = extracted.firstLines;
    content.boxes = extracted.boxes;
    content.listMarkers = extracted.listMarkers;
    content.tables = extracted.tables;
    content.colors = extracted.colors;
    content.decorationLooks = extracted.decorationLooks;
    const auto layout = companion::reflowLayoutFor(0, 0, 0, 0, { 768, 1024 });
    size_t pages = 0;
    for (auto _ : state) {
        const auto whole = companion::paginateText(extracted.text, layout, content);
        auto style = layout.textStyle();
        style.takePlacementOf(content);
        auto [start, end] = whole.range(0);
        companion::PageTextLayout first(extracted.text.substr(start, end - start), layout.pageSize,
            style.forRange(start, end, extracted.text));
        benchmark::DoNotOptimize(first.runs().size());
        pages = whole.count();
    }
    state.counters["text_MB"] = static_cast<double>(extracted.text.size()) / (1 << 20);
    state.counters["pages"] = static_cast<double>(pages);
}

const Sized cutCases[] = {
    { Shape::Prose, 2u << 20 },
    { Shape::Prose, 4u << 20 },
    { Shape::HugeCell, 2u << 20 },
    { Shape::HugeCell, 4u << 20 },
    { Shape::NestedList, 20'000 },
    { Shape::NestedList, 40'000 },
    { Shape::NestedBoxes, 50'000 },
    { Shape::NestedBoxes, 100'000 },
    { Shape::LongLatinWord, 5u << 20 },
    { Shape::LongArabicWord, 5u << 20 },
    { Shape::LongArabicWord, 10u << 20 },
    { Shape::LongDevanagariWord, 5u << 20 },
    { Shape::Tables, 1u << 20 },
    { Shape::Tables, 2u << 20 },
    { Shape::Tables, 4u << 20 },
    { Shape::Tables, 8u << 20 },
};

const bool registered = [] {
    for (const auto& sized : cutCases) {
        const std::string name = std::string("BM_HostileCutWhole/") + hostilechapters::nameOf(sized.shape) + "/"
            + std::to_string(sized.size);
        benchmark::RegisterBenchmark(name.c_str(),
            [sized](benchmark::State& state) { cutHostileChapter(state, sized.shape, sized.size); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const auto& sized : budgetCases) {
        const std::string name = std::string("BM_HostileFirstPage/") + hostilechapters::nameOf(sized.shape) + "/"
            + std::to_string(sized.size);
        benchmark::RegisterBenchmark(name.c_str(),
            [sized](benchmark::State& state) { openHostileChapter(state, sized.shape, sized.size); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const auto& sized : movesCases) {
        for (Move move : { Move::LastPage, Move::PageTurns, Move::Close, Move::ReaderClose }) {
            const std::string name = std::string("BM_HostileMoves/") + hostilechapters::nameOf(sized.shape)
                + "/" + std::to_string(sized.size) + "/" + nameOf(move);
            benchmark::RegisterBenchmark(name.c_str(),
                [sized, move](benchmark::State& state) {
                    if (move == Move::ReaderClose)
                        closeHostileChapterInReader(state, sized.shape, sized.size);
                    else
                        moveThroughHostileChapter(state, sized.shape, sized.size, move);
                })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
