#!/usr/bin/env python3
"""Writes the seed files of the image decoder fuzz targets into seeds/<target>/.

PNG, BMP and TGA files are built here byte by byte; the three JPEG files are small outputs of
libjpeg's encoder, kept as hex. Run from anywhere: python3 tests/fuzz/d3dx9/make_seeds.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def pixel(x, y):
    """B, G, R, A of a small test pattern."""
    return ((x * 37 + y * 11) & 0xFF, (y * 53 + 7) & 0xFF, (x * 29 + 100) & 0xFF, (255 - (x + y) * 23) & 0xFF)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, colour_type, bit_depth, rows, plte=None, trns=None):
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    if plte is not None:
        out += png_chunk(b"PLTE", plte)
    if trns is not None:
        out += png_chunk(b"tRNS", trns)
    raw = b"".join(b"\x00" + row for row in rows)
    out += png_chunk(b"IDAT", zlib.compress(raw, 9))
    out += png_chunk(b"IEND", b"")
    return out


def png_seeds():
    w, h = 5, 3
    rgba = [bytes(c for x in range(w) for c in (pixel(x, y)[2], pixel(x, y)[1], pixel(x, y)[0], pixel(x, y)[3]))
            for y in range(h)]
    grey16 = [bytes(v for x in range(w) for v in (pixel(x, y)[1], 0)) for y in range(h)]
    palette = bytes(c for i in range(4) for c in (i * 60, 255 - i * 60, i * 20))
    indices = [bytes((x + y) % 4 for x in range(w)) for y in range(h)]
    return {
        "rgba.png": png(w, h, 6, 8, rgba),
        "grey16.png": png(w, h, 0, 16, grey16),
        "palette_trns.png": png(w, h, 3, 8, indices, palette, bytes([255, 128, 0, 64])),
    }


def bmp(width, height, bit_count, pixel_bytes, compression=0, palette=b"", info_size=40, masks=b""):
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bit_count, compression, len(pixel_bytes),
                       2835, 2835, len(palette) // 4, 0)
    if info_size > 40:
        info += masks.ljust(info_size - 40, b"\x00")
        masks = b""
    offset = 14 + len(info) + len(masks) + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixel_bytes), 0, 0, offset)
    return header + info + masks + palette + pixel_bytes


def padded(row):
    return row + b"\x00" * (-len(row) % 4)


def bmp_seeds():
    w, h = 5, 3
    rgb24 = b"".join(padded(bytes(c for x in range(w) for c in pixel(x, y)[:3])) for y in range(h))
    palette = b"".join(bytes((i * 60, 255 - i * 60, i * 20, 0)) for i in range(4))
    pal8 = b"".join(padded(bytes((x + y) % 4 for x in range(w))) for y in range(h))
    rle8 = b"".join(bytes((3, y % 4, 2, (y + 1) % 4, 0, 0)) for y in range(h)) + b"\x00\x01"
    rle4 = bytes((4, 0x12, 0, 3, 0x30, 0x10, 0, 0, 0, 2, 1, 1, 2, 0x33, 0, 1))
    rgb565 = b"".join(padded(b"".join(struct.pack("<H", ((x * 7) << 11) | ((y * 13) << 5) | x) for x in range(w)))
                      for y in range(h))
    argb32 = b"".join(bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))
    return {
        "rgb24.bmp": bmp(w, h, 24, rgb24),
        "palette8_topdown.bmp": bmp(w, -h, 8, pal8, palette=palette),
        "rle8.bmp": bmp(w, h, 8, rle8, compression=1, palette=palette),
        "rle4.bmp": bmp(w, h, 4, rle4, compression=2, palette=palette),
        "rgb565_bitfields.bmp": bmp(w, h, 16, rgb565, compression=3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x1F)),
        "argb32_v5.bmp": bmp(w, h, 32, argb32, compression=3, info_size=124,
                             masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
    }


def tga(image_type, width, height, bits, data, descriptor=0, colour_map=b"", map_length=0, map_bits=0):
    header = struct.pack("<BBBHHBHHHHBB", 0, 1 if colour_map else 0, image_type, 0, map_length, map_bits, 0, 0,
                         width, height, bits, descriptor)
    return header + colour_map + data


def tga_seeds():
    w, h = 5, 3
    bgra = b"".join(bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))
    rle24 = bytes((0x82, 10, 20, 30, 0x01, 1, 2, 3, 4, 5, 6, 0x89, 200, 100, 50, 0x81, 9, 9, 9))
    grey_rle = bytes((0x84, 50, 0x04, 1, 2, 3, 4, 5, 0x84, 250))
    cmap = b"".join(bytes((i * 60, 255 - i * 60, i * 20)) for i in range(4))
    indices = bytes((x + y) % 4 for y in range(h) for x in range(w))
    return {
        "bgra32_topdown.tga": tga(2, w, h, 32, bgra, descriptor=0x28),
        "rle24.tga": tga(10, w, h, 24, rle24),
        "grey_rle.tga": tga(11, w, h, 8, grey_rle),
        "colour_mapped.tga": tga(1, w, h, 8, indices, colour_map=cmap, map_length=4, map_bits=24),
    }


# Encoded by libjpeg (quality 50, optimised Huffman tables): a 16 x 8 colour baseline file, an 8 x 8
# progressive grey file and a 9 x 7 progressive colour file.
JPEG_HEX = {
    "colour.jpg": (
        "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123"
        "251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb0043011112"
        "121815182f1a1a2f63423842636363636363636363636363636363636363636363636363636363636363636363636363"
        "6363636363636363636363636363ffc00011080008001003012200021101031101ffc400150001010000000000000000"
        "0000000000000001ffc400231000010303020700000000000000000000010003110204223161051321245181a1ffc400"
        "14010100000000000000000000000000000001ffc4001b110100020203000000000000000000000001001121e14161d1"
        "ffda000c03010002110311003f00069b6aa16a4c59d8d3cc7e00cab8d3780623c93b280bf5b798ef78874c621b6f43f3"
        "11eccc84440da5f3bf22e07ad4ffd9"
    ),
    "grey_progressive.jpg": (
        "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123"
        "251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffc2000b080008"
        "000801011100ffc40014000100000000000000000000000000000000ffda00080101000000017fffc400161001010100"
        "000000000000000000000000020301ffda0008010100010502c9889fffc4001610000300000000000000000000000000"
        "00000211ffda0008010100063f02ae7fffc4001810010100030000000000000000000000000111002131ffda00080101"
        "00013f211cf2f00db9ffda0008010100000010ff00ffc4001910010002030000000000000000000000000111210031c1"
        "ffda0008010100013f10d8a2bc50980eb564b9ffd9"
    ),
    "colour_progressive.jpg": (
        "ffd8ffe000104a46494600010100000100010000ffdb004300140e0f120f0d14121012171514181e32211e1c1c1e3d2c"
        "2e243249404c4b47404645505a736250556d5645466488656d777b8182814e608d978c7d96737e817cffdb0043011517"
        "171e1a1e3b21213b7c5346537c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c"
        "7c7c7c7c7c7c7c7c7c7c7c7c7c7cffc20011080007000903012200021101031101ffc400150001010000000000000000"
        "0000000000000002ffc40014010100000000000000000000000000000001ffda000c03010002100310000001401fffc4"
        "0017100003010000000000000000000000000000021113ffda000801010001050290d98fffc400151101010000000000"
        "0000000000000000000011ffda0008010301013f01afffc400161100030000000000000000000000000000000121ffda"
        "0008010201013f0154ffc4001a100002020300000000000000000000000000020112213242ffda0008010100063f02af"
        "2b993553ffc4001810000203000000000000000000000000000110115171ffda0008010100013f218151d0aeffda000c"
        "030100020003000000100fffc400161100030000000000000000000000000000000111ffda0008010301013f10a47fff"
        "c40017110100030000000000000000000000000001004151ffda0008010201013f1076c19fffc4001b10000202030100"
        "0000000000000000000001210011a1b1d1f0ffda0008010100013f10034d278745e06e79cf67ffd9"
    ),
}


def write(target, files):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    write("d3dx9_png_fuzz", png_seeds())
    write("d3dx9_bmp_fuzz", bmp_seeds())
    write("d3dx9_tga_fuzz", tga_seeds())
    write("d3dx9_jpeg_fuzz", {name: bytes.fromhex(h) for name, h in JPEG_HEX.items()})


if __name__ == "__main__":
    main()
