"""The include rules of the layers.

Every source folder is one layer. A file may include its own layer and the
layers below it, never one above. The emulator (a stand-in for the
hardware, which the program offers through VOLTRANE_PORT) sits above the
online layer but uses the platform layer only: it keeps its own command
tables, so that tests never check the device layer against itself. Nothing below the
controls includes a toolkit GUI header: those layers use the toolkit's base
library only. platform/gui/ is the platform layer's GUI part.
"""
import os
import pathlib
import re
import unittest

ROOT = pathlib.Path(os.environ.get("VOLTRANE_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# Lowest first; a layer may include those before it.
ORDER = ["platform", "core", "device", "online", "emulator", "worker", "connection",
         "controls", "windows", "screens", "app"]
SPECIAL = {"emulator": {"platform", "emulator"}}
NO_GUI = {"platform", "core", "device", "online", "worker", "connection", "emulator"}

# The toolkit's base library: strings, files, conversions, time, threads, logs.
WX_BASE = {
    "wx/string.h", "wx/file.h", "wx/ffile.h", "wx/filename.h", "wx/dir.h", "wx/log.h",
    "wx/strconv.h", "wx/time.h", "wx/datetime.h", "wx/textfile.h", "wx/thread.h",
    "wx/utils.h", "wx/arrstr.h", "wx/wfstream.h", "wx/stdpaths.h", "wx/tokenzr.h",
    "wx/buffer.h", "wx/stream.h", "wx/txtstrm.h", "wx/sstream.h", "wx/mstream.h",
    "wx/regex.h", "wx/intl.h", "wx/uri.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def allowed(layer):
    if layer in SPECIAL:
        return SPECIAL[layer]
    return set(ORDER[: ORDER.index(layer) + 1])


def sources():
    for layer in ORDER:
        folder = ROOT / layer
        for path in sorted(folder.rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield layer, path


def faults(files):
    """(file, include, why) for every include that breaks a rule."""
    found = []
    for layer, path in files:
        rel = path.relative_to(ROOT).as_posix()
        gui_part = rel.startswith("platform/gui/")
        for kind, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if kind == '"':
                top = name.split("/", 1)[0]
                if "/" in name and top in ORDER and top not in allowed(layer):
                    found.append((rel, name, f"{layer} may not include the {top} layer"))
                if layer == "platform" and not gui_part and name.startswith("platform/gui/"):
                    found.append((rel, name, "platform's core part may not include its GUI part"))
            elif name.startswith("wx/") and layer in NO_GUI and not gui_part and name not in WX_BASE:
                found.append((rel, name, f"{layer} may not include a toolkit GUI header"))
    return found


class LayerRules(unittest.TestCase):
    def test_no_file_includes_upward_or_a_gui_header_below_the_controls(self):
        found = faults(sources())
        self.assertEqual([], found, "\n".join(f"{f}: {i} ({w})" for f, i, w in found))

    def test_the_rules_catch_what_they_forbid(self):
        tmp = pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / f"layers-{os.getpid()}"
        cases = {
            "worker/a.cpp": ('#include "connection/x.h"\n', 1),
            "device/b.cpp": ("#include <wx/window.h>\n", 1),
            "emulator/c.cpp": ('#include "device/padrix.h"\n', 1),
            "online/d.cpp": ('#include "device/device.h"\n#include <wx/string.h>\n', 0),
            "app/e.cpp": ('#include "screens/main/x.h"\n#include <wx/frame.h>\n', 0),
            "platform/gui/f.cpp": ("#include <wx/font.h>\n", 0),
        }
        files = []
        for rel, (text, _) in cases.items():
            path = tmp / rel
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
            files.append((rel.split("/")[0], path))
        global ROOT
        saved, ROOT = ROOT, tmp
        try:
            found = faults(files)
        finally:
            ROOT = saved
        for rel, (_, expected) in cases.items():
            self.assertEqual(expected, sum(1 for f, _, _ in found if f == rel), rel)


if __name__ == "__main__":
    unittest.main()
