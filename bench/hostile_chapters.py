#!/usr/bin/env python3
"""Each hostile chapter of bench_hostile_chapters opened alone in a fresh process: the time to
its first page (or its refusal), the main thread's page faults in that window (`faults`,
getrusage), its instructions where the processor's counter can be read (or, with --callgrind,
counted under Callgrind: bench/count_instructions.py, some fifty times slower), the process's
peak resident memory over what it held before, each size's time over the time of the size half
as large (or the next smaller one) of the same shape, and whether the budget holds: at most 1 s
and 256 MB, and doubling the size at most doubles the time (x 2.3 allowed for noise), the time
of a case under 50 ms aside. The budget's doubling is held in instructions (count_instructions.py
on both sizes, or --callgrind here); the times here are its check on a quiet run. Beside the
wall time, the CPU time (user + system) of the whole process, writing the chapter included: on a
shared machine the wall time of the same case varies by x 2-3 between runs. With --runs N each
case runs N times and its fastest run is given.

Then the moves through a chapter after its first page (BM_HostileMoves, a fresh process each
step): going to its last page, up to 1,000 turns back from there, and closing as soon as the
first page is up, the chapter still cut in the background: the renderer alone (`close`) and the
reading screen over it (`reader_close`, the reader's own closing steps as well), with how long
the background work ran on after closing (`drain`). Each step's time, faults and instructions
are its own, and the whole process's (the workers cut the chapter while the main thread waits),
with the step's CPU time of every thread beside them; Callgrind does not count them
(--callgrind is for the first pages). Moving is held in step with the chapter's size: the last
page's time over the size before's at most x 2.3 a doubling, as the first page's is, and at most
1 s as the first page's is; a turn's
mean time the same at every size (x 1.15; the ratio shown is the mean turn's); closing at most
50 ms, not waiting for the background work.

    bench/hostile_chapters.py [--build build/release] [--filter nested] [--runs 3] [--callgrind]
        [--no-moves] [--moves-only]
"""

import argparse
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ left in bench/
import count_instructions  # noqa: E402

TIMEOUT_S = 600


def run_case(binary, name, runs):
    """The fastest of `runs` runs of one benchmark, each in its own process, with that run's CPU
    time (user + system) and the reason it logged for a refusal; without a case, why it failed."""
    case, cpu, reason = None, 0.0, ""
    for _ in range(max(runs, 1)):
        before = os.times()
        try:
            run = subprocess.run([binary, f"--benchmark_filter=^{name}$", "--benchmark_format=json"],
                                 capture_output=True, text=True, timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            return None, 0.0, f"not done in {TIMEOUT_S} s"
        after = os.times()
        if run.returncode != 0:
            return None, 0.0, "failed: " + run.stderr.strip()[-200:]
        result = json.loads(run.stdout)["benchmarks"][0]
        if result.get("error_occurred"):
            return None, 0.0, "failed: " + result.get("error_message", "")
        if case is None or result["real_time"] < case["real_time"]:
            case = result
            cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
            refusals = [line for line in run.stderr.splitlines() if " refused: " in line]
            reason = refusals[-1].split(" refused: ", 1)[1] if refusals else ""
    return case, cpu, reason


def instructions_of(binary, name, case, callgrind):
    if "instructions" in case:
        return case["instructions"]
    if callgrind:
        counted, _ = count_instructions.count(binary, name, 0.000001)
        return counted
    return None


def shown_instructions(count):
    return f"{count / 1e6:10.1f}" if count is not None else f"{'-':>10s}"


def growth_verdict(previous, key, size, ms, within, constant=False):
    """The ratio to the size before of the same key, and whether it keeps in step: growing as the
    size does (x 2.3 a doubling, compounded for another step: x 3.0 for 2.5 times the size), or
    with `constant`, not growing (x 1.15, the same allowance)."""
    ratio = ""
    if key in previous:
        smaller_size, smaller_ms = previous[key]
        growth = ms / max(smaller_ms, 1e-3)
        ratio = f"{growth:7.2f}"
        allowed = 1.15 if constant else 2.3 ** math.log2(size / smaller_size)
        if ms > 50 * (0.001 if constant else 1) and growth > allowed:
            within = False
    previous[key] = (size, ms)
    return ratio, within


def first_pages(binary, names, args):
    previous = {}
    print(f"{'first page':44s} {'MB':>6s} {'ms':>9s} {'CPU s':>6s} {'faults':>7s} {'M instr':>10s} {'peak MB':>8s} "
          f"{'x prev':>7s}  budget")
    for name in names:
        if not name.startswith("BM_HostileFirstPage/") or args.filter not in name:
            continue
        label = name.replace("BM_HostileFirstPage/", "").replace("/iterations:1/real_time", "")
        case, cpu, said = run_case(binary, name, args.runs)
        if case is None:
            print(f"{label:44s} {said}")
            continue
        ms, peak, refused = case["real_time"], case["peak_MB"], case["refused"]
        if refused and said:
            refused = said
        shape, size = name.split("/")[1], int(name.split("/")[2])
        ratio, within = growth_verdict(previous, shape, size, ms, ms <= 1000 and peak <= 256)
        verdict = ("met" if within else "OVER") + (f" (refused: {refused})" if isinstance(refused, str)
                                                   else " (refused)" if refused else "")
        count = instructions_of(binary, name, case, args.callgrind)
        print(f"{label:44s} {case['chapter_MB']:6.1f} {ms:9.1f} {cpu:6.2f} {case.get('faults', 0):7.0f} "
              f"{shown_instructions(count)} {peak:8.1f} {ratio:>7s}  {verdict}", flush=True)


def moves(binary, names, args):
    previous = {}
    print(f"\n{'moves (after the first page)':44s} {'MB':>6s} {'ms':>9s} {'CPU s':>6s} {'faults':>7s} {'M instr':>10s} "
          f"{'peak MB':>8s} {'x prev':>7s}  budget / more")
    for name in names:
        if not name.startswith("BM_HostileMoves/") or args.filter not in name:
            continue
        label = name.replace("BM_HostileMoves/", "").replace("/iterations:1/manual_time", "")
        case, cpu, failure = run_case(binary, name, args.runs)
        if case is None:
            print(f"{label:44s} {failure}")
            continue
        _, shape, size, step = name.split("/")[:4]
        size = int(size)
        ms, peak = case["real_time"], case["peak_MB"]
        # Closing never waits for the background work; the last page is within the first page's
        # second as well as in step with the size.
        within = peak <= 256 and (not step.endswith("close") or ms <= 50) and (step != "last_page" or ms <= 1000)
        if step == "page_turns":
            # A turn costs the same in a longer chapter: the mean turn is held, not the turns' sum
            # (a longer chapter has more pages to turn, up to the 1,000).
            ratio, within = growth_verdict(previous, (shape, step), size, ms / max(case.get("turns", 1), 1), within,
                                           constant=True)
        else:
            ratio, within = growth_verdict(previous, (shape, step), size, ms, within)
        more = f"{case.get('pages', 0):.0f} pages"
        if step == "page_turns":
            more += (f", {case.get('turns', 0):.0f} turns, median {case.get('turn_median_ms', 0):.2f} ms, "
                     f"slowest {case.get('turn_slowest_ms', 0):.1f} ms")
        if step.endswith("close"):
            more += f", background work ran on {case.get('drain_ms', 0):.0f} ms after"
        # The step's own CPU time (every thread's), beside the whole process's.
        more += f", step CPU {case.get('cpu_ms', 0):.0f} ms"
        print(f"{label:44s} {case['chapter_MB']:6.1f} {ms:9.1f} {cpu:6.2f} {case.get('faults', 0):7.0f} "
              f"{shown_instructions(case.get('instructions'))} {peak:8.1f} {ratio:>7s}  "
              f"{'met' if within else 'OVER'}; {more}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build/release"))
    parser.add_argument("--filter", default="", help="only the cases whose name holds this")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--callgrind", action="store_true",
                        help="count the instructions under Callgrind where the processor's counter is not read")
    parser.add_argument("--no-moves", action="store_true", help="the first pages only")
    parser.add_argument("--moves-only", action="store_true", help="the moves only")
    args = parser.parse_args()
    binary = os.path.join(args.build, "bench", "bench_hostile_chapters")
    names = subprocess.run([binary, "--benchmark_list_tests"], check=True, capture_output=True, text=True).stdout.split()
    if not args.moves_only:
        first_pages(binary, names, args)
    if not args.no_moves:
        moves(binary, names, args)


if __name__ == "__main__":
    main()
