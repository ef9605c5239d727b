#!/usr/bin/python3
"""red_wave.py BEFORE AFTER: two screen dumps in X's window dump format (xwd -root). Prints where
a red wavy underline came on the screen between them, the underline of a misspelled word: the
middle of its columns and its top row, as "X Y". Prints nothing and ends with status 1 when no
red came (the program's own pictures, red or not, are on both)."""
import struct
import sys


def red_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    # The header: 25 numbers of 32 bits, most significant byte first, then the window's name.
    (header_size, _version, _format, _depth, width, height, _xoffset, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _class, red_mask, green_mask, blue_mask,
     _bits_per_rgb, _entries, ncolors) = struct.unpack(">20I", data[:80])
    if bits_per_pixel not in (24, 32):
        sys.exit("red_wave: %d bits per pixel, only 24 and 32 are read" % bits_per_pixel)
    size = bits_per_pixel // 8
    pixels = data[header_size + 12 * ncolors:]
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    red = set()
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + size * width]
        for x in range(width):
            p = int.from_bytes(row[size * x:size * x + size], order)
            r, g, b = (p & red_mask) >> rs, (p & green_mask) >> gs, (p & blue_mask) >> bs
            # The wave is thin and smoothed: red well above the other two.
            if r - max(g, b) > 60:
                red.add((x, y))
    return red


came = red_pixels(sys.argv[2]) - red_pixels(sys.argv[1])
if not came:
    sys.exit(1)
xs = [x for x, _ in came]
print((min(xs) + max(xs)) // 2, min(y for _, y in came))
