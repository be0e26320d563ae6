#!/usr/bin/env python3
"""Names every function defined `inline` in a source file and called from another file.

An inline function is emitted only in the files that define it, so another file's call has
nothing to link to. The unity batches hide this (caller and definer may share a batch) and
`make compile-alone` compiles syntax only, so a plain build file by file was the first to fail,
at its first link. This reads the sources only and takes about a second for the tree.

    check-inline-definitions.py [ROOT]

Exits 1 when such a definition exists, naming the definition and the files that call it.
"""

import os
import re
import sys

SOURCE_DIRS = ["LectoroSDKWithReader", "companion", "platform", "examples", "tests", "bench", "fuzz"]
# A definition at the start of a line: attributes, then `inline` among the specifiers, then the
# return type and a (possibly qualified) name, then its parameter list.
DEFINITION = re.compile(
    r"^[ \t]*(?:\[\[[^\]]*\]\][ \t]*)*(?:(?:static|constexpr|extern)[ \t]+)*inline\b"
    r"[^;{}()]*?\b((?:[A-Za-z_]\w*::)*~?([A-Za-z_]\w*))[ \t]*\(",
    re.MULTILINE,
)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)


def sources(root):
    for top in SOURCE_DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".cpp", ".cc", ".h", ".hpp")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        yield os.path.relpath(path, root), COMMENT.sub("", f.read())


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    texts = dict(sources(root))
    faults = []
    for path, text in texts.items():
        if not path.endswith((".cpp", ".cc")):
            continue
        for match in DEFINITION.finditer(text):
            qualified, name = match.group(1), match.group(2)
            # Only a function another file can name: a member or one declared in a header.
            declared = "::" in qualified or any(
                p.endswith((".h", ".hpp")) and re.search(rf"\b{re.escape(name)}\s*\(", t)
                for p, t in texts.items())
            if not declared:
                continue
            call = re.compile(rf"\b{re.escape(name)}\s*\(")
            callers = [p for p, t in texts.items()
                       if p != path and p.endswith((".cpp", ".cc")) and call.search(t)]
            if callers:
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"{path}:{line}: {qualified} is defined inline here and called from "
                              + ", ".join(sorted(callers)[:5])
                              + ": a build file by file cannot link it; define it in a header they share")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
