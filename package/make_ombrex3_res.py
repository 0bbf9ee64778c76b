#!/usr/bin/env python3
"""Writes ombrex3.res, the add-in package's own resources, next to this file.

The IDE reads three things from a package's resources: the icon it shows in
its package list, the version block, and the DESCRIPTION text.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Keeps the source tree free of __pycache__ folders.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, os.pardir, "scripts"))

import reslib  # noqa: E402
from reslib import (AQUA, BLACK, GREY, MAROON, NAVY, OLIVE, SILVER,  # noqa: E402
                    TEAL, WHITE)

ICON_GROUP_ID = 100


def icon():
    """32x32, 16 colours: a magnifying glass held over an application window."""
    c = reslib.Canvas(32, 32)

    # The window, with a title bar, its three caption buttons and some text.
    c.rect(1, 2, 25, 24, BLACK)
    c.rect(2, 3, 24, 23, SILVER)
    c.rect(3, 4, 23, 8, NAVY)
    for x in (15, 18, 21):
        c.rect(x, 5, x + 2, 7, SILVER)
    c.rect(3, 9, 23, 22, WHITE)
    for y, end in ((11, 19), (14, 21), (17, 16), (20, 18)):
        c.rect(5, y, end, y + 1, GREY)

    # The glass: a dark rim around a tinted lens, and a glint.
    cx, cy = 18.5, 17.5
    c.stroke(23.5, 22.5, 29.0, 28.0, 2.6, BLACK)
    c.stroke(23.5, 22.5, 29.0, 28.0, 1.6, MAROON)
    c.disc(cx, cy, 8.0, BLACK)
    c.disc(cx, cy, 6.8, OLIVE)
    c.disc(cx, cy, 5.6, AQUA)
    # Text under the lens shows larger, which is what makes it read as a lens.
    c.rect(14, 15, 23, 17, TEAL)
    c.rect(14, 19, 20, 21, TEAL)
    c.ring(cx, cy, 6.8, 5.6, OLIVE)
    c.fill_shape(lambda px, py: 2.9 <= ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5 <= 4.5
                 and px < cx - 0.5 and py < cy - 0.5 and abs((px - cx) - (py - cy)) < 4.2,
                 WHITE)
    return c


def build():
    dib = reslib.icon_dib(icon(), reslib.VGA16, 4)
    group = reslib.group_icon([(1, 32, 32, 4, dib)])

    version = reslib.version_info(
        (1, 0, 0, 0), (1, 0, 0, 0),
        [
            ("CompanyName", ""),
            ("FileDescription", ""),
            ("FileVersion", "1.0.0.0"),
            ("InternalName", ""),
            ("LegalCopyright", ""),
            ("LegalTrademarks", ""),
            ("OriginalFilename", ""),
            ("ProductName", ""),
            ("ProductVersion", "1.0.0.0"),
            ("Comments", ""),
        ],
        file_type=2)

    description = "Ombrex".encode("utf-16-le") + b"\0\0"

    lang = reslib.LANG_EN_US
    return reslib.res_file([
        (reslib.RT_ICON, 1, dib, reslib.FLAGS_DISCARDABLE, lang),
        (reslib.RT_GROUP_ICON, ICON_GROUP_ID, group, reslib.FLAGS_DISCARDABLE, lang),
        (reslib.RT_VERSION, 1, version, reslib.FLAGS_FIXED, lang),
        (reslib.RT_RCDATA, "DESCRIPTION", description, reslib.FLAGS_FIXED, lang),
    ])


def main():
    with open(os.path.join(HERE, "ombrex3.res"), "wb") as f:
        f.write(build())


if __name__ == "__main__":
    main()
