#!/usr/bin/env python3
"""Draws the stencil editor's own pictures and writes them here as XPM files (text, so that a change
reads in a diff). The program builds them in as Qt resources. Run it again after changing a picture.

  marks.xpm    the four 32 x 32 marks side by side: origin (132), current or selected vertex (133),
               vertex (134), triangle corner (135)
  cursor.xpm   the drawing cursor (133), 32 x 32, hot spot in the middle
  outlinepad.xpm  the program's icon (128), 32 x 32
  toolbar.xpm  the toolbar's buttons, 16 x 15 each, in the toolbar's order
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[None] * width for _ in range(height)]

    def dot(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0, colour)
        self.rect(x0, y1, x1, y1, colour)
        self.rect(x0, y0, x0, y1, colour)
        self.rect(x1, y0, x1, y1, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def ring(self, cx, cy, r, colour, width=1.0):
        for y in range(self.height):
            for x in range(self.width):
                d = math.hypot(x - cx, y - cy)
                if r - width < d <= r:
                    self.dot(x, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(self.height):
            for x in range(self.width):
                if math.hypot(x - cx, y - cy) <= r:
                    self.dot(x, y, colour)

    def paste(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                if other.px[y][x] is not None:
                    self.dot(left + x, top + y, other.px[y][x])


def write_xpm(name, picture):
    colours = sorted({c for row in picture.px for c in row if c is not None})
    symbols = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+-=@"
    assert len(colours) < len(symbols)
    code = {None: "."}
    lines = ['". c None"']
    for colour, symbol in zip(colours, symbols):
        code[colour] = symbol
        lines.append('"%s c #%02X%02X%02X"' % (symbol, *colour))
    rows = ['"%s"' % "".join(code[c] for c in row) for row in picture.px]
    ident = name.replace(".", "_").replace("-", "_")
    with open(os.path.join(HERE, name), "w") as f:
        f.write("/* XPM */\nstatic const char* %s[] = {\n" % ident)
        f.write('"%d %d %d 1",\n' % (picture.width, picture.height, len(colours) + 1))
        f.write(",\n".join(lines + rows))
        f.write("};\n")


BLACK = (0, 0, 0)
DARK = (40, 40, 40)
GREY = (128, 128, 128)
WHITE = (255, 255, 255)
BLUE = (30, 70, 200)
RED = (220, 30, 30)
GREEN = (20, 150, 40)
ORANGE = (240, 140, 20)
YELLOW = (250, 220, 60)
TEAL = (0, 160, 160)
PAPER = (250, 250, 245)


def marks():
    strip = Picture(128, 32)
    origin = Picture(32, 32)
    origin.rect(8, 16, 24, 16, GREEN)
    origin.rect(16, 8, 16, 24, GREEN)
    origin.ring(16, 16, 5, GREEN, 1.5)
    current = Picture(32, 32)
    current.disc(16, 16, 5, RED)
    current.ring(16, 16, 7, DARK, 1.2)
    vertex = Picture(32, 32)
    vertex.disc(16, 16, 3, BLUE)
    vertex.ring(16, 16, 5, BLUE, 1.2)
    corner = Picture(32, 32)
    for d in range(5):
        corner.rect(16 - (4 - d), 16 - d, 16 + (4 - d), 16 - d, ORANGE)
        corner.rect(16 - (4 - d), 16 + d, 16 + (4 - d), 16 + d, ORANGE)
    for i, p in enumerate((origin, current, vertex, corner)):
        strip.paste(p, i * 32, 0)
    return strip


def cursor():
    c = Picture(32, 32)
    for colour, grow in ((WHITE, 1), (BLACK, 0)):
        c.rect(16 - grow, 4, 16 + grow, 12, colour)
        c.rect(16 - grow, 20, 16 + grow, 28, colour)
        c.rect(4, 16 - grow, 12, 16 + grow, colour)
        c.rect(20, 16 - grow, 28, 16 + grow, colour)
    c.dot(16, 16, BLACK)
    return c


def program_icon():
    p = Picture(32, 32)
    p.rect(2, 2, 29, 29, PAPER)
    p.frame(2, 2, 29, 29, GREY)
    for v in range(6, 27, 5):
        p.line(v, 3, v, 28, (200, 220, 220))
        p.line(3, v, 28, v, (200, 220, 220))
    points = [(16 + 11 * math.sin(a * math.pi / 5) * (1 if a % 2 == 0 else 0.45),
               16 - 11 * math.cos(a * math.pi / 5) * (1 if a % 2 == 0 else 0.45)) for a in range(10)]
    for i in range(10):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % 10]
        p.line(round(x0), round(y0), round(x1), round(y1), BLUE)
    for x, y in points[::2]:
        p.rect(round(x) - 1, round(y) - 1, round(x) + 1, round(y) + 1, RED)
    return p


def button(draw):
    b = Picture(16, 15)
    draw(b)
    return b


def page(b):
    b.rect(3, 1, 11, 13, WHITE)
    b.frame(3, 1, 11, 13, DARK)


def outline(b, colour=BLUE):
    b.line(3, 11, 8, 2, colour)
    b.line(8, 2, 13, 11, colour)
    b.line(13, 11, 3, 11, colour)


BUTTONS = [
    ("new", lambda b: page(b)),
    ("open", lambda b: (b.rect(1, 5, 13, 12, YELLOW), b.frame(1, 5, 13, 12, DARK), b.rect(1, 3, 6, 4, DARK))),
    ("save", lambda b: (b.rect(2, 1, 13, 13, BLUE), b.rect(4, 2, 11, 6, WHITE), b.rect(5, 9, 10, 13, GREY))),
    ("add vertex", lambda b: (outline(b), b.rect(10, 2, 14, 2, GREEN), b.rect(12, 0, 12, 4, GREEN))),
    ("properties", lambda b: (b.frame(2, 2, 13, 12, DARK), b.rect(4, 4, 11, 4, GREY), b.rect(4, 7, 11, 7, GREY),
                              b.rect(4, 10, 8, 10, GREY))),
    ("delete vertex", lambda b: (outline(b), b.line(10, 0, 14, 4, RED), b.line(14, 0, 10, 4, RED))),
    ("grid", lambda b: [b.line(x, 1, x, 13, TEAL) for x in (2, 6, 10, 14)] + [b.line(1, y, 14, y, TEAL) for y in (1, 5, 9, 13)]),
    ("background", lambda b: (b.rect(1, 1, 14, 13, (120, 180, 235)), b.rect(1, 9, 14, 13, GREEN), b.disc(10, 4, 2, YELLOW))),
    ("select background", lambda b: (b.rect(1, 1, 10, 9, (120, 180, 235)), b.rect(1, 7, 10, 9, GREEN),
                                     b.rect(8, 8, 14, 13, YELLOW), b.frame(8, 8, 14, 13, DARK))),
    ("tessellation", lambda b: (outline(b, DARK), b.line(8, 2, 8, 11, ORANGE), b.line(5, 6, 11, 6, ORANGE))),
    ("is stencil valid", lambda b: (outline(b, GREY), b.line(3, 8, 6, 12, GREEN), b.line(6, 12, 13, 2, GREEN))),
    ("flip vertical", lambda b: (b.line(8, 0, 8, 14, GREY), b.line(1, 7, 6, 2, BLUE), b.line(1, 7, 6, 12, BLUE),
                                 b.line(15, 7, 10, 2, BLUE), b.line(15, 7, 10, 12, BLUE))),
    ("flip horizontal", lambda b: (b.line(0, 7, 15, 7, GREY), b.line(8, 0, 3, 5, BLUE), b.line(8, 0, 13, 5, BLUE),
                                   b.line(8, 14, 3, 9, BLUE), b.line(8, 14, 13, 9, BLUE))),
    ("shift vertical", lambda b: (b.line(8, 0, 8, 14, GREY), b.frame(1, 4, 6, 10, BLUE), b.line(10, 7, 14, 7, RED),
                                  b.line(12, 5, 14, 7, RED), b.line(12, 9, 14, 7, RED))),
    ("shift horizontal", lambda b: (b.line(0, 7, 15, 7, GREY), b.frame(5, 1, 11, 5, BLUE), b.line(8, 9, 8, 13, RED),
                                    b.line(6, 11, 8, 13, RED), b.line(10, 11, 8, 13, RED))),
    ("center", lambda b: (b.line(8, 0, 8, 14, GREY), b.line(0, 7, 15, 7, GREY), b.frame(4, 3, 12, 11, BLUE))),
    ("help", lambda b: (b.ring(8, 5, 4, BLUE, 1.5), b.rect(8, 8, 8, 10, BLUE), b.rect(8, 13, 8, 13, BLUE))),
]


def toolbar():
    strip = Picture(16 * len(BUTTONS), 15)
    for i, (_, draw) in enumerate(BUTTONS):
        strip.paste(button(draw), i * 16, 0)
    return strip


if __name__ == "__main__":
    write_xpm("marks.xpm", marks())
    write_xpm("cursor.xpm", cursor())
    write_xpm("outlinepad.xpm", program_icon())
    write_xpm("toolbar.xpm", toolbar())
