// One flowing chapter of `MB` megabytes (just under the per-file limit at 31), opened by the
// renderer on a pad until its first page is up and the whole chapter is cut into pages (the
// book's page count reported). Each case runs once; run one case per process for a clean
// peak (bench_large_chapter --benchmark_filter='/31$'). peak_MB is the process's peak resident
// memory over what it held before the book was opened; peak_per_byte that peak over the
// chapter's size: how many times its size the opening holds at once.

#include "BenchBooks.h"
#include "BenchReader.h"
#include "ResidentMemory.h"

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "companion/Framework.h"
#include "companion/renderer/BookRenderer.h"
#include "platform/base/Dispatch.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Environment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The chapter: paragraphs of about 2 KB (so a chapter at the per-file limit holds some 16,000
// of them, within the blocks a chapter may hold), words from a fixed sequence.
std::size_t writeLongChapter(const std::filesystem::path& path, std::size_t bytes, int shape)
{
    static const char* const words[] = { "the", "reader", "turned", "a", "page", "of", "long", "evening", "light",
        "and", "found", "nothing", "but", "rain", "over", "quiet", "harbour", "where", "ships", "waited" };
    uint32_t seed = 11;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><body><h1>One</h1>)";
    text.reserve(bytes + 4096);
    while (text.size() < bytes) {
        text += "<p>";
        for (std::size_t start = text.size(); text.size() - start < (shape == 1 ? bytes : 2000);) {
            const std::string word = words[next() % std::size(words)];
            text += shape == 2 ? "<span class=\"w\">" + word + "</span>" : word;
            text += next() % 12 == 0 ? ". " : " ";
        }
        text += "</p>\n";
    }
    text += "</body></html>";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return text.size();
}

void BM_OpenLargeChapter(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    benchbooks::ScratchFolder folder { "lectoro-bench-large-chapter" };
    benchbooks::writeEpub(folder.path(), 1, 1024);
    const std::size_t written = writeLongChapter(folder.path() / "OEBPS/text/chapter-1.xhtml", bytes, static_cast<int>(state.range(1)));
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    const double before = benchbooks::peakResidentMB();
    int64_t pages = 0;
    for (auto _ : state) {
        auto renderer = companion::BookRenderer::create(folder.path().string(), {});
        renderer->view()->setFrame({ {}, screen });
        // Until the background cutting has reported the chapter's pages.
        for (int turns = 0; turns < 20000 && !renderer->reflowBookPageCount(); ++turns) {
            base::RunLoop::main().runUntilIdle();
            if (!renderer->reflowBookPageCount())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pages = renderer->reflowBookPageCount().value_or(0);
        if (renderer->getActivePages().empty() || pages == 0)
            state.SkipWithError("the chapter was not shown and cut into pages");
    }
    const double peak = benchbooks::peakResidentMB() - before;
    state.counters["chapter_MB"] = static_cast<double>(written) / (1 << 20);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_byte"] = peak * (1 << 20) / static_cast<double>(written);
}

// The same chapter opened as a host opens a book: the reading screen over it, until every
// background step the opening starts (the book's measuring, its search text) has finished.
void BM_OpenLargeChapterInReader(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    benchbooks::ScratchFolder folder { "lectoro-bench-large-chapter" };
    benchbooks::ScratchFolder store { "lectoro-bench-large-chapter-store" };
    benchbooks::writeEpub(folder.path(), 1, 1024);
    const std::size_t written = writeLongChapter(folder.path() / "OEBPS/text/chapter-1.xhtml", bytes, static_cast<int>(state.range(1)));
    base::RunLoop::main().reset();
    base::UserDefaults::setStandardForTesting(std::make_shared<base::UserDefaults>());
    lectoro::setCompanionFramework(companion::makeFramework({ store.path().string(), nullptr }));
    const double before = benchbooks::peakResidentMB();
    for (auto _ : state) {
        auto user = lectoro::LectoroUser::create();
        user->userID = std::string("7"); // moved in: gcc 12 warns falsely of overlap on = "7"
        auto reader = lectoro::ReaderViewController::create(folder.path().string(), 42, user, "978", "https://api", "client",
            std::make_shared<lectoro::MVReaderSettingModel>(), "1.0");
        reader->view();
        base::RunLoop::main().advanceBy(0.5);
        // The measuring the first page started, and what its end starts in turn.
        base::waitForBackgroundWork();
        base::RunLoop::main().runUntilIdle();
        auto renderer = reader->rendererView();
        if (!renderer || renderer->getActivePages().empty())
            state.SkipWithError("the chapter was not shown");
        renderer.reset();
        benchbooks::closeReader(reader);
    }
    const double peak = benchbooks::peakResidentMB() - before;
    state.counters["chapter_MB"] = static_cast<double>(written) / (1 << 20);
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_byte"] = peak * (1 << 20) / static_cast<double>(written);
    lectoro::setCompanionFramework(nullptr);
}

// A book whose first chapter is long (a table of 5,000 rows, or 3 MB of prose), opened by the
// renderer on a pad: the time until its first page is on screen, with the chapter read and
// styled but not necessarily cut to its end. whole_chapter_ms is the time until the book's
// page count is known (every page of the chapter cut), on the same clock.
void BM_FirstPageOfLongChapter(benchmark::State& state)
{
    const bool table = state.range(0) == 0;
    benchbooks::ScratchFolder folder { "lectoro-bench-long-first-chapter" };
    benchbooks::writeLongFirstChapterEpub(folder.path(), table ? benchbooks::LongChapter::Table : benchbooks::LongChapter::Prose,
        table ? 5000 : 3u << 20);
    const ui::Size screen { 768, 1024 };
    ui::Environment::current().setScreenSize(screen);
    double whole = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto renderer = companion::BookRenderer::create(folder.path().string(), {});
        renderer->view()->setFrame({ {}, screen });
        for (int turns = 0; turns < 200000 && renderer->getActivePages().empty(); ++turns) {
            base::RunLoop::main().runUntilIdle();
            if (renderer->getActivePages().empty())
                std::this_thread::yield();
        }
        if (renderer->getActivePages().empty())
            state.SkipWithError("the first page was not shown");
        state.PauseTiming();
        for (int turns = 0; turns < 20000 && !renderer->reflowBookPageCount(); ++turns) {
            base::RunLoop::main().runUntilIdle();
            if (!renderer->reflowBookPageCount())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        whole = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        pages = renderer->reflowBookPageCount().value_or(0);
        renderer.reset();
        base::waitForBackgroundWork();
        base::RunLoop::main().reset();
        state.ResumeTiming();
    }
    state.counters["whole_chapter_ms"] = whole;
    state.counters["book_pages"] = static_cast<double>(pages);
}

} // namespace

BENCHMARK(BM_FirstPageOfLongChapter)->ArgName("prose")->Arg(0)->Arg(1)->Iterations(5)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenLargeChapterInReader)->ArgNames({ "MB", "shape" })->ArgsProduct({ { 4, 16, 31 }, { 0, 2 } })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenLargeChapter)->ArgNames({ "MB", "shape" })->ArgsProduct({ { 4, 16, 31 }, { 0, 1, 2 } })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
