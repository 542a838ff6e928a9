#!/usr/bin/env python3
"""Packs the program's PNG icons into one Windows .ico (PNG entries, Windows Vista and later).

Run once when the icons change; the .ico is committed, so no build needs an image tool.
Usage: scripts/make-ico.py [output]   (default src/win32/trelvy.ico)
"""
import pathlib
import struct
import sys

root = pathlib.Path(__file__).resolve().parent.parent
sizes = [16, 24, 32, 48, 64, 128, 256]
output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "src/win32/trelvy.ico"

images = []
for size in sizes:
    data = (root / f"packaging/icons/trelvy-{size}.png").read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"trelvy-{size}.png is no PNG")
    width, height = struct.unpack(">II", data[16:24])
    if (width, height) != (size, size):
        sys.exit(f"trelvy-{size}.png is {width}x{height}, not {size}x{size}")
    images.append((size, data))

# ICONDIR, then one ICONDIRENTRY per image (0 stands for 256), then the images.
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, data in images:
    side = 0 if size >= 256 else size
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
output.write_bytes(header + entries + b"".join(data for _, data in images))
print(f"{output}: {len(images)} images")
