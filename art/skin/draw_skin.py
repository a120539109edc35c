#!/usr/bin/python3
"""Draws every image of the installer's skins, for each of the three theme folders.

Usage: draw_skin.py THEMES_DIR

Writes THEMES_DIR/<folder>/basic/*.png and THEMES_DIR/<folder>/public/**.png for the folders
default (100 %), default-hdpi (125 %) and default-xhdpi (150 %). Shapes are given in logical
pixels and drawn at eight times the output size, then scaled down, which smooths their edges.
Sizes are rounded the way the framework scales a skin's sizes (half up), so that an image whose
control has a fixed size is drawn pixel for pixel.

Images that the skin draws as nine-grids (buttons, the shadow) are the same in every folder: the
framework scales their corners by the DPI itself, so their content is always logical pixels.

Every image is reduced to at most 256 colours before it is saved, and optipng then writes it
as a palette image: flat shapes need no more, and palette files are a fraction of the size.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SUPERSAMPLE = 8
FOLDERS = (("default", 100), ("default-hdpi", 125), ("default-xhdpi", 150))

# The palette of the skin (the same values as the named colours in global.xml).
BLUE = (31, 111, 229)
BLUE_HOT = (61, 134, 242)
BLUE_PUSHED = (21, 91, 196)
BLUE_DISABLED = (160, 190, 236)
HEADER_TOP = (23, 87, 208)
HEADER_BOTTOM = (47, 128, 238)
WHITE = (255, 255, 255)
BORDER = (213, 218, 225)
GREY_ICON = (138, 148, 163)
GREEN = (32, 178, 107)
AMBER = (255, 176, 32)
PLATTER_RING = (77, 143, 240)


def scaled(value, percent):
    """A logical size in pixels at a scale, rounded half up like the framework's MulDiv."""
    return (value * percent + 50) // 100


class Canvas:
    """A transparent drawing surface in logical units, supersampled."""

    def __init__(self, width_px, height_px, px_per_unit):
        self.size = (width_px, height_px)
        self.k = SUPERSAMPLE * px_per_unit  # supersampled pixels per logical unit
        self.image = Image.new("RGBA", (width_px * SUPERSAMPLE, height_px * SUPERSAMPLE),
                               (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    def p(self, *values):
        return [v * self.k for v in values]

    def rounded_rect(self, box, radius, fill, outline=None, width=0):
        self.draw.rounded_rectangle(self.p(*box), radius * self.k, fill=fill, outline=outline,
                                    width=round(width * self.k))

    def circle(self, cx, cy, r, fill):
        self.draw.ellipse(self.p(cx - r, cy - r, cx + r, cy + r), fill=fill)

    def ring(self, cx, cy, r, width, fill):
        self.draw.ellipse(self.p(cx - r, cy - r, cx + r, cy + r), outline=fill,
                          width=round(width * self.k))

    def stroke(self, points, width, fill):
        """A polyline with round caps and joins."""
        scaled_points = [tuple(self.p(x, y)) for x, y in points]
        self.draw.line(scaled_points, fill=fill, width=round(width * self.k), joint="curve")
        for x, y in points:
            self.circle(x, y, width / 2, fill)

    def arc(self, cx, cy, r, start_deg, end_deg, width, fill):
        """An arc with round caps; angles clockwise from three o'clock, as PIL counts them."""
        self.draw.arc(self.p(cx - r, cy - r, cx + r, cy + r), start_deg, end_deg, fill=fill,
                      width=round(width * self.k))
        for angle in (start_deg, end_deg):
            a = math.radians(angle)
            self.circle(cx + (r - width / 2) * math.cos(a), cy + (r - width / 2) * math.sin(a),
                        width / 2, fill)

    def polygon(self, points, fill):
        self.draw.polygon([tuple(self.p(x, y)) for x, y in points], fill=fill)

    def result(self):
        return self.image.resize(self.size, Image.Resampling.BOX)


def with_alpha(color, alpha):
    return color + (alpha,)


# --- basic/ ---------------------------------------------------------------------------------

def header(percent):
    """The header: a vertical gradient, narrow, stretched sideways to the window's width."""
    height = scaled(256, percent)
    image = Image.new("RGB", (2, height))
    for y in range(height):
        t = y / (height - 1)
        color = tuple(round(a + (b - a) * t) for a, b in zip(HEADER_TOP, HEADER_BOTTOM))
        image.putpixel((0, y), color)
        image.putpixel((1, y), color)
    return image


def app_tile(canvas):
    """The white rounded tile both logos stand on, with a faint rim against the blue."""
    canvas.rounded_rect((2, 2, 78, 78), 18, with_alpha(WHITE, 60))
    canvas.rounded_rect((4, 4, 76, 76), 17, WHITE)


def logo(percent):
    """The generic installer logo: an arrow down into a tray."""
    size = scaled(80, percent)
    c = Canvas(size, size, size / 80)
    app_tile(c)
    c.stroke([(40, 20), (40, 46)], 6, BLUE)
    c.stroke([(29, 36), (40, 47), (51, 36)], 6, BLUE)
    c.stroke([(22, 48), (22, 57), (58, 57), (58, 48)], 5, BLUE)
    return c.result()


def disk(percent):
    """The product's logo: a disk platter with its read arm and a green recovery badge."""
    size = scaled(80, percent)
    c = Canvas(size, size, size / 80)
    app_tile(c)
    c.circle(37, 38, 23, BLUE)
    c.ring(37, 38, 16, 2, PLATTER_RING)
    c.circle(37, 38, 6, WHITE)
    c.circle(37, 38, 2.2, BLUE)
    c.stroke([(57, 20), (45, 33)], 4, AMBER)
    c.circle(57, 20, 4.5, AMBER)
    # The badge: a white rim, a green disc and a circular arrow that turns back on itself.
    c.circle(58, 58, 15, WHITE)
    c.circle(58, 58, 12.5, GREEN)
    c.arc(58, 58, 7.5, 200, 480, 2.8, WHITE)
    tip = math.radians(200)
    tx, ty = 58 + 6.1 * math.cos(tip), 58 + 6.1 * math.sin(tip)
    c.polygon([(tx - 3.6, ty - 0.4), (tx + 3.0, ty - 1.8), (tx - 0.2, ty + 4.2)], WHITE)
    return c.result()


def chevron(percent, pointing_up):
    size = scaled(16, percent)
    c = Canvas(size, size, size / 16)
    if pointing_up:
        c.stroke([(4, 10), (8, 6), (12, 10)], 1.6, GREY_ICON)
    else:
        c.stroke([(4, 6), (8, 10), (12, 6)], 1.6, GREY_ICON)
    return c.result()


# --- public/ --------------------------------------------------------------------------------

def shadow():
    """A soft shadow for a nine-grid with 30-pixel corners whose content starts 14 pixels in.

    The darkest part lies under the window's edge and its rounded corners; it fades out over
    the 14 pixels outside. The middle lies under the window and is never seen."""
    size, inset, ss = 64, 14, 4
    mask = Image.new("L", (size * ss, size * ss), 0)
    ImageDraw.Draw(mask).rounded_rectangle(
        [inset * ss, (inset + 1) * ss, (size - inset) * ss, (size - inset + 1) * ss], 4 * ss,
        fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(5.5 * ss)).resize((size, size),
                                                                 Image.Resampling.BOX)
    alpha = mask.point(lambda v: round(v * 0.30))
    image = Image.new("RGBA", (size, size), (16, 24, 40, 0))
    image.putalpha(alpha)
    return image


def nine_grid_button(fill, border=None):
    """A button face with 4-pixel round corners, drawn for a nine-grid with 6-pixel corners."""
    size = 16
    c = Canvas(size, size, 1)
    if border:
        c.rounded_rect((0, 0, size, size), 4, border)
        c.rounded_rect((1, 1, size - 1, size - 1), 3, fill)
    else:
        c.rounded_rect((0, 0, size, size), 4, fill)
    return on_white(c.result())


def on_white(image):
    """The picture over white, without transparency: every button of the skin stands on white,
    and an opaque picture is stretched smoothly where one with transparent pixels is not."""
    background = Image.new("RGBA", image.size, WHITE + (255,))
    background.alpha_composite(image)
    return background.convert("RGB")


def close_glyph(percent, box, glyph_color, disc=None):
    """A close button: an X, over a round disc for the hot and pushed looks."""
    size = scaled(box, percent)
    c = Canvas(size, size, size / box)
    if disc:
        c.circle(box / 2, box / 2, box / 2, disc)
    half = box * 0.2
    m = box / 2
    c.stroke([(m - half, m - half), (m + half, m + half)], 1.5, glyph_color)
    c.stroke([(m + half, m - half), (m - half, m + half)], 1.5, glyph_color)
    return c.result()


def check_box(percent, checked, hot):
    """The check box, 14 logical pixels: a framed square, or a blue one with a white tick."""
    size = scaled(14, percent)
    c = Canvas(size, size, size / 14)
    if checked:
        c.rounded_rect((0, 0, 14, 14), 3, BLUE_HOT if hot else BLUE)
        c.stroke([(3.6, 7.2), (6, 9.6), (10.6, 4.6)], 1.7, WHITE)
    else:
        c.rounded_rect((0, 0, 14, 14), 3, BLUE if hot else BORDER)
        c.rounded_rect((1.1, 1.1, 12.9, 12.9), 2, WHITE)
    return c.result()


def images(percent):
    """Every image of one theme folder: path relative to the folder, and its picture."""
    yield "basic/bkg_top.png", header(percent)
    yield "basic/logo.png", logo(percent)
    yield "basic/disk.png", disk(percent)
    yield "basic/icon_down.png", chevron(percent, False)
    yield "basic/icon_up.png", chevron(percent, True)
    yield "public/bk/bk_shadow.png", shadow()
    for state, fill in (("normal", BLUE), ("hot", BLUE_HOT), ("pushed", BLUE_PUSHED),
                        ("disabled", BLUE_DISABLED)):
        yield f"public/button/blue_{state}.png", nine_grid_button(fill)
    for state, fill, border in (("normal", WHITE, BORDER), ("hot", (240, 246, 255), BLUE_HOT),
                                ("pushed", (225, 236, 252), BLUE),
                                ("disabled", (245, 247, 250), BORDER)):
        yield f"public/button/white_{state}.png", nine_grid_button(fill, border)
    dark = (102, 108, 118)
    yield "public/button/close_normal.png", close_glyph(percent, 22, with_alpha(dark, 255))
    yield "public/button/close_hot.png", close_glyph(percent, 22, (51, 51, 51, 255),
                                                     (229, 232, 237, 255))
    yield "public/button/close_pushed.png", close_glyph(percent, 22, (51, 51, 51, 255),
                                                        (213, 218, 225, 255))
    yield "public/button/white_close_normal.png", close_glyph(percent, 20, with_alpha(WHITE, 230))
    yield "public/button/white_close_hot.png", close_glyph(percent, 20, with_alpha(WHITE, 255),
                                                           with_alpha(WHITE, 46))
    yield "public/button/white_close_pushed.png", close_glyph(percent, 20, with_alpha(WHITE, 255),
                                                              with_alpha(WHITE, 80))
    for name, checked, hot in (("check_no", False, False), ("check_no_hot", False, True),
                               ("check_yes", True, False), ("check_yes_hot", True, True)):
        yield f"public/checkbox/{name}.png", check_box(percent, checked, hot)


def fit_palette(image):
    """Keeps the 256 most used colours and moves every other pixel to the nearest of them, so
    that the file can be written as a palette image. Flat shapes keep their colours exactly;
    only rare shades of smoothed edges move, and by little."""
    if image.mode == "RGBA":
        # Fully transparent pixels all look the same.
        clear = Image.new("RGBA", image.size, (0, 0, 0, 0))
        image = Image.composite(image, clear, image.getchannel("A").point(lambda a: 255 * (a > 0)))
    colors = sorted(image.getcolors(image.width * image.height), reverse=True)
    if len(colors) <= 256:
        return image
    kept = [color for _, color in colors[:256]]

    def nearest(color):
        return min(kept, key=lambda k: sum((a - b) ** 2 for a, b in zip(k, color)))

    mapping = {color: nearest(color) for _, color in colors[256:]}
    reduced = Image.new(image.mode, image.size)
    reduced.putdata([mapping.get(pixel, pixel) for pixel in image.getdata()])
    return reduced


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    themes = sys.argv[1]
    for folder, percent in FOLDERS:
        for path, image in images(percent):
            out = os.path.join(themes, folder, path)
            os.makedirs(os.path.dirname(out), exist_ok=True)
            # Saved with all its channels; optipng then writes it as a palette image.
            fit_palette(image).save(out, optimize=True)


if __name__ == "__main__":
    main()
