"""The work of clang-check.sh: clang -fsyntax-only over the build's compile commands."""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import time

build = sys.argv[1]
stamp = os.path.join(build, "clang-check.stamp")
started = time.time()
since = os.path.getmtime(stamp) if os.path.exists(stamp) else 0.0
with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)


def clang_command(entry):
    words = shlex.split(entry["command"])
    if os.path.basename(words[0]) == "ccache":
        words = words[1:]
    out = None
    args = []
    skip = False
    for i, w in enumerate(words[1:], 1):
        if skip:
            skip = False
            continue
        if w == "-o":
            out = words[i + 1]
            skip = True
            continue
        if w == "-c":
            continue
        args.append(w)
    compiler = "clang" if entry["file"].endswith(".c") else "clang++"
    obj = os.path.join(entry["directory"], out) if out else None
    return [compiler, "-fsyntax-only", "-w", "-Wno-unknown-warning-option"] + args, obj


# What the fuzz build compiles: the libraries and the fuzz targets (the other tests and the benchmarks are
# never built with clang, and parsing them too would double the check's cost on a small machine).
root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
wanted = (os.path.join(root, "src") + os.sep, os.path.join(root, "tests", "fuzz") + os.sep)
work = []
for entry in entries:
    if not os.path.abspath(os.path.join(entry["directory"], entry["file"])).startswith(wanted):
        continue
    command, obj = clang_command(entry)
    if obj and since and os.path.exists(obj) and os.path.getmtime(obj) <= since:
        continue
    work.append((entry, command))


def check(item):
    entry, command = item
    r = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], r.returncode, r.stderr


jobs = int(os.environ.get("REKTA_CLANG_CHECK_JOBS", min(8, os.cpu_count() or 1)))
failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for name, rc, err in pool.map(check, work):
        if rc != 0:
            failed += 1
            sys.stderr.write(err)
print(f"clang-check: {len(work)} of {len(entries)} units parsed, {failed} refused", file=sys.stderr)
if failed:
    sys.exit(1)
with open(stamp, "w"):
    pass
os.utime(stamp, (started, started))
