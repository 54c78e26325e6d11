#!/usr/bin/env python3
"""Draws apk.ico, the icon of the emulator's ".apk" file association (a page
with a folded corner and a package on it), as a Windows .ico holding PNG
images of 256, 48, 32 and 16 pixels.

    make_apk_icon.py OUTPUT.ico

Drawn with the skin's rasteriser (resources/skin/skin_canvas.py); the build
runs it, nothing binary is kept. The same script always writes the same
bytes.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "resources", "skin"))

from skin_canvas import (Canvas, linear, png_bytes, polygon, rgb,  # noqa: E402
                         ring, write_ico)

PAGE_TOP = rgb("FFFFFF")
PAGE_BOTTOM = rgb("E3E8EF")
PAGE_EDGE = rgb("8A93A3")
FOLD = rgb("C5CCD8")
BOX_TOP = rgb("7BE3A8")
BOX_LEFT = rgb("2FB36A")
BOX_RIGHT = rgb("1E8A50")
BOX_EDGE = rgb("14643A")
SIZES = [256, 48, 32, 16]


def draw(size):
    u = size / 256.0

    def pts(*coords):
        return [(x * u, y * u) for x, y in coords]

    canvas = Canvas(size, size)
    page = polygon(pts((46, 14), (166, 14), (214, 62), (214, 242), (46, 242)))
    canvas.fill(page, linear(0, 14 * u, 0, 242 * u, [(0.0, PAGE_TOP), (1.0, PAGE_BOTTOM)]))
    canvas.fill(ring(page, max(1.0, 6 * u)), PAGE_EDGE)
    fold = polygon(pts((166, 14), (166, 62), (214, 62)))
    canvas.fill(fold, FOLD)
    canvas.fill(ring(fold, max(1.0, 6 * u)), PAGE_EDGE)

    # An isometric box: top, left and right faces.
    cx, top, half, rise, depth = 130, 96, 58, 30, 70
    canvas.fill(polygon(pts((cx, top), (cx + half, top + rise), (cx, top + 2 * rise),
                            (cx - half, top + rise))), BOX_TOP)
    canvas.fill(polygon(pts((cx - half, top + rise), (cx, top + 2 * rise),
                            (cx, top + 2 * rise + depth), (cx - half, top + rise + depth))),
                BOX_LEFT)
    canvas.fill(polygon(pts((cx + half, top + rise), (cx, top + 2 * rise),
                            (cx, top + 2 * rise + depth), (cx + half, top + rise + depth))),
                BOX_RIGHT)
    outline = polygon(pts((cx, top), (cx + half, top + rise), (cx + half, top + rise + depth),
                          (cx, top + 2 * rise + depth), (cx - half, top + rise + depth),
                          (cx - half, top + rise)))
    canvas.fill(ring(outline, max(1.0, 5 * u)), BOX_EDGE)
    return canvas


def main(out_path):
    write_ico(out_path, [(size, png_bytes(size, size, draw(size).to_rgba8()))
                         for size in SIZES])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_apk_icon.py OUTPUT.ico")
    main(sys.argv[1])
