#!/usr/bin/env python3
"""The browser build end to end: plays the first level in headless Chromium (software WebGL 2)
from the same input script the desktop test builds (one wrong answer, a continue by video whose
ad the script watches), takes the same screenshots and checks them the same way (the level's
sky behind the UI, the buttons' colours in their rectangles, text in the labels); checks that
the browser raises the same hub events in the same frames as the headless run of the script,
and that after a reload of the page the coins won are still there (IndexedDB).

Usage: web_e2e.py --quillo EXE --content DIR --web BUILD_WEB_DIR --out DIR [--chromium PATH]
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import desktop_e2e as e2e  # noqa: E402  (the shared planning and pixel checks)

HERE = os.path.dirname(os.path.abspath(__file__))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def node_modules(out):
    """puppeteer-core from the npm registry, kept beside the web build between runs."""
    folder = os.path.join(out, "node")
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(HERE, "package.json"), folder)
    if not os.path.isdir(os.path.join(folder, "node_modules", "puppeteer-core")):
        p = subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--silent"], cwd=folder,
                           capture_output=True, text=True, timeout=600)
        if p.returncode != 0:
            raise e2e.Failure(f"npm install puppeteer-core failed:\n{p.stdout}\n{p.stderr}")
    return os.path.join(folder, "node_modules")


class Browser:
    def __init__(self, chromium, web, out, modules, port):
        self.chromium, self.web, self.out, self.modules, self.port = chromium, web, out, modules, port
        self.profile = tempfile.mkdtemp(dir=out, prefix="profile-")  # one player's browser: kept across reloads

    def run(self, name, script, args):
        """Runs the page on `script` ([(frame, line)]) with `args`; returns (exit code, trace)."""
        e2e_dir = os.path.join(self.web, "e2e")
        os.makedirs(e2e_dir, exist_ok=True)
        with open(os.path.join(e2e_dir, name + ".txt"), "w") as f:
            for frame, line in sorted(script, key=lambda s: s[0]):
                f.write(f"{e2e.t_of(frame)} {line}\n")
        shutil.copy(os.path.join(e2e_dir, name + ".txt"), os.path.join(self.out, name + "-input.txt"))
        query = urllib.parse.urlencode({"input": f"e2e/{name}.txt", "args": " ".join(args)})
        url = f"http://127.0.0.1:{self.port}/index.html?{query}"
        prefix = os.path.join(self.out, name)
        env = dict(os.environ, NODE_PATH=self.modules)
        p = subprocess.run(["node", os.path.join(HERE, "driver.js"), self.chromium, self.profile, url, prefix, "600"],
                           env=env, capture_output=True, text=True, timeout=900)
        last = p.stdout.strip().splitlines()[-1] if p.stdout.strip() else ""
        if p.returncode != 0 or not last.startswith("exit "):
            raise e2e.Failure(f"the browser run {name} failed:\n{p.stdout}\n{p.stderr}")
        with open(prefix + "-trace.jsonl") as f:
            trace = [json.loads(line) for line in f if line.strip()]
        return int(last.split()[1]), trace


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quillo", required=True)
    ap.add_argument("--content", required=True)
    ap.add_argument("--web", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--chromium", default=os.environ.get("QUILLO_CHROMIUM") or shutil.which("chromium"))
    args = ap.parse_args()
    if not args.chromium:
        print("FAIL: no chromium on PATH (Debian package chromium) and QUILLO_CHROMIUM is not set")
        return 1
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, "work"))
    web = os.path.abspath(args.web)
    report, problems = [], []
    server = serve(web)
    try:
        content = e2e.Content(args.content)
        game = e2e.Game(os.path.abspath(args.quillo), os.path.abspath(args.content), os.path.join(out, "work"))
        script, shots = e2e.plan(game)
        full = list(script)
        for name, frame in shots.items():
            full += e2e.inspections(content, name, frame)
        last = max(shots.values())
        browser = Browser(args.chromium, web, out, node_modules(os.path.dirname(out)), server.server_address[1])
        run_args = ["--dt", f"1/{e2e.FPS}", "--trace", "-"] + e2e.SETTINGS
        for name, frame in shots.items():
            run_args += ["--screenshot-at", f"{frame}:{name}.png"]
        code, page = browser.run("play", full, run_args)
        headless = game.run(full, frames=last, name="headless")
        if code != 0:
            problems.append(f"the browser run ended with exit code {code}")
        events = lambda tr: [(l["frame"], l["event"]) for l in tr if "event" in l and l["frame"] <= last]
        a, b = events(page), events(headless)
        if a != b:
            i = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            problems.append(f"browser and headless runs part at hub event {i}: "
                            f"{a[i] if i < len(a) else None} vs {b[i] if i < len(b) else None}")
        report.append(f"{len(a)} hub events in the same frames as headless" if a == b else "hub events differ")
        for name, frame in shots.items():
            inspected = {l["path"]: l for l in page if l.get("inspect") == "ui" and l["frame"] == frame}
            png = os.path.join(out, f"play-{name}.png")
            if not inspected or not os.path.exists(png):
                problems.append(f"{name}: no screenshot or no inspect-ui lines at frame {frame}")
                continue
            problems += e2e.check_shot(name, e2e.Shot(png, inspected), content, report)

        # A reload: a new page in the same browser profile finds the coins the first run won.
        coins = [l["arg"] for l in page if l.get("event") == "OnCurrencyChanged"]
        expected = coins[-1] if coins else None
        code, again = browser.run("reload", [(16, "inspect-setting MoneyMoney")],
                                 ["--dt", f"1/{e2e.FPS}", "--trace", "-", "--frames", "32"])
        kept = next((l.get("value") for l in again if l.get("inspect") == "setting"), None)
        report.append(f"coins after the level: {expected}; after a reload: {kept}")
        if expected is None or expected == 500:
            problems.append(f"the first run should have changed the coins from 500 (got {coins})")
        if kept != expected:
            problems.append(f"after a reload the coins are {kept}, the first run ended with {expected}")
    except e2e.Failure as e:
        problems.append(str(e))
    finally:
        server.shutdown()
    with open(os.path.join(out, "report.txt"), "w") as f:
        f.write("\n".join(report + ["PROBLEMS:"] + problems) + "\n")
    print("\n".join(report))
    if problems:
        print("FAIL:\n  " + "\n  ".join(problems))
        print(f"artefacts in {out}")
        return 1
    print(f"ok: {len(shots)} browser screenshots checked, reload kept the coins; artefacts in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
