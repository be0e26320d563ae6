// The contents panel of a book with many entries (a page book of that many pages, one contents
// entry each): the time to open the panel on a tablet with its first rows on screen, the
// memory the open adds, and one screen-sized scroll step anywhere in it.
//
// Counters: "MB_added" is the resident growth from before the first open to after it (the
// panel, its table and the rows it built); the figure to keep is 40,000 entries opened in
// 100 ms or less with 20 MB or less added. "views_built" counts the row and header views the
// table made: about a screen's worth, however long the book and however far the scroll.
// The walk scrolls one screen at a time from the top to the end: a panel kept open and
// scrolled through must keep its memory flat ("MB_growth", "KB_per_step") and every step
// within a frame ("steps_over_16ms", "worst_step_ms").

#include "LectoroSDKWithReader/contents/TOCCells.h"
#include "LectoroSDKWithReader/contents/TOCViewController.h"
#include "LectoroSDKWithReader/readersdk/RendererViewController.h"
#include "LectoroSDKWithReader/readersdk/records/PXBookVO.h"
#include "ResidentMemory.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/ui/Environment.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

struct ContentsBook {
    std::shared_ptr<lectoro::PXBookVO> book;
};

ContentsBook contentsBook(int entries)
{
    ContentsBook made;
    made.book = std::make_shared<lectoro::PXBookVO>();
    base::Value::List nodes;
    nodes.reserve(static_cast<size_t>(entries));
    const int perChapter = 100;
    for (int index = 0; index < entries; ++index) {
        const int64_t pageID = index + 1;
        if (index % perChapter == 0) {
            auto chapter = std::make_shared<lectoro::PXChapterVO>();
            chapter->chapterID = index / perChapter + 1;
            chapter->title = "Chapter " + std::to_string(chapter->chapterID);
            made.book->chapters.push_back(chapter);
        }
        made.book->chapters.back()->pageIDs.push_back(pageID);
        auto page = std::make_shared<lectoro::PXPageVO>();
        page->pageID = pageID;
        page->pageNum = static_cast<int32_t>(pageID);
        page->displayNum = std::to_string(pageID);
        page->chapterID = made.book->chapters.back()->chapterID;
        made.book->pages[std::to_string(pageID)] = page;
        made.book->pageList.push_back(page);
        nodes.push_back(base::Value::Dictionary { { "title", "Section " + std::to_string(pageID) + " of the book" },
            { "pageID", pageID }, { "subnodes", base::Value::List {} } });
    }
    made.book->contents = std::move(nodes);
    return made;
}

// `built` counts the row and header views the panel's table makes.
std::shared_ptr<lectoro::TOCViewController> openPanel(const ContentsBook& book, int& built)
{
    lectoro::TOCViewController::Inputs inputs;
    inputs.book = book.book;
    lectoro::RendererPage first;
    first.pageID = 1;
    first.displayNum = "1";
    inputs.activePages = { first };
    // As the reader opens it: the book lends its own contents.
    inputs.lentTocData = book.book->bookContentForTOCInPlace();
    inputs.resources = std::vector<lectoro::TOCResourceGroup> {};
    auto panel = lectoro::TOCViewController::create(std::move(inputs));
    panel->view();
    panel->tableView()->registerCellClass(
        lectoro::TOCContentCell::reuseIdentifier, [&built](const std::string& identifier) {
            ++built;
            return lectoro::TOCContentCell::create(ui::TableViewCellStyle::Default, identifier);
        });
    auto& environment = ui::Environment::current();
    if (!environment.keyWindow())
        environment.makeKeyWindow();
    ui::setKeyWindowRootViewController(panel);
    panel->view()->layoutIfNeeded();
    panel->beginAppearanceTransition(true, false);
    panel->endAppearanceTransition();
    base::RunLoop::main().runUntilIdle();
    panel->view()->layoutIfNeeded();
    return panel;
}

void setUpTablet()
{
    base::RunLoop::main().reset();
    auto& environment = ui::Environment::current();
    environment.setIdiom(ui::UserInterfaceIdiom::Pad);
    environment.setScreenSize({ 768, 1024 });
}

void contentsOpen(benchmark::State& state)
{
    setUpTablet();
    const auto book = contentsBook(static_cast<int>(state.range(0)));
    const double before = benchbooks::residentMegabytes();
    double added = 0;
    size_t shown = 0;
    int built = 0;
    for (auto _ : state) {
        built = 0;
        auto panel = openPanel(book, built);
        shown = panel->tableView()->visibleCells().size() + panel->tableView()->numberOfSections();
        if (added == 0)
            added = benchbooks::residentMegabytes() - before;
        state.PauseTiming();
        ui::setKeyWindowRootViewController(nullptr);
        panel.reset();
        base::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(shown);
    state.counters["MB_added"] = added;
    state.counters["views_built"] = built;
}
BENCHMARK(contentsOpen)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3);

// An open panel on a tablet, to scroll; `built` counts the views its table made.
struct ScrolledPanel {
    explicit ScrolledPanel(int entries)
        : book((setUpTablet(), contentsBook(entries)))
        , panel(openPanel(book, built))
        , table(panel->tableView())
    {
    }
    ~ScrolledPanel() { ui::setKeyWindowRootViewController(nullptr); }
    ContentsBook book;
    int built = 0;
    std::shared_ptr<lectoro::TOCViewController> panel;
    std::shared_ptr<ui::TableView> table;
};

// One screen down per step, from the top to the end and round again.
void contentsScroll(benchmark::State& state)
{
    ScrolledPanel open(static_cast<int>(state.range(0)));
    auto& table = open.table;
    const double screen = table->bounds().height();
    double offset = 0;
    for (auto _ : state) {
        offset += screen;
        if (offset + screen > table->contentSize().height)
            offset = 0;
        table->setContentOffset({ 0, offset });
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    // Views made over the whole run: the ones of a few screens, reused from then on.
    state.counters["views_built"] = open.built;
}
BENCHMARK(contentsScroll)->Arg(40000)->Unit(benchmark::kMicrosecond);

// From the top to the end, a screen per step, in one open panel.
void contentsScrollWalk(benchmark::State& state)
{
    ScrolledPanel open(static_cast<int>(state.range(0)));
    auto& table = open.table;
    const double screen = table->bounds().height();
    int steps = 0;
    int slow = 0;
    double worst = 0;
    double growth = 0;
    for (auto _ : state) {
        // A few screens first: the cells to reuse are made there, not counted as growth.
        for (int warm = 1; warm <= 4; ++warm) {
            table->setContentOffset({ 0, warm * screen });
            table->layoutIfNeeded();
        }
        const double before = benchbooks::residentMegabytes();
        for (double offset = 5 * screen; offset + screen <= table->contentSize().height; offset += screen) {
            const auto start = std::chrono::steady_clock::now();
            table->setContentOffset({ 0, offset });
            table->layoutIfNeeded();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, ms);
            slow += ms > 16;
            ++steps;
        }
        growth = benchbooks::residentMegabytes() - before;
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.counters["steps"] = steps;
    state.counters["MB_growth"] = growth;
    state.counters["KB_per_step"] = steps ? growth * 1024 / steps : 0;
    state.counters["worst_step_ms"] = worst;
    state.counters["steps_over_16ms"] = slow;
    state.counters["views_built"] = open.built;
}
BENCHMARK(contentsScrollWalk)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
