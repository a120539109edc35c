"""Writes the test skin's two images: a soft black shadow (64 x 64, a nine-grid with corner 30) and a 600 x 80
header gradient. Run once; the PNGs are kept beside the skin."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); straight alpha, 8 bits per channel."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def shadow(x, y, size=64, margin=14, peak=0x60):
    # Distance inwards from the image's outer edge, rounded at the corners; the alpha rises
    # from nothing at the edge to |peak| where the window's content begins.
    dx = min(x + 0.5, size - x - 0.5)
    dy = min(y + 0.5, size - y - 0.5)
    if dx < margin and dy < margin:
        depth = margin - math.hypot(margin - dx, margin - dy)
    else:
        depth = min(dx, dy)
    t = max(0.0, min(1.0, depth / margin))
    return (0, 0, 0, int(peak * t * t))


def header(x, y, width=600):
    t = x / (width - 1)
    return (int(0x10 + 0x20 * t), int(0x50 + 0x60 * t), int(0xC0 - 0x30 * t), 0xFF)


if __name__ == "__main__":
    os.makedirs(os.path.join(HERE, "public", "bk"), exist_ok=True)
    write_png(os.path.join(HERE, "public", "bk", "bk_shadow.png"), 64, 64, shadow)
    write_png(os.path.join(HERE, "public", "bk", "header.png"), 600, 80, header)
