"""Contact sheets for review: every picture of a folder laid out on one PNG with its name."""

import io
import os

from PIL import Image, ImageDraw

SHEET_WIDTH = 1800
GAP = 14
CAPTION = 14
MAX_CELL_WIDTH = 600  # wider pictures (whole pages) are shown at half size


def contact_sheets(pictures, fonts):
    """Yields (file name, PNG bytes), one sheet per folder of the (relative path, PNG bytes) list."""
    by_folder = {}
    for relative, data in pictures:
        by_folder.setdefault(os.path.dirname(relative), []).append((relative, data))
    for folder, items in sorted(by_folder.items()):
        cells = []
        for relative, data in items:
            image = Image.open(io.BytesIO(data)).convert("RGBA")
            if image.width > MAX_CELL_WIDTH:
                image = image.resize((image.width // 2, max(1, image.height // 2)),
                                     Image.Resampling.BOX)
            cells.append((os.path.basename(relative), image))
        sheet = contact_sheet(cells, fonts, f"{folder} ({len(cells)} pictures)")
        buffer = io.BytesIO()
        sheet.save(buffer, format="PNG")
        yield folder.replace("/", "_") + ".png", buffer.getvalue()


def checked(size):
    """A grey checkerboard, so that transparent parts of a picture show as such."""
    ground = Image.new("RGBA", size, (90, 90, 90, 255))
    draw = ImageDraw.Draw(ground)
    for y in range(0, size[1], 8):
        for x in range((y // 8) % 2 * 8, size[0], 16):
            draw.rectangle((x, y, x + 7, y + 7), fill=(110, 110, 110, 255))
    return ground


def contact_sheet(cells, fonts, title):
    """cells: [(name, RGBA image)] laid out in rows, each picture over its name."""
    font = fonts.get(11, False)
    rows, row, x, row_height = [], [], GAP, 0
    for name, image in cells:
        cell_width = max(image.width, round(font.getlength(name)))
        if row and x + cell_width + GAP > SHEET_WIDTH:
            rows.append((row, row_height))
            row, x, row_height = [], GAP, 0
        row.append((x, name, image))
        x += cell_width + GAP
        row_height = max(row_height, image.height + CAPTION)
    if row:
        rows.append((row, row_height))
    height = 36 + sum(h + GAP for _row, h in rows) + GAP
    sheet = Image.new("RGBA", (SHEET_WIDTH, height), (58, 58, 58, 255))
    draw = ImageDraw.Draw(sheet)
    draw.text((GAP, 10), title, font=fonts.get(15, True), fill=(255, 212, 0, 255))
    y = 36
    for items, row_height in rows:
        for x, name, image in items:
            ground = checked(image.size)
            ground.alpha_composite(image)
            sheet.paste(ground, (x, y))
            draw.text((x, y + image.height + 1), name, font=font, fill=(230, 230, 230, 255))
        y += row_height + GAP
    return sheet
