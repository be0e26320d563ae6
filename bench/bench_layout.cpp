// The layout engine: solving from scratch, a pass after one constant changed, and the
// assembled reading screen.
//
// - ListFromScratch/N: N views in rows of a list, each tied to its neighbours and its container
//   by four required equalities (4·N in all), activated top to bottom (the order the solver
//   reaches each row's top through rows already placed), laid out in a new tree every iteration,
//   after one such list laid out untimed (the first solve in a process is not the budget's).
// - ListFromScratchMixed/N: the same list with each height a wish (priority 750) over a
//   required least height, and a faint wish for a wider view, activated bottom to top: the
//   order, the inequalities and the optional relations the solver has no shortcut for.
// - OneConstant/N: the plain list laid out once; then each iteration moves one row's height
//   and runs the pass (every row below it moves).
// - The reading screen: the reader opened on a page book through the companion framework, its
//   bars, strip and page.
//   ReadingScreenFromScratch: the screen's tree moved into a new window each iteration, so its
//   engine adds every constraint and solves with nothing from before (what a first layout
//   costs). ReadingScreenTurned: the window turned (an incremental re-solve: the sizes the
//   turn changes are edits; the views they move move, the others keep their rows).
//   ReadingScreenBarShown: the bars hidden and shown again, each followed by a pass.
//   ReadingScreenOneConstant: one constant of the reader's view moved.
//
// Every case reports the instructions (where the processor's counter can be read) and page
// faults of the layout it times beside its time (bench/support/WorkCounters.h). The process
// keeps the memory it frees, as the host's does (base::keepFreedMemory()).

#include "RunAsHost.h"
#include "WorkCounters.h"

#include "BenchBooks.h"
#include "BenchReader.h"

#include "LectoroSDKWithReader/foundation/MVReaderSettingModel.h"
#include "LectoroSDKWithReader/reader/ReaderViewController.h"
#include "LectoroSDKWithReader/reader/ReadingSession.h"
#include "LectoroSDKWithReader/readersdk/CompanionFramework.h"
#include "LectoroSDKWithReader/readersdk/records/LectoroUser.h"
#include "companion/Framework.h"
#include "platform/base/Dispatch.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/Environment.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/View.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct List {
    std::shared_ptr<ui::View> root;
    std::vector<ui::ConstraintPtr> heights;
    size_t constraints = 0;
};

// Rows stacked under each other, full width, each with its own height; `mixed`: each height
// a wish over a least height, a faint wish for width, activated bottom to top.
List makeList(int rows, bool mixed = false)
{
    List list;
    list.root = ui::View::create({ 0, 0, 768, 1024 });
    std::vector<ui::ConstraintPtr> constraints;
    std::shared_ptr<ui::View> previous;
    for (int row = 0; row < rows; ++row) {
        auto view = ui::View::create();
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        list.root->addSubview(view);
        auto height = view->heightAnchor().constraintEqualToConstant(20 + row % 7);
        list.heights.push_back(height);
        constraints.push_back(height);
        if (mixed) {
            height->setPriority(750);
            constraints.push_back(view->heightAnchor().constraintGreaterThanOrEqualToConstant(12));
            auto wide = view->widthAnchor().constraintEqualToConstant(900);
            wide->setPriority(250);
            constraints.push_back(wide);
        }
        constraints.push_back(view->leadingAnchor().constraintEqualTo(list.root->leadingAnchor(), 8));
        constraints.push_back(view->trailingAnchor().constraintEqualTo(list.root->trailingAnchor(), -8));
        constraints.push_back(previous ? view->topAnchor().constraintEqualTo(previous->bottomAnchor(), 2)
                                       : view->topAnchor().constraintEqualTo(list.root->topAnchor()));
        previous = view;
    }
    if (mixed)
        std::reverse(constraints.begin(), constraints.end());
    ui::Constraint::activate(constraints);
    list.constraints = constraints.size();
    return list;
}

void listFromScratch(benchmark::State& state, bool mixed)
{
    ui::EnvironmentScope environment;
    // One list laid out before the clock starts: the budget is a solve after one in the
    // process, as a screen's later layouts follow its first.
    {
        auto first = makeList(static_cast<int>(state.range(0)), mixed);
        first.root->layoutIfNeeded();
        benchmark::DoNotOptimize(first.root->subviews().back()->frame());
    }
    size_t count = 0;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = makeList(static_cast<int>(state.range(0)), mixed);
        count = list.constraints;
        state.ResumeTiming();
        work.start();
        list.root->layoutIfNeeded();
        benchmark::DoNotOptimize(list.root->subviews().back()->frame());
        work.stop();
        state.PauseTiming();
        list = {};
        state.ResumeTiming();
    }
    state.counters["constraints"] = static_cast<double>(count);
    work.report(state);
}

void ListFromScratch(benchmark::State& state)
{
    listFromScratch(state, false);
}
BENCHMARK(ListFromScratch)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void ListFromScratchMixed(benchmark::State& state)
{
    listFromScratch(state, true);
}
BENCHMARK(ListFromScratchMixed)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void OneConstant(benchmark::State& state)
{
    ui::EnvironmentScope environment;
    auto list = makeList(static_cast<int>(state.range(0)));
    list.root->layoutIfNeeded();
    size_t index = 0;
    double value = 30;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        // One row in the middle grows or shrinks: every row below it moves.
        list.heights[list.heights.size() / 2 + index % 3]->setConstant(value);
        value = value == 30 ? 31 : 30;
        ++index;
        list.root->layoutIfNeeded();
        benchmark::DoNotOptimize(list.root->subviews().back()->frame());
        work.stop();
    }
    work.report(state);
}
BENCHMARK(OneConstant)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

struct Reader {
    Reader()
    {
        benchbooks::writePageBook(book.path(), 40, 10);
        base::RunLoop::main().reset();
        base::UserDefaults::setStandardForTesting(std::make_shared<base::UserDefaults>());
        lectoro::setCompanionFramework(companion::makeFramework({ store.path().string(), nullptr }));
        ui::Environment::current().setIdiom(ui::UserInterfaceIdiom::Pad);
        ui::Environment::current().setScreenSize({ 768, 1024 });
        window = ui::Environment::current().makeKeyWindow();
        auto user = lectoro::LectoroUser::create();
        user->userID = std::string("7"); // not from a literal: gcc 12 warns falsely of overlap there
        reader = lectoro::ReaderViewController::create(book.path().string(), 42, user, "978", "https://api", "client",
            std::make_shared<lectoro::MVReaderSettingModel>(), "1.0");
        reader->view()->setFrame(window->bounds());
        window->addSubview(reader->view());
        base::RunLoop::main().advanceBy(0.5);
        base::waitForBackgroundWork();
        base::RunLoop::main().runUntilIdle();
        reader->moveTopAndBottomOnScreenWithIsAnimate(false);
        window->layoutIfNeeded();
    }
    ~Reader() { benchbooks::closeReader(reader); }
    ui::EnvironmentScope environment;
    benchbooks::ScratchFolder book { "lectoro-bench-layout-book" };
    benchbooks::ScratchFolder store { "lectoro-bench-layout-store" };
    std::shared_ptr<ui::View> window;
    std::shared_ptr<lectoro::ReaderViewController> reader;
};

// Every constraint of the reading screen added to an engine that has none, and solved.
void ReadingScreenFromScratch(benchmark::State& state)
{
    Reader screen;
    auto view = screen.reader->view();
    benchwork::WorkCounters work;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = ui::View::create(screen.window->bounds());
        view->removeFromSuperview();
        window->addSubview(view);
        state.ResumeTiming();
        work.start();
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(view->frame());
        work.stop();
        state.PauseTiming();
        view->removeFromSuperview();
        window.reset();
        state.ResumeTiming();
    }
    work.report(state);
    screen.window->addSubview(view);
    screen.window->layoutIfNeeded();
}
BENCHMARK(ReadingScreenFromScratch)->Unit(benchmark::kMicrosecond);

// A turn of the tablet, re-solved from the last solution: the sizes it changes move what
// depends on them.
void ReadingScreenTurned(benchmark::State& state)
{
    Reader screen;
    bool turned = false;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        turned = !turned;
        ui::Size size = turned ? ui::Size { 1024, 768 } : ui::Size { 768, 1024 };
        screen.window->setFrame({ {}, size });
        screen.reader->view()->setFrame({ {}, size });
        screen.window->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.reader->view()->frame());
        work.stop();
    }
    work.report(state);
}
BENCHMARK(ReadingScreenTurned)->Unit(benchmark::kMicrosecond);

// The bars hidden, or shown again, without animation, and the pass that follows.
void ReadingScreenBarShown(benchmark::State& state)
{
    Reader screen;
    bool shown = true;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        shown = !shown;
        if (shown)
            screen.reader->moveTopAndBottomOnScreenWithIsAnimate(false);
        else
            screen.reader->moveTopAndBottomOffScreenWithIsAnimate(false);
        screen.window->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.reader->view()->frame());
        work.stop();
    }
    work.report(state);
}
BENCHMARK(ReadingScreenBarShown)->Unit(benchmark::kMicrosecond);

// One constant on the reading screen (a view moved by a constraint of the window's tree).
void ReadingScreenOneConstant(benchmark::State& state)
{
    Reader screen;
    ui::ConstraintPtr moved;
    for (const auto& view : { screen.reader->view() }) {
        for (const auto& constraint : view->constraints()) {
            if (constraint->firstAttribute() == ui::LayoutAttribute::Bottom
                || constraint->firstAttribute() == ui::LayoutAttribute::Top) {
                moved = constraint;
                break;
            }
        }
    }
    if (!moved) {
        state.SkipWithError("the reader's view holds no top or bottom constraint");
        return;
    }
    const double start = moved->constant();
    bool away = false;
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        away = !away;
        moved->setConstant(away ? start + 1 : start);
        screen.window->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.reader->view()->frame());
        work.stop();
    }
    work.report(state);
    moved->setConstant(start);
}
BENCHMARK(ReadingScreenOneConstant)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchwork::runAsHost(argc, argv);
}
