#!/usr/bin/env python3
"""The designers' contact sheet: every bundled level's first puzzle, side by side, in one picture.

For each level a headless run from a fresh data folder, with the levels before it played, finds
the frame where its first puzzle is offered (the level picked in the level grid, which gives it its
own looks as the next level does, and its opening walk done); a window run under Xvfb with
Mesa's software renderer then screenshots that moment plus a little, once the choice panel and the
speech bubble are in. The shots, halved, go into one PNG in rows of six.

    python3 scripts/contact_sheet.py [--quillo build/app/quillo] [--out docs/levels.png] [--keep DIR]

Needs xvfb-run (scripts/deps.sh installs it). Standard library only."""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from desktop_e2e import read_png  # noqa: E402

FPS = 64
WINDOW = (360, 640)
SETTLE = 80  # frames after the puzzle is offered: the panel and the bubble have shown
PER_ROW = 6
GAP = 6


def level_count(content):
    with open(os.path.join(content, "project.json")) as f:
        return json.load(f)["settings"]["levelCount"]


def run(cmd, **kw):
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy")
    p = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=600, **kw)
    if p.returncode != 0:
        sys.exit(f"contact_sheet: {' '.join(cmd)} exited {p.returncode}\n{p.stdout}\n{p.stderr}")


def shoot(quillo, content, level, work):
    script = os.path.join(work, "play.txt")
    with open(script, "w") as f:
        f.write("1.5 press UI/MainMenu/LevelSelectButton\n"
                f"2.5 press UI/LevelSelect/Scroll/Content/LevelButton{level}\n")
    sdk = os.path.join(work, f"sdk{level}.json")
    with open(sdk, "w") as f:
        json.dump({"playedLevels": list(range(level - 1))}, f)
    trace = os.path.join(work, f"level{level}.jsonl")
    common = ["--content", content, "--dt", f"1/{FPS}", "--input", script, "--sdk", sdk]
    data = tempfile.mkdtemp(dir=work)
    run([quillo, "--headless", "--data-dir", data, "--trace", trace, "--frames", str(20 * FPS)] + common)
    with open(trace) as f:
        lines = [json.loads(line) for line in f if line.strip()]
    offered = next((l["frame"] for l in lines if l.get("event") == "OnPostAnimationCorrectFinished"), None)
    if offered is None:
        sys.exit(f"contact_sheet: level {level}: no puzzle offered within 20 s")
    shot = os.path.join(work, f"level{level}.png")
    data = tempfile.mkdtemp(dir=work)
    run([shutil.which("xvfb-run"), "-a", "-s", "-screen 0 1280x1024x24", quillo, "--data-dir", data, "--fast",
         "--window", f"{WINDOW[0]}x{WINDOW[1]}", "--screenshot-at", f"{offered + SETTLE}:{shot}"] + common)
    return shot


def halve(rows):
    """Each 2x2 block averaged."""
    out = []
    for y in range(0, len(rows) - 1, 2):
        a, b = rows[y], rows[y + 1]
        out.append([tuple((a[x][c] + a[x + 1][c] + b[x][c] + b[x + 1][c] + 2) // 4 for c in range(3))
                    for x in range(0, len(a) - 1, 2)])
    return out


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillo", default=os.path.join(ROOT, "build", "app", "quillo"))
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "levels.png"))
    parser.add_argument("--keep", help="a folder for the single shots and traces")
    args = parser.parse_args()
    if not shutil.which("xvfb-run"):
        sys.exit("contact_sheet: xvfb-run is not installed; run scripts/deps.sh")
    work = args.keep or tempfile.mkdtemp(prefix="quillo-sheet-")
    os.makedirs(work, exist_ok=True)
    tiles = []
    for level in range(1, level_count(args.content) + 1):
        _, _, rows = read_png(shoot(args.quillo, args.content, level, work))
        tiles.append(halve(rows))
        print(f"contact_sheet: level {level}")
    tw, th = len(tiles[0][0]), len(tiles[0])
    cols = min(PER_ROW, len(tiles))
    rows_n = (len(tiles) + cols - 1) // cols
    width, height = cols * tw + (cols + 1) * GAP, rows_n * th + (rows_n + 1) * GAP
    sheet = [[(40, 40, 48)] * width for _ in range(height)]
    for i, tile in enumerate(tiles):
        x0 = GAP + (i % cols) * (tw + GAP)
        y0 = GAP + (i // cols) * (th + GAP)
        for y, row in enumerate(tile):
            sheet[y0 + y][x0:x0 + tw] = row
    write_png(args.out, sheet)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    print(f"contact_sheet: {len(tiles)} levels in {args.out} ({width}x{height})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
