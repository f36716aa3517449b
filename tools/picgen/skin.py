"""The skin's painters: each turns (width, height, state, label) into an RGBA picture.

Everything here is pure: the same arguments and the same font files give the
same pixels, so the generated PNGs are byte-for-byte reproducible. Shapes are
drawn on a supersampled mask and reduced with a box filter (smooth edges);
labels are drawn at the final size, hinted, so they stay crisp.
"""

from dataclasses import dataclass

from PIL import Image, ImageChops, ImageDraw, ImageFont

# The program's colours.
YELLOW = (255, 212, 0)
ORANGE = (255, 129, 0)
GREY = (71, 71, 71)
DARK_GREY = (32, 32, 32)
WHITE = (255, 255, 255)

SUPERSAMPLE = 4

# The least room, in pixels, between a button's caption and the button's edges.
CAPTION_MARGIN = 4


@dataclass(frozen=True)
class Look:
    """How one state of a control is coloured."""
    fill_top: tuple
    fill_bottom: tuple
    border: tuple
    text: tuple
    press: int = 0  # label offset in pixels, so a pressed control looks pushed in


# Normal / rollover lighter / active yellow / pressed darker / off greyed.
LOOKS = {
    "n":    Look((80, 80, 80),    (60, 60, 60),   (98, 98, 98),    WHITE),
    "ro":   Look((112, 112, 112), (86, 86, 86),   (150, 150, 150), WHITE),
    "a":    Look((255, 224, 64),  (242, 196, 0),  (255, 234, 120), DARK_GREY),
    "roa":  Look((255, 238, 130), (255, 214, 20), WHITE,           DARK_GREY),
    "c":    Look((30, 30, 30),    (46, 46, 46),   ORANGE,          YELLOW, press=1),
    "off":  Look((48, 48, 48),    (42, 42, 42),   (56, 56, 56),    (108, 108, 108)),
    "offa": Look((118, 104, 44),  (100, 88, 34),  (134, 118, 52),  (52, 52, 52)),
}

# The look of a single picture (no state suffix).
PLAIN_STATE = "n"

# Label colours of a check box beside its box, and panel borders, per state.
TOGGLE_LABEL = {"n": WHITE, "ro": WHITE, "a": YELLOW, "roa": (255, 232, 110),
                "c": YELLOW, "off": (108, 108, 108), "offa": (134, 118, 52)}
PANEL_BORDER = {"n": GREY, "ro": (120, 120, 120), "a": YELLOW, "roa": (255, 232, 110),
                "c": ORANGE, "off": (52, 52, 52), "offa": (134, 118, 52)}
PANEL_TITLE = {"n": YELLOW, "ro": YELLOW, "a": YELLOW, "roa": (255, 232, 110),
               "c": ORANGE, "off": (108, 108, 108), "offa": (134, 118, 52)}


class Fonts:
    """The two label faces, loaded lazily per pixel size."""

    def __init__(self, regular_path, bold_path):
        self._paths = {False: regular_path, True: bold_path}
        self._cache = {}

    def get(self, size, bold=True):
        key = (size, bold)
        if key not in self._cache:
            self._cache[key] = ImageFont.truetype(self._paths[bold], size)
        return self._cache[key]

    def fit(self, text, max_width, max_height, bold=True, largest=None):
        """The largest font (at least 7 px) whose rendering of text fits the box."""
        size = max(7, min(largest or max_height, max_height))
        while size > 7:
            left, top, right, bottom = self.get(size, bold).getbbox(text)
            if right - left <= max_width and bottom - top <= max_height:
                break
            size -= 1
        return self.get(size, bold)


# --- drawing helpers -------------------------------------------------------

def gradient(width, height, top, bottom):
    """A vertical gradient from colour top to colour bottom, opaque."""
    column = Image.new("RGBA", (1, height))
    span = max(1, height - 1)
    column.putdata([tuple(round(t + (b - t) * y / span) for t, b in zip(top, bottom)) + (255,)
                    for y in range(height)])
    return column.resize((width, height), Image.Resampling.NEAREST)


def shape_mask(size, draw_shape, scale=SUPERSAMPLE):
    """An antialiased 'L' mask: draw_shape(draw, s) paints in coordinates multiplied by s."""
    width, height = size
    big = Image.new("L", (width * scale, height * scale), 0)
    draw_shape(ImageDraw.Draw(big), scale)
    return big.resize(size, Image.Resampling.BOX)


def rounded_mask(size, box, radius, corners=None):
    x0, y0, x1, y1 = box

    def paint(draw, s):
        left, top, right, bottom = x0 * s, y0 * s, x1 * s - 1, y1 * s - 1
        r = radius * s
        draw.rounded_rectangle((left, top, right, bottom), radius=r, fill=255)
        # Square corners where asked (top-left, top-right, bottom-right, bottom-left);
        # done by hand because older Pillow releases lack the corners option.
        squares = [(left, top, left + r, top + r), (right - r, top, right, top + r),
                   (right - r, bottom - r, right, bottom), (left, bottom - r, left + r, bottom)]
        for rounded, square in zip(corners or (True,) * 4, squares):
            if not rounded and r > 0:
                draw.rectangle(square, fill=255)
    return shape_mask(size, paint)


def paint_through(canvas, mask, source):
    """Lays source (an image or a colour) over canvas wherever mask is set."""
    if not isinstance(source, Image.Image):
        source = Image.new("RGBA", canvas.size, tuple(source) + (255,))
    layer = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    layer.paste(source, (0, 0), mask)
    canvas.alpha_composite(layer)


def paint_through_alpha(canvas, mask, source):
    """Like paint_through, but keeps the source's own transparency inside the mask."""
    alpha = ImageChops.multiply(source.getchannel("A"), mask)
    layer = source.copy()
    layer.putalpha(alpha)
    canvas.alpha_composite(layer)


def framed_shape(canvas, box, radius, fill_top, fill_bottom, border, corners=None):
    """A rounded shape with a vertical gradient and a one-pixel border."""
    width, height = canvas.size
    x0, y0, x1, y1 = box
    outer = rounded_mask(canvas.size, box, radius, corners)
    inner = rounded_mask(canvas.size, (x0 + 1, y0 + 1, x1 - 1, y1 - 1), max(0, radius - 1), corners)
    paint_through(canvas, outer, border)
    paint_through(canvas, inner, gradient(width, height, fill_top, fill_bottom))


def centred_x(font, text, x0, x1):
    """The x at which text, drawn with a left anchor, has its ink centred between x0 and x1.

    Centring the ink rather than the advance keeps a tight caption as far from one edge as
    from the other."""
    left, _top, right, _bottom = font.getbbox(text, anchor="lm")
    return x0 + (x1 - x0 - (right - left)) // 2 - left


def draw_label(canvas, text, fonts, box, colour, bold=True, align="centre", largest=None):
    """Draws text inside box, centred vertically; returns nothing when text is empty."""
    if not text:
        return
    x0, y0, x1, y1 = box
    font = fonts.fit(text, x1 - x0, y1 - y0, bold, largest)
    draw = ImageDraw.Draw(canvas)
    y = (y0 + y1) // 2
    x = x0 if align == "left" else centred_x(font, text, x0, x1)
    draw.text((x, y), text, font=font, fill=tuple(colour) + (255,), anchor="lm")


# --- painters --------------------------------------------------------------

def paint_button(w, h, state, label, fonts):
    look = LOOKS[state]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    framed_shape(img, (0, 0, w, h), min(6, h // 4), look.fill_top, look.fill_bottom, look.border)
    pad = max(CAPTION_MARGIN, h // 5)
    draw_label(img, label, fonts, (pad, pad + look.press, w - pad, h - pad + look.press),
               look.text, largest=16)
    return img


def paint_tab(w, h, state, label, fonts):
    look = LOOKS[state]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    framed_shape(img, (0, 0, w, h + 8), min(7, h // 3), look.fill_top, look.fill_bottom,
                 look.border, corners=(True, True, False, False))
    pad = max(3, h // 5)
    draw_label(img, label, fonts, (pad, pad + look.press, w - pad, h - pad + look.press + 1),
               look.text, largest=15)
    return img


def paint_toggle(w, h, state, label, fonts):
    """A check box: a square box at the left, ticked when chosen, the label beside it."""
    look = LOOKS[state]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    side = min(w, h)
    box = (0, (h - side) // 2, side, (h - side) // 2 + side)
    framed_shape(img, box, max(2, side // 6), look.fill_top, look.fill_bottom, look.border)
    if state in ("ro", "roa"):
        # Under the pointer or with the keyboard: on a box this small a lighter
        # fill alone is hardly seen, so a two-pixel ring marks it.
        ring = ImageChops.subtract(rounded_mask(img.size, box, max(2, side // 6)),
                                   rounded_mask(img.size, (box[0] + 2, box[1] + 2, box[2] - 2, box[3] - 2),
                                                max(0, side // 6 - 2)))
        paint_through(img, ring, YELLOW if state == "ro" else WHITE)
    if state in ("a", "roa", "offa"):
        top = (h - side) / 2
        tick = [(0.24, 0.52), (0.42, 0.70), (0.78, 0.30)]

        def paint(draw, s):
            draw.line([((x * side) * s, (top + y * side) * s) for x, y in tick],
                      fill=255, width=max(2, round(side * 0.14 * s)), joint="curve")
        paint_through(img, shape_mask((w, h), paint), look.text)
    if label and w > side + 6:
        draw_label(img, label, fonts, (side + 6, 0, w, h), TOGGLE_LABEL[state], align="left",
                   largest=14)
    return img


def paint_panel(w, h, state, label, fonts):
    """A framed dark panel with an optional title in its top band."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    framed_shape(img, (0, 0, w, h), min(8, max(2, h // 8)), (40, 40, 40), (30, 30, 30),
                 PANEL_BORDER[state])
    if label:
        band = min(28, h // 2)
        draw_label(img, label, fonts, (12, 2, w - 12, band), PANEL_TITLE[state], align="left",
                   largest=15)
        ImageDraw.Draw(img).line((12, band, w - 13, band), fill=GREY + (255,))
    return img


# The title band of a window whose content starts right below its top edge (the update
# window's offer picture at y = 30): its rule must lie above that content.
SHORT_TITLE_BAND = 28


TITLE_BAND_TOP = (50, 50, 50)
TITLE_BAND_BOTTOM = (34, 34, 34)


def title_band_height(h, look=""):
    """The height of the title band of a window h pixels high (0: too low for one)."""
    if h < 60 or look == "untitled":
        return 0
    return SHORT_TITLE_BAND if look == "short" else max(20, min(34, h // 6))


def title_band(w, band):
    """The ground of a window's title band, band pixels high."""
    return gradient(w, band, TITLE_BAND_TOP, TITLE_BAND_BOTTOM)


def paint_background(w, h, state, label, fonts, look=""):
    """A secondary window's background: title band, accent rule, framed content.

    look "short": the title band ends at SHORT_TITLE_BAND; "untitled": no band, for a
    window that shows a title picture of its own (the calibration wizards)."""
    img = gradient(w, h, (36, 36, 36), (24, 24, 24))
    draw = ImageDraw.Draw(img)
    band = title_band_height(h, look)
    if band:
        img.alpha_composite(title_band(w, band))
        draw_label(img, label, fonts, (12, 3, w - 12, band - 3), YELLOW, align="left", largest=16)
        draw.line((0, band, w - 1, band), fill=YELLOW + (255,))
    draw.rectangle((0, 0, w - 1, h - 1), outline=GREY + (255,))
    return img


def icon_mark(size, scale=8):
    """The program's mark, a bold V, as an antialiased mask of size x size."""
    outline = [(0.17, 0.20), (0.38, 0.20), (0.50, 0.55), (0.62, 0.20), (0.83, 0.20),
               (0.59, 0.82), (0.41, 0.82)]

    def paint(draw, s):
        draw.polygon([(x * size * s, y * size * s) for x, y in outline], fill=255)
    return shape_mask((size, size), paint, scale)


def paint_icon(w, h, state, label, fonts):
    """The program icon: a yellow V on a dark grey rounded square (square pictures only)."""
    size = min(w, h)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    tile = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    border = GREY if size >= 24 else DARK_GREY
    framed_shape(tile, (0, 0, size, size), max(2, round(size * 0.18)), (44, 44, 44), DARK_GREY,
                 border)
    paint_through(tile, icon_mark(size), YELLOW)
    if size >= 32:  # an orange underline where there is room for it
        bar = rounded_mask((size, size), (round(size * 0.36), round(size * 0.86),
                                          round(size * 0.64), round(size * 0.90)), 1)
        paint_through(tile, bar, ORANGE)
    img.paste(tile, ((w - size) // 2, (h - size) // 2))
    return img


# The main window's bands: (top, bottom, colour at the top, colour at the bottom).
MAIN_BANDS = [
    (0, 114, (48, 48, 48), (30, 30, 30)),     # top bar: drag area, title, window buttons
    (114, 144, (24, 24, 24), (20, 20, 20)),   # tab strip
    (144, 698, (34, 34, 34), (28, 28, 28)),   # page area
    (698, 728, (20, 20, 20), (20, 20, 20)),   # status line
]
MAIN_TITLE_HEIGHT = 44          # pixel size of the program name
MAIN_WINDOW_BUTTONS = (1112, 0, 1200, 24)  # plate behind minimise and exit
MAIN_PLATE = (22, 22, 22)
MAIN_STRIPE_HEIGHT = 3          # the accent stripe along the top edge
# Left edges of the window buttons on the main screen, which stand on the plate and
# over the stripe: their pictures carry both.
MAIN_TOP_BUTTONS = {"minimize": 1121, "close": 1150}
MAIN_TAB_RULE_Y = 142           # yellow rule on which the page tabs stand
MAIN_STATUS_MARK = (20, 709, 26, 715)  # small square before the status text at 35, 704


def main_stripe(left, width, screen_width=1200):
    """The part [left, left + width) of the main screen's accent stripe, yellow to orange."""
    stripe = Image.new("RGBA", (width, MAIN_STRIPE_HEIGHT))
    span = max(1, screen_width - 1)
    stripe.putdata([tuple(round(a + (b - a) * (left + x) / span) for a, b in zip(YELLOW, ORANGE))
                    + (255,) for x in range(width)] * MAIN_STRIPE_HEIGHT)
    return stripe


def paint_main_screen(w, h, state, label, fonts):
    """The main window's background; its geometry follows the main screen's layout."""
    img = Image.new("RGBA", (w, h), DARK_GREY + (255,))
    for top, bottom, c_top, c_bottom in MAIN_BANDS:
        if top < h:
            img.alpha_composite(gradient(w, min(bottom, h) - top, c_top, c_bottom), (0, top))
    draw = ImageDraw.Draw(img)

    # Top bar: mark and title, faint slanted bars, window-button plate, accent stripe.
    mark = 56
    mark_img = paint_icon(mark, mark, PLAIN_STATE, "", fonts)
    img.alpha_composite(mark_img, (26, (114 - mark) // 2 + 2))
    if label:
        font = fonts.get(MAIN_TITLE_HEIGHT, bold=True)
        draw.text((98, 114 // 2 + 2), label, font=font, fill=YELLOW + (255,), anchor="lm")
        right = 98 + round(font.getlength(label))
        draw.line((100, 84, right, 84), fill=ORANGE + (255,), width=2)

    def slants(d, s):
        for i in range(6):
            x = 760 + i * 46
            d.polygon([((x + 40) * s, 12 * s), ((x + 64) * s, 12 * s),
                       ((x + 24) * s, 104 * s), (x * s, 104 * s)], fill=255)
    slant_colour = Image.new("RGBA", (w, h), (255, 255, 255, 9))
    paint_through_alpha(img, shape_mask((w, h), slants, 2), slant_colour)

    plate = rounded_mask((w, h), MAIN_WINDOW_BUTTONS, 8, corners=(False, False, False, True))
    paint_through(img, plate, MAIN_PLATE)
    img.alpha_composite(main_stripe(0, w, w))
    draw.line((0, 113, w - 1, 113), fill=(60, 60, 60, 255))

    # Tab strip and page area.
    draw.rectangle((0, MAIN_TAB_RULE_Y, w - 1, MAIN_TAB_RULE_Y + 1), fill=YELLOW + (255,))
    draw.rectangle((0, 144, w - 1, 697), outline=(44, 44, 44, 255))

    # Status line.
    draw.line((0, 698, w - 1, 698), fill=GREY + (255,))
    draw.rectangle(MAIN_STATUS_MARK, fill=YELLOW + (255,))
    return img


PAINTERS = {
    "main_screen": paint_main_screen,
    "button": paint_button,
    "toggle": paint_toggle,
    "tab": paint_tab,
    "panel": paint_panel,
    "icon": paint_icon,
}

# The state suffixes a control's picture set is made of, in index order.
STATES = ["n", "ro", "a", "roa", "c", "off", "offa"]
