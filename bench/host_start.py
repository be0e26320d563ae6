#!/usr/bin/env python3
"""Start-up of the example host as a user feels it: from exec to main, and from exec to the
first page of a book on screen (the launcher's 0.5 s embedding delay included; it is printed
apart). Each run is a new process with a new store, as a first launch is. The clock starts in
the process that becomes the host as it calls exec (a shell reads it there, see run_once), so
no figure holds the spawning of a process from this script's.

    bench/host_start.py [--host build/release/examples/host/lectoro-host] [--book FOLDER] [--runs 15]
    bench/host_start.py --long-table 5000    (a book whose first chapter is a table of 5,000 rows)
    bench/host_start.py --long-prose 3145728 (a book whose first chapter is 3 MB of prose)

The long books are written by bench_write_books (beside the host's build) into a temporary
folder, removed at the end.

Reads the host's --timings lines ("Main began at …", "First page shown at …", "Screen settled
at …", on the monotonic clock, which this script reads too). Exec to main is the dynamic
loader's work (every library the host links, and theirs); main to the first page is the
reader's. The first page is timed as the task that shows it ends; the settled screen once the
tasks the open set going have run too (the in-process service's answers to the first fetch,
the page's marks), which come in their own time.
"""

import argparse
import os
import statistics
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
EMBEDDING_DELAY_MS = 500.0


def run_once(host, book):
    # The clock starts in the process that becomes the host, just before it calls exec: the
    # spawning of a process from this script's (a Python's size) is not the host's start. A shell
    # reads the time there ($EPOCHREALTIME, the wall clock in microseconds) and execs the host;
    # it is put on the monotonic clock the host's lines use by the two clocks' offset, read here
    # back to back.
    read_end, write_end = os.pipe()
    offset_ns = time.time_ns() - time.monotonic_ns()
    shell = 'descriptor=%d; printf %%s "$EPOCHREALTIME" >&$descriptor; exec {descriptor}>&-; exec "$@"' % write_end
    process = subprocess.Popen(["/bin/bash", "-c", shell, "bash", host, "--timings", "--pages", "0", "--book", book],
                               pass_fds=(write_end,), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as at_exec:
        seconds, _, micros = at_exec.read().decode().partition(".")
    started = (int(seconds) * 10**9 + int(micros.ljust(6, "0")[:6]) * 1000 - offset_ns) / 1e6
    main_began = first_page = settled = None
    for line in process.stdout:
        if line.startswith("Main began at "):
            main_began = float(line.split()[3])
        elif line.startswith("First page shown at "):
            first_page = float(line.split()[4])
        elif line.startswith("Screen settled at "):
            settled = float(line.split()[3])
    process.wait()
    if main_began is None or first_page is None or settled is None:
        sys.exit(f"the host printed no timings (exit {process.returncode}); is it built with --timings?")
    return main_began - started, first_page - started, settled - started


def summary(values):
    return f"min {min(values):7.1f} ms   median {statistics.median(values):7.1f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default=os.path.join(ROOT, "build/release/examples/host/lectoro-host"))
    # The sample as built, with its drawn pages.
    parser.add_argument("--book", default=os.path.join(ROOT, "build/release/samples/books/sample-pagebook"))
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--long-table", type=int, metavar="ROWS")
    parser.add_argument("--long-prose", type=int, metavar="BYTES")
    parser.add_argument("--writer", default=os.path.join(ROOT, "build/release/bench/bench_write_books"))
    options = parser.parse_args()
    scratch = None
    if options.long_table or options.long_prose:
        scratch = tempfile.mkdtemp(prefix="lectoro-host-start-")
        options.book = os.path.join(scratch, "book")
        kind, size = ("--long-table", options.long_table) if options.long_table else ("--long-prose", options.long_prose)
        subprocess.run([options.writer, kind, str(size), options.book], check=True)
    try:
        measure(options)
    finally:
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)


def measure(options):

    run_once(options.host, options.book)  # the files into the system's cache
    to_main, to_page, to_settled = [], [], []
    for _ in range(options.runs):
        a, b, c = run_once(options.host, options.book)
        to_main.append(a)
        to_page.append(b)
        to_settled.append(c)
    beyond = lambda values: [v - EMBEDDING_DELAY_MS for v in values]
    print(f"book: {options.book} ({options.runs} runs)")
    print(f"exec to main:                              {summary(to_main)}")
    print(f"exec to first page:                        {summary(to_page)}")
    print(f"exec to first page less the 0.5 s delay:   {summary(beyond(to_page))}")
    print(f"main to first page less the 0.5 s delay:   {summary([p - m for m, p in zip(to_main, beyond(to_page))])}")
    print(f"exec to settled screen less the 0.5 s delay: {summary(beyond(to_settled))}")


if __name__ == "__main__":
    main()
