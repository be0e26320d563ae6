#!/usr/bin/env python3
"""A solver system with its required equalities between two variables folded away, to weigh what
keeping such an equality as an alias (one variable standing for the other, with the offset)
instead of a row would save, before the solver is taught it.

Reads a system in `bench_solver_systems dump` text and writes the same system where each
required `x - y + c == 0` (two terms of coefficients 1 and -1) is taken out and x is written as
y - c in every other relation. With --fresh, only where a solver adding the relations in their
order could (one of the two variables named by no relation before it; the other way round when
that is the one): what the solver's aliases reach. The relations keep their order. Feed the
result back with
`bench_solver_systems count file:<out>` (or `run … file:<out>`):

    build/release/bench/bench_solver_systems dump aligned-grid-250-shuffled > /tmp/a.txt
    bench/alias_equalities.py /tmp/a.txt /tmp/a-aliased.txt
    valgrind --tool=callgrind --collect-atstart=no \\
        build/release/bench/bench_solver_systems count file:/tmp/a-aliased.txt

The optimum is the same system's (the equality holds by construction); where many points share
it, the one reached may differ. What this cannot show is what the solver would pay to undo an
alias when its equality is removed or its constant moved.
"""

import argparse


def read(path):
    head, relations, tail = [], [], []
    with open(path) as text:
        for line in text:
            words = line.split()
            if not words:
                continue
            if words[0] == "relation":
                count = int(words[4])
                terms = [(int(words[5 + 2 * i]), float(words[6 + 2 * i])) for i in range(count)]
                relations.append((words[1], words[2], float(words[3]), terms))
            elif words[0] == "variables":
                head.append(line.rstrip("\n"))
            else:
                tail.append(line.rstrip("\n"))
    return head, relations, tail


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("system")
    parser.add_argument("out")
    parser.add_argument("--fresh", action="store_true",
                        help="alias only a variable no relation before the equality named")
    args = parser.parse_args()
    head, relations, tail = read(args.system)

    # variable -> (the variable it stands for, offset): x = target + offset.
    alias = {}

    def resolve(variable):
        offset = 0.0
        while variable in alias:
            variable, step = alias[variable]
            offset += step
        return variable, offset

    named = set()
    for line in tail:
        if line.startswith("edited"):
            named.add(int(line.split()[1]))
    kept = []
    for op, priority, constant, terms in relations:
        if op == "==" and float(priority) >= 1000 and len(terms) == 2 and sorted(c for _, c in terms) == [-1.0, 1.0]:
            x = next(v for v, c in terms if c == 1.0)
            y = next(v for v, c in terms if c == -1.0)
            (rx, ox), (ry, oy) = resolve(x), resolve(y)
            if rx != ry and (not args.fresh or rx not in named):
                # x - y + constant = 0, x = rx + ox, y = ry + oy: rx = ry + oy - ox - constant.
                alias[rx] = (ry, oy - ox - constant)
                continue
            if rx != ry and ry not in named:
                alias[ry] = (rx, ox - oy + constant)
                continue
        for variable, _ in terms:
            named.add(resolve(variable)[0])
        kept.append((op, priority, constant, terms))

    lines = list(head)
    for op, priority, constant, terms in kept:
        merged = {}
        for variable, coefficient in terms:
            target, offset = resolve(variable)
            merged[target] = merged.get(target, 0.0) + coefficient
            constant += coefficient * offset
        written = [(v, c) for v, c in merged.items() if c != 0]
        lines.append("relation %s %s %.17g %d %s" % (op, priority, constant, len(written),
                                                     " ".join("%d %.17g" % term for term in written)))
    lines += tail
    with open(args.out, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
