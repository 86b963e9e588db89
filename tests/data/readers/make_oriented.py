#!/usr/bin/env python3
"""Writes the oriented fixtures: one 32 x 16 picture of four coloured quadrants (red, green /
blue, white), stored as it was shot, with an Exif orientation of 1..8 (oriented_N.jpg), and two
TIFFs (8-bit RGB, and grey at 3 R + 6 G + B tenths) that carry the orientation in their own directory. The JPEG is encoded by ImageMagick's
convert at quality 100 without chroma subsampling, so each 8 x 8 block is one colour."""
import struct
import subprocess

W, H = 32, 16
RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)


def pixel(x, y):
    if y < H // 2:
        return RED if x < W // 2 else GREEN
    return BLUE if x < W // 2 else WHITE


def grey_of(r, g, b):
    return (3 * r + 6 * g + b) // 10


def rgb_rows():
    return b"".join(bytes(pixel(x, y)) for y in range(H) for x in range(W))


def exif_app1(orientation):
    ifd = struct.pack(">H", 1) + struct.pack(">HHIHH", 0x0112, 3, 1, orientation, 0)
    tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + ifd + struct.pack(">I", 0)
    body = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body


def base_jpeg():
    ppm = b"P6\n%d %d\n255\n" % (W, H) + rgb_rows()
    return subprocess.run(["convert", "ppm:-", "-strip", "-quality", "100", "-sampling-factor",
                           "1x1", "jpeg:-"], input=ppm, capture_output=True, check=True).stdout


def tiff(orientation, grey):
    samples = 1 if grey else 3
    data = (bytes(grey_of(*pixel(x, y)) for y in range(H) for x in range(W)) if grey
            else rgb_rows())
    entries = [(256, 3, 1, W), (257, 3, 1, H), (258, 3, 1, 8), (259, 3, 1, 1),
               (262, 3, 1, 1 if grey else 2), (273, 4, 1, 0), (274, 3, 1, orientation),
               (277, 3, 1, samples), (278, 3, 1, H), (279, 4, 1, len(data))]
    ifd_at = 8 + len(data)
    out = b"II\x2a\x00" + struct.pack("<I", ifd_at) + data + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = 8
        packed = struct.pack("<H", value) + b"\0\0" if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    return out + struct.pack("<I", 0)


jpeg = base_jpeg()
for n in range(1, 9):
    with open("oriented_%d.jpg" % n, "wb") as f:
        f.write(jpeg[:2] + exif_app1(n) + jpeg[2:])
with open("oriented_6.tif", "wb") as f:
    f.write(tiff(6, False))
with open("oriented_3_grey.tif", "wb") as f:
    f.write(tiff(3, True))
