// Our side of bench/compare_kiwisolver.py, and the systems both sides solve.
//
//   bench_solver_systems list              the systems' names, one a line
//   bench_solver_systems dump <name>       the system as text, for the other side to read
//   bench_solver_systems run <name> <runs> our times for it, as one JSON line
//
// The text: "variables N", then one line a relation, "relation <op> <priority> <constant>
// <count> (<variable> <coefficient>)…" in the order they are added, then "edited <variable>"
// and "moves <width>…" where the system has an edit. Times: adding every relation and solving
// (the best and the median of the runs, each in a new solver); on grids also making the width
// an edit variable, and 1,000 suggestions each followed by reading the values (median, slowest,
// and all of them, in the thread's CPU time).

#include "SolverSystems.h"

#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;
using ui::LayoutSolver;

std::vector<std::string> names()
{
    std::vector<std::string> all;
    for (int links : { 1000, 2000 })
        for (bool reversed : { false, true })
            all.push_back(solverbench::chain(links, reversed).name);
    for (int views : { 100, 300, 500, 1000 })
        for (auto order : { solverbench::Order::AsMade, solverbench::Order::Reversed, solverbench::Order::Shuffled })
            all.push_back(solverbench::grid(views, order).name);
    for (int rows : { 100, 333, 500, 1000 })
        all.push_back(solverbench::listMixed(rows).name);
    for (int rows : { 100, 333 })
        for (auto order : { solverbench::Order::Reversed, solverbench::Order::Shuffled })
            all.push_back(solverbench::listMixed(rows, order).name);
    return all;
}

bool find(const std::string& name, solverbench::System& found)
{
    for (int links : { 1000, 2000 })
        for (bool reversed : { false, true })
            if (auto system = solverbench::chain(links, reversed); system.name == name)
                return found = system, true;
    for (int views : { 100, 300, 500, 1000 })
        for (auto order : { solverbench::Order::AsMade, solverbench::Order::Reversed, solverbench::Order::Shuffled })
            if (auto system = solverbench::grid(views, order); system.name == name)
                return found = system, true;
    for (int rows : { 100, 333, 500, 1000 })
        for (auto order : { solverbench::Order::AsMade, solverbench::Order::Reversed, solverbench::Order::Shuffled })
            if (auto system = solverbench::listMixed(rows, order); system.name == name)
                return found = system, true;
    return false;
}

const char* opName(solverbench::Relation relation)
{
    switch (relation) {
    case solverbench::Relation::LessOrEqual:
        return "<=";
    case solverbench::Relation::Equal:
        return "==";
    case solverbench::Relation::GreaterOrEqual:
        return ">=";
    }
    return "";
}

void dump(const solverbench::System& system)
{
    std::printf("variables %u\n", system.variables);
    for (const auto& relation : system.relations) {
        std::printf("relation %s %g %.17g %zu", opName(relation.relation), static_cast<double>(relation.priority),
            relation.constant, relation.terms.size());
        for (const auto& [variable, coefficient] : relation.terms)
            std::printf(" %u %.17g", variable, coefficient);
        std::printf("\n");
    }
    if (system.edited >= 0) {
        std::printf("edited %lld\nmoves", static_cast<long long>(system.edited));
        for (double width : solverbench::editMoves())
            std::printf(" %g", width);
        std::printf("\n");
    }
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::unique_ptr<LayoutSolver> solve(const solverbench::System& system,
    const std::vector<LayoutSolver::Expression>& expressions, double& milliseconds)
{
    auto solver = std::make_unique<LayoutSolver>();
    auto start = Clock::now();
    for (uint32_t i = 0; i < system.variables; ++i)
        solver->newVariable();
    for (size_t i = 0; i < expressions.size(); ++i) {
        const auto& relation = system.relations[i];
        auto op = relation.relation == solverbench::Relation::Equal ? LayoutSolver::Relation::Equal
            : relation.relation == solverbench::Relation::LessOrEqual ? LayoutSolver::Relation::LessOrEqual
                                                                      : LayoutSolver::Relation::GreaterOrEqual;
        solver->addConstraint(expressions[i], op, relation.priority);
    }
    solver->updateValues();
    milliseconds = millisecondsSince(start);
    return solver;
}

// The moves are timed by the thread's CPU time: on a loaded machine the slowest of 1,000 wall
// times is whichever one the scheduler interrupted, on either side.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void run(const solverbench::System& system, int runs)
{
    std::vector<LayoutSolver::Expression> expressions;
    for (const auto& relation : system.relations) {
        LayoutSolver::Expression expression;
        for (const auto& [variable, coefficient] : relation.terms)
            expression.add(variable, coefficient);
        expression.constant = relation.constant;
        expressions.push_back(std::move(expression));
    }
    std::vector<double> builds;
    std::unique_ptr<LayoutSolver> solver;
    for (int i = 0; i < runs; ++i) {
        double milliseconds = 0;
        solver = solve(system, expressions, milliseconds);
        builds.push_back(milliseconds);
    }
    std::printf("{\"system\": \"%s\", \"relations\": %zu, \"solve_best_ms\": %.4f, \"solve_median_ms\": %.4f",
        system.name.c_str(), system.relations.size(), *std::min_element(builds.begin(), builds.end()),
        median(builds));
    if (system.edited >= 0) {
        auto edited = static_cast<LayoutSolver::Variable>(system.edited);
        auto start = Clock::now();
        solver->addEditVariable(edited, LayoutSolver::requiredPriority);
        double addEdit = millisecondsSince(start);
        std::vector<double> moves;
        double total = 0;
        for (double width : solverbench::editMoves()) {
            double moveStart = threadMilliseconds();
            solver->suggestValue(edited, width);
            solver->updateValues();
            moves.push_back(threadMilliseconds() - moveStart);
            total += moves.back();
        }
        std::printf(", \"add_edit_ms\": %.4f, \"move_median_ms\": %.5f, \"move_slowest_ms\": %.4f, \"moves_ms\": %.4f",
            addEdit, median(moves), *std::max_element(moves.begin(), moves.end()), total);
    }
    std::printf("}\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "list") {
        for (const auto& name : names())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    solverbench::System system;
    if (argc < 3 || !find(argv[2], system)) {
        std::fprintf(stderr, "usage: %s list | dump <system> | run <system> [runs]\n", argv[0]);
        return 2;
    }
    if (command == "dump") {
        dump(system);
        return 0;
    }
    if (command == "run") {
        run(system, argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
        return 0;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
