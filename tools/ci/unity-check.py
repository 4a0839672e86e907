#!/usr/bin/env python3
"""Checks that the test sources of each test program can share one translation unit.

The sanitized pass compiles each test program as unity sources, a batch of its test sources at a
time, and the batches shift whenever a test file comes or goes. This compiles every program's test
sources as one unit (syntax only, so it takes about a minute), which finds each pair of file-local
names that some batching would merge, not just today's:

    tools/ci/unity-check.py BUILD_DIR [PROGRAM...]

BUILD_DIR is a configured build (the sanitized one, build-asan, or any other) whose generated
headers exist. Exit status 1 when a program does not compile as one unit; its errors name the two
definitions. Rename one of them, or list the file in test_unity_alone (tests/CMakeLists.txt).
"""
import collections
import json
import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def programs(tests_dir):
    found = collections.defaultdict(list)
    for root, _, files in os.walk(tests_dir):
        for name in files:
            if not name.endswith("Test.cpp"):
                continue
            path = os.path.join(root, name)
            parts = os.path.relpath(path, tests_dir).split(os.sep)
            group = parts[0]
            if group in ("engine", "game") and len(parts) > 2:
                group += "_" + parts[1]
            found[group].append(path)
    return {group: sorted(paths) for group, paths in found.items()}


def test_command(build_dir):
    """A test source's compile command, without its precompiled header and output."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    for entry in entries:
        if "tests/CMakeFiles/test_" in entry["command"]:
            args = shlex.split(entry["command"])
            break
    else:
        sys.exit("no test program in " + build_dir)
    kept = []
    skip = 0
    for i, arg in enumerate(args):
        if skip:
            skip -= 1
        elif arg == "-Xclang" and i + 1 < len(args) and args[i + 1] in ("-include-pch", "-include"):
            skip = 3
        elif arg in ("-include", "-o", "-c"):
            skip = 1
        elif arg.startswith("-Winvalid-pch") or arg.startswith("-fpch"):
            pass
        else:
            kept.append(arg)
    # Unused file-local helpers are no fault here; each file compiles alone in the first pass.
    return kept + ["-fsyntax-only", "-w"]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build_dir = os.path.abspath(sys.argv[1])
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = programs(os.path.join(root, "tests"))
    wanted = sys.argv[2:] or sorted(g for g in found if g != "tools")
    command = test_command(build_dir)
    scratch = tempfile.mkdtemp(prefix="unity-check-")

    def check(group):
        unit = os.path.join(scratch, group + ".cpp")
        with open(unit, "w") as f:
            f.writelines('#include "%s"\n' % path for path in found[group])
        run = subprocess.run(command + [unit], cwd=build_dir, capture_output=True, text=True)
        return group, run.returncode, run.stderr

    failed = 0
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for group, code, errors in pool.map(check, wanted):
            print("%-20s %s" % (group, "ok" if code == 0 else "CLASH"))
            if code:
                failed = 1
                print(errors)
    sys.exit(failed)


if __name__ == "__main__":
    main()
