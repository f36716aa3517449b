"""The picture generator, run as the build runs it: manifest in, PNG files out."""

import io
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops, ImageStat

PICGEN = os.environ["VOLTRANE_PICGEN"]
FONTS = ["--font-regular", os.environ["VOLTRANE_FONT_REGULAR"],
         "--font-bold", os.environ["VOLTRANE_FONT_BOLD"]]
ALL_STATES = ["n", "ro", "a", "roa", "c", "off", "offa"]

# One line per painter; the stateful ones with every state.
EVERY_PAINTER = """
# comment line, then a blank one

main     GUI_MAIN_SCREEN 1200 728 -                     "VOLTRANE"   main_screen
icons    vant_icon_16     16  16  -                     ""           icon
icons    vant_icon_256   256 256  -                     ""           icon
p_status btn_save        140  32  n,ro,a,roa,c,off,offa "Save # 1"   button
main     MENU_STATUS     135  30  n,ro,a,roa,c,off,offa "STATUS"     tab
p_dtc    box_yes          60  20  n,ro,a,roa,c,off,offa "Yes"        toggle
p_status frame           180  90  n,a,off               "Adapter"    panel
d_error  box             341 163  -                     "Error"      background
"""


def run_picgen(manifest_text, folder, *extra):
    manifest = os.path.join(folder, "manifest.txt")
    with open(manifest, "w", encoding="utf-8") as out:
        out.write(manifest_text)
    return subprocess.run([sys.executable, "-B", PICGEN, "--manifest", manifest,
                           "--out", os.path.join(folder, "images"), *FONTS, *extra],
                          capture_output=True, text=True)


def tree(folder):
    """{relative path: bytes} of every file below folder."""
    files = {}
    for root, _dirs, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


class GeneratorOutput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = []
        for _ in range(2):
            folder = tempfile.mkdtemp(prefix="picgen-")
            result = run_picgen(EVERY_PAINTER, folder)
            assert result.returncode == 0, result.stderr
            cls.runs.append(os.path.join(folder, "images"))
        cls.files = tree(cls.runs[0])

    def picture(self, relative):
        with Image.open(os.path.join(self.runs[0], relative)) as image:
            image.load()
            return image

    def test_same_manifest_gives_the_same_bytes(self):
        self.assertEqual(self.files, tree(self.runs[1]))

    def test_every_picture_is_made_at_its_size_and_nothing_else(self):
        expected = {"en/main/GUI_MAIN_SCREEN.png": (1200, 728),
                    "en/icons/vant_icon_16.png": (16, 16),
                    "en/icons/vant_icon_256.png": (256, 256),
                    "en/d_error/box.png": (341, 163)}
        for base, size, states in [("p_status/btn_save", (140, 32), ALL_STATES),
                                   ("main/MENU_STATUS", (135, 30), ALL_STATES),
                                   ("p_dtc/box_yes", (60, 20), ALL_STATES),
                                   ("p_status/frame", (180, 90), ["n", "a", "off"])]:
            expected.update({f"en/{base}_{s}.png": size for s in states})
        self.assertEqual(set(self.files), set(expected))
        for relative, size in expected.items():
            with self.subTest(relative):
                self.assertEqual(self.picture(relative).size, size)

    def test_states_can_be_told_apart(self):
        def brightness(image):
            return sum(ImageStat.Stat(image.convert("RGBA").convert("RGB")).mean) / 3

        for base in ["p_status/btn_save", "main/MENU_STATUS", "p_dtc/box_yes"]:
            with self.subTest(base):
                pictures = {s: self.files[f"en/{base}_{s}.png"] for s in ALL_STATES}
                self.assertEqual(len(set(pictures.values())), len(ALL_STATES))
                look = {s: self.picture(f"en/{base}_{s}.png") for s in ALL_STATES}
                self.assertGreater(brightness(look["ro"]), brightness(look["n"]))
                self.assertGreater(brightness(look["n"]), brightness(look["off"]))
        # Active buttons and tabs are yellow: red and green high, blue low.
        for base in ["p_status/btn_save", "main/MENU_STATUS"]:
            red, green, blue = ImageStat.Stat(self.picture(f"en/{base}_a.png").convert("RGB")).mean
            self.assertGreater(min(red, green), 150)
            self.assertLess(blue, 90)

    def test_main_screen_and_icon_are_opaque_where_they_must_be(self):
        self.assertEqual(self.picture("en/main/GUI_MAIN_SCREEN.png").mode, "RGB")
        icon = self.picture("en/icons/vant_icon_256.png").convert("RGBA")
        self.assertEqual(icon.getpixel((128, 128))[3], 255)
        self.assertEqual(icon.getpixel((0, 0))[3], 0)   # rounded corner


# Every painter of the pages and windows with each of its looks, as one manifest.
sys.path.insert(0, os.path.dirname(PICGEN))
import picgen  # noqa: E402

EVERY_WIDGET = "\n".join(
    f'p_x {name}_{look or "plain"} 37 23 {"n,ro,a,roa,c,off,offa" if name in ("push", "glyph", "radio", "check", "menu_tab", "dtc", "link") else "-"} "AB|C" {name}{":" + look if look else ""}'
    for name, (_paint, looks) in sorted(picgen.LOOK_STYLES.items()) for look in looks
    if name != "page") + '\np_x page 300 200 - "10,10,CAPTION" page\n'


class ParallelPainting(unittest.TestCase):
    def test_every_widget_look_is_painted_the_same_in_parallel_and_alone(self):
        outputs = []
        for jobs in ("1", "0"):
            with tempfile.TemporaryDirectory() as folder:
                result = run_picgen(EVERY_WIDGET, folder, "--jobs", jobs)
                self.assertEqual(result.returncode, 0, result.stderr)
                outputs.append(tree(os.path.join(folder, "images")))
        self.assertEqual(outputs[0], outputs[1])
        self.assertGreater(len(outputs[0]), 150)
        for relative, data in outputs[0].items():
            with self.subTest(relative):
                size = (300, 200) if relative.endswith("page.png") else (37, 23)
                self.assertEqual(Image.open(io.BytesIO(data)).size, size)


class ManifestErrors(unittest.TestCase):
    CASES = [
        ("too few fields", 'main a 10 10 - "x"', "expected 7 fields"),
        ("unknown style", 'main a 10 10 - "x" buton', "unknown style 'buton'"),
        ("unknown state", 'main a 10 10 n,hover "x" button', "unknown state 'hover'"),
        ("state twice", 'main a 10 10 n,ro,n "x" button', "listed twice"),
        ("zero width", 'main a 0 10 - "x" button', "width must be"),
        ("size not a number", 'main a 10 1e2 - "x" button', "height must be"),
        ("folder escapes", 'main/../.. a 10 10 - "x" button', "bad folder"),
        ("absolute folder", '/tmp a 10 10 - "x" button', "bad folder"),
        ("base with extension", 'main a.png 10 10 - "x" button', "bad base name"),
        ("open quote", 'main a 10 10 - "x button', "No closing quotation"),
        ("same file twice", 'main ok 12 12 - "x" button', "main/ok.png is already made by line 1"),
        ("unknown look", 'main a 10 10 - "x" lamp:blue', "style 'lamp' has no look 'blue'"),
        ("look on a plain style", 'main a 10 10 - "x" button:on', "unknown style 'button:on'"),
        ("family without members", "family row", "a family line is"),
        ("bad family name", "family row/1 main/ok", "bad family name 'row/1'"),
        ("member without folder", "family row ok", "'ok' is not a folder/base pattern"),
        ("member that is no picture", "family row main/ok main/okay*", "'main/okay*' names no picture"),
        ("member of two families", "family row main/ok\nfamily col main/o*",
         "main/ok is already in family 'row'"),
        ("family named twice", "family row main/ok\nfamily row main/ok",
         "family 'row' is already named at manifest.txt:2"),
    ]

    def test_bad_lines_are_refused_with_their_line_number_and_nothing_is_written(self):
        for name, lines, message in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                result = run_picgen('main ok 10 10 - "" icon\n' + lines + "\n", folder)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"manifest.txt:{2 + lines.count(chr(10))}:", result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(folder, "images")))


def caption_box(folder, relative, style):
    """The box around what the caption adds to the picture (the same painter without it)."""
    with Image.open(os.path.join(folder, "images", "en", relative)) as image:
        painted = image.convert("RGB")
    fonts = picgen.skin.Fonts(os.environ["VOLTRANE_FONT_REGULAR"], os.environ["VOLTRANE_FONT_BOLD"])
    state = os.path.splitext(relative)[0].rsplit("_", 1)[1]
    blank = picgen.painter_of(style)(*painted.size, state, "", fonts).convert("RGB")
    return ImageChops.difference(painted, blank).getbbox()


class CaptionFamilies(unittest.TestCase):
    # The same letters, few and many: in one family the many set the size of both.
    MANIFEST = """
family  row  main/few main/many
main  few    90 30 n,c  "HH"         push
main  many   90 30 n,c  "HHHHHHHHH"  push
main  alone  90 30 n,c  "HH"         push
main  tight  26 30 n,c  "HHH"        push
"""

    def test_members_share_the_size_that_fits_them_all_and_captions_keep_their_margin(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run_picgen(self.MANIFEST, folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            for state in ("n", "c"):
                with self.subTest(state):
                    few, many, alone, tight = (caption_box(folder, f"main/{name}_{state}.png", "push")
                                               for name in ("few", "many", "alone", "tight"))
                    height = lambda box: box[3] - box[1]
                    self.assertEqual(height(few), height(many))
                    self.assertGreater(height(alone), height(few) + 2)
                    for box, width in ((many, 90), (tight, 26)):
                        self.assertGreaterEqual(box[0], 4)
                        self.assertGreaterEqual(width - box[2], 4)
                        self.assertGreaterEqual(min(box[1], 30 - box[3]), 4)


class StalePictures(unittest.TestCase):
    def test_a_dropped_line_removes_only_its_own_pictures(self):
        with tempfile.TemporaryDirectory() as folder:
            stamp = os.path.join(folder, "picgen.stamp")
            two = 'main keep 8 8 - "" icon\nmain drop 8 8 n,ro "" button\n'
            self.assertEqual(run_picgen(two, folder, "--stamp", stamp).returncode, 0)
            foreign = os.path.join(folder, "images", "en", "main", "other.png")
            with open(foreign, "wb") as f:
                f.write(b"not ours")

            self.assertEqual(run_picgen(two.splitlines()[0] + "\n", folder,
                                        "--stamp", stamp).returncode, 0)
            self.assertEqual(sorted(os.listdir(os.path.join(folder, "images", "en", "main"))),
                             ["keep.png", "other.png"])


if __name__ == "__main__":
    unittest.main()
