#!/usr/bin/env python3
"""Writes the bundled levels after the first three: their templates (content/Levels/), stage data,
button data, clips and tuning (content/Data/), the props offered at their puzzles (content/Props/,
primitives combined into objects), their materials and the hero's per-level textures; adds a
puzzle each to Harbor and Attic; and writes the level list (the loader scene) and the level count
(project.json). The levels' sounds it names (ambience, stage loops, option voices) are rendered by
`scripts/make_audio.py levels`, whose level table lists the same levels and puzzles.

Run it before scripts/make_phrases.py, which fills in each level's end card and speech lines, and
after scripts/make_reaction_staging.py and scripts/make_motion_staging.py, which stage the first
three levels. The output is deterministic and committed.

Level index L is the level's place in LEVELS (the first three come first); stage S is 0 for the
opening walk and k at the puzzle of pivot k; pivot k stands at x = 5k, z = 2 for odd k, else 0. The
camera follows the hero from 8 units in front, so a puzzle's scenery goes at x = 5k - 3 .. 5k + 3,
z = 3 .. 6."""
import json
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_phrases import dump  # noqa: E402  (the content files' JSON layout)
from make_reaction_staging import bubble  # noqa: E402  (speech boxes on props, as on the first levels)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
EVENTS = ["CorrectStart", "PremiumStart", "CorrectDelayEnd", "CorrectFinish", "IncorrectStart",
          "IncorrectConclusion"]


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dump(data))


def read(relative):
    with open(os.path.join(ROOT, relative)) as f:
        return json.load(f)


# ---------------------------------------------------------------- materials and textures

def material(color, emission=(0, 0, 0, 1)):
    return {"type": "Material", "m_Shader": "Lit", "m_Colors": [
        {"m_Name": "_BaseColor", "m_Value": list(color)}, {"m_Name": "_EmissionColor", "m_Value": list(emission)}]}


MATERIALS = {
    "Cream": material([1, 0.93, 0.78, 1]), "Choco": material([0.42, 0.24, 0.14, 1]),
    "Pink": material([1, 0.6, 0.75, 1]), "Cloth": material([0.95, 0.95, 0.92, 1]),
    "Red": material([0.85, 0.15, 0.15, 1]), "Blue": material([0.2, 0.4, 0.85, 1]),
    "Green": material([0.2, 0.65, 0.3, 1]), "Orange": material([1, 0.5, 0.1, 1]),
    "Yellow": material([1, 0.85, 0.25, 1]), "Metal": material([0.6, 0.62, 0.66, 1]),
    "Purple": material([0.5, 0.25, 0.65, 1]), "Parchment": material([0.93, 0.85, 0.62, 1]),
    "Flame": material([1, 0.55, 0.1, 1], [1, 0.45, 0.05, 1]),
    "Crystal": material([0.4, 0.95, 0.9, 1], [0.2, 0.6, 0.6, 1]),
    "Moon": material([0.95, 0.95, 0.85, 1], [0.6, 0.6, 0.5, 1]),
    "Snow": material([0.95, 0.97, 1, 1]), "Ice": material([0.7, 0.85, 0.95, 1]),
    "Sand": material([0.93, 0.8, 0.52, 1]), "Dune": material([0.82, 0.6, 0.35, 1]), "Moss": material([0.18, 0.35, 0.22, 1]),
    "Tiles": material([0.9, 0.82, 0.7, 1]), "Lava": material([0.35, 0.25, 0.2, 1]),
    "Carpet": material([0.55, 0.1, 0.2, 1]),
}


def png(size, pixel):
    """An RGB PNG of size x size from pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel(x, y)) for y in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# The hero's looks in some levels: a knitted jumper in the snow, stripes at the beach, a cape at court.
TEXTURES = {
    "Knit": lambda x, y: (200, 60, 60) if (x + y) % 4 < 2 else (240, 235, 225),
    "Stripes": lambda x, y: (40, 90, 200) if y % 4 < 2 else (250, 250, 250),
    "Royal": lambda x, y: (120, 40, 150) if (x // 2 + y // 2) % 2 else (230, 190, 60),
    "Rosy": lambda x, y: (255, 215, 215),
}


# ---------------------------------------------------------------- objects

def obj(name, pos=None, comps=None, children=None, id=None, scale=None, rot=None, active=None):
    o = {"name": name}
    if pos is not None:
        o["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        o["rotation"] = rot
    if scale is not None:
        o["scale"] = scale
    if id is not None:
        o["id"] = id
    if active is not None:
        o["active"] = active
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def mesh(shape, mat):
    return {"type": "MeshRenderer", "m_Mesh": shape, "m_Materials": ["Materials/" + mat]}


def part(name, shape, mat, pos, scale, rot=None):
    return obj(name, pos, [mesh(shape, mat)], scale=scale, rot=rot)


def place(prop, name, pos, id=None, scale=None, comps=None, rot=None, children=None):
    o = {"template": "Props/" + prop, "name": name, "position": [round(v, 3) for v in pos]}
    if id:
        o["id"] = id
    if scale is not None:
        o["scale"] = scale
    if rot is not None:
        o["rotation"] = rot
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def react(kind, stage, event, **fields):
    return dict({"type": kind, "puzzleNumber": stage, "eventType": event}, **fields)


def along(t, across, z):
    """A point on the scarf's band, which leans 35 degrees: t along it, `across` to its side."""
    return [round(-0.574 * t + 0.819 * across, 3), round(0.819 * t + 0.574 * across, 3), z]


# Props: the objects offered at the puzzles and placed in the levels, each about a unit across and
# centred on its origin (the preview cameras frame them so).
PROPS = {
    "Cake": [part("Sponge", "Cylinder", "Choco", [0, -0.15, 0], [0.9, 0.22, 0.9]),
             part("Icing", "Cylinder", "Pink", [0, 0.1, 0], [0.94, 0.05, 0.94]),
             part("Cherry", "Sphere", "AppleRed", [0, 0.3, 0], [0.22, 0.22, 0.22])],
    "Boat": [part("Hull", "Cube", "Wood", [0, -0.3, 0], [1.2, 0.3, 0.5]),
             part("Mast", "Cylinder", "Planks", [0, 0.15, 0], [0.06, 0.45, 0.06]),
             part("Sail", "Cube", "Cloth", [0.2, 0.25, -0.05], [0.4, 0.55, 0.03])],
    "Umbrella": [part("Canopy", "Sphere", "Red", [0, 0.35, 0], [1.1, 0.4, 1.1]),
                 part("Shaft", "Cylinder", "Metal", [0, -0.05, 0], [0.05, 0.45, 0.05]),
                 part("Handle", "Cube", "Wood", [0.07, -0.5, 0], [0.18, 0.06, 0.06])],
    "Ladder": [part("RailL", "Cylinder", "Wood", [-0.25, 0, 0], [0.07, 0.6, 0.07]),
               part("RailR", "Cylinder", "Wood", [0.25, 0, 0], [0.07, 0.6, 0.07])] +
              [part(f"Rung{i}", "Cube", "Planks", [0, -0.45 + 0.3 * i, 0], [0.5, 0.05, 0.05]) for i in range(4)],
    "Fish": [part("Body", "Sphere", "Orange", [0.05, 0, 0], [0.8, 0.4, 0.22]),
             part("Tail", "Cube", "Orange", [-0.45, 0, 0], [0.25, 0.25, 0.05], [0, 0, 45]),
             part("Eye", "Sphere", "Stone", [0.3, 0.06, -0.1], [0.08, 0.08, 0.05])],
    "Carrot": [part("Root", "Cylinder", "Orange", [0, -0.05, 0], [0.16, 0.42, 0.16], [0, 0, 30]),
               part("Greens", "Sphere", "Leaf", [-0.22, 0.38, 0], [0.22, 0.3, 0.22])],
    "Mug": [part("Cup", "Cylinder", "Cloth", [0, -0.05, 0], [0.5, 0.3, 0.5]),
            part("Cocoa", "Cylinder", "Choco", [0, 0.24, 0], [0.44, 0.02, 0.44]),
            part("Handle", "Cube", "Cloth", [0.32, -0.05, 0], [0.12, 0.32, 0.1])],
    "Scarf": [part("Band", "Cube", "Red", [0, 0, 0], [0.26, 1.1, 0.08], [0, 0, 35])] +
             [part(f"Stripe{i}", "Cube", "Cloth", along(0.2 * i, 0, -0.01), [0.27, 0.07, 0.08], [0, 0, 35])
              for i in (-2, 0, 2)] +
             [part(f"Fringe{i}", "Cube", "Red", along(end * 0.62, side * 0.08, 0), [0.04, 0.14, 0.04], [0, 0, 35])
              for i, (end, side) in enumerate(((-1, -1), (-1, 1), (1, -1), (1, 1)))],
    "Hammer": [part("Head", "Cube", "Metal", [0, 0.4, 0], [0.55, 0.22, 0.22]),
               part("Handle", "Cylinder", "Wood", [0, -0.1, 0], [0.09, 0.45, 0.09])],
    "Candle": [part("Wax", "Cylinder", "Cream", [0, -0.15, 0], [0.22, 0.38, 0.22]),
               part("Flame", "Sphere", "Flame", [0, 0.38, 0], [0.14, 0.24, 0.14])],
    "Book": [part("Pages", "Cube", "Cloth", [0.03, 0, 0], [0.62, 0.84, 0.2]),
             part("Cover", "Cube", "Blue", [-0.03, 0, 0.02], [0.66, 0.9, 0.18])],
    "Drum": [part("Shell", "Cylinder", "Red", [0, -0.1, 0], [0.8, 0.28, 0.8]),
             part("Skin", "Cylinder", "Cream", [0, 0.19, 0], [0.82, 0.02, 0.82]),
             part("StickA", "Cylinder", "Wood", [-0.15, 0.45, 0], [0.05, 0.28, 0.05], [0, 0, 35]),
             part("StickB", "Cylinder", "Wood", [0.15, 0.45, 0], [0.05, 0.28, 0.05], [0, 0, -35])],
    "Shovel": [part("Blade", "Cube", "Metal", [0, -0.38, 0], [0.36, 0.38, 0.05]),
               part("Handle", "Cylinder", "Wood", [0, 0.2, 0], [0.06, 0.42, 0.06]),
               part("Grip", "Cube", "Wood", [0, 0.62, 0], [0.26, 0.06, 0.06])],
    "Star": [part("PointsA", "Cube", "Yellow", [0, 0, 0], [0.55, 0.55, 0.12], [0, 0, 0]),
             part("PointsB", "Cube", "Yellow", [0, 0, 0], [0.55, 0.55, 0.12], [0, 0, 45]),
             part("Heart", "Sphere", "Flame", [0, 0, -0.04], [0.3, 0.3, 0.1])],
    "Bone": [part("Shaft", "Cylinder", "Cream", [0, 0, 0], [0.14, 0.38, 0.14], [0, 0, 90])] +
            [part(f"Knob{i}", "Sphere", "Cream", [x, y, 0], [0.22, 0.22, 0.22])
             for i, (x, y) in enumerate([(-0.4, 0.08), (-0.4, -0.08), (0.4, 0.08), (0.4, -0.08)])],
    "Cheese": [part("Wedge", "Cube", "Yellow", [0, 0, 0], [0.8, 0.45, 0.5], [0, 20, 0])] +
              [part(f"Hole{i}", "Sphere", "Dust", [x, y, -0.2], [0.12, 0.12, 0.12])
               for i, (x, y) in enumerate([(-0.2, 0.05), (0.15, -0.1), (0.05, 0.14)])],
    "Magnet": [part("ArmL", "Cube", "Red", [-0.25, 0.05, 0], [0.18, 0.55, 0.18]),
               part("ArmR", "Cube", "Red", [0.25, 0.05, 0], [0.18, 0.55, 0.18]),
               part("Bend", "Cube", "Red", [0, -0.3, 0], [0.68, 0.18, 0.18]),
               part("TipL", "Cube", "Metal", [-0.25, 0.4, 0], [0.19, 0.15, 0.19]),
               part("TipR", "Cube", "Metal", [0.25, 0.4, 0], [0.19, 0.15, 0.19])],
    "Bell": [part("Dome", "Sphere", "Brass", [0, 0.08, 0], [0.6, 0.7, 0.6]),
             part("Rim", "Cylinder", "Brass", [0, -0.22, 0], [0.72, 0.05, 0.72]),
             part("Clapper", "Sphere", "Metal", [0, -0.34, 0], [0.16, 0.16, 0.16]),
             part("Loop", "Cube", "Brass", [0, 0.48, 0], [0.12, 0.12, 0.05])],
    "WateringCan": [part("Can", "Cylinder", "Green", [0, -0.1, 0], [0.55, 0.3, 0.55]),
                    part("Spout", "Cylinder", "Green", [0.42, 0.05, 0], [0.07, 0.3, 0.07], [0, 0, -55]),
                    part("Rose", "Sphere", "Green", [0.65, 0.22, 0], [0.14, 0.14, 0.14]),
                    part("Handle", "Cube", "Green", [-0.2, 0.3, 0], [0.4, 0.06, 0.08])],
    "Pillow": [part("Cushion", "Sphere", "Pink", [0, 0, 0], [1.0, 0.38, 0.7]),
               part("Button", "Sphere", "Cloth", [0, 0.02, -0.33], [0.1, 0.1, 0.05])],
    "Torch": [part("Stick", "Cylinder", "Wood", [0, -0.2, 0], [0.1, 0.4, 0.1]),
              part("Wrap", "Cylinder", "Rope", [0, 0.2, 0], [0.16, 0.08, 0.16]),
              part("Fire", "Sphere", "Flame", [0, 0.45, 0], [0.32, 0.45, 0.32])],
    "Map": [part("Sheet", "Cube", "Parchment", [0, 0, 0], [0.95, 0.68, 0.03]),
            part("CrossA", "Cube", "Red", [0.2, -0.1, -0.02], [0.2, 0.04, 0.01], [0, 0, 45]),
            part("CrossB", "Cube", "Red", [0.2, -0.1, -0.02], [0.2, 0.04, 0.01], [0, 0, -45])] +
           [part(f"Trail{i}", "Cube", "Choco", [-0.35 + 0.12 * i, 0.15 - 0.05 * i, -0.02], [0.06, 0.03, 0.01])
            for i in range(4)],
    "Bucket": [part("Pail", "Cylinder", "Blue", [0, -0.1, 0], [0.6, 0.32, 0.6]),
               part("Handle", "Cube", "Metal", [0, 0.35, 0], [0.62, 0.04, 0.04])],
    "Kite": [part("Sail", "Cube", "Red", [0, 0.15, 0], [0.6, 0.6, 0.04], [0, 0, 45]),
             part("Cross", "Cube", "Yellow", [0, 0.15, -0.03], [0.05, 0.8, 0.02])] +
            [part(f"Bow{i}", "Cube", "Yellow", [0.05 * i, -0.35 - 0.14 * i, 0], [0.12, 0.06, 0.02]) for i in range(3)],
}


# ---------------------------------------------------------------- staging recipes
# Each returns the objects that stage one outcome; `p` is the puzzle's pivot as (x, z), `S` its
# stage, `tag` makes ids unique in the level.

class Level:
    def __init__(self, index, name):
        self.index, self.name = index, name
        self.objects, self.lists, self.templates = [], [], []
        self.uses_cams = False
        self.n = 0

    def id(self, stem):
        self.n += 1
        return f"{stem}{self.n}"

    def add(self, *objs):
        self.objects.extend(objs)

    # The hero is handed a prop: it hops from where it lies into the right hand, is held for the
    # walk, then shrinks away.
    def give(self, S, prop, at, event="CorrectStart", keep=2.5, scale=0.5):
        x, z = pivot(S)
        i, a, b = self.id("give"), self.id("from"), self.id("hand")
        s = [scale] * 3
        self.add(obj("GiveFrom", at, id=a), obj("GiveHand", [x - 0.65, 1.0, z - 0.15], id=b),
                 place(prop, "Given" + prop, at, id=i, scale=s, comps=[
                     react("DelegateParabolicMovement", S, event, delay=0.1, objectToMove="#" + i, start="#" + a,
                           end="#" + b, height=1.2, duration=0.6),
                     react("DelegateScaleFromTo", S, "CorrectDelayEnd", delay=keep, scaledObject="#" + i,
                           initialScale=s, finalScale=[0, 0, 0], time=0.5)],
                     children=[obj("Grip", comps=[react("DelegateParentObject", S, "CorrectDelayEnd",
                                                        bodyPartToUse="RightHand", parentTimer=keep)])]))

    # A prop that falls when the outcome starts.
    def fall(self, S, prop, at, event, delay=0.2, scale=None, rot=None):
        self.add(place(prop, "Falling" + prop, at, scale=scale, rot=rot,
                       comps=[react("DelegateApplyGravity", S, event, delay=delay)]))

    # Bits blown apart: `n` pieces of `shape` around `at`.
    def boom(self, S, at, mat, event="IncorrectConclusion", n=4, shape="Sphere", size=0.28, force=260):
        ids = [self.id("bit") for _ in range(n)]
        pieces = [obj(f"Bit{k}", [0.35 * ((k % 2) * 2 - 1), 0.15 + 0.2 * (k // 2), 0.2 * (k % 3 - 1)],
                      [mesh(shape, mat)], id=ids[k], scale=[size] * 3) for k in range(n)]
        self.add(obj("Burst", at, [react("DelegateExplosion", S, event, affectedObjects=["#" + k for k in ids],
                                          explosionForce=force, explosionRadius=3)], pieces))

    def light(self, S, event, color, time=1.5, delay=0):
        self.add(obj("Light", comps=[react("DelegateLightColor", S, event, delay=delay, activeTime=time,
                                           m_newLightColor=color)]))

    def sky(self, S, event, color, time=2.0, delay=0):
        self.add(obj("Sky", comps=[react("DelegateSkyboxColor", S, event, delay=delay, activeTime=time,
                                         m_newColor=color)]))

    # A critter with a clip per event (hop on the right answer, a shake on the wrong one...).
    def critter(self, S, at, shape, mat, size, clips, name="Critter", extra=None, bubble_key=None,
                bubble_event=None, say_delay=0.2):
        comps = [{"type": "Animator", "m_Controller": "Anim/Props/Staged"},
                 {"type": "SimpleAnimatorEventDelegate", "triggers": [
                     {"level_Puzzle": [self.index, S], "eventType": e, "clip": "Anim/Props/" + c}
                     for e, c in clips]}]
        kids = [obj("Body", [0, 0, 0], children=[part("Shape", shape, mat, [0, 0, 0], size)] + (extra or []))]
        if bubble_key:
            b = self.id("bubble")
            kids.append(bubble(b, [2.4, 0.7]))
            comps.append(react("DelegateDialogue", S, bubble_event, delay=say_delay,
                               m_TextDialogue="Phrases/" + bubble_key, m_DialogBox=f"#{b}:DialogueBox",
                               m_DialogDuration=2))
        self.add(obj(name, at, comps, kids))

    # A bird that flaps (its own trigger) and speaks.
    def bird(self, S, at, mat, event, key=None):
        comps = [{"type": "Animator", "m_Controller": "Anim/Props/Crow"},
                 react("DelegateTriggerAnimator", S, event, trigger="flap")]
        kids = [obj("Body", [0, 0, 0], children=[part("Shape", "Sphere", mat, [0, 0, 0], [0.35, 0.3, 0.45]),
                                                 part("Beak", "Cube", "Orange", [0, 0, -0.25], [0.08, 0.08, 0.15])])]
        if key:
            b = self.id("bubble")
            kids.append(bubble(b, [2.4, 0.7]))
            comps.append(react("DelegateDialogue", S, event, delay=0.2, m_TextDialogue="Phrases/" + key,
                               m_DialogBox=f"#{b}:DialogueBox", m_DialogDuration=2))
        self.add(obj("Bird", at, comps, kids))

    # A prop that grows from `a` to `b` (a tent, a castle, a snowman's smile).
    def grow(self, S, node, event, a, b, time=0.8, delay=0):
        i = node.get("id") or self.id("grow")
        node["id"] = i
        node.setdefault("components", []).append(
            react("DelegateScaleFromTo", S, event, delay=delay, scaledObject="#" + i, initialScale=a, finalScale=b,
                  time=time))
        self.add(node)

    def pulse(self, S, node, event, factor=1.5):
        i = node.get("id") or self.id("pulse")
        node["id"] = i
        node.setdefault("components", []).append(
            react("DelegateScale", S, event, target="#" + i, usePlayer=False, scaleFactor=factor, scaleTime=0.3,
                  duration=0.4))
        self.add(node)

    def wobble(self, S, node, event, ax=0.12, fx=25, ay=0.05, fy=31, time=1.2):
        node.setdefault("components", []).append(
            react("DelegateSineWaveAnimation", S, event, moveInX=True, frequencyX=fx, amplitudeX=ax, moveInY=True,
                  frequencyY=fy, amplitudeY=ay, duration=time))
        self.add(node)

    def spin(self, S, node, event, to=360, axis="yAxis", time=1.5, delay=0):
        node.setdefault("components", []).append(
            react("DelegateRotate", S, event, delay=delay, **{axis: True}, startRotation=0, endRotation=to,
                  duration=time))
        self.add(node)

    # `node` slides from where it is by `by`.
    def slide(self, S, node, event, by, time=0.6, delay=0):
        i = node.get("id") or self.id("slide")
        node["id"] = i
        a, b = self.id("at"), self.id("to")
        p = node["position"]
        node.setdefault("components", []).append(
            react("DelegateTranslate", S, event, delay=delay, translatedObject="#" + i, start="#" + a, end="#" + b,
                  translateTime=time))
        self.add(obj("SlideFrom", p, id=a), obj("SlideTo", [p[k] + by[k] for k in range(3)], id=b), node)

    def sparkle(self, S, at, color, event, time=1.5, burst=False, delay=0, radius=0.5, gravity=-0.1):
        ps = {"type": "ParticleSystem", "m_PlayOnAwake": False, "m_Looping": True, "m_Duration": 1,
              "m_RateOverTime": 0 if burst else 30, "m_Shape": "Sphere", "m_ShapeRadius": radius,
              "m_StartColor": color, "m_StartSpeed": 2.2 if burst else 0.8, "m_GravityModifier": gravity,
              "m_StartSize": 0.12, "m_StartLifetime": 0.9, "m_MaxParticles": 64}
        if burst:
            ps["m_Bursts"] = [{"m_Time": 0, "m_Count": 30}]
        self.add(obj("Sparkle", at, [ps, react("DelegatePlayParticles", S, event, delay=delay, playTime=time)]))

    # A rain cloud over the hero's head for a while.
    def rain(self, S, event="IncorrectConclusion", mat="Stone"):
        c = self.cloud(mat)
        self.add(obj("CloudMaker", comps=[react("DelegateSpawnObject", S, event, objectToSpawn="#" + c,
                                                bodyPartToUse="Head", parentToSourceObject=True, duration=1.4)]))

    def cloud(self, mat):
        c = self.id("cloud")
        self.templates.append(obj("RainCloud", [4 * len(self.templates), 0, 0], id=c, children=[
            part("Puff", "Sphere", mat, [0, 0.8, 0], [0.9, 0.35, 0.6]),
            part("Drop", "Sphere", "Water", [0.2, 0.45, 0], [0.07, 0.12, 0.07])]))
        return c

    def blush(self, S, event, color, emission=(0.2, 0.02, 0.02, 1), time=1.5):
        self.add(obj("Face", comps=[react("DelegateChangeQuilloFaceColor", S, event, faceColor=color,
                                          faceEmissionColor=list(emission), transitionTime=0.3, duration=time)]))

    def soot(self, S, event, texture="Textures/Soot"):
        self.add(obj("Soot", comps=[react("DelegateChangeCharTextures", S, event, delay=0.3, faceTexture=texture,
                                          bodyTexture=texture)]))

    def look(self, S, node, event, time=3):
        i = node.get("id") or self.id("look")
        node["id"] = i
        node.setdefault("components", []).append(
            react("DelegateLookAt", S, event, looker="#" + i, bodyPart="Head", timer=time))
        self.add(node)

    def bell(self, S, at, event, delay=0.3):
        self.add(place("Bell", "ShipBell", at, scale=[0.6] * 3, comps=[
            {"type": "AudioSource", "m_Clip": "Audio/Bell", "m_PlayOnAwake": False},
            react("DelegatePlayOneShot", S, event, delay=delay)]))

    # Shown for a while on the outcome (fireworks, a lit lamp).
    def show(self, S, node, event, time=3, delay=0):
        i = node.get("id") or self.id("show")
        node["id"] = i
        node["active"] = False
        self.add(node, obj("Show", comps=[react("DelegateToggleObject", S, event, delay=delay, toggledObject="#" + i,
                                                findWithTag=False, toggledTime=time, startActive=False)]))

    def gone(self, S, node, event, delay=0.5):
        i = node.get("id") or self.id("gone")
        node["id"] = i
        self.add(node, obj("Gone", comps=[react("DelegateDestroyObject", S, event, delay=delay,
                                                objectToDestroy="#" + i)]))

    def close_up(self, S, event):
        self.uses_cams = True
        self.add(obj("CloseUp", comps=[react("DelegateCameraTimelineSetter", S, event, camLevelManager=CAMS,
                                             timelineIndex=1, startIndex=0, resetIndex=0)]))

    def throw(self, S, prop, to, event="CorrectStart", scale=0.4):
        t, d = self.id("thrown"), self.id("aim")
        self.templates.append(place(prop, "Thrown" + prop, [4 * len(self.templates), 0, 0], id=t, scale=[scale] * 3))
        self.add(obj("Aim", to, id=d),
                 obj("Throw", pivot3(S), [react("DelegateThrowObject", S, event, delay=0.1, duration=2.5,
                                                thrownObject="#" + t, useCharacterHand=True, pointB="#" + d,
                                                throwDelay=0.2, ETA=0.5)]))

    # An action list of the puzzle: {event: [(action object, delay)]}.
    def actions(self, S, lists, name="Lists"):
        self.lists.append(obj(name, comps=[{"type": "n_AnimEventSubscriptor", "levelPuzzle": [self.index, S],
                                            "events": [{"eventType": e, "subscribedActions": [
                                                {"action": a, "delay": d} for a, d in lists.get(e, [])]}
                                                for e in EVENTS]}]))

    def act_move(self, node, by, time=0.8):
        i = node.get("id") or self.id("mover")
        node["id"] = i
        a, b, m = self.id("a"), self.id("b"), self.id("move")
        p = node["position"]
        self.lists += [node, obj("From", p, id=a), obj("To", [p[k] + by[k] for k in range(3)], id=b),
                       obj("Move", comps=[{"type": "n_Translate", "pivot": "#" + i, "start": "#" + a, "end": "#" + b,
                                          "translationTime": time}], id=m)]
        return f"#{m}:n_Translate"

    def act_turn(self, node, to, time=1.2):
        i = node.get("id") or self.id("turner")
        node["id"] = i
        m = self.id("turn")
        self.lists += [node, obj("Turn", comps=[{"type": "n_Rotate", "pivot": "#" + i, "startRotation": [0, 0, 0],
                                                 "endRotation": to, "rotationTime": time}], id=m)]
        return f"#{m}:n_Rotate"

    def act_show(self, node):
        i = node.get("id") or self.id("shown")
        node["id"] = i
        node["active"] = False
        m = self.id("toggle")
        self.lists += [node, obj("Toggle", comps=[{"type": "n_ToggleObject", "toggledObject": "#" + i,
                                                   "startActive": False}], id=m)]
        return f"#{m}:n_ToggleObject"

    def act_sparkle(self, at, color, timer=0.8):
        i, m = self.id("fx"), self.id("fxon")
        self.lists += [obj("Sparkle", at, [{"type": "ParticleSystem", "m_PlayOnAwake": False, "m_Looping": True,
                                            "m_Duration": 1, "m_RateOverTime": 24, "m_Shape": "Sphere",
                                            "m_ShapeRadius": 0.3, "m_StartColor": color, "m_StartSpeed": 0.8,
                                            "m_GravityModifier": -0.1, "m_StartSize": 0.09, "m_StartLifetime": 0.7,
                                            "m_MaxParticles": 48}], id=i),
                       obj("SparkleOn", comps=[{"type": "n_ToggleParticles", "particles": f"#{i}:ParticleSystem",
                                                "timer": timer, "startAwake": False}], id=m)]
        return f"#{m}:n_ToggleParticles"

    def act_camera(self):
        self.uses_cams = True
        m = self.id("cam")
        self.lists.append(obj("SwingCamera", comps=[{"type": "n_CameraTimelineSetter", "startIndex": 0,
                                                     "timelineIndex": 1, "camLevelManager": CAMS}], id=m))
        return f"#{m}:n_CameraTimelineSetter"

    def act_stick(self, node, onto):
        i = node.get("id") or self.id("stuck")
        node["id"] = i
        o, m = self.id("onto"), self.id("stick")
        self.lists += [node, obj("Onto", onto, id=o),
                       obj("Stick", comps=[{"type": "n_ParentObject", "parentedObject": "#" + i, "parentObject": "#" + o,
                                            "getParentRotation": False}], id=m)]
        return f"#{m}:n_ParentObject"


CAMS = "#levelCams:LevelCameraTrackManager"


def pivot(k):
    return 5 * k, (2 if k % 2 else 0)


def pivot3(k):
    x, z = pivot(k)
    return [x, 0, z]


def near(S, dx, y, dz):
    """A point by pivot S: dx across, y up, dz behind the hero."""
    x, z = pivot(S)
    return [x + dx, y, z + dz]


# ---------------------------------------------------------------- the levels
# Each level function stages its puzzles on `L` and returns its puzzles:
# (option A, option B, right: "A", "B" or "AB", premium prop or None).

def bakery(L):
    # 1: the oven is cold (torch). 2: the birthday cake (candle; a star for premium). 3: thirsty (mug).
    L.add(part("Oven", "Cube", "Stone", near(1, 2, 0.9, 3.5), [1.6, 1.8, 1.2]),
          part("OvenDoor", "Cube", "Lava", near(1, 2, 0.7, 2.85), [1.1, 0.8, 0.1]),
          part("Counter", "Cube", "Planks", near(2, 1.8, 0.5, 3.5), [3, 1, 1.2]),
          part("Shelf", "Cube", "Wood", near(3, -2, 2.2, 4.5), [2.5, 0.1, 0.6]))
    L.add(place("Mug", "ShelfMug", near(3, -2.6, 2.45, 4.5), scale=[0.4] * 3),
          place("Book", "ShelfBook", near(3, -1.6, 2.6, 4.5), scale=[0.5] * 3))
    # Puzzle 1: the torch lights the oven; the fish flops about.
    glow = obj("OvenFire", near(1, 2, 0.7, 2.8), [mesh("Sphere", "Flame")], scale=[0.9, 0.5, 0.1])
    L.show(1, glow, "CorrectDelayEnd", time=6)
    L.light(1, "CorrectDelayEnd", [1, 0.7, 0.45, 1], time=2)
    L.throw(1, "Torch", near(1, 2, 0.8, 2.8))
    L.critter(1, near(1, -1.5, 0.25, 2.5), "Sphere", "Orange", [0.6, 0.3, 0.2],
              [("IncorrectStart", "GullShake"), ("IncorrectConclusion", "GullFlat")], name="Fish")
    L.critter(1, near(1, -2.5, 1.3, 4), "Sphere", "Dust", [0.5, 0.45, 0.45], [("IncorrectStart", "GullHop")],
              name="Cat", bubble_key="Cat_Meow", bubble_event="IncorrectStart",
              extra=[part("EarL", "Cube", "Dust", [-0.15, 0.25, 0], [0.1, 0.15, 0.05], [0, 0, 20]),
                     part("EarR", "Cube", "Dust", [0.15, 0.25, 0], [0.1, 0.15, 0.05], [0, 0, -20])])
    # Puzzle 2: a candle flies onto the cake and the room turns to party light; the premium star
    # goes up in fireworks; the carrot flattens the cake.
    cake = place("Cake", "BirthdayCake", near(2, 1.2, 1.25, 3.3), scale=[0.8] * 3)
    L.pulse(2, cake, "CorrectDelayEnd", 1.3)
    L.boom(2, near(2, 1.2, 1.2, 3.0), "Pink", n=5)
    L.throw(2, "Candle", near(2, 1.2, 1.5, 3.3))
    L.sky(2, "CorrectDelayEnd", [0.45, 0.25, 0.55, 1], time=2.5)
    L.light(2, "CorrectDelayEnd", [1, 0.75, 0.9, 1], time=2.5)
    L.sparkle(2, near(2, 1.2, 2.4, 3.3), [1, 0.85, 0.3, 1], "PremiumStart", burst=True, time=2.5)
    L.sky(2, "PremiumStart", [0.15, 0.1, 0.3, 1], time=3)
    L.blush(2, "IncorrectStart", [1, 0.6, 0.6, 1])
    # Puzzle 3: the mug goes to the hero, who blushes; the shovel clatters down from the shelf.
    L.give(3, "Mug", near(3, 1.5, 1.1, 2))
    L.blush(3, "CorrectDelayEnd", [1, 0.7, 0.55, 1], time=2)
    L.fall(3, "Shovel", near(3, -1, 2.6, 4.3), "IncorrectStart", scale=[0.5] * 3)
    L.soot(3, "IncorrectConclusion")
    sink = L.act_move(part("Steam", "Sphere", "Cloth", near(3, 1.5, 1.0, 2.2), [0.2, 0.2, 0.2]), [0, 1.2, 0])
    L.actions(3, {"CorrectDelayEnd": [(sink, 0.2)]})
    return [("Torch", "Fish", "A", None), ("Candle", "Carrot", "A", "Star"), ("Shovel", "Mug", "B", None)]


def beach(L):
    for k in range(1, 5):
        L.add(part(f"Sea{k}", "Cube", "Water", near(k, 0, 0.02, 7), [5.2, 0.05, 3]))
    L.add(part("PalmTrunk", "Cylinder", "Wood", near(1, -2.3, 1.5, 4.5), [0.25, 1.5, 0.25], [0, 0, 8]),
          part("PalmLeaves", "Sphere", "Leaf", near(1, -2.1, 3.1, 4.5), [1.6, 0.4, 1.6]),
          part("Towel", "Cube", "Red", near(2, -2, 0.02, 2.5), [0.9, 0.02, 1.6]))
    # 1: the sun is hot: the umbrella opens over the hero; the scarf makes it worse.
    shade = place("Umbrella", "Shade", near(1, 0, 2.2, 0), id="shade", scale=[0, 0, 0])
    L.grow(1, shade, "CorrectStart", [0, 0, 0], [1.6, 1.6, 1.6], time=0.5, delay=0.2)
    L.light(1, "CorrectDelayEnd", [0.8, 0.85, 0.95, 1], time=2)
    L.sky(1, "IncorrectStart", [1, 0.95, 0.75, 1], time=2)
    L.blush(1, "IncorrectStart", [1, 0.45, 0.35, 1], (0.35, 0.05, 0, 1), time=2)
    L.add(obj("Sun", near(1, 2.5, 5, 8), [mesh("Sphere", "Moon")], scale=[1.2, 1.2, 1.2]))
    # 2: a sandcastle, with either tool; a flag goes up the tower.
    castle = obj("Sandcastle", near(2, 1.6, 0, 3), id="castle", scale=[0.2, 0.2, 0.2], children=[
        part("Keep", "Cube", "Sand", [0, 0.5, 0], [1.2, 1, 1.2]),
        part("TowerL", "Cylinder", "Sand", [-0.7, 0.7, 0], [0.4, 0.7, 0.4]),
        part("TowerR", "Cylinder", "Sand", [0.7, 0.7, 0], [0.4, 0.7, 0.4])])
    L.grow(2, castle, "CorrectStart", [0.2, 0.2, 0.2], [1, 1, 1], time=1.2)
    flag = L.act_move(part("Flag", "Cube", "Red", near(2, 1.6, 0.5, 3), [0.3, 0.2, 0.03]), [0, 1.3, 0])
    sparkle = L.act_sparkle(near(2, 1.6, 2.0, 3), [1, 0.95, 0.5, 1])
    L.actions(2, {"CorrectDelayEnd": [(flag, 0), (sparkle, 0.6)]})
    # 3: the island: the boat sails in; the rock splashes; the premium balloon lifts off in close-up.
    boat = place("Boat", "Sailboat", near(3, 4, 0.2, 4.5), scale=[1.3] * 3)
    L.slide(3, boat, "CorrectStart", [-3, 0, -1.5], time=1.2)
    L.throw(3, "Rock", near(3, 1.5, 0, 5), event="IncorrectStart")
    L.sparkle(3, near(3, 1.5, 0.2, 5), [0.6, 0.8, 1, 1], "IncorrectConclusion", burst=True, gravity=0.5)
    L.close_up(3, "PremiumStart")
    balloon = place("Balloon", "Lifter", near(3, 0, 2.4, 0.3), scale=[0.8] * 3)
    L.show(3, balloon, "PremiumStart", time=2.5)
    # 4: the crab: the fish buys peace, the drum starts a fight.
    claws = [part("ClawL", "Sphere", "Red", [-0.35, 0.1, -0.1], [0.2, 0.15, 0.15]),
             part("ClawR", "Sphere", "Red", [0.35, 0.1, -0.1], [0.2, 0.15, 0.15])]
    L.critter(4, near(4, 1.5, 0.2, 1.5), "Sphere", "Red", [0.55, 0.25, 0.4],
              [("CorrectStart", "GullHop"), ("CorrectFinish", "GullBow"), ("IncorrectStart", "GullShake")],
              name="Crab", extra=claws, bubble_key="Crab_Deal", bubble_event="CorrectStart")
    L.give(4, "Fish", near(4, -1.5, 0.2, 1.5), scale=0.4)
    L.rain(4)
    return [("Umbrella", "Scarf", "A", None), ("Bucket", "Shovel", "AB", None), ("Boat", "Rock", "A", "Balloon"),
            ("Drum", "Fish", "B", None)]


def snowfield(L):
    for k, dx in ((1, -2.5), (2, 2.6), (3, -2.8), (4, 2.4)):
        L.add(obj(f"Pine{k}", near(k, dx, 0, 5), children=[
            part("Trunk", "Cylinder", "Wood", [0, 0.4, 0], [0.2, 0.4, 0.2]),
            part("Low", "Sphere", "Moss", [0, 1.2, 0], [1.3, 1, 1.3]),
            part("High", "Sphere", "Moss", [0, 2, 0], [0.8, 0.9, 0.8]),
            part("Cap", "Sphere", "Snow", [0, 2.4, 0], [0.5, 0.3, 0.5])]))
    # 1: freezing: the scarf (or the premium cocoa) warms the hero; the fish brings a snow flurry.
    L.give(1, "Scarf", near(1, 1.4, 0.2, 1.5), scale=0.6)
    L.blush(1, "CorrectDelayEnd", [1, 0.75, 0.7, 1], time=2)
    L.give(1, "Mug", near(1, -1.4, 0.3, 1.5), event="PremiumStart", scale=0.45)
    L.sparkle(1, near(1, 0, 3, 0.5), [1, 1, 1, 1], "IncorrectStart", time=2, radius=1.5, gravity=0.2)
    L.blush(1, "IncorrectConclusion", [0.65, 0.8, 1, 1], (0, 0.05, 0.2, 1))
    # 2: the snowman's nose: the carrot hops onto its face; the key knocks its head off.
    L.add(part("SnowBase", "Sphere", "Snow", near(2, 1.5, 0.6, 3), [1.2, 1.2, 1.2]),
          part("SnowBelly", "Sphere", "Snow", near(2, 1.5, 1.45, 3), [0.9, 0.9, 0.9]))
    head = obj("SnowHead", near(2, 1.5, 2.15, 3), [mesh("Sphere", "Snow"), react("DelegateApplyGravity", 2,
                                                                             "IncorrectStart", delay=0.3)],
               scale=[0.6, 0.6, 0.6])
    L.add(head)
    nose = place("Carrot", "Nose", near(2, -1, 0.2, 1.5), scale=[0.35] * 3, rot=[0, 0, -60])
    L.slide(2, nose, "CorrectStart", [2.5, 1.95, 1.2], time=0.6, delay=0.2)
    L.critter(2, near(2, 2.5, 0.3, 2.5), "Sphere", "Snow", [0.35, 0.25, 0.4], [("CorrectFinish", "GullHop")],
              name="SnowHare", bubble_key="Snowman_Thanks", bubble_event="CorrectDelayEnd")
    # 3: the sled is stuck: the rope pulls it out; the cake splats.
    sled = obj("Sled", near(3, 1.6, 0.15, 2.5), children=[part("Deck", "Cube", "Red", [0, 0, 0], [1.2, 0.1, 0.5]),
                                                          part("Runner", "Cube", "Metal", [0, -0.1, 0], [1.3, 0.04, 0.55])])
    L.slide(3, sled, "CorrectStart", [1.5, 0, -1.5], time=1)
    L.wobble(3, obj("Drift", near(3, 1.6, 0.2, 3.2), [mesh("Sphere", "Snow")], scale=[1.6, 0.5, 1]),
             "IncorrectConclusion")
    L.boom(3, near(3, 0.8, 0.3, 1.2), "Pink", event="IncorrectStart", n=4, size=0.2)
    L.sky(3, "IncorrectConclusion", [0.6, 0.62, 0.68, 1])
    # 4: night falls: the lantern brings an aurora; the rock leaves it dark and an owl hoots.
    L.sky(4, "CorrectDelayEnd", [0.1, 0.45, 0.4, 1], time=3)
    L.light(4, "CorrectDelayEnd", [1, 0.85, 0.6, 1], time=3)
    L.sparkle(4, near(4, 0, 5, 6), [0.4, 1, 0.7, 1], "CorrectDelayEnd", time=2.5, radius=3, gravity=0)
    L.light(4, "IncorrectStart", [0.3, 0.35, 0.55, 1], time=2)
    L.bird(4, near(4, 2.4, 2.6, 4.6), "Dust", "IncorrectStart", key="Owl_Hoot")
    L.give(4, "Lantern", near(4, -1.4, 0.3, 1.5), scale=0.5)
    return [("Fish", "Scarf", "B", "Mug"), ("Carrot", "Key", "A", None), ("Cake", "Rope", "B", None),
            ("Lantern", "Rock", "A", None)]


def forest(L):
    # No speech lines: the forest speaks for itself.
    for k in range(1, 5):
        for j, dx in enumerate((-2.6, 2.7)):
            L.add(obj(f"Tree{k}{j}", near(k, dx, 0, 4.5 + j), children=[
                part("Trunk", "Cylinder", "Wood", [0, 1.2, 0], [0.35, 1.2, 0.35]),
                part("Crown", "Sphere", "Moss", [0, 2.8, 0], [1.8, 1.6, 1.8])]))
    L.add(obj("Moon", near(2, 0, 6, 10), [mesh("Sphere", "Moon")], id="moon", scale=[1.5, 1.5, 1.5]))
    # 1: dark woods: the lantern brings fireflies; the bone rustles the bushes.
    L.give(1, "Lantern", near(1, 1.4, 0.3, 1.5), scale=0.5)
    L.sparkle(1, near(1, 0, 1.5, 2.5), [0.8, 1, 0.4, 1], "CorrectDelayEnd", time=3, radius=1.8, gravity=-0.02)
    L.light(1, "CorrectDelayEnd", [0.75, 0.85, 0.6, 1], time=3)
    L.wobble(1, obj("Bush", near(1, 1.8, 0.5, 3), [mesh("Sphere", "Leaf")], scale=[1.2, 1, 1.2]),
             "IncorrectStart")
    L.bird(1, near(1, -2.6, 3.1, 4.2), "Dust", "IncorrectConclusion", key="Owl_Hoot")
    # 2: the wolf pup: the bone makes a friend; the cheese makes it growl.
    ears = [part("EarL", "Cube", "Stone", [-0.15, 0.3, -0.1], [0.1, 0.18, 0.05]),
            part("EarR", "Cube", "Stone", [0.15, 0.3, -0.1], [0.1, 0.18, 0.05])]
    L.critter(2, near(2, 1.6, 0.35, 1.8), "Sphere", "Stone", [0.5, 0.55, 0.7],
              [("CorrectStart", "GullHop"), ("CorrectFinish", "GullBow"), ("IncorrectStart", "GullShake"),
               ("IncorrectConclusion", "GullFlat")], name="Pup", extra=ears, bubble_key="Pup_Woof",
              bubble_event="CorrectDelayEnd")
    L.throw(2, "Bone", near(2, 1.6, 0.2, 1.4))
    L.light(2, "IncorrectConclusion", [0.4, 0.3, 0.45, 1])
    # 3: the crossroads: the map swings the camera to the signpost, which turns; the drum scares bats.
    sign = obj("Signpost", near(3, 1.5, 1.3, 2.5), children=[part("Board", "Cube", "Planks", [0.3, 0, 0], [0.9, 0.25, 0.05])])
    L.add(part("Post", "Cylinder", "Wood", near(3, 1.5, 0.6, 2.5), [0.1, 0.7, 0.1]))
    turn = L.act_turn(sign, [0, 180, 0])
    cam = L.act_camera()
    L.actions(3, {"CorrectStart": [(cam, 0)], "CorrectDelayEnd": [(turn, 0)]})
    bats = obj("Bats", near(3, 0, 2.5, 3), id="bats", children=[
        part(f"Bat{i}", "Cube", "Lava", [0.6 * i - 0.6, 0.2 * (i % 2), 0], [0.35, 0.08, 0.1]) for i in range(3)])
    L.show(3, bats, "IncorrectStart", time=1.5)
    L.sky(3, "IncorrectConclusion", [0.05, 0.03, 0.08, 1])
    # 4: dawn, with either the bell or the star: the moon grows then the sky lightens.
    L.grow(4, obj("BigMoon", near(4, 0, 5.5, 9), [mesh("Sphere", "Moon")], scale=[1, 1, 1]), "CorrectStart",
           [1, 1, 1], [2.5, 2.5, 2.5], time=1.2)
    L.sky(4, "CorrectDelayEnd", [0.95, 0.65, 0.5, 1], time=3)
    L.light(4, "CorrectDelayEnd", [1, 0.85, 0.7, 1], time=3)
    return [("Lantern", "Bone", "A", None), ("Bone", "Cheese", "A", None), ("Drum", "Map", "B", None),
            ("Bell", "Star", "AB", None)]


def desert(L):
    for k in range(1, 6):
        L.add(part(f"Dune{k}", "Sphere", "Dune", near(k, 2.5 if k % 2 else -2.5, 0, 10), [7, 1.6, 3]))
    L.add(obj("Pyramid", near(4, 0, 1.8, 7), rot=[45, 0, 45], children=[part("Block", "Cube", "Sand", [0, 0, 0], [3, 3, 3])]))
    # 1: water: the mug; the book dries out the hero.
    L.give(1, "Mug", near(1, 1.4, 0.3, 1.5), scale=0.45)
    L.blush(1, "IncorrectConclusion", [1, 0.55, 0.4, 1], (0.3, 0.05, 0, 1))
    L.light(1, "IncorrectStart", [1, 0.8, 0.6, 1], time=2)
    # 2: the camel: the carrot gets it going; the magnet gets a grumpy shake.
    hump = [part("Hump", "Sphere", "Sand", [0, 0.35, 0], [0.5, 0.45, 0.5]),
            part("Neck", "Cylinder", "Sand", [-0.55, 0.4, 0], [0.15, 0.35, 0.15], [0, 0, -30]),
            part("Head", "Sphere", "Sand", [-0.75, 0.75, 0], [0.3, 0.25, 0.25])]
    L.critter(2, near(2, 1.8, 0.8, 2.8), "Sphere", "Sand", [1.2, 0.55, 0.55],
              [("CorrectStart", "GullHop"), ("IncorrectStart", "GullShake"), ("CorrectFinish", "GullBow")],
              name="Camel", extra=hump, bubble_key="Camel_Hmph", bubble_event="IncorrectStart")
    L.throw(2, "Carrot", near(2, 1.1, 1.5, 2.8))
    # 3: the sandstorm: the scarf covers the hero; the balloon blows away.
    L.give(3, "Scarf", near(3, -1.4, 0.2, 1.5), scale=0.6)
    L.sparkle(3, near(3, 0, 1.5, 2), [0.9, 0.75, 0.45, 1], "CorrectStart", time=2.5, radius=2, gravity=0)
    L.sky(3, "CorrectStart", [0.85, 0.6, 0.35, 1], time=2.5)
    balloon = place("Balloon", "LostBalloon", near(3, 0.8, 1.2, 0.5), scale=[0.6] * 3)
    L.slide(3, balloon, "IncorrectStart", [5, 4, 3], time=1.5)
    # 4: the pyramid door: the key (or the premium star) slides it up; the hammer bounces off.
    door = obj("Door", near(4, 0.5, 0.8, 4.2), [mesh("Cube", "Choco")], scale=[1.2, 1.6, 0.2])
    L.slide(4, door, "CorrectDelayEnd", [0, 1.6, 0], time=1)
    L.close_up(4, "PremiumStart")
    L.sparkle(4, near(4, 0.5, 1.2, 4), [1, 0.9, 0.4, 1], "PremiumStart", burst=True, time=2)
    L.boom(4, near(4, 0.5, 0.1, 3.6), "Sand", n=4, size=0.22)
    # 5: the oasis: the map turns the sky to sunset and the palms sway; the cheese melts the hero.
    palm = obj("Palm", near(5, 2, 0, 4), children=[part("Trunk", "Cylinder", "Wood", [0, 1.2, 0], [0.2, 1.2, 0.2]),
                                                   part("Fronds", "Sphere", "Leaf", [0, 2.5, 0], [1.5, 0.4, 1.5])])
    L.wobble(5, palm, "CorrectDelayEnd", ax=0.15, fx=3, ay=0.02, fy=5, time=2)
    L.add(part("Pool", "Cylinder", "Water", near(5, 2.5, 0.02, 2.5), [2.2, 0.02, 1.4]))
    L.sky(5, "CorrectDelayEnd", [1, 0.55, 0.35, 1], time=3)
    L.add(obj("Melt", comps=[react("DelegateScale", 5, "IncorrectConclusion", usePlayer=True, scaleFactor=0.7,
                                   scaleTime=0.3, duration=0.6)]))
    return [("Mug", "Book", "A", None), ("Magnet", "Carrot", "B", None), ("Scarf", "Balloon", "A", None),
            ("Key", "Hammer", "A", "Star"), ("Cheese", "Map", "B", None)]


def garden(L):
    for k in range(1, 6):
        L.add(part(f"Hedge{k}", "Cube", "Leaf", near(k, 0, 0.5, 6), [5, 1, 0.8]))
    # 1: pouring rain: the umbrella; the fish gets a cloud of its own over the hero.
    L.give(1, "Umbrella", near(1, 1.4, 0.4, 1.5), scale=0.6)
    L.sparkle(1, near(1, 0, 3.5, 2), [0.6, 0.7, 1, 1], "IncorrectStart", time=2, radius=2, gravity=1)
    L.rain(1)
    # 2: thirsty flowers: the can makes them grow; the hammer flattens one.
    for j, dx in enumerate((-0.6, 0.2, 1.0)):
        stem = obj(f"Flower{j}", near(2, 1 + dx, 0, 2.6), scale=[0.5, 0.5, 0.5], children=[
            part("Stem", "Cylinder", "Leaf", [0, 0.5, 0], [0.08, 0.5, 0.08]),
            part("Bloom", "Sphere", ("Pink", "Yellow", "Red")[j], [0, 1.05, 0], [0.35, 0.35, 0.35])])
        L.grow(2, stem, "CorrectDelayEnd", [0.5, 0.5, 0.5], [1.2, 1.4, 1.2], time=1, delay=0.2 * j)
    L.throw(2, "WateringCan", near(2, 1.2, 1.5, 2.6), scale=0.3)
    L.fall(2, "Hammer", near(2, 1, 3, 2.6), "IncorrectStart", scale=[0.6] * 3)
    # 3: the snail: it takes the carrot or the apple and moves aside.
    shell = [part("Shell", "Sphere", "Choco", [0.1, 0.3, 0], [0.5, 0.5, 0.3])]
    snail = obj("Snail", near(3, 1.2, 0.15, 1), children=[
        obj("Body", [0, 0, 0], children=[part("Foot", "Sphere", "Sand", [0, 0, 0], [0.8, 0.25, 0.3])] + shell)])
    L.slide(3, snail, "CorrectDelayEnd", [0, 0, 2], time=1.2)
    L.critter(3, near(3, -1.5, 0.8, 3.5), "Sphere", "Blue", [0.3, 0.3, 0.3], [("CorrectStart", "GullHop")],
              name="Bluebird")
    L.light(3, "CorrectDelayEnd", [1, 0.95, 0.8, 1], time=2)
    # 4: the gnome's hat: the bucket fits; the rock bonks it.
    gnome = obj("Gnome", near(4, 1.5, 0, 2.5), id="gnome", children=[
        part("Coat", "Cylinder", "Blue", [0, 0.35, 0], [0.5, 0.35, 0.5]),
        part("Beard", "Sphere", "Cloth", [0, 0.8, -0.1], [0.45, 0.4, 0.4]),
        part("Nose", "Sphere", "Pink", [0, 0.95, -0.3], [0.15, 0.15, 0.15])])
    L.pulse(4, gnome, "CorrectDelayEnd", 1.3)
    hat = L.act_stick(place("Bucket", "Hat", near(4, -1.2, 0.25, 1.2), scale=[0.5] * 3), near(4, 1.5, 1.25, 2.5))
    sparkle = L.act_sparkle(near(4, 1.5, 1.6, 2.5), [1, 1, 0.6, 1])
    L.actions(4, {"CorrectStart": [(hat, 0.3), (sparkle, 0.4)]})
    L.boom(4, near(4, 1.5, 0.2, 2.3), "Rock", n=3)
    L.soot(4, "IncorrectConclusion")
    # 5: a rainbow: the kite flies; the rope tangles.
    kite = place("Kite", "FlyingKite", near(5, 1.5, 3.2, 3), scale=[0.8] * 3)
    L.wobble(5, kite, "CorrectDelayEnd", ax=1.2, fx=3, ay=0.3, fy=9, time=2)
    L.sky(5, "CorrectDelayEnd", [0.5, 0.8, 1, 1], time=3)
    L.light(5, "CorrectDelayEnd", [1, 0.95, 0.75, 1], time=3)
    L.show(5, obj("Rainbow", near(5, 0, 4, 8), children=[
        part(f"Band{i}", "Cube", m, [0, 0.4 * i, 0], [8, 0.4, 0.05]) for i, m in
        enumerate(("Purple", "Blue", "Green", "Yellow", "Orange", "Red"))]), "CorrectDelayEnd", time=3)
    L.wobble(5, place("Rope", "Tangle", near(5, 1, 0.2, 1.5), scale=[0.6] * 3), "IncorrectStart")
    return [("Umbrella", "Fish", "A", None), ("Hammer", "WateringCan", "B", None), ("Carrot", "Apple", "AB", None),
            ("Bucket", "Rock", "A", None), ("Rope", "Kite", "B", None)]


def cave(L):
    # Only the first two puzzles have a line: deeper in, the hero falls quiet.
    for k in range(1, 6):
        for j, (dx, h) in enumerate(((-2.4, 1.2), (2.6, 0.8))):
            L.add(part(f"Crystal{k}{j}", "Cube", "Crystal", near(k, dx, h / 2, 4 + j), [0.4, h, 0.4], [0, 30, 15 - 30 * j]))
        L.add(part(f"Ceiling{k}", "Cube", "Lava", near(k, 0, 7.2, 5), [5.5, 0.5, 4]))
    # 1: dark tunnel: the torch; the fish lets the bats out.
    L.give(1, "Torch", near(1, 1.4, 0.3, 1.5), scale=0.5)
    L.light(1, "CorrectDelayEnd", [1, 0.7, 0.4, 1], time=3)
    bats = obj("Bats", near(1, 0, 2.5, 3), children=[
        part(f"Bat{i}", "Cube", "Stone", [0.6 * i - 0.6, 0.2 * (i % 2), 0], [0.35, 0.08, 0.1]) for i in range(3)])
    L.slide(1, bats, "IncorrectStart", [-3, 1, 0], time=1)
    # 2: a crystal wall: the hammer (or the premium magnet) shatters it; the pillow just bounces.
    wall = obj("Wall", near(2, 1.5, 0, 1.5), children=[
        part(f"Shard{i}", "Cube", "Crystal", [0.35 * (i % 3) - 0.35, 0.4 + 0.4 * (i // 3), 0], [0.35, 0.38, 0.3])
        for i in range(6)])
    ids = []
    for i, c in enumerate(wall["children"]):
        c["id"] = f"shard{i}"
        ids.append("#" + c["id"])
    wall["components"] = [react("DelegateExplosion", 2, "CorrectStart", delay=0.3, affectedObjects=ids,
                                explosionForce=300, explosionRadius=3),
                          react("DelegateExplosion", 2, "PremiumStart", delay=0.3, affectedObjects=ids,
                                explosionForce=500, explosionRadius=3)]
    L.add(wall)
    L.close_up(2, "PremiumStart")
    L.pulse(2, place("Pillow", "Bouncy", near(2, 1, 0.25, 1.2), scale=[0.5] * 3), "IncorrectStart", 1.6)
    # 3: a drop: the rope lowers a bucket lift; the cake tumbles down.
    L.add(part("Ledge", "Cube", "Stone", near(3, 2, 0.5, 3), [1.5, 1, 1.5]))
    L.fall(3, "Cake", near(3, 2, 1.5, 3), "IncorrectStart", scale=[0.6] * 3)
    lift = L.act_move(place("Bucket", "Lift", near(3, -1.5, 2.5, 2), scale=[0.6] * 3), [0, -2.2, 0], time=1)
    L.actions(3, {"CorrectStart": [(lift, 0)]})
    # 4: the treasure chest: the key opens its lid; the cheese brings a mouse.
    chest = obj("Chest", near(4, 1.6, 0.86, 3.55), [{"type": "Animator", "m_Controller": "Anim/Props/Lid"},
                                                    {"type": "AnimatorInterface"}],
                [obj("Base", [0, -0.46, -0.35], [mesh("Cube", "Planks")], scale=[1, 0.8, 0.7]),
                 obj("Body", [0, 0, 0], children=[part("Shape", "Cube", "Brass", [0, 0, -0.36], [1.05, 0.12, 0.75])])],
                id="chest")
    L.add(chest, obj("Unlock", comps=[react("DelegateTriggerAnimator", 4, "CorrectStart", delay=0.3,
                                            anim="#chest:Animator", trigger="open", isResetComponent=False)]),
          obj("Relock", comps=[react("DelegateResetter", 4, "CorrectFinish", resettableAnimator="#chest:AnimatorInterface",
                                     animResetTrigger="close")]))
    L.sparkle(4, near(4, 1.6, 1.2, 3.3), [1, 0.85, 0.2, 1], "CorrectDelayEnd", burst=True, time=2)
    L.critter(4, near(4, -1.2, 0.15, 1.2), "Sphere", "Stone", [0.3, 0.2, 0.4],
              [("IncorrectStart", "GullHop"), ("IncorrectConclusion", "GullShake")], name="Mouse",
              bubble_key="Mouse_Squeak", bubble_event="IncorrectStart")
    # 5: the way out: the map turns the light to day; the book leaves the hero in the dark.
    L.sky(5, "CorrectDelayEnd", [0.6, 0.8, 1, 1], time=3)
    L.light(5, "CorrectDelayEnd", [1, 0.97, 0.9, 1], time=3)
    L.light(5, "IncorrectStart", [0.25, 0.25, 0.35, 1], time=2)
    L.look(5, obj("Glowworm", near(5, 1.5, 2, 2), [mesh("Sphere", "Crystal")], scale=[0.3, 0.3, 0.3]), "CorrectStart")
    return [("Torch", "Fish", "A", None), ("Pillow", "Hammer", "B", "Magnet"), ("Rope", "Cake", "A", None),
            ("Cheese", "Key", "B", None), ("Map", "Book", "A", None)]


def lighthouse(L):
    for k in range(1, 7):
        L.add(part(f"Waves{k}", "Cube", "Water", near(k, 0, 0.05, 7.5), [5.2, 0.1, 4]))
    L.add(obj("Tower", near(3, 2.8, 0, 4.5), children=[
        part(f"Ring{i}", "Cylinder", "Red" if i % 2 else "Cloth", [0, 0.8 + 1.6 * i, 0], [1.4 - 0.1 * i, 0.8, 1.4 - 0.1 * i])
        for i in range(4)]))
    # 1: the locked door: the key; the fish gets a wave in the face.
    door = obj("Door", near(1, 1.5, 0.8, 3), [mesh("Cube", "Wood")], scale=[1, 1.6, 0.15])
    L.slide(1, door, "CorrectDelayEnd", [1.1, 0, 0], time=0.6)
    L.throw(1, "Key", near(1, 1.5, 0.8, 2.9))
    L.sparkle(1, near(1, 0, 1.5, 0.3), [0.6, 0.8, 1, 1], "IncorrectConclusion", burst=True, gravity=0.6)
    L.blush(1, "IncorrectConclusion", [0.7, 0.85, 1, 1], (0, 0.05, 0.2, 1))
    # 2: dark stairs: the lantern; the drum makes the hero jump out of its skin.
    L.give(2, "Lantern", near(2, 1.4, 0.3, 1.5), scale=0.5)
    L.light(2, "CorrectDelayEnd", [1, 0.85, 0.6, 1], time=2)
    L.add(obj("Jump", comps=[react("DelegateScale", 2, "IncorrectStart", usePlayer=True, scaleFactor=1.3,
                                   scaleTime=0.15, duration=0.3)]))
    L.wobble(2, place("Drum", "Rattle", near(2, -1.2, 0.3, 1.5), scale=[0.5] * 3), "IncorrectStart", ax=0.05, fx=40)
    # 3: the great lamp: the torch lights it in close-up; the mug douses the wick with steam.
    lamp = obj("Lamp", near(3, 2.8, 7, 4.5), [mesh("Sphere", "Flame")], scale=[1.2, 1.2, 1.2])
    L.show(3, lamp, "CorrectDelayEnd", time=8)
    L.close_up(3, "CorrectStart")
    L.light(3, "CorrectDelayEnd", [1, 0.85, 0.45, 1], time=3)
    L.sparkle(3, near(3, 0.5, 1.2, 1.5), [0.9, 0.9, 0.9, 1], "IncorrectStart", time=1.5, gravity=-0.3)
    # 4: a ship lost in the storm: the bell rings it home; the book blows away.
    L.bell(4, near(4, 1.4, 1.6, 2.5), "CorrectStart")
    ship = place("Boat", "Ship", near(4, 4, 0.3, 7), scale=[1.5] * 3)
    L.slide(4, ship, "CorrectDelayEnd", [-4, 0, -1.5], time=1.5)
    L.slide(4, place("Book", "Pages", near(4, -0.8, 0.3, 1), scale=[0.4] * 3), "IncorrectStart", [-4, 3, 2], time=1)
    # 5: a broken window: the hammer (or the premium star) fixes it; the cheese gets pecked by a gull.
    pane = obj("Pane", near(5, 1.5, 1.5, 3.5), [mesh("Cube", "Ice")], scale=[0.05, 0.05, 0.05])
    L.grow(5, pane, "CorrectDelayEnd", [0.05, 0.05, 0.05], [1, 1, 0.05], time=0.6)
    L.add(part("Frame", "Cube", "Wood", near(5, 1.5, 1.5, 3.55), [1.2, 1.2, 0.04]))
    L.sparkle(5, near(5, 1.5, 1.5, 3.2), [1, 0.95, 0.4, 1], "PremiumStart", burst=True, time=2)
    L.sky(5, "PremiumStart", [0.3, 0.5, 0.75, 1], time=3)
    L.bird(5, near(5, -1.4, 1.6, 2.5), "Cloth", "IncorrectStart", key="Gull_Mine")
    # 6: cold sailors: cocoa or a scarf, both welcome; they bow.
    for j, dx in enumerate((1.2, 2.2)):
        L.critter(6, near(6, dx, 0.6, 2.8), "Sphere", "Blue", [0.5, 0.9, 0.5],
                  [("CorrectFinish", "GullBow"), ("CorrectStart", "GullHop")], name=f"Sailor{j}",
                  extra=[part("Head", "Sphere", "Cream", [0, 0.6, 0], [0.35, 0.35, 0.35]),
                         part("Cap", "Cylinder", "Cloth", [0, 0.8, 0], [0.3, 0.06, 0.3])],
                  bubble_key="Sailor_Cheers" if j == 0 else None, bubble_event="CorrectDelayEnd")
    L.sky(6, "CorrectDelayEnd", [0.55, 0.7, 0.9, 1], time=3)
    return [("Key", "Fish", "A", None), ("Drum", "Lantern", "B", None), ("Torch", "Mug", "A", None),
            ("Bell", "Book", "A", None), ("Cheese", "Hammer", "B", "Star"), ("Mug", "Scarf", "AB", None)]


def castle(L):
    for k in range(1, 7):
        L.add(part(f"Wall{k}", "Cube", "Stone", near(k, 0, 2, 6.5), [5.2, 4, 0.6]),
              part(f"Banner{k}", "Cube", "Purple", near(k, 1.5, 2.5, 6.1), [0.8, 1.8, 0.05]))
    L.add(part("Carpet", "Cube", "Carpet", near(3, 0, 0.02, 0), [30, 0.02, 1.4]))
    # 1: the drawbridge: the rope lowers it; the carrot makes the guard laugh.
    bridge = obj("Drawbridge", near(1, 1.8, 0.1, 2.5), rot=[0, 0, 0], children=[
        part("Planks", "Cube", "Planks", [0, 1.2, 0], [1.4, 2.4, 0.15])])
    L.spin(1, bridge, "CorrectDelayEnd", to=-80, axis="xAxis", time=1)
    L.critter(1, near(1, -1.6, 0.7, 3), "Cylinder", "Metal", [0.5, 0.7, 0.5],
              [("IncorrectStart", "GullShake"), ("IncorrectConclusion", "GullHop")], name="Guard",
              extra=[part("Helmet", "Sphere", "Metal", [0, 0.85, 0], [0.45, 0.4, 0.45])],
              bubble_key="Guard_Haha", bubble_event="IncorrectStart")
    # 2: the hungry king: the cake; the rock makes him cross.
    L.critter(2, near(2, 1.6, 0.8, 2.8), "Sphere", "Purple", [0.8, 1.1, 0.7],
              [("CorrectStart", "GullHop"), ("CorrectFinish", "GullBow"), ("IncorrectConclusion", "GullShake")],
              name="King", extra=[part("Crown", "Cylinder", "Brass", [0, 0.7, 0], [0.4, 0.12, 0.4]),
                                  part("Face", "Sphere", "Cream", [0, 0.35, -0.3], [0.4, 0.35, 0.2])],
              bubble_key="King_Splendid", bubble_event="CorrectDelayEnd")
    L.throw(2, "Cake", near(2, 1.6, 1.2, 2.4), scale=0.35)
    L.light(2, "IncorrectConclusion", [0.8, 0.5, 0.5, 1])
    # 3: the dragon wants to play: the balloon (or the premium star, with fireworks); the book bores it.
    dragon = obj("Dragon", near(3, 2, 1, 3.5), children=[
        part("Body", "Sphere", "Green", [0, 0, 0], [1.2, 0.8, 0.8]),
        part("Head", "Sphere", "Green", [-0.8, 0.5, 0], [0.5, 0.45, 0.45]),
        part("Wing", "Cube", "Leaf", [0.2, 0.5, 0.2], [0.8, 0.05, 0.6], [0, 0, 20])])
    L.slide(3, dragon, "CorrectDelayEnd", [0, 1.5, 0], time=0.8)
    L.show(3, obj("Fireworks", near(3, 0.5, 3.5, 3), [
        {"type": "ParticleSystem", "m_PlayOnAwake": True, "m_Looping": True, "m_Duration": 0.5,
         "m_RateOverTime": 0, "m_Bursts": [{"m_Time": 0, "m_Count": 24}], "m_Shape": "Sphere",
         "m_ShapeRadius": 0.2, "m_StartColor": [1, 0.5, 0.9, 1], "m_StartSpeed": 2.5, "m_GravityModifier": 0.3,
         "m_StartSize": 0.12, "m_StartLifetime": 0.8, "m_MaxParticles": 96}]), "PremiumStart", time=3)
    L.sky(3, "PremiumStart", [0.2, 0.1, 0.35, 1], time=3)
    L.add(obj("Snooze", comps=[react("DelegateScale", 3, "IncorrectConclusion", target="#dragonZ", usePlayer=False,
                                     scaleFactor=1.5, scaleTime=0.3, duration=0.6)]),
          part("Zzz", "Sphere", "Cloth", near(3, 1.2, 2.3, 3.5), [0.2, 0.2, 0.2]))
    L.objects[-1]["id"] = "dragonZ"
    # 4: the jester's music: the drum or the bell; the camera swings in and the jester spins.
    jester = obj("Jester", near(4, 1.5, 0, 2.5), children=[
        part("Suit", "Cylinder", "Red", [0, 0.5, 0], [0.4, 0.5, 0.4]),
        part("Head", "Sphere", "Cream", [0, 1.15, 0], [0.35, 0.35, 0.35]),
        part("HatL", "Cube", "Yellow", [-0.15, 1.4, 0], [0.1, 0.3, 0.1], [0, 0, 30]),
        part("HatR", "Cube", "Green", [0.15, 1.4, 0], [0.1, 0.3, 0.1], [0, 0, -30])])
    L.spin(4, jester, "CorrectDelayEnd", to=720, time=1.5)
    cam = L.act_camera()
    confetti = L.act_sparkle(near(4, 1.5, 2, 2.5), [1, 0.4, 0.7, 1], timer=1.2)
    L.actions(4, {"CorrectStart": [(cam, 0), (confetti, 0.5)]})
    # 5: the dark throne room: the candle; the fish makes the court faint.
    L.give(5, "Candle", near(5, 1.4, 0.3, 1.5), scale=0.5)
    L.light(5, "CorrectDelayEnd", [1, 0.8, 0.55, 1], time=2.5)
    L.fall(5, "Pillow", near(5, -1.5, 2.5, 2.5), "IncorrectStart", scale=[0.6] * 3)
    L.blush(5, "IncorrectConclusion", [0.75, 0.95, 0.7, 1], (0, 0.15, 0, 1))
    # 6: the grand finale: the torch lights the fireworks; the pillow puts everyone to sleep.
    L.close_up(6, "CorrectStart")
    L.sparkle(6, near(6, 0.5, 3.5, 3), [1, 0.7, 0.3, 1], "CorrectDelayEnd", burst=True, time=3)
    L.sparkle(6, near(6, -1.5, 4, 3.5), [0.6, 0.7, 1, 1], "CorrectDelayEnd", burst=True, time=3, delay=0.5)
    L.sky(6, "CorrectDelayEnd", [0.15, 0.1, 0.3, 1], time=4)
    L.light(6, "IncorrectStart", [0.35, 0.3, 0.5, 1], time=2)
    L.rain(6, mat="Cloth")
    return [("Rope", "Carrot", "A", None), ("Rock", "Cake", "B", None), ("Balloon", "Book", "A", "Star"),
            ("Drum", "Bell", "AB", None), ("Fish", "Candle", "B", None), ("Torch", "Pillow", "A", None)]


# name, builder, sky, light, ground material, clips per stage, looks
NEW_LEVELS = [
    ("Bakery", bakery, [0.95, 0.8, 0.65, 1], [1, 0.9, 0.75, 1], "Tiles",
     [{}, {}, {"c_correct": "Anim/Quillo/Cheer"}, {"c_incorrectConclusion": "Anim/Quillo/Slump"}], {}),
    ("Beach", beach, [0.45, 0.8, 0.95, 1], [1, 0.97, 0.88, 1], "Sand",
     [{"c_walkToTarget": "Anim/Quillo/Strut"}, {}, {"c_correct": "Anim/Quillo/Cheer"}, {"c_premium": "Anim/Quillo/Bow"},
      {"c_incorrectStart": "Anim/Quillo/Shiver"}], {"body": "Stripes"}),
    ("Snowfield", snowfield, [0.78, 0.85, 0.92, 1], [0.88, 0.92, 1, 1], "Snow",
     [{"c_walkToTarget": "Anim/Quillo/Tiptoe"}, {"c_incorrectStart": "Anim/Quillo/Shiver", "c_premium": "Anim/Quillo/Bow"},
      {}, {"c_incorrectConclusion": "Anim/Quillo/Slump"}, {"c_correct": "Anim/Quillo/Cheer"}],
     {"body": "Knit", "face": ("Rosy", [1, 0.85, 0.85, 1], [0.15, 0.02, 0.02, 1])}),
    ("Forest", forest, [0.36, 0.44, 0.68, 1], [0.55, 0.6, 0.85, 1], "Moss",
     [{"c_walkToTarget": "Anim/Quillo/Tiptoe"}, {"c_incorrectStart": "Anim/Quillo/Shiver"}, {}, {},
      {"c_correct": "Anim/Quillo/Cheer"}], {"face": (None, [0.85, 0.9, 1, 1], [0.05, 0.08, 0.2, 1])}),
    ("Desert", desert, [0.98, 0.78, 0.5, 1], [1, 0.9, 0.7, 1], "Sand",
     [{}, {"c_incorrectConclusion": "Anim/Quillo/Slump"}, {"c_correct": "Anim/Quillo/Cheer"}, {},
      {"c_premium": "Anim/Quillo/Bow"}, {"c_walkToTarget": "Anim/Quillo/Strut"}], {}),
    ("Garden", garden, [0.6, 0.65, 0.7, 1], [0.85, 0.9, 0.9, 1], "Grass",
     [{}, {"c_incorrectStart": "Anim/Quillo/Shiver"}, {}, {"c_correct": "Anim/Quillo/Cheer"}, {},
      {"c_walkToTarget": "Anim/Quillo/Strut"}], {}),
    ("Cave", cave, [0.5, 0.4, 0.42, 1], [0.6, 0.55, 0.7, 1], "Lava",
     [{"c_walkToTarget": "Anim/Quillo/Tiptoe"}, {}, {"c_premium": "Anim/Quillo/Bow"}, {"c_incorrectConclusion": "Anim/Quillo/Slump"},
      {"c_correct": "Anim/Quillo/Cheer"}, {}], {}),
    ("Lighthouse", lighthouse, [0.25, 0.35, 0.42, 1], [0.7, 0.78, 0.85, 1], "Stone",
     [{}, {"c_incorrectConclusion": "Anim/Quillo/Slump"}, {"c_incorrectStart": "Anim/Quillo/Shiver"}, {}, {},
      {"c_premium": "Anim/Quillo/Bow"}, {"c_correct": "Anim/Quillo/Cheer"}], {}),
    ("Castle", castle, [0.35, 0.25, 0.45, 1], [1, 0.88, 0.75, 1], "Stone",
     [{"c_walkToTarget": "Anim/Quillo/Strut"}, {}, {"c_correct": "Anim/Quillo/Cheer"}, {"c_premium": "Anim/Quillo/Bow"},
      {"c_correct": "Anim/Quillo/Cheer"}, {"c_incorrectConclusion": "Anim/Quillo/Slump"}, {"c_correct": "Anim/Quillo/Cheer"}],
     {"body": "Royal"}),
]
FIRST = ["Meadow", "Harbor", "Attic"]


def stages(n_puzzles):
    walk = {"m_CharacterMovementData": "Data/Walk", "m_AnimationDelay": 0.5, "m_MovementDuration": 2,
            "m_IncorrectAnimationDelay": 1, "m_IncorrectAnimationDuration": 1.5}
    return walk, {"m_CharacterMovementData": "Data/Walk", "m_AnimationDelay": 0.75, "m_MovementDuration": 1.5,
                  "m_IncorrectAnimationDelay": 1, "m_IncorrectAnimationDuration": 1.5}


def buttons(level, key, a, b, right, premium, voices="Option"):
    """A puzzle's choice, with the option voices scripts/make_audio.py renders: the level's own
    ("Option", the later levels) or those of an earlier puzzle of the level."""
    voice = f"Audio/Levels/{level}/{voices}_"
    d = {"type": "PuzzleButtonsData", "m_ClipForOptionA": voice + "A", "m_ClipForOptionB": voice + "B",
         "m_ClipForOptionPremium": voice + "Premium", "m_OptionA": "Props/" + a, "m_OptionB": "Props/" + b}
    if premium:
        d["m_OptionPremium"] = "Props/" + premium
    if "A" in right:
        d["m_CorrectA"] = True
    if "B" in right:
        d["m_CorrectB"] = True
    return d


def loop(level, stage=None):
    """The stage loop scripts/make_audio.py renders: the level's one, or that of stage `stage`."""
    return {"m_StartingPuzzleAudioLoop": f"Audio/Levels/{level}/" + ("Loop" if stage is None else f"Puzzle_{stage}")}


def puzzles_data(name, puzzles):
    walk, step = stages(len(puzzles))
    entries = [dict(loop(name), **walk)]
    for k, p in enumerate(puzzles):
        key = f"{name}_{k + 1}"
        write(f"Data/{key}.json", buttons(name, key, *p))
        entries.append(dict(loop(name), m_PuzzleButtonData="Data/" + key, **step))
    return entries


def pivots(n):
    """Pivot 0 where the hero starts, one per puzzle, and where the last walk ends."""
    return obj("Pivots", id="pivots", comps=[{"type": "LevelPivotData", "m_PivotsPerPuzzle": [
        {"m_PivotCharacter": f"#p{k}"} for k in range(n + 2)]}],
        children=[obj(f"Pivot{k}", pivot3(k), id=f"p{k}") for k in range(n + 2)])


def cams():
    return obj("CameraTracks", id="levelCams", comps=[
        {"type": "PlayableDirector", "m_PlayOnAwake": False, "m_WrapMode": "Hold"},
        {"type": "LevelCameraTrackManager", "dir": "#levelCams:PlayableDirector",
         "levelTimelines": ["Timelines/Follow", "Timelines/PremiumCloseUp"]}])


def new_level(index, name, build, sky, light, ground, clips, looks):
    L = Level(index, name)
    puzzles = build(L)
    assert 2 <= len(puzzles) <= 6, name
    assert len(clips) == len(puzzles) + 1, name
    children = [obj("Staging", [0, 0, 0], children=[
        obj("Floor", [0, 0, 0], [{"type": "GroundPlane", "m_Height": 0, "m_Friction": 0.6}])] + L.objects)]
    if L.templates:
        children.append(obj("Templates", [0, -30, 0], children=L.templates))
    children.append(pivots(len(puzzles)))
    lists = ([cams()] if L.uses_cams else []) + L.lists
    if lists:
        children.append(obj("ActionLists", children=lists))
    children.append(obj("Stage", children=[part("Ground", "Plane", ground, [5 * len(puzzles) / 2 + 2.5, 0, 2],
                                                [5, 1, 5])]))
    write(f"Levels/{name}.json", {"type": "Template", "root": {
        "name": name, "components": [{"type": "CompleteLevelData", "m_LevelPivotData": "#pivots:LevelPivotData",
                                      "m_LevelPuzzleData": f"Data/{name}_Puzzles",
                                      "m_LevelAnimationData": f"Data/{name}_Anim"}],
        "children": children}})
    write(f"Data/{name}_Puzzles.json", {"type": "LevelPuzzlesData", "m_LevelAudioLoop": f"Audio/Levels/{name}/Ambient",
                                        "m_PuzzleData": puzzles_data(name, puzzles)})
    write(f"Data/{name}_Anim.json", {"type": "AnimationData", "puzzleClips": clips})
    tuning = {"type": "LevelNameAndTuningData", "m_LevelNameToLoad": name, "m_SkyboxColor": sky,
              "m_LightColor": light}
    if "body" in looks:
        tuning.update(m_HasBodyOverride=True, m_QuilloBodyTexture="Textures/" + looks["body"])
    if "face" in looks:
        tex, albedo, emission = looks["face"]
        tuning.update(m_HasFaceOverride=True, m_QuilloFaceAlbedoColor=albedo, m_QuilloFaceEmissionColor=emission)
        if tex:
            tuning["m_QuilloFaceTexture"] = "Textures/" + tex
    path = os.path.join(ROOT, "Data", f"{name}_Tuning.json")
    if os.path.exists(path):  # the phrase generator's fields stay
        old = read(f"Data/{name}_Tuning.json")
        for k in ("m_EndCard", "m_QuilloDialogs"):
            if k in old:
                tuning[k] = old[k]
    write(f"Data/{name}_Tuning.json", tuning)
    return len(puzzles)


# ---------------------------------------------------------------- the first three, one puzzle more each

def extend(name, index, extra_puzzles, build, sounds=None):
    """Gives level `name` the puzzles after its staged ones: new pivots, stage data and an "Extra"
    part of the level staged by `build` (kept apart from the other generators' "Staging"). The new
    puzzles take the stage loop and option voices of an earlier one, `sounds` = (stage, its button
    data's name): more clips would be more to decode at each load of the level."""
    level = read(f"Levels/{name}.json")
    data = read(f"Data/{name}_Puzzles.json")
    base = [e for e in data["m_PuzzleData"] if "m_PuzzleButtonData" not in e or
            not e["m_PuzzleButtonData"].startswith(f"Data/{name}_")]
    L = Level(index, name)
    build(L)
    n = len(base) - 1 + len(extra_puzzles)
    walk, step = stages(n)
    for k, p in enumerate(extra_puzzles):
        key = f"{name}_{len(base)}"
        write(f"Data/{key}.json", buttons(name, key, *p, voices=sounds[1]))
        base.append(dict(loop(name, sounds[0]), m_PuzzleButtonData="Data/" + key, **step))
    data["m_PuzzleData"] = base
    write(f"Data/{name}_Puzzles.json", data)
    kids = [c for c in level["root"]["children"] if c.get("name") not in ("Pivots", "Extra", "ExtraLists", "ExtraTemplates")]
    kids.append(pivots(n))
    kids.append(obj("Extra", [0, 0, 0], children=L.objects))
    if L.lists:
        kids.append(obj("ExtraLists", children=L.lists))
    if L.templates:
        kids.append(obj("ExtraTemplates", [0, -40, 0], children=L.templates))
    level["root"]["children"] = kids
    write(f"Levels/{name}.json", level)


def meadow_extra(L):
    # Scenery only: the first level's two puzzles stay as they are. A pond with a boat, a fence
    # and a picnic by the path.
    L.add(part("Pond", "Cylinder", "Water", near(1, -2.6, 0.02, 2.2), [2.4, 0.02, 1.6]),
          place("Boat", "PondBoat", near(1, -2.6, 0.15, 2.3), scale=[0.5] * 3, rot=[0, 30, 0]),
          part("Blanket", "Cube", "Red", near(2, 2.4, 0.02, 1.5), [1.4, 0.02, 1.1]),
          place("Cake", "Picnic", near(2, 2.3, 0.2, 1.6), scale=[0.35] * 3),
          place("Mug", "PicnicMug", near(2, 2.8, 0.15, 1.2), scale=[0.25] * 3))
    for i in range(6):
        L.add(part(f"Fence{i}", "Cube", "Planks", [1.5 + 2.2 * i, 0.45, 7], [0.12, 0.9, 0.12]))
    L.add(part("Rail", "Cube", "Planks", [7, 0.7, 7], [11.5, 0.1, 0.06]))


def harbor_extra(L):
    # 4: sailing home: the boat slides up to the jetty; the cake sinks with a splash.
    L.add(part("Jetty", "Cube", "Planks", near(4, 0.5, 0.1, 2.2), [2, 0.2, 1.2]),
          part("Bollard", "Cylinder", "Wood", near(4, -0.5, 0.4, 2.8), [0.25, 0.3, 0.25]))
    boat = place("Boat", "Dinghy", near(4, 4.5, 0.2, 4), scale=[1.4] * 3)
    L.slide(4, boat, "CorrectStart", [-3, 0, -0.8], time=1.2)
    L.sky(4, "CorrectDelayEnd", [0.95, 0.6, 0.45, 1], time=3)
    L.fall(4, "Cake", near(4, 1.2, 2.5, 3), "IncorrectStart", scale=[0.5] * 3)
    L.sparkle(4, near(4, 1.2, 0.2, 3), [0.6, 0.8, 1, 1], "IncorrectConclusion", burst=True, gravity=0.6)
    L.bird(4, near(4, -1.8, 1.2, 3.5), "Cloth", "IncorrectStart", key="Gull_Mine")


def attic_extra(L):
    # 3: the music box: the key winds it (it spins, the light turns rosy); the fish makes the hero sneeze dust.
    box = obj("MusicBox", near(3, 1.5, 0.35, 2.5), children=[
        part("Case", "Cube", "Wood", [0, 0, 0], [0.8, 0.5, 0.6]),
        part("Dancer", "Cylinder", "Pink", [0, 0.45, 0], [0.15, 0.2, 0.15])])
    L.spin(3, box, "CorrectDelayEnd", to=720, time=2)
    L.light(3, "CorrectDelayEnd", [1, 0.75, 0.8, 1], time=2.5)
    notes = L.act_sparkle(near(3, 1.5, 1.2, 2.5), [1, 0.6, 0.9, 1], timer=1.5)
    L.actions(3, {"CorrectDelayEnd": [(notes, 0.3)]})
    L.sparkle(3, near(3, 0, 1.6, 0), [0.75, 0.7, 0.6, 1], "IncorrectStart", burst=True, time=1.5)
    L.blush(3, "IncorrectConclusion", [0.8, 0.75, 0.7, 1], (0, 0, 0, 1))


def main():
    for name, data in MATERIALS.items():
        write(f"Materials/{name}.json", data)
    os.makedirs(os.path.join(ROOT, "Textures"), exist_ok=True)
    for name, fn in TEXTURES.items():
        with open(os.path.join(ROOT, "Textures", name + ".png"), "wb") as f:
            f.write(png(8, fn))
    for name, parts in PROPS.items():
        write(f"Props/{name}.json", {"type": "Template", "root": {"name": name, "children": parts}})

    extend("Meadow", 0, [], meadow_extra)
    extend("Harbor", 1, [("Boat", "Cake", "A", None)], harbor_extra, sounds=(1, "HarborLantern"))
    extend("Attic", 2, [("Fish", "Key", "B", None)], attic_extra, sounds=(2, "AtticRope"))
    counts = []
    for k, level in enumerate(NEW_LEVELS):
        counts.append(new_level(len(FIRST) + k, *level))
    names = FIRST + [level[0] for level in NEW_LEVELS]

    loader = read("Scenes/Loader.json")
    for o in loader["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "LevelNameAndTuningAux":
                c["m_Levels"] = [f"Data/{n}_Tuning" for n in names]
    write("Scenes/Loader.json", loader)
    project = read("project.json")
    project["settings"]["levelCount"] = len(names)
    write("project.json", project)
    return 0


if __name__ == "__main__":
    sys.exit(main())
