#!/usr/bin/env python3
"""The phrase generator refuses a text table with a language missing, and says which."""
import copy
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import make_phrases as mp  # noqa: E402

levels = mp.level_names()
assert len(levels) == 12, levels
assert mp.problems(levels) == [], mp.problems(levels)

original = copy.deepcopy((mp.PHRASES, mp.LINES, mp.PROP_LINES))
mp.LINES["Harbor"][0][0][7] = ""            # no Vietnamese for the harbour's first line
mp.PROP_LINES["Crow_Caw"] = mp.PROP_LINES["Crow_Caw"][:6]  # French and Vietnamese gone
del mp.PHRASES["LevelEnd_11"]
found = mp.problems(levels)
expected = ["Crow_Caw: no French text", "Crow_Caw: no Vietnamese text", "Puzzle_1_1_Quillo: no Vietnamese text",
            "Castle: no end card LevelEnd_11"]
assert found == expected, found
mp.PHRASES, mp.LINES, mp.PROP_LINES = original
print("phrases_test: ok")
