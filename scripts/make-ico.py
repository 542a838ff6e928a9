#!/usr/bin/env python3
"""Packs the program's PNG icons into the Windows .ico of trelvy.exe and its installer.

Windows (and Wine) load an icon's small sizes only as BMP-style images: 16, 24, 32 and 48 pixels
go in as 32-bit BGRA bitmaps with an AND mask; only the 256-pixel image is a PNG, with 8 bits
per channel (a 16-bit PNG loads nowhere). The PNGs of packaging/icons, 8 or 16 bits per channel,
are decoded here with the standard library alone.

Run once when the icons change; the .ico is committed, so no build needs an image tool.
Usage: scripts/make-ico.py [output]   (default src/ui/win32/trelvy.ico)
"""
import pathlib
import struct
import sys
import zlib

root = pathlib.Path(__file__).resolve().parent.parent
bitmap_sizes = [16, 24, 32, 48]
png_size = 256
output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "src/ui/win32/trelvy.ico"


def read_rgba(path, size):
    """The image's pixels as rows of (r, g, b, a) bytes, top row first."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path.name} is no PNG")
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        chunks.setdefault(kind, []).append(data[at + 8 : at + 8 + length])
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"][0])
    if (width, height) != (size, size):
        sys.exit(f"{path.name} is {width}x{height}, not {size}x{size}")
    if colour != 6 or depth not in (8, 16) or interlace:
        sys.exit(f"{path.name}: only non-interlaced RGBA with 8 or 16 bits per channel is read")
    step = 4 * depth // 8  # bytes per pixel, which the filters work in
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            elif kind != 0:
                sys.exit(f"{path.name}: unknown filter {kind}")
        previous = line
        if depth == 16:  # each sample to 8 bits, rounded
            line = bytes((((line[i] << 8) | line[i + 1]) * 255 + 32767) // 65535 for i in range(0, stride, 2))
        rows.append(bytes(line))
    return rows


def bitmap_image(rows, size):
    """A BMP-style icon image: the header (twice the height, for the mask), the BGRA pixels and
    the AND mask, both bottom row first, the mask's rows padded to 32 bits."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels, mask = b"", b""
    mask_stride = (size + 31) // 32 * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x : 4 * x + 4]
            pixels += bytes((b, g, r, a))
            if a < 128:  # transparent where a system ignores the alpha
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def png_image(rows, size):
    """An 8-bit RGBA PNG of the rows."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


images = [(size, bitmap_image(read_rgba(root / f"packaging/icons/trelvy-{size}.png", size), size))
          for size in bitmap_sizes]
images.append((png_size, png_image(read_rgba(root / f"packaging/icons/trelvy-{png_size}.png", png_size), png_size)))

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
