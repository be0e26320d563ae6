// Opening a book as a host does: a reader for the book, its view loaded, the run loop turned
// until the renderer has reported the first page (the 2,000-page book, epub:0, and the
// 300-chapter 5 MB EPUB, epub:1). "Cold" runs once, first, and so carries the costs a process
// pays once (font registration, default theme); "Again" repeats the open in the same process
// and reports what every further open costs. Cold is the process, not the disk: the book and
// the store were written just before, so their files come from the system's file cache, as
// for a reader who opens a book they read a moment ago; a first read from the disk itself is
// not measured (it would need the cache dropped, which a benchmark should not do to a machine). The whole-book measuring that follows the first
// page runs in the background and is not counted.
//
// stored:0 opens with a store in memory, empty; stored:1 with a store on disk holding 10,000
// annotations of the book (a highlight on every page and more, a bookmark and a pen drawing
// on every page, as bench_page_turn stores them), written by another process that also
// opened the book once, as a reader who made them would have. The virtual clock runs the
// launcher's embedding delay at once, so it is not counted. For cold figures run one case per
// process, several times: bench/fresh_process.py. main_faults counts the pages the main thread
// touched for the first time during an open, those it asked the system for in one call
// (a large buffer's, the page book's records) as well as those faulted in one by one; the
// first kind cost less each, so the count alone does not show that saving. The time counted
// runs on to the end of the launcher's delay, so it also holds what comes due in that turn
// after the page (the in-process service's first answers, the page's marks read again with
// them, as many as arrived by then); first_page_ms, first_page_cpu_ms and first_page_faults
// are the wall time, the main thread's CPU time and its new pages at the moment the first
// page is on screen.

#include "BenchReader.h"

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReadingSession.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "LectoroSDKWithReader/readersdk/records/EPUBBookVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKBookmarkVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKHighlightVO.h"
#include "LectoroSDKWithReader/readersdk/records/SDKPentoolVO.h"
#include "companion/Framework.h"
#include "companion/store/SqliteDatabaseManager.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"

#include "BenchBooks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int storedAnnotations = 10000;
constexpr int64_t benchUserID = 7;
constexpr int64_t benchBookID = 42;

struct Books {
    Books()
    {
        benchbooks::writePageBook(pageBook.path());
        benchbooks::writeEpub(epub.path());
    }
    benchbooks::ScratchFolder pageBook { "lectoro-bench-open-pages" };
    benchbooks::ScratchFolder epub { "lectoro-bench-open-epub" };
    benchbooks::ScratchFolder pageBookStore { "lectoro-bench-open-pages-store" };
    benchbooks::ScratchFolder epubStore { "lectoro-bench-open-epub-store" };
};

Books& books()
{
    static Books shared;
    return shared;
}

std::string folderFor(int64_t kind)
{
    return (kind == 0 ? books().pageBook.path() : books().epub.path()).string();
}

std::string storeFor(int64_t kind)
{
    return (kind == 0 ? books().pageBookStore.path() : books().epubStore.path()).string();
}

// The launcher embeds the reader's view after this delay (run at once by the virtual clock).
constexpr double embeddingDelay = 0.5;

bool firstPageShown(lectoro::ReaderViewController& reader)
{
    auto renderer = reader.rendererView();
    return renderer && !renderer->getActivePages().empty();
}

// Opens the book and turns the run loop task by task until the first page is on screen
// (the window laid out after each task, as the device draws it); answers the reader. What the
// open set going and comes due afterwards (the service's first answers, the page's marks
// read again with them) is left to openToFirstPage. A separate function, so Callgrind can
// count the instructions to the first page alone: --toggle-collect='*openUntilFirstPage*'.
[[gnu::noinline]] std::shared_ptr<lectoro::ReaderViewController> openUntilFirstPage(const std::string& folder)
{
    auto user = lectoro::LectoroUser::create();
    user->userID = std::string("7"); // moved in: gcc 12 warns falsely of overlap on = "7"
    auto reader = lectoro::ReaderViewController::create(folder, 42, user, "978", "https://api", "client",
        std::make_shared<lectoro::MVReaderSettingModel>(), "1.0");
    reader->view();
    base::RunLoop::main().runUntil([&] { return firstPageShown(*reader); }, embeddingDelay);
    return reader;
}

// Opens the book and turns the run loop through the launcher's delay: the first page, and
// whatever else comes due by then. atFirstPage runs the moment the first page is on screen.
std::shared_ptr<lectoro::ReaderViewController> openToFirstPage(
    const std::string& folder, const std::function<void()>& atFirstPage = {})
{
    auto& loop = base::RunLoop::main();
    const double start = loop.now();
    auto reader = openUntilFirstPage(folder);
    if (atFirstPage)
        atFirstPage();
    loop.advanceBy(std::max(0.0, embeddingDelay - (loop.now() - start)));
    return reader;
}

using benchbooks::closeReader;

void setUpProcess(const std::string& storageRoot = {})
{
    base::RunLoop::main().reset();
    base::UserDefaults::setStandardForTesting(std::make_shared<base::UserDefaults>());
    lectoro::setCompanionFramework(companion::makeFramework({ storageRoot, nullptr }));
}

// Fills the store of the book's kind and opens the book once, in a child process, so this
// one starts with none of it in memory.
void prepareStore(int64_t kind)
{
    pid_t child = ::fork();
    if (child == 0) {
        setUpProcess(storeFor(kind));
        auto reader = openToFirstPage(folderFor(kind));
        std::vector<std::string> pages;
        if (auto epub = std::dynamic_pointer_cast<lectoro::EPUBBookVO>(reader->currentBook())) {
            for (const auto& chapter : epub->chapters)
                pages.push_back(std::to_string(chapter->fileIndex));
        } else {
            for (int page = 1; page <= 2000; ++page)
                pages.push_back(std::to_string(page));
        }
        auto store = companion::SqliteDatabaseManager::open(storeFor(kind), { .vfs = {}, .durable = false }).value();
        std::string book = std::to_string(benchBookID);
        int saved = 0;
        for (size_t index = 0; saved < storedAnnotations && !pages.empty(); ++index) {
            const std::string& page = pages[index % pages.size()];
            auto highlight = benchbooks::annotationOn<lectoro::SDKHighlightVO>(page, "h", index);
            highlight->text = "the water keeper";
            highlight->noteText = index % 3 ? "" : "a note on the light";
            highlight->backgroundColor = "#FFE082"; // one the default theme offers
            store->saveHighlight(highlight, book, benchUserID);
            ++saved;
            if (index >= pages.size() || saved + 2 > storedAnnotations)
                continue;
            store->saveBookmark(benchbooks::annotationOn<lectoro::SDKBookmarkVO>(page, "b", index), book, benchUserID);
            auto drawing = benchbooks::annotationOn<lectoro::SDKPentoolVO>(page, "d", index);
            store->savePentoolDrawing(drawing, book, benchUserID);
            saved += 2;
        }
        store.reset();
        closeReader(reader);
        // Opened once more, as the reader who made them would have: what a store remembers
        // from one opening to the next is in place.
        auto again = openToFirstPage(folderFor(kind));
        closeReader(again);
        lectoro::setCompanionFramework(nullptr);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!std::filesystem::exists(std::filesystem::path(storeFor(kind)) / (std::string(companion::storeFileName) + "-closed")))
        std::fprintf(stderr, "warning: the prepared store was not closed cleanly; opening it checks it whole\n");
}

// Pages the main thread has touched for the first time so far: on a virtual machine each
// costs more than much of the work done on it.
long mainThreadMinorFaults()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double mainThreadCpuMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double monotonicSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_OpenToFirstPage(benchmark::State& state)
{
    const std::string folder = folderFor(state.range(0));
    setUpProcess(state.range(1) ? storeFor(state.range(0)) : std::string());
    benchmark::IterationCount reached = 0;
    long faults = 0;
    // The moment the first page is on screen, apart from the whole turn the time counts: the
    // service's first answers and what they start come due in the same turn, after the page.
    double firstPageMs = 0, firstPageCpuMs = 0;
    long firstPageFaults = 0;
    // LECTORO_BENCH_MARKS=1 prints the open's start and its first page on the monotonic clock,
    // to line a scheduler trace up with (perf record -k CLOCK_MONOTONIC -e 'sched:*').
    const bool marks = std::getenv("LECTORO_BENCH_MARKS") != nullptr;
    for (auto _ : state) {
        long faultsBefore = mainThreadMinorFaults();
        double cpuBefore = mainThreadCpuMs();
        auto started = std::chrono::steady_clock::now();
        if (marks)
            std::fprintf(stderr, "mark open %.6f tid %d\n", monotonicSeconds(), static_cast<int>(::gettid()));
        auto reader = openToFirstPage(folder, [&] {
            if (marks)
                std::fprintf(stderr, "mark first-page %.6f\n", monotonicSeconds());
            auto elapsed = std::chrono::steady_clock::now() - started;
            firstPageMs += std::chrono::duration<double, std::milli>(elapsed).count();
            firstPageCpuMs += mainThreadCpuMs() - cpuBefore;
            firstPageFaults += mainThreadMinorFaults() - faultsBefore;
        });
        faults += mainThreadMinorFaults() - faultsBefore;
        state.PauseTiming();
        if (firstPageShown(*reader))
            ++reached;
        closeReader(reader);
        state.ResumeTiming();
    }
    if (reached != state.iterations())
        state.SkipWithError("the first page was not reported");
    state.counters["main_faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["first_page_ms"] = benchmark::Counter(firstPageMs, benchmark::Counter::kAvgIterations);
    state.counters["first_page_cpu_ms"] = benchmark::Counter(firstPageCpuMs, benchmark::Counter::kAvgIterations);
    state.counters["first_page_faults"]
        = benchmark::Counter(static_cast<double>(firstPageFaults), benchmark::Counter::kAvgIterations);
    lectoro::setCompanionFramework(nullptr);
}

// A fresh process's first open, with the costs paid once per process (the book's files in the
// system's file cache). Registered first so it runs first; run one book at a time for a figure
// of a process that has opened nothing before:
//   bench_open_book --benchmark_filter='Cold/epub:0/stored:1/'   (bench/fresh_process.py runs each case)
BENCHMARK(BM_OpenToFirstPage)->Name("BM_OpenToFirstPage/Cold")->ArgNames({ "epub", "stored" })->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Iterations(1)->Unit(benchmark::kMillisecond);
// Each further open in the same process: what is paid once per process is already paid.
BENCHMARK(BM_OpenToFirstPage)->Name("BM_OpenToFirstPage/Again")->ArgNames({ "epub", "stored" })->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    books(); // written before any timing starts
    prepareStore(0);
    prepareStore(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
