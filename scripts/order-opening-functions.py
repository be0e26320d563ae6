#!/usr/bin/env python3
"""Writes cmake/opening-functions.ld: the functions a book's opening runs, placed together at
the start of a release program's code.

A fresh process pays a page fault the first time it runs code on a page it has not run before
(the kernel maps 64 KB around it). The functions an opening runs were spread over the whole of
the program's 9 MB of code, so a cold open took about 90 such faults before its first page;
gathered in one place they take a handful. The release build compiles each function into a
section of its own (-ffunction-sections) and links with this script, which names those
sections; a function it does not name (new since the list was written) only lands with the rest.

The list is what Callgrind sees run, function by function, in:
- bench_open_book's cold opens with 10,000 annotations (the EPUB and the page book), the
  benchmark's own process, every thread of it;
- the example host opening its sample page book to its first page (its EPUB's opening is the
  benchmark's; the host's sample EPUB draws a picture through a library Callgrind cannot run).
Write it again after a change that moves what an opening runs:

    scripts/order-opening-functions.py [--build build/release] [--output cmake/opening-functions.ld]

It needs valgrind and a release build (bench_open_book, lectoro-host and the samples).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "cmake", "opening-functions.ld")
# The XML parser and the character tables' code (their tables are data, not placed here).
WHOLE_ARCHIVES = ("libpugixml.a", "libutf8proc.a")


def defined_functions(*paths):
    """(address, name) of every function the programs, archives or objects define."""
    listed = subprocess.run(["nm", "--defined-only", *paths], capture_output=True, text=True).stdout
    for fields in (line.split() for line in listed.splitlines()):
        if len(fields) == 3 and fields[1] in "tTwW":
            yield fields[0], fields[2]


def own_functions(build):
    """The functions compiled in the build folder (a section of their own each): a system
    archive's (SQLite's) are placed where their archive puts them."""
    objects = [os.path.join(folder, name) for folder, _, names in os.walk(build)
               for name in names if name.endswith((".a", ".o"))]
    return {name for _, name in defined_functions(*objects)}


def functions_that_ran(callgrind_file):
    """The functions with a cost of their own in a Callgrind file written with --demangle=no,
    their recursion marks dropped. (Callgrind names the object of a function outside the
    program's .text section "???", so the names are matched against the program's own.)"""
    names, ran = {}, set()
    with open(callgrind_file, errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("cfn="):
                found = re.match(r"cfn=\((\d+)\) (.*)", line)
                if found:
                    names[found.group(1)] = found.group(2)
            elif line.startswith("fn="):
                found = re.match(r"fn=\((\d+)\)(?: (.*))?", line)
                if found.group(2):
                    names[found.group(1)] = found.group(2)
                ran.add(re.sub(r"'\d+$", "", names[found.group(1)]))
    return ran


def profile(program, arguments, scratch, tag):
    """Runs `program` under Callgrind: the names of the functions that ran in its own process
    (a benchmark's forked helpers write files of their own, named by their process ids; Valgrind
    runs the program in the process it was started as)."""
    pattern = os.path.join(scratch, f"{tag}.%p")
    process = subprocess.Popen(["valgrind", "--tool=callgrind", "--demangle=no", "--fair-sched=yes",
                                f"--callgrind-out-file={pattern}", program, *arguments],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if process.wait() != 0:
        sys.exit(f"{program} {' '.join(arguments)} failed under Callgrind (exit {process.returncode})")
    return functions_that_ran(os.path.join(scratch, f"{tag}.{process.pid}"))


def with_aliases(names, program):
    """`names` with every other name of the same body in `program`, those it defines alone.
    Several names share a body where the compiler made one of another (a complete-object
    constructor of its base-object one, two functions of identical code), and the body's
    section is named after one of them only."""
    address_of, names_at = {}, {}
    for address, name in defined_functions(program):
        address_of[name] = address
        names_at.setdefault(address, set()).add(name)
    return {alias for name in names if name in address_of for alias in names_at[address_of[name]]}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--output", default=OUTPUT)
    options = parser.parse_args()
    bench = os.path.join(options.build, "bench", "bench_open_book")
    host = os.path.join(options.build, "examples", "host", "lectoro-host")
    books = os.path.join(options.build, "samples", "books")
    for needed in (bench, host, books):
        if not os.path.exists(needed):
            sys.exit(f"{needed} is missing: build the release preset first")

    with tempfile.TemporaryDirectory() as scratch:
        opened = set()
        for book in (1, 0):
            opened |= profile(bench, [f"--benchmark_filter=Cold/epub:{book}/stored:1/"], scratch, f"bench{book}")
        storage = os.path.join(scratch, "storage")
        hosted = profile(host, ["--pages", "0", "--storage", storage, "--book", os.path.join(books, "sample-pagebook")],
                         scratch, "host")
    names = with_aliases(opened, bench) | with_aliases(hosted, host)
    names &= own_functions(options.build)
    if not names:
        sys.exit("Callgrind saw no function of the programs run")

    with open(options.output, "w") as script:
        script.write("/* Written by scripts/order-opening-functions.py: the functions a book's opening runs,\n"
                     "   placed before the rest of a release program's code (see that script). */\n"
                     "SECTIONS\n{\n  .text.opening :\n  {\n")
        for name in sorted(names):
            script.write(f"    *(.text.{name})\n")
        # Two small libraries every opening runs through, linked from archives compiled as one
        # section each: placed whole.
        for archive in WHOLE_ARCHIVES:
            script.write(f"    *{archive}:*(.text .text.*)\n")
        script.write("  }\n}\nINSERT BEFORE .text;\n")
    print(f"{options.output}: {len(names)} functions")


if __name__ == "__main__":
    main()
