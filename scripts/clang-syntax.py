#!/usr/bin/env python3
"""Checks that clang accepts every source file of src/ and tools/.

The fuzz targets build with clang and the tests with GCC, and each accepts code the other
rejects. This takes the compile commands of a configured build (default build/asan), swaps
the compiler for clang++ and adds -fsyntax-only: nothing is built or written. Exits non-zero,
naming the files clang rejects, with clang's messages.
"""
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "asan")
commands_file = os.path.join(build, "compile_commands.json")
if not os.path.exists(commands_file):
    sys.exit(f"clang-syntax: no {commands_file} (configure the build first)")
if shutil.which("clang++") is None:
    sys.exit("clang-syntax: clang++ is not installed")


def clang_command(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    while args and os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out, skip = ["clang++"], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True  # the option's value follows
        elif a not in ("-c", "-MD", "-MMD") and not a.startswith("-fdiagnostics-color"):
            out.append(a)
    return out + ["-fsyntax-only"]


entries = [e for e in json.load(open(commands_file))
           if e["file"].startswith((os.path.join(root, "src") + os.sep, os.path.join(root, "tools") + os.sep))]


def check(entry):
    done = subprocess.run(clang_command(entry), cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], done.returncode, done.stderr


rejected = []
with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
    for path, code, messages in pool.map(check, entries):
        if code != 0:
            rejected.append(os.path.relpath(path, root))
            sys.stderr.write(messages)
if rejected:
    sys.exit("clang-syntax: clang rejects " + ", ".join(rejected))
print(f"clang-syntax: clang accepts all {len(entries)} files of src/ and tools/")
