#!/usr/bin/env python3
"""Makes the demo's own texture files from nothing but this script:

  bricks.tga   64 x 64, 32-bit, run-length encoded, bottom-left origin
  light.bmp    64 x 64, 8-bit grey palette, a soft spot of light
  rings.dds    64 x 64 DXT1 with its 7 mipmap levels (box-filtered, then
               encoded by a small min/max block fit)
  pixels.ppm   16 x 16 P3, a little pixel-art face
  toon_ramp.tga  64 x 4, 24-bit, uncompressed: the toon sphere's three bands
               of light, dark to bright from left to right

    python3 examples/demo/data/tools/make_textures.py examples/demo/data
"""
import math
import os
import struct
import sys

SIZE = 64


def bricks():
    """RGBA rows, top row first."""
    rows = []
    for y in range(SIZE):
        row = []
        course = y // 8
        for x in range(SIZE):
            shifted = (x + (8 if course % 2 else 0)) % 16
            mortar = y % 8 == 7 or shifted == 15
            if mortar:
                row.append((200, 196, 186, 255))
            else:
                shade = ((x * 7 + y * 13 + course * 29) % 23) - 11
                row.append((158 + shade, 64 + shade // 2, 44 + shade // 3, 255))
        rows.append(row)
    return rows


def tga_rle(rows):
    """Type 10, 32-bit, bottom-left origin: the bottom row is stored first.
    Packets never cross a row."""
    out = bytearray(struct.pack('<BBBHhBHHhhBB', 0, 0, 10, 0, 0, 0, 0, 0, SIZE, SIZE, 32, 8))
    for row in reversed(rows):
        x = 0
        while x < SIZE:
            run = 1
            while x + run < SIZE and run < 128 and row[x + run] == row[x]:
                run += 1
            if run > 1:
                r, g, b, a = row[x]
                out += bytes([0x80 | (run - 1), b, g, r, a])
                x += run
                continue
            raw = 1
            while x + raw < SIZE and raw < 128 and (x + raw + 1 >= SIZE or row[x + raw] != row[x + raw + 1]):
                raw += 1
            out.append(raw - 1)
            for r, g, b, a in row[x:x + raw]:
                out += bytes([b, g, r, a])
            x += raw
    return bytes(out)


def toon_ramp():
    """The diffuse term, 0 on the left to 1 on the right, cut into three flat
    grey bands (0.3, 0.65, 1) at 0.4 and 0.8. Every row is the same, so the
    row order does not matter."""
    width, height = 64, 4
    row = bytearray()
    for x in range(width):
        d = (x + 0.5) / width
        grey = round(255 * (1.0 if d > 0.8 else 0.65 if d > 0.4 else 0.3))
        row += bytes([grey, grey, grey])  # blue, green, red
    header = struct.pack('<BBBHhBHHhhBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0)
    return header + bytes(row) * height


def light_bmp():
    """8-bit palette of 256 greys, bottom-up rows (64 bytes each, no padding)."""
    palette = b''.join(bytes([v, v, v, 0]) for v in range(256))
    pixels = bytearray()
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            d = math.hypot(x - 24.0, y - 22.0) / 40.0
            pixels.append(max(40, min(255, int(255 * (1.0 - d * d)))))
    info = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(palette)
    header = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


def rings(size):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
            r = math.hypot(u, v) * 9.0
            a = math.atan2(v, u)
            t = 0.5 + 0.5 * math.sin(r * math.pi * 2)
            row.append((int(60 + 180 * t), int(90 + 120 * (0.5 + 0.5 * math.cos(a * 3))), int(220 - 150 * t)))
        rows.append(row)
    return rows


def halve(rows):
    h, w = len(rows), len(rows[0])
    if w == 1 and h == 1:
        return rows
    out = []
    for y in range(max(1, h // 2)):
        row = []
        for x in range(max(1, w // 2)):
            px = [rows[min(2 * y + j, h - 1)][min(2 * x + i, w - 1)] for j in (0, 1) for i in (0, 1)]
            row.append(tuple(sum(p[c] for p in px) // 4 for c in range(3)))
        out.append(row)
    return out


def rgb565(c):
    r, g, b = c
    return ((r * 31 + 127) // 255) << 11 | ((g * 63 + 127) // 255) << 5 | ((b * 31 + 127) // 255)


def expand(v):
    r, g, b = v >> 11, (v >> 5) & 63, v & 31
    return ((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2))


def dxt1_block(pixels):
    """Endpoints: darkest and brightest by luminance; four-colour mode."""
    lum = [p[0] * 3 + p[1] * 6 + p[2] for p in pixels]
    c0, c1 = rgb565(pixels[lum.index(max(lum))]), rgb565(pixels[lum.index(min(lum))])
    if c0 == c1:
        return struct.pack('<HHI', c0, c0, 0)
    if c0 < c1:
        c0, c1 = c1, c0
    e0, e1 = expand(c0), expand(c1)
    palette = [e0, e1, tuple((2 * a + b) // 3 for a, b in zip(e0, e1)),
               tuple((a + 2 * b) // 3 for a, b in zip(e0, e1))]
    bits = 0
    for i, p in enumerate(pixels):
        best = min(range(4), key=lambda k: sum((p[c] - palette[k][c]) ** 2 for c in range(3)))
        bits |= best << (2 * i)
    return struct.pack('<HHI', c0, c1, bits)


def dxt1(rows):
    h, w = len(rows), len(rows[0])
    out = bytearray()
    for by in range(0, max(h, 4), 4):
        for bx in range(0, max(w, 4), 4):
            block = [rows[min(by + j, h - 1)][min(bx + i, w - 1)] for j in range(4) for i in range(4)]
            out += dxt1_block(block)
    return bytes(out)


def rings_dds():
    levels, rows = [], rings(SIZE)
    while True:
        levels.append(dxt1(rows))
        if len(rows) == 1 and len(rows[0]) == 1:
            break
        rows = halve(rows)
    header = b'DDS ' + struct.pack('<7I', 124, 0x000A1007, SIZE, SIZE, len(levels[0]), 0, len(levels))
    header += bytes(44) + struct.pack('<II', 32, 4) + b'DXT1' + bytes(20)
    header += struct.pack('<I', 0x401008) + bytes(16)
    assert len(header) == 128
    return header + b''.join(levels)


def pixels_ppm():
    art = [
        "................",
        ".....######.....",
        "...##oooooo##...",
        "..#oooooooooo#..",
        ".#oooooooooooo#.",
        ".#ooo@@oo@@ooo#.",
        "#oooo@@oo@@oooo#",
        "#oooooooooooooo#",
        "#oooooooooooooo#",
        "#oo*oooooooo*oo#",
        ".#oo*oooooo*oo#.",
        ".#ooo******ooo#.",
        "..#oooooooooo#..",
        "...##oooooo##...",
        ".....######.....",
        "................",
    ]
    colours = {'.': (40, 48, 64), '#': (20, 20, 20), 'o': (250, 210, 40), '@': (30, 30, 90), '*': (200, 40, 40)}
    lines = ["P3", "# pixel-art face for the Vorn demo", "16 16", "255"]
    for row in art:
        lines.append(" ".join("%d %d %d" % colours[c] for c in row))
    return ("\n".join(lines) + "\n").encode()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    files = {
        "bricks.tga": tga_rle(bricks()),
        "light.bmp": light_bmp(),
        "rings.dds": rings_dds(),
        "pixels.ppm": pixels_ppm(),
        "toon_ramp.tga": toon_ramp(),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
