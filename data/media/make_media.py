#!/usr/bin/env python3
"""Draws the pictures the install's media folder ships and writes them here. Run it again after
changing a picture.

  _default_stencil_background.bmp  the stencil editor's picture to trace over until the user picks
      one: pale drafting paper with faint rings one, two and three stencil units from the origin and
      the diagonals through it, which help to draw round and symmetric outlines. The picture covers
      the editor's whole drawing area (eight units square), so 16 pixels make one unit.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 128
PIXELS_PER_UNIT = SIZE // 8
PAPER = (250, 248, 240)
GUIDE = (214, 224, 238)


def blend(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def stencil_background():
    rows = []
    centre = (SIZE - 1) / 2
    for row in range(SIZE):
        line = []
        for col in range(SIZE):
            x, y = col - centre, row - centre
            strength = 0.0
            radius = math.hypot(x, y)
            for ring in (1, 2, 3):
                strength = max(strength, 1.0 - abs(radius - ring * PIXELS_PER_UNIT))
            strength = max(strength, 0.6 * (1.0 - abs(abs(x) - abs(y)) / 1.5))
            line.append(blend(PAPER, GUIDE, max(0.0, min(1.0, strength))))
        rows.append(line)
    return rows


def write_bmp(path, rows):
    """A bottom-up 24-bit BMP, rows padded to four bytes."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for line in reversed(rows):
        for r, g, b in line:
            body += bytes((b, g, r))
        body += bytes(stride - width * 3)
    header = struct.pack('<2sIHHI', b'BM', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + body)


if __name__ == '__main__':
    write_bmp(os.path.join(HERE, '_default_stencil_background.bmp'), stencil_background())
