#!/usr/bin/env python3
"""Renders the game's music and sounds into content/Audio and the level folders.

The music is a small score per layer, all in C major at 120 bpm so every layer of every track
shares tempo, key and bar length, written as MIDI and rendered with FluidSynth and the General
MIDI sound font of Debian's fluid-soundfont-gm (MIT licence). Looping layers are the steady state
of two passes, so they loop without a click. The sound effects, footsteps, ambiences, stage loops
and option voices are synthesised here from plain additive instruments. Everything goes through
oggenc (Debian's vorbis-tools) into small mono Ogg Vorbis files.

    apt-get install fluidsynth fluid-soundfont-gm vorbis-tools
    python3 scripts/make_audio.py

Deterministic: the same script writes the same samples every time.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
RATE = 22050
BPM = 120
BEAT = 60.0 / BPM
BAR = 4 * BEAT
TAU = 2 * math.pi

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def hz(name):
    """'C4', 'F#3', 'Bb5' -> frequency."""
    letter, rest = name[0], name[1:]
    semis = NOTE[letter]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12)


class Clip:
    def __init__(self, seconds, loop):
        self.n = int(round(seconds * RATE))
        self.loop = loop
        self.buf = [0.0] * self.n

    def add(self, start, samples):
        """Mixes `samples` in at `start` seconds; looping clips wrap the tail round."""
        s = int(round(start * RATE))
        n = self.n
        buf = self.buf
        for i, v in enumerate(samples):
            j = s + i
            if j >= n:
                if not self.loop:
                    break
                j %= n
            buf[j] += v

    def normalise(self, peak):
        top = max(1e-9, max(abs(v) for v in self.buf))
        k = peak / top
        self.buf = [v * k for v in self.buf]
        if not self.loop:
            # A short fade at the very end, so a one-shot never ends on a step.
            m = min(self.n, int(0.01 * RATE))
            for i in range(m):
                self.buf[self.n - 1 - i] *= i / m
        return self


# --- instruments: each returns a list of samples ---

def env(i, attack, decay):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    return a * math.exp(-t / decay)


def bell(f, dur, vol=1.0):
    n = int((dur + 0.9) * RATE)
    w1, w2, w3 = TAU * f / RATE, TAU * f * 2.0 / RATE, TAU * f * 3.01 / RATE
    return [vol * env(i, 0.002, 0.45) * (math.sin(w1 * i) + 0.35 * math.sin(w2 * i) + 0.12 * math.sin(w3 * i))
            for i in range(n)]


def pluck(f, dur, vol=1.0):
    n = int((dur + 0.3) * RATE)
    w = TAU * f / RATE
    return [vol * env(i, 0.002, 0.12) * (math.sin(w * i) + 0.5 * math.sin(2 * w * i) + 0.2 * math.sin(3 * w * i))
            for i in range(n)]


def noise_hit(seed, dur, decay, bright, vol=1.0):
    rnd = random.Random(seed)
    n = int(dur * RATE)
    out, lp, prev = [], 0.0, 0.0
    for i in range(n):
        x = rnd.uniform(-1, 1)
        lp += 0.35 * (x - lp)
        v = (x - prev) if bright else lp
        prev = x
        out.append(vol * math.exp(-i / (decay * RATE)) * v)
    return out


def tick(vol=1.0):
    n = int(0.04 * RATE)
    return [vol * math.exp(-i / (0.004 * RATE)) * math.sin(TAU * 2400 * i / RATE) for i in range(n)]


def chirp(f0, f1, dur, vol=1.0):
    n = int(dur * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        f = f0 + (f1 - f0) * t
        phase += TAU * f / RATE
        out.append(vol * math.sin(math.pi * t) ** 2 * math.sin(phase))
    return out


def voice(f, syllables, seed, vol=1.0):
    """Cheerful gibberish: a few sung syllables with vowel-like overtones and a pitch glide."""
    rnd = random.Random(seed)
    out = []
    for k in range(syllables):
        dur = 0.11 + 0.05 * rnd.random()
        g = f * (1.0 + 0.25 * rnd.uniform(-1, 1))
        glide = rnd.uniform(-0.2, 0.3)
        vowel = rnd.choice([(1.0, 0.6, 0.2), (1.0, 0.2, 0.5), (1.0, 0.8, 0.4)])
        n = int(dur * RATE)
        phase = 0.0
        for i in range(n):
            t = i / n
            ff = g * (1 + glide * t) * (1 + 0.02 * math.sin(TAU * 6 * i / RATE))
            phase += TAU * ff / RATE
            a = math.sin(math.pi * t) ** 0.7
            out.append(vol * a * (vowel[0] * math.sin(phase) + vowel[1] * math.sin(2 * phase) +
                                  vowel[2] * math.sin(3 * phase)))
        out.extend([0.0] * int(0.02 * RATE))
    return out


# --- the score ---

CHORDS = {  # root position triads, low voicing
    "C": ["C3", "E3", "G3"], "Am": ["A2", "C3", "E3"], "F": ["F2", "A2", "C3"], "G": ["G2", "B2", "D3"],
    "Dm": ["D3", "F3", "A3"], "Em": ["E3", "G3", "B3"],
}
ROOTS = {"C": "C2", "Am": "A1", "F": "F1", "G": "G1", "Dm": "D2", "Em": "E2"}


def tune(pattern):
    """'C5:1 E5:1 ...' from beat 0, one entry per note; 'r' rests."""
    out, t = [], 0.0
    for word in pattern.split():
        name, beats = word.split(":")
        beats = float(beats)
        if name != "r":
            out.append((t, name, beats))
        t += beats
    return out


# --- the music: a small score per layer, rendered with FluidSynth and a General MIDI font ---

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"  # Debian's fluid-soundfont-gm (MIT licence)
PPQ = 480

# General MIDI programs (0-based) and drum keys.
STRINGS, BASS, PICK_BASS, MARIMBA, VIBES, GLOCK, CELESTA, PIZZ, FLUTE, MUTED_TRUMPET, TRUMPET, KALIMBA = (
    48, 32, 34, 12, 11, 9, 8, 45, 73, 59, 56, 108)
KICK, RIM, SNARE, CLAP, HAT, OPEN_HAT, CRASH, SHAKER, WOOD_HI, WOOD_LO, TOM = 36, 37, 38, 39, 42, 46, 49, 70, 76, 77, 45
DRUMS = 9  # the percussion channel


def midi(name):
    return int(round(69 + 12 * math.log2(hz(name) / 440.0)))


class Score:
    """Notes of one layer: (beat, key, beats, velocity, channel), with a program per channel."""

    def __init__(self, bars):
        self.bars = bars
        self.notes = []
        self.programs = {}

    def note(self, beat, key, beats, vel, ch, program=None):
        if program is not None:
            self.programs[ch] = program
        self.notes.append((beat, midi(key) if isinstance(key, str) else key, beats, vel, ch))

    def chords(self, chords, program=STRINGS, vel=48):
        for b, c in enumerate(chords):
            for n in CHORDS[c]:
                self.note(b * 4, n[:-1] + str(int(n[-1]) + 1), 3.9, vel, 1, program)

    def bass(self, chords, program=BASS, vel=80):
        for b, c in enumerate(chords):
            root = ROOTS[c][:-1] + str(int(ROOTS[c][-1]) + 1)
            self.note(b * 4, root, 1.5, vel, 2, program)
            self.note(b * 4 + 2, midi(root) + 7, 1.5, vel - 10, 2, program)

    def tune(self, pattern, program, vel=90, ch=0):
        for start, name, beats in tune(pattern):
            self.note(start, name, beats * 0.9, vel, ch, program)

    def drums(self, busy=False, vel=80):
        for b in range(self.bars):
            for beat in range(4):
                t = b * 4 + beat
                self.note(t, KICK if beat % 2 == 0 else SNARE, 0.25, vel if beat % 2 == 0 else vel - 20, DRUMS)
                self.note(t + 0.5, HAT, 0.25, vel - 30, DRUMS)
                if busy:
                    self.note(t + 0.25, HAT, 0.2, vel - 45, DRUMS)
                    self.note(t + 0.75, HAT, 0.2, vel - 45, DRUMS)

    def arp(self, chords, program, vel=60, up=True, octave=2):
        for b, c in enumerate(chords):
            notes = [midi(n) + 12 * octave for n in CHORDS[c]]
            notes.append(notes[0] + 12)
            order = notes if up else notes[::-1]
            for k in range(8):
                self.note(b * 4 + k * 0.5, order[k % 4], 0.45, vel, 3, program)

    def shaker(self, vel=60):
        for k in range(self.bars * 16):
            self.note(k * 0.25, SHAKER, 0.2, vel if k % 4 == 0 else vel - 25, DRUMS)

    def midi_file(self, copies, tail_beats):
        events = []
        for ch, prog in self.programs.items():
            events.append((0, 0, bytes([0xC0 | ch, prog])))
        span = self.bars * 4
        for c in range(copies):
            for beat, key, beats, vel, ch in self.notes:
                on = int(round((beat + c * span) * PPQ))
                off = int(round((beat + beats + c * span) * PPQ))
                events.append((on, 2, bytes([0x90 | ch, key, vel])))
                events.append((off, 1, bytes([0x80 | ch, key, 0])))
        end = int(round((copies * span + tail_beats) * PPQ))
        events.sort(key=lambda e: (e[0], e[1]))
        track = bytearray(b"\x00\xff\x51\x03" + (60000000 // BPM).to_bytes(3, "big"))
        now = 0
        for tick, _, data in events:
            track += varlen(tick - now) + data
            now = tick
        track += varlen(end - now) + b"\xff\x2f\x00"
        return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQ) + b"MTrk" + struct.pack(">I", len(track)) +
                bytes(track))


def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def render(score, loop, tmp):
    """The layer as a Clip: loops are the steady state of two passes (the tails of each pass
    ring into the next one's start), one-shots are cut at their last bar."""
    mid, wav = os.path.join(tmp, "x.mid"), os.path.join(tmp, "r.wav")
    with open(mid, "wb") as f:
        f.write(score.midi_file(2 if loop else 1, 4))
    subprocess.run(["fluidsynth", "-ni", "-q", "-r", str(RATE), "-g", "0.6", "-F", wav, "-T", "wav", "-O", "s16",
                    SOUND_FONT, mid], check=True, stdout=subprocess.DEVNULL)
    with wave.open(wav) as w:
        ch = w.getnchannels()
        raw = w.readframes(w.getnframes())
    data = struct.unpack("<%dh" % (len(raw) // 2), raw)
    mono = [sum(data[i:i + ch]) / (ch * 32768.0) for i in range(0, len(data), ch)]
    n = int(round(score.bars * BAR * RATE))
    clip = Clip(score.bars * BAR, loop)
    part = mono[n:2 * n] if loop else mono[:n]
    clip.buf[:len(part)] = part
    return clip


def music(tmp):
    tracks = {}

    def add(name, score, loop, peak):
        tracks[name] = render(score, loop, tmp).normalise(peak)

    # Home menu: vibraphone tune over strings and bass; light drums; a celesta arpeggio.
    home = ["C", "Am", "F", "G"]
    s = Score(4)
    s.chords(home)
    s.bass(home)
    s.tune("E5:1 G5:1 A5:1 G5:1  E5:2 C5:2  F5:1 A5:1 C6:1 A5:1  G5:3 r:1", VIBES)
    add("Home_0", s, True, 0.5)
    s = Score(4)
    for b in range(4):
        for beat in range(4):
            s.note(b * 4 + beat, KICK if beat in (0, 2) else RIM, 0.25, 70, DRUMS)
            s.note(b * 4 + beat + 0.5, HAT, 0.25, 45, DRUMS)
    add("Home_1", s, True, 0.4)
    s = Score(4)
    s.arp(home, CELESTA, 55)
    add("Home_2", s, True, 0.3)

    # Gameplay intro: two bars rising into the puzzle track's first chord.
    s = Score(2)
    s.chords(["C", "G"])
    s.bass(["C", "G"])
    s.tune("C5:0.5 E5:0.5 G5:1 C6:2  B5:1 A5:1 G5:1 D5:1", MARIMBA)
    add("Intro_0", s, False, 0.5)
    s = Score(2)
    s.drums()
    for k in range(8):
        s.note(4 + k * 0.5, SNARE, 0.2, 50 + 8 * k, DRUMS)
    add("Intro_1", s, False, 0.4)

    # Puzzle: a marimba tune; drums, pizzicato arpeggio and shaker on top.
    puzzle = ["F", "G", "Em", "Am"]
    s = Score(4)
    s.chords(puzzle, STRINGS, 42)
    s.bass(puzzle, PICK_BASS)
    s.tune("A4:0.5 C5:0.5 F5:1 E5:1 C5:1  D5:0.5 G5:0.5 B4:1 D5:2  E5:0.5 G5:0.5 B5:1 G5:1 E5:1  "
           "C5:1 A4:1 E5:1 r:1", MARIMBA, 100)
    add("Puzzle_0", s, True, 0.5)
    s = Score(4)
    s.drums()
    add("Puzzle_1", s, True, 0.4)
    s = Score(4)
    s.arp(puzzle, PIZZ, 60, up=False, octave=1)
    add("Puzzle_2", s, True, 0.3)
    s = Score(4)
    s.shaker()
    add("Puzzle_3", s, True, 0.25)

    # Correct: a bright glockenspiel run and a held C major chord; then the victory loop.
    s = Score(1)
    for k, n in enumerate(["C5", "E5", "G5"]):
        s.note(k / 3, n, 1 / 3, 100, 0, GLOCK)
    s.note(1, "C6", 3, 110, 0, GLOCK)
    for n in ["C4", "E4", "G4", "C5"]:
        s.note(1, n, 2.8, 70, 1, STRINGS)
    s.note(1, "C3", 2.8, 90, 2, BASS)
    add("Correct_0", s, False, 0.5)
    s = Score(1)
    for k in range(3):
        s.note(k / 3, SNARE, 0.2, 70 + 10 * k, DRUMS)
    s.note(1, KICK, 0.5, 100, DRUMS)
    s.note(1, CRASH, 2, 90, DRUMS)
    add("Correct_1", s, False, 0.4)

    # Wrong: the muted trumpet's "wah wah wah-ah"; then the continue loop.
    s = Score(1)
    for beat, n, d in [(0, "G4", 0.9), (1, "F#4", 0.9), (2, "F4", 1.9)]:
        s.note(beat, n, d, 95, 0, MUTED_TRUMPET)
        s.note(beat, midi(n) - 24, d, 70, 2, BASS)
    add("Wrong_0", s, False, 0.45)
    s = Score(1)
    s.note(0, TOM, 0.5, 80, DRUMS)
    s.note(2, TOM - 2, 1, 90, DRUMS)
    add("Wrong_1", s, False, 0.3)

    # Continue: waiting for the player, a clock ticking in the second layer.
    cont = ["Am", "F", "C", "G"]
    s = Score(4)
    s.chords(cont, STRINGS, 45)
    s.bass(cont)
    s.tune("E5:2 C5:2  F5:2 A4:2  G5:2 E5:2  D5:3 r:1", KALIMBA, 95)
    add("Continue_0", s, True, 0.45)
    s = Score(4)
    for k in range(16):
        s.note(k, WOOD_HI if k % 2 == 0 else WOOD_LO, 0.2, 80, DRUMS)
    add("Continue_1", s, True, 0.3)

    # Victory: the end screen, bright and bouncy.
    vic = ["C", "F", "G", "C"]
    s = Score(4)
    s.chords(vic, STRINGS, 50)
    s.bass(vic)
    s.tune("C5:1 E5:1 G5:1 C6:1  A5:1 F5:1 C6:2  B5:1 G5:1 D6:1 B5:1  C6:3 r:1", GLOCK, 95)
    s.tune("C5:4 A4:4 B4:4 C5:4", FLUTE, 60, ch=4)
    add("Victory_0", s, True, 0.5)
    s = Score(4)
    s.drums(busy=True)
    add("Victory_1", s, True, 0.4)
    s = Score(4)
    s.arp(vic, CELESTA, 55)
    add("Victory_2", s, True, 0.3)
    return tracks


def effects():
    out = {}
    for k, f in enumerate([880.0, 988.0]):
        c = Clip(0.12, False)
        n = int(0.1 * RATE)
        phase, s = 0.0, []
        for i in range(n):
            ff = f * (1 + 0.6 * math.exp(-i / (0.01 * RATE)))
            phase += TAU * ff / RATE
            s.append(math.exp(-i / (0.025 * RATE)) * math.sin(phase))
        c.add(0, s)
        out["Sfx/Button_%d" % k] = c.normalise(0.6)
    c = Clip(0.8, False)
    for k, n in enumerate(["C6", "E6", "G6", "C7"]):
        c.add(k * 0.07, bell(hz(n), 0.1, 0.8 if k < 3 else 1.0))
    out["Sfx/JingleCorrect"] = c.normalise(0.7)
    c = Clip(0.35, False)
    for k in range(2):
        n = int(0.12 * RATE)
        w = TAU * 150 / RATE
        c.add(k * 0.15, [math.sin(math.pi * i / n) * (math.sin(w * i) + 0.5 * math.sin(3 * w * i)) for i in range(n)])
    out["Sfx/ButtonWrong"] = c.normalise(0.5)
    # Footsteps: two soft steps a second, looping.
    c = Clip(1.0, True)
    for k in range(2):
        c.add(k * 0.5, noise_hit(80 + k, 0.12, 0.025, False, 1.0))
        c.add(k * 0.5, [math.exp(-i / (0.03 * RATE)) * math.sin(TAU * 90 * i / RATE) for i in range(int(0.12 * RATE))])
    out["Loops/Steps"] = c.normalise(0.5)
    return out


def ambient(kind, seed):
    rnd = random.Random(seed)
    c = Clip(8.0, True)
    n = c.n
    # A soft bed of air: low-passed noise, its level swelling twice per loop.
    lp = 0.0
    bed = []
    for i in range(n):
        lp += 0.02 * (rnd.uniform(-1, 1) - lp)
        swell = 0.6 + 0.4 * math.sin(TAU * (2 if kind == "waves" else 1) * i / n) ** 2
        bed.append(lp * swell * (3.0 if kind == "waves" else 1.5))
    c.add(0, bed)
    if kind == "birds":
        for _ in range(7):
            t = rnd.uniform(0, 8)
            f = rnd.uniform(2500, 3800)
            for k in range(rnd.randint(2, 4)):
                c.add(t + k * 0.09, chirp(f, f * rnd.uniform(1.1, 1.4), 0.07, 0.25))
    elif kind == "waves":
        for _ in range(3):
            t = rnd.uniform(0, 8)
            c.add(t, chirp(1400, 900, 0.35, 0.1))
            c.add(t + 0.4, chirp(1300, 800, 0.3, 0.08))
    elif kind == "attic":  # a slow old clock and a creak now and then
        for k in range(8):
            c.add(k * 1.0, tick(0.25 if k % 2 == 0 else 0.18))
        c.add(rnd.uniform(1, 7), chirp(180, 140, 0.5, 0.12))
    elif kind == "crackle":  # an oven's fire
        for k in range(40):
            c.add(rnd.uniform(0, 7.9), noise_hit(3000 + k, 0.05, 0.01, True, rnd.uniform(0.1, 0.35)))
    elif kind == "wind":  # gusts over snow or sand
        for _ in range(2):
            t = rnd.uniform(0, 6)
            c.add(t, chirp(300, 500, 1.8, 0.05))
    elif kind == "night":  # crickets
        for _ in range(10):
            t = rnd.uniform(0, 7.5)
            for k in range(3):
                c.add(t + k * 0.06, chirp(4200, 4300, 0.03, 0.12))
    elif kind == "rain":  # a patter of drops
        for k in range(90):
            c.add(rnd.uniform(0, 7.95), noise_hit(4000 + k, 0.03, 0.006, True, rnd.uniform(0.05, 0.2)))
    elif kind == "drips":  # water dripping in a cave
        for _ in range(6):
            c.add(rnd.uniform(0, 7.6), chirp(1300, 600, 0.08, 0.25))
    elif kind == "hall":  # a castle hall: a far bell
        c.add(rnd.uniform(0.5, 2), bell(hz("G4"), 1.5, 0.2))
    else:
        raise ValueError("no ambience " + kind)
    return c.normalise(0.25)


def puzzle_loop(seed):
    """A little music-box figure in the key of the music, four seconds, looping."""
    rnd = random.Random(seed)
    c = Clip(2 * BAR, True)
    scale = ["C5", "D5", "E5", "G5", "A5", "C6"]
    for k in range(8):
        c.add(k * BEAT, pluck(hz(rnd.choice(scale)), BEAT, 0.5))
    return c.normalise(0.25)


LEVELS = {  # level -> (ambience, its puzzle asset names in stage order)
    "Meadow": ("birds", ["MeadowApple", "MeadowRope"]),
    "Harbor": ("waves", ["HarborBalloon", "HarborKey", "HarborLantern"]),
    "Attic": ("attic", ["AtticEither", "AtticRope"]),
}
# The later levels (scripts/make_levels.py) share one stage loop and one set of option voices
# among their puzzles: a level's sounds are decoded when it loads, and this keeps that within a
# few milliseconds.
LATER_LEVELS = {"Bakery": "crackle", "Beach": "waves", "Snowfield": "wind", "Forest": "night", "Desert": "wind",
                "Garden": "rain", "Cave": "drips", "Lighthouse": "waves", "Castle": "hall"}


def level_sounds():
    out = {}
    for li, (level, (kind, puzzles)) in enumerate(LEVELS.items()):
        out["Levels/%s/Ambient" % level] = ambient(kind, 900 + li)
        for stage in range(len(puzzles) + 1):
            out["Levels/%s/Puzzle_%d" % (level, stage)] = puzzle_loop(1000 + li * 10 + stage)
        for pi, name in enumerate(puzzles):
            for oi, option in enumerate(["A", "B", "Premium"]):
                c = Clip(0.6, False)
                c.add(0, voice(260 + 40 * oi + 15 * pi, 3, 2000 + li * 100 + pi * 10 + oi, 1.0))
                out["Levels/%s/%s_%s" % (level, name, option)] = c.normalise(0.55)
    for li, (level, kind) in enumerate(LATER_LEVELS.items(), start=len(LEVELS)):
        out["Levels/%s/Ambient" % level] = ambient(kind, 900 + li)
        out["Levels/%s/Loop" % level] = puzzle_loop(1000 + li * 10)
        for oi, option in enumerate(["A", "B", "Premium"]):
            c = Clip(0.6, False)
            c.add(0, voice(260 + 40 * oi + 15 * li, 3, 2000 + li * 100 + oi, 1.0))
            out["Levels/%s/Option_%s" % (level, option)] = c.normalise(0.55)
    return out


def write(rel, clip, tmp):
    wav = os.path.join(tmp, "x.wav")
    with wave.open(wav, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v * 32767)))) for v in clip.buf))
    dst = os.path.join(ROOT, "Audio", rel + ".ogg")
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    subprocess.run(["oggenc", "-Q", "-q", "1", "--serial", "1", "-o", dst, wav], check=True)


def main():
    # "levels": only the levels' sounds, which need oggenc and not FluidSynth.
    only_levels = sys.argv[1:] == ["levels"]
    with tempfile.TemporaryDirectory() as tmp:
        for group in ((level_sounds(),) if only_levels else (music(tmp), effects(), level_sounds())):
            for rel, clip in group.items():
                write(rel if "/" in rel else "Music/" + rel, clip, tmp)


if __name__ == "__main__":
    main()
