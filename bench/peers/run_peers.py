#!/usr/bin/env python3
"""Runs the same workloads in Talvo, Lua 5.4 and Python 3 side by side and prints a table.

Each workload runs as a whole process several rounds; the table shows the median seconds minus
the median start-up of the same interpreter on an empty program, and Talvo's ratio to each peer.
Talvo sources are templates: @N@ stands for the round count.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ROUNDS = int(os.environ.get("PEERS_ROUNDS", "3"))

# (name, N, Talvo runner: "talvo" or "host")
WORKLOADS = [
    ("int_loop", 10_000_000, "talvo"),
    ("float_loop", 10_000_000, "talvo"),
    ("string_build", 100_000, "talvo"),
    ("string_build", 1_000_000, "talvo"),
    ("builtin_calls", 1_000_000, "talvo"),
    ("property_access", 1_000_000, "host"),
]


def find_binary(name):
    for build in ("build/bench/bin", "build/release/bin"):
        path = os.path.join(ROOT, build, name)
        if os.access(path, os.X_OK):
            return path
    return None


def run_once(cmd):
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed: {done.stderr.decode(errors='replace')[:200]}")
    return elapsed


def resident_mb(cmd):
    """The process's peak resident memory in MB."""
    child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss / 1024


def median_seconds(cmd):
    return statistics.median(run_once(cmd) for _ in range(ROUNDS))


def talvo_source(name, n, folder):
    with open(os.path.join(HERE, name + ".pas"), encoding="utf-8") as f:
        text = f.read().replace("@N@", str(n))
    path = os.path.join(folder, f"{name}_{n}.pas")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def main():
    talvo = find_binary("talvo")
    host = find_binary("talvo_bench_host")
    lua = shutil.which("lua5.4")
    # The system's Python 3 (the Debian package), not whichever one runs this script.
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else shutil.which("python3") or sys.executable
    with tempfile.TemporaryDirectory() as folder:
        empty_talvo = talvo_source("empty", 0, folder)
        start_up = {
            "talvo": median_seconds([talvo, empty_talvo]) if talvo else None,
            "host": median_seconds([host, empty_talvo]) if host else None,
            "lua": median_seconds([lua, os.path.join(HERE, "empty.lua")]) if lua else None,
            "python": median_seconds([python, os.path.join(HERE, "empty.py")]),
        }
        print(f"{'workload':<24}{'Talvo s':>10}{'Lua s':>10}{'Python s':>10}{'T/Lua':>8}{'T/Py':>8}")
        for name, n, runner in WORKLOADS:
            times = {}
            tool = talvo if runner == "talvo" else host
            if tool:
                src = talvo_source(name, n, folder)
                times["talvo"] = max(0.0, median_seconds([tool, src]) - start_up[runner])
            if lua:
                times["lua"] = max(0.0, median_seconds([lua, os.path.join(HERE, name + ".lua"), str(n)]) - start_up["lua"])
            times["python"] = max(0.0, median_seconds([python, os.path.join(HERE, name + ".py"), str(n)]) - start_up["python"])

            def cell(key):
                return f"{times[key]:10.3f}" if key in times else f"{'n/a':>10}"

            def ratio(key):
                if "talvo" in times and key in times and times[key] > 0:
                    return f"{times['talvo'] / times[key]:8.2f}"
                return f"{'n/a':>8}"

            print(f"{name + ' ' + format(n, ','):<24}{cell('talvo')}{cell('lua')}{cell('python')}{ratio('lua')}{ratio('python')}")
        if talvo:
            loop = talvo_source("int_loop", 10_000_000, folder)
            print(f"Talvo int_loop 10,000,000 peak resident memory: {resident_mb([talvo, loop]):.1f} MB")


if __name__ == "__main__":
    main()
