#!/usr/bin/env python3
"""Makes the video test clips with the ffmpeg tool and packs them into clips.vrk.

Frame n shows a colour of PALETTE (n // FRAMES_PER_COLOUR, cycling) over the whole picture but the
bottom band, where 8 blocks give n in binary (white 1, black 0, most significant bit first).
Usage: MakeClips.py OUTPUT_FOLDER PACKER
"""
import os
import random
import subprocess
import sys

PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
FRAMES_PER_COLOUR = 10
FPS = 25


def frame_bytes(n, width, height):
    colour = bytes(PALETTE[(n // FRAMES_PER_COLOUR) % len(PALETTE)])
    band = height // 8
    top = colour * width * (height - band)
    row = bytearray()
    block = width // 8
    for bit in range(8):
        on = (n >> (7 - bit)) & 1
        row += (b"\xff\xff\xff" if on else b"\x00\x00\x00") * (block if bit < 7 else width - 7 * block)
    return top + bytes(row) * band


def encode(path, width, height, frames, codec_args, container_args=()):
    command = ["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
               "-s", f"{width}x{height}", "-r", str(FPS), "-i", "-", *codec_args, *container_args, path]
    process = subprocess.Popen(command, stdin=subprocess.PIPE)
    for n in range(frames):
        process.stdin.write(frame_bytes(n, width, height))
    process.stdin.close()
    if process.wait() != 0:
        sys.exit(f"ffmpeg failed for {path}")


def run(command):
    if subprocess.call(command) != 0:
        sys.exit(f"failed: {' '.join(command)}")


def main():
    out, packer = sys.argv[1], sys.argv[2]
    clips = os.path.join(out, "clips")
    os.makedirs(clips, exist_ok=True)
    mpeg4 = ["-c:v", "mpeg4", "-q:v", "2", "-pix_fmt", "yuv420p"]
    mjpeg = ["-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p"]
    mpeg1 = ["-c:v", "mpeg1video", "-q:v", "2", "-pix_fmt", "yuv420p"]
    encode(os.path.join(clips, "clip640.avi"), 640, 480, 40, mpeg4)
    encode(os.path.join(clips, "clip640.mov"), 640, 480, 40, mjpeg)
    encode(os.path.join(clips, "clip640.mpg"), 640, 480, 40, mpeg1, ["-f", "mpeg"])
    encode(os.path.join(clips, "clip1280.avi"), 1280, 720, 40, mpeg4)
    encode(os.path.join(clips, "clip1280.mov"), 1280, 720, 40, mjpeg)
    # Broken clips.
    with open(os.path.join(clips, "clip640.avi"), "rb") as f:
        avi = f.read()
    with open(os.path.join(clips, "bad_truncated.avi"), "wb") as f:
        f.write(avi[: len(avi) // 3])
    with open(os.path.join(clips, "bad_unknown_codec.avi"), "wb") as f:
        f.write(avi.replace(b"FMP4", b"QZQZ").replace(b"mp4v", b"qzqz"))
    rng = random.Random(7)
    with open(os.path.join(clips, "bad_garbage.mpg"), "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(20000)))
    open(os.path.join(clips, "bad_empty.avi"), "wb").close()
    run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
         "-c:a", "mp2", "-f", "avi", os.path.join(clips, "bad_no_video.avi")])
    encode(os.path.join(clips, "bad_huge.mov"), 8208, 16, 3, mjpeg)
    small = os.path.join(out, "small.mpg")
    encode(small, 320, 240, 10, mpeg1, ["-f", "mpeg"])
    with open(small, "rb") as f:
        first = f.read()
    with open(os.path.join(clips, "clip640.mpg"), "rb") as f:
        second = f.read()
    with open(os.path.join(clips, "bad_size_change.mpg"), "wb") as f:
        f.write(first + second)
    encode(os.path.join(clips, "bad_no_timestamps.mpg"), 320, 240, 10, mpeg1, ["-f", "mpeg1video"])
    # The same AVI once more, left to be deflated by the packer.
    with open(os.path.join(clips, "deflated.avi"), "wb") as f:
        f.write(avi)
    run([packer, "--packed", os.path.join(out, "clips.vrk"), "--store", "clip*", "--store", "bad*", clips])


main()
