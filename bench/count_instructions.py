#!/usr/bin/env python3
"""The instructions a benchmark's timed work runs, per iteration, counted by Callgrind.

A time on a shared machine moves with the load and with fresh memory; the count of instructions
does not (it moves only with the code and the data). Benchmarks that use
bench/support/WorkCounters.h report it themselves where the processor's counter can be read
(`instructions`); where it cannot (many virtual machines), this script counts it: each benchmark
matching --filter runs alone under `valgrind --tool=callgrind --collect-atstart=no`, so only the
work between WorkCounters' start() and stop() is counted, for as few iterations as the library
will run (one, or the benchmark's own fixed count and repetitions), and the total is divided by
the iterations the run reports.

    bench/count_instructions.py build/release/bench/bench_solver --filter 'SolveGappedGrid/views:500'
    bench/count_instructions.py BINARY --filter REGEX [--min-time SECONDS] [--json out.json]

Callgrind runs the program some fifty times slower: keep the filter narrow. Needs valgrind
(apt-get install valgrind).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def benchmarks(binary, pattern):
    listed = subprocess.run([binary, "--benchmark_list_tests=true", "--benchmark_filter=" + pattern],
                            check=True, capture_output=True, text=True).stdout
    return [line.strip() for line in listed.splitlines() if line.strip()]


def count(binary, name, min_time):
    with tempfile.TemporaryDirectory(prefix="lectoro-callgrind-") as folder:
        out = os.path.join(folder, "callgrind.out")
        report = os.path.join(folder, "report.json")
        # The name as a whole, its characters taken as they are.
        exact = "^" + re.escape(name) + "$"
        # Past one iteration the library runs the benchmark in trials of growing length (1, 10,
        # 100, …) until one lasts --benchmark_min_time, and reports the last trial alone; Callgrind
        # counted all of them. Its log (--v=2) names every trial's iterations: the total is
        # divided by their sum.
        run = subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", "--callgrind-out-file=" + out,
                              binary, "--benchmark_filter=" + exact, "--benchmark_min_time=%g" % min_time,
                              "--benchmark_format=json", "--benchmark_out=" + report, "--v=2"],
                             check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        total = None
        with open(out) as data:
            for line in data:
                if line.startswith("totals:") or line.startswith("summary:"):
                    total = int(line.split()[1])
                    break
        trials = re.findall(r"LOG\(2\): Running .* for (\d+)$", run.stderr, re.MULTILINE)
        iterations = sum(int(trial) for trial in trials)
        if not trials:
            with open(report) as data:
                runs = [run for run in json.load(data)["benchmarks"] if run.get("run_type") == "iteration"]
            iterations = sum(int(run["iterations"]) for run in runs)
        if total is None or iterations == 0:
            return None, iterations
        return total / iterations, iterations


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--filter", required=True, help="the benchmarks, as --benchmark_filter takes them")
    parser.add_argument("--json", help="write the figures here too")
    parser.add_argument("--min-time", type=float, default=0.000001,
                        help="--benchmark_min_time under Callgrind: the default runs one iteration; more "
                             "averages work whose iterations differ (an edit's moves through several widths)")
    args = parser.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("count_instructions: valgrind is missing: apt-get install valgrind")
    rows = []
    for name in benchmarks(args.binary, args.filter):
        instructions, iterations = count(args.binary, name, args.min_time)
        rows.append({"benchmark": name, "instructions": instructions, "iterations": iterations})
        shown = "%14.0f" % instructions if instructions is not None else "%14s" % "?"
        print("%-60s %s instructions (%d iterations)" % (name, shown, iterations), flush=True)
    if args.json:
        with open(args.json, "w") as out:
            json.dump(rows, out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
