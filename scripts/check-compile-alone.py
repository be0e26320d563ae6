#!/usr/bin/env python3
"""Compiles every source file of a build on its own, syntax only, and names the ones that fail.

A unity batch, or a precompiled header forced in before each file, lends a file the includes
of the files and headers around it: a file that forgot one builds there and fails in a build
file by file (or in the next batch order). This runs each file's own compile command from
compile_commands.json without the batch and without the precompiled header, with
-fsyntax-only: no code is generated, nothing is written, nothing is linked.

    check-compile-alone.py BUILD_DIR [--jobs N] [--since REV] [FILTER ...]

BUILD_DIR is a build configured file by file (LECTORO_UNITY_BUILD=OFF; `make compile-alone`
configures build/dev-nounity). FILTERs, when given, keep the files whose path holds one of
them. --since REV keeps the sources changed since that git revision and the sources that
reach a header whose includes changed, directly or through other headers: what a file has
declared only changes with it or with the includes of a header it reaches (each file takes
about 3 CPU seconds, the whole tree about 40 CPU minutes). Exits 1 when a file fails, printing its first errors.

--optimised compiles each file whole instead (code generated, written nowhere) with the build's
own flags, so that a build whose flags optimise and make warnings errors also gives the
warnings a compiler only finds while optimising (gcc's of values read before they are set);
clang-tidy is not run then. --with-pch keeps the file's gcc precompiled header (-include,
-Winvalid-pch; the header built beforehand), so a header gcc refuses is seen.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

# Flags that take the next argument as their value and are dropped with it: the output, the
# dependency file, and the precompiled header (clang: -Xclang -include-pch -Xclang X.pch
# -Xclang -include -Xclang X.hxx; gcc: -include X.hxx).
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD", "-Winvalid-pch"}


def own_command(arguments, optimised=False, with_pch=False):
    """The compile command of one file, syntax only (or compiled whole, its object written
    nowhere), without what a batch lends it (its precompiled header kept when asked)."""
    kept = []
    index = 0
    while index < len(arguments):
        argument = arguments[index]
        if with_pch and argument == "-Winvalid-pch":
            kept.append(argument)
            index += 1
            continue
        if with_pch and argument == "-include" and index + 1 < len(arguments) and "cmake_pch" in arguments[index + 1]:
            kept += arguments[index:index + 2]
            index += 2
            continue
        if argument in DROPPED_WITH_VALUE:
            index += 2
            continue
        if argument in DROPPED:
            index += 1
            continue
        if argument == "-Xclang" and index + 1 < len(arguments) and arguments[index + 1] in ("-include-pch", "-include"):
            # -Xclang -include-pch -Xclang <file>
            index += 4
            continue
        if argument == "-include" and index + 1 < len(arguments) and "cmake_pch" in arguments[index + 1]:
            index += 2
            continue
        kept.append(argument)
        index += 1
    if optimised:
        kept[1:1] = ["-c", "-o", os.devnull]
    else:
        kept.insert(1, "-fsyntax-only")
    return kept


def sources(build_dir, filters, optimised=False, with_pch=False):
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as listing:
        entries = json.load(listing)
    build_dir = os.path.realpath(build_dir)
    seen = set()
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        # Files the build writes itself (precompiled headers' own sources, batches) are not ours.
        if path.startswith(build_dir + os.sep) or path in seen:
            continue
        if filters and not any(part in path for part in filters):
            continue
        seen.add(path)
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        yield path, entry["directory"], own_command(arguments, optimised, with_pch)


def changed_since(revision, root):
    """The files changed since the revision (committed or not), absolute: every source, and the
    headers whose own includes changed (a header's other lines leave its includers' includes as
    they were)."""
    def git(*arguments):
        return subprocess.run(["git", *arguments], cwd=root, stdout=subprocess.PIPE, text=True, check=True).stdout

    names = git("diff", "--name-only", revision, "--").split() + git("ls-files", "--others", "--exclude-standard").split()
    changed = set()
    for name in names:
        path = os.path.realpath(os.path.join(root, name))
        if not name.endswith((".h", ".hpp")) or not os.path.exists(path):
            changed.add(path)
            continue
        lines = git("diff", "-U0", revision, "--", name).splitlines() or ["+#include"]  # untracked: all new
        if any(re.match(r"^[-+]\s*#\s*include", line) for line in lines):
            changed.add(path)
    return changed


def reaching(changed, paths, root):
    """The sources among paths that are changed or include a changed header, however deep."""
    include_dirs = [root, os.path.join(root, "tests")]
    includes = {}

    def included_by(path):
        if path not in includes:
            found = []
            try:
                with open(path, encoding="utf-8", errors="replace") as source:
                    text = source.read()
            except OSError:
                text = ""
            for name in INCLUDE.findall(text):
                for base in [os.path.dirname(path)] + include_dirs:
                    candidate = os.path.realpath(os.path.join(base, name))
                    if os.path.isfile(candidate):
                        found.append(candidate)
                        break
            includes[path] = found
        return includes[path]

    def reaches(path, seen):
        if path in changed:
            return True
        for header in included_by(path):
            if header not in seen:
                seen.add(header)
                if reaches(header, seen):
                    return True
        return False

    return {path for path in paths if reaches(path, set())}


# Checks clang-tidy runs over each file as well: faults the compiler builds without a word
# and that one compiler's order of evaluation hides (a value moved away in the same call that
# still reads it: the tests' clang build reads it first, the release gcc build moves first).
TIDY_CHECKS = "-*,bugprone-use-after-move"
CLANG_TIDY = shutil.which("clang-tidy")


def compile_alone(job):
    path, directory, command = job
    result = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
    if result.returncode != 0 or not CLANG_TIDY or "-fsyntax-only" not in command:
        return path, result.returncode, result.stdout
    # The file's own flags, without the warnings made errors (a library header's warning is
    # not this check's business) and without the file itself.
    flags = [argument for argument in command[1:] if argument not in ("-fsyntax-only", "-Werror") and argument != path]
    tidy = subprocess.run([CLANG_TIDY, "--quiet", f"--checks={TIDY_CHECKS}", f"--warnings-as-errors={TIDY_CHECKS}", path, "--", *flags],
                          cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
    return path, tidy.returncode, tidy.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--since", help="only the sources a change since this git revision reaches")
    parser.add_argument("--optimised", action="store_true",
                        help="compile each file whole with the build's flags (warnings an optimiser finds)")
    parser.add_argument("--with-pch", action="store_true",
                        help="keep each file's precompiled header (gcc: -include, built beforehand)")
    parser.add_argument("filters", nargs="*")
    options = parser.parse_intermixed_args()

    jobs = list(sources(options.build_dir, options.filters, options.optimised, options.with_pch))
    if options.since:
        root = subprocess.run(["git", "rev-parse", "--show-toplevel"], stdout=subprocess.PIPE, text=True,
                              check=True).stdout.strip()
        kept = reaching(changed_since(options.since, root), [path for path, _, _ in jobs], root)
        print(f"check-compile-alone: {len(kept)} of {len(jobs)} files reached by the change since {options.since}")
        jobs = [job for job in jobs if job[0] in kept]
        if not jobs:
            return 0
    if not jobs:
        print(f"check-compile-alone: no sources in {options.build_dir}/compile_commands.json", file=sys.stderr)
        return 1
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for path, status, output in pool.map(compile_alone, jobs):
            if status != 0:
                failed.append(path)
                lines = output.splitlines()
                what = "with its warnings" if options.optimised else f"on its own, or clang-tidy ({TIDY_CHECKS}) finds a fault"
                print(f"---- {os.path.relpath(path)} does not compile {what}:", flush=True)
                print("\n".join(lines[:40]) + ("\n..." if len(lines) > 40 else ""), flush=True)
    print(f"check-compile-alone: {len(jobs) - len(failed)} of {len(jobs)} files compile on their own"
          + (" without a warning" if options.optimised
             else "" if CLANG_TIDY else " (clang-tidy missing: its checks were not run)"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
