#!/usr/bin/env python3
"""Writes the pictures in art/ as XPM text: the digit strip, the title picture,
the minimise and close glyphs and the application icon.

Run from anywhere: python3 scripts/make-art.py
"""

import os

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art")

BLACK = (0, 0, 0)
TAN = (206, 156, 99)
BROWN = (156, 99, 49)
OLIVE = (99, 99, 49)
LIGHT_GREY = (206, 206, 206)
WHITE = (255, 255, 255)
LIGHT_PINK = (255, 206, 206)
PINK = (206, 156, 156)
ROSE = (206, 99, 99)
RED = (206, 49, 49)
DARK_RED = (156, 49, 49)
MAROON = (99, 49, 49)
DEEP_MAROON = (49, 0, 0)
GREY = (128, 128, 128)
SILVER = (192, 192, 192)
LIME = (0, 255, 0)
GREEN = (0, 128, 0)
NONE = None  # transparent

# One 8 x 12 seven-segment cell: segment letter per pixel, upper case marks the
# slanted edge pixels where two segments meet, "." is always black.
CELL = [
    "fAaaaaAb",
    "ffAaaAbb",
    "ff....bb",
    "ff....bb",
    "ff....bb",
    "fFggggBb",
    "eEggggCc",
    "ee....cc",
    "ee....cc",
    "ee....cc",
    "eeDddDcc",
    "eDddddDc",
]

LIT = {
    0: "abcdef",
    1: "bc",
    2: "abdeg",
    3: "abcdg",
    4: "bcfg",
    5: "acdfg",
    6: "acdefg",
    7: "abc",
    8: "abcdefg",
    9: "abcdfg",
    10: "",
}


def cell_pixels(lit, body_on, body_off, edge_on, edge_off, extra_edges=()):
    """Colours one cell; extra_edges lists (row, col) edge pixels lit regardless."""
    rows = []
    for r, line in enumerate(CELL):
        row = []
        for c, ch in enumerate(line):
            if ch == ".":
                row.append(BLACK)
            elif ch.islower():
                row.append(body_on if ch in lit else body_off)
            else:
                on = ch.lower() in lit or (r, c) in extra_edges
                row.append(edge_on if on else edge_off)
        rows.append(row)
    return rows


def three_tips(n):
    # The 3 keeps the f/e tips lit: they are the left end of its middle bar.
    return ((5, 1), (6, 1)) if n == 3 else ()


def digit_strip():
    w, h = 98, 12
    img = [[BLACK] * w for _ in range(h)]
    for n in range(11):
        cell = cell_pixels(LIT[n], (0, 255, 156), (0, 99, 49), (0, 156, 99), BLACK, three_tips(n))
        for r in range(12):
            for c in range(8):
                img[r][9 * n + c] = cell[r][c]
    return img


# --- title lettering ---------------------------------------------------------
# Each letter is a union of shapes in a continuous frame (x right, y down, one
# unit per pixel), sampled 8 x 8 per pixel; the coverage picks a colour from a
# white-to-maroon ramp so slanted and round edges come out soft.


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def stroke(x0, y0, x1, y1, half):
    """A straight pen stroke between two points, 2 * half thick."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= half * half

    return inside


def rounded_ring(x0, y0, x1, y1, r, t):
    """A rectangle outline t thick whose outer corners are rounded with radius r."""

    def in_round(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    hole = rect(x0 + t, y0 + t, x1 - t, y1 - t)
    return lambda x, y: in_round(x, y) and not hole(x, y)


def letter_t():
    return 6, [rect(0, 0, 6, 2), rect(2, 2, 4, 8)]


def letter_a():
    # A rounded-top A reads better than a pointed one at eight pixels high.
    return 6, [
        rounded_ring(0, 0, 6, 12, 2.0, 2),  # the lower half is cut off by the cell
        rect(0, 4, 6, 5.5),  # bar
    ]


def letter_m():
    return 7, [
        rect(0, 0, 2, 8),
        rect(5, 0, 7, 8),
        stroke(1, 0.5, 3.5, 4.8, 1.0),
        stroke(6, 0.5, 3.5, 4.8, 1.0),
    ]


def letter_z():
    return 6, [
        rect(0, 0, 6, 2),
        rect(0, 6, 6, 8),
        stroke(5.2, 1.5, 0.8, 6.5, 1.05),
    ]


def letter_o():
    return 6, [rounded_ring(0, 0, 6, 8, 2.0, 2)]


# Brightness ramp of the lettering, from full coverage down to a faint fringe.
RAMP = [
    (0.94, WHITE),
    (0.80, LIGHT_PINK),
    (0.66, PINK),
    (0.52, ROSE),
    (0.40, RED),
    (0.28, DARK_RED),
    (0.17, MAROON),
    (0.07, DEEP_MAROON),
]


def ramp_colour(cover):
    for limit, colour in RAMP:
        if cover >= limit:
            return colour
    return BLACK


def title_picture():
    w, h = 90, 10
    img = [[BLACK] * w for _ in range(h)]
    for c0, c1 in ((1, 14), (54, 88)):
        for c in range(c0, c1 + 1):
            img[2][c] = TAN
            img[3][c] = LIGHT_GREY
            img[6][c] = BROWN
            img[7][c] = TAN
        img[2][c0] = img[2][c1] = BROWN
        img[7][c0] = img[7][c1] = OLIVE

    x = 17  # T A M Z O: 6+6+7+6+6 columns and four gaps fill columns 17 to 51
    sub = 8
    for make in (letter_t, letter_a, letter_m, letter_z, letter_o):
        width, shapes = make()
        for py in range(8):
            for px in range(width):
                hits = 0
                for sy in range(sub):
                    for sx in range(sub):
                        fx = px + (sx + 0.5) / sub
                        fy = py + (sy + 0.5) / sub
                        if any(s(fx, fy) for s in shapes):
                            hits += 1
                img[1 + py][x + px] = ramp_colour(hits / (sub * sub))
        x += width + 1
    assert x - 1 == 52
    return img


def minimise_glyph():
    img = [[BLACK] * 8 for _ in range(5)]
    img += [[TAN] * 8, [LIGHT_PINK] * 8, [BROWN] * 8]
    return img


def close_glyph():
    key = {"K": BLACK, "T": TAN, "B": BROWN, "P": LIGHT_PINK, "W": WHITE}
    rows = [
        "KTBKKBTK",
        "TPTBBTPT",
        "BTWTTWTB",
        "KBTWWTBK",
        "KBTWWTBK",
        "BTWTTWTB",
        "TPTBBTPT",
        "KTBKKBTK",
    ]
    return [[key[ch] for ch in row] for row in rows]


def icon():
    img = [[NONE] * 32 for _ in range(32)]
    for r in range(4, 28):
        for c in range(32):
            img[r][c] = BLACK
    for c in range(1, 31):
        img[5][c] = SILVER
        img[26][c] = GREY
    for r in range(5, 26):
        img[r][1] = SILVER
    for r in range(6, 27):
        img[r][30] = GREY
    for digit, left in ((1, 3), (2, 12), (3, 21)):
        cell = cell_pixels(LIT[digit], LIME, GREEN, GREY, BLACK, three_tips(digit))
        for r in range(12):
            for c in range(8):
                img[10 + r][left + c] = cell[r][c]
    return img


CHARS = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def write_xpm(name, img):
    colours = []
    for row in img:
        for px in row:
            if px not in colours:
                colours.append(px)
    # Black first so it always takes ".", transparency last.
    first = {c: i for i, c in enumerate(colours)}
    colours.sort(key=lambda c: (c is None, c != BLACK, first[c]))
    code = {c: CHARS[i] for i, c in enumerate(colours)}
    ident = name.replace("-", "_")
    lines = ["/* XPM */", "static const char *const %s_xpm[] = {" % ident]
    lines.append('"%d %d %d 1",' % (len(img[0]), len(img), len(colours)))
    for c in colours:
        value = "None" if c is None else "#%02X%02X%02X" % c
        lines.append('"%s c %s",' % (code[c], value))
    body = ['"%s"' % "".join(code[px] for px in row) for row in img]
    lines.append(",\n".join(body))
    lines.append("};")
    with open(os.path.join(ART, name + ".xpm"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(ART, exist_ok=True)
    write_xpm("digits", digit_strip())
    write_xpm("title", title_picture())
    write_xpm("minimise", minimise_glyph())
    write_xpm("close", close_glyph())
    write_xpm("tamzo", icon())


if __name__ == "__main__":
    main()
