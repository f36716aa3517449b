#!/usr/bin/env python3
"""Paints Voltrane's skin pictures from a text manifest.

Manifest lines (text after # is a comment):

    folder base-name width height states "label" style

states is "-" for one picture <base>.png, or a comma list of the state
suffixes n, ro, a, roa, c, off, offa giving <base>_<state>.png each; style
names a painter of skin.py. Pictures go to OUT/<lang>/<folder>/.

The same manifest and fonts give the same bytes. A picture that an earlier
run made (listed in the stamp file) and that the manifest no longer names is
removed; nothing else in OUT is touched.
"""

import argparse
import io
import os
import re
import shlex
import sys

sys.dont_write_bytecode = True  # never leave caches in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import skin  # noqa: E402  (needs the path above)

MAX_SIDE = 4096
FOLDER_RE = re.compile(r"^[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)*$")
NAME_RE = re.compile(r"^[A-Za-z0-9_-][A-Za-z0-9_.-]*$")


class ManifestError(Exception):
    pass


def parse_manifest(text, source="manifest"):
    """Returns a list of entries (folder, base, width, height, states, label, style).

    states is [None] for a single picture. Raises ManifestError naming the line."""
    entries = []
    seen = {}
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{source}:{number}"
        try:
            fields = shlex.split(line, comments=True)
        except ValueError as err:
            raise ManifestError(f"{where}: {err}") from None
        if not fields:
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
        if style not in skin.PAINTERS:
            raise ManifestError(f"{where}: unknown style '{style}' "
                                f"(known: {', '.join(sorted(skin.PAINTERS))})")
        for state in state_list:
            path = output_path(folder, base, state)
            if path in seen:
                raise ManifestError(f"{where}: {path} is already made by line {seen[path]}")
            seen[path] = number
        entries.append((folder, base, size[0], size[1], state_list, label, style))
    return entries


def output_path(folder, base, state):
    suffix = f"_{state}" if state else ""
    return f"{folder}/{base}{suffix}.png"


def render(entry, fonts):
    """Yields (relative path, PNG bytes) for each picture of one manifest entry."""
    folder, base, width, height, states, label, style = entry
    painter = skin.PAINTERS[style]
    for state in states:
        image = painter(width, height, state or skin.PLAIN_STATE, label, fonts)
        if image.size != (width, height):
            raise AssertionError(f"painter {style} made {image.size}, not {(width, height)}")
        if image.getchannel("A").getextrema() == (255, 255):
            image = image.convert("RGB")  # opaque: no alpha channel to carry
        buffer = io.BytesIO()
        image.save(buffer, format="PNG", optimize=False, compress_level=9)
        yield output_path(folder, base, state), buffer.getvalue()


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
    args = parser.parse_args(argv)

    if not re.match(r"^[a-z]{2,3}$", args.lang):
        parser.error(f"bad language code '{args.lang}'")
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
        for folder, base, _w, _h, states, _label, _style in entries:
            for state in states:
                print(os.path.join(language_dir, output_path(folder, base, state)))
        return 0

    try:
        fonts = skin.Fonts(args.font_regular, args.font_bold)
        fonts.get(12, False)
        fonts.get(12, True)
    except OSError as err:
        print(f"picgen: cannot load the label fonts: {err}", file=sys.stderr)
        return 1

    made = []
    for entry in entries:
        for relative, data in render(entry, fonts):
            write_atomically(os.path.join(language_dir, relative), data)
            made.append(relative)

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
