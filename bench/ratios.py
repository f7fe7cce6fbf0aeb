#!/usr/bin/env python3
"""Turns Google Benchmark JSON (from --benchmark_out=FILE --benchmark_out_format=json,
ideally with --benchmark_repetitions=N) into a table of medians and the ratios we watch."""
import json
import re
import statistics
import sys
from collections import defaultdict


UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run_name(b):
    """The benchmark's name without a fixed iteration count, so curves and limits find it."""
    name = b["run_name"] if "run_name" in b else b["name"]
    return re.sub(r"/iterations:\d+", "", name)


def spread(doc):
    """Median, min and max (ns) of every benchmark's repetitions."""
    times = defaultdict(list)
    for b in doc["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        times[run_name(b)].append(b["real_time"] * UNIT_NS.get(b.get("time_unit", "ns"), 1.0))
    return {k: (statistics.median(v), min(v), max(v)) for k, v in times.items()}


def medians(doc):
    times = defaultdict(list)
    counters = {}
    for b in doc["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = run_name(b)
        times[name].append(b["real_time"] * UNIT_NS.get(b.get("time_unit", "ns"), 1.0))
        for key in COUNTERS:
            if key in b:
                counters.setdefault((name, key), []).append(b[key])
    return {k: statistics.median(v) for k, v in times.items()}, {
        k: statistics.median(v) for k, v in counters.items()}


# Counters that must be zero, with the unit they count per.
COUNTERS = {"allocs_per_frame": "frame", "allocs_per_block": "audio block", "allocs_per_object": "object",
            "times_real_time": "run", "times_real_time_cpu": "run", "cpu_ms": "run"}
# Counters allowed above zero, with their limit ("min": the counter must reach it).
COUNTER_LIMITS = {"allocs_per_object": 1.0}
COUNTER_MINIMA = {"times_real_time": 3000.0, "times_real_time_cpu": 3000.0}
# Counters only shown.
COUNTER_INFO = {"cpu_ms"}
# Benchmarks whose counters are only shown: the autoplay that also writes its mix to a file
# decodes and mixes every sound, which the goal does not ask of a headless run.
INFO_ONLY = {"BM_ProcessAutoplayHeard/manual_time"}
# Labels of counters whose name does not say what they are.
COUNTER_LABELS = {"times_real_time": "x real time (wall)", "times_real_time_cpu": "x real time (its CPU time)",
                  "cpu_ms": "CPU ms"}

# Time limits of single benchmarks: (name, limit in ms).
LIMITS_MS = [
    ("BM_GrowthLevelSwitch/1000", 2.0),
    ("BM_ProcessFirstFrame/manual_time", 5.0),
]
# Curves over the level count that must grow at most linearly: each step's time ratio may not
# exceed the ratio of the level counts (with 25 % for noise).
GROWTH = ["BM_GrowthStartup", "BM_GrowthGridBuild", "BM_GrowthLevelSwitch", "BM_GrowthSteadyFrame"]
GROWTH_ARGS = [10, 100, 1000]

RATIOS = [
    # (label, numerator, denominator, target, "max" means ratio must be <= target)
    ("raise/1 vs plain loop", "BM_RaiseMulticast/1", "BM_RaisePlainLoop/1", None, None),
    ("raise/8 vs plain loop", "BM_RaiseMulticast/8", "BM_RaisePlainLoop/8", 1.3, "max"),
    ("raise/64 vs plain loop", "BM_RaiseMulticast/64", "BM_RaisePlainLoop/64", None, None),
    ("signals2/8 vs raise/8", "BM_RaiseBoostSignals2/8", "BM_RaiseMulticast/8", 3.0, "min"),
    ("sigc++/8 vs raise/8", "BM_RaiseSigc/8", "BM_RaiseMulticast/8", 1.5, "min"),
    ("update phase vs plain virtual", "BM_UpdatePhase", "BM_UpdatePlainVirtual", 1.25, "max"),
    ("next-frame routines vs plain virtual", "BM_RoutinesNextFrame", "BM_UpdatePlainVirtual", 2.0, "max"),
    ("sleeping routines vs next-frame", "BM_RoutinesSleeping", "BM_RoutinesNextFrame", 0.1, "max"),
    ("mix 32 sources vs plain sum", "BM_MixSources/32", "BM_PlainSum/32", 3.0, "max"),
    ("mix 32 resampled vs plain sum", "BM_MixSourcesResampled/32", "BM_PlainSum/32", None, None),
    ("audio thread 32 sources vs plain sum", "BM_AudioThreadRender/32/manual_time", "BM_PlainSum/32", 3.0, "max"),
    ("game audio block vs plain sum", "BM_GameAudioMixBlock/manual_time", "BM_GameAudioPlainSum", 3.0, "max"),
    ("game audio frame vs plain sum", "BM_GameAudioFrame/manual_time", "BM_GameAudioPlainSum", None, None),
    ("instantiate template vs by hand", "BM_InstantiateTemplate", "BM_InstantiateByHand", 2.5, "max"),
    ("destroy template copy vs by hand", "BM_DestroyTemplateCopy", "BM_DestroyByHand", 2.0, "max"),
    ("template parse+build vs json parse", "BM_TemplateParseAndBuild", "BM_JsonParse", 1.3, "max"),
    ("action list frames vs hand loop", "BM_ActionListFrames", "BM_ActionListHandLoop", 1.5, "max"),
    ("action list frames vs bare loop", "BM_ActionListFrames", "BM_ActionListPlainLoop", None, None),
    # The raise is timed with the frame that runs the Executes; the frame alone is shown too.
    ("reaction raise+frame vs plain loop", "BM_ReactionRaise", "BM_ReactionPlainLoop", 2.0, "max"),
    ("reaction frame alone vs plain loop", "BM_ReactionFrameOnly", "BM_ReactionPlainLoop", None, None),
    ("motion reactions vs plain animator", "BM_MotionReactionsFrame", "BM_PlainAnimatorFrame", None, None),
]


def main():
    with open(sys.argv[1]) as f:
        doc = json.load(f)
    med, counters = medians(doc)
    ranges = spread(doc)
    print(f"{'benchmark':44} {'median ns':>14} {'min ns':>14} {'max ns':>14}")
    for name in sorted(med):
        _, lo, hi = ranges[name]
        print(f"{name:44} {med[name]:14.1f} {lo:14.1f} {hi:14.1f}")
    print()
    print(f"{'ratio':40} {'value':>8} {'target':>10}  ok")
    for label, num, den, target, kind in RATIOS:
        if num not in med or den not in med:
            continue
        r = med[num] / med[den]
        if target is None:
            print(f"{label:40} {r:8.3f} {'':>10}")
            continue
        ok = r <= target if kind == "max" else r >= target
        sign = "<=" if kind == "max" else ">="
        print(f"{label:40} {r:8.3f} {sign + str(target):>10}  {'yes' if ok else 'NO'}")
    for (name, key), v in counters.items():
        label = f"{name} {COUNTER_LABELS.get(key, 'allocations/' + COUNTERS[key])}"
        if key in COUNTER_INFO or name in INFO_ONLY:
            print(f"{label:40} {v:8.3f}")
            continue
        if key in COUNTER_MINIMA:
            low = COUNTER_MINIMA[key]
            print(f"{label:40} {v:8.1f} {'>=' + format(low, 'g'):>10}  {'yes' if v >= low else 'NO'}")
            continue
        limit = COUNTER_LIMITS.get(key, 0)
        target = "==0" if limit == 0 else f"<={limit:g}"
        print(f"{label:40} {v:8.3f} {target:>10}  {'yes' if v <= limit else 'NO'}")
    for name, limit in LIMITS_MS:
        if name not in med:
            continue
        ms = med[name] / 1e6
        print(f"{name + ' ms':40} {ms:8.3f} {'<=' + format(limit, 'g'):>10}  {'yes' if ms <= limit else 'NO'}")
    for curve in GROWTH:
        points = [med.get(f"{curve}/{n}") for n in GROWTH_ARGS]
        if any(p is None for p in points):
            continue
        print(f"{curve + ' ms at ' + '/'.join(map(str, GROWTH_ARGS)):40} "
              + " ".join(f"{p / 1e6:.3f}" for p in points))
        for (n0, p0), (n1, p1) in zip(zip(GROWTH_ARGS, points), zip(GROWTH_ARGS[1:], points[1:])):
            r = p1 / p0
            limit = 1.25 * n1 / n0
            print(f"{'  ' + curve + f' {n1} vs {n0}':40} {r:8.2f} {'<=' + format(limit, 'g'):>10}  "
                  f"{'yes' if r <= limit else 'NO'}")


if __name__ == "__main__":
    main()
