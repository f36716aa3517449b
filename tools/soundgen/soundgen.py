#!/usr/bin/env python3
"""Synthesises the program's click sounds as WAV files.

Every click is 100 ms of 16-bit mono PCM at 44.1 kHz, deterministic to the
byte (same script, same files), so builds are reproducible and no recording
is kept in the repository.

- click_100ms_A.wav .. click_100ms_E.wav: the trigger clicks, a short
  mallet-on-wood tone rising through a pentatonic scale (C5 D5 E5 G5 A5), one
  step per trigger position, so the ear follows how far the trigger moved.
- click_100ms_sel.wav: the selector click, a dry inharmonic "tock" (a wood
  block) that is told apart from the trigger tones at once.

Usage:
  soundgen.py --out <sounds folder> [--lang en]   writes <folder>/<lang>/*.wav
  soundgen.py --out <sounds folder> --list         prints the paths it would write
"""

import argparse
import math
import os
import struct
import sys
import wave

RATE = 44100
FRAMES = RATE // 10          # 100 ms
PEAK = 0.45                  # of full scale, about -7 dBFS: a click, not an alarm
ATTACK = int(0.0015 * RATE)  # raised-cosine onset: no pop at the start
RELEASE = int(0.015 * RATE)  # cosine fade to exact silence at the end

# (file, partials as (frequency Hz, amplitude, decay time constant s), noise burst)
# Trigger tones: fundamental plus the fourth harmonic that gives a marimba bar
# its knock, which dies much faster than the fundamental.
TRIGGER_NOTES = [("A", 523.25), ("B", 587.33), ("C", 659.26), ("D", 783.99), ("E", 880.00)]


def _trigger_partials(f):
    return [(f, 1.0, 0.030), (3.93 * f, 0.30, 0.007), (9.2 * f, 0.06, 0.0015)]


SOUNDS = [(f"click_100ms_{name}.wav", _trigger_partials(f), 0.0)
          for name, f in TRIGGER_NOTES]
SOUNDS.append(("click_100ms_sel.wav",
               [(1210.0, 1.0, 0.012), (2630.0, 0.55, 0.006), (4180.0, 0.25, 0.003)], 0.35))


def _noise():
    """A fixed pseudo-random sequence in [-1, 1) (a 32-bit LCG): the same every run."""
    state = 0x2545F491
    while True:
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        yield state / 2147483648.0 - 1.0


def synthesise(partials, noise_level):
    """The click as floats in [-PEAK, PEAK], FRAMES long."""
    samples = []
    noise = _noise()
    lowpassed = 0.0
    for n in range(FRAMES):
        t = n / RATE
        v = sum(a * math.exp(-t / tau) * math.sin(2 * math.pi * f * t) for f, a, tau in partials)
        if noise_level:
            # A softened 3 ms burst of noise: the strike of the stick.
            lowpassed += 0.35 * (next(noise) - lowpassed)
            v += noise_level * lowpassed * math.exp(-t / 0.003)
        samples.append(v)
    for n in range(ATTACK):
        samples[n] *= 0.5 - 0.5 * math.cos(math.pi * n / ATTACK)
    for k in range(RELEASE):
        samples[FRAMES - 1 - k] *= 0.5 - 0.5 * math.cos(math.pi * k / RELEASE)
    top = max(abs(v) for v in samples)
    return [v * PEAK / top for v in samples]


def to_pcm16(samples):
    return b"".join(struct.pack("<h", int(round(v * 32767))) for v in samples)


def write_wav(path, samples):
    """Writes through a temporary file, so an interrupted build leaves no half file."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    try:
        with wave.open(temporary, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(to_pcm16(samples))
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="the sounds folder of the resources tree")
    parser.add_argument("--lang", default="en", help="language folder (default en)")
    parser.add_argument("--list", action="store_true", help="print the output paths only")
    args = parser.parse_args(argv)
    for name, partials, noise_level in SOUNDS:
        path = os.path.join(args.out, args.lang, name)
        if args.list:
            print(path)
        else:
            write_wav(path, synthesise(partials, noise_level))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
