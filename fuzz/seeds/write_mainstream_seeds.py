#!/usr/bin/env python3
"""Writes the tiny seed files of the bmp, ico, png, gif, jpeg and tiff reader fuzz targets:
   python3 fuzz/seeds/write_mainstream_seeds.py   (rewrites fuzz/seeds/<target>/*)
Windows bitmaps, icons and PNG are built here; GIF, JPEG and TIFF by ImageMagick's convert."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True
from write_seeds import save  # noqa: E402


def bmp(bits, w, h, pixels, palette=b"", compression=0, header=40, masks=b"", file_header=True):
    if header == 12:
        info = struct.pack("<IHHHH", 12, w, h & 0xFFFF, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header, w, h, 1, bits, compression, len(pixels), 0, 0,
                           len(palette) // (3 if header == 12 else 4), 0)
        info += masks if header == 40 else masks.ljust(header - 40, b"\0")
    info += palette
    if not file_header:
        return info + pixels
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels


def rows(w, h, bits, value):
    stride = (w * bits + 31) // 32 * 4
    return bytes(value(x, y) & 0xFF for y in range(h) for x in range(stride))


def grey_palette(n, entry=4):
    return b"".join(bytes([i * 255 // (n - 1)] * 3) + b"\0" * (entry - 3) for i in range(n))


def bmp_seeds():
    t = "bmp_reader_fuzz"
    save(t, "1bit.bmp", bmp(1, 9, 3, rows(9, 3, 1, lambda x, y: 0xA5 >> y), grey_palette(2)))
    save(t, "4bit.bmp", bmp(4, 5, 2, rows(5, 2, 4, lambda x, y: x * 17 + y), grey_palette(16)))
    save(t, "8bit_topdown.bmp", bmp(8, 3, -2, rows(3, 2, 8, lambda x, y: x + y), grey_palette(4)))
    save(t, "os2.bmp", bmp(8, 3, 2, rows(3, 2, 8, lambda x, y: x), grey_palette(3, 3), header=12))
    save(t, "24bit.bmp", bmp(24, 3, 2, rows(3, 2, 24, lambda x, y: x * 40 + y * 9)))
    save(t, "565.bmp", bmp(16, 2, 2, rows(2, 2, 16, lambda x, y: x * 77 + y), compression=3,
                           masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))
    save(t, "v5_alpha.bmp", bmp(32, 2, 2, rows(2, 2, 32, lambda x, y: x * 50 + y * 3), compression=3,
                                header=124,
                                masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
    rle8 = b"\x03\x01\x01\x02\x00\x00\x00\x03\x03\x02\x01\x00\x00\x02\x01\x00\x02\x02\x00\x01"
    save(t, "rle8.bmp", bmp(8, 4, 3, rle8, grey_palette(4), compression=1))
    save(t, "rle4.bmp", bmp(4, 6, 1, b"\x03\x12\x00\x03\x34\x10\x00\x01", grey_palette(16),
                            compression=2))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def png(w, h, depth, colour, raw_rows, extra=b"", interlace=0):
    """raw_rows: the picture's rows; with interlace, whole bytes per pixel (depth 8 or 16)."""
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace)
    if interlace:
        bpp = len(raw_rows[0]) // w
        passes = []
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, h, dy):
                row = b"".join(raw_rows[y][x * bpp:(x + 1) * bpp] for x in range(x0, w, dx))
                if row:
                    passes.append(row)
        raw_rows = passes
    idat = zlib.compress(b"".join(b"\0" + r for r in raw_rows))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra + png_chunk(b"IDAT", idat)
            + png_chunk(b"IEND", b""))


def png_seeds():
    t = "png_reader_fuzz"
    save(t, "grey1.png", png(9, 2, 1, 0, [b"\xA5\x80", b"\x5A\x00"]))
    save(t, "palette_trns.png", png(3, 1, 2, 3, [b"\x1B"],
                                    png_chunk(b"PLTE", b"\xFF\0\0\0\xFF\0\0\0\xFF\x80\x80\x80")
                                    + png_chunk(b"tRNS", b"\x00\x80")))
    save(t, "rgb8.png", png(2, 2, 8, 2, [bytes(range(6)), bytes(range(6, 12))]))
    save(t, "rgba16_interlaced.png",
         png(3, 3, 16, 6, [bytes((x * 7 + y) & 0xFF for x in range(24)) for y in range(3)],
             interlace=1))


def dib_entry(bits, side):
    pixels = rows(side, side, bits, lambda x, y: x * 31 + y)
    mask = rows(side, side, 1, lambda x, y: 0x0F)
    palette = grey_palette(1 << bits) if bits <= 8 else b""
    return bmp(bits, side, 2 * side, pixels + mask, palette, file_header=False)


def ico(images):
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for image in images:
        head += struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        body += image
    return head + body


def ico_seeds():
    t = "ico_reader_fuzz"
    save(t, "dibs.ico", ico([dib_entry(4, 2), dib_entry(32, 3)]))
    save(t, "png.ico", ico([dib_entry(8, 2), png(2, 2, 8, 6, [bytes(range(8)), bytes(range(8, 16))])]))


def convert_seeds():
    convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")
    if not convert:
        print("convert not found: GIF, JPEG and TIFF seeds left as they are")
        return
    jobs = [
        ("gif_reader_fuzz", "plain.gif", ["-size", "5x4", "gradient:red-blue", "-colors", "4"]),
        ("gif_reader_fuzz", "interlaced.gif", ["-size", "4x9", "gradient:", "-colors", "8",
                                               "-interlace", "GIF"]),
        ("gif_reader_fuzz", "transparent.gif", ["-size", "3x3", "xc:none", "-fill", "red",
                                                "-draw", "point 1,1"]),
        ("jpeg_reader_fuzz", "grey.jpg", ["-size", "8x8", "gradient:", "-colorspace", "Gray",
                                          "-quality", "50"]),
        ("jpeg_reader_fuzz", "progressive.jpg", ["-size", "16x8", "gradient:red-blue",
                                                 "-interlace", "JPEG", "-quality", "60"]),
        ("jpeg_reader_fuzz", "cmyk.jpg", ["-size", "8x8", "gradient:yellow-cyan",
                                          "-colorspace", "CMYK", "-quality", "50"]),
        ("tiff_reader_fuzz", "rgb.tif", ["-size", "4x3", "gradient:red-blue", "-compress", "None"]),
        ("tiff_reader_fuzz", "lzw_palette.tif", ["-size", "5x5", "gradient:", "-colors", "4",
                                                 "-type", "Palette", "-compress", "LZW"]),
        ("tiff_reader_fuzz", "tiled.tif", ["-size", "20x17", "gradient:green-blue", "-define",
                                           "tiff:tile-geometry=16x16", "-compress", "Zip"]),
        ("tiff_reader_fuzz", "fax.tif", ["-size", "16x4", "pattern:checkerboard", "-monochrome",
                                         "-compress", "Group4"]),
        ("tiff_reader_fuzz", "rgba.tif", ["-size", "3x2", "gradient:red-none", "-compress", "None"]),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        for target, name, args in jobs:
            out = os.path.join(tmp, name)
            subprocess.run([convert, *args, "-strip", out], check=True)
            with open(out, "rb") as f:
                save(target, name, f.read())


if __name__ == "__main__":
    bmp_seeds()
    png_seeds()
    ico_seeds()
    convert_seeds()
