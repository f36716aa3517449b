"""Painters of the indicators: lamps, glows, marks, bars, slider parts, the pendulum, the
connection picture and the bottom bar's pictures. Same signature and rules as widgets.py."""

import math

from PIL import Image, ImageDraw

import skin
from skin import DARK_GREY, GREY, ORANGE, WHITE, YELLOW
from widgets import DIM_TEXT, PAGE, SURFACE, blank, draw_lines, lines_of, lit, mix

def lamp_colours(look, state):
    key = look or state
    if key == "error":
        return (255, 70, 40), (150, 20, 10)
    if lit(look, state):
        return (255, 236, 110), (255, 150, 0)
    return (78, 78, 78), (40, 40, 40)


def paint_lamp(w, h, state, label, fonts, look=""):
    """A round lamp: lit yellow with a glow, unlit dark grey, error red; label in the middle."""
    centre, edge = lamp_colours(look, state)
    on = centre[0] > 200
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    side = min(w, h)
    x0, y0 = (w - side) / 2, (h - side) / 2
    if on:
        glow = skin.shape_mask((w, h), lambda d, s: d.ellipse(
            (x0 * s, y0 * s, (x0 + side) * s, (y0 + side) * s), fill=90))
        skin.paint_through(img, glow, edge)
    inset = side * 0.16

    def body(d, s):
        d.ellipse(((x0 + inset) * s, (y0 + inset) * s, (x0 + side - inset) * s,
                   (y0 + side - inset) * s), fill=255)
    big = side - 2 * inset
    shade = skin.gradient(w, h, centre, edge) if big > 0 else centre
    skin.paint_through(img, skin.shape_mask((w, h), body), (30, 30, 30))
    inner = inset + max(1, big * 0.08)

    def core(d, s):
        d.ellipse(((x0 + inner) * s, (y0 + inner) * s, (x0 + side - inner) * s,
                   (y0 + side - inner) * s), fill=255)
    skin.paint_through(img, skin.shape_mask((w, h), core), shade)
    if label:
        skin.draw_label(img, label, fonts, (0, 0, w, h), DARK_GREY if on else (150, 150, 150),
                        largest=max(7, side // 2))
    return img


def paint_glow(w, h, state, label, fonts, look=""):
    """A lamp's light with its own transparency: laid over a lamp by the LED and the pendulum."""
    img = blank(w, h)
    colour = ORANGE if look == "orange" else YELLOW
    cx, cy = (w - 1) / 2, (h - 1) / 2
    r = min(w, h) / 2
    for y in range(h):
        for x in range(w):
            d = math.hypot((x - cx) * (min(w, h) / w), (y - cy) * (min(w, h) / h)) / r
            if d < 1:
                a = (1 - d) ** 1.4
                img.putpixel((x, y), mix(colour, WHITE, max(0.0, 0.6 - d)) + (round(255 * a),))
    return img


def paint_mark(w, h, state, label, fonts, look=""):
    """A position mark on a strip: a slim tab, yellow when reached, dark when not."""
    on = lit(look, state)
    img = Image.new("RGBA", (w, h), SURFACE + (255,))
    if w < 4 or h < 8:  # a hairline marker under a bar
        return Image.new("RGBA", (w, h), (YELLOW if on else (70, 70, 70)) + (255,))
    top, bottom = ((255, 226, 60), (255, 150, 0)) if on else ((62, 62, 62), (48, 48, 48))
    skin.framed_shape(img, (1, 2, w - 1, h - 2), min(4, w // 3), top, bottom,
                      (255, 240, 160) if on else (80, 80, 80))
    margin = skin.CAPTION_MARGIN
    draw_lines(img, label, fonts, (margin, margin, w - margin, h - margin),
               DARK_GREY if on else (160, 160, 160), largest=12)
    return img


def paint_bar(w, h, state, label, fonts, look=""):
    """A progress bar's idle (off) and active (on) grooves and its fill (fill), a yellow run."""
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    r = min(h // 2, 6)
    if look == "fill":
        fill = Image.new("RGBA", (w, h))
        fill.putdata([mix(YELLOW, ORANGE, x / max(1, w - 1)) + (255,) for y in range(h)
                      for x in range(w)])
        skin.paint_through(img, skin.rounded_mask((w, h), (0, 0, w, h), r), fill)
        shine = skin.rounded_mask((w, h), (1, 1, w - 1, max(2, h // 2)), r)
        skin.paint_through_alpha(img, shine, Image.new("RGBA", (w, h), (255, 255, 255, 60)))
        return img
    if look == "off":  # idle: a flat, dim groove without a scale
        skin.framed_shape(img, (0, 0, w, h), r, (22, 22, 22), (22, 22, 22), (46, 46, 46))
        return img
    # Active: an amber outline and a lit scale, so a running task shows before it fills.
    skin.framed_shape(img, (0, 0, w, h), r, (44, 38, 22), (30, 27, 18), (214, 130, 20))
    draw = ImageDraw.Draw(img)
    for i in range(1, 10):  # tenths ticks
        x = round(w * i / 10)
        draw.line((x, h - 5, x, h - 3), fill=(150, 112, 30, 255))
    return img


def paint_track(w, h, state, label, fonts, look=""):
    """A slider's track: a groove along the middle with a scale; dim when off."""
    on = look != "off"
    img = Image.new("RGBA", (w, h), SURFACE + (255,))
    cy = h // 2
    skin.framed_shape(img, (4, cy - 3, w - 4, cy + 3), 3, (14, 14, 14), (22, 22, 22),
                      (90, 90, 90) if on else (50, 50, 50))
    draw = ImageDraw.Draw(img)
    for i in range(11):
        x = 8 + round((w - 17) * i / 10)
        tall = 5 if i % 5 == 0 else 3
        draw.line((x, cy + 6, x, cy + 6 + tall), fill=(YELLOW if on else (64, 64, 64)) + (255,))
    return img


def paint_thumb(w, h, state, label, fonts, look=""):
    """A slider's thumb: a yellow grip (off: grey), with its own transparency."""
    on = (look or state) != "off"
    img = blank(w, h)
    top, bottom = ((255, 228, 70), (240, 170, 0)) if on else ((96, 96, 96), (70, 70, 70))
    skin.framed_shape(img, (0, 0, w, h), max(2, w // 3), top, bottom,
                      (255, 244, 170) if on else (120, 120, 120))
    draw = ImageDraw.Draw(img)
    for dx in (-2, 0, 2):
        x = w // 2 + dx
        draw.line((x, h // 2 - 4, x, h // 2 + 4), fill=(DARK_GREY if on else (50, 50, 50)) + (255,))
    return img


def paint_scale(w, h, state, label, fonts, look=""):
    """The ground of an indicator strip that draws its own scale and labels over it."""
    img = Image.new("RGBA", (w, h), SURFACE + (255,))
    skin.framed_shape(img, (0, 0, w, h), 6, (36, 36, 36), (26, 26, 26), (56, 56, 56))
    return img


def paint_dial(w, h, state, label, fonts, look=""):
    """The pendulum's dial: a dark disc round the element's pivot, with a yellow arc over its swing."""
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    cx, cy = 63, 64  # the element's pivot on the control (controls/pendulum.cpp)
    r = min(cx, w - 1 - cx, cy, h - 1 - cy)  # as large as the picture holds

    def disc(d, s):
        d.ellipse(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), fill=255)
    skin.paint_through(img, skin.shape_mask((w, h), disc), (34, 34, 34))

    def arc(d, s):
        d.arc(((cx - 48) * s, (cy - 48) * s, (cx + 48) * s, (cy + 48) * s), 90, 146,
              fill=255, width=3 * s)
    skin.paint_through(img, skin.shape_mask((w, h), arc), ORANGE)

    def ticks(d, s):
        for i in range(5):
            a = math.radians(90 + i * 14)
            d.line(((cx + math.cos(a) * 40) * s, (cy + math.sin(a) * 40) * s,
                    (cx + math.cos(a) * 52) * s, (cy + math.sin(a) * 52) * s), fill=255, width=s * 2)
    skin.paint_through(img, skin.shape_mask((w, h), ticks), YELLOW)
    return img


def paint_element(w, h, state, label, fonts, look=""):
    """The pendulum's swinging element, hung from the pivot (60, 60), with its transparency."""
    img = blank(w, h)
    colour = WHITE if look != "grey" else (180, 180, 180)

    def arm(d, s):
        d.rounded_rectangle(((60 - 7) * s, 54 * s, (60 + 7) * s, (h - 4) * s), radius=7 * s, fill=255)
        d.ellipse(((60 - 12) * s, 48 * s, (60 + 12) * s, 72 * s), fill=255)
    skin.paint_through(img, skin.shape_mask((w, h), arm), colour)

    def hole(d, s):
        d.ellipse(((60 - 5) * s, 55 * s, (60 + 5) * s, 65 * s), fill=255)
    skin.paint_through(img, skin.shape_mask((w, h), hole), ORANGE)
    return img


def paint_scheme(w, h, state, label, fonts, look=""):
    """A part of the connection picture (program, adapter, unit): lit yellow or greyed."""
    on = (look or "on") in ("on", "n")
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    ink = YELLOW if on else (74, 74, 74)
    body = (44, 44, 44) if on else (32, 32, 32)
    m = max(6, min(w, h) // 8)
    skin.framed_shape(img, (m, m, w - m, h - m - 18), 10, body, (30, 30, 30), ink)
    # Screen, device and cable hints, the same drawing for every part.
    inner = (m + 12, m + 12, w - m - 12, h - m - 34)
    skin.framed_shape(img, inner, 4, (22, 22, 22), (18, 18, 18), ORANGE if on else (56, 56, 56))
    draw = ImageDraw.Draw(img)
    for i in range(3):
        y = inner[1] + 8 + i * 8
        if y < inner[3] - 4:
            draw.line((inner[0] + 8, y, inner[2] - 8 - i * 14, y), fill=ink + (255,), width=2)
    lines = lines_of(label)
    if lines:
        skin.draw_label(img, lines[0], fonts, (m, h - m - 16, w - m, h - 2),
                        WHITE if on else DIM_TEXT, largest=13)
    return img


def paint_wire(w, h, state, label, fonts, look=""):
    """The link between two parts of the connection picture: a cable with its end dots."""
    on = look == "on"
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    ink = YELLOW if on else (64, 64, 64)
    cy = h / 2

    def cable(d, s):
        d.line((5 * s, cy * s, (w - 5) * s, cy * s), fill=255, width=3 * s)
        for x in (5, w - 5):
            d.ellipse(((x - 4) * s, (cy - 4) * s, (x + 4) * s, (cy + 4) * s), fill=255)
    skin.paint_through(img, skin.shape_mask((w, h), cable), ink)
    if on:
        def dashes(d, s):
            for x in range(12, w - 12, 8):
                d.line((x * s, (cy - 1) * s, (x + 3) * s, (cy - 1) * s), fill=255, width=s)
        skin.paint_through(img, skin.shape_mask((w, h), dashes), WHITE)
    return img


def paint_status(w, h, state, label, fonts, look=""):
    """A picture of the bottom bar: a small lamp and a caption (on, search, off, warn)."""
    colours = {"on": YELLOW, "search": ORANGE, "warn": ORANGE, "off": (80, 80, 80)}
    ink = colours.get(look, (80, 80, 80))
    img = Image.new("RGBA", (w, h), (20, 20, 20, 255))
    draw = ImageDraw.Draw(img)
    draw.line((0, 0, w - 1, 0), fill=GREY + (255,))
    draw.line((0, 1, 0, h - 1), fill=(34, 34, 34, 255))
    lamp = skin.shape_mask((w, h), lambda d, s: d.ellipse((8 * s, (h / 2 - 4) * s, 16 * s,
                                                           (h / 2 + 4) * s), fill=255))
    skin.paint_through(img, lamp, ink)
    skin.draw_label(img, label, fonts, (22, 4, w - 6, h - 3),
                    WHITE if look in ("on", "search", "warn") else DIM_TEXT, align="left", largest=12)
    return img



PAINTERS = {
    # style: (painter, the looks it accepts after a colon)
    "lamp": (paint_lamp, ("", "on", "off", "error")),
    "glow": (paint_glow, ("", "orange")),
    "mark": (paint_mark, ("", "on", "off")),
    "bar": (paint_bar, ("off", "on", "fill")),
    "track": (paint_track, ("on", "off")),
    "thumb": (paint_thumb, ("", "off")),
    "scale": (paint_scale, ("",)),
    "dial": (paint_dial, ("",)),
    "element": (paint_element, ("", "grey")),
    "scheme": (paint_scheme, ("on", "off")),
    "wire": (paint_wire, ("on", "off")),
    "status": (paint_status, ("on", "search", "warn", "off")),
}
