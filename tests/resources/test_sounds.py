"""The click sounds in the built resources tree, and their generator."""

import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest

SOUNDS = os.path.join(os.environ["VOLTRANE_RESOURCES_DIR"], "sounds", "en")
TRIGGER = [f"click_100ms_{x}.wav" for x in "ABCDE"]
SELECTOR = "click_100ms_sel.wav"


def read_pcm_wav(path):
    """Parses the file by hand (not with the wave module, which forgives too much):
    returns (format fields, samples as floats in [-1, 1])."""
    with open(path, "rb") as f:
        data = f.read()
    riff, riff_size, wave_id = struct.unpack_from("<4sI4s", data, 0)
    assert riff == b"RIFF" and wave_id == b"WAVE", "not a RIFF/WAVE file"
    assert riff_size == len(data) - 8, "RIFF size does not match the file"
    chunks, offset = {}, 12
    while offset + 8 <= len(data):
        chunk_id, size = struct.unpack_from("<4sI", data, offset)
        chunks[chunk_id] = data[offset + 8: offset + 8 + size]
        offset += 8 + size + (size & 1)
    assert offset == len(data), "chunks do not fill the file"
    fmt = chunks[b"fmt "]
    tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<HHIIHH", fmt, 0)
    pcm = chunks[b"data"]
    count = len(pcm) // 2
    samples = [v / 32768.0 for v in struct.unpack(f"<{count}h", pcm[: count * 2])]
    return dict(tag=tag, channels=channels, rate=rate, byte_rate=byte_rate, align=align,
                bits=bits, data_bytes=len(pcm)), samples


def correlation(a, b):
    dot = sum(x * y for x, y in zip(a, b))
    return dot / math.sqrt(sum(x * x for x in a) * sum(y * y for y in b))


def zero_crossings(samples):
    return sum(1 for x, y in zip(samples, samples[1:]) if (x < 0) != (y < 0))


class Sounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = {name: read_pcm_wav(os.path.join(SOUNDS, name)) for name in TRIGGER + [SELECTOR]}

    def test_each_click_is_a_100_ms_pcm_wav_that_starts_and_ends_in_silence(self):
        for name, (fmt, samples) in self.files.items():
            with self.subTest(name):
                self.assertEqual((fmt["tag"], fmt["channels"], fmt["bits"]), (1, 1, 16))
                self.assertIn(fmt["rate"], (44100, 48000))
                self.assertEqual(fmt["align"], 2)
                self.assertEqual(fmt["byte_rate"], fmt["rate"] * 2)
                self.assertEqual(fmt["data_bytes"] % 2, 0)
                self.assertAlmostEqual(len(samples) / fmt["rate"], 0.100, delta=0.005)
                peak = max(abs(v) for v in samples)
                self.assertTrue(0.2 <= peak <= 0.9, f"peak {peak:.2f}: inaudible or clipping")
                # No pop: the wave leaves silence and returns to it smoothly.
                self.assertLess(abs(samples[0]) + abs(samples[-1]), 0.001)
                self.assertLess(max(abs(v) for v in samples[-fmt["rate"] // 1000:]), 0.05 * peak)

    def test_clicks_differ_and_trigger_clicks_rise_with_the_position(self):
        names = TRIGGER + [SELECTOR]
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                with self.subTest(a=a, b=b):
                    c = correlation(self.files[a][1], self.files[b][1])
                    self.assertLess(abs(c), 0.5, "the two clicks sound alike")
        # Pitch by zero crossings over the first 50 ms, where the tone is strongest.
        pitch = [zero_crossings(self.files[n][1][:2205]) for n in TRIGGER]
        self.assertEqual(pitch, sorted(set(pitch)), f"not rising: {pitch}")

    def test_generator_writes_the_same_bytes_every_time(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, "-B", os.environ["VOLTRANE_SOUNDGEN"], "--out", out],
                           check=True)
            made = sorted(os.listdir(os.path.join(out, "en")))
            self.assertEqual(made, sorted(TRIGGER + [SELECTOR]))
            for name in made:
                with self.subTest(name), open(os.path.join(out, "en", name), "rb") as fresh, \
                        open(os.path.join(SOUNDS, name), "rb") as built:
                    self.assertEqual(fresh.read(), built.read())


if __name__ == "__main__":
    unittest.main()
