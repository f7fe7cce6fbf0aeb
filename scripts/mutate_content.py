#!/usr/bin/env python3
"""Content mutation check: single edits of the bundled content (a removed field, a wrong type,
a removed file, a broken reference). A mutant that breaks the game (a crash, exit 3 or 4, the
autoplay stuck, an error line in the trace) must also be reported by `quillo-content check`.
Prints the share of breaking mutants the checker caught, and every one it missed.

  mutate_content.py --bin BUILD/app [--sample N] [--seed S] [--jobs J]
    (without --sample every mutant is tried)
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")


def content_files():
    out = []
    for d, _, files in os.walk(CONTENT):
        for f in files:
            rel = os.path.relpath(os.path.join(d, f), CONTENT)
            if rel != "schema.json":
                out.append(rel)
    return sorted(out)


def walk_fields(node, path, out):
    """Every (json path, key, value) of an "m_" field or other member inside a content document."""
    if isinstance(node, dict):
        for k, v in node.items():
            if k in ("type", "$schema", "$comment"):
                continue
            out.append((path, k, v))
            walk_fields(v, path + [k], out)
    elif isinstance(node, list):
        for i, v in enumerate(node):
            walk_fields(v, path + [i], out)


def mutants():
    """(name, function(dir)) of every single edit."""
    result = []
    for rel in content_files():
        result.append(("remove file %s" % rel, ("remove", rel)))
        if not rel.endswith(".json"):
            continue
        with open(os.path.join(CONTENT, rel)) as f:
            doc = json.load(f)
        fields = []
        walk_fields(doc, [], fields)
        for path, key, value in fields:
            where = "%s:/%s" % (rel, "/".join(str(p) for p in path + [key]))
            result.append(("remove field " + where, ("del", rel, path, key)))
            if isinstance(value, str):
                result.append(("wrong type (number) " + where, ("set", rel, path, key, 7)))
                if "/" in value or value.startswith("#"):
                    result.append(("broken reference " + where, ("set", rel, path, key, value + "_missing")))
            elif isinstance(value, (int, float)) and not isinstance(value, bool):
                result.append(("wrong type (text) " + where, ("set", rel, path, key, "seven")))
            elif isinstance(value, list) and value and all(isinstance(x, (int, float)) for x in value):
                result.append(("wrong type (text) " + where, ("set", rel, path, key, "seven")))
    return result


def apply(edit, root):
    if edit[0] == "remove":
        os.remove(os.path.join(root, edit[1]))
        return
    file = os.path.join(root, edit[1])
    with open(file) as f:
        doc = json.load(f)
    node = doc
    for p in edit[2]:
        node = node[p]
    if edit[0] == "del":
        del node[edit[3]]
    else:
        node[edit[3]] = edit[4]
    with open(file, "w") as f:
        json.dump(doc, f)


def try_mutant(bindir, name, edit):
    with tempfile.TemporaryDirectory(prefix="quillo-mutant-") as tmp:
        root = os.path.join(tmp, "content")
        shutil.copytree(CONTENT, root)
        apply(edit, root)
        check = subprocess.run([os.path.join(bindir, "quillo-content"), "check", root], capture_output=True, text=True,
                               timeout=120)
        caught = check.returncode != 0
        trace = os.path.join(tmp, "trace.jsonl")
        game = subprocess.run([os.path.join(bindir, "quillo"), "--headless", "--autoplay=3", "--content", root,
                               "--data-dir", os.path.join(tmp, "data"), "--trace", trace],
                              capture_output=True, text=True, timeout=600)
        why = None
        if game.returncode != 0:
            why = "exit %d: %s" % (game.returncode, (game.stderr.strip().splitlines() or [""])[-1][:160])
        elif os.path.exists(trace):
            for line in open(trace):
                if '"log":"error"' in line:
                    why = "error line: " + json.loads(line).get("msg", "")[:160]
                    break
        return name, why, caught


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="folder with quillo and quillo-content")
    ap.add_argument("--sample", type=int, help="try this many mutants, picked by --seed")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    all_mutants = mutants()
    chosen = all_mutants
    if args.sample and args.sample < len(all_mutants):
        chosen = random.Random(args.seed).sample(all_mutants, args.sample)
    breaking = caught = 0
    missed = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for name, why, was_caught in pool.map(lambda m: try_mutant(args.bin, *m), chosen):
            if why is None:
                continue
            breaking += 1
            if was_caught:
                caught += 1
            else:
                missed.append((name, why))
    for name, why in missed:
        print("not caught: %s (%s)" % (name, why))
    share = 100.0 * caught / breaking if breaking else 100.0
    print("mutation check: %d of %d mutants tried break the game; the checker caught %d (%.0f%%)" %
          (len(chosen), len(all_mutants), breaking, caught, share) if False else
          "mutation check: %d mutants tried (of %d), %d break the game, the checker caught %d of them (%.0f%%)" %
          (len(chosen), len(all_mutants), breaking, caught, share))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
