"""Contact sheets for review: every picture of a folder laid out on one PNG with its name."""

import io
import os

from PIL import Image, ImageDraw

SHEET_WIDTH = 1800
GAP = 14
CAPTION = 14
HEADING = 14
MAX_CELL_WIDTH = 600  # wider pictures (whole pages) are shown at half size


def contact_sheets(pictures, fonts, families=()):
    """Yields (file name, PNG bytes), one sheet per folder of the (relative path, PNG bytes) list.

    families: (name, caption sizes, [relative paths]) of the caption families; a sheet shows
    first every family with a member in its folder, all members side by side, then every
    picture of the folder."""
    images = {}
    by_folder = {}
    for relative, data in pictures:
        image = Image.open(io.BytesIO(data)).convert("RGBA")
        if image.width > MAX_CELL_WIDTH:
            image = image.resize((image.width // 2, max(1, image.height // 2)),
                                 Image.Resampling.BOX)
        images[relative] = image
        by_folder.setdefault(os.path.dirname(relative), []).append(relative)
    for folder, items in sorted(by_folder.items()):
        sections = []
        for name, sizes, members in families:
            if any(os.path.dirname(member) == folder for member in members):
                shown = [m for m in members if m in images]
                sizes_text = ", ".join(f"{size} px" for size in sizes) or "no caption"
                sections.append((f"family {name}: {sizes_text}",
                                 [(display_name(m, folder), images[m]) for m in shown]))
        sections.append(("every picture" if sections else None,
                         [(os.path.basename(relative), images[relative]) for relative in items]))
        sheet = contact_sheet(sections, fonts, f"{folder} ({len(items)} pictures)")
        buffer = io.BytesIO()
        sheet.save(buffer, format="PNG")
        yield folder.replace("/", "_") + ".png", buffer.getvalue()


def display_name(relative, folder):
    """A picture's name on the sheet of folder: its file name, with its folder when another."""
    return os.path.basename(relative) if os.path.dirname(relative) == folder else relative


def checked(size):
    """A grey checkerboard, so that transparent parts of a picture show as such."""
    ground = Image.new("RGBA", size, (90, 90, 90, 255))
    draw = ImageDraw.Draw(ground)
    for y in range(0, size[1], 8):
        for x in range((y // 8) % 2 * 8, size[0], 16):
            draw.rectangle((x, y, x + 7, y + 7), fill=(110, 110, 110, 255))
    return ground


def contact_sheet(sections, fonts, title):
    """sections: [(heading or None, [(name, RGBA image)])], each laid out in rows, every
    picture over its name; a section starts on a row of its own under its heading."""
    font = fonts.get(11, False)
    rows = []  # (heading or None, [(x, name, image)], height)
    for heading, cells in sections:
        if heading:
            rows.append((heading, [], HEADING))
        row, x, row_height = [], GAP, 0
        for name, image in cells:
            cell_width = max(image.width, round(font.getlength(name)))
            if row and x + cell_width + GAP > SHEET_WIDTH:
                rows.append((None, row, row_height))
                row, x, row_height = [], GAP, 0
            row.append((x, name, image))
            x += cell_width + GAP
            row_height = max(row_height, image.height + CAPTION)
        if row:
            rows.append((None, row, row_height))
    height = 36 + sum(h + GAP for _heading, _row, h in rows) + GAP
    sheet = Image.new("RGBA", (SHEET_WIDTH, height), (58, 58, 58, 255))
    draw = ImageDraw.Draw(sheet)
    draw.text((GAP, 10), title, font=fonts.get(15, True), fill=(255, 212, 0, 255))
    y = 36
    for heading, items, row_height in rows:
        if heading:
            draw.text((GAP, y + 2), heading, font=fonts.get(12, True), fill=(255, 160, 60, 255))
        for x, name, image in items:
            ground = checked(image.size)
            ground.alpha_composite(image)
            sheet.paste(ground, (x, y))
            draw.text((x, y + image.height + 1), name, font=font, fill=(230, 230, 230, 255))
        y += row_height + GAP
    return sheet
