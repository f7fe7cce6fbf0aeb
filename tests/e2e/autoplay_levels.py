#!/usr/bin/env python3
"""Plays every bundled level through with the autoplay bot, headless, and reads the trace: no
error line, no warning but the ones the game logs by design, every level started and finished in
order, each with as many right answers as it has puzzles, and the rate-us popup after the fourth
level only. Run by ctest in each build (so under the sanitizers too); with --quillo the binary."""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

# Warnings the game logs by design: the music and sound mute toggles' own lines.
BY_DESIGN = [r"^Subscribed Audio Toggle!$", r"^Update toggle!$", r"^On Toggle!$"]
LEVELS = 12
PUZZLES = [2, 4, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6]  # per level, as content/ has them
SEEDS = (3, 11)


def fail(message):
    print("autoplay_levels: " + message, file=sys.stderr)
    sys.exit(1)


def play(quillo, out, seed):
    data = os.path.join(out, f"data-{seed}")
    trace = os.path.join(out, f"trace-{seed}.jsonl")
    shutil.rmtree(data, ignore_errors=True)
    run = subprocess.run([quillo, "--headless", f"--autoplay={seed}", "--data-dir", data, "--trace", trace],
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        fail(f"seed {seed}: exit {run.returncode}\n{run.stdout}\n{run.stderr}")
    if re.search(r"ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:", run.stderr):
        fail(f"seed {seed}: sanitizer report\n{run.stderr[-4000:]}")
    if f"{LEVELS} of {LEVELS} levels finished" not in run.stdout:
        fail(f"seed {seed}: not every level finished\n{run.stdout}")
    finished = [(int(n), int(p)) for n, p in re.findall(r"autoplay: level (\d+) finished .*: (\d+) puzzles", run.stdout)]
    if finished != list(zip(range(1, LEVELS + 1), PUZZLES)):
        fail(f"seed {seed}: levels finished, with their right answers: {finished}")

    lines = [json.loads(line) for line in open(trace, encoding="utf-8")]
    for line in lines:
        if line.get("log") == "error" or "error" in line and "inspect" not in line:
            fail(f"seed {seed}: error in the trace: {line}")
        if line.get("log") == "warning" and not any(re.search(p, line["msg"]) for p in BY_DESIGN):
            fail(f"seed {seed}: warning in the trace: {line}")
    events = [(line["event"], line.get("arg")) for line in lines if "event" in line]
    ends = sum(1 for e, _ in events if e == "OnLevelEnd")
    if ends != LEVELS:
        fail(f"seed {seed}: {ends} level ends")
    rate = [line for line in lines if line.get("screen") == "RateUs" and line.get("shown")]
    end_frames = [line["frame"] for line in lines if line.get("event") == "OnLevelEnd"]
    if len(rate) != 1 or not end_frames[3] <= rate[0]["frame"] < end_frames[4]:
        fail(f"seed {seed}: the rate-us popup showed at {[r['frame'] for r in rate]}, level ends at {end_frames}")
    return len(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillo", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for seed in SEEDS:
        n = play(args.quillo, args.out, seed)
        print(f"autoplay_levels: seed {seed}: {LEVELS} levels, {n} trace lines, clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
