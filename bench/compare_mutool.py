#!/usr/bin/env python3
"""Our reader beside an open-source one on the same books, each run in a fresh process:
mutool (Debian's mupdf-tools) drawing an EPUB's first page and laying the whole book out, and
our reader opening the same EPUB to its first page and cutting the whole book into pages.

Both sides do the same work for the first page: the book laid out on a pad's page of 768 x 1024
points with 18-point body text (mutool -W 768 -H 1024 -S 18; ours at its default size), and the
first page written as an RGB PNG of 1536 x 2048 pixels (ours has the reader's page-number strip under the text as well). The
pictures are not the same: each side sets the page in its own face and spacing, and mutool
compresses its PNG harder (about a third of our file's size).

The first page is timed twice, reported apart: cold, the book new to both sides (its files
dropped from the page cache before every run, posix_fadvise DONTNEED, so each run reads them
from the disk again, and mutool's layout cache of the book removed: mutool keeps a book's page
offsets in /var/tmp, "<the book's absolute path with / as %>.accel", and reopening a book it has
a cache for skips laying it out), and warm, the same command run again at once, its files
cached and mutool's layout cache kept.

The whole book is the same work on both sides: the book laid out at that page and type size
until its page count is known, nothing drawn and no text taken out of the pages. Ours is
bench_read_book all-pages; mutool's a script it runs (mutool run) that opens the book, lays it
out and counts its pages, without its layout cache every run, as ours is laid out every run.
(mutool draw -F txt, timed here before, also takes every page's text out after laying the book
out, which our side does not: 6-10x the layout alone's ratio became 13-30x.) The two
sides take turns run by run, so a change in the machine's load falls on both alike; with
--baseline, an older build of ours takes its turn too (its first page beside the new one's).

Books of 1, 2.5 and 5 MiB of paragraph text (bench_write_books --epub 1048576 / 2621440 /
5242880: 479 / 1,206 / 2,407 pages, the count the whole-book rows print) are written by
bench_write_books; we open the unpacked folder (what a host hands the reader), mutool the same
files zipped into an .epub. They are not the books of the whole-book pagination figures in
docs/performance.md, which are 1 / 2.5 / 5 MB of 10^6 bytes (460 / 1,150 / 2,294 pages).
Each figure is the median wall time of the process over --runs runs (the first page's also
the quickest run, min / median); the whole book's two commands take turns too, and each side's
page count is printed beside the row. The goal is ours at least 2x faster by median on the
first page (cold and warm) and on the whole book.

    bench/compare_mutool.py [--build build/release] [--runs 5] [--keep DIR] [--baseline OLD_BUILD]
                            [--first-page-only] [--sizes 1,2.5,5]

Needs the release build's bench_read_book and bench_write_books
(cmake --build --preset release --target bench_read_book bench_write_books)
and mutool (apt-get install --no-install-recommends mupdf-tools).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# Sizes in MiB (the text bench_write_books writes), and the names the rows print.
SIZES = ((1.0, "1 MiB"), (2.5, "2.5 MiB"), (5.0, "5 MiB"))
# Our page and type size: a pad's 768 x 1024 points, 18-point body text.
MUTOOL_LAYOUT = ("-W", "768", "-H", "1024", "-S", "18")
# mutool's side of the whole book: the book opened, laid out at that page and type size, and
# its pages counted (mutool run SCRIPT BOOK); nothing drawn, no text taken out.
MUTOOL_COUNT_PAGES = """var path = scriptArgs[0];
var doc = typeof Document.openDocument === "function" ? Document.openDocument(path) : new Document(path);
doc.layout(768, 1024, 18);
print(doc.countPages());
"""


def zip_epub(folder, path):
    """The EPUB container: "mimetype" first and stored, everything else compressed."""
    with zipfile.ZipFile(path, "w") as archive:
        archive.write(os.path.join(folder, "mimetype"), "mimetype", compress_type=zipfile.ZIP_STORED)
        for directory, _, files in os.walk(folder):
            for name in sorted(files):
                full = os.path.join(directory, name)
                relative = os.path.relpath(full, folder)
                if relative != "mimetype":
                    archive.write(full, relative, compress_type=zipfile.ZIP_DEFLATED)


def wall_ms(command):
    started = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    elapsed = (time.perf_counter() - started) * 1000.0
    if result.returncode != 0:
        sys.exit(f"compare_mutool: {' '.join(command)} failed ({result.returncode})")
    return elapsed, result.stdout


def drop_from_cache(paths):
    """Asks the kernel to forget the cached pages of these files (and of the files under these
    folders): the next read goes to the disk, as it does for a book just copied onto a device."""
    for path in paths:
        files = [path]
        if os.path.isdir(path):
            files = [os.path.join(d, f) for d, _, names in os.walk(path) for f in names]
        for name in files:
            descriptor = os.open(name, os.O_RDONLY)
            try:
                os.fsync(descriptor)
                os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
            finally:
                os.close(descriptor)


# mutool's cache of a book's layout (its page count and where each page starts), kept beside
# the other temporary files of the machine; it does not follow TMPDIR.
MUTOOL_CACHE_FOLDER = "/var/tmp"


def mutool_cache(book):
    """Where mutool keeps its layout of `book`: the absolute path, slashes as "%", in /var/tmp."""
    return os.path.join(MUTOOL_CACHE_FOLDER, os.path.abspath(book).lstrip("/").replace("/", "%") + ".accel")


def forget_layout(paths):
    """Removes mutool's cached layout of each EPUB among `paths`, so that it lays the book out as
    one it has never seen."""
    for path in paths:
        if path.endswith(".epub"):
            try:
                os.remove(mutool_cache(path))
            except FileNotFoundError:
                pass


def in_turns(commands, runs, cold=None, fresh_layout=None, every=None):
    """Each command run `runs` times, taking turns run by run, in the opposite order every other
    round; with `cold`, each command's files (cold[i]) are dropped from the cache before each of
    its runs; with `fresh_layout`, mutool's cached layouts of the books in fresh_layout[i] are
    removed before each of command i's runs; with `every`, command i takes its turn in every
    every[i]-th round only (from the first). The times per command, and each command's last
    output."""
    times = [[] for _ in commands]
    outputs = ["" for _ in commands]
    for round_index in range(runs):
        # Each round reverses the order of the last, so neither side always runs on a machine
        # the other has just warmed (or cooled).
        order = list(enumerate(commands))
        if round_index % 2:
            order.reverse()
        for index, command in order:
            if every and round_index % every[index]:
                continue
            if cold:
                forget_layout(cold[index])
                drop_from_cache(cold[index])
            if fresh_layout:
                forget_layout(fresh_layout[index])
            elapsed, outputs[index] = wall_ms(command)
            times[index].append(elapsed)
    return times, outputs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build/release"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keep", help="write the books and pictures here and keep them")
    parser.add_argument("--baseline", help="an older build of ours whose first page is timed in turn beside it")
    parser.add_argument("--first-page-only", action="store_true", help="leave out the whole book")
    parser.add_argument("--sizes", help="the books' sizes in MiB, comma-separated (default 1,2.5,5)")
    options = parser.parse_args()
    sizes = SIZES
    if options.sizes:
        sizes = tuple((float(size), f"{float(size):g} MiB") for size in options.sizes.split(","))

    mutool = shutil.which("mutool")
    if not mutool:
        sys.exit("compare_mutool: mutool is missing: apt-get install --no-install-recommends mupdf-tools")
    reader = os.path.join(options.build, "bench/bench_read_book")
    writer = os.path.join(options.build, "bench/bench_write_books")
    for tool in (reader, writer):
        if not os.access(tool, os.X_OK):
            sys.exit(f"compare_mutool: {tool} is missing: cmake --build --preset release "
                     "--target bench_read_book bench_write_books")

    baseline = os.path.join(options.baseline, "bench/bench_read_book") if options.baseline else None
    if baseline and not os.access(baseline, os.X_OK):
        sys.exit(f"compare_mutool: {baseline} is missing")

    work = options.keep or tempfile.mkdtemp(prefix="lectoro-compare-")
    os.makedirs(work, exist_ok=True)
    count_script = os.path.join(work, "count-pages.js")
    with open(count_script, "w") as script:
        script.write(MUTOOL_COUNT_PAGES)
    print("books: " + " / ".join(f"{size:g}" for size, _ in sizes) + " MiB of text (bench_write_books --epub "
          + " / ".join(str(int(size * 1024 * 1024)) for size, _ in sizes) + "), not the 10^6-byte books of the "
          "pagination figures")
    print(f"{'book':8s} {'what':36s} {'ours':>10s} {'mutool':>10s} {'ratio':>7s}")
    failed = False
    try:
        for megabytes, name in sizes:
            folder = os.path.join(work, f"book-{megabytes}")
            epub = folder + ".epub"
            shutil.rmtree(folder, ignore_errors=True)
            subprocess.run([writer, "--epub", str(int(megabytes * 1024 * 1024)), folder], check=True)
            zip_epub(folder, epub)
            picture = os.path.join(work, f"first-{megabytes}")

            ours_command = [reader, "first-page", folder, picture + "-ours.png"]
            # The same page, type size and pixels as ours: a pad's page at scale 2.
            theirs_command = [mutool, "draw", "-q", *MUTOOL_LAYOUT, "-w", "1536", "-h", "2048", "-o",
                              picture + "-mutool.png", epub, "1"]
            commands = [ours_command, theirs_command]
            books = [[folder], [epub]]
            if baseline:
                commands.append([baseline, "first-page", folder, picture + "-baseline.png"])
                books.append([folder])
            first_pages = {}
            for state, cold in (("cold", books), ("warm", None)):
                times, _ = in_turns(commands, options.runs, cold)
                first_pages[state] = [(min(t), statistics.median(t)) for t in times]
                if state == "cold" and not os.path.exists(mutool_cache(epub)):
                    # The cache was not where it is looked for: the cold row may have timed a reopen.
                    print(f"compare_mutool: no layout cache at {mutool_cache(epub)}; "
                          "mutool's cold row may have reused one kept elsewhere", file=sys.stderr)
            for state, what in (("cold", "first page, cold (book not cached)"), ("warm", "first page, warm")):
                (ours_min, ours), (theirs_min, theirs) = first_pages[state][:2]
                ratio = theirs / ours if ours > 0 else float("inf")
                mark = ""
                if ratio < 2.0:
                    mark = "  below 2x"
                    failed = True
                print(f"{name:8s} {what:36s} {ours:8.1f}ms {theirs:8.1f}ms {ratio:6.1f}x{mark}")
                line = f"{'':8s} {'  min / median':36s} ours {ours_min:.1f} / {ours:.1f} ms, mutool {theirs_min:.1f} / {theirs:.1f} ms"
                if baseline:
                    old_min, old_median = first_pages[state][2]
                    line += f", baseline {old_min:.1f} / {old_median:.1f} ms"
                print(line)
            if options.first_page_only:
                continue
            # The two take turns run by run, as the first page's do.
            whole_book = [
                [reader, "all-pages", folder],
                [mutool, "run", count_script, epub],
            ]
            times, outputs = in_turns(whole_book, options.runs, fresh_layout=[[], [epub]])
            ours_all, theirs_laid_out = (statistics.median(t) for t in times)
            counted = outputs[0]
            pages = counted.split()[2] if len(counted.split()) > 2 else "?"
            their_pages = outputs[1].strip() or "?"
            ratio = theirs_laid_out / ours_all if ours_all > 0 else float("inf")
            mark = ""
            if ratio < 2.0:
                mark = "  below 2x"
                failed = True
            print(f"{name:8s} {'whole book laid out, pages counted':36s} {ours_all:8.1f}ms {theirs_laid_out:8.1f}ms "
                  f"{ratio:6.1f}x{mark}")
            print(f"{'':8s} {'  pages':36s} ours {pages}, mutool {their_pages}")
            print(f"{'':8s} {'  ours, its last run':36s} {counted.strip()}")
    finally:
        for megabytes, _ in sizes:
            forget_layout([os.path.join(work, f"book-{megabytes}.epub")])
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
