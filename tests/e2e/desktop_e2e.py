#!/usr/bin/env python3
"""The desktop front end end to end: plays the first level in a window under Xvfb (one wrong
answer, a continue by video whose ad the overlay's Watch button decides) from an input script,
takes screenshots of the main menu, a puzzle, the continue screen, the ad and the end of the
level, and checks what a broken renderer would get wrong: the level's sky colour behind the UI,
the buttons' colours inside their rectangles, text inside the labels. Colours come from the
content files, rectangles from the running game (`inspect-ui` lines in the trace).

The script is built first, headless: each step runs the game up to the next screen and reads
the trace, so it follows the content as it changes. The same script then replays headless and
in the window; both must raise the same hub events in the same frames, and the window's
--record must give back the script's presses and ad decision.

Usage: desktop_e2e.py --quillo EXE --content DIR --out DIR
Needs xvfb-run (scripts/deps.sh installs it); without it the test fails and says so.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

FPS = 64  # frame time 1/64 s: every frame's game time is exact in binary
SETTINGS = ["--setting", "MoneyMoney=500"]  # so the paid continue shows as affordable
WINDOW = (540, 960)


class Failure(Exception):
    pass


def t_of(frame):
    return repr(frame / FPS)


# ------------------------------------------------------------------ PNG (stdlib only)
def read_png(path):
    """Returns (width, height, rows) with rows[y][x] = (r, g, b), y from the top."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise Failure(f"{path}: only 8-bit RGB/RGBA, not interlaced (got depth {depth}, type {ctype})")
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


# ------------------------------------------------------------------ content
class Content:
    def __init__(self, root):
        self.root = root
        self.scene = self.load("Scenes/Gameplay.json")
        loader = self.load("Scenes/Loader.json")
        tuning = None
        for obj in loader["objects"]:
            for comp in obj.get("components", []):
                if comp.get("type") == "LevelNameAndTuningAux":
                    tuning = comp["m_Levels"][0]
        if not tuning:
            raise Failure("Scenes/Loader.json names no level tuning (LevelNameAndTuningAux.m_Levels)")
        self.sky = self.load(tuning + ".json")["m_SkyboxColor"]

    def load(self, rel):
        with open(os.path.join(self.root, rel)) as f:
            return json.load(f)

    def node(self, path):
        objs, node = self.scene["objects"], None
        for part in path.split("/"):
            node = next((o for o in objs if o["name"] == part), None)
            if node is None:
                raise Failure(f"Scenes/Gameplay.json has no object {path}")
            objs = node.get("children", [])
        return node

    def descendants(self, path):
        out = []

        def walk(node, p):
            for c in node.get("children", []):
                out.append((p + "/" + c["name"], c))
                walk(c, p + "/" + c["name"])

        walk(self.node(path), path)
        return out

    @staticmethod
    def color(node, kind):
        for comp in node.get("components", []):
            if comp.get("type") == kind:
                return comp.get("m_Color", [1, 1, 1, 1])
        return None


# ------------------------------------------------------------------ running the game
class Game:
    def __init__(self, exe, content, work):
        self.exe, self.content, self.work = exe, content, work
        self.runs = 0

    def run(self, script, frames=None, desktop=False, shots=(), record=None, name=None):
        """Runs the game on `script` ([(frame, line)]); returns the trace as a list of dicts."""
        self.runs += 1
        name = name or f"step{self.runs}"
        script_file = os.path.join(self.work, name + "-input.txt")
        trace_file = os.path.join(self.work, name + "-trace.jsonl")
        with open(script_file, "w") as f:
            for frame, line in sorted(script, key=lambda s: s[0]):
                f.write(f"{t_of(frame)} {line}\n")
        data = tempfile.mkdtemp(dir=self.work)
        cmd = [self.exe, "--content", self.content, "--data-dir", data, "--dt", f"1/{FPS}", "--input", script_file,
               "--trace", trace_file] + SETTINGS
        if frames:
            cmd += ["--frames", str(frames)]
        if desktop:
            cmd = [XVFB, "-a", "-s", "-screen 0 1280x1024x24"] + cmd + [
                "--fast", "--window", f"{WINDOW[0]}x{WINDOW[1]}"]
            for frame, path in shots:
                cmd += ["--screenshot-at", f"{frame}:{path}"]
            if record:
                cmd += ["--record", record]
        else:
            cmd.insert(1, "--headless")
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy")
        if desktop:
            # In a sanitizer build: Mesa and D-Bus leak at exit and unload before the leak check,
            # so their reports cannot be told from ours. Leaks stay checked in the headless runs of
            # the same script and in the unit tests; every other sanitizer check stays on here.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        p = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=600)
        shutil.rmtree(data, ignore_errors=True)
        if p.returncode != 0:
            raise Failure(f"{' '.join(cmd)}\nexited {p.returncode}\n{p.stdout}\n{p.stderr}")
        with open(trace_file) as f:
            return [json.loads(line) for line in f if line.strip()]


def first(trace, events, after=0):
    """Frame of the first hub event named in `events` at or after frame `after` (None if none)."""
    for line in trace:
        if line.get("event") in events and line["frame"] >= after:
            return line["frame"], line["event"]
    return None, None


def plan(game):
    """Builds the script and the screenshot frames, step by step on headless runs."""
    script, shots = [], {}
    trace = game.run(script, frames=8 * FPS)
    menu, _ = first(trace, {"OnMainMenuLoaded"})
    if menu is None:
        raise Failure("the main menu never came up (no OnMainMenuLoaded in 8 s)")
    shots["menu"] = menu + FPS
    at = menu + FPS + FPS // 2
    script.append((at, "press UI/MainMenu/Play"))
    wrong_done = False
    for _ in range(40):
        trace = game.run(script, frames=at + 40 * FPS)
        offered, _ = first(trace, {"OnPostAnimationCorrectFinished", "OnPuzzleReset"}, at)
        end, _ = first(trace, {"OnLevelEnd"}, at)
        if end is not None and (offered is None or end <= offered):
            shots["end"] = end + FPS
            if not wrong_done:
                raise Failure("the first level ended before a wrong answer could be given")
            return script, shots
        if offered is None:
            raise Failure(f"no puzzle was offered within 40 s after frame {at}")
        choose = offered + FPS
        outcome = {}
        for option in ("OptionA", "OptionB"):
            trial = script + [(choose, f"press UI/Gameplay/Choice/{option}")]
            t2 = game.run(trial, frames=choose + 2 * FPS)
            _, what = first(t2, {"OnCorrectButtonPressed", "OnIncorrectButtonPressed"}, choose)
            outcome[option] = what
            if what == ("OnCorrectButtonPressed" if wrong_done else "OnIncorrectButtonPressed"):
                break
        want = "OnCorrectButtonPressed" if wrong_done else "OnIncorrectButtonPressed"
        pick = next((o for o, w in outcome.items() if w == want), None)
        if pick is None and not wrong_done:
            pick = next((o for o, w in outcome.items() if w == "OnCorrectButtonPressed"), None)
        if pick is None:
            raise Failure(f"neither option answered the puzzle offered at frame {offered}: {outcome}")
        if "puzzle" not in shots:
            shots["puzzle"] = choose - 8
        script.append((choose, f"press UI/Gameplay/Choice/{pick}"))
        at = choose
        if wrong_done or outcome[pick] != "OnIncorrectButtonPressed":
            continue
        wrong_done = True
        trace = game.run(script, frames=choose + 20 * FPS)
        offer, _ = first(trace, {"OnAnimationIncorrectFinished"}, choose)
        if offer is None:
            raise Failure("no continue offer after the wrong answer")
        shots["continue"] = offer + FPS
        video = offer + FPS + 8
        script.append((video, "press UI/Continue/ContinueVideo"))
        trace = game.run(script, frames=video + 4 * FPS)
        shown = next((l["frame"] for l in trace if l.get("sdk") == "ShowRewardedVideo" and "result" in l
                      and l["frame"] >= video), None)
        if shown is None:
            raise Failure("the video continue showed no rewarded video")
        shots["ad"] = shown + 16
        at = shown + 24
        script.append((at, "ad watch"))
    raise Failure("the first level did not end within 40 puzzles")


# What each screenshot shows and checks: buttons (with their labels) and whether the sky shows.
SCREENS = {
    "menu": {"buttons": ["UI/MainMenu/Play"], "sky": True},
    "puzzle": {"buttons": ["UI/Gameplay/Choice/OptionA", "UI/Gameplay/Choice/OptionB"], "sky": True},
    "continue": {"buttons": ["UI/Continue/ContinuePaid", "UI/Continue/ContinueVideo"], "sky": False},
    "ad": {"buttons": ["AdOverlay/Panel/Watch", "AdOverlay/Panel/Skip"], "sky": False, "dark": "AdOverlay/Panel"},
    "end": {"buttons": ["UI/EndOfLevel/Next", "UI/EndOfLevel/Menu"], "sky": False},
}
OVERLAY_LABELS = ["Label"]  # the ad overlay is built in code: its buttons each have one label


def inspections(content, name, frame):
    lines = []
    for button in SCREENS[name]["buttons"]:
        lines.append((frame, f"inspect-ui {button}"))
        kids = ([(button + "/" + k, None) for k in OVERLAY_LABELS] if button.startswith("AdOverlay/")
                else content.descendants(button))
        lines += [(frame, f"inspect-ui {path}") for path, _ in kids]
    if "dark" in SCREENS[name]:
        lines.append((frame, f"inspect-ui {SCREENS[name]['dark']}"))
    # Everything on screen-space UI that is inspected marks pixels that are not sky.
    if SCREENS[name]["sky"]:
        for path, _ in content.descendants("UI"):
            lines.append((frame, f"inspect-ui {path}"))
    return lines


# ------------------------------------------------------------------ pixel checks
def to8(c):
    return tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in c[:3])


def near(p, q, tol):
    return all(abs(a - b) <= tol for a, b in zip(p, q))


class Shot:
    def __init__(self, path, inspected):
        self.path = path
        self.w, self.h, self.rows = read_png(path)
        self.ui = inspected  # path -> inspect-ui line

    def box(self, rect, inset=0):
        """Pixel bounds (x0, y0, x1, y1) of a lower-left-origin rect, rows from the top."""
        x, y, w, h = rect
        x0, x1 = int(round(x)) + inset, int(round(x + w)) - inset
        y0, y1 = int(round(self.h - (y + h))) + inset, int(round(self.h - y)) - inset
        return max(0, x0), max(0, y0), min(self.w, x1), min(self.h, y1)

    def pixels(self, rect, inset=0, holes=(), step=1):
        x0, y0, x1, y1 = self.box(rect, inset)
        hole_boxes = [self.box(r) for r in holes]
        for y in range(y0, y1, step):
            for x in range(x0, x1, step):
                if any(hx0 <= x < hx1 and hy0 <= y < hy1 for hx0, hy0, hx1, hy1 in hole_boxes):
                    continue
                yield self.rows[y][x]

    def visible(self, path):
        line = self.ui.get(path)
        return line is not None and "error" not in line and line["rect"][2] > 0 and line["rect"][3] > 0


def check_shot(name, shot, content, report):
    problems = []
    if (shot.w, shot.h) != WINDOW:
        problems.append(f"{name}: the screenshot is {shot.w}x{shot.h}, the window {WINDOW[0]}x{WINDOW[1]}")
    for button in SCREENS[name]["buttons"]:
        line = shot.ui.get(button)
        if not shot.visible(button):
            problems.append(f"{name}: {button} is not on screen ({line})")
            continue
        if line.get("graphic") != "Image" or not line.get("enabled"):
            problems.append(f"{name}: {button} shows no enabled image ({line})")
            continue
        shown = line["color"]
        if shown[3] < 0.99:
            problems.append(f"{name}: {button} is not opaque yet (alpha {shown[3]:.2f}): the screenshot is too early")
            continue
        if button.startswith("AdOverlay/"):
            expected, source = to8(shown), "the overlay's colour"
            labels = [button + "/" + k for k in OVERLAY_LABELS]
        else:
            expected, source = to8(Content.color(content.node(button), "Image")), "its colour in the content"
            labels = [p for p, node in content.descendants(button) if Content.color(node, "Text")]
        holes = [shot.ui[p]["rect"] for p in shot.ui
                 if p.startswith(button + "/") and shot.visible(p) and shot.ui[p].get("graphic") != "Text"]
        px = list(shot.pixels(line["rect"], inset=3, holes=holes))
        match = sum(1 for p in px if near(p, expected, 6))
        share = match / len(px) if px else 0
        report.append(f"{name}: {button} {expected} ({source}) covers {share:.0%} of its {len(px)} free pixels")
        if share < 0.5:
            common = max(set(px), key=px.count) if px else None
            problems.append(f"{name}: {button} should be {expected} ({source}, engine shows {to8(shown)}) but "
                            f"only {share:.0%} of its pixels are; most common {common}")
        for label in labels:
            lline = shot.ui.get(label)
            if not shot.visible(label) or lline.get("graphic") != "Text" or not lline.get("text", "").strip():
                problems.append(f"{name}: label {label} has no text on screen ({lline})")
                continue
            text_color = to8(lline["color"])
            lp = list(shot.pixels(lline["rect"]))
            ink = sum(1 for p in lp if sum(abs(a - b) for a, b in zip(p, expected)) > 60)
            core = sum(1 for p in lp if near(p, text_color, 40))
            report.append(f"{name}: {label} '{lline['text']}' has {ink} ink pixels, {core} near {text_color}")
            if ink < max(30, len(lp) // 100) or core < 15:
                problems.append(f"{name}: label {label} ('{lline['text']}') looks empty: {ink} pixels differ from "
                                f"the button, {core} are near its colour {text_color}")
    if SCREENS[name]["sky"]:
        sky = to8(content.sky)
        ui_rects = [l["rect"] for p, l in shot.ui.items() if shot.visible(p) and l.get("graphic")
                    and l["color"][3] > 0.01 and l.get("enabled")]
        top = (0, shot.h * 2 / 3, shot.w, shot.h / 3)  # lower-left origin: the top third
        px = list(shot.pixels(top, holes=ui_rects, step=3))
        share = sum(1 for p in px if near(p, sky, 4)) / len(px) if px else 0
        report.append(f"{name}: sky {sky} is {share:.0%} of the top third outside the UI")
        if share < 0.2:
            common = max(set(px), key=px.count) if px else None
            problems.append(f"{name}: the sky {sky} (the first level's m_SkyboxColor) shows in only {share:.0%} "
                            f"of the top third outside the UI; most common colour {common}")
    if "dark" in SCREENS[name]:
        panel = SCREENS[name]["dark"]
        if not shot.visible(panel):
            problems.append(f"{name}: {panel} is not on screen")
        else:
            holes = [l["rect"] for p, l in shot.ui.items() if p != panel and p.startswith(panel) and shot.visible(p)]
            px = list(shot.pixels(shot.ui[panel]["rect"], holes=holes, step=4))
            dark = sum(1 for p in px if sum(p) < 3 * 70) / len(px) if px else 0
            report.append(f"{name}: {panel} is dark in {dark:.0%} of its free pixels")
            if dark < 0.8:
                problems.append(f"{name}: the ad panel should darken the screen, but only {dark:.0%} is dark")
    return problems


def main():
    global XVFB
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillo", required=True)
    ap.add_argument("--content", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    XVFB = shutil.which("xvfb-run")
    if not XVFB:
        print("FAIL: xvfb-run is not installed; run scripts/deps.sh (package xvfb) - this test is not skipped")
        return 1
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    work = os.path.join(out, "work")
    os.makedirs(work)
    report = []
    try:
        content = Content(args.content)
        game = Game(os.path.abspath(args.quillo), os.path.abspath(args.content), work)
        script, shots = plan(game)
        for name in SCREENS:
            if name not in shots:
                raise Failure(f"the play-through never reached the {name} screen")
        full = list(script)
        for name, frame in shots.items():
            full += inspections(content, name, frame)
        last = max(shots.values())
        shot_files = [(frame, os.path.join(out, f"{name}.png")) for name, frame in shots.items()]
        record = os.path.join(out, "recorded-input.txt")
        desktop = game.run(full, desktop=True, shots=shot_files, record=record, name="desktop")
        headless = game.run(full, frames=last, name="headless")
        shutil.copy(os.path.join(work, "desktop-input.txt"), os.path.join(out, "input.txt"))

        problems = []
        # The same game in both front ends, frame for frame.
        events = lambda tr: [(l["frame"], l["event"]) for l in tr if "event" in l and l["frame"] <= last]
        if events(desktop) != events(headless):
            a, b = events(desktop), events(headless)
            i = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            problems.append(f"desktop and headless runs part at hub event {i}: "
                            f"{a[i] if i < len(a) else None} vs {b[i] if i < len(b) else None}")
        # The window's recording is the script's presses and decisions, at the same times.
        recorded = [l.split() for l in open(record) if l.strip() and not l.startswith("#")]
        wanted = [[t_of(f)] + line.split() for f, line in sorted(script, key=lambda s: s[0])]
        if [[float(r[0])] + r[1:] for r in recorded] != [[float(w[0])] + w[1:] for w in wanted]:
            problems.append(f"--record wrote {recorded}, the script has {wanted}")
        for name, frame in shots.items():
            inspected = {l["path"]: l for l in desktop if l.get("inspect") == "ui" and l["frame"] == frame}
            if not inspected:
                problems.append(f"{name}: no inspect-ui lines at frame {frame}")
                continue
            shot = Shot(os.path.join(out, f"{name}.png"), inspected)
            problems += check_shot(name, shot, content, report)
    except Failure as e:
        problems = [str(e)]
    with open(os.path.join(out, "report.txt"), "w") as f:
        f.write("\n".join(report + ["PROBLEMS:"] + problems) + "\n")
    print("\n".join(report))
    if problems:
        print("FAIL:\n  " + "\n  ".join(problems))
        print(f"artefacts in {out}")
        return 1
    print(f"ok: {len(shots)} screenshots checked; artefacts in {out}")
    return 0


XVFB = None
if __name__ == "__main__":
    sys.exit(main())
