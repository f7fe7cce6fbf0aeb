#!/usr/bin/env python3
"""The designers' timeline page, drawn by a real browser.

Plays the bundled game headless with the autoplay bot (reactions traced), draws the first level's
timeline with `quillo-trace timeline`, renders the page in headless Chromium and checks the
screenshot: every stage row of the level shows the marks of its right-answer events, the
gameplay screen's band runs through the level, the SDK row has its calls, and wrong-answer marks
are there exactly when the level had a wrong answer. Without Chromium it says so and is skipped
(exit 77); `bash scripts/deps.sh chromium` installs it.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_e2e import read_png  # noqa: E402

SKIP = 77
GREEN, RED, BAND, SDK = (0x1F, 0x9D, 0x3A), (0xD6, 0x28, 0x28), (0x7F, 0xB2, 0xE5), (0xF0, 0xA0, 0x20)
PURPLE = (0x8E, 0x3F, 0xD0)
ROW_BACKGROUNDS = ((0xF4, 0xF5, 0xF8), (0xE9, 0xEB, 0xF1))


def near(p, q, tol=12):
    return all(abs(a - b) <= tol for a, b in zip(p, q))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillo", required=True)
    ap.add_argument("--trace-tool", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("SKIP: chromium is not installed (bash scripts/deps.sh chromium installs it)")
        return SKIP
    os.makedirs(args.out, exist_ok=True)
    trace = os.path.join(args.out, "trace.jsonl")
    page = os.path.join(args.out, "timeline.html")
    shot = os.path.join(args.out, "timeline.png")
    with tempfile.TemporaryDirectory() as data:
        subprocess.run([args.quillo, "--headless", "--autoplay=3", "--data-dir", data, "--trace", trace,
                        "--trace-reactions"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([args.trace_tool, "timeline", trace, "--level", "1", "--html", page], check=True)

    html = open(page, encoding="utf-8").read()
    width, height = (float(v) for v in re.search(r'<svg [^>]*width="([\d.]+)" height="([\d.]+)"', html).groups())
    rows = {name: (float(y), float(h))
            for name, y, h in re.findall(r'data-row="([^"]+)" data-y="([\d.]+)" data-h="([\d.]+)"', html)}
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                        "--force-device-scale-factor=1", f"--user-data-dir={profile}",
                        f"--window-size={int(width) + 40},{int(height) + 160}", f"--screenshot={shot}",
                        "file://" + os.path.abspath(page)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    w, h, px = read_png(shot)

    # Where the drawing begins on the page: the first row's background at the left edge.
    top = next((y for y in range(h) if any(near(px[y][2], c, 2) for c in ROW_BACKGROUNDS)), None)
    if top is None:
        print("FAIL: no timeline rows in the screenshot")
        return 1
    offset = top - min(y for y, _ in rows.values())

    def count(row, colour):
        y0, rh = rows[row]
        ys = range(int(y0 + offset) + 2, min(h, int(y0 + rh + offset) - 2))
        return sum(1 for y in ys for x in range(150, min(w, int(width))) if near(px[y][x], colour))

    # What the first level's trace holds, read independently of the tool.
    played, stage, stages, wrong, reacting = 0, 0, set(), False, set()
    for line in open(trace, encoding="utf-8"):
        j = json.loads(line)
        staged = "reaction" in j or "action" in j  # these name their hub moment in "event" too
        e = None if staged else j.get("event")
        if e == "OnPlayLevel":
            played += 1
        if played == 1 and "reaction" in j:
            reacting.add(j["stage"])
        if played != 1 or not e:
            continue
        if e in ("OnLevelLoad", "OnLevelReset"):
            stage = 0
        if e.startswith("OnAnimationCorrect"):
            stages.add(stage)
        wrong |= "Incorrect" in e
        if e == "OnAnimationCorrectFinished":
            stage += 1

    failures = []
    for s in sorted(stages):
        if count(f"Stage {s}", GREEN) < 20:
            failures.append(f"Stage {s}: no right-answer marks")
    for s in sorted(reacting):
        if count(f"Stage {s}", PURPLE) < 10:
            failures.append(f"Stage {s}: no reaction marks")
    red = sum(count(r, RED) for r in rows if r.startswith("Stage "))
    if wrong != (red >= 20):
        failures.append(f"wrong-answer marks: {red} pixels, the level {'had' if wrong else 'had no'} wrong answers")
    if count("Screen Gameplay", BAND) < 2000:
        failures.append("Screen Gameplay: no band")
    if count("SDK", SDK) < 20:
        failures.append("SDK: no marks")
    for f in failures:
        print("FAIL:", f)
    print(f"timeline of level 1: stages {sorted(stages)}, reactions at stages {sorted(reacting)}, "
          f"wrong answers: {wrong}; screenshot {shot}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
