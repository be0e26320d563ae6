// Our side of bench/compare_kiwisolver.py, and the systems both sides solve.
//
//   bench_solver_systems list              the systems' names, one a line
//   bench_solver_systems dump <name>       the system as text, for the other side to read
//   bench_solver_systems values <name>     every variable's value after the solve, the edit's
//                                           moves, removals and moved constants (two builds of the
//                                           solver compared)
//   bench_solver_systems run <runs> <name>… our times for each, one JSON line a system, all in
//                                           this process (as kiwisolver's side runs in one)
//   bench_solver_systems run <runs> -      the same, the names read from the standard input
//                                           one at a time (the script's turns, system by system)
//   bench_solver_systems count <name> [first|moves]
//                                           one solve (after one untimed, unless `first`), or
//                                           the edit's 1,000 moves (`moves`), with Callgrind's
//                                           collection on for it alone: under valgrind
//                                           --tool=callgrind --collect-atstart=no, its
//                                           instructions
//
// The text: "variables N", then one line a relation, "relation <op> <priority> <constant>
// <count> (<variable> <coefficient>)…" in the order they are added, then "edited <variable>"
// and "moves <width>…" where the system has an edit. Times: adding every relation and solving
// (the first solve of the system in the process apart, then the best and the median of the
// runs after it, each in a new solver); on grids also making the width
// an edit variable, and 1,000 suggestions each followed by reading the values (median, slowest,
// and all of them, in the thread's CPU time), on a later solver than the first, whose own moves
// are reported apart (`first_moves_…`, see run()).

#include "SolverSystems.h"
#include "WorkCounters.h"

#include "platform/base/KeepFreedMemory.h"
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

// Every system's name, and what to make it from. A shuffled system's name may end in "@<seed>"
// for another shuffle of the same relations (compare_kiwisolver.py's --seeds); "file:<path>" is
// a system in dump()'s text read from a file.
struct Maker {
    std::string name;
    solverbench::System (*make)(int, solverbench::Order, uint32_t);
    int size;
    solverbench::Order order;
};

solverbench::System chainOf(int links, solverbench::Order order, uint32_t)
{
    return solverbench::chain(links, order == solverbench::Order::Reversed);
}

std::vector<Maker> makers()
{
    using solverbench::Order;
    std::vector<Maker> all;
    auto add = [&](solverbench::System (*make)(int, Order, uint32_t), int size, Order order) {
        all.push_back({ make(size, order, solverbench::defaultSeed).name, make, size, order });
    };
    for (int links : { 1000, 2000 })
        for (auto order : { Order::AsMade, Order::Reversed })
            add(chainOf, links, order);
    // 253 views: bench_solver's SolveGrid of about 2,000 relations, the from-scratch budget's.
    for (int views : { 100, 253, 300, 500, 1000 })
        for (auto order : { Order::AsMade, Order::Reversed, Order::Shuffled })
            add(solverbench::grid, views, order);
    for (int views : { 100, 250, 500 })
        for (auto order : { Order::AsMade, Order::Reversed, Order::Shuffled })
            add(solverbench::gappedGrid, views, order);
    for (int views : { 100, 250, 500 })
        for (auto order : { Order::AsMade, Order::Reversed, Order::Shuffled })
            add(solverbench::alignedGrid, views, order);
    for (int rows : { 100, 250, 333, 500, 1000 })
        add(solverbench::listMixed, rows, Order::AsMade);
    for (int rows : { 100, 250, 333, 500, 1000 })
        for (auto order : { Order::Reversed, Order::Shuffled })
            add(solverbench::listMixed, rows, order);
    return all;
}

std::vector<std::string> names()
{
    std::vector<std::string> all;
    for (const auto& maker : makers())
        all.push_back(maker.name);
    return all;
}

// A system in dump()'s text, from a file: a system another tool wrote (a screen's relations, or a
// variant being weighed) solved the same way.
bool readFile(const std::string& path, solverbench::System& found)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    found = {};
    found.name = path;
    char word[32];
    bool ok = true;
    while (ok && std::fscanf(file, "%31s", word) == 1) {
        const std::string what = word;
        if (what == "variables") {
            ok = std::fscanf(file, "%u", &found.variables) == 1;
        } else if (what == "relation") {
            char op[4];
            float priority = 0;
            double constant = 0;
            size_t count = 0;
            ok = std::fscanf(file, "%3s %f %lf %zu", op, &priority, &constant, &count) == 4 && count < 1000;
            solverbench::Relationship relation;
            relation.relation = op[0] == '=' ? solverbench::Relation::Equal
                : op[0] == '<'               ? solverbench::Relation::LessOrEqual
                                             : solverbench::Relation::GreaterOrEqual;
            relation.priority = priority;
            relation.constant = constant;
            for (size_t i = 0; ok && i < count; ++i) {
                uint32_t variable = 0;
                double coefficient = 0;
                ok = std::fscanf(file, "%u %lf", &variable, &coefficient) == 2 && variable < found.variables;
                relation.terms.push_back({ variable, coefficient });
            }
            found.relations.push_back(std::move(relation));
        } else if (what == "edited") {
            long long edited = -1;
            ok = std::fscanf(file, "%lld", &edited) == 1;
            found.edited = edited;
        } else if (what == "moves") {
            // The moves are editMoves()'s.
            double width = 0;
            while (std::fscanf(file, "%lf", &width) == 1) { }
        } else {
            ok = false;
        }
    }
    std::fclose(file);
    return ok;
}

bool find(const std::string& wanted, solverbench::System& found)
{
    if (wanted.rfind("file:", 0) == 0)
        return readFile(wanted.substr(5), found);
    std::string name = wanted;
    uint32_t seed = solverbench::defaultSeed;
    if (auto at = wanted.find('@'); at != std::string::npos) {
        name = wanted.substr(0, at);
        seed = static_cast<uint32_t>(std::strtoul(wanted.c_str() + at + 1, nullptr, 10));
    }
    for (const auto& maker : makers()) {
        if (maker.name != name)
            continue;
        if (seed != solverbench::defaultSeed && maker.order != solverbench::Order::Shuffled)
            return false;
        found = maker.make(maker.size, maker.order, seed);
        found.name = wanted;
        return true;
    }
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

std::vector<LayoutSolver::Expression> expressionsOf(const solverbench::System& system)
{
    std::vector<LayoutSolver::Expression> expressions;
    for (const auto& relation : system.relations) {
        LayoutSolver::Expression expression;
        for (const auto& [variable, coefficient] : relation.terms)
            expression.add(variable, coefficient);
        expression.constant = relation.constant;
        expressions.push_back(std::move(expression));
    }
    return expressions;
}

struct Moves {
    double addEdit = 0, median = 0, slowest = 0, total = 0;
    long faults = 0;
};

// The width made an edit variable and moved through editMoves(), each move timed with the values
// read after it.
Moves moveEdit(LayoutSolver& solver, LayoutSolver::Variable edited)
{
    Moves result;
    const long faults = benchwork::threadPageFaults();
    auto start = Clock::now();
    solver.addEditVariable(edited, LayoutSolver::requiredPriority);
    result.addEdit = millisecondsSince(start);
    std::vector<double> moves;
    for (double width : solverbench::editMoves()) {
        double moveStart = threadMilliseconds();
        solver.suggestValue(edited, width);
        solver.updateValues();
        moves.push_back(threadMilliseconds() - moveStart);
        result.total += moves.back();
    }
    result.median = median(moves);
    result.slowest = *std::max_element(moves.begin(), moves.end());
    result.faults = benchwork::threadPageFaults() - faults;
    return result;
}

// Every solve of a system in this process, the first reported apart: it meets the memory the
// process has not touched yet (page faults, the allocator growing), where the ones after it reuse
// what the one before gave back, as a screen's second layout does. The same holds of the edit's
// moves: the first narrow width presses every row's views to their least and grows rows past
// anything the solve made, into pages no solve touched (a hundred faults, at tens of microseconds
// each on a virtual machine, in one move). So the first solver's moves are made and reported apart
// ("first_moves_…"), and the moves timed are a later solver's, as a screen's later turns are.
// kiwisolver's side runs in one process too.
void run(const solverbench::System& system, int runs)
{
    const auto expressions = expressionsOf(system);
    std::vector<double> builds, buildsCpu;
    std::unique_ptr<LayoutSolver> solver;
    double first = 0;
    long firstFaults = 0, warmFaults = 0;
    Moves firstMoves;
    for (int i = 0; i <= runs; ++i) {
        solver.reset();
        double milliseconds = 0;
        const long faults = benchwork::threadPageFaults();
        const double cpuStart = threadMilliseconds();
        solver = solve(system, expressions, milliseconds);
        const double cpu = threadMilliseconds() - cpuStart;
        (i == 0 ? firstFaults : warmFaults) += benchwork::threadPageFaults() - faults;
        if (i == 0) {
            first = milliseconds;
            if (system.edited >= 0)
                firstMoves = moveEdit(*solver, static_cast<LayoutSolver::Variable>(system.edited));
        } else {
            builds.push_back(milliseconds);
            buildsCpu.push_back(cpu);
        }
    }
    std::printf("{\"system\": \"%s\", \"relations\": %zu, \"first_solve_ms\": %.4f, \"first_solve_faults\": %ld, "
                "\"solve_best_ms\": %.4f, \"solve_median_ms\": %.4f, \"solve_cpu_best_ms\": %.4f, "
                "\"solve_cpu_median_ms\": %.4f, \"solve_faults\": %.1f",
        system.name.c_str(), system.relations.size(), first, firstFaults,
        *std::min_element(builds.begin(), builds.end()), median(builds),
        *std::min_element(buildsCpu.begin(), buildsCpu.end()), median(buildsCpu),
        static_cast<double>(warmFaults) / static_cast<double>(builds.size()));
    if (system.edited >= 0) {
        const Moves moves = moveEdit(*solver, static_cast<LayoutSolver::Variable>(system.edited));
        std::printf(", \"add_edit_ms\": %.4f, \"move_median_ms\": %.5f, \"move_slowest_ms\": %.4f, \"moves_ms\": %.4f, "
                    "\"moves_faults\": %ld, \"first_moves_median_ms\": %.5f, \"first_moves_slowest_ms\": %.4f, "
                    "\"first_moves_faults\": %ld",
            moves.addEdit, moves.median, moves.slowest, moves.total, moves.faults, firstMoves.median, firstMoves.slowest,
            firstMoves.faults);
    }
    std::printf("}\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // As the host's process: memory freed stays for the next solve (KeepFreedMemory.h).
    base::keepFreedMemory();
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "list") {
        for (const auto& name : names())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (command == "run") {
        const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
        // "-": the systems' names read from the standard input, one a line, each run and its line
        // printed before the next is read, so that a script can take turns with another solver
        // system by system while this process stays the same.
        const bool fromInput = argc == 4 && std::string(argv[3]) == "-";
        std::vector<std::string> given(argv + std::min(argc, 3), argv + argc);
        for (size_t i = 0;; ++i) {
            std::string name;
            if (fromInput) {
                char line[256];
                if (!std::fgets(line, sizeof line, stdin))
                    break;
                name = line;
                while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                    name.pop_back();
                if (name.empty())
                    continue;
            } else if (i < given.size()) {
                name = given[i];
            } else {
                break;
            }
            solverbench::System system;
            if (!find(name, system)) {
                std::fprintf(stderr, "no system %s\n", name.c_str());
                return 2;
            }
            run(system, runs);
        }
        return 0;
    }
    solverbench::System system;
    if (argc < 3 || !find(argv[2], system)) {
        std::fprintf(stderr, "usage: %s list | dump <system> | values <system> | run <runs> <system>... | run <runs> - | count <system> [first|moves]\n", argv[0]);
        return 2;
    }
    if (command == "dump") {
        dump(system);
        return 0;
    }
    if (command == "values") {
        // Every variable's value after the solve, after 300 of the edit's moves, after the edit is
        // taken away, and after every fifth relation is removed and every seventh left has its
        // constant moved by 3: what two builds of the solver are compared on.
        const auto expressions = expressionsOf(system);
        double milliseconds = 0;
        auto solver = solve(system, expressions, milliseconds);
        auto print = [&](const char* when) {
            solver->updateValues();
            std::printf("%s", when);
            for (uint32_t v = 0; v < system.variables; ++v)
                std::printf(" %.17g", solver->value(v));
            std::printf("\n");
        };
        print("solved");
        if (system.edited >= 0) {
            const auto edited = static_cast<LayoutSolver::Variable>(system.edited);
            solver->addEditVariable(edited, LayoutSolver::requiredPriority);
            const auto widths = solverbench::editMoves();
            for (size_t i = 0; i < 300; ++i) {
                solver->suggestValue(edited, widths[i]);
                solver->updateValues();
            }
            print("moved");
            solver->removeEditVariable(edited);
            print("edit-removed");
        }
        // The ids the solver answered, in the order the relations were added (ids start at 1 and
        // nothing was removed before).
        std::vector<LayoutSolver::ConstraintId> ids;
        for (LayoutSolver::ConstraintId id = 1; ids.size() < expressions.size() && id < 4 * expressions.size() + 16; ++id) {
            if (solver->hasConstraint(id))
                ids.push_back(id);
        }
        for (size_t i = 0; i < ids.size(); i += 5)
            solver->removeConstraint(ids[i]);
        print("removed");
        for (size_t i = 1; i < ids.size(); i += 7) {
            if (i % 5 != 0 && solver->hasConstraint(ids[i]))
                solver->changeConstant(ids[i], expressions[i].constant + 3);
        }
        print("changed");
        return 0;
    }
    if (command == "count") {
        const auto expressions = expressionsOf(system);
        double milliseconds = 0;
        const std::string what = argc > 3 ? argv[3] : "";
        if (what == "moves" && system.edited >= 0) {
            // The 1,000 moves of the edit on the solved system, the values read after each.
            auto solver = solve(system, expressions, milliseconds);
            const auto edited = static_cast<LayoutSolver::Variable>(system.edited);
            solver->addEditVariable(edited, LayoutSolver::requiredPriority);
            benchwork::WorkCounters work;
            const auto start = Clock::now();
            work.start();
            for (double width : solverbench::editMoves()) {
                solver->suggestValue(edited, width);
                solver->updateValues();
            }
            work.stop();
            std::printf("{\"system\": \"%s\", \"moves_ms\": %.4f, \"faults\": %ld}\n", system.name.c_str(),
                millisecondsSince(start), work.faults());
            return 0;
        }
        if (what != "first")
            solve(system, expressions, milliseconds).reset();
        benchwork::WorkCounters work;
        work.start();
        auto solver = solve(system, expressions, milliseconds);
        work.stop();
        std::printf("{\"system\": \"%s\", \"solve_ms\": %.4f, \"faults\": %ld}\n", system.name.c_str(), milliseconds,
            work.faults());
        return 0;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
