#!/usr/bin/env python3
"""Writes the tiny seed files of the picture-reader fuzz targets that use them:
   python3 fuzz/seeds/write_seeds.py   (rewrites fuzz/seeds/<target>/*)"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def save(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data)


def packbits(row):
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += bytes([257 - run, row[i]])
            i += run
        else:
            out += bytes([0, row[i]])
            i += 1
    return bytes(out)


def psd(mode, depth, channels, w, h, rle=False, palette=b"", merged_alpha=False):
    row_bytes = (w * depth + 7) // 8
    planes = [bytes((c * 40 + y * 7 + x) & 0xFF for y in range(h) for x in range(row_bytes))
              for c in range(channels)]
    out = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, h, w, depth, mode)
    out += struct.pack(">I", len(palette)) + palette + struct.pack(">I", 0)
    out += struct.pack(">IIh", 6, 2, -1) if merged_alpha else struct.pack(">I", 0)
    if not rle:
        return out + struct.pack(">H", 0) + b"".join(planes)
    rows = [packbits(p[y * row_bytes:(y + 1) * row_bytes]) for p in planes for y in range(h)]
    return (out + struct.pack(">H", 1) + b"".join(struct.pack(">H", len(r)) for r in rows)
            + b"".join(rows))


def psd_seeds():
    t = "psd_reader_fuzz"
    save(t, "rgb_raw.psd", psd(3, 8, 3, 4, 3))
    save(t, "rgba_rle.psd", psd(3, 8, 4, 5, 3, rle=True, merged_alpha=True))
    save(t, "grey16_rle.psd", psd(1, 16, 1, 3, 2, rle=True))
    save(t, "indexed.psd", psd(2, 8, 1, 4, 2, palette=bytes(range(256)) * 3))
    save(t, "bitmap.psd", psd(0, 1, 1, 11, 2, rle=True))
    save(t, "cmyk.psd", psd(4, 8, 5, 3, 2, merged_alpha=True))
    save(t, "lab.psd", psd(9, 8, 3, 2, 2))


if __name__ == "__main__":
    psd_seeds()
