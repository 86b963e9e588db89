#!/usr/bin/env python3
"""Writes the tiny seed files of the picture-reader fuzz targets that use them:
   python3 fuzz/seeds/write_seeds.py   (rewrites fuzz/seeds/<target>/*)"""
import os
import shutil
import struct
import subprocess
import tempfile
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


def tga(image_type, depth, pixels, descriptor=0, w=3, h=2, cmap=b"", cmap_bits=0, cmap_first=0):
    entries = len(cmap) // ((cmap_bits + 7) // 8) if cmap else 0
    return (struct.pack("<BBBHHBHHHHBB", 0, 1 if cmap else 0, image_type, cmap_first, entries,
                        cmap_bits, 0, 0, w, h, depth, descriptor) + cmap + pixels)


def tga_seeds():
    t = "tga_reader_fuzz"
    save(t, "rgb24.tga", tga(2, 24, bytes(range(18))))
    save(t, "rgba32_rle_top.tga", tga(10, 32, bytes([0x82, 1, 2, 3, 4, 0x02]) + bytes(12), 0x28))
    save(t, "mapped_rle.tga", tga(9, 8, bytes([0x81, 3, 0x03, 1, 2, 3, 4]), 0x01,
                                  cmap=bytes(range(8)), cmap_bits=16, cmap_first=1))
    save(t, "grey16.tga", tga(3, 16, bytes(range(12)), 0x08))
    save(t, "rgb15_rtl.tga", tga(2, 15, bytes(range(12)), 0x10))


def pcx(bits, planes, w, h, bytes_per_line, data, version=5, tail=b""):
    header = struct.pack("<BBBBHHHHHH48sBBHH", 10, version, 1, bits, 0, 0, w - 1, h - 1, 72, 72,
                         bytes(range(48)), 0, planes, bytes_per_line, 1)
    return header.ljust(128, b"\0") + data + tail


def pcx_seeds():
    t = "pcx_reader_fuzz"
    save(t, "mono.pcx", pcx(1, 1, 9, 2, 2, bytes([0xC2, 0xAA, 0x55, 0x01])))
    save(t, "ega_planes.pcx", pcx(1, 4, 8, 2, 1, bytes([0xC4, 0x0F, 0xC4, 0xF0])))
    save(t, "cga.pcx", pcx(2, 1, 4, 1, 2, bytes([0x1B, 0])))
    save(t, "palette8.pcx", pcx(8, 1, 4, 2, 4, bytes([0xC3, 7, 1, 0xC4, 2, 9]),
                                tail=b"\x0c" + bytes(range(256)) * 3))
    save(t, "rgb24.pcx", pcx(8, 3, 3, 1, 4, bytes([0xC4, 255, 0xC4, 0, 1, 2, 3, 4])))


def sgi(storage, bpc, dimension, w, h, z, body):
    header = struct.pack(">HBBHHHH", 474, storage, bpc, dimension, w, h, z)
    return header.ljust(512, b"\0") + body


def sgi_rle(bpc, w, h, z):
    unit = ">H" if bpc == 2 else ">B"
    rows = [struct.pack(unit, 0x80 | w) + b"".join(struct.pack(unit, (x * 40 + y + c) % 255)
                                                 for x in range(w)) + struct.pack(unit, 0)
            for c in range(z) for y in range(h)]
    at = 512 + 8 * len(rows)
    starts, lengths = b"", b""
    for r in rows:
        starts += struct.pack(">I", at)
        lengths += struct.pack(">I", len(r))
        at += len(r)
    return sgi(1, bpc, 3, w, h, z, starts + lengths + b"".join(rows))


def sgi_seeds():
    t = "sgi_reader_fuzz"
    save(t, "rgb8.sgi", sgi(0, 1, 3, 3, 2, 3, bytes(range(18))))
    save(t, "rgba8_rle.rgba", sgi_rle(1, 4, 2, 4))
    save(t, "grey16_rle.bw", sgi_rle(2, 3, 2, 1))


def pnm_seeds():
    t = "pnm_reader_fuzz"
    save(t, "plain.pbm", b"P1\n# c\n3 2\n0 1 0\n101\n")
    save(t, "raw.pbm", b"P4 9 2\n" + bytes([0xA5, 0x80, 0x5A, 0x00]))
    save(t, "plain.pgm", b"P2 2 2 15 0 15 7 3\n")
    save(t, "raw16.pgm", b"P5 2 1 65535\n" + bytes([0, 1, 0xFF, 0xFE]))
    save(t, "plain.ppm", b"P3 1 2 255 255 0 0 0 0 255\n")
    save(t, "raw.ppm", b"P6 2 1 255\n" + bytes(range(6)))


def autodesk_seeds():
    t = "autodesk_reader_fuzz"
    header = struct.pack("<HHHHHBBI", 0x9119, 4, 2, 0, 0, 8, 0, 8).ljust(32, b"\0")
    save(t, "animator.cel", header + bytes(i % 64 for i in range(768)) + bytes(range(8)))
    pro = struct.pack("<IHHHHHIB", 0, 0x9500, 3, 1, 0, 0, 0, 8).ljust(64, b"\0")
    pro += struct.pack("<IH", 6 + 2 + 768, 0) + bytes(2) + bytes(range(256)) * 3
    pro += struct.pack("<IH", 6 + 3, 1) + bytes([0, 7, 255])
    save(t, "animator_pro.pic", pro)


def halo_seeds():
    t = "halo_cut_reader_fuzz"
    cut = struct.pack("<HHH", 4, 2, 0)
    cut += struct.pack("<H", 7) + bytes([0x03, 1, 2, 3, 0x81, 4, 0])
    cut += struct.pack("<H", 3) + bytes([0x84, 5, 0x80])
    palette = b"AH" + struct.pack("<HHBBHHHHHH", 0xE3, 0, 10, 0, 0, 0, 5, 63, 63, 63) + b"Dr. Halo"
    palette = palette.ljust(40, b"\0") + b"".join(struct.pack("<HHH", i * 10, 63 - i * 10, i)
                                                    for i in range(6))
    save(t, "with_palette.cut", struct.pack("<H", len(cut)) + cut + palette)
    save(t, "alone.cut", cut)


def photocd_seeds():
    t = "photocd_reader_fuzz"
    save(t, "turn1.seed", bytes([1]) + bytes((i * 37) % 256 for i in range(64)))
    save(t, "turn3.seed", bytes([3, 0, 128, 156, 137, 255, 255]))
def tiff(w, h, rgb):
    """An uncompressed little-endian TIFF: RGB, or bilevel with 1 as black."""
    pixels = (bytes((x * 60 + y * 90 + c * 30) & 0xFF for y in range(h) for x in range(w) for c in range(3))
              if rgb else bytes(0xF0 if y % 2 else 0x0F for y in range(h) for _ in range((w + 7) // 8)))
    tags = [(256, 4, w), (257, 4, h), (258, 3, 8 if rgb else 1), (259, 3, 1),
            (262, 3, 2 if rgb else 0), (273, 4, 0), (277, 3, 3 if rgb else 1), (278, 4, h),
            (279, 4, len(pixels))]
    ifd_size = 2 + 12 * len(tags) + 4
    data_at = 8 + ifd_size + (6 if rgb else 0)
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(tags))
    for tag, kind, value in tags:
        if tag == 273:
            value = data_at
        if tag == 258 and rgb:  # three values do not fit: they follow the directory
            out += struct.pack("<HHII", tag, 3, 3, 8 + ifd_size)
        else:
            out += struct.pack("<HHI", tag, kind, 1) + struct.pack("<I" if kind == 4 else "<HH", value, *([] if kind == 4 else [0]))
    out += struct.pack("<I", 0)
    if rgb:
        out += struct.pack("<HHH", 8, 8, 8)
    return out + pixels


def eps(wmf, tiff_bytes):
    ps = b"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 4 2\nshowpage\n"
    wmf_at = 30 + len(ps)
    tiff_at = wmf_at + len(wmf)
    header = bytes([0xC5, 0xD0, 0xD3, 0xC6]) + struct.pack("<6IH", 30, len(ps), wmf_at, len(wmf),
                                                          tiff_at, len(tiff_bytes), 0xFFFF)
    return header + ps + wmf + tiff_bytes


def eps_seeds():
    t = "eps_reader_fuzz"
    save(t, "tiff_preview.eps", eps(b"", tiff(3, 2, True)))
    save(t, "bilevel_preview.eps", eps(b"", tiff(9, 3, False)))
    wmf = struct.pack("<IH4hHIH", 0x9AC6CDD7, 0, 0, 0, 96, 96, 96, 0, 0)
    wmf += struct.pack("<HHHIHIH", 1, 9, 0x300, 12, 0, 3, 0) + struct.pack("<IH", 3, 0)
    save(t, "metafile_preview.eps", eps(wmf, b""))
    save(t, "text_preview.eps", b"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 2\n"
         b"%%BeginPreview: 10 2 2 2\n%C0409f\n%0f12ab\n%%EndPreview\nshowpage\n")


def fax_seeds():
    t = "fax_reader_fuzz"
    save(t, "bilevel.fax", tiff(17, 4, False))
    convert = "/usr/bin/convert"
    if not shutil.which(convert):
        print("ImageMagick's convert is missing: CCITT fax seeds not written")
        return
    with tempfile.TemporaryDirectory() as d:
        for name, compression in (("group3.fax", "Fax"), ("group4.fax", "Group4")):
            out = os.path.join(d, "out.tif")
            subprocess.run([convert, "-size", "24x6", "pattern:checkerboard", "-monochrome",
                            "-compress", compression, out], check=True)
            with open(out, "rb") as f:
                save(t, name, f.read())


if __name__ == "__main__":
    eps_seeds()
    fax_seeds()
    psp_seeds()
    psd_seeds()
    rla_seeds()
    tga_seeds()
    pcx_seeds()
    sgi_seeds()
    pnm_seeds()
    autodesk_seeds()
    halo_seeds()
    photocd_seeds()
