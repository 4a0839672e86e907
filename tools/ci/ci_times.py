#!/usr/bin/env python3
"""Turns the output of tools/ci/time-run.sh into tables.

ci_times.py RUN_LOG START END   the phases of test.sh, from its step trace (lines "+ @<time>@ <command>")
ci_times.py --units CCACHE_LOG  every compiled unit with its time, slowest first, and totals by kind
ci_times.py --cpu CPU_LOG       the same from the processor times tools/ci/cpu-time.sh logs
"""
import collections
import datetime
import re
import sys

# The first matching pattern names the phase a traced step starts; other steps stay in the phase
# before them.
PHASES = [
    ("dependencies", re.compile(r"setup-deps\.sh")),
    ("configure", re.compile(r"^cmake -S \. -B build-test")),
    ("build", re.compile(r"^cmake --build build-test")),
    ("tests", re.compile(r"^ctest .*(?!-L 'unit\|fuzz')")),
    ("sanitized configure", re.compile(r"^cmake -S \. -B build-asan")),
    ("sanitized build", re.compile(r"^cmake --build build-asan")),
]
TRACE = re.compile(r"^(\++) @([0-9.]+)@ (.*)$")


def fmt(seconds):
    return "%d min %02d s" % (int(seconds) // 60, int(round(seconds)) % 60) if seconds >= 60 else "%.0f s" % seconds


def phases(log, start, end):
    marks = []
    in_asan = False
    for line in open(log, errors="replace"):
        m = TRACE.match(line)
        if not m:
            continue
        when, cmd = float(m.group(2)), m.group(3)
        if "build-asan" in cmd:
            in_asan = True
        name = None
        for phase, pattern in PHASES:
            if pattern.search(cmd):
                name = phase
                break
        if name == "tests" and in_asan:
            name = "sanitized tests"
        if name and (not marks or marks[-1][0] != name):
            marks.append((name, when))
    totals = collections.OrderedDict()
    for i, (name, when) in enumerate(marks):
        stop = marks[i + 1][1] if i + 1 < len(marks) else end
        first = start if i == 0 else when
        totals[name] = totals.get(name, 0.0) + stop - first
    print("| phase | time |")
    print("| --- | --- |")
    for name, seconds in totals.items():
        print("| %s | %s |" % (name, fmt(seconds)))
    print("| **total** | **%s** |" % fmt(end - start))


STAMP = re.compile(r"^\[(\S+)\s+(\d+)\s*\] (.*)$")


def units(log):
    began, source, which = {}, {}, {}
    done = []
    for line in open(log, errors="replace"):
        m = STAMP.match(line)
        if not m:
            continue
        when = datetime.datetime.fromisoformat(m.group(1)).timestamp()
        pid, text = m.group(2), m.group(3)
        if text.startswith("=== CCACHE") and "STARTED" in text:
            began[pid] = when
            source.pop(pid, None)
        elif text.startswith("Command line:"):
            args = text.split()
            src = next((a for a in reversed(args) if a.endswith((".cpp", ".c", ".cxx", ".hxx"))), None)
            out = args[args.index("-o") + 1] if "-o" in args else ""
            source[pid] = src or out
            which[pid] = "asan" if "build-asan" in text else "test"
        elif text.startswith("Result:") and pid in began and pid in source:
            result = text.split()[1]
            if result in ("cache_miss", "cache_hit", "direct_cache_hit", "preprocessed_cache_hit",
                          "uncacheable", "could_not_use_precompiled_header"):
                done.append((when - began.pop(pid), which[pid], source[pid], result))
    done.sort(reverse=True)
    by_kind = collections.defaultdict(lambda: [0, 0.0])
    for seconds, build, src, _ in done:
        kind = "test" if "/tests/" in src else "pch" if "cmake_pch" in src else "code"
        by_kind[(build, kind)][0] += 1
        by_kind[(build, kind)][1] += seconds
    print("| pass | units | count | compile time (sum over both cores) |")
    print("| --- | --- | --- | --- |")
    for (build, kind), (count, seconds) in sorted(by_kind.items()):
        print("| %s | %s | %d | %s |" % (build, kind, count, fmt(seconds)))
    print()
    print("| seconds | pass | unit | result |")
    print("| --- | --- | --- | --- |")
    for seconds, build, src, result in done:
        src = re.sub(r"^.*?/src/", "", src)
        print("| %.1f | %s | %s | %s |" % (seconds, build, src, result))


def unit_kind(path):
    if "cmake_pch" in path:
        return "pch"
    if "/Unity/" in path and "tests/" not in path:
        return "code (unity)"
    if path.startswith("tests/") or "/tests/" in path:
        return "fuzz" if "fuzz" in path else "test"
    return "code"


def cpu(log):
    done = []
    for line in open(log, errors="replace"):
        parts = line.split(None, 3)
        if len(parts) != 4:
            continue  # "Command exited with non-zero status" and the like
        try:
            seconds = float(parts[0]) + float(parts[1])
        except ValueError:
            continue
        done.append((seconds, parts[3].strip()))
    done.sort(reverse=True)
    by_kind = collections.defaultdict(lambda: [0, 0.0])
    for seconds, out in done:
        by_kind[unit_kind(out)][0] += 1
        by_kind[unit_kind(out)][1] += seconds
    print("| units | count | processor time | per unit |")
    print("| --- | --- | --- | --- |")
    for kind, (count, seconds) in sorted(by_kind.items()):
        print("| %s | %d | %s | %.1f s |" % (kind, count, fmt(seconds), seconds / count))
    print()
    print("| seconds | unit |")
    print("| --- | --- |")
    for seconds, out in done:
        print("| %.1f | %s |" % (seconds, out))


if __name__ == "__main__":
    if sys.argv[1] == "--units":
        units(sys.argv[2])
    elif sys.argv[1] == "--cpu":
        cpu(sys.argv[2])
    else:
        phases(sys.argv[1], float(sys.argv[2]), float(sys.argv[3]))
