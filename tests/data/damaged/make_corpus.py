#!/usr/bin/env python3
"""Writes the damaged-file corpus next to this script.

Each file is a small picture broken in one way; expect.txt says whether a
reader must refuse it ("refuse") or may read it as far as it holds together
("survive"). Run again to remake the files; they are committed as made.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
expect = []


def put(name, data, outcome):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    expect.append(f"{name} {outcome}")


def png_chunk(kind, body, crc=None):
    c = zlib.crc32(kind + body) & 0xFFFFFFFF if crc is None else crc
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", c)


def png(w, h, rows=None, colour=6, depth=8, ihdr_crc=None, extra=b""):
    if rows is None:
        bpp = {6: 4, 2: 3, 3: 1, 0: 1}[colour]
        rows = b"".join(b"\0" + bytes((x * 9 + y * 5) & 0xFF for x in range(w * bpp)) for y in range(h))
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr, ihdr_crc) + extra +
            png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b""))


good_png = png(16, 16)
put("png-truncated.png", good_png[: len(good_png) // 2], "refuse")
put("png-bad-header-crc.png", png(16, 16, ihdr_crc=0x12345678), "refuse")
put("png-huge.png", png(100000, 100000, rows=b"\0" * 64), "refuse")
put("png-zero-width.png", png(0, 16, rows=b"\0" * 16), "refuse")
put("png-short-data.png", png(64, 64, rows=b"\0" * 100), "refuse")
# A palette image whose palette has 2 entries while pixels use 200.
pal = png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0]))
put("png-palette-missing-entries.png", png(8, 8, rows=b"".join(b"\0" + bytes([200] * 8) for _ in range(8)),
                                           colour=3, extra=pal), "survive")


def bmp(w, h, bpp, body, compression=0, colours=0, palette=b"", header_size=40):
    info = struct.pack("<IiiHHIIiiII", header_size, w, h, 1, bpp, compression, len(body), 2835, 2835, colours, 0)
    info += b"\0" * (header_size - 40)
    off = 14 + header_size + len(palette)
    return b"BM" + struct.pack("<IHHI", off + len(body), 0, 0, off) + info + palette + body


row24 = lambda w: bytes((x * 3) & 0xFF for x in range(w * 3)) + b"\0" * ((4 - w * 3 % 4) % 4)
good_bmp = bmp(10, 10, 24, b"".join(row24(10) for _ in range(10)))
put("bmp-truncated.bmp", good_bmp[: len(good_bmp) - 40], "refuse")
put("bmp-huge.bmp", bmp(1000000, 1000000, 24, b"\0" * 64), "refuse")
put("bmp-height-min.bmp", bmp(4, -2147483648, 24, b"\0" * 64), "refuse")
put("bmp-bad-depth.bmp", bmp(4, 4, 7, b"\0" * 64), "refuse")
put("bmp-offset-past-end.bmp", good_bmp[:10] + struct.pack("<I", 0x7FFFFFF0) + good_bmp[14:], "refuse")
put("bmp-header-size.bmp", bmp(4, 4, 24, b"\0" * 64)[:14] + struct.pack("<I", 0xFFFFFFF0) + b"\0" * 60, "refuse")
# 8-bit with a palette of 1000 claimed entries (4 present) and indices past it.
put("bmp-palette-overlong.bmp", bmp(4, 4, 8, bytes([250] * 16), colours=1000, palette=b"\x10\x20\x30\0" * 4),
    "survive")
# RLE8 whose runs and deltas run past the picture.
rle = bytes([255, 7, 0, 2, 200, 200, 3, 9, 0, 250, 1, 2, 3]) + bytes([0, 1])
put("bmp-rle-overrun.bmp", bmp(8, 4, 8, rle, compression=1, colours=2, palette=b"\xff\0\0\0\0\xff\0\0"), "survive")
put("bmp-rle-literal-short.bmp", bmp(8, 4, 8, bytes([0, 200, 1, 2]), compression=1, colours=2,
                                     palette=b"\0" * 8), "refuse")


def gif(w, h, fw, fh, lzw, colours=2, interlace=False):
    head = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 | (colours.bit_length() - 2), 0, 0)
    table = bytes(range(3 * colours))
    desc = b"," + struct.pack("<HHHHB", 0, 0, fw, fh, 0x40 if interlace else 0)
    return head + table + desc + lzw + b";"


# Code size 2; clear, a few pixels, end, as sub-blocks.
lzw_ok = bytes([2, 2, 0x4C, 0x01, 0])
put("gif-truncated.gif", gif(4, 4, 4, 4, lzw_ok)[:-6], "refuse")
put("gif-huge-frame.gif", gif(65535, 65535, 65535, 65535, lzw_ok), "refuse")
put("gif-no-image.gif", b"GIF89a" + struct.pack("<HHBBB", 4, 4, 0, 0, 0) + b";", "refuse")
put("gif-short-data.gif", gif(40, 40, 40, 40, lzw_ok), "refuse")
put("gif-bad-lzw.gif", gif(4, 4, 4, 4, bytes([11, 3, 0xFF, 0xFF, 0xFF, 0])), "refuse")


def tiff(w, h, strip_offset, strip_bytes, data, bits=8, spp=3):
    entries = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, bits), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, strip_offset), (277, 3, 1, spp), (278, 4, 1, h), (279, 4, 1, strip_bytes)]
    ifd = struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        ifd += struct.pack("<HHI", tag, typ, count) + (struct.pack("<HH", value, 0) if typ == 3 else
                                                       struct.pack("<I", value))
    ifd += struct.pack("<I", 0)
    return b"II*\0" + struct.pack("<I", 8) + ifd + data


good_tiff_data = bytes(range(48))
header_len = 8 + 2 + 9 * 12 + 4
put("tif-truncated.tif", tiff(4, 4, header_len, 48, good_tiff_data[:10]), "refuse")
put("tif-strip-past-end.tif", tiff(4, 4, 0x7FFFFFF0, 48, good_tiff_data), "refuse")
put("tif-huge.tif", tiff(1000000, 1000000, header_len, 48, good_tiff_data), "refuse")
put("tif-ifd-past-end.tif", b"II*\0" + struct.pack("<I", 0x7FFFFFF0) + b"\0" * 32, "refuse")
put("tif-bad-depth.tif", tiff(4, 4, header_len, 48, good_tiff_data, bits=13), "refuse")


def pcx(w, h, bpl, planes, body, bits=8):
    hdr = struct.pack("<BBBBHHHHHH", 10, 5, 1, bits, 0, 0, w - 1, h - 1, 72, 72) + b"\0" * 48
    hdr += struct.pack("<BBHH", 0, planes, bpl, 1) + b"\0" * 58
    return hdr + body


put("pcx-truncated.pcx", pcx(8, 8, 8, 3, bytes([0xC8, 5]) * 5), "refuse")
put("pcx-huge.pcx", pcx(65535, 65535, 65535, 3, b"\0" * 200), "refuse")
put("pcx-short-lines.pcx", pcx(64, 4, 2, 3, b"\0" * 200), "refuse")
put("pcx-bad-planes.pcx", pcx(8, 8, 8, 7, b"\0" * 800), "refuse")


def psd(w, h, channels, depth, mode, compression, data, mode_data=b"", resources=b""):
    return (b"8BPS" + struct.pack(">H", 1) + b"\0" * 6 + struct.pack(">HIIHH", channels, h, w, depth, mode) +
            struct.pack(">I", len(mode_data)) + mode_data + struct.pack(">I", len(resources)) + resources +
            struct.pack(">I", 0) + struct.pack(">H", compression) + data)


put("psd-truncated.psd", psd(8, 8, 3, 8, 3, 0, b"\0" * 50), "refuse")
put("psd-huge.psd", psd(30000, 30000, 3, 8, 3, 1, b"\0" * 400), "refuse")
put("psd-rle-counts-overlong.psd", psd(4, 2, 3, 8, 3, 1, struct.pack(">6H", *([60000] * 6)) + b"\x03abcd" * 6),
    "refuse")
put("psd-rle-run-overflow.psd", psd(4, 1, 3, 8, 3, 1, struct.pack(">3H", 2, 2, 2) + b"\x81\x07" * 3), "refuse")
put("psd-indexed-no-palette.psd", psd(4, 4, 1, 8, 2, 0, b"\0" * 16), "refuse")
put("psd-resource-overlong.psd", psd(2, 2, 3, 8, 3, 0, b"\0" * 12,
                                     resources=b"8BIM" + struct.pack(">HBBI", 0x3ED, 0, 0, 0x7FFFFFFF)), "survive")


def tga(w, h, image_type, bpp, body, descriptor=0x28, footer=True):
    hdr = struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, w, h, bpp, descriptor)
    tail = b"\0" * 8 + b"TRUEVISION-XFILE.\0" if footer else b""
    return hdr + body + tail


put("tga-truncated.tga", tga(8, 8, 2, 32, b"\x10" * 40), "refuse")
put("tga-rle-truncated.tga", tga(8, 8, 10, 32, bytes([0x87, 1, 2, 3, 4, 0x7F, 1, 2])), "refuse")
put("tga-huge.tga", tga(65535, 65535, 10, 32, b"\xff\0\0\0\0" * 20), "refuse")


def emf_header(l, t, r, b, size_field=108):
    return (struct.pack("<II4i4i", 1, size_field, l, t, r, b, 0, 0, 100, 100) + struct.pack("<I", 0x464D4520) +
            struct.pack("<IIIHHIIIiiii", 0x10000, 0, 3, 1, 0, 0, 0, 0, 1920, 1080, 508, 286) + b"\0" * 20)


put("emf-header-only.emf", emf_header(0, 0, 9, 9)[:60], "refuse")
put("emf-empty-bounds.emf", emf_header(5, 5, 1, 1) + struct.pack("<IIIII", 14, 20, 0, 16, 20), "refuse")
# A StretchDIBits record whose bitmap offsets point outside the record.
rec = struct.pack("<II4i6i", 81, 100, 0, 0, 9, 9, 0, 0, 0, 0, 10, 10) + struct.pack("<IIIIIIii", 80, 40, 0x7FFFFFF0,
                                                                                    300, 0, 0xCC0020, 10, 10)
put("emf-dib-outside.emf", emf_header(0, 0, 9, 9) + rec + b"\0" * 20 + struct.pack("<IIIII", 14, 20, 0, 16, 20),
    "survive")
put("emf-record-size-huge.emf", emf_header(0, 0, 9, 9) + struct.pack("<II", 81, 0x7FFFFFF0) + b"\0" * 40, "survive")

put("empty.png", b"", "refuse")
put("garbage.jpg", bytes((i * 37 + 11) & 0xFF for i in range(300)), "refuse")
put("jpeg-truncated.jpg", b"\xff\xd8\xff\xe0\0\x10JFIF\0\1\1\0\0\1\0\1\0\0\xff\xdb\0\x43\0" + bytes(range(64)) +
    b"\xff\xc0\0\x11\x08\0\x10\0\x10\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", "refuse")
put("jpeg-huge.jpg", b"\xff\xd8\xff\xc0\0\x11\x08\xff\xf0\xff\xf0\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01\xff\xd9",
    "refuse")

with open(os.path.join(HERE, "expect.txt"), "w") as f:
    f.write("\n".join(expect) + "\n")
