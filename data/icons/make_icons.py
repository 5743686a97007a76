#!/usr/bin/env python3
"""Draws the system's own file-kind icons (32 x 32, 32-bit) and writes them as .ico files here, and
the icons of the programs that have menu entries as .png files.

Items that open a file, folder or drive get one of these when the desktop's own icon for it is not a
file the image library reads (icon themes are PNG and SVG). The same icons, in the order drawn, also
go into fileicons.dll, a library of icon resources and nothing else, where the icon picker opens
when it is given no file. Run it again after changing a picture.
"""
import math
import os
import struct
import zlib

SIZE = 32


def blank():
    return [[None] * SIZE for _ in range(SIZE)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(SIZE, y1 + 1)):
        for x in range(max(0, x0), min(SIZE, x1 + 1)):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    rect(img, x0, y0, x1, y0, colour)
    rect(img, x0, y1, x1, y1, colour)
    rect(img, x0, y0, x0, y1, colour)
    rect(img, x1, y0, x1, y1, colour)


def disc(img, cx, cy, r, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = colour


def page(img, paper=(250, 250, 250)):
    rect(img, 6, 2, 25, 29, paper)
    frame(img, 6, 2, 25, 29, (90, 90, 90))
    rect(img, 20, 2, 25, 7, (210, 210, 210))
    frame(img, 20, 2, 25, 7, (90, 90, 90))


def folder():
    img = blank()
    rect(img, 2, 7, 13, 10, (230, 180, 40))
    rect(img, 2, 10, 29, 27, (245, 200, 60))
    frame(img, 2, 10, 29, 27, (150, 110, 20))
    return img


def drive():
    img = blank()
    rect(img, 2, 10, 29, 23, (170, 170, 175))
    frame(img, 2, 10, 29, 23, (70, 70, 75))
    rect(img, 5, 18, 8, 20, (40, 200, 60))
    rect(img, 12, 19, 26, 19, (90, 90, 95))
    return img


def program():
    img = blank()
    rect(img, 2, 4, 29, 27, (235, 235, 240))
    rect(img, 2, 4, 29, 9, (40, 80, 170))
    frame(img, 2, 4, 29, 27, (30, 50, 110))
    rect(img, 25, 5, 27, 7, (220, 60, 50))
    return img


def document():
    img = blank()
    page(img)
    return img


def text():
    img = blank()
    page(img)
    for y in range(11, 27, 3):
        rect(img, 9, y, 22, y, (60, 60, 60))
    return img


def picture():
    img = blank()
    page(img)
    rect(img, 9, 10, 22, 25, (120, 180, 235))
    disc(img, 18, 14, 2, (250, 220, 60))
    for x in range(9, 23):
        top = 25 - max(0, 7 - abs(x - 13))
        rect(img, x, top, x, 25, (60, 140, 60))
    return img


def sound():
    img = blank()
    disc(img, 10, 23, 4, (40, 40, 140))
    disc(img, 22, 20, 4, (40, 40, 140))
    rect(img, 13, 6, 14, 23, (40, 40, 140))
    rect(img, 25, 4, 26, 20, (40, 40, 140))
    rect(img, 13, 4, 26, 7, (40, 40, 140))
    return img


def film():
    img = blank()
    rect(img, 4, 2, 27, 29, (30, 30, 30))
    for y in range(4, 28, 4):
        rect(img, 5, y, 6, y + 1, (230, 230, 230))
        rect(img, 25, y, 26, y + 1, (230, 230, 230))
    rect(img, 9, 5, 22, 14, (110, 170, 220))
    rect(img, 9, 17, 22, 26, (220, 150, 90))
    return img


def archive():
    img = blank()
    rect(img, 4, 6, 27, 28, (190, 140, 80))
    frame(img, 4, 6, 27, 28, (110, 70, 30))
    rect(img, 4, 6, 27, 10, (160, 110, 60))
    for y in range(6, 28, 2):
        rect(img, 15, y, 16, y, (240, 240, 240))
    return img


def web():
    img = blank()
    disc(img, 15.5, 15.5, 13, (60, 120, 210))
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x - 15.5, y - 15.5
            if dx * dx + dy * dy <= 169 and (abs(dx) < 0.8 or abs(dy) < 0.8 or
                                              abs(math.hypot(dx * 2.2, dy) - 13) < 1.0):
                img[y][x] = (230, 240, 255)
    return img


def room(img):
    # A room seen through its open front: floor, back wall and side walls in perspective.
    rect(img, 1, 3, 30, 28, (200, 215, 235))
    for y in range(20, 29):
        inset = 28 - y
        rect(img, 1 + inset, y, 30 - inset, y, (150, 110, 70))
    rect(img, 9, 8, 22, 19, (235, 235, 220))
    for x in range(1, 9):
        rect(img, x, 3 + (x - 1) * 5 // 8, x, 28 - (x - 1), (170, 190, 220))
        rect(img, 31 - x, 3 + (x - 1) * 5 // 8, 31 - x, 28 - (x - 1), (170, 190, 220))
    rect(img, 13, 12, 18, 19, (40, 80, 170))
    frame(img, 1, 3, 30, 28, (30, 50, 110))


def talvo():
    img = blank()
    room(img)
    return img


def talvo_setup():
    img = blank()
    room(img)
    disc(img, 23, 23, 7, (90, 90, 95))
    disc(img, 23, 23, 3, (230, 230, 230))
    for dx, dy in ((0, -7), (0, 7), (-7, 0), (7, 0)):
        rect(img, 22 + dx, 22 + dy, 24 + dx, 24 + dy, (90, 90, 95))
    return img


def lumbrix():
    img = blank()
    room(img)
    disc(img, 22, 22, 8, (200, 200, 215))
    disc(img, 22, 22, 2, (250, 250, 250))
    return img


def normalizer():
    img = blank()
    room(img)
    rect(img, 15, 17, 29, 29, (190, 140, 80))
    frame(img, 15, 17, 29, 29, (110, 70, 30))
    rect(img, 21, 10, 23, 22, (40, 140, 60))
    rect(img, 19, 20, 25, 20, (40, 140, 60))
    rect(img, 20, 21, 24, 21, (40, 140, 60))
    return img


def saver_setup():
    img = blank()
    room(img)
    for y in range(4, 28):
        for x in range(2, 30):
            if img[y][x] is not None and img[y][x] != (30, 50, 110):
                r, g, b = img[y][x]
                img[y][x] = (r // 3, g // 3, b // 2)
    disc(img, 22, 10, 5, (245, 235, 170))
    return img


def write_png(path, img):
    # RGBA, no interlace; a transparent pixel where nothing is drawn.
    rows = b""
    for y in range(SIZE):
        rows += b"\0" + b"".join(bytes((c[0], c[1], c[2], 255)) if c else b"\0\0\0\0" for c in img[y])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon_image(img):
    # BMP-based icon: 40-byte header (height doubled for the mask), BGRA rows bottom first, then
    # the 1-bit AND mask (1 = transparent), rows padded to 4 bytes.
    pixels = b""
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            c = img[y][x]
            pixels += bytes((c[2], c[1], c[0], 255)) if c else b"\0\0\0\0"
    mask = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if img[y][x] is None else 0)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def write_ico(path, img):
    data = icon_image(img)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(data), 6 + 16)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1) + entry + data)


def align(n, to):
    return (n + to - 1) // to * to


def resource_section(images, rva):
    """A resource tree of icon images (type 3) and icon groups (type 14), ids 1..n, language 1033."""
    n = len(images)
    groups = [struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHIH", SIZE, SIZE, 0, 0, 1, 32, len(im), i + 1)
              for i, im in enumerate(images)]
    leaves = images + groups  # in the order of the tree below

    def directory(count):
        return struct.pack("<IIHHHH", 0, 0, 0, 0, 0, count)

    # Layout: root (2 entries), two type directories (n entries each), 2n language directories
    # (1 entry each), 2n data entries, then the data.
    root_size = 16 + 8 * 2
    type_size = 16 + 8 * n
    lang_size = 16 + 8
    types_at = root_size
    langs_at = types_at + 2 * type_size
    entries_at = langs_at + 2 * n * lang_size
    data_at = entries_at + 2 * n * 16
    out = directory(2)
    for t, resource_type in enumerate((3, 14)):
        out += struct.pack("<II", resource_type, 0x80000000 | (types_at + t * type_size))
    for t in range(2):
        out += directory(n)
        for i in range(n):
            out += struct.pack("<II", i + 1, 0x80000000 | (langs_at + (t * n + i) * lang_size))
    for k in range(2 * n):
        out += directory(1) + struct.pack("<II", 1033, entries_at + k * 16)
    data = b""
    offsets = []
    for leaf in leaves:
        offsets.append(data_at + len(data))
        data += leaf + b"\0" * (align(len(leaf), 4) - len(leaf))
    for leaf, at in zip(leaves, offsets):
        out += struct.pack("<IIII", rva + at, len(leaf), 0, 0)
    return out + data


def write_dll(path, images):
    """A 32-bit library whose only section holds the icons as resources: no code, nothing to run."""
    file_align, section_align, rva = 0x200, 0x1000, 0x1000
    rsrc = resource_section(images, rva)
    raw_size = align(len(rsrc), file_align)
    image_size = rva + align(len(rsrc), section_align)
    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 64)
    coff = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 224, 0x2102)
    optional = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 1, 0, 0, raw_size, 0, 0, 0, 0,
                           0x10000000, section_align, file_align, 4, 0, 0, 0, 4, 0, 0, image_size,
                           file_align, 0, 2, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    directories = [(0, 0)] * 16
    directories[2] = (rva, len(rsrc))
    optional += b"".join(struct.pack("<II", a, b) for a, b in directories)
    section = struct.pack("<8sIIIIIIHHI", b".rsrc", len(rsrc), rva, raw_size, file_align, 0, 0, 0, 0,
                          0x40000040)
    headers = dos + coff + optional + section
    with open(path, "wb") as f:
        f.write(headers + b"\0" * (file_align - len(headers)) + rsrc + b"\0" * (raw_size - len(rsrc)))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    images = []
    for name, draw in [("folder", folder), ("drive", drive), ("program", program), ("document", document),
                       ("text", text), ("picture", picture), ("sound", sound), ("film", film),
                       ("archive", archive), ("web", web)]:
        img = draw()
        write_ico(os.path.join(here, name + ".ico"), img)
        images.append(icon_image(img))
    write_dll(os.path.join(here, "fileicons.dll"), images)
    # The programs' own icons, for their menu entries.
    for name, draw in [("talvo", talvo), ("deskprefs", talvo_setup), ("lumbrixmaker", lumbrix),
                       ("worldpacker", normalizer), ("nimbrelprefs", saver_setup)]:
        write_png(os.path.join(here, name + ".png"), draw())
