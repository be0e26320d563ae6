#!/usr/bin/env python3
"""Each hostile chapter of bench_hostile_chapters opened alone in a fresh process: the time to
its first page (or its refusal), the main thread's page faults in that window (`faults`,
getrusage), the process's peak resident memory over what it held before, each size's time over
the time of the size half as large (or the next smaller one) of the same shape, and whether the
budget holds: at most 1 s and 256 MB, and doubling the size at most doubles the time (x 2.3
allowed for noise), the time of a case under 50 ms aside. The budget's doubling is held in
instructions (bench/count_instructions.py on both sizes); the times here are its check on a
quiet run. Beside the wall time, the CPU time (user + system) of the whole process, writing the
chapter included: on a shared machine the wall time of the same case varies by x 2-3 between
runs. With --runs N each case runs N times and its fastest run is given.

    bench/hostile_chapters.py [--build build/release] [--filter nested] [--runs 3]
"""

import argparse
import json
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build/release"))
    parser.add_argument("--filter", default="")
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    binary = os.path.join(args.build, "bench", "bench_hostile_chapters")
    names = subprocess.run([binary, "--benchmark_list_tests"], check=True, capture_output=True, text=True).stdout.split()
    previous = {}
    print(f"{'case':44s} {'MB':>6s} {'ms':>9s} {'CPU s':>6s} {'faults':>7s} {'peak MB':>8s} {'x prev':>7s}  budget")
    for name in names:
        if "BM_HostileFirstPage" not in name or args.filter not in name:
            continue
        label = name.replace("BM_HostileFirstPage/", "").replace("/iterations:1/real_time", "")
        case, cpu, failure = None, 0.0, ""
        for _ in range(max(args.runs, 1)):
            before = os.times()
            try:
                run = subprocess.run([binary, f"--benchmark_filter=^{name}$", "--benchmark_format=json"],
                                     capture_output=True, text=True, timeout=180)
            except subprocess.TimeoutExpired:
                failure = "not done in 180 s"
                break
            after = os.times()
            if run.returncode != 0:
                failure = "failed: " + run.stderr.strip()[-200:]
                break
            result = json.loads(run.stdout)["benchmarks"][0]
            if result.get("error_occurred"):
                failure = "failed: " + result.get("error_message", "")
                break
            if case is None or result["real_time"] < case["real_time"]:
                case = result
                cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
        if case is None:
            print(f"{label:44s} {failure}")
            continue
        ms, peak, refused = case["real_time"], case["peak_MB"], case["refused"]
        shape, size = name.split("/")[1], int(name.split("/")[2])
        ratio = ""
        within = ms <= 1000 and peak <= 256
        if shape in previous:
            smaller_size, smaller_ms = previous[shape]
            growth = ms / max(smaller_ms, 1e-3)
            ratio = f"{growth:7.2f}"
            allowed = 2.3 * size / smaller_size / 2
            if ms > 50 and growth > allowed:
                within = False
        previous[shape] = (size, ms)
        verdict = ("met" if within else "OVER") + (" (refused)" if refused else "")
        print(f"{label:44s} {case['chapter_MB']:6.1f} {ms:9.1f} {cpu:6.2f} {case.get('faults', 0):7.0f} {peak:8.1f} "
              f"{ratio:>7s}  {verdict}")


if __name__ == "__main__":
    main()
