#!/usr/bin/env python3
"""Soak: seeded sessions of random play through the command line, checked from the trace.

Each session presses random buttons of the gameplay scene at random times, changes the
rewarded readiness, decides ads, and runs with a random SDK configuration (ad outcomes,
delays and the mediation's seed). Its trace and inspect lines must show: coins within
0..2^31-1 and the same in memory (the coin label) and in the store, at most one interstitial
pending at a time, an exit code of 0 with no sanitizer report, and at the end (after a way
home: wait, close what is open) the main menu or a puzzle on screen.

  soak.py --quillo build/app/quillo [--sessions 100] [--seed 1] [--jobs N]
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAX_COINS = 2**31 - 1
COIN_LABEL = "UI/Coins/Label"


def buttons(content):
    """Paths of every Button and Toggle in the content's scenes."""
    found = []
    for scene in ("Scenes/Gameplay.json", "Scenes/Loader.json"):
        with open(os.path.join(content, scene)) as f:
            doc = json.load(f)

        def walk(obj, prefix):
            name = obj.get("name") or obj.get("template", "?").split("/")[-1]
            path = prefix + "/" + name if prefix else name
            if any(c.get("type") in ("Button", "Toggle") for c in obj.get("components", [])):
                found.append(path)
            for child in obj.get("children", []):
                walk(child, path)

        for obj in doc.get("objects", []):
            walk(obj, "")
    return found


def quote(word):
    if word and not any(c in word for c in ' \t"\\') and not word.startswith("#"):
        return word
    return '"' + word.replace("\\", "\\\\").replace('"', '\\"') + '"'


def make_session(rng, paths):
    """An SDK config, a script and the time the way home begins."""
    sdk = {
        "rewardedOutcome": rng.choice(["watched", "skipped"]),
        "rewardedReadiness": rng.choice(["always", "never", {"fillRate": round(rng.random(), 2), "seed": rng.randrange(1000)}]),
        "interstitialDelay": rng.choice([0, 0.25, 0.5, 2]),
        "rewardedDelay": rng.choice([0, 0.5, 1, 3]),
    }
    if rng.random() < 0.5:
        # The mediation stand-in's own draw of networks and revenue.
        sdk["mediation"] = {"seed": rng.randrange(2**32)}
    lines, t = [], 0.5
    # Play first, so most sessions reach the puzzles, restarts and continues.
    lines.append("%.4f press UI/MainMenu/Play" % t)
    for _ in range(rng.randrange(40, 120)):
        t += rng.choice([0.05, 0.25, 0.5, 1, 2, 4])
        roll = rng.random()
        if roll < 0.75:
            lines.append("%.4f press %s" % (t, quote(rng.choice(paths))))
        elif roll < 0.82:
            lines.append("%.4f rewarded %s" % (t, rng.choice(["always", "never", "0.5", "0.1"])))
        elif roll < 0.9:
            lines.append("%.4f ad %s" % (t, rng.choice(["watch", "skip", "close"])))
        else:
            lines.append("%.4f inspect-setting MoneyMoney" % t)
            lines.append("%.4f inspect-ui %s" % (t, COIN_LABEL))
    # The way home: ads close, the countdown runs out, open panels close.
    home = t + 12
    for i, path in enumerate(["UI/Settings/Panel/Close", "UI/RateUs/Panel/Close", "UI/LevelSelect/Back", "UI/EndOfLevel/Menu"]):
        lines.append("%.4f press %s" % (home + 0.5 * i, path))
    end = home + 12
    lines.append("%.4f inspect-setting MoneyMoney" % end)
    lines.append("%.4f inspect-ui %s" % (end, COIN_LABEL))
    return sdk, "\n".join(lines) + "\n", end


def check(trace_lines, code, stderr):
    problems = []
    if code != 0:
        problems.append("exit code %d: %s" % (code, stderr.strip().splitlines()[-1:] or ""))
    if "runtime error" in stderr or "Sanitizer" in stderr:
        problems.append("sanitizer report: " + stderr.strip()[:300])
    pending = set()
    shown = set()
    store_coins = None
    for raw in trace_lines:
        try:
            j = json.loads(raw)
        except ValueError:
            problems.append("trace line is not JSON: " + raw[:80])
            continue
        if j.get("sdk") == "ShowInterstitial":
            if "callback" in j:
                pending.discard(j.get("request"))
            else:
                if pending:
                    problems.append("t=%s: an interstitial asked while another is up" % j.get("t"))
                pending.add(j.get("request"))
        elif "screen" in j and "shown" in j:
            (shown.add if j["shown"] else shown.discard)(j["screen"])
        elif j.get("inspect") == "setting":
            store_coins = j.get("value") or 0
            if not isinstance(store_coins, int) or not 0 <= store_coins <= MAX_COINS:
                problems.append("t=%s: coins %r outside 0..2^31-1" % (j.get("t"), store_coins))
        elif j.get("inspect") == "ui" and j.get("path") == COIN_LABEL and "text" in j:
            digits = re.sub(r"[^0-9-]", "", j["text"])
            if store_coins is not None and digits != str(store_coins):
                problems.append("t=%s: the coin label shows %r, the store holds %s" % (j.get("t"), j["text"], store_coins))
    if pending:
        problems.append("an interstitial never closed")
    if not shown & {"MainMenu", "Gameplay"}:
        problems.append("stuck: at the end the screens shown are %s" % sorted(shown))
    return problems


def run_session(args, paths, index):
    rng = random.Random(args.seed * 1000003 + index)
    sdk, script, _ = make_session(rng, paths)
    with tempfile.TemporaryDirectory(prefix="quillo-soak-") as tmp:
        with open(os.path.join(tmp, "sdk.json"), "w") as f:
            json.dump(sdk, f)
        with open(os.path.join(tmp, "script.txt"), "w") as f:
            f.write(script)
        trace = os.path.join(tmp, "trace.jsonl")
        cmd = [args.quillo, "--headless", "--data-dir", os.path.join(tmp, "data"), "--sdk", os.path.join(tmp, "sdk.json"),
               "--input", os.path.join(tmp, "script.txt"), "--trace", trace]
        if rng.random() < 0.3:
            cmd += ["--setting", "MoneyMoney=%d" % rng.choice([0, 199, 200, 5000, MAX_COINS - 100, MAX_COINS])]
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
        lines = open(trace).read().splitlines() if os.path.exists(trace) else []
        problems = check(lines, p.returncode, p.stderr)
        if problems and args.keep:
            keep = os.path.join(args.keep, "session-%d" % index)
            os.makedirs(keep, exist_ok=True)
            for name in ("sdk.json", "script.txt", "trace.jsonl"):
                if os.path.exists(os.path.join(tmp, name)):
                    with open(os.path.join(tmp, name)) as src, open(os.path.join(keep, name), "w") as dst:
                        dst.write(src.read())
        return index, problems, len(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--quillo", required=True)
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    ap.add_argument("--sessions", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep", help="folder to keep the files of failed sessions in")
    args = ap.parse_args()
    paths = buttons(args.content)
    failed = 0
    traced = 0
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for index, problems, lines in pool.map(lambda i: run_session(args, paths, i), range(args.sessions)):
            traced += lines
            if problems:
                failed += 1
                print("session %d (seed %d):" % (index, args.seed))
                for p in problems[:5]:
                    print("  " + p)
    print("soak: %d sessions, %d buttons, %d trace lines, %d failed" % (args.sessions, len(paths), traced, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
