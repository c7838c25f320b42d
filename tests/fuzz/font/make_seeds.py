#!/usr/bin/env python3
"""Writes the seed fonts of font_gly_fuzz: small valid ".gly" files."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "seeds", "font_gly_fuzz")


def glyph(a, b, c, top, bottom, u0, v0, u1, v1):
    return struct.pack("<5b3x4f", a, b, c, top, bottom, u0, v0, u1, v1)


def page(face, glyphs, missing=4.0, line=12, average=6, maximum=9):
    out = face.encode().ljust(32, b"\0") + struct.pack("<f3H", missing, line, average, maximum)
    for code in range(256):
        if code in glyphs:
            out += b"\1" + glyphs[code]
        else:
            out += b"\0"
    return out


def font(pages, width, height):
    out = struct.pack("<Bii", len(pages), width, height)
    for p in pages:
        out += p
    return out + bytes(width * height * 2)


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "no_pages.gly": font([], 1, 1),
        "one_page.gly": font([page("Seed", {65: glyph(1, 5, 1, 2, 10, 0, 0, 0.5, 1),
                                            0xE9: glyph(0, 4, 0, 0, 11, 0.5, 0, 1, 1)})], 2, 2),
        "two_pages.gly": font([page("A", {48: glyph(0, 3, 1, 0, 8, 0, 0, 1, 1)}),
                               page("B", {32: glyph(0, 0, 4, 0, 0, 0, 0, 0, 0)})], 1, 2),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
