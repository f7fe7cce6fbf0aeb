#!/usr/bin/env python3
"""Writes content/Staging/{Meadow,Harbor,Attic}.json: the props and the motion and character
reactions that stage each bundled level's outcomes (moves, turns, pulses, scale changes,
wobbles, hops, look-ats, throws, the hero following a prop, parenting to a body part, spawns),
and makes sure each level template includes its file as a child. Run again after a change;
the files are committed."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

def mesh(m, mat): return {"type": "MeshRenderer", "m_Mesh": m, "m_Materials": ["Materials/" + mat]}
def obj(name, pos=None, comps=None, children=None, id=None, scale=None, rot=None):
    o = {"name": name}
    if id: o["id"] = id
    if pos is not None: o["position"] = pos
    if rot is not None: o["rotation"] = rot
    if scale is not None: o["scale"] = scale
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o
def react(kind, event, stage, delay=0, **f):
    d = {"type": kind, "puzzleNumber": stage, "delay": delay, "eventType": event}
    d.update(f); return d
def save(name, root):
    os.makedirs(os.path.join(ROOT, "Staging"), exist_ok=True)
    with open(os.path.join(ROOT, "Staging", name + ".json"), "w") as fh:
        json.dump({"type": "Template", "root": root}, fh, indent=2)
        fh.write("\n")
    # The level includes it once, after everything else it has.
    path = os.path.join(ROOT, "Levels", name + ".json")
    with open(path) as fh:
        level = json.load(fh)
    children = level["root"].setdefault("children", [])
    if not any(c.get("template") == "Staging/" + name for c in children):
        children.append({"template": "Staging/" + name, "name": name + "Staging"})
        with open(path, "w") as fh:
            json.dump(level, fh, indent=2)
            fh.write("\n")

# Meadow: the apple hops from the tree into the hero's hand and is eaten; a bush shakes at a
# wrong pick; a windmill spins and a sunflower turns to the hero; a mushroom puffs up.
save("Meadow", obj("MeadowStaging", children=[
    obj("AppleOnTree", [2.4, 3.1, 4.3], id="appleOnTree"),
    obj("AppleCatch", [4.35, 1.0, 1.8], id="appleCatch"),
    obj("TreeApple", [2.4, 3.1, 4.3], id="apple", scale=[0.35, 0.35, 0.35], comps=[
        mesh("Sphere", "AppleRed"),
        react("DelegateParabolicMovement", "CorrectStart", 1, 0.1, objectToMove="#apple",
              start="#appleOnTree", end="#appleCatch", height=1.2, duration=0.6),
        react("DelegateScaleFromTo", "CorrectDelayEnd", 1, 0.6, scaledObject="#apple",
              initialScale=[0.35, 0.35, 0.35], finalScale=[0, 0, 0], time=1),
    ], children=[
        obj("Grip", comps=[react("DelegateParentObject", "CorrectDelayEnd", 1, 0,
                                 bodyPartToUse="RightHand", parentTimer=2)]),
    ]),
    obj("Bush", [4.3, 0.5, 5.3], id="bush", scale=[1.2, 1, 1.2], comps=[
        mesh("Sphere", "Leaf"),
        react("DelegateSineWaveAnimation", "IncorrectConclusion", 1, 0, moveInX=True, frequencyX=25,
              amplitudeX=0.12, moveInY=True, frequencyY=31, amplitudeY=0.05, duration=1.2),
    ]),
    obj("Mill", [12.4, 1.3, 5.5], scale=[0.25, 1.3, 0.25], comps=[mesh("Cylinder", "Wood")]),
    obj("MillBlades", [12.4, 2.5, 5.1], comps=[
        react("DelegateRotate", "CorrectDelayEnd", 2, 0, zAxis=True, startRotation=0, endRotation=450, duration=1.5),
    ], children=[
        obj("BladeA", scale=[2.2, 0.25, 0.05], comps=[mesh("Cube", "Planks")]),
        obj("BladeB", scale=[0.25, 2.2, 0.05], comps=[mesh("Cube", "Planks")]),
    ]),
    obj("SunflowerStem", [11.8, 0.7, 1.8], scale=[0.08, 0.7, 0.08], comps=[mesh("Cylinder", "Leaf")]),
    obj("SunflowerHead", [11.8, 1.5, 1.8], id="flowerHead", comps=[
        react("DelegateLookAt", "CorrectStart", 2, 0, looker="#flowerHead", bodyPart="Head", timer=3),
    ], children=[
        obj("Petals", rot=[90, 0, 0], scale=[0.6, 0.05, 0.6], comps=[mesh("Cylinder", "Balloon")]),
    ]),
    obj("Mushroom", [8.4, 0, 1.6], id="mushroom", comps=[
        react("DelegateScale", "IncorrectConclusion", 2, 0, target="#mushroom", usePlayer=False,
              scaleFactor=1.6, scaleTime=0.3, duration=0.4),
    ], children=[
        obj("Cap", [0, 0.45, 0], scale=[0.6, 0.3, 0.6], comps=[mesh("Sphere", "AppleRed")]),
        obj("Stalk", [0, 0.2, 0], scale=[0.15, 0.2, 0.15], comps=[mesh("Cylinder", "Dust")]),
    ]),
]))

# Harbor: a pebble lobbed into a bucket (the premium pick fires a float from a cannon); a rain
# cloud over the hero's head; a lift that carries the hero; a buoy that swells; a kite that dances.
save("Harbor", obj("HarborStaging", children=[
    obj("Templates", [0, -30, 0], children=[
        obj("Pebble", id="pebble", scale=[0.2, 0.2, 0.2], comps=[mesh("Sphere", "Stone")]),
        obj("Float", [2, 0, 0], id="float", scale=[0.35, 0.35, 0.35], comps=[
            mesh("Sphere", "Balloon"),
            {"type": "Rigidbody", "m_IsKinematic": True, "m_UseGravity": False}]),
        obj("RainCloud", [4, 0, 0], id="cloud", children=[
            obj("Puff", [0, 0.8, 0], scale=[0.9, 0.35, 0.6], comps=[mesh("Sphere", "Stone")]),
            obj("Drop", [0.2, 0.45, 0], scale=[0.07, 0.12, 0.07], comps=[mesh("Sphere", "Water")]),
        ]),
    ]),
    obj("Bucket", [7.2, 0.3, 3.4], scale=[0.6, 0.6, 0.6], comps=[mesh("Cylinder", "Wood")]),
    obj("BucketMouth", [7.2, 0.75, 3.4], id="bucketMouth"),
    obj("PebbleThrow", [5, 0, 2], comps=[
        react("DelegateThrowObject", "CorrectStart", 1, 0.1, duration=2.5, thrownObject="#pebble",
              useCharacterHand=True, pointB="#bucketMouth", throwDelay=0.2, ETA=0.5,
              destroySpawnedObject="#pebbleSink:DelegateDestroyObject"),
    ]),
    obj("PebbleSink", id="pebbleSink", comps=[react("DelegateDestroyObject", "CorrectDelayEnd", 1, 0.5)]),
    obj("Cannon", [2.8, 0.5, 4], rot=[-50, 35, 0], comps=[
        react("DelegateThrowObject", "PremiumStart", 1, 0.2, duration=3, thrownObject="#float",
              pointA="#cannonMouth", usePhysics=True, force=6),
    ], children=[
        obj("Barrel", rot=[90, 0, 0], scale=[0.3, 0.5, 0.3], comps=[mesh("Cylinder", "Brass")]),
        obj("CannonMouth", [0, 0, 0.55], id="cannonMouth"),
    ]),
    obj("CloudMaker", comps=[
        react("DelegateSpawnObject", "IncorrectConclusion", 1, 0, objectToSpawn="#cloud", bodyPartToUse="Head",
              parentToSourceObject=True, duration=1.4),
    ]),
    obj("LiftDown", [10, -0.05, 0], id="liftDown"),
    obj("LiftUp", [10, 0.75, 0], id="liftUp"),
    obj("Lift", [10, -0.05, 0], id="lift", comps=[
        react("DelegateTranslate", "CorrectStart", 2, 0, translatedObject="#lift", start="#liftDown",
              end="#liftUp", translateTime=0.5),
    ], children=[
        obj("Deck", scale=[1.4, 0.1, 1.4], comps=[mesh("Cube", "Planks")]),
        obj("LiftSeat", [0, 0.05, 0], id="liftSeat"),
    ]),
    obj("LiftRide", id="liftRide", comps=[
        # No restores: the snapshot taken when the level is made holds where the last level left the
        # hero, and the walk places it anyway.
        react("DelegateSetMoveCharacter", "CorrectStart", 2, 0, characterObjectName="Player", findWithTag=True,
              objectToFollow="#liftSeat", isResetComponent=False),
        react("DelegateUnsetMoveCharacter", "CorrectDelayEnd", 2, 0, m_Setter="#liftRide:DelegateSetMoveCharacter"),
    ]),
    obj("Buoy", [18.2, 0.3, 5.2], id="buoy", scale=[0.5, 0.5, 0.5], comps=[
        mesh("Sphere", "Balloon"),
        react("DelegateScaleFromTo", "CorrectDelayEnd", 3, 0, scaledObject="#buoy",
              initialScale=[0.5, 0.5, 0.5], finalScale=[1.4, 1.4, 1.4], time=1.5),
    ]),
    obj("Kite", [13.6, 3.2, 4.5], rot=[0, 0, 45], scale=[0.6, 0.6, 0.05], comps=[
        mesh("Cube", "Balloon"),
        react("DelegateSineWaveAnimation", "IncorrectConclusion", 3, 0, moveInX=True, frequencyX=3,
              amplitudeX=1.2, moveInY=True, frequencyY=9, amplitudeY=0.3, duration=1.5),
    ]),
]))

# Attic: a drawer slides open; a pendulum swings at a wrong pick; the hero bounces on a
# springboard while a bust follows it with its eyes; dust puffs up at its foot.
save("Attic", obj("AtticStaging", children=[
    obj("Dresser", [6.5, 0.6, 4.9], scale=[1.4, 1.2, 0.8], comps=[mesh("Cube", "Wood")]),
    obj("DrawerIn", [6.5, 0.6, 4.45], id="drawerIn"),
    obj("DrawerOut", [6.5, 0.6, 3.7], id="drawerOut"),
    obj("Drawer", [6.5, 0.6, 4.45], id="drawer", scale=[1.2, 0.35, 0.7], comps=[
        mesh("Cube", "Planks"),
        react("DelegateTranslate", "CorrectDelayEnd", 1, 0, translatedObject="#drawer", start="#drawerIn",
              end="#drawerOut", translateTime=0.8),
    ]),
    obj("Pendulum", [3.5, 3.8, 4.6], comps=[
        react("DelegateRotate", "IncorrectConclusion", 1, 0, zAxis=True, startRotation=-40, endRotation=40,
              duration=1.2),
    ], children=[
        obj("Rod", [0, -0.8, 0], scale=[0.05, 0.8, 0.05], comps=[mesh("Cylinder", "Brass")]),
        obj("Bob", [0, -1.6, 0], scale=[0.3, 0.3, 0.1], comps=[mesh("Sphere", "Brass")]),
    ]),
    obj("Springboard", [10, 0.05, 0.1], scale=[1.1, 0.1, 0.7], comps=[mesh("Cube", "Wood")]),
    obj("HopFrom", [10, 0, 0], id="hopFrom"),
    obj("HopSeat", [10, 0, 0], id="hopSeat", comps=[
        react("DelegateParabolicMovement", "CorrectStart", 2, 0, objectToMove="#hopSeat", start="#hopFrom",
              end="#hopFrom", height=1.3, duration=0.7),
        react("DelegateMoveCharacter", "CorrectStart", 2, 0, timer=0.7, characterObjectName="Player",
              findWithTag=True, objectToFollow="#hopSeat", isResetComponent=False),
    ]),
    obj("Bust", [6.5, 1.5, 4.9], id="bust", comps=[
        react("DelegateLookAt", "CorrectStart", 2, 0, looker="#bust", bodyPart="Head", timer=2.5),
    ], children=[
        obj("BustHead", scale=[0.45, 0.55, 0.45], comps=[mesh("Sphere", "Stone")]),
        obj("Nose", [0, 0, 0.24], scale=[0.08, 0.12, 0.1], comps=[mesh("Cube", "Stone")]),
    ]),
    obj("Templates", [0, -30, 0], children=[
        obj("DustPuff", id="dust", scale=[0.5, 0.2, 0.5], comps=[mesh("Sphere", "Dust")]),
    ]),
    obj("DustMaker", comps=[
        react("DelegateSpawnObject", "IncorrectConclusion", 2, 0.2, objectToSpawn="#dust", bodyPartToUse="RightFoot",
              useParentRotation=False, duration=1),
    ]),
]))
