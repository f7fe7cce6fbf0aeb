#!/usr/bin/env python3
"""Writes the character's animation content into content/Anim/Quillo/: the state machine, its six
generic clips (the slots the stage clip setter overrides) and the stage variants, and the
AnimationData of the first three levels (scripts/make_levels.py writes the others').

Every clip keys the same channels of "Rig" (position x and y, scale y), so a state never
leaves another state's pose behind. Run again after changing a motion; the files are committed."""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
TRIGGERS = ["toPremiumStart", "toCorrectStart", "toWalk", "toIdle", "toIncorrectStart", "toIncorrectConclusion"]
# State (= base clip name) entered by each trigger.
STATES = {"toIdle": "Idle", "toWalk": "Walk", "toCorrectStart": "CorrectStart", "toPremiumStart": "PremiumStart",
          "toIncorrectStart": "IncorrectStart", "toIncorrectConclusion": "IncorrectConclusion"}


def curve(keys, loop=False):
    c = {"keys": [[t, v] for t, v in keys]}
    if loop:
        c["preWrapMode"] = c["postWrapMode"] = "Loop"
    return c


def clip(length, loop, x, y, sy):
    """x, y, sy: lists of (time, value) for Rig's position x, y and scale y."""
    return {"type": "AnimationClip", "m_Length": length, "m_Loop": loop, "m_Bindings": [
        {"m_Path": "Rig", "m_Property": "LocalPosition", "m_X": curve(x), "m_Y": curve(y)},
        {"m_Path": "Rig", "m_Property": "LocalScale", "m_X": curve([(0, 1)]), "m_Y": curve(sy),
         "m_Z": curve([(0, 1)])}]}


CLIPS = {
    # A slow breath.
    "Idle": clip(1.6, True, [(0, 0)], [(0, 0), (0.8, 0.05), (1.6, 0)], [(0, 1), (0.8, 1.03), (1.6, 1)]),
    # A bob per step.
    "Walk": clip(0.4, True, [(0, 0)], [(0, 0), (0.2, 0.14), (0.4, 0)], [(0, 1), (0.2, 0.97), (0.4, 1)]),
    # A hop of joy.
    "CorrectStart": clip(0.5, False, [(0, 0)], [(0, 0), (0.25, 0.5), (0.5, 0)],
                         [(0, 0.9), (0.1, 1.08), (0.4, 1.0), (0.5, 0.95)]),
    # Two hops, higher: the premium choice.
    "PremiumStart": clip(0.8, False, [(0, 0)], [(0, 0), (0.2, 0.6), (0.4, 0), (0.6, 0.6), (0.8, 0)],
                         [(0, 0.9), (0.2, 1.1), (0.4, 0.9), (0.6, 1.1), (0.8, 1)]),
    # A startled shake.
    "IncorrectStart": clip(0.6, False, [(0, 0), (0.1, 0.15), (0.2, -0.15), (0.3, 0.12), (0.4, -0.1), (0.6, 0)],
                           [(0, 0)], [(0, 1)]),
    # Deflated.
    "IncorrectConclusion": clip(0.5, False, [(0, 0)], [(0, 0), (0.5, -0.08)], [(0, 1), (0.5, 0.8)]),
    # Stage variants.
    "Cheer": clip(0.6, False, [(0, 0)], [(0, 0), (0.3, 0.8), (0.6, 0)], [(0, 0.85), (0.15, 1.15), (0.6, 1)]),
    "Tiptoe": clip(0.5, True, [(0, 0)], [(0, 0.05), (0.25, 0.12), (0.5, 0.05)], [(0, 1.05), (0.5, 1.05)]),
    # A proud walk: long bobs.
    "Strut": clip(0.6, True, [(0, 0)], [(0, 0), (0.3, 0.25), (0.6, 0)], [(0, 1.05), (0.3, 0.95), (0.6, 1.05)]),
    # Teeth chattering: a quick small shake that goes on.
    "Shiver": clip(0.8, False, [(0, 0), (0.05, 0.05), (0.1, -0.05), (0.15, 0.05), (0.2, -0.05), (0.25, 0.05),
                                (0.3, -0.05), (0.35, 0.05), (0.4, -0.05), (0.8, 0)], [(0, 0)], [(0, 0.95)]),
    # Flat on the floor.
    "Slump": clip(0.6, False, [(0, 0)], [(0, 0), (0.6, -0.2)], [(0, 1), (0.2, 1.1), (0.6, 0.6)]),
    # A bow to the crowd: the premium choice on a stage.
    "Bow": clip(0.9, False, [(0, 0)], [(0, 0), (0.3, 0.7), (0.6, 0), (0.9, 0)],
                [(0, 0.9), (0.3, 1.15), (0.6, 0.7), (0.9, 1)]),
}

CONTROLLER = {
    "type": "AnimatorController",
    "m_Parameters": [{"m_Name": t, "m_Type": "Trigger"} for t in TRIGGERS],
    "m_States": [{"m_Name": s, "m_Clip": "Anim/Quillo/" + s} for s in
                 ["Idle", "Walk", "CorrectStart", "PremiumStart", "IncorrectStart", "IncorrectConclusion"]],
    "m_DefaultState": "Idle",
    "m_AnyStateTransitions": [{"m_Destination": STATES[t], "m_Conditions": [{"m_Parameter": t, "m_Mode": "If"}]}
                              for t in TRIGGERS],
}

# Per level, per stage entry: the clips that stage swaps in (others play the generic ones).
LEVELS = {
    "Meadow": [{}, {}, {"c_correct": "Anim/Quillo/Cheer"}],
    "Harbor": [{}, {"c_walkToTarget": "Anim/Quillo/Tiptoe"}, {}, {"c_correct": "Anim/Quillo/Cheer"},
               {"c_walkToTarget": "Anim/Quillo/Strut", "c_incorrectConclusion": "Anim/Quillo/Slump"}],
    "Attic": [{"c_walkToTarget": "Anim/Quillo/Tiptoe"}, {}, {"c_correct": "Anim/Quillo/Cheer"},
              {"c_incorrectStart": "Anim/Quillo/Shiver"}],
}


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def main():
    for name, data in CLIPS.items():
        write(f"Anim/Quillo/{name}.json", data)
    write("Anim/Quillo/Quillo.json", CONTROLLER)
    for level, stages in LEVELS.items():
        write(f"Data/{level}_Anim.json", {"type": "AnimationData", "puzzleClips": stages})
    return 0


if __name__ == "__main__":
    sys.exit(main())
