#!/usr/bin/env python3
"""Writes Project1.res, the sample project's compiled resources, next to this file.

Run it again after changing the pictures or the version strings; the output
depends only on this script and scripts/reslib.py.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Keeps the source tree free of __pycache__ folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, os.pardir, "scripts"))

import reslib  # noqa: E402
from reslib import BLACK, BLUE, NAVY, WHITE, AQUA  # noqa: E402

LETTER_P = [
    "####.",
    "#...#",
    "#...#",
    "####.",
    "#....",
    "#....",
    "#....",
]

# Stems two cells wide, so the letter stays bold on the large icon.
LETTER_P_BOLD = [
    "#####.",
    "##..##",
    "##..##",
    "##..##",
    "#####.",
    "##....",
    "##....",
    "##....",
    "##....",
]


def large_icon():
    """32x32, 16 colours: a blue ball with a white P."""
    c = reslib.Canvas(32, 32)
    c.disc(16, 16, 15, NAVY)
    c.disc(16, 16, 13.6, BLUE)
    # A highlight arc in the upper left gives the ball some roundness.
    c.fill_shape(lambda px, py: 9.0 <= math.hypot(px - 16, py - 16) <= 11.2
                 and px + py < 19, AQUA)
    c.glyph(LETTER_P_BOLD, 12, 8, 2, BLACK)   # shadow
    c.glyph(LETTER_P_BOLD, 11, 7, 2, WHITE)
    return c


def small_icon():
    """16x16, 256 colours: the same ball, shaded, lit from the upper left."""
    dark = (0x00, 0x10, 0x50)
    light = (0x90, 0xC8, 0xFF)
    ramp = 64
    palette = [(0, 0, 0), (0xFF, 0xFF, 0xFF), (0x10, 0x18, 0x40)]
    first = len(palette)
    palette += [reslib.lerp(dark, light, i / (ramp - 1)) for i in range(ramp)]

    cx = cy = 8.0
    r = 7.5
    lx, ly = 5.2, 4.8    # where the light hits

    def shade(x, y):
        d = math.hypot(x + 0.5 - lx, y + 0.5 - ly) / (2 * r)
        t = max(0.0, min(1.0, 1.0 - d * 1.15))
        return first + int(round(t ** 1.4 * (ramp - 1)))

    c = reslib.Canvas(16, 16)
    c.disc(cx, cy, r, 2)
    c.disc(cx, cy, r - 0.9, shade)
    c.glyph(LETTER_P, 6, 5, 1, 2)   # shadow
    c.glyph(LETTER_P, 5, 4, 1, 1)
    return c, palette


def bitmap():
    """24x16 true colour: a sun over green hills under an evening sky."""
    w, h = 24, 16
    top, horizon = (0x20, 0x40, 0xA0), (0xF0, 0xB0, 0x60)
    c = reslib.Canvas(w, h)
    for y in range(h):
        for x in range(w):
            c.put(x, y, reslib.lerp(top, horizon, y / (h - 1)))
    c.disc(16.5, 8.0, 4.2, (0xFF, 0xD0, 0x30))
    c.disc(16.5, 8.0, 3.0, (0xFF, 0xF4, 0xA0))

    def far_hill(px, py):
        return py > 10.0 - 2.5 * math.cos((px - 5) / 5.0)

    def near_hill(px, py):
        return py > 12.5 - 1.5 * math.cos((px - 20) / 4.0)

    c.fill_shape(far_hill, (0x30, 0x80, 0x30))
    c.fill_shape(near_hill, (0x20, 0x60, 0x18))
    return c


def build():
    big = large_icon()
    big_dib = reslib.icon_dib(big, reslib.VGA16, 4)
    small, small_palette = small_icon()
    small_dib = reslib.icon_dib(small, small_palette, 8)
    group = reslib.group_icon([(1, 32, 32, 4, big_dib), (2, 16, 16, 8, small_dib)])

    picture = reslib.bitmap_dib(bitmap(), 24)

    version = reslib.version_info(
        (1, 0, 0, 0), (1, 0, 0, 0),
        [
            ("CompanyName", "Example Company"),
            ("FileDescription", "Sample project"),
            ("FileVersion", "1.0.0.0"),
            ("InternalName", "Project1"),
            ("LegalCopyright", ""),
            ("LegalTrademarks", ""),
            ("OriginalFilename", "Project1.exe"),
            ("ProductName", "Project1"),
            ("ProductVersion", "1.0.0.0"),
            ("Comments", ""),
        ],
        file_type=1)

    lang = reslib.LANG_EN_US
    pictures = reslib.FLAGS_DISCARDABLE
    return reslib.res_file([
        (reslib.RT_ICON, 1, big_dib, pictures, lang),
        (reslib.RT_ICON, 2, small_dib, pictures, lang),
        (reslib.RT_GROUP_ICON, "MAINICON", group, pictures, lang),
        (reslib.RT_BITMAP, "BITMAP1", picture, pictures, lang),
        (reslib.RT_VERSION, 1, version, reslib.FLAGS_FIXED, lang),
    ])


def main():
    with open(os.path.join(HERE, "Project1.res"), "wb") as f:
        f.write(build())


if __name__ == "__main__":
    main()
