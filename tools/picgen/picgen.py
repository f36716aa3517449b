#!/usr/bin/env python3
"""Paints Voltrane's skin pictures from a text manifest.

Manifest lines (text after # is a comment):

    folder base-name width height states "label" style

states is "-" for one picture <base>.png, or a comma list of the state
suffixes n, ro, a, roa, c, off, offa giving <base>_<state>.png each; style
names a painter of skin.py, widgets.py or gauges.py, for the latter two with a
look after a colon ("lamp:on"). Pictures go to OUT/<lang>/<folder>/.

    family name folder/base-pattern...

makes the pictures whose folder/base matches one of the patterns (shell
patterns: s3_b_* ) a family: they share one caption size, the smallest that
fits every member (captions.py). A picture in no family sizes its captions
alone; a pattern that names no picture, or a picture in two families, is an
error.

Pictures are painted by a pool of worker processes, one per core. With
--sheets DIR, one contact sheet per folder (every picture with its name) is
written to DIR for review.

The same manifest and fonts give the same bytes. A picture that an earlier
run made (listed in the stamp file) and that the manifest no longer names is
removed; nothing else in OUT is touched.
"""

import argparse
import fnmatch
import io
import multiprocessing
import os
import re
import shlex
import sys
from typing import NamedTuple

sys.dont_write_bytecode = True  # never leave caches in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import captions  # noqa: E402  (needs the path above)
import gauges  # noqa: E402
import sheets  # noqa: E402
import skin  # noqa: E402
import widgets  # noqa: E402

# The painters that take a look after a colon: style -> (painter, accepted looks).
LOOK_STYLES = {**widgets.PAINTERS, **gauges.PAINTERS}

MAX_SIDE = 4096
FOLDER_RE = re.compile(r"^[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)*$")
NAME_RE = re.compile(r"^[A-Za-z0-9_-][A-Za-z0-9_.-]*$")
FAMILY_RE = re.compile(r"^[A-Za-z0-9_-]+$")


class ManifestError(Exception):
    pass


class Entry(NamedTuple):
    """One manifest line: a picture or a set of state pictures."""
    folder: str
    base: str
    width: int
    height: int
    states: list  # [None] for a single picture
    label: str
    style: str
    family: str = None  # pictures that share one caption size; None: alone


def parse_manifest(text, source="manifest"):
    """Returns the list of Entry of the manifest's lines.

    Raises ManifestError naming the line."""
    entries = []
    seen = {}
    families = []  # (where, name, patterns)
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{source}:{number}"
        try:
            fields = shlex.split(line, comments=True)
        except ValueError as err:
            raise ManifestError(f"{where}: {err}") from None
        if not fields:
            continue
        if fields[0] == "family":
            families.append((where, *family_line(fields, where)))
            continue
        if len(fields) != 7:
            raise ManifestError(f"{where}: expected 7 fields (folder base width height states "
                                f"label style), found {len(fields)}")
        folder, base, width, height, states, label, style = fields
        if not FOLDER_RE.match(folder):
            raise ManifestError(f"{where}: bad folder '{folder}'")
        if not NAME_RE.match(base) or ".." in base or base.endswith(".png"):
            raise ManifestError(f"{where}: bad base name '{base}' (give it without .png)")
        size = []
        for what, value in (("width", width), ("height", height)):
            if not value.isdigit() or not 1 <= int(value) <= MAX_SIDE:
                raise ManifestError(f"{where}: {what} must be a number from 1 to {MAX_SIDE}, "
                                    f"not '{value}'")
            size.append(int(value))
        if states == "-":
            state_list = [None]
        else:
            state_list = states.split(",")
            for state in state_list:
                if state not in skin.STATES:
                    raise ManifestError(f"{where}: unknown state '{state}' "
                                        f"(known: {', '.join(skin.STATES)}, or -)")
            if len(set(state_list)) != len(state_list):
                raise ManifestError(f"{where}: a state is listed twice in '{states}'")
        problem = style_problem(style)
        if problem:
            raise ManifestError(f"{where}: {problem}")
        for state in state_list:
            path = output_path(folder, base, state)
            if path in seen:
                raise ManifestError(f"{where}: {path} is already made by line {seen[path]}")
            seen[path] = number
        entries.append(Entry(folder, base, size[0], size[1], state_list, label, style))
    return with_families(entries, families)


def family_line(fields, where):
    """(name, patterns) of a 'family name pattern...' line."""
    if len(fields) < 3:
        raise ManifestError(f"{where}: a family line is 'family name folder/base-pattern...'")
    name, patterns = fields[1], fields[2:]
    if not FAMILY_RE.match(name):
        raise ManifestError(f"{where}: bad family name '{name}' (letters, digits, _ and -)")
    for pattern in patterns:
        if "/" not in pattern:
            raise ManifestError(f"{where}: '{pattern}' is not a folder/base pattern")
    return name, patterns


def with_families(entries, families):
    """The entries with the family that names each, checked: every pattern names a
    picture, no picture is named by two families."""
    member_of = {}
    names = {}
    for where, name, patterns in families:
        if name in names:
            raise ManifestError(f"{where}: family '{name}' is already named at {names[name]}")
        names[name] = where
        for pattern in patterns:
            matched = [i for i, e in enumerate(entries)
                       if fnmatch.fnmatchcase(f"{e.folder}/{e.base}", pattern)]
            if not matched:
                raise ManifestError(f"{where}: '{pattern}' names no picture")
            for i in matched:
                earlier = member_of.setdefault(i, name)
                if earlier != name:
                    raise ManifestError(f"{where}: {entries[i].folder}/{entries[i].base} is "
                                        f"already in family '{earlier}'")
    return [entry._replace(family=member_of.get(i)) for i, entry in enumerate(entries)]


def style_problem(style):
    """Why style names no painter, or None when it does."""
    name, _, look = style.partition(":")
    if name in skin.PAINTERS and not look and ":" not in style:
        return None
    if name in LOOK_STYLES:
        looks = LOOK_STYLES[name][1]
        if look in looks:
            return None
        return f"style '{name}' has no look '{look}' (known: {', '.join(l or '(none)' for l in looks)})"
    known = sorted(set(skin.PAINTERS) | set(LOOK_STYLES))
    return f"unknown style '{style}' (known: {', '.join(known)})"


def painter_of(style):
    """A function (width, height, state, label, fonts) -> RGBA picture for a valid style."""
    name, _, look = style.partition(":")
    if name in skin.PAINTERS:
        return skin.PAINTERS[name]
    paint = LOOK_STYLES[name][0]
    return lambda w, h, state, label, fonts: paint(w, h, state, label, fonts, look)


def output_path(folder, base, state):
    suffix = f"_{state}" if state else ""
    return f"{folder}/{base}{suffix}.png"


def measure(entry, fonts):
    """The caption sizes that each picture of the entry picks by itself: a list per state."""
    painter = painter_of(entry.style)
    measured = []
    for state in entry.states:
        recording = captions.RecordingFonts(fonts)
        painter(entry.width, entry.height, state or skin.PLAIN_STATE, entry.label, recording)
        measured.append(recording.sizes)
    return measured


def render(entry, fonts, sizes=None):
    """Yields (relative path, PNG bytes) for each picture of one manifest entry.

    sizes: the caption sizes of the entry's family, or None to size them alone."""
    folder, base, width, height, states, label, style, _family = entry
    painter = painter_of(style)
    for state in states:
        chosen = fonts if sizes is None else captions.PinnedFonts(fonts, sizes)
        image = painter(width, height, state or skin.PLAIN_STATE, label, chosen)
        if image.size != (width, height):
            raise AssertionError(f"painter {style} made {image.size}, not {(width, height)}")
        if image.getchannel("A").getextrema() == (255, 255):
            image = image.convert("RGB")  # opaque: no alpha channel to carry
        buffer = io.BytesIO()
        image.save(buffer, format="PNG", optimize=False, compress_level=9)
        yield output_path(folder, base, state), buffer.getvalue()


_fonts = None  # the label fonts of this process (each worker loads its own)


def _load_fonts(paths):
    global _fonts
    _fonts = skin.Fonts(*paths)


def check_fonts(regular, bold):
    fonts = skin.Fonts(regular, bold)
    fonts.get(12, False)
    fonts.get(12, True)


def _measure_entry(entry):
    return measure(entry, _fonts)


def _render_entry(job):
    entry, sizes = job
    return list(render(entry, _fonts, sizes))


def family_sizes(measured_by_entry, entries):
    """{family: caption sizes} from the measured sizes of the family members."""
    measured = {}
    for entry, sizes in zip(entries, measured_by_entry):
        measured.setdefault(entry.family, []).extend(sizes)
    return {family: captions.shared_sizes(lists) for family, lists in measured.items()}


def _largest_first(entries):
    # The largest pictures first, so that no worker is left with a big one at the end.
    return sorted(range(len(entries)), key=lambda i: -entries[i].width * entries[i].height *
                  len(entries[i].states))


def paint_all(entries, font_paths, jobs=0):
    """([(relative path, PNG bytes)] of every entry in manifest order, {family: caption
    sizes}), painted in parallel. The members of a family are measured first."""
    jobs = jobs or os.cpu_count() or 1
    members = [entry for entry in entries if entry.family]

    def sized(entry, sizes):
        return entry, sizes.get(entry.family) if entry.family else None

    if jobs == 1 or len(entries) < 2:
        _load_fonts(font_paths)
        sizes = family_sizes([_measure_entry(entry) for entry in members], members)
        results = [_render_entry(sized(entry, sizes)) for entry in entries]
    else:
        context = multiprocessing.get_context("fork" if hasattr(os, "fork") else "spawn")
        with context.Pool(min(jobs, len(entries)), _load_fonts, (font_paths,)) as pool:
            sizes = family_sizes(pool.map(_measure_entry, members, chunksize=4), members)
            order = _largest_first(entries)
            painted = pool.map(_render_entry, [sized(entries[i], sizes) for i in order],
                               chunksize=1)
        results = [None] * len(entries)
        for i, pictures in zip(order, painted):
            results[i] = pictures
    return [picture for pictures in results for picture in pictures], sizes


def family_members(entries, sizes):
    """[(family, caption sizes, [relative path of each member's first picture])], in the
    order of the families' first members."""
    members = {}
    for entry in entries:
        if entry.family:
            members.setdefault(entry.family, []).append(
                output_path(entry.folder, entry.base, entry.states[0]))
    return [(family, sizes.get(family, []), paths) for family, paths in members.items()]


def write_atomically(path, data):
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def read_stamp(path):
    try:
        with open(path, encoding="utf-8") as stamp:
            return [line.strip() for line in stamp if line.strip()]
    except FileNotFoundError:
        return []


def main(argv=None):
    parser = argparse.ArgumentParser(description="Paint the skin's PNG pictures from a manifest.")
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--out", required=True, help="the images folder (holds one folder per language)")
    parser.add_argument("--lang", default="en")
    parser.add_argument("--font-regular", required=True)
    parser.add_argument("--font-bold", required=True)
    parser.add_argument("--stamp", help="records what was made, so later runs can drop stale pictures")
    parser.add_argument("--list", action="store_true", help="only print the pictures' paths")
    parser.add_argument("--jobs", type=int, default=0,
                        help="worker processes (default: one per core; 1 paints in this process)")
    parser.add_argument("--sheets", metavar="DIR",
                        help="also write one contact sheet per folder, DIR/<folder>.png, for review")
    args = parser.parse_args(argv)

    if not re.match(r"^[a-z]{2,3}$", args.lang):
        parser.error(f"bad language code '{args.lang}'")
    if args.jobs < 0:
        parser.error("--jobs must be 0 (one per core) or more")
    try:
        with open(args.manifest, encoding="utf-8") as manifest:
            entries = parse_manifest(manifest.read(), os.path.basename(args.manifest))
    except (OSError, UnicodeDecodeError) as err:
        print(f"picgen: cannot read the manifest: {err}", file=sys.stderr)
        return 1
    except ManifestError as err:
        print(f"picgen: {err}", file=sys.stderr)
        return 1

    language_dir = os.path.join(args.out, args.lang)
    if args.list:
        for folder, base, _w, _h, states, _label, _style, _family in entries:
            for state in states:
                print(os.path.join(language_dir, output_path(folder, base, state)))
        return 0

    try:
        check_fonts(args.font_regular, args.font_bold)
    except OSError as err:
        print(f"picgen: cannot load the label fonts: {err}", file=sys.stderr)
        return 1

    made = []
    pictures, sizes = paint_all(entries, (args.font_regular, args.font_bold), args.jobs)
    for relative, data in pictures:
        write_atomically(os.path.join(language_dir, relative), data)
        made.append(relative)
    if args.sheets:
        fonts = skin.Fonts(args.font_regular, args.font_bold)
        for name, data in sheets.contact_sheets(pictures, fonts, family_members(entries, sizes)):
            write_atomically(os.path.join(args.sheets, name), data)

    if args.stamp:
        for stale in sorted(set(read_stamp(args.stamp)) - set(made)):
            # Only names of our own making, and only inside the language folder.
            if ".." not in stale.split("/") and stale.endswith(".png"):
                try:
                    os.remove(os.path.join(language_dir, stale))
                except FileNotFoundError:
                    pass
        write_atomically(args.stamp, ("\n".join(made) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
