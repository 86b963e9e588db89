#!/usr/bin/env python3
"""Writes the seeds of the collection database and thumbnail cache targets, in the layouts the
program writes (lines with CR LF; image files of 72 x 54 cells, 24-bit, bottom-up) but only a
few cells wide, and their regression inputs, which are replayed whole but never fuzzed from:
   python3 fuzz/seeds/write_cache_seeds.py
(rewrites their fuzz/seeds/<target>/* and fuzz/regressions/<target>/*)"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = ["C:\\p\\a.jpg", "C:\\p\\b.jpg", "C:\\p\\B.JPG", "C:\\p\\c.jpg", "C:\\p\\a.jpg",
            "C:\\p\\d.jpg", "C:\\p\\\xe9t\xe9.jpg"]


REGRESSIONS = os.path.join(os.path.dirname(HERE), "regressions")


def save(target, name, data, folder=HERE):
    os.makedirs(os.path.join(folder, target), exist_ok=True)
    with open(os.path.join(folder, target, name), "wb") as f:
        f.write(data)


def lines(*items):
    return b"".join(line.encode("latin-1") + b"\r\n" for line in items)


def record(name, folders, pictures):
    return ["*" + name, *folders, ":enddir", *pictures, ":endcol"]


def database_seeds():
    t = "collection_database_fuzz"
    save(t, "default.dat", lines(*record("My Wallpaper Collection", [], [])))
    save(t, "two.dat", lines(*record("My Wallpaper Collection", ["C:\\Pictures\\Beach"],
                                     ["C:\\Pictures\\Beach\\sunset.jpg", "C:\\Pictures\\tree.bmp"]),
                             *record("Holiday", [], [])))
    save(t, "three.dat", lines(*record("Work", ["D:\\b", "D:\\a"], ["D:\\a\\x.png"]),
                               *record("work", [], ["D:\\y.jpg", "D:\\y.jpg"]),
                               *record("Caf\xe9", ["E:\\"], [])))


def cell_rows(cells, columns):
    rows = (cells + columns - 1) // columns
    width, height = columns * 72, rows * 54
    out = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        for x in range(width):
            k = (y // 54) * columns + x // 72
            shade = 0 if k >= cells else 40 * (k + 1) & 0xFF
            out += bytes([shade, (shade + 1) & 0xFF, (shade + 2) & 0xFF])
    return width, height, bytes(out)


def own_image_file(cells, columns):
    width, height, pixels = cell_rows(cells, columns)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + info + pixels


def palette4_image_file(cells, columns):
    """4-bit, uncompressed, one grey per cell."""
    rows = (cells + columns - 1) // columns
    width, height = columns * 72, rows * 54
    palette = b"".join(bytes([40 * i & 0xFF] * 3 + [0]) for i in range(16))
    data = bytearray()
    for y in range(height - 1, -1, -1):
        for c in range(columns):
            k = (y // 54) * columns + c
            grey = k + 1 if k < cells else 0
            data += bytes([grey << 4 | grey] * 36)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    offset = 54 + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


def rle8_image_file(cells, columns):
    """8-bit RLE, one grey per cell: what another writer might lay down."""
    rows = (cells + columns - 1) // columns
    width, height = columns * 72, rows * 54
    palette = b"".join(bytes([40 * i & 0xFF] * 3 + [0]) for i in range(1, 5))
    data = bytearray()
    for y in range(height - 1, -1, -1):
        for c in range(columns):
            k = (y // 54) * columns + c
            data += bytes([72, min(k, 3)])
        data += b"\x00\x00"
    data += b"\x00\x01"
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 4, 0)
    offset = 54 + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data


def cache_seeds():
    names, images = "thumb_names_fuzz", "thumb_images_fuzz"
    save(names, "all.thumb", lines(*PICTURES))
    save(names, "four.thumb", lines("C:\\p\\d.jpg", "C:\\p\\a.jpg", "C:\\p\\gone.jpg",
                                    "C:\\p\\b.jpg"))
    # Lines beyond the 16 cells of the image file, two of them case variants of entries.
    save(names, "beyond_cells.thumb", lines(*["C:\\p\\%d.jpg" % i for i in range(14)],
                                            "C:\\p\\c.jpg", "C:\\p\\d.jpg", "C:\\p\\A.JPG",
                                            "C:\\p\\\xc9T\xc9.JPG"))
    # More lines than the collection's bound: the empty ones go first, each with its cell.
    save(names, "over_bound.thumb", b"C:\\p\\d.jpg\n" + b"\n" * 4110 + b"C:\\p\\a.jpg\n")
    # Equal lines once took time by the square of their number to index: too long to fuzz from.
    save(names, "equal_lines.thumb", b"x\n" * 20000, REGRESSIONS)
    save(images, "one_cell.thumbmp", own_image_file(1, 1))
    save(images, "two_cells.thumbmp", own_image_file(2, 2))
    save(images, "palette4_cells.thumbmp", palette4_image_file(4, 2))
    save(images, "rle8_cells.thumbmp", rle8_image_file(5, 3))


if __name__ == "__main__":
    database_seeds()
    cache_seeds()
