"""Painters of the pages' and windows' buttons and surfaces: push and option buttons, glyph
buttons, choice boxes, links, trouble-code lamps, pages, strips, sections, frames, panels.

Each painter takes (width, height, state, label, fonts, look). state is the picture's state
suffix (n, ro, a, roa, c, off, offa; "n" for a single picture); look is the part of the
manifest's style after a colon ("lamp:on" gives "on"), or "" when there is none.
Pictures that stand on a page, a strip or a panel are made opaque over the surface they
stand on (the toolkit does not show a parent through a child window), so they blend in.
A label may hold "|" to break it into lines.
"""

import math

from PIL import Image, ImageDraw

import skin
from skin import DARK_GREY, GREY, ORANGE, WHITE, YELLOW, LOOKS

# Surfaces the pieces stand on.
PAGE = (26, 26, 26)          # page backgrounds
SURFACE = DARK_GREY          # strips, panels and dialog interiors: where controls stand
DIM_TEXT = (120, 120, 120)   # captions of something switched off


def blank(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def flatten(img, colour):
    """img laid over an opaque surface of the given colour."""
    base = Image.new("RGBA", img.size, tuple(colour) + (255,))
    base.alpha_composite(img)
    return base


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def lines_of(label):
    return [part for part in label.split("|")] if label else []


def draw_lines(img, label, fonts, box, colour, bold=True, largest=16, align="centre"):
    """Draws the label's lines stacked and centred in box, one font size for all."""
    lines = lines_of(label)
    if not lines:
        return
    x0, y0, x1, y1 = box
    rows = len(lines)
    height = (y1 - y0) // rows
    widest = max(lines, key=lambda t: fonts.get(12, bold).getlength(t))
    font = fonts.fit(widest, x1 - x0, max(7, height - 1), bold, largest)
    draw = ImageDraw.Draw(img)
    step = font.size + 1
    top = (y0 + y1) / 2 - step * (rows - 1) / 2
    for i, text in enumerate(lines):
        y = round(top + i * step)
        x = x0 if align == "left" else skin.centred_x(font, text, x0, x1)
        draw.text((x, y), text, font=font, fill=tuple(colour) + (255,), anchor="lm")


def lit(look, state):
    """Whether a two-look picture shows its lit look: on, a, active, error, full."""
    return (look or state) in ("on", "a", "roa", "active", "full", "fill", "error")


# --- buttons ---------------------------------------------------------------

def paint_push(w, h, state, label, fonts, look=""):
    """A button with a label of one or more lines, opaque over its surface."""
    st = LOOKS[state]
    img = blank(w, h)
    skin.framed_shape(img, (0, 0, w, h), min(6, max(2, h // 4)), st.fill_top, st.fill_bottom,
                      st.border)
    if look == "accent" and state in ("n", "ro"):  # the button that does the page's main job
        ImageDraw.Draw(img).line((3, h - 2, w - 4, h - 2), fill=ORANGE + (255,))
    pad = max(skin.CAPTION_MARGIN, min(h // 5, w // 8))
    text = st.text
    if look == "unavailable":  # an option this unit cannot take: dimmer words, orange corner
        text = mix(st.text, st.fill_bottom, 0.45)
    draw_lines(img, label, fonts, (pad, pad + st.press, w - pad, h - pad + st.press), text,
               largest=15 if len(lines_of(label)) < 2 else 13)
    if look == "unavailable":
        corner = max(4, min(w, h) // 4)

        def notch(d, s):
            d.polygon([((w - corner) * s, h * s), (w * s, (h - corner) * s), (w * s, h * s)],
                      fill=255)
        skin.paint_through(img, skin.ImageChops.multiply(
            skin.shape_mask((w, h), notch), skin.rounded_mask((w, h), (0, 0, w, h), 4)), ORANGE)
    return flatten(img, SURFACE)


GLYPHS = ("close", "minimize", "gear", "info", "account", "left", "right", "up", "down")


def glyph_mask(size, glyph):
    w, h = size

    def paint(d, s):
        cx, cy = w * s / 2, h * s / 2
        r = min(w, h) * s * 0.32
        stroke = max(s, round(min(w, h) * s * 0.11))
        if glyph == "close":
            d.line((cx - r * 0.8, cy - r * 0.8, cx + r * 0.8, cy + r * 0.8), fill=255, width=stroke)
            d.line((cx - r * 0.8, cy + r * 0.8, cx + r * 0.8, cy - r * 0.8), fill=255, width=stroke)
        elif glyph == "minimize":
            d.rectangle((cx - r, cy + r * 0.4, cx + r, cy + r * 0.4 + stroke), fill=255)
        elif glyph == "gear":
            for i in range(8):
                a = i * math.pi / 4
                d.line((cx, cy, cx + math.cos(a) * r * 1.15, cy + math.sin(a) * r * 1.15),
                       fill=255, width=round(stroke * 1.6))
            d.ellipse((cx - r * 0.85, cy - r * 0.85, cx + r * 0.85, cy + r * 0.85), fill=255)
            d.ellipse((cx - r * 0.35, cy - r * 0.35, cx + r * 0.35, cy + r * 0.35), fill=0)
        elif glyph == "info":
            d.ellipse((cx - stroke * 0.7, cy - r * 1.05, cx + stroke * 0.7, cy - r * 1.05 + stroke * 1.4),
                      fill=255)
            d.rectangle((cx - stroke * 0.6, cy - r * 0.35, cx + stroke * 0.6, cy + r), fill=255)
        elif glyph == "account":
            d.ellipse((cx - r * 0.45, cy - r * 1.0, cx + r * 0.45, cy - r * 0.1), fill=255)
            d.pieslice((cx - r * 0.95, cy + r * 0.05, cx + r * 0.95, cy + r * 1.9), 180, 360, fill=255)
        else:  # arrows: a solid triangle
            rx, ry = w * s * 0.22, h * s * 0.28
            if glyph in ("left", "right"):
                k = -1 if glyph == "left" else 1
                d.polygon([(cx + k * rx, cy), (cx - k * rx, cy - ry), (cx - k * rx, cy + ry)], fill=255)
            else:
                k = -1 if glyph == "up" else 1
                ry = min(ry, h * s * 0.3)
                d.polygon([(cx, cy + k * ry), (cx - ry * 1.6, cy - k * ry), (cx + ry * 1.6, cy - k * ry)],
                          fill=255)
    return skin.shape_mask(size, paint)


def paint_glyph(w, h, state, label, fonts, look, ground=SURFACE):
    """A small button showing a drawn symbol (look names it) instead of a word.

    ground: the colour, or the picture, that the button's rounded corners show."""
    st = LOOKS[state]
    img = blank(w, h)
    skin.framed_shape(img, (0, 0, w, h), min(5, max(1, min(w, h) // 4)), st.fill_top,
                      st.fill_bottom, st.border)
    colour = st.text
    if look == "close" and state == "ro":
        colour = YELLOW
    skin.paint_through(img, glyph_mask((w, h), look), colour)
    if isinstance(ground, Image.Image):
        base = ground.copy()
        base.alpha_composite(img)
        return base
    return flatten(img, ground)


DIALOG_HEIGHT = 163  # the error and yes/no boxes, whose close button stands at y = 1


def paint_title_glyph(w, h, state, label, fonts, look):
    """A glyph button in a dialog's title band, one row below the dialog's top edge: its
    corners show the band, not the window's surface."""
    band = skin.title_band(w, max(h + 1, skin.title_band_height(DIALOG_HEIGHT)))
    band = band.crop((0, 1, w, h + 1))
    return paint_glyph(w, h, state, label, fonts, look, ground=band)


def paint_window_button(w, h, state, label, fonts, look):
    """A window button of the main screen's top bar (look: close, minimize): the glyph button
    hangs from the accent stripe, which runs on through the picture, over the dark plate."""
    img = Image.new("RGBA", (w, h), skin.MAIN_PLATE + (255,))
    stripe = skin.MAIN_STRIPE_HEIGHT
    button = paint_glyph(w, h - stripe, state, label, fonts, look, ground=skin.MAIN_PLATE)
    img.paste(button, (0, stripe))
    img.paste(skin.main_stripe(skin.MAIN_TOP_BUTTONS[look], w), (0, 0))
    return img


def paint_radio(w, h, state, label, fonts, look=""):
    """A round choice box: a yellow ring and dot when chosen, a grey ring when not."""
    st = LOOKS[state]
    chosen = state in ("a", "roa", "offa")
    ring = {"a": YELLOW, "roa": (255, 236, 140), "offa": (134, 118, 52)}.get(state, st.border)
    img = blank(w, h)
    side = min(w, h)

    def disc(inset):
        def paint(d, s):
            d.ellipse((inset * s, inset * s, (side - inset) * s - 1, (side - inset) * s - 1),
                      fill=255)
        return skin.shape_mask((w, h), paint)
    skin.paint_through(img, disc(0), ring)
    skin.paint_through(img, disc(1.5), (26, 26, 26) if chosen else st.fill_bottom)
    if chosen:
        skin.paint_through(img, disc(side * 0.3), ring)
    return flatten(img, SURFACE)


def paint_check(w, h, state, label, fonts, look=""):
    return flatten(skin.paint_toggle(w, h, state, label, fonts), SURFACE)


def paint_tab(w, h, state, label, fonts, look=""):
    return flatten(skin.paint_tab(w, h, state, label, fonts), (24, 24, 24))


def paint_link(w, h, state, label, fonts, look=""):
    """A text link: underlined yellow words, lighter under the mouse, pressed orange."""
    colour = {"n": YELLOW, "ro": (255, 236, 140), "c": ORANGE, "off": DIM_TEXT}.get(state, YELLOW)
    img = Image.new("RGBA", (w, h), SURFACE + (255,))
    font = fonts.fit(label, w - 2, h - 3, bold=False, largest=14)
    draw = ImageDraw.Draw(img)
    draw.text((w // 2, h // 2 - 1), label, font=font, fill=colour + (255,), anchor="mm")
    width = round(font.getlength(label))
    draw.line(((w - width) // 2, h - 2, (w + width) // 2, h - 2), fill=colour + (255,))
    return img


def paint_dtc(w, h, state, label, fonts, look):
    """A trouble-code lamp: lit (look on) glows red with white letters; unlit is dark with grey."""
    on = look == "on"
    img = blank(w, h)
    if on:
        top, bottom, border, text = (255, 96, 60), (196, 30, 20), (255, 170, 120), WHITE
    else:
        top, bottom, border, text = (50, 50, 50), (38, 38, 38), (72, 72, 72), (150, 150, 150)
    if state == "ro":
        top, bottom, border = mix(top, WHITE, 0.18), mix(bottom, WHITE, 0.14), mix(border, WHITE, 0.3)
    elif state == "c":
        top, bottom = mix(top, (0, 0, 0), 0.35), mix(bottom, (0, 0, 0), 0.2)
    elif state == "off":
        top, bottom, border = mix(top, (40, 40, 40), 0.7), mix(bottom, (40, 40, 40), 0.7), (56, 56, 56)
        text = mix(text, (40, 40, 40), 0.55)
    skin.framed_shape(img, (0, 0, w, h), 5, top, bottom, border)
    if on and state != "off":  # the glow of the lamp at its left
        def bulb(d, s):
            d.ellipse((6 * s, (h / 2 - 5) * s, 16 * s, (h / 2 + 5) * s), fill=255)
        skin.paint_through(img, skin.shape_mask((w, h), bulb), (255, 236, 120))
    elif state != "off":
        def bulb(d, s):
            d.ellipse((6 * s, (h / 2 - 5) * s, 16 * s, (h / 2 + 5) * s), fill=255)
        skin.paint_through(img, skin.shape_mask((w, h), bulb), (70, 70, 70))
    press = 1 if state == "c" else 0
    draw_lines(img, label, fonts, (19, 5 + press, w - 4, h - 5 + press), text, largest=14)
    return flatten(img, SURFACE)


# --- surfaces --------------------------------------------------------------

def paint_page(w, h, state, label, fonts, look=""):
    """A page or window area: flat surface, faint frame, and the label's items: "#x,y,w,h" a
    framed field of the surface that controls stand on, "x,y,TEXT" a caption."""
    off = look == "off"
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, 0, w - 1, h - 1), outline=(40, 40, 40, 255))
    items = lines_of(label)
    for text in items:
        if text.startswith("#"):
            x, y, fw, fh = (int(v) for v in text[1:].split(","))
            skin.framed_shape(img, (x, y, x + fw, y + fh), 6, SURFACE, SURFACE,
                              (48, 48, 48) if off else (60, 60, 60))
    draw = ImageDraw.Draw(img)
    for text in items:
        if text.startswith("#"):
            continue
        x, y, words = text.split(",", 2)
        font = fonts.get(13, True)
        draw.text((int(x), int(y)), words, font=font, fill=(DIM_TEXT if off else YELLOW) + (255,))
        right = int(x) + round(font.getlength(words))
        draw.line((int(x), int(y) + 18, right, int(y) + 18), fill=(GREY if off else ORANGE) + (255,))
    if off:
        draw.rectangle((1, 1, w - 2, h - 2), outline=(34, 34, 34, 255))
    return img


def paint_strip(w, h, state, label, fonts, look=""):
    """A settings row: a framed bar with its caption at the left; greyed when unavailable."""
    on = (look or state) != "off"
    img = blank(w, h)
    # A flat inside, so that the buttons, sliders and entries on it blend in.
    skin.framed_shape(img, (0, 0, w, h), 6, SURFACE, SURFACE, GREY if on else (48, 48, 48))
    ImageDraw.Draw(img).line((6, 1, w - 7, 1), fill=((62, 62, 62) if on else (40, 40, 40)) + (255,))
    accent = Image.new("RGBA", (3, h - 12), (YELLOW if on else (70, 70, 70)) + (255,))
    img.alpha_composite(accent, (6, 6))
    draw_lines(img, label, fonts, (15, 3, min(w - 8, 178), h - 3),
               YELLOW if on else DIM_TEXT, largest=13, align="left")
    return flatten(img, PAGE)


def paint_section(w, h, state, label, fonts, look=""):
    """A column heading bar of the status page: yellow rule and caption when on, grey when off."""
    on = (look or state) != "off"
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    fill = skin.gradient(w, h, (46, 46, 46), (34, 34, 34)) if on else \
        skin.gradient(w, h, (34, 34, 34), (30, 30, 30))
    skin.paint_through(img, skin.rounded_mask((w, h), (0, 0, w, h), 4), fill)
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, h - 2, w - 1, h - 1), fill=(YELLOW if on else (60, 60, 60)) + (255,))
    skin.draw_label(img, label, fonts, (10, 1, w - 10, h - 3), WHITE if on else DIM_TEXT,
                    align="left", largest=13)
    return img


def paint_frame(w, h, state, label, fonts, look=""):
    """An outline around a chosen (yellow) or unchosen (grey) item; the inside is surface."""
    on = lit(look, state)
    img = blank(w, h)
    skin.framed_shape(img, (0, 0, w, h), 6, SURFACE, SURFACE, YELLOW if on else (58, 58, 58))
    if on:
        skin.framed_shape(img, (1, 1, w - 1, h - 1), 5, SURFACE, SURFACE, (150, 125, 0))
    return flatten(img, PAGE)


def paint_panel(w, h, state, label, fonts, look=""):
    """A framed panel, title at the top left; looks active/on (yellow), off (greyed)."""
    off = (look or state) in ("off", "fail")
    img = blank(w, h)
    skin.framed_shape(img, (0, 0, w, h), 8, SURFACE, SURFACE, GREY if not off else (50, 50, 50))
    lines = lines_of(label)
    if lines:
        band = min(24, max(12, h // 3))
        skin.draw_label(img, lines[0], fonts, (12, 3, w - 12, band), DIM_TEXT if off else YELLOW,
                        align="left", largest=14)
        ImageDraw.Draw(img).line((12, band + 1, w - 13, band + 1),
                                 fill=((60, 60, 60) if off else ORANGE) + (255,))
        if len(lines) > 1:
            draw_lines(img, "|".join(lines[1:]), fonts, (16, band + 6, w - 16, h - 8),
                       (110, 110, 110) if off else WHITE, bold=False, largest=14)
    if look.startswith("step"):  # a lever over three positions, the step's position lit
        reached = int(look[4:])
        cx, cy, r = w / 2, h * 0.16, h * 0.5
        angles = [math.radians(a) for a in (125, 90, 55)]

        def arc(d, s):
            d.arc(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), 50, 130,
                  fill=255, width=3 * s)
        skin.paint_through(img, skin.shape_mask((w, h), arc), GREY)
        for i, a in enumerate(angles, 1):
            x, y = cx + math.cos(a) * r, cy + math.sin(a) * r
            radius = 11 if i == reached else 8

            def dot(d, s, x=x, y=y, radius=radius):
                d.ellipse(((x - radius) * s, (y - radius) * s, (x + radius) * s, (y + radius) * s),
                          fill=255)
            skin.paint_through(img, skin.shape_mask((w, h), dot), YELLOW if i == reached else
                               (70, 70, 70))
        a = angles[reached - 1]

        def lever(d, s):
            d.line((cx * s, cy * s, (cx + math.cos(a) * r * 0.78) * s,
                    (cy + math.sin(a) * r * 0.78) * s), fill=255, width=6 * s)
            d.ellipse(((cx - 9) * s, (cy - 9) * s, (cx + 9) * s, (cy + 9) * s), fill=255)
        skin.paint_through(img, skin.shape_mask((w, h), lever), WHITE)
    if look == "fail":  # a warning sign above the window's own message line
        side = min(w, h) * 0.36
        cx, top = w / 2, h * 0.12

        def sign(d, s):
            d.polygon([(cx * s, top * s), ((cx + side * 0.58) * s, (top + side) * s),
                       ((cx - side * 0.58) * s, (top + side) * s)], fill=255)
        skin.paint_through(img, skin.shape_mask((w, h), sign), ORANGE)

        def mark(d, s):
            d.rounded_rectangle(((cx - side * 0.05) * s, (top + side * 0.3) * s,
                                 (cx + side * 0.05) * s, (top + side * 0.68) * s),
                                radius=side * 0.04 * s, fill=255)
            d.ellipse(((cx - side * 0.06) * s, (top + side * 0.76) * s,
                       (cx + side * 0.06) * s, (top + side * 0.88) * s), fill=255)
        skin.paint_through(img, skin.shape_mask((w, h), mark), DARK_GREY)
    return flatten(img, PAGE)


def paint_title(w, h, state, label, fonts, look=""):
    """A window's title bar: caption in yellow over a band that fades to orange at the right."""
    img = Image.new("RGBA", (w, h), SURFACE + (255,))
    img.alpha_composite(skin.gradient(w, h, (44, 44, 44), (34, 34, 34)))
    draw = ImageDraw.Draw(img)
    for x in range(w):
        draw.point((x, h - 1), fill=mix(YELLOW, ORANGE, x / max(1, w - 1)) + (255,))
    skin.draw_label(img, label, fonts, (8, 1, w - 8, h - 2), YELLOW, align="left", largest=15)
    return img


def paint_line(w, h, state, label, fonts, look=""):
    """A separator line that fades out at both ends."""
    img = Image.new("RGBA", (w, h), SURFACE + (255,))
    for x in range(w):
        t = min(1.0, min(x, w - 1 - x) / max(1, w * 0.15))
        for y in range(h):
            img.putpixel((x, y), mix(SURFACE, GREY, t) + (255,))
    return img


def paint_caption(w, h, state, label, fonts, look=""):
    """A caption drawn as a picture: yellow when on, grey when off."""
    img = Image.new("RGBA", (w, h), PAGE + (255,))
    skin.draw_label(img, label, fonts, (0, 0, w, h), YELLOW if lit(look, state) else DIM_TEXT,
                    align="left", largest=13)
    return img


def paint_logo(w, h, state, label, fonts, look=""):
    """The program's mark as a picture on a window: the icon over the window's surface."""
    return flatten(skin.paint_icon(w, h, state, label, fonts), SURFACE)


PAINTERS = {
    "background": (skin.paint_background, ("", "short", "untitled")),
    "logo": (paint_logo, ("",)),
    # style: (painter, the looks it accepts after a colon; None: no colon allowed)
    "push": (paint_push, ("", "accent", "unavailable")),
    "glyph": (paint_glyph, GLYPHS),
    "window_button": (paint_window_button, tuple(skin.MAIN_TOP_BUTTONS)),
    "title_glyph": (paint_title_glyph, GLYPHS),
    "radio": (paint_radio, ("",)),
    "check": (paint_check, ("",)),
    "menu_tab": (paint_tab, ("",)),
    "link": (paint_link, ("",)),
    "dtc": (paint_dtc, ("on", "off")),
    "page": (paint_page, ("", "off")),
    "strip": (paint_strip, ("", "on", "off")),
    "section": (paint_section, ("", "off")),
    "frame": (paint_frame, ("on", "off")),
    "box": (paint_panel, ("", "active", "off", "fail", "step1", "step2", "step3")),
    "title": (paint_title, ("",)),
    "line": (paint_line, ("",)),
    "caption": (paint_caption, ("on", "off")),
}
