"""The resources tree that the build puts beside the program."""

import os
import subprocess
import sys
import unittest

from PIL import Image

ROOT = os.environ["VOLTRANE_RESOURCES_DIR"]

# Lines of texts.txt that the program shows, and those it leaves unused.
USED_LINES = [0, 1, 2, 3, 4, 5, 6, 9, 10, 13, 14, 15, 16, 17]
UNUSED_LINES = [7, 8, 11, 12]


def path(*parts):
    return os.path.join(ROOT, *parts)


class ResourceTree(unittest.TestCase):
    def test_english_texts_fill_every_line_the_program_reads(self):
        with open(path("texts", "en", "texts.txt"), "rb") as f:
            raw = f.read()
        self.assertFalse(raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
        lines = raw.decode("utf-8").splitlines()
        self.assertGreaterEqual(len(lines), 18)
        for n in USED_LINES:
            with self.subTest(line=n):
                self.assertTrue(lines[n].strip(), f"line {n} is empty")
                self.assertEqual(lines[n], lines[n].strip(), f"line {n} has stray blanks")
        for n in UNUSED_LINES:
            self.assertEqual(lines[n], "", f"unused line {n} should stay empty")
        # Text 4 is also shown as "<text 4> <text 10>": a short word, not a sentence.
        self.assertLessEqual(len(lines[4]), 12)

    def test_fonts_are_truetype_files_with_their_licence(self):
        for name in ["tt0246m.ttf", "tt0247m.ttf"]:
            with self.subTest(name), open(path("fonts", "en", name), "rb") as f:
                self.assertEqual(f.read(4), b"\x00\x01\x00\x00")
        with open(path("fonts", "en", "LICENSE-DejaVu.txt"), encoding="utf-8") as f:
            self.assertIn("DejaVu", f.read())

    def test_every_manifest_picture_is_in_the_tree(self):
        listing = subprocess.run(
            [sys.executable, "-B", os.environ["VOLTRANE_PICGEN"], "--list",
             "--manifest", os.environ["VOLTRANE_MANIFEST"], "--out", path("images"),
             "--font-regular", os.environ["VOLTRANE_FONT_REGULAR"],
             "--font-bold", os.environ["VOLTRANE_FONT_BOLD"]],
            capture_output=True, text=True, check=True).stdout.split()
        self.assertTrue(listing)
        for picture in listing:
            with self.subTest(picture):
                self.assertTrue(os.path.isfile(picture), f"{picture} was not built")

    def test_main_background_and_icons_have_their_sizes(self):
        self.assertEqual(Image.open(path("images", "en", "main", "GUI_MAIN_SCREEN.png")).size,
                         (1200, 728))
        for size in [16, 24, 32, 48, 256]:
            with self.subTest(size=size):
                icon = Image.open(path("images", "en", "icons", f"vant_icon_{size}.png"))
                self.assertEqual(icon.size, (size, size))


if __name__ == "__main__":
    unittest.main()
