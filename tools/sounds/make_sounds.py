#!/usr/bin/env python3
"""Synthesises the game's sounds into content/sounds/ (16-bit mono WAV, 22.05 kHz).

Everything is made from sine partials and envelopes here, so the game ships no third-party audio.
Run from anywhere: tools/sounds/make_sounds.py [OUTPUT_DIR]. The output is deterministic.
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def tone(freq, seconds, partials=((1, 1.0),), attack=0.005, decay=6.0, glide=0.0):
    """A plucked or bell-like tone: partials (multiple, gain) under an exponential decay."""
    count = int(seconds * RATE)
    out = []
    phase = [0.0] * len(partials)
    for i in range(count):
        t = i / RATE
        f = freq * (1.0 + glide * t)
        env = min(1.0, t / attack) * math.exp(-decay * t)
        sample = 0.0
        for k, (multiple, gain) in enumerate(partials):
            phase[k] += 2 * math.pi * f * multiple / RATE
            sample += gain * math.sin(phase[k])
        out.append(sample * env)
    return out


def mix(into, samples, at_seconds, gain=1.0):
    start = int(at_seconds * RATE)
    needed = start + len(samples)
    if len(into) < needed:
        into.extend([0.0] * (needed - len(into)))
    for i, s in enumerate(samples):
        into[start + i] += s * gain


def normalise(samples, peak=0.85):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def write(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
        out.writeframes(frames)


def tile_placed():
    # A short soft wooden tick with a little pitch drop.
    return normalise(tone(740, 0.12, ((1, 1.0), (2.01, 0.25)), attack=0.002, decay=38, glide=-0.8), 0.6)


def level_completed():
    # A rising major arpeggio of bells, the last note held.
    bell = ((1, 1.0), (2.0, 0.35), (3.01, 0.12))
    out = []
    for n, freq in enumerate((523.25, 659.25, 783.99, 1046.5)):
        mix(out, tone(freq, 1.1 if n == 3 else 0.6, bell, decay=4.0 if n == 3 else 7.0), n * 0.11)
    return normalise(out, 0.8)


def gift_awarded():
    # A sparkle: quick rising notes over a soft shimmer.
    out = []
    for n, freq in enumerate((880, 1108.7, 1318.5, 1760, 2217.5)):
        mix(out, tone(freq, 0.35, ((1, 1.0), (2, 0.2)), decay=9.0), n * 0.06, 0.8)
    mix(out, tone(1318.5, 0.8, ((1, 0.5), (1.5, 0.3), (2, 0.2)), attack=0.08, decay=3.0), 0.12, 0.5)
    return normalise(out, 0.75)


def music():
    # A calm eight-second loop: four soft pad chords with a slow arpeggio; every note ends inside
    # the loop, so it repeats without a click.
    chords = (
        (220.0, 261.63, 329.63),   # A minor
        (174.61, 220.0, 261.63),   # F
        (196.0, 261.63, 329.63),   # C over G
        (196.0, 246.94, 293.66),   # G
    )
    bar = 2.0
    out = [0.0] * int(4 * bar * RATE)
    pad_partials = ((1, 1.0), (2, 0.15))
    for c, chord in enumerate(chords):
        for freq in chord:
            mix(out, tone(freq, bar * 0.98, pad_partials, attack=0.5, decay=0.9), c * bar, 0.35)
        for step, freq in enumerate(chord + (chord[1] * 2,)):
            mix(out, tone(freq * 2, 0.45, ((1, 1.0), (3, 0.08)), attack=0.01, decay=6.0),
                c * bar + step * 0.5, 0.18)
    out = out[: int(4 * bar * RATE)]
    return normalise(out, 0.5)


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "content" / "sounds"
    target.mkdir(parents=True, exist_ok=True)
    for name, make in (("tile-placed", tile_placed), ("level-completed", level_completed),
                       ("gift-awarded", gift_awarded), ("music", music)):
        write(target / f"{name}.wav", make())
        print(f"wrote {target / (name + '.wav')}")


if __name__ == "__main__":
    main()
