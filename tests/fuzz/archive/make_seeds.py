#!/usr/bin/env python3
"""Writes the small seed archives of the archive fuzz targets (run from this folder)."""
import io
import os
import struct
import zipfile
import zlib


def raw_deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def zip_seed(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data, method in entries:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
    return buffer.getvalue()


class Unseekable(io.RawIOBase):
    """A write-only stream that cannot seek, as a pipe: zipfile then writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def streamed_zip_seed(entries):
    out = Unseekable()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = method
            with z.open(info, "w") as f:
                f.write(data)
    return bytes(out.data)


def packed_body(entries):
    """A packed archive without its 4-byte magic (the fuzz target puts it in front)."""
    headers = b""
    blobs = b""
    offset = 8 + sum(15 + len(n) for n, _, _ in entries)
    for name, data, compressed in entries:
        stored = raw_deflate(data) if compressed else data
        headers += struct.pack("<HBIII", len(name), 1 if compressed else 0, len(stored), len(data), offset)
        headers += name
        blobs += stored
        offset += len(stored)
    return struct.pack("<I", len(entries)) + headers + blobs


text = b"sky vorn nebula ion storm " * 4
zips = "seeds/archive_zip_directory_fuzz"
write(zips, "stored_and_deflated.zip", zip_seed([("a.txt", b"hello", zipfile.ZIP_STORED),
                                                 ("graphics/part_00.jpg", text, zipfile.ZIP_DEFLATED)]))
write(zips, "folder_records.zip", zip_seed([("graphics/", b"", zipfile.ZIP_STORED),
                                            ("graphics/x.bin", b"\x00\x01\x02", zipfile.ZIP_STORED)]))
write(zips, "streamed.zip", streamed_zip_seed([("a.txt", b"hello", zipfile.ZIP_STORED),
                                               ("graphics/part_00.jpg", text, zipfile.ZIP_DEFLATED)]))
packed = "seeds/archive_packed_directory_fuzz"
write(packed, "two_entries.bin", packed_body([(b"graphics\\part_11.jpg", text, True), (b"a", b"abc", False)]))
streams = "seeds/archive_stream_fuzz"
deflated = raw_deflate(text)
write(streams, "deflated.bin", bytes([1]) + struct.pack("<I", len(text))[:3] + bytes(range(8)) + deflated)
write(streams, "stored_strings.bin", bytes([0, 0, 0, 0]) + bytes([2, 6, 1, 0, 3, 9, 2, 0]) + b"\x03abc\x00\x05hello")
