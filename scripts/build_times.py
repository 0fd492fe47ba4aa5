#!/usr/bin/env python3
"""Where a build's compile time went, from ninja's own log of it.

Prints the slowest translation units and the total compile time per target
(library or program), summed over the units: these sums do not depend on how
many jobs ran at once or on what else the machine was doing, unlike the
build's wall-clock time. With a warm compiler cache a unit's time is the
cache's look-up, so the figures show where a cold build spends its time only
when the cache missed.

Only the steps of the last build count: entries already in BEFORE (a copy of
the log taken before the build, when given) are left out, so a build that
recompiled a few units reports those few.

Usage: build_times.py NAME BUILD_DIR [BEFORE] [--slowest N]
"""
import argparse
import collections
import os
import re
import sys

TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/(.*)$")
UNIT_SUFFIXES = (".o", ".obj")
SHOWN_TARGETS = 25


def entries(path):
    """The log's entries as (start ms, end ms, output, line), the latest per output."""
    latest = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            for line in log:
                if line.startswith("#"):
                    continue
                fields = line.rstrip("\n").split("\t")
                if len(fields) < 5:
                    continue
                latest[fields[3]] = (int(fields[0]), int(fields[1]), fields[3], line)
    except FileNotFoundError:
        pass
    return latest


def old_lines(path):
    if not path:
        return set()
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            return set(log)
    except FileNotFoundError:
        return set()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("name")
    parser.add_argument("build_dir")
    parser.add_argument("before", nargs="?")
    parser.add_argument("--slowest", type=int, default=20)
    args = parser.parse_args()

    seen = old_lines(args.before)
    units = []  # (seconds, target, source)
    per_target = collections.defaultdict(lambda: [0.0, 0])
    for start, end, output, line in entries(os.path.join(args.build_dir, ".ninja_log")).values():
        if line in seen or not output.endswith(UNIT_SUFFIXES):
            continue
        match = TARGET.search(output)
        if not match:
            continue
        target, source = match.group(1), match.group(2)
        source = re.sub(r"\.(o|obj)$", "", source)
        seconds = (end - start) / 1000.0
        units.append((seconds, target, source))
        per_target[target][0] += seconds
        per_target[target][1] += 1

    print(f"\ncompile time of the {args.name} build ({args.build_dir}/.ninja_log):", end=" ")
    if not units:
        print("nothing compiled")
        return 0
    total = sum(u[0] for u in units)
    print(f"{len(units)} units, {total:.0f} s summed over the units")

    print(f"{args.slowest} slowest units:")
    for seconds, target, source in sorted(units, reverse=True)[:args.slowest]:
        print(f"{seconds:8.1f}  {target}: {source}")

    print("per target (s summed, units):")
    ranked = sorted(per_target.items(), key=lambda item: -item[1][0])
    for target, (seconds, count) in ranked[:SHOWN_TARGETS]:
        print(f"{seconds:8.0f} {count:5d}  {target}")
    rest = ranked[SHOWN_TARGETS:]
    if rest:
        seconds = sum(r[1][0] for r in rest)
        count = sum(r[1][1] for r in rest)
        print(f"{seconds:8.0f} {count:5d}  ({len(rest)} other targets)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
