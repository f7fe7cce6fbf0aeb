#!/usr/bin/env python3
"""Writes the props' state machines and clips (content/Anim/Props/), a bell sound and a soot
texture, the two camera timelines of the gameplay scene's hero (a follow
shot and the premium close-up), and the "Staging" object of the first three levels: the props and
scene reactions that play each puzzle's right, wrong and premium outcomes.

A level keeps everything else it has: only its child called "Staging" is replaced (it goes
first among the level's children). Run again after a change; the files are committed."""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2, ensure_ascii=False)
        f.write("\n")


def curve(keys):
    return {"keys": [[t, v] for t, v in keys]}


def clip(length, loop, bindings):
    """bindings: (property, {"m_X": keys, ...}) on the prop's "Body"."""
    return {"type": "AnimationClip", "m_Length": length, "m_Loop": loop,
            "m_Bindings": [dict({"m_Path": "Body", "m_Property": prop},
                                **{axis: curve(keys) for axis, keys in axes.items()})
                           for prop, axes in bindings]}


REST = [("LocalPosition", {"m_X": [(0, 0)], "m_Y": [(0, 0)], "m_Z": [(0, 0)]}),
        ("LocalRotation", {"m_X": [(0, 0)], "m_Y": [(0, 0)], "m_Z": [(0, 0)]}),
        ("LocalScale", {"m_X": [(0, 1)], "m_Y": [(0, 1)], "m_Z": [(0, 1)]})]


def pose(pos=None, rot=None, scale=None, tilt=None):
    """Every clip keys the same channels of "Body", so no state leaves another's pose behind;
    Body itself stays at the prop's origin with unit scale, its children carry the shapes."""
    z = [(0, 0)]
    return [("LocalPosition", {"m_X": z, "m_Y": pos or z, "m_Z": z}),
            ("LocalRotation", {"m_X": tilt or z, "m_Y": z, "m_Z": rot or z}),
            ("LocalScale", {"m_X": [(0, 1)], "m_Y": scale or [(0, 1)], "m_Z": [(0, 1)]})]


CLIPS = {
    # The placeholders the states are made with; designers' clips take their place.
    "Dummy_Idle": clip(1, True, REST),
    "Dummy_Action": clip(1, False, REST),
    # Designers' clips.
    "Sway": clip(2, True, pose(rot=[(0, -4), (1, 4), (2, -4)])),
    "Bounce": clip(0.8, True, pose(pos=[(0, 0), (0.4, 0.35), (0.8, 0)], scale=[(0, 0.9), (0.4, 1.1), (0.8, 0.9)])),
    "Flap": clip(0.6, False, pose(pos=[(0, 0), (0.3, 0.5), (0.6, 0)], rot=[(0, 0), (0.15, 20), (0.3, -20), (0.6, 0)])),
    "LidOpen": clip(0.5, False, pose(tilt=[(0, 0), (0.5, -70)])),
    "LidOpenHold": clip(1, True, pose(tilt=[(0, -70)])),
    "GullHop": clip(0.6, False, pose(pos=[(0, 0), (0.3, 0.6), (0.6, 0)])),
    "GullShake": clip(0.6, False, pose(rot=[(0, 0), (0.1, 25), (0.2, -25), (0.3, 20), (0.4, -15), (0.6, 0)])),
    "GullBow": clip(0.8, False, pose(rot=[(0, 0), (0.4, -35), (0.8, 0)])),
    "GullFlat": clip(0.6, False, pose(scale=[(0, 1), (0.6, 0.6)])),
}
# The per-event placeholders of the per-level clip machine, named as their states.
STAGED = ["CorrectStart", "IncorrectStart", "IncorrectConclusion", "CorrectDelayEnd", "CorrectFinish"]


def any_state(trigger, state):
    return {"m_Destination": state, "m_Conditions": [{"m_Parameter": trigger, "m_Mode": "If"}],
            "m_CanTransitionToSelf": True}


def back_to(state):
    return [{"m_Destination": state, "m_HasExitTime": True, "m_ExitTime": 1}]


def controller(states, triggers, default="Idle"):
    return {"type": "AnimatorController",
            "m_Parameters": [{"m_Name": t, "m_Type": "Trigger"} for t in triggers],
            "m_States": states, "m_DefaultState": default,
            "m_AnyStateTransitions": [any_state(t, s) for t, s in triggers.items()]}


CONTROLLERS = {
    # A prop that plays a designer's action through its placeholder action state.
    "Prop": controller([{"m_Name": "Idle", "m_Clip": "Anim/Props/Dummy_Idle"},
                        {"m_Name": "Action", "m_Clip": "Anim/Props/Dummy_Action"}],
                       {"goToAction": "Action", "goToIdle": "Idle"}),
    # A bird that flaps on a trigger and settles again.
    "Crow": controller([{"m_Name": "Idle", "m_Clip": "Anim/Props/Dummy_Idle"},
                        {"m_Name": "Flap", "m_Clip": "Anim/Props/Flap", "m_Transitions": back_to("Idle")}],
                       {"flap": "Flap", "toIdle": "Idle"}),
    # A lid that opens and stays open until closed.
    "Lid": controller([{"m_Name": "Idle", "m_Clip": "Anim/Props/Dummy_Idle"},
                       {"m_Name": "Open", "m_Clip": "Anim/Props/LidOpen", "m_Transitions": back_to("Opened")},
                       {"m_Name": "Opened", "m_Clip": "Anim/Props/LidOpenHold"}],
                      {"open": "Open", "close": "Idle", "toIdle": "Idle"}),
    # Per-level clips by event: one placeholder state per event, back to idle when played.
    "Staged": controller([{"m_Name": "Idle", "m_Clip": "Anim/Props/Dummy_Idle"}] +
                         [{"m_Name": s, "m_Clip": f"Anim/Props/Staged/{s}", "m_Transitions": back_to("Idle")}
                          for s in STAGED],
                         dict({f"to{s}": s for s in STAGED}, toIdle="Idle")),
}


def bell_wav():
    """A short bell: two decaying partials, 16-bit mono at 22050 Hz."""
    rate, n = 22050, 22050 * 6 // 10
    frames = bytearray()
    for i in range(n):
        t = i / rate
        v = math.exp(-6 * t) * (0.6 * math.sin(2 * math.pi * 880 * t) + 0.3 * math.sin(2 * math.pi * 2210 * t))
        frames += struct.pack("<h", int(max(-1, min(1, v)) * 24000))
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(frames))
    return header + bytes(frames)


def soot_png():
    """8x8 grey smudges (RGB)."""
    rows = b""
    for y in range(8):
        rows += b"\x00" + b"".join(bytes([v, v, v]) for v in
                                   (110 + ((x * 37 + y * 53) % 5) * 25 for x in range(8)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------- level objects

def obj(name, pos=None, components=None, children=None, **extra):
    o = {"name": name}
    if pos is not None:
        o["position"] = pos
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(shape, material):
    return {"type": "MeshRenderer", "m_Mesh": shape, "m_Materials": [f"Materials/{material}"]}


def body(shape, material, scale, pos=None, more=None):
    """The part of a prop its clips move, holding the visible shapes."""
    return obj("Body", [0, 0, 0], children=[obj("Shape", pos or [0, 0, 0], [mesh(shape, material)], scale=scale)] +
               (more or []))


def bubble(ident, size):
    """A speech box on a prop, built like the hero's."""
    return obj("Bubble", [0, 0.9, 0], [
        {"type": "RectTransform", "m_SizeDelta": [0, 0]},
        {"type": "Canvas", "m_RenderMode": "WorldSpace", "m_WorldSize": size},
        {"type": "DialogueBox", "m_ObjectRect": f"#{ident}:RectTransform", "m_Text": f"#{ident}Text:Text"}],
        [obj("Back", None, [{"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1],
                             "m_SizeDelta": [0, 0]},
                            {"type": "Image", "m_Color": [1, 1, 0.92, 0.95], "m_RaycastTarget": False}]),
         obj("Label", None, [{"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1],
                              "m_SizeDelta": [-0.2, -0.1]},
                             {"type": "Text", "m_Text": "", "m_FontSize": 0.22, "m_Color": [0.2, 0.12, 0.1, 1],
                              "m_Alignment": "Center", "m_RaycastTarget": False}], id=f"{ident}Text")],
        id=ident, scale=[0, 0, 0])


def reaction(kind, stage, event, **fields):
    return dict({"type": kind, "puzzleNumber": stage, "eventType": event}, **fields)


def ground():
    return obj("Floor", [0, 0, 0], [{"type": "GroundPlane", "m_Height": 0, "m_Friction": 0.6}])


def meadow():
    # Stage 1 (the apple, right is A) by the tree; stage 2 (the rope, right is B) by the rock.
    return obj("Staging", [0, 0, 0], children=[
        ground(),
        obj("HangingApple", [4.2, 2.3, 4.4], [
            mesh("Sphere", "AppleRed"),
            reaction("DelegateApplyGravity", 1, "CorrectStart", delay=0.2)], scale=[0.35, 0.35, 0.35]),
        obj("FallingLeaves", [3, 3.4, 4.6], [
            {"type": "ParticleSystem", "m_PlayOnAwake": False, "m_Looping": True, "m_Duration": 1,
             "m_RateOverTime": 24, "m_Shape": "Sphere", "m_ShapeRadius": 0.9, "m_StartColor": [0.35, 0.7, 0.25, 1],
             "m_StartSpeed": 0.6, "m_GravityModifier": 0.15, "m_StartSize": 0.12, "m_StartLifetime": 1.6,
             "m_MaxParticles": 64},
            reaction("DelegatePlayParticles", 1, "CorrectDelayEnd", playTime=1.5)]),
        obj("Crow", [3.9, 3.0, 4.0], [
            {"type": "Animator", "m_Controller": "Anim/Props/Crow"},
            reaction("DelegateTriggerAnimator", 1, "IncorrectStart", trigger="flap"),
            reaction("DelegateDialogue", 1, "IncorrectStart", delay=0.2, m_TextDialogue="Phrases/Crow_Caw",
                     m_DialogBox="#crowBubble:DialogueBox", m_DialogDuration=2)],
            [body("Sphere", "Stone", [0.35, 0.3, 0.45]), bubble("crowBubble", [2.4, 0.7])]),
        obj("Gloom", None, [reaction("DelegateLightColor", 1, "IncorrectConclusion", activeTime=1.5,
                                     m_newLightColor=[0.55, 0.6, 0.75, 1])]),
        obj("Flower", [9.1, 0, 3.5], [
            {"type": "Animator", "m_Controller": "Anim/Props/Prop"},
            reaction("PropAnimationMgr", 2, "CorrectStart", actionClip="Anim/Props/Bounce",
                     idleClip="Anim/Props/Sway")],
            [body("Cylinder", "Leaf", [0.08, 0.5, 0.08], [0, 0.5, 0],
                  [obj("Bloom", [0, 1.05, 0], [mesh("Sphere", "Balloon")], scale=[0.3, 0.3, 0.3])])]),
        obj("Sunset", None, [reaction("DelegateSkyboxColor", 2, "CorrectDelayEnd", activeTime=2.5,
                                      m_newColor=[0.98, 0.6, 0.4, 1])]),
        obj("Pebbles", [11.2, 0, 3.2], [
            reaction("DelegateExplosion", 2, "IncorrectConclusion", affectedObjects=["#peb0", "#peb1", "#peb2"],
                     explosionForce=260, explosionRadius=3)],
            [obj(f"Pebble{i}", [x, 0.15, z], [mesh("Sphere", "Rock")], id=f"peb{i}", scale=[0.3, 0.3, 0.3])
             for i, (x, z) in enumerate([(0.5, 0.2), (0.8, -0.3), (0.2, -0.5)])]),
    ])


def harbor():
    # Stage 1 (the lantern, right is A, premium too), stage 2 (the key, right is B), stage 3 (the
    # balloon, right is A).
    return obj("Staging", [0, 0, 0], children=[
        ground(),
        obj("ShipBell", [3.6, 1.9, 4], [
            {"type": "AudioSource", "m_Clip": "Audio/Bell", "m_PlayOnAwake": False},
            reaction("DelegatePlayOneShot", 1, "CorrectStart", delay=0.3)],
            [body("Cylinder", "Brass", [0.35, 0.3, 0.35])]),
        obj("Chimney", [6.5, 0, 5], [mesh("Cube", "Stone")], [
            obj("Smoke", [0, 1.2, 0], [
                {"type": "ParticleSystem", "m_PlayOnAwake": True, "m_Looping": True, "m_Duration": 1,
                 "m_RateOverTime": 10, "m_Shape": "Sphere", "m_ShapeRadius": 0.15, "m_StartColor": [0.8, 0.8, 0.8, 0.8],
                 "m_StartSpeed": 0.7, "m_GravityModifier": -0.05, "m_StartSize": 0.25, "m_StartLifetime": 2,
                 "m_MaxParticles": 48}], id="smoke")], scale=[0.6, 2, 0.6]),
        obj("SmokePause", None, [reaction("DelegateStopParticles", 1, "IncorrectStart",
                                          particle="#smoke:ParticleSystem", timer=1.5)]),
        obj("Fireworks", [5, 2.6, 4.5], [
            {"type": "ParticleSystem", "m_PlayOnAwake": True, "m_Looping": True, "m_Duration": 0.5,
             "m_RateOverTime": 0, "m_Bursts": [{"m_Time": 0, "m_Count": 24}], "m_Shape": "Sphere",
             "m_ShapeRadius": 0.2, "m_StartColor": [1, 0.8, 0.3, 1], "m_StartSpeed": 2.5, "m_GravityModifier": 0.3,
             "m_StartSize": 0.12, "m_StartLifetime": 0.8, "m_MaxParticles": 96}], id="fireworks", active=False),
        obj("PremiumShow", None, [reaction("DelegateToggleObject", 1, "PremiumStart", toggledObject="#fireworks",
                                           findWithTag=False, toggledTime=3, startActive=False)]),
        obj("Gull", [11.4, 1.05, 3.6], [
            {"type": "Animator", "m_Controller": "Anim/Props/Staged"},
            {"type": "SimpleAnimatorEventDelegate", "triggers": [
                {"level_Puzzle": [1, 2], "eventType": "CorrectStart", "clip": "Anim/Props/GullHop"},
                {"level_Puzzle": [1, 2], "eventType": "IncorrectStart", "clip": "Anim/Props/GullShake"},
                {"level_Puzzle": [1, 2], "eventType": "IncorrectConclusion", "clip": "Anim/Props/GullFlat"},
                {"level_Puzzle": [1, 2], "eventType": "CorrectFinish", "clip": "Anim/Props/GullBow"},
                {"level_Puzzle": [1, 3], "eventType": "CorrectStart", "clip": "Anim/Props/GullHop"}]}],
            [body("Sphere", "Balloon", [0.3, 0.25, 0.4])]),
        obj("LanternGlow", None, [reaction("DelegateLightColor", 3, "CorrectDelayEnd",
                                           m_newLightColor=[1, 0.78, 0.45, 1])]),
        obj("OldNet", [16.5, 0.25, 3.4], [mesh("Cube", "Rope")], id="oldNet", scale=[1.2, 0.5, 0.8]),
        obj("NetGone", None, [reaction("DelegateDestroyObject", 3, "CorrectDelayEnd", delay=0.5,
                                       objectToDestroy="#oldNet")]),
    ])


def attic():
    # Stage 1 (either is right), stage 2 (the rope, right is A).
    return obj("Staging", [0, 0, 0], children=[
        obj("Blush", None, [reaction("DelegateChangeQuilloFaceColor", 1, "CorrectDelayEnd",
                                     faceColor=[1, 0.62, 0.62, 1], faceEmissionColor=[0.25, 0.02, 0.02, 1],
                                     transitionTime=0.3, duration=1.5)]),
        obj("Soot", None, [reaction("DelegateChangeCharTextures", 2, "IncorrectStart", delay=0.3,
                                    faceTexture="Textures/Soot", bodyTexture="Textures/Soot")]),
        obj("Candle", [8.2, 0, 3.4], [mesh("Cylinder", "Wood")], [
            obj("Flame", [0, 0.75, 0], [mesh("Sphere", "Glow")], id="flame", scale=[0.6, 1, 0.6])],
            scale=[0.25, 0.6, 0.25]),
        # The trunk's origin is the lid's hinge, at the back of its top.
        obj("Trunk", [11.6, 0.86, 3.55], [
            {"type": "Animator", "m_Controller": "Anim/Props/Lid"}, {"type": "AnimatorInterface"}],
            [obj("Base", [0, -0.46, -0.35], [mesh("Cube", "Planks")], scale=[1, 0.8, 0.7]),
             body("Cube", "Wood", [1.05, 0.12, 0.75], [0, 0, -0.36])], id="trunk"),
        obj("Draught", None, [
            reaction("DelegateToggleObject", 2, "IncorrectConclusion", toggledObject="#flame", findWithTag=False,
                     startActive=True, isResetComponent=False),
            reaction("DelegateTriggerAnimator", 2, "IncorrectConclusion", anim="#trunk:Animator", trigger="open",
                     isResetComponent=False)]),
        obj("Tidy", None, [reaction("DelegateResetter", 2, "CorrectFinish", activeStatusObject="#flame",
                                    resettableAnimator="#trunk:AnimatorInterface", animResetTrigger="close")]),
        obj("Owl", [8.9, 2.2, 4.4], [], [body("Sphere", "Dust", [0.4, 0.5, 0.4]), bubble("owlBubble", [2.6, 0.7])]),
        obj("OwlAsks", None, [reaction("DelegateDialogue", 2, "PostCorrectFinished",
                                       m_TextDialogue="Phrases/Owl_Ask", m_DialogBox="#owlBubble:DialogueBox",
                                       m_IsButtonChoiceDialog=True)]),
    ])


# ---------------------------------------------------------------- camera tracks

def timeline(clips, duration):
    return {"type": "TimelineAsset", "m_Duration": duration, "m_Tracks": [
        {"m_Name": "Props", "m_Type": "Activation"},
        {"m_Name": "Camera", "m_Type": "Camera",
         "m_Clips": [{"m_Start": s, "m_Duration": d, "m_Camera": c} for c, s, d in clips]}]}


def main():
    for name, data in CLIPS.items():
        write(f"Anim/Props/{name}.json", data)
    for name in STAGED:
        write(f"Anim/Props/Staged/{name}.json", clip(1, False, REST))
    for name, data in CONTROLLERS.items():
        write(f"Anim/Props/{name}.json", data)
    os.makedirs(os.path.join(ROOT, "Audio"), exist_ok=True)
    with open(os.path.join(ROOT, "Audio", "Bell.wav"), "wb") as f:
        f.write(bell_wav())
    os.makedirs(os.path.join(ROOT, "Textures"), exist_ok=True)
    with open(os.path.join(ROOT, "Textures", "Soot.png"), "wb") as f:
        f.write(soot_png())
    # Shots of the gameplay scene's FollowCam and CloseUpCam: the follow shot holds for good, the
    # close-up blends back into it.
    write("Timelines/Follow.json", timeline([("FollowCam", 0, 100000)], 1))
    write("Timelines/PremiumCloseUp.json", timeline([("CloseUpCam", 0, 1.8), ("FollowCam", 1.4, 100000)], 2.5))

    for name, staging in (("Meadow", meadow()), ("Harbor", harbor()), ("Attic", attic())):
        path = os.path.join(ROOT, "Levels", f"{name}.json")
        with open(path) as f:
            level = json.load(f)
        children = [c for c in level["root"].get("children", []) if c.get("name") != "Staging"]
        level["root"]["children"] = [staging] + children
        write(f"Levels/{name}.json", level)

    return 0


if __name__ == "__main__":
    sys.exit(main())
