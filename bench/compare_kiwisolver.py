#!/usr/bin/env python3
"""Our constraint solver beside kiwisolver (the same published algorithm, C++ core) on the
same systems, in one run.

The systems come from our side (bench_solver_systems dump): chains of required equalities added in
order and in reverse, and grids of 100-1,000 views with inequalities and optional relations added
in the order made, reversed and shuffled, and lists with wishes, least heights and faint stays in
the order the layout engine adds them (every size also reversed and shuffled); on each grid the
container's width is then made an edit variable and moved 1,000 times (wide, narrow, between). Both
sides add the same relations in the same order with the same weights (priority p weighs 10^(p/250),
and below 1, 10^-4; the edit, required on our side, is held above every optional relation: 100
times the weight of 999).

Each side runs in one process (ours: bench_solver_systems run, kept open and handed the systems'
names one at a time; kiwisolver's: this one), and the two take turns system by system: ours
solves a system, then kiwisolver the same one, then ours the next, so a change in the machine's
load in the minutes the run takes falls on both sides of a row alike. Each system is solved once
before the runs that are timed: that first solve meets whatever memory the
process has not touched yet and is reported apart ("first solve"; on our side with its page
faults). So are our first solver's edit moves: the first narrow width grows rows past anything a
solve made, into pages no solve touched, once a process ("first moves (slowest)", beside
kiwisolver's slowest move, with our faults over those 1,000 moves); the moves timed are a later
solver's. kiwisolver's heap, warm from its own solves, meets no such first. Each shuffled system is run in --seeds shuffles (the bench's own, then seeds 1, 2, …,
named "@seed").

kiwisolver is driven from Python: its relations are built before the clock starts, and the cost
of as many Python calls of a trivial method is measured and subtracted, so its figures are its
C++ core's as near as Python lets us see. Every figure is the best of --runs (solving), or over
the 1,000 moves (median and slowest); the ratio is kiwisolver's time over ours. Solving is
reported in wall time and in the thread's CPU time beside it (on a shared core the wall time
holds whatever else the scheduler ran; the CPU time does not). The moves are
timed in the thread's CPU time on both sides: on a loaded machine the slowest of 1,000 wall times
is whichever move the scheduler interrupted.

kiwisolver takes minutes over the larger grids added as made (four over the 1,000 views), so
each system's solving there has a budget (--budget seconds): a first run still adding when it is
spent stops, and its time stands as a lower bound (">" before the time, and the ratio is at least
the one shown); a further run is made only where the one before says it fits in what is left.
The edit is then made on a kiwisolver solver given the same relations required ones first, an
order it solves in seconds at most (marked "*"); where a run finished, the edit is made on that
run's solver, as on ours. Its moves have the same budget: past it they stop at the end of a turn
of the widths, the median and the slowest are of the moves made, and the 1,000 moves' time is
theirs scaled to 1,000 (marked "~", with the count made).

    python3 bench/compare_kiwisolver.py [--build build/release] [--runs 5] [--seeds 3] [--budget 10]
        [--only grid-500-in-order]

python3-kiwisolver is installed with apt-get where it is missing (as root).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time


SYSTEM_PYTHON = "/usr/bin/python3"


def ensure_kiwisolver():
    try:
        import kiwisolver
        return kiwisolver
    except ImportError:
        pass
    # Debian's package is for Debian's Python: run under it when another python3 comes first.
    has_it = subprocess.run([SYSTEM_PYTHON, "-c", "import kiwisolver"], capture_output=True).returncode == 0
    if not has_it:
        print("installing python3-kiwisolver", file=sys.stderr)
        command = ["apt-get", "install", "-y", "-qq", "--no-install-recommends", "python3-kiwisolver"]
        if os.geteuid() != 0:
            command = ["sudo"] + command
        subprocess.run(command, check=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    import kiwisolver
    return kiwisolver


def read_system(text):
    variables, relations, edited, moves = 0, [], None, []
    for line in text.splitlines():
        words = line.split()
        if not words:
            continue
        if words[0] == "variables":
            variables = int(words[1])
        elif words[0] == "relation":
            op, priority, constant, count = words[1], float(words[2]), float(words[3]), int(words[4])
            terms = [(int(words[5 + 2 * i]), float(words[6 + 2 * i])) for i in range(count)]
            relations.append((op, priority, constant, terms))
        elif words[0] == "edited":
            edited = int(words[1])
        elif words[0] == "moves":
            moves = [float(w) for w in words[1:]]
    return variables, relations, edited, moves


# The moves turn through this many widths (bench/support/SolverSystems.h, editMoves()).
MOVE_CYCLE = 6


def weight(priority):
    # Below 1: the faint preference our side gives a stay.
    return 1e-4 if priority < 1 else 10 ** (min(priority, 999) / 250)


def call_overhead(count, clock=time.perf_counter):
    """Seconds Python spends on `count` calls of a bound method that does nothing."""
    sink = [].clear
    best = float("inf")
    for _ in range(5):
        start = clock()
        for _ in range(count):
            sink()
        best = min(best, clock() - start)
    return best


def kiwi_relations(kiwi, system, names):
    variables, relations, edited, moves = system
    made = []
    for op, priority, constant, terms in relations:
        expression = sum((names[v] * c for v, c in terms), constant)
        if op == "==":
            constraint = expression == 0
        elif op == "<=":
            constraint = expression <= 0
        else:
            constraint = expression >= 0
        made.append(constraint if priority >= 1000 else constraint | weight(priority))
    return made


def kiwi_side(kiwi, system, runs, budget):
    """The first solve of the system in this process apart, then up to `runs` more (warm)."""
    variables, relations, edited, moves = system
    solves, solves_cpu = [], []
    first = None
    cut_short = False
    solver = None
    names = None
    spent = 0.0
    for run in range(runs + 1):
        # A run is only started where the one before says it fits in what is left of the budget.
        last = solves[-1] if solves else first
        if run > 0 and spent + last > budget:
            break
        names = [kiwi.Variable("v%d" % i) for i in range(variables)]
        made = kiwi_relations(kiwi, system, names)
        solver = kiwi.Solver()
        add = solver.addConstraint
        start, cpu_start = time.perf_counter(), time.thread_time()
        for index, constraint in enumerate(made):
            add(constraint)
            # The clock is read between calls: one addConstraint is milliseconds at worst.
            if run == 0 and index % 32 == 31 and time.perf_counter() - start > budget:
                cut_short = True
                break
        else:
            solver.updateVariables()
        elapsed = time.perf_counter() - start
        cpu = time.thread_time() - cpu_start
        spent += elapsed
        if cut_short:
            first = elapsed
            break
        elapsed -= call_overhead(len(made) + 1)
        if run == 0:
            first = elapsed
        else:
            solves.append(elapsed)
            solves_cpu.append(cpu - call_overhead(len(made) + 1, time.thread_time))
    # Where no warm run fitted the budget, the first stands for them.
    warm = solves or [first]
    warm_cpu = solves_cpu or [first]
    result = {"first_solve_ms": max(first, 0) * 1e3, "solve_best_ms": max(min(warm), 0) * 1e3,
              "solve_median_ms": max(statistics.median(warm), 0) * 1e3, "warm_runs": len(solves),
              "solve_cpu_best_ms": max(min(warm_cpu), 0) * 1e3,
              "solve_cpu_median_ms": max(statistics.median(warm_cpu), 0) * 1e3,
              "cut_short": cut_short, "edit_order": "as given"}
    if edited is not None:
        if cut_short:
            names = [kiwi.Variable("v%d" % i) for i in range(variables)]
            made = kiwi_relations(kiwi, system, names)
            required = [c for c, r in zip(made, relations) if r[1] >= 1000]
            optional = [c for c, r in zip(made, relations) if r[1] < 1000]
            solver = kiwi.Solver()
            for constraint in required + optional:
                solver.addConstraint(constraint)
            solver.updateVariables()
            result["edit_order"] = "required first"
        variable = names[edited]
        start = time.perf_counter()
        solver.addEditVariable(variable, weight(999) * 100)
        result["add_edit_ms"] = max(time.perf_counter() - start - call_overhead(1), 0) * 1e3
        one_call = call_overhead(1000, time.thread_time) / 1000
        times = []
        suggest, update = solver.suggestValue, solver.updateVariables
        moving = 0.0
        for width in moves:
            start = time.thread_time()
            suggest(variable, width)
            update()
            elapsed = time.thread_time() - start
            moving += elapsed
            times.append(max(elapsed - 2 * one_call, 0))
            if moving > budget and len(times) % MOVE_CYCLE == 0:
                break
        result["move_median_ms"] = statistics.median(times) * 1e3
        result["move_slowest_ms"] = max(times) * 1e3
        # Cut short, the moves made (whole turns of the widths) stand for all of them.
        result["moves_ms"] = sum(times) * len(moves) / len(times) * 1e3
        result["moves_made"] = len(times)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--budget", type=float, default=10,
                        help="seconds for kiwisolver's solving of one system, and again for its moves")
    parser.add_argument("--only", action="append", help="a system's name (again for more; name@seed for a shuffle)")
    parser.add_argument("--seeds", type=int, default=3,
                        help="shuffles of each shuffled system (the bench's own and seeds 1 … N-1)")
    parser.add_argument("--json", help="write every figure here too")
    args = parser.parse_args()

    kiwi = ensure_kiwisolver()
    tool = os.path.join(args.build, "bench", "bench_solver_systems")
    if not os.path.exists(tool):
        sys.exit("%s is missing: cmake --build --preset release --target bench_solver_systems" % tool)
    known = subprocess.run([tool, "list"], check=True, capture_output=True, text=True).stdout.split()
    names = args.only or known
    unknown = [name for name in names if name.split("@")[0] not in known]
    if unknown:
        sys.exit("compare_kiwisolver: no system named %s; the systems are: %s" % (", ".join(unknown), " ".join(known)))

    # Other shuffles of each shuffled system: one shuffle's luck is not the solver's.
    systems = []
    for name in names:
        systems.append(name)
        if name.endswith("-shuffled") and "@" not in name:
            systems += ["%s@%d" % (name, seed) for seed in range(1, args.seeds)]

    # Our side: every system in one process, as kiwisolver's runs in this one, handed a system at
    # a time so that the two sides take turns.
    ours_process = subprocess.Popen([tool, "run", str(args.runs), "-"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, text=True, bufsize=1)

    def ours_on(name):
        ours_process.stdin.write(name + "\n")
        ours_process.stdin.flush()
        line = ours_process.stdout.readline()
        if not line:
            sys.exit("compare_kiwisolver: bench_solver_systems ended on %s (exit %s)" % (name, ours_process.wait()))
        figures = json.loads(line)
        if figures["system"] != name:
            sys.exit("compare_kiwisolver: asked for %s, bench_solver_systems answered %s" % (name, figures["system"]))
        return figures

    rows = []
    print("%-28s %9s %12s %12s %8s" % ("system / step", "relations", "ours", "kiwisolver", "ratio"))
    for name in systems:
        # The system is read before either side's turn: reading it is neither side's work.
        text = subprocess.run([tool, "dump", name], check=True, capture_output=True, text=True).stdout
        system = read_system(text)
        ours = ours_on(name)
        theirs = kiwi_side(kiwi, system, args.runs, args.budget)
        steps = [("solve (best)", "solve_best_ms"), ("solve (median)", "solve_median_ms"),
                 ("solve CPU (best)", "solve_cpu_best_ms"), ("solve CPU (median)", "solve_cpu_median_ms"),
                 ("first solve", "first_solve_ms")]
        if system[2] is not None:
            steps += [("addEditVariable", "add_edit_ms"), ("move (median)", "move_median_ms"),
                      ("move (slowest)", "move_slowest_ms"), ("1,000 moves", "moves_ms"),
                      ("first moves (slowest)", "first_moves_slowest_ms")]
        for label, key in steps:
            # Our first solver's moves, beside kiwisolver's only ones: the first in each process.
            their_key = "move_slowest_ms" if key == "first_moves_slowest_ms" else key
            ratio = theirs[their_key] / ours[key] if ours[key] > 0 else float("inf")
            solving = key.endswith("solve_ms") or key.startswith("solve")
            bound = theirs["cut_short"] and solving
            marked = not bound and theirs["edit_order"] != "as given" and not solving
            rows.append({"system": name, "step": label, "ours_ms": ours[key], "kiwisolver_ms": theirs[their_key],
                         "ratio": ratio, "kiwisolver_cut_short": bound, "kiwisolver_order": theirs["edit_order"]
                         if not solving else "as given"})
            if key == "first_solve_ms":
                rows[-1]["ours_faults"] = ours.get("first_solve_faults")
            elif key == "first_moves_slowest_ms":
                rows[-1]["ours_faults"] = ours.get("first_moves_faults")
            elif key.startswith("solve"):
                rows[-1]["ours_faults"] = ours.get("solve_faults")
            scaled = key == "moves_ms" and theirs["moves_made"] < len(system[3])
            rows[-1]["kiwisolver_moves_made"] = theirs.get("moves_made") if key == "moves_ms" else None
            mark = ">" if bound else "~" if scaled else " "
            faults = (" (%d faults ours)" % ours["first_solve_faults"] if key == "first_solve_ms"
                      else " (%d faults ours, all 1,000)" % ours["first_moves_faults"]
                      if key == "first_moves_slowest_ms" else "")
            print("%-28s %9d %10.4f ms %s%10.4f ms %s%6.1fx%s%s%s" % (
                name if label.startswith("solve (best") else "  " + label, len(system[1]), ours[key],
                mark, theirs[their_key], mark, ratio, " *" if marked else "",
                " (%d moves)" % theirs["moves_made"] if scaled else "", faults))
    # The first solve and the first solver's moves are a process's cost (fresh memory) more than
    # the solver's: reported apart.
    firsts = ("first solve", "first moves (slowest)")
    slowest = min((row for row in rows if row["step"] not in firsts), key=lambda row: row["ratio"])
    print("\nleast ahead: %s, %s: %.2fx" % (slowest["system"], slowest["step"], slowest["ratio"]))
    for step in firsts:
        first = min((row for row in rows if row["step"] == step), key=lambda row: row["ratio"], default=None)
        if first:
            print("least ahead on the %s: %s: %.2fx" % (step, first["system"], first["ratio"]))
    if any(row["kiwisolver_cut_short"] for row in rows):
        print(">: kiwisolver still adding when its budget of %gs ran out; the ratio is at least the one shown"
              % args.budget)
    if any(row.get("kiwisolver_moves_made") for row in rows if row["step"] == "1,000 moves"
           and row["kiwisolver_moves_made"] < 1000):
        print("~: kiwisolver's moves stopped at the budget; the time of those made, scaled to 1,000")
    if any(row["kiwisolver_order"] != "as given" for row in rows):
        print("*: kiwisolver's edit made on the same relations added required ones first")
    ours_process.stdin.close()
    ours_process.wait()
    if args.json:
        with open(args.json, "w") as out:
            json.dump(rows, out, indent=1)
    return 0 if slowest["ratio"] >= 1 else 1


if __name__ == "__main__":
    sys.exit(main())
