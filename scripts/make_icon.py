#!/usr/bin/env python3
"""Draws the application icon, a small sunlit landscape on a rounded tile, and writes it as
resources/velmora.ico with every size Windows asks for (the 256-pixel image as PNG, the others
as 32-bit DIBs with alpha), and the same landscape as the installer's side picture,
resources/installer-side.bmp (164 x 314, 24-bit). Run it again after changing the drawing; both
files are committed."""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
SAMPLES = 4  # per axis, for anti-aliased edges

SKY_TOP = (52, 118, 210)
SKY_BOTTOM = (150, 200, 245)
SUN = (255, 204, 74)
BACK_HILL = (96, 170, 146)
FRONT_HILL = (34, 110, 98)
EDGE = (30, 70, 130)


def inside_rounded(x, y, margin, radius):
    lo, hi = margin, 1.0 - margin
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def colour_at(x, y, size):
    """The colour of the point (x, y) in 0..1 coordinates, or None outside the tile."""
    margin = 0.5 / size if size <= 24 else 0.04
    radius = 0.2
    if not inside_rounded(x, y, margin, radius):
        return None
    edge = max(1.0 / size, 0.035)
    if not inside_rounded(x, y, margin + edge, max(radius - edge, 0.0)):
        return EDGE
    if (x - 0.30) ** 2 + (y - 1.08) ** 2 <= 0.56 ** 2 and (x - 0.82) ** 2 + (y - 1.18) ** 2 > 0.56 ** 2:
        return BACK_HILL
    if (x - 0.82) ** 2 + (y - 1.18) ** 2 <= 0.56 ** 2:
        return FRONT_HILL
    if (x - 0.68) ** 2 + (y - 0.34) ** 2 <= 0.15 ** 2:
        return SUN
    t = min(max(y, 0.0), 1.0)
    return tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_BOTTOM))


def render(size):
    """Rows top-down of (r, g, b, a) pixels."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                  (py + (sy + 0.5) / SAMPLES) / size, size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        covered += 1
            if covered:
                row.append((r // covered, g // covered, b // covered, round(255 * covered / n)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def dib(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


SIDE_WIDTH, SIDE_HEIGHT = 164, 314  # the installer's welcome and finish pages


def side_colour_at(u, v):
    """The side picture's colour at u across (0..1) and v down, in units of its width."""
    if (u - 0.95) ** 2 + (v - 2.55) ** 2 <= 0.9 ** 2:
        return FRONT_HILL
    if (u - 0.15) ** 2 + (v - 2.4) ** 2 <= 0.85 ** 2:
        return BACK_HILL
    if (u - 0.64) ** 2 + (v - 0.8) ** 2 <= 0.17 ** 2:
        return SUN
    t = min(max(v / (SIDE_HEIGHT / SIDE_WIDTH), 0.0), 1.0)
    return tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_BOTTOM))


def side_bmp():
    n = SAMPLES * SAMPLES
    stride = (SIDE_WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for py in reversed(range(SIDE_HEIGHT)):
        row = bytearray()
        for px in range(SIDE_WIDTH):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = side_colour_at((px + (sx + 0.5) / SAMPLES) / SIDE_WIDTH,
                                       (py + (sy + 0.5) / SAMPLES) / SIDE_WIDTH)
                    for i in range(3):
                        total[i] += c[i]
            row += bytes((total[2] // n, total[1] // n, total[0] // n))
        pixels += row + bytes(stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, SIDE_WIDTH, SIDE_HEIGHT, 1, 24, 0, len(pixels),
                         2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + \
        header + bytes(pixels)


def main():
    resources = Path(__file__).resolve().parent.parent / "resources"
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else resources / "velmora.ico"
    side = Path(sys.argv[2]) if len(sys.argv) > 2 else resources / "installer-side.bmp"
    side.write_bytes(side_bmp())
    print(f"wrote {side}")
    images = [(s, png(render(s)) if s >= 256 else dib(render(s))) for s in SIZES]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, blob in images:
        data += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    data += b"".join(blob for _, blob in images)
    out.write_bytes(data)
    print(f"wrote {out} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
