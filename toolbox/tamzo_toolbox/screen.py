"""Screenshots and what they show: binary PPM pictures read pixel by pixel, and the
number in the LED cells, read by matching each cell with glyphs composed here from the
seven-segment template (never with a copy of the program's own drawing)."""

from .layout import CELLS, cell_origin


# Segment of each pixel of an 8 x 12 cell; upper case marks a slanted edge pixel of
# that segment, "." is black in every cell.
_TEMPLATE = [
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
_LIT = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg", ""]
UNLIT = 10

_LIT_BODY = (0, 255, 156)
_UNLIT_BODY = (0, 99, 49)
_LIT_EDGE = (0, 156, 99)
_BLACK = (0, 0, 0)


def _glyph(n):
    rows = []
    for y, line in enumerate(_TEMPLATE):
        row = []
        for x, mark in enumerate(line):
            if mark == ".":
                row.append(_BLACK)
            elif mark.islower():
                row.append(_LIT_BODY if mark in _LIT[n] else _UNLIT_BODY)
            else:
                three_tip = n == 3 and x == 1 and y in (5, 6)
                row.append(_LIT_EDGE if mark.lower() in _LIT[n] or three_tip else _BLACK)
        rows.append(tuple(row))
    return tuple(rows)


GLYPHS = [_glyph(n) for n in range(11)]


# --- screenshots -------------------------------------------------------------


class Shot:
    """An RGB screenshot: pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, data, maxval=255):
        self.width = width
        self.height = height
        self._data = data
        self._maxval = maxval
        self._wide = maxval > 255

    @classmethod
    def from_ppm(cls, blob):
        # P6 header: magic, width, height, maxval, separated by whitespace (and comments)
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos : pos + 1].isspace():
                pos += 1
            if blob[pos : pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end : end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        if fields[0] != b"P6":
            raise ValueError("not a binary PPM: %r" % fields[0])
        width, height, maxval = (int(f) for f in fields[1:])
        return cls(width, height, blob[pos + 1 :], maxval)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        if self._wide:
            i = (y * self.width + x) * 6
            d = self._data
            return (d[i], d[i + 2], d[i + 4])
        i = (y * self.width + x) * 3
        return tuple(self._data[i : i + 3])

    def block(self, left, top, width, height):
        return tuple(
            tuple(self.pixel(left + x, top + y) for x in range(width)) for y in range(height)
        )

    def ppm(self):
        """The shot as a binary PPM file."""
        header = b"P6\n%d %d\n%d\n" % (self.width, self.height, self._maxval)
        return header + bytes(self._data)


def read_cells(shot, origin):
    """The glyph index (0-9, UNLIT) shown in each LED cell, None where none matches."""
    ox, oy = origin
    cells = []
    for k in range(CELLS):
        cx, cy = cell_origin(k)
        try:
            seen = shot.block(ox + cx, oy + cy, 8, 12)
        except IndexError:
            return [None] * CELLS
        cells.append(GLYPHS.index(seen) if seen in GLYPHS else None)
    return cells


def cells_to_count(cells):
    """The number a row of cells shows: unlit cells lead, digits follow."""
    if None in cells:
        return None
    digits = [c for c in cells if c != UNLIT]
    if not digits or UNLIT in cells[len(cells) - len(digits) :]:
        return None
    return int("".join(str(d) for d in digits))


def count_shown(shot, origin):
    """The number the strip whose client corner is at `origin` shows, or None when its
    cells show no valid number."""
    return cells_to_count(read_cells(shot, origin))


def ink_box(shot, left, top, width, height, dark=100):
    """Bounding box (x0, y0, x1, y1), inclusive, of the dark pixels (every channel
    below `dark`) within a rectangle of a shot; None when there are none."""
    xs, ys = [], []
    for y in range(top, top + height):
        for x in range(left, left + width):
            if max(shot.pixel(x, y)) < dark:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def crop(shot, left, top, width, height):
    """The rectangle of a shot as a shot of its own."""
    data = bytearray()
    for y in range(top, top + height):
        for x in range(left, left + width):
            data += bytes(shot.pixel(x, y))
    return Shot(width, height, bytes(data))


def shrink(shot, n):
    """(the shot with each n x n block as one pixel, its top-left one; the blocks that
    are not of one colour, as (x, y) in the smaller shot)."""
    width, height = shot.width // n, shot.height // n
    data = bytearray()
    mixed = []
    for y in range(height):
        for x in range(width):
            colour = shot.pixel(x * n, y * n)
            if any(shot.pixel(x * n + i, y * n + j) != colour for j in range(n) for i in range(n)):
                mixed.append((x, y))
            data += bytes(colour)
    return Shot(width, height, bytes(data)), mixed


def colours(shot):
    """The set of colours in a shot."""
    return {shot.pixel(x, y) for y in range(shot.height) for x in range(shot.width)}
