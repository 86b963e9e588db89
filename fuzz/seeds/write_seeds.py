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


def rla_line_channel(values, wide):
    plain = bytes(v >> 8 for v in values) + bytes(v & 0xFF for v in values) if wide else bytes(values)
    coded = bytearray()
    i = 0
    while i < len(plain):
        run = 1
        while i + run < len(plain) and run < 128 and plain[i + run] == plain[i]:
            run += 1
        if run >= 2:
            coded += bytes([run - 1, plain[i]])
            i += run
        else:
            literal = 1
            while i + literal < len(plain) and literal < 128 and plain[i + literal] != plain[i + literal - 1]:
                literal += 1
            coded += bytes([256 - literal]) + plain[i:i + literal]
            i += literal
    return struct.pack(">H", len(coded)) + bytes(coded)


def rla(w, h, colour, matte, bits=8, matte_bits=8):
    header = bytearray(740)
    struct.pack_into(">8h", header, 0, 0, w - 1, 0, h - 1, 0, w - 1, 0, h - 1)
    struct.pack_into(">hhhhhh", header, 16, 0, 1 if bits > 8 else 0, colour, matte, 0, -2)
    struct.pack_into(">hhh", header, 658, bits, 1 if matte_bits > 8 else 0, matte_bits)
    top = (1 << bits) - 1
    lines = []
    for y in range(h):
        line = b""
        for ch in range(colour + matte):
            wide = (bits if ch < colour else matte_bits) > 8
            line += rla_line_channel([(x * 37 + y * 11 + ch * 50) % (top + 1) if x % 3 else 5
                                      for x in range(w)], wide)
        lines.append(line)
    at = 740 + 4 * h
    table = b""
    for line in lines:
        table += struct.pack(">I", at)
        at += len(line)
    return bytes(header) + table + b"".join(lines)


def rla_seeds():
    t = "rla_reader_fuzz"
    save(t, "rgb8.rla", rla(5, 3, 3, 0))
    save(t, "rgba8.rla", rla(7, 2, 3, 1))
    save(t, "rgba16.rpf", rla(4, 2, 3, 1, 16, 16))
    save(t, "grey.rla", rla(6, 2, 1, 0))


def psp_block(major, block_id, content):
    initial = struct.pack("<I", 0) if major == 3 else b""
    return b"~BK\0" + struct.pack("<H", block_id) + initial + struct.pack("<I", len(content)) + content


def psp_fields(major, fields):
    return fields if major == 3 else struct.pack("<I", len(fields) + 4) + fields


def psp_compress(plain, compression):
    if compression == 2:
        return zlib.compress(plain)
    if compression == 1:
        return b"".join(bytes([1, b]) for b in plain)
    return plain


def psp_channel(major, plain, compression, bitmap_type, channel_type):
    data = psp_compress(plain, compression)
    fields = struct.pack("<IIHH", len(data), len(plain), bitmap_type, channel_type)
    return psp_block(major, 5, psp_fields(major, fields) + data)


def psp(major, w, h, depth, compression, composite=False):
    out = b"Paint Shop Pro Image File\n\x1a".ljust(32, b"\0") + struct.pack("<HH", major, 0)
    attributes = struct.pack("<ii8xBHHHIBIiH", w, h, 0, compression, depth, 1, 256, 0, 0, 0, 1)
    if major > 3:
        attributes += struct.pack("<I", 0)
    out += psp_block(major, 0, psp_fields(major, attributes))
    if depth <= 8:
        palette = struct.pack("<I", 8) if major > 3 else b""
        palette += struct.pack("<I", 4) + bytes([0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 9, 9, 9, 0])
        out += psp_block(major, 2, palette)
    row = (w * min(depth, 8) + 7) // 8
    kinds = [(0, 1), (0, 2), (0, 3), (1, 0)] if depth == 24 else [(0, 0)]
    channels = b"".join(psp_channel(major, bytes((x * 5 + k) & 0xFF for x in range(row * h)),
                                    compression, bt, ct) for k, (bt, ct) in enumerate(kinds))
    name = b"\0" * 256 if major == 3 else struct.pack("<H", 1) + b"L"
    info = name + bytes([1]) + b"\0" * 16 + struct.pack("<4i", 0, 0, w, h) + bytes([255, 0, 1])
    info += b"\0" * (2 + 32 + 3 + 2 + 40)
    counts = struct.pack("<HH", 1, len(kinds))
    layer = info + counts if major == 3 else psp_fields(major, info) + psp_fields(major, counts)
    out += psp_block(major, 3, psp_block(major, 4, layer + channels))
    if composite:
        bank = struct.pack("<II", 8, 1)
        bank += psp_block(major, 17, psp_fields(major, struct.pack("<iiHHHIH", w, h, depth,
                                                                   compression, 1, 0, 0)))
        image = psp_fields(major, struct.pack("<HH", 1, len(kinds)))
        image += channels
        bank += psp_block(major, 9, image)
        out += psp_block(major, 16, bank)
    return out


def psp_seeds():
    t = "psp_reader_fuzz"
    save(t, "v3_rgb_rle.psp", psp(3, 4, 2, 24, 1))
    save(t, "v4_palette.psp", psp(4, 5, 2, 8, 0))
    save(t, "v5_rgb_lz77_composite.psp", psp(5, 3, 3, 24, 2, composite=True))
    save(t, "v6_1bit.psp", psp(6, 12, 2, 1, 1))


if __name__ == "__main__":
    psp_seeds()
    psd_seeds()
    rla_seeds()
