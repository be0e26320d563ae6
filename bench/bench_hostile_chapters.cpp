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

#include "BenchBooks.h"
#include "HostileChapters.h"
#include "ResidentMemory.h"
#include "WorkCounters.h"

#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "companion/books/XhtmlText.h"
#include "companion/renderer/BookRenderer.h"
#include "companion/renderer/ReflowPagination.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
    { Shape::ManyRules, 10'000 },
    { Shape::ManyRules, 20'000 },
    { Shape::NthChildRules, 5'000 },
    { Shape::NthChildRules, 10'000 },
    { Shape::DrawingRects, 10'000 },
    { Shape::DrawingRects, 20'000 },
    { Shape::UnclosedParagraphs, 1'000'000 },
    { Shape::UnclosedParagraphs, 2'000'000 },
    { Shape::UnclosedInline, 50'000 },
    { Shape::UnclosedInline, 100'000 },
    { Shape::UnclosedDivs, 100'000 },
    { Shape::UnclosedDivs, 200'000 },
    { Shape::ManyUnquotedAttributes, 50'000 },
    { Shape::ManyUnquotedAttributes, 100'000 },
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
    return true;
}();

} // namespace

BENCHMARK_MAIN();
