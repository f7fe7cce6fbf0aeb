#!/usr/bin/env python3
"""The balancing report's page in a real browser: seeded autoplay runs, quillo-report --html, and a
screenshot taken by Debian's headless Chromium, checked for both charts' colours.

Usage: report_page_e2e.py --quillo EXE --report EXE --out DIR [--runs N] [--update-docs PNG]

Chromium comes from scripts/deps.sh (run when it is missing); where it cannot be installed the
test says so in one line and exits 77, which CTest reports as skipped.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from desktop_e2e import read_png  # noqa: E402  (stdlib-only PNG reader)

ROOT = pathlib.Path(__file__).resolve().parents[2]
SKIP = 77
# The page's bar colours: attempts, puzzle solved, completed; and the wrong-rate bars' grey track.
FUNNEL = [(0x4A, 0x78, 0xC2), (0x7F, 0xB0, 0x69), (0xE0, 0xA0, 0x30)]
TRACK = (0xEE, 0xEE, 0xEE)


def chromium():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return shutil.which(name)
    deps = subprocess.run(["bash", str(ROOT / "scripts/deps.sh"), "chromium"], capture_output=True, text=True)
    if deps.returncode == 0 and shutil.which("chromium"):
        return shutil.which("chromium")
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillo", required=True)
    ap.add_argument("--report", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--runs", type=int, default=24)
    ap.add_argument("--update-docs")
    args = ap.parse_args()

    browser = chromium()
    if not browser:
        print("report_page_e2e: SKIPPED: Debian's chromium is not installed and cannot be installed here "
              "(run scripts/deps.sh chromium as root)")
        return SKIP

    out = pathlib.Path(args.out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    # Few videos and a clumsy bot: some players give up, so the funnel narrows.
    sdk = out / "sdk.json"
    sdk.write_text(json.dumps({"rewardedReadiness": {"fillRate": 0.35, "seed": 5}}))

    def play(seed):
        data = out / f"run{seed}"
        p = subprocess.run([args.quillo, "--headless", f"--autoplay={seed}", "--bot-skill", "0.5", "--sdk", str(sdk),
                            "--data-dir", str(data)], capture_output=True, text=True)
        if p.returncode != 0:
            raise SystemExit(f"report_page_e2e: run {seed} failed ({p.returncode}): {p.stderr.strip()}")
        return str(data)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(2, min(8, os.cpu_count() or 2))) as pool:
        folders = list(pool.map(play, range(1, args.runs + 1)))

    page = out / "report.html"
    p = subprocess.run([args.report, *folders, "--html", str(page)], capture_output=True, text=True)
    if p.returncode != 0:
        raise SystemExit(f"report_page_e2e: quillo-report failed: {p.stderr.strip()}")

    shot = out / "report.png"
    p = subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                        "--window-size=1100,1180", f"--screenshot={shot}", page.resolve().as_uri()],
                       capture_output=True, text=True, timeout=120)
    if p.returncode != 0 or not shot.exists():
        raise SystemExit(f"report_page_e2e: chromium took no screenshot ({p.returncode}): {p.stderr.strip()[-300:]}")

    width, height, rows = read_png(shot)
    counts = {c: 0 for c in FUNNEL + [TRACK]}
    for row in rows:
        for px in row:
            if px in counts:
                counts[px] += 1
    missing = [c for c, n in counts.items() if n < 200]
    if missing:
        raise SystemExit(f"report_page_e2e: the screenshot lacks the chart colours {missing} ({width}x{height})")
    if args.update_docs:
        shutil.copyfile(shot, args.update_docs)
    print(f"report_page_e2e: {args.runs} runs; screenshot {shot} ({width}x{height}) shows both charts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
