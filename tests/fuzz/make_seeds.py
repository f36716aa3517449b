"""Turns a fuzz target's committed seeds into the files libFuzzer reads.

    make_seeds.py SEEDS_FOLDER OUT_FOLDER [FOLDER_TO_CREATE ...]

Seeds are kept as text: a file ending in ".hex" holds bytes as pairs of
hexadecimal digits (blanks and line ends between them do not count; "#"
starts a comment to the end of the line); any other file is taken byte for
byte. OUT_FOLDER is made anew; the further folders (the growing corpus, the
crash folder) are created when missing.
"""
import pathlib
import re
import shutil
import sys


def hex_bytes(text, name):
    digits = re.sub(r"\s+", "", re.sub(r"#[^\n]*", "", text))
    if len(digits) % 2 or re.search(r"[^0-9a-fA-F]", digits):
        raise SystemExit(f"{name}: not pairs of hexadecimal digits")
    return bytes.fromhex(digits)


def main(args):
    if len(args) < 2:
        raise SystemExit(__doc__)
    source, out = pathlib.Path(args[0]), pathlib.Path(args[1])
    if not source.is_dir():
        raise SystemExit(f"{source}: no such seed folder")
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    count = 0
    for seed in sorted(source.iterdir()):
        if not seed.is_file():
            continue
        if seed.suffix == ".hex":
            data = hex_bytes(seed.read_text(encoding="ascii"), seed.name)
            (out / seed.stem).write_bytes(data)
        else:
            (out / seed.name).write_bytes(seed.read_bytes())
        count += 1
    for extra in args[2:]:
        pathlib.Path(extra).mkdir(parents=True, exist_ok=True)
    print(f"{count} seeds from {source} in {out}")


if __name__ == "__main__":
    main(sys.argv[1:])
