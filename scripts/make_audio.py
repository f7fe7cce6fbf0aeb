#!/usr/bin/env python3
"""Renders the game's music and sounds into content/Audio and the level folders.

Everything is synthesised here (no samples, no sound font): small additive instruments playing
a score in C major at 120 bpm, so every layer of every track shares tempo, key and bar length.
Looping clips wrap their note tails round to the start, so they loop without a click. The WAVs
go through oggenc (Debian's vorbis-tools) into small mono Ogg Vorbis files.

    python3 scripts/make_audio.py          # needs oggenc on the PATH

Deterministic: the same script writes the same samples every time.
"""
import math
import os
import random
import struct
import subprocess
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


def marimba(f, dur, vol=1.0):
    n = int((dur + 0.6) * RATE)
    w1, w4 = TAU * f / RATE, TAU * f * 3.93 / RATE
    return [vol * env(i, 0.003, 0.28) * (math.sin(w1 * i) + 0.25 * math.exp(-i / (0.05 * RATE)) * math.sin(w4 * i))
            for i in range(n)]


def bell(f, dur, vol=1.0):
    n = int((dur + 0.9) * RATE)
    w1, w2, w3 = TAU * f / RATE, TAU * f * 2.0 / RATE, TAU * f * 3.01 / RATE
    return [vol * env(i, 0.002, 0.45) * (math.sin(w1 * i) + 0.35 * math.sin(w2 * i) + 0.12 * math.sin(w3 * i))
            for i in range(n)]


def pad(f, dur, vol=1.0):
    n = int((dur + 0.35) * RATE)
    hold = int(dur * RATE)
    w1, w2 = TAU * f / RATE, TAU * f * 1.004 / RATE
    out = []
    for i in range(n):
        a = min(1.0, i / (0.12 * RATE))
        if i > hold:
            a *= math.exp(-(i - hold) / (0.12 * RATE))
        s = math.sin(w1 * i) + math.sin(w2 * i) + 0.2 * math.sin(3 * w1 * i)
        out.append(vol * 0.5 * a * s)
    return out


def bass(f, dur, vol=1.0):
    n = int((dur + 0.2) * RATE)
    hold = int(dur * RATE)
    w = TAU * f / RATE
    out = []
    for i in range(n):
        a = env(i, 0.005, 0.6)
        if i > hold:
            a *= math.exp(-(i - hold) / (0.05 * RATE))
        out.append(vol * a * (math.sin(w * i) + 0.3 * math.sin(2 * w * i)))
    return out


def pluck(f, dur, vol=1.0):
    n = int((dur + 0.3) * RATE)
    w = TAU * f / RATE
    return [vol * env(i, 0.002, 0.12) * (math.sin(w * i) + 0.5 * math.sin(2 * w * i) + 0.2 * math.sin(3 * w * i))
            for i in range(n)]


def kick(vol=1.0):
    n = int(0.3 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 48 + 90 * math.exp(-t / 0.03)
        phase += TAU * f / RATE
        out.append(vol * math.exp(-t / 0.09) * math.sin(phase))
    return out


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


def snare(seed, vol=1.0):
    body = [0.4 * math.exp(-i / (0.04 * RATE)) * math.sin(TAU * 190 * i / RATE) for i in range(int(0.2 * RATE))]
    hiss = noise_hit(seed, 0.2, 0.05, False, 1.0)
    return [vol * (a + b) for a, b in zip(body, hiss)]


def hat(seed, vol=1.0):
    return noise_hit(seed, 0.08, 0.018, True, vol)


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
ARP = {c: [n[:-1] + str(int(n[-1]) + 2) for n in notes] for c, notes in CHORDS.items()}


def base_layer(clip, chords, melody, lead=marimba, melody_vol=0.9):
    """Layer 0 is a whole arrangement by itself: chords, bass and the tune."""
    for b, c in enumerate(chords):
        for note in CHORDS[c]:
            clip.add(b * BAR, pad(hz(note), BAR * 0.95, 0.22))
        clip.add(b * BAR, bass(hz(ROOTS[c]), BEAT * 1.5, 0.55))
        clip.add(b * BAR + 2 * BEAT, bass(hz(ROOTS[c]) * 1.5, BEAT * 1.5, 0.45))
    for start, note, beats in melody:
        clip.add(start * BEAT, lead(hz(note), beats * BEAT, melody_vol))


def drum_layer(clip, bars, seed, busy=False):
    for b in range(bars):
        t0 = b * BAR
        for beat in range(4):
            if beat in (0, 2):
                clip.add(t0 + beat * BEAT, kick(0.8))
            else:
                clip.add(t0 + beat * BEAT, snare(seed + b * 4 + beat, 0.35))
            clip.add(t0 + beat * BEAT + BEAT / 2, hat(seed + 100 + b * 8 + beat, 0.25))
            if busy:
                clip.add(t0 + beat * BEAT + BEAT / 4, hat(seed + 300 + b * 8 + beat, 0.12))


def arp_layer(clip, chords, up=True):
    for b, c in enumerate(chords):
        notes = ARP[c] + [ARP[c][0][:-1] + str(int(ARP[c][0][-1]) + 1)]
        order = notes if up else list(reversed(notes))
        for k in range(8):
            clip.add(b * BAR + k * BEAT / 2, pluck(hz(order[k % 4]), BEAT / 2, 0.35))


def shaker_layer(clip, bars, seed):
    for k in range(bars * 8):
        clip.add(k * BEAT / 2, noise_hit(seed + k, 0.12, 0.03, True, 0.18 if k % 2 else 0.28))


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


def music():
    home_chords = ["C", "Am", "F", "G"]
    home_tune = tune("E5:1 G5:1 A5:1 G5:1  E5:2 C5:2  F5:1 A5:1 C6:1 A5:1  G5:3 r:1")
    puzzle_chords = ["F", "G", "Em", "Am"]
    puzzle_tune = tune("A4:0.5 C5:0.5 F5:1 E5:1 C5:1  D5:0.5 G5:0.5 B4:1 D5:2  "
                       "E5:0.5 G5:0.5 B5:1 G5:1 E5:1  C5:1 A4:1 E5:1 r:1")
    tracks = {}

    def track(name, seconds, loop):
        return Clip(seconds, loop)

    # Home menu: three layers.
    c = track("Home", 4 * BAR, True)
    base_layer(c, home_chords, home_tune, bell, 0.7)
    tracks["Home_0"] = c.normalise(0.5)
    c = track("Home", 4 * BAR, True)
    drum_layer(c, 4, 10)
    tracks["Home_1"] = c.normalise(0.4)
    c = track("Home", 4 * BAR, True)
    arp_layer(c, home_chords)
    tracks["Home_2"] = c.normalise(0.35)

    # Gameplay intro: two bars that lead into the puzzle track's first chord.
    c = track("Intro", 2 * BAR, False)
    base_layer(c, ["C", "G"], tune("C5:1 E5:1 G5:1 C6:1  B5:1 A5:1 G5:2"), marimba)
    tracks["Intro_0"] = c.normalise(0.5)
    c = track("Intro", 2 * BAR, False)
    drum_layer(c, 2, 20)
    tracks["Intro_1"] = c.normalise(0.4)

    # Puzzle: four layers.
    c = track("Puzzle", 4 * BAR, True)
    base_layer(c, puzzle_chords, puzzle_tune, marimba, 0.8)
    tracks["Puzzle_0"] = c.normalise(0.5)
    c = track("Puzzle", 4 * BAR, True)
    drum_layer(c, 4, 30)
    tracks["Puzzle_1"] = c.normalise(0.4)
    c = track("Puzzle", 4 * BAR, True)
    arp_layer(c, puzzle_chords, up=False)
    tracks["Puzzle_2"] = c.normalise(0.3)
    c = track("Puzzle", 4 * BAR, True)
    shaker_layer(c, 4, 40)
    tracks["Puzzle_3"] = c.normalise(0.25)

    # Correct (the level's victory sting): one bar, then the victory loop follows.
    c = track("Correct", BAR, False)
    for k, n in enumerate(["C5", "E5", "G5"]):
        c.add(k * BEAT / 3, bell(hz(n), BEAT / 3, 0.8))
    c.add(BEAT, bell(hz("C6"), 2 * BEAT, 1.0))
    for n in CHORDS["C"]:
        c.add(BEAT, pad(hz(n), 2.5 * BEAT, 0.3))
    c.add(BEAT, bass(hz("C2"), 2 * BEAT, 0.6))
    tracks["Correct_0"] = c.normalise(0.5)
    c = track("Correct", BAR, False)
    c.add(0, snare(50, 0.3))
    c.add(BEAT / 3, snare(51, 0.3))
    c.add(2 * BEAT / 3, snare(52, 0.3))
    c.add(BEAT, kick(0.9))
    c.add(BEAT, noise_hit(53, 1.0, 0.35, True, 0.25))
    tracks["Correct_1"] = c.normalise(0.4)

    # Wrong: a droopy two-note fall, then the continue loop follows.
    c = track("Wrong", BAR, False)
    for k, (n, d) in enumerate([("G4", 1), ("F#4", 1), ("F4", 2)]):
        start = [0, 1, 2][k] * BEAT
        c.add(start, marimba(hz(n), d * BEAT, 0.9))
        c.add(start, bass(hz(n) / 4, d * BEAT, 0.5))
    tracks["Wrong_0"] = c.normalise(0.45)
    c = track("Wrong", BAR, False)
    c.add(2 * BEAT, noise_hit(60, 0.5, 0.12, False, 0.4))
    tracks["Wrong_1"] = c.normalise(0.3)

    # Continue: waiting for the player's choice, with a ticking clock layer.
    cont_chords = ["Am", "F", "C", "G"]
    c = track("Continue", 4 * BAR, True)
    base_layer(c, cont_chords, tune("E5:2 C5:2  F5:2 A4:2  G5:2 E5:2  D5:3 r:1"), pluck, 0.7)
    tracks["Continue_0"] = c.normalise(0.45)
    c = track("Continue", 4 * BAR, True)
    for k in range(16):
        c.add(k * BEAT, tick(0.5 if k % 2 == 0 else 0.3))
    tracks["Continue_1"] = c.normalise(0.3)

    # Victory: bright and happy on the end screen.
    vic_chords = ["C", "F", "G", "C"]
    c = track("Victory", 4 * BAR, True)
    base_layer(c, vic_chords, tune("C5:1 E5:1 G5:1 C6:1  A5:1 F5:1 C6:2  B5:1 G5:1 D6:1 B5:1  C6:3 r:1"),
               bell, 0.75)
    tracks["Victory_0"] = c.normalise(0.5)
    c = track("Victory", 4 * BAR, True)
    drum_layer(c, 4, 70, busy=True)
    tracks["Victory_1"] = c.normalise(0.4)
    c = track("Victory", 4 * BAR, True)
    arp_layer(c, vic_chords)
    tracks["Victory_2"] = c.normalise(0.3)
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
    else:  # attic: a slow old clock and a creak now and then
        for k in range(8):
            c.add(k * 1.0, tick(0.25 if k % 2 == 0 else 0.18))
        c.add(rnd.uniform(1, 7), chirp(180, 140, 0.5, 0.12))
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
    with tempfile.TemporaryDirectory() as tmp:
        for group in (music(), effects(), level_sounds()):
            for rel, clip in group.items():
                write(rel if "/" in rel else "Music/" + rel, clip, tmp)


if __name__ == "__main__":
    main()
