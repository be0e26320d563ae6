// The constraint solver alone (no views): systems from bench/support/SolverSystems.h.
//
// - SolveChain/<links>/<reversed>: a chain of required equalities added to a new solver and
//   solved, its anchor first (0) or last (1).
// - SolveGrid/<views>/<order>: a grid of views with inequalities and optional relations added
//   to a new solver and solved, in the order made (0), reversed (1) or shuffled (2). 253 views
//   are 1,999 relations, the size the solve from scratch has its budget at.
// - SolveListMixed/<rows>/<order>: a list with wishes, least heights and faint stays, in the order
//   the layout engine adds them (0: bench_layout's ListFromScratchMixed without the views),
//   reversed (1) or shuffled (2). 250 rows are 2,004 relations.
// - AddEditVariable/<views>/<order>: on a solved grid (its relations added in the order made,
//   reversed or shuffled, as SolveGrid), the container's width made an edit variable (and taken
//   away again, untimed).
// - MoveEdit/<views>/<order>: on such a solved grid with the container's width edited, one suggestion
//   (wide, narrow, between, in turn) and the values read; the counters give the median and the
//   slowest move of the run, in wall time and in the thread's CPU time.
//
// - SolveGappedGrid/<views>/<order>: a grid whose gaps and sizes are wishes over required
//   least values (SolverSystems.h, gappedGrid()), as a screen's are, in the three orders.
// - SolveAlignedGrid/<views>/<order>: a square grid of such views with its columns aligned
//   (alignedGrid()): each view tied to the one beside it and the one above.
//
// Every timed piece reports its page faults (faults) and, where the processor's counter can be
// read, its instructions (bench/support/WorkCounters.h; elsewhere bench/count_instructions.py
// counts them under Callgrind): most of a long list's time on a loaded virtual machine is fresh
// memory, and the instructions are what stays put when the machine is busy. The solves from
// scratch run one solve before the clock starts, as a screen's later layouts follow its first:
// the first solve in a new process is bench_solver_systems' first_solve_ms. The process keeps the
// memory it frees, as the host's does (base::keepFreedMemory()).

#include "RunAsHost.h"
#include "SolverSystems.h"
#include "WorkCounters.h"

#include "platform/ui/LayoutSolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <time.h>

namespace {

using ui::LayoutSolver;

struct Built {
    std::unique_ptr<LayoutSolver> solver;
    std::vector<LayoutSolver::Variable> variables;
};

struct Prepared {
    std::vector<LayoutSolver::Expression> expressions;
    std::vector<LayoutSolver::Relation> relations;
    std::vector<float> priorities;
};

Prepared prepare(const solverbench::System& system)
{
    Prepared prepared;
    for (const auto& relation : system.relations) {
        LayoutSolver::Expression expression;
        for (const auto& [variable, coefficient] : relation.terms)
            expression.add(variable, coefficient);
        expression.constant = relation.constant;
        prepared.expressions.push_back(std::move(expression));
        prepared.relations.push_back(relation.relation == solverbench::Relation::Equal ? LayoutSolver::Relation::Equal
                : relation.relation == solverbench::Relation::LessOrEqual           ? LayoutSolver::Relation::LessOrEqual
                                                                                      : LayoutSolver::Relation::GreaterOrEqual);
        prepared.priorities.push_back(relation.priority);
    }
    return prepared;
}

// Variables are made in index order, so a system's variable i is the solver's variable i.
Built build(const solverbench::System& system, const Prepared& prepared)
{
    Built built;
    built.solver = std::make_unique<LayoutSolver>();
    for (uint32_t i = 0; i < system.variables; ++i)
        built.variables.push_back(built.solver->newVariable());
    for (size_t i = 0; i < prepared.expressions.size(); ++i)
        built.solver->addConstraint(prepared.expressions[i], prepared.relations[i], prepared.priorities[i]);
    built.solver->updateValues();
    return built;
}

void solveFromScratch(benchmark::State& state, const solverbench::System& system)
{
    const Prepared prepared = prepare(system);
    build(system, prepared);
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        Built built = build(system, prepared);
        benchmark::DoNotOptimize(built.solver->value(system.variables - 1));
        work.stop();
        state.PauseTiming();
        built = {};
        state.ResumeTiming();
    }
    state.counters["relations"] = static_cast<double>(system.relations.size());
    work.report(state);
}

void SolveChain(benchmark::State& state)
{
    solveFromScratch(state, solverbench::chain(static_cast<int>(state.range(0)), state.range(1) != 0));
}
BENCHMARK(SolveChain)
    ->ArgsProduct({ { 1000, 2000 }, { 0, 1 } })
    ->ArgNames({ "links", "reversed" })
    ->Unit(benchmark::kMillisecond);

solverbench::Order orderArg(int64_t value)
{
    return value == 0 ? solverbench::Order::AsMade
        : value == 1  ? solverbench::Order::Reversed
                      : solverbench::Order::Shuffled;
}

void SolveGrid(benchmark::State& state)
{
    solveFromScratch(state, solverbench::grid(static_cast<int>(state.range(0)), orderArg(state.range(1))));
}
BENCHMARK(SolveGrid)
    ->ArgsProduct({ { 100, 253, 300, 500, 1000 }, { 0, 1, 2 } })
    ->ArgNames({ "views", "order" })
    ->Unit(benchmark::kMillisecond);

void SolveGappedGrid(benchmark::State& state)
{
    solveFromScratch(state, solverbench::gappedGrid(static_cast<int>(state.range(0)), orderArg(state.range(1))));
}
BENCHMARK(SolveGappedGrid)
    ->ArgsProduct({ { 100, 250, 500 }, { 0, 1, 2 } })
    ->ArgNames({ "views", "order" })
    ->Unit(benchmark::kMillisecond);

void SolveAlignedGrid(benchmark::State& state)
{
    solveFromScratch(state, solverbench::alignedGrid(static_cast<int>(state.range(0)), orderArg(state.range(1))));
}
BENCHMARK(SolveAlignedGrid)
    ->ArgsProduct({ { 100, 250, 500 }, { 0, 1, 2 } })
    ->ArgNames({ "views", "order" })
    ->Unit(benchmark::kMillisecond);

void SolveListMixed(benchmark::State& state)
{
    solveFromScratch(state, solverbench::listMixed(static_cast<int>(state.range(0)), orderArg(state.range(1))));
}
BENCHMARK(SolveListMixed)
    ->ArgsProduct({ { 100, 250, 333, 500, 1000 }, { 0, 1, 2 } })
    ->ArgNames({ "rows", "order" })
    ->Unit(benchmark::kMillisecond);

void AddEditVariable(benchmark::State& state)
{
    const auto system = solverbench::grid(static_cast<int>(state.range(0)), orderArg(state.range(1)));
    Built built = build(system, prepare(system));
    const auto edited = static_cast<LayoutSolver::Variable>(system.edited);
    benchwork::WorkCounters work;
    for (auto _ : state) {
        work.start();
        built.solver->addEditVariable(edited, LayoutSolver::requiredPriority);
        work.stop();
        state.PauseTiming();
        built.solver->removeEditVariable(edited);
        built.solver->updateValues();
        state.ResumeTiming();
    }
    work.report(state);
}
// The order the relations came in shapes the tableau an edit works on: each order is measured.
BENCHMARK(AddEditVariable)
    ->ArgsProduct({ { 100, 500, 1000 }, { 0, 1, 2 } })
    ->ArgNames({ "views", "order" })
    ->Unit(benchmark::kMicrosecond);

// The thread's CPU time: on a loaded machine the slowest wall time of a run is whichever move the
// scheduler interrupted. In a virtual machine the thread's clock may still run while the host
// has the processor (a loop of plain arithmetic showed single passes of 6-35 ms), so the slowest
// CPU time is an upper bound on the solver's slowest move, not the move itself.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double medianOf(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The edit's moves cycle through widths, half of them wider than the one before and half
// narrower, which cost apart: the median of all moves lies between the two halves, so each
// half's own median is given beside it.
void MoveEdit(benchmark::State& state)
{
    const auto system = solverbench::grid(static_cast<int>(state.range(0)), orderArg(state.range(1)));
    Built built = build(system, prepare(system));
    const auto edited = static_cast<LayoutSolver::Variable>(system.edited);
    built.solver->addEditVariable(edited, LayoutSolver::requiredPriority);
    const auto widths = solverbench::editMoves();
    std::vector<double> seconds, cpuSeconds, widerCpu, narrowerCpu;
    size_t next = 0;
    double previous = widths.empty() ? 0 : widths.back();
    benchwork::WorkCounters work;
    for (auto _ : state) {
        const double width = widths[next++ % widths.size()];
        const double cpuStart = threadSeconds();
        auto start = std::chrono::steady_clock::now();
        work.start();
        built.solver->suggestValue(edited, width);
        benchmark::DoNotOptimize(built.solver->updateValues().size());
        work.stop();
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double cpu = threadSeconds() - cpuStart;
        cpuSeconds.push_back(cpu);
        (width < previous ? narrowerCpu : widerCpu).push_back(cpu);
        previous = width;
        state.SetIterationTime(elapsed.count());
        seconds.push_back(elapsed.count());
    }
    if (!seconds.empty()) {
        state.counters["median_us"] = medianOf(seconds) * 1e6;
        state.counters["slowest_us"] = seconds.back() * 1e6;
        state.counters["median_cpu_us"] = medianOf(cpuSeconds) * 1e6;
        state.counters["slowest_cpu_us"] = cpuSeconds.back() * 1e6;
        state.counters["median_wider_cpu_us"] = medianOf(widerCpu) * 1e6;
        state.counters["median_narrower_cpu_us"] = medianOf(narrowerCpu) * 1e6;
    }
    work.report(state);
}
BENCHMARK(MoveEdit)
    ->ArgsProduct({ { 100, 500, 1000 }, { 0, 1, 2 } })
    ->ArgNames({ "views", "order" })
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchwork::runAsHost(argc, argv);
}
