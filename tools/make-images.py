#!/usr/bin/env python3
"""Draws the client's own simple images into assets/images (run again after a change)."""
import math, os, struct, zlib

SIZE = 128
OUT = os.path.join(os.path.dirname(__file__), '..', 'assets', 'images')

def png(path, pixels):
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def rounded(x, y, r=28):
    cx = min(max(x, r), SIZE - 1 - r); cy = min(max(y, r), SIZE - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

# Each glyph: a function of (x, y) in 0..1 that says whether the point is drawn white.
def circle(cx, cy, r): return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r
def rect(x0, y0, x1, y1): return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1
def ring(cx, cy, r, w): return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w
def union(*fs): return lambda x, y: any(f(x, y) for f in fs)

glyphs = {
    'logo': ((0x00, 0x7F, 0x74), union(rect(.22, .30, .78, .40), rect(.30, .40, .38, .72), rect(.46, .40, .54, .72),
                                       rect(.62, .40, .70, .72), rect(.20, .72, .80, .80), circle(.5, .22, .07))),
    'login': ((0x51, 0x32, 0xB8), union(circle(.5, .36, .14), rect(.26, .56, .74, .78))),
    'branch': ((0x25, 0x63, 0xEB), union(rect(.24, .40, .76, .80), rect(.40, .22, .60, .40))),
    'class': ((0xEA, 0x58, 0x0C), union(rect(.20, .26, .80, .66), rect(.46, .66, .54, .80))),
    'course': ((0x0E, 0x74, 0x90), union(rect(.26, .20, .46, .80), rect(.54, .20, .74, .80))),
    'student': ((0x16, 0xA3, 0x4A), union(circle(.5, .34, .14), rect(.30, .54, .70, .80))),
    'teacher': ((0x93, 0x33, 0xEA), union(circle(.40, .34, .12), rect(.24, .52, .56, .80), rect(.60, .26, .80, .56))),
    'delete': ((0xDC, 0x26, 0x26), union(rect(.30, .30, .70, .80), rect(.22, .20, .78, .26))),
    'edit': ((0x25, 0x63, 0xEB), lambda x, y: abs((x - .5) + (y - .5)) < .08 and .2 < x < .8),
    'points': ((0xCA, 0x8A, 0x04), union(circle(.5, .5, .26))),
    'time': ((0x0D, 0x94, 0x88), union(ring(.5, .5, .28, .05), rect(.47, .30, .53, .52), rect(.47, .48, .66, .54))),
    'train': ((0x7C, 0x3A, 0xED), union(rect(.26, .20, .74, .80))),
}
# The hub's cards: branches, teachers, classes, students, courses.
for index, name in enumerate(['branch', 'teacher', 'class', 'student', 'course'], start=1):
    glyphs['menuitem%d' % index] = glyphs[name]

os.makedirs(OUT, exist_ok=True)
for name, (colour, glyph) in glyphs.items():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if not rounded(x, y):
                row.append((0, 0, 0, 0))
            elif glyph(x / SIZE, y / SIZE):
                row.append((255, 255, 255, 255))
            else:
                row.append(colour + (255,))
        rows.append(row)
    png(os.path.join(OUT, name + '.png'), rows)
