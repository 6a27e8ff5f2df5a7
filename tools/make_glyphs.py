#!/usr/bin/env python3
"""Builds src/model/glyphs.cpp, the stroke font of board texts, for the codes 32..255.

The ASCII glyphs come from the Hershey simplex Roman font (Debian's hershey-fonts-data,
rowmans.jhf); a few signs come from its maths set (mathlow.jhf). The Windows-1252 letters
and signs above 127 are composed here from those glyphs plus accent strokes, or drawn
here in the font's own grid.

Token encoding of the table: "XXXXXX" pen up, "ZZZZZZ" end, a point as sign and two
digits for x, then for y ("+15+80"), y up. Every glyph starts with a pen-up, its left
edge is x = 0 and its advance is its largest x, so every coordinate must lie in
-99..+99: the script refuses to write a table that does not fit instead of clamping.

Usage: tools/make_glyphs.py [--fonts DIR] [--output FILE]
The output depends only on the font files, so running it twice gives the same bytes.
"""

import argparse
import math
import os
import sys

FIRST_CODE = 32
LAST_CODE = 255

# Hershey simplex capitals run from y = -12 to the baseline y = 9 (y down), 21 units.
HERSHEY_BASELINE = 9
CAP_HEIGHT = 80.0
SY = CAP_HEIGHT / 21.0
# Horizontal scale: the digit 0 (14 units wide) becomes 50 font units. The normal
# style stretches by 1.2, so normal text is a little wider than Hershey drew it,
# which keeps small silkscreen text readable.
SX = 50.0 / 14.0

# Accents. Capitals that carry one are drawn a little lower so that the accent still
# fits under the 99 limit with room for a bold stroke between letter and accent.
ACCENTED_CAP_SQUASH = 0.85
CAP_ACCENT_BAND = (83.0, 98.0)
LOWER_ACCENT_BAND = (66.0, 82.0)
X_HEIGHT = (HERSHEY_BASELINE + 5) * SY  # Hershey x-height is y = -5

LIMIT = 99


class Glyph:
    """Strokes in font units (x right, y up), before the left edge is moved to 0."""

    def __init__(self, strokes=None):
        self.strokes = [list(s) for s in (strokes or []) if s]

    def copy(self):
        return Glyph([list(s) for s in self.strokes])

    def points(self):
        return [p for s in self.strokes for p in s]

    def bounds(self):
        pts = self.points()
        return (min(p[0] for p in pts), min(p[1] for p in pts),
                max(p[0] for p in pts), max(p[1] for p in pts))

    def center_x(self):
        x0, _, x1, _ = self.bounds()
        return (x0 + x1) / 2.0

    def moved(self, dx, dy):
        return Glyph([[(x + dx, y + dy) for x, y in s] for s in self.strokes])

    def scaled(self, fx, fy, ox=0.0, oy=0.0):
        return Glyph([[(ox + (x - ox) * fx, oy + (y - oy) * fy) for x, y in s]
                      for s in self.strokes])

    def turned_half(self, cx, cy):
        return Glyph([[(2 * cx - x, 2 * cy - y) for x, y in s] for s in self.strokes])

    def __add__(self, other):
        return Glyph(self.strokes + other.strokes)


def hershey_point(x, y):
    """A point of the Hershey grid (y down, origin at the glyph centre) in font units."""
    return (x * SX, (HERSHEY_BASELINE - y) * SY)


def H(*strokes):
    """A glyph drawn in the Hershey grid: each stroke a list of (x, y), y down."""
    return Glyph([[hershey_point(x, y) for x, y in s] for s in strokes])


def parse_jhf(path):
    """The glyphs of a .jhf file in file order (ASCII 32..127)."""
    glyphs = []
    with open(path, encoding="ascii") as f:
        lines = [line.rstrip("\r\n") for line in f if line.strip()]
    for number, line in enumerate(lines):
        count = int(line[5:8])
        data = line[8:]
        if len(data) != 2 * count:
            sys.exit(f"{path}: line {number + 1}: {count} pairs announced, {len(data) // 2} found")
        strokes = [[]]
        for i in range(2, len(data), 2):
            pair = data[i:i + 2]
            if pair == " R":
                strokes.append([])
            else:
                strokes[-1].append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
        glyphs.append(H(*strokes))
    return glyphs


def circle(cx, cy, r, n=16, ry=None):
    """A closed ring in font units."""
    ry = r if ry is None else ry
    pts = [(cx + r * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n))
           for i in range(n)]
    return pts + [pts[0]]


def dot(cx, cy, size=1.0):
    """The dot of the Hershey i: a small diamond."""
    dx, dy = SX * size, SY * size
    return [(cx - dx, cy), (cx, cy + dy), (cx + dx, cy), (cx, cy - dy), (cx - dx, cy)]


# --- Accents: each builds the strokes for a centre x and a band (bottom, top). ---

def acute(cx, band):
    b, t = band
    return Glyph([[(cx - 4, b), (cx + 7, t)]])


def grave(cx, band):
    b, t = band
    return Glyph([[(cx + 4, b), (cx - 7, t)]])


def circumflex(cx, band):
    b, t = band
    return Glyph([[(cx - 11, b), (cx, t), (cx + 11, b)]])


def caron(cx, band):
    b, t = band
    return Glyph([[(cx - 11, t), (cx, b), (cx + 11, t)]])


def tilde(cx, band):
    b, t = band
    mid, amp, half = (b + t) / 2.0, (t - b) / 2.0 * 0.75, 13.0
    pts = [(cx + half * u / 4.0, mid + amp * math.sin(math.pi * u / 4.0)) for u in range(-4, 5)]
    return Glyph([pts])


def diaeresis(cx, band):
    b, t = band
    mid = (b + t) / 2.0
    # Smaller than the i's dot: two full dots side by side run together in bold.
    return Glyph([dot(cx - 9, mid, 0.6), dot(cx + 9, mid, 0.6)])


def ring(cx, band):
    b, t = band
    return Glyph([circle(cx, (b + t) / 2.0, (t - b) / 2.0, 12)])


def macron(cx, band):
    b, t = band
    mid = (b + t) / 2.0
    return Glyph([[(cx - 12, mid), (cx + 12, mid)]])


def cedilla(cx):
    # A hook under the letter's foot, opening to the left.
    return Glyph([[(cx, 0), (cx, -6), (cx + 4, -7), (cx + 7, -9.5), (cx + 7, -12.5),
                   (cx + 4, -14.5), (cx - 4, -14.5)]])


ACCENTS = {"acute": acute, "grave": grave, "circumflex": circumflex, "caron": caron,
           "tilde": tilde, "diaeresis": diaeresis, "ring": ring}


class Font:
    def __init__(self, fonts_dir):
        self.roman = parse_jhf(os.path.join(fonts_dir, "rowmans.jhf"))
        self.maths = parse_jhf(os.path.join(fonts_dir, "mathlow.jhf"))
        self.glyphs = {}

    def base(self, ch):
        """The converted glyph of an ASCII character."""
        c = ord(ch) if isinstance(ch, str) else ch
        return self.glyphs[c].copy()

    def accented(self, letter, accent):
        g = self.base(letter)
        if letter.isupper():
            g = g.scaled(1.0, ACCENTED_CAP_SQUASH)
            band = CAP_ACCENT_BAND
        else:
            band = LOWER_ACCENT_BAND
        return g + ACCENTS[accent](g.center_x(), band)


def dotless_i(font):
    # The i without the dot that its first stroke draws.
    g = font.base("i")
    return Glyph(g.strokes[1:])


def fix_ascii(font):
    """Replace the few Hershey glyphs that are not the ASCII sign or that double their lines."""
    g = font.glyphs
    # Hershey puts an arrow at the caret's place.
    g[ord("^")] = H([(-5, -6), (0, -11), (5, -6)])
    # Square brackets and braces of this set are drawn twice, one unit apart.
    g[ord("[")] = H([(0, -16), (-3, -16), (-3, 16), (0, 16)])
    g[ord("]")] = H([(-3, -16), (0, -16), (0, 16), (-3, 16)])
    g[ord("{")] = H([(2, -16), (0, -15), (-1, -13), (-1, -4), (-2, -2), (-4, 0), (-2, 2),
                     (-1, 4), (-1, 13), (0, 15), (2, 16)])
    g[ord("}")] = H([(-2, -16), (0, -15), (1, -13), (1, -4), (2, -2), (4, 0), (2, 2),
                     (1, 4), (1, 13), (0, 15), (-2, 16)])
    g[ord("~")] = tilde_sign()
    # The commercial at of this set is a doubled script form; a plain one reads better.
    g[ord("@")] = H([(5, -2), (4, -4), (2, -5), (0, -5), (-2, -4), (-3, -2), (-3, 1), (-2, 3),
                     (0, 4), (2, 4), (4, 3), (5, 1)],
                    [(5, -5), (5, 2), (6, 4), (8, 4), (9, 2), (9, -1), (8, -5), (6, -8),
                     (3, -10), (-1, -10), (-4, -9), (-7, -6), (-8, -2), (-8, 1), (-7, 5),
                     (-4, 8), (-1, 9), (3, 9), (6, 8)])


def tilde_sign():
    pts = [(u * 2.0, -math.sin(math.pi * u / 4.0) * 2.2) for u in range(-4, 5)]
    return H(pts)


def superscript(g, factor=0.55):
    """The glyph made small with its top at the capital height."""
    s = g.scaled(factor, factor)
    return s.moved(0, CAP_HEIGHT - s.bounds()[3])


def fraction(font, num, den):
    n = font.base(num).scaled(0.5, 0.5)
    n = n.moved(-n.bounds()[0], CAP_HEIGHT - n.bounds()[3])
    d = font.base(den).scaled(0.5, 0.5)
    x = n.bounds()[2] + 6
    slash = Glyph([[(x, -2), (x + 22, 82)]])
    d = d.moved(x + 22 + 4 - d.bounds()[0], -d.bounds()[1])
    return n + slash + d


def double(g, gap):
    return g + g.moved(gap, 0)


def ligature(left, right, overlap):
    """Right glyph set against left, its left edge overlap units before left's right edge."""
    return left + right.moved(left.bounds()[2] - overlap - right.bounds()[0], 0)


def chevrons(direction, count):
    # A guillemet at the middle of the x-height.
    d = 1 if direction > 0 else -1
    g = Glyph()
    for i in range(count):
        x = i * 6.5
        g = g + H([(x - 2.5 * d, -4.5), (x + 2.5 * d, 0), (x - 2.5 * d, 4.5)]).moved(0, -2 * SY)
    return g


def currency_sign():
    # A ring with four ticks on the diagonals.
    cy = -1.5
    ring = [(5 * math.cos(a), cy + 5 * math.sin(a)) for a in
            (2 * math.pi * i / 16 for i in range(17))]
    ticks = [[(5 * math.cos(a), cy + 5 * math.sin(a)), (8 * math.cos(a), cy + 8 * math.sin(a))]
             for a in (math.pi / 4, 3 * math.pi / 4, 5 * math.pi / 4, 7 * math.pi / 4)]
    return H(ring, *ticks)


def compose_cp1252_signs(font):
    g = {}
    B = font.base
    period, comma = B("."), B(",")
    g[128] = B("C") + H([(-10, -3.5), (3, -3.5)], [(-10, 0.5), (2, 0.5)])          # euro
    g[130] = comma                                                                # low quote
    g[131] = H([(7, -11), (6, -12), (4, -12), (2, -11), (1, -8), (0, 12), (-1, 15),
                (-3, 16), (-5, 16), (-6, 15)], [(-3, -5), (5, -5)])              # florin
    g[132] = double(comma, 5 * SX)                                                # low double quote
    g[133] = period + period.moved(7 * SX, 0) + period.moved(14 * SX, 0)          # ellipsis
    g[134] = H([(0, -12), (0, 12)], [(-5, -6), (5, -6)])                          # dagger
    g[135] = H([(0, -12), (0, 12)], [(-5, -6), (5, -6)], [(-5, 5), (5, 5)])       # double dagger
    g[136] = circumflex(0, LOWER_ACCENT_BAND)
    percent = B("%")
    # Per mille: the percent sign with a third ring, narrowed to keep the rings apart.
    g[137] = (percent + Glyph([percent.strokes[2]]).moved(11 * SX, 0)).scaled(0.85, 1.0)
    g[138] = font.accented("S", "caron")
    g[139] = chevrons(-1, 1)
    g[140] = H([(-2, -12), (-4, -11), (-6, -9), (-7, -7), (-8, -4), (-8, 1), (-7, 4),
                (-6, 6), (-4, 8), (-2, 9), (10, 9)],
               [(-2, -12), (10, -12)], [(3, -12), (3, 9)], [(3, -2), (9, -2)])    # OE
    g[142] = font.accented("Z", "caron")
    quote_open, quote_close = B("`"), B("'")
    g[145] = quote_open
    g[146] = quote_close
    g[147] = double(quote_open, 4 * SX)
    g[148] = double(quote_close, 4 * SX)
    mid = X_HEIGHT / 2.0
    g[149] = Glyph([circle(0, mid, 7.0, 12), circle(0, mid, 3.0, 8)])             # bullet
    g[150] = H([(-10, 0), (10, 0)])                                               # en dash
    g[151] = H([(-13, 0), (13, 0)])                                               # em dash
    g[152] = tilde(0, LOWER_ACCENT_BAND)
    t = B("T").scaled(0.4, 0.4)
    m = B("M").scaled(0.4, 0.4)
    tm = t + m.moved(t.bounds()[2] + 4 - m.bounds()[0], 0)
    g[153] = tm.moved(0, CAP_HEIGHT - tm.bounds()[3])                             # trade mark
    g[154] = font.accented("s", "caron")
    g[155] = chevrons(1, 1)
    g[156] = ligature(B("o"), B("e"), 0)                                          # oe
    g[158] = font.accented("z", "caron")
    g[159] = font.accented("Y", "diaeresis")
    return g


def compose_latin1_signs(font):
    g = {}
    B = font.base
    period = B(".")
    mid = X_HEIGHT / 2.0
    g[160] = Glyph()                                                              # no-break space
    bang = B("!")
    g[161] = bang.turned_half(0, (bang.bounds()[1] + bang.bounds()[3]) / 2.0).moved(0, -7 * SY)
    c = B("c")
    cx = c.center_x()
    g[162] = c + Glyph([[(cx, X_HEIGHT + 9), (cx, -10)]])                         # cent
    g[163] = H([(7, -9), (6, -11), (4, -12), (1, -12), (-1, -11), (-2, -9), (-2, 5),
                (-3, 7.5), (-6, 9), (8, 9)], [(-6, -2), (4, -2)])                 # pound
    g[164] = currency_sign()
    g[165] = B("Y") + H([(-6, 1.5), (6, 1.5)], [(-6, 5), (6, 5)])                 # yen
    g[166] = H([(0, -16), (0, -2)], [(0, 2), (0, 16)])                            # broken bar
    g[167] = H([(4, -9), (3, -11), (1, -12), (-1, -12), (-3, -11), (-4, -9), (-3, -7),
                (3, -4), (4, -2), (4, 0), (2, 1.5)],
               [(-2, -4.5), (-4, -3), (-4, -1), (-3, 1), (3, 4), (4, 6), (3, 8), (1, 9),
                (-1, 9), (-3, 8), (-4, 6)])                                       # section
    g[168] = diaeresis(0, LOWER_ACCENT_BAND)
    big = circle(0, 38.0, 37.0, 24)
    small_c = B("c").scaled(0.55, 0.55)
    small_c = small_c.moved(-small_c.center_x(), 38.0 - (small_c.bounds()[1] + small_c.bounds()[3]) / 2)
    g[169] = Glyph([big]) + small_c                                               # copyright
    small_r = B("R").scaled(0.45, 0.45)
    small_r = small_r.moved(-small_r.center_x(),
                            38.0 - (small_r.bounds()[1] + small_r.bounds()[3]) / 2)
    g[174] = Glyph([big]) + small_r                                               # registered
    for code, letter in ((170, "a"), (186, "o")):                                 # ordinals
        s = superscript(B(letter), 0.7)
        x0, y0, x1, _ = s.bounds()
        g[code] = s + Glyph([[(x0, y0 - 8), (x1, y0 - 8)]])
    g[171] = chevrons(-1, 2)
    g[187] = chevrons(1, 2)
    g[172] = H([(-8, 0), (8, 0), (8, 4)])                                         # not
    g[173] = B("-")                                                               # soft hyphen
    g[175] = macron(0, CAP_ACCENT_BAND)
    g[176] = Glyph([circle(0, 71.0, 9.0, 12)])                                    # degree
    g[177] = H([(0, -9), (0, 3)], [(-8, -3), (8, -3)], [(-8, 8), (8, 8)])         # plus-minus
    g[178] = superscript(B("2"))
    g[179] = superscript(B("3"))
    g[185] = superscript(B("1"))
    g[180] = acute(0, LOWER_ACCENT_BAND)
    u = B("u")
    g[181] = Glyph([[u.strokes[0][0], hershey_point(-5, 16)]] + [u.strokes[0][1:]]
                   + u.strokes[1:])                                               # micro
    g[182] = H([(2, -12), (2, 9)], [(6, -12), (6, 9)],
               [(8, -12), (-1, -12), (-3, -11), (-4, -10), (-5, -8), (-5, -6), (-4, -4),
                (-3, -3), (-1, -2), (2, -2)],
               [(2, -10), (0, -10), (-2, -9), (-3, -7), (-2, -5), (0, -4), (2, -4)])  # pilcrow
    g[183] = period.moved(0, mid - (period.bounds()[1] + period.bounds()[3]) / 2)  # middle dot
    g[184] = cedilla(0)
    g[188] = fraction(font, "1", "4")
    g[189] = fraction(font, "1", "2")
    g[190] = fraction(font, "3", "4")
    q = B("?")
    g[191] = q.turned_half(0, (q.bounds()[1] + q.bounds()[3]) / 2.0).moved(0, -7 * SY)
    g[215] = font.maths[ord("#") - FIRST_CODE]                                    # multiply
    g[247] = font.maths[ord("x") - FIRST_CODE]                                    # divide
    return g


def compose_letters(font):
    g = {}
    for code, letter, accent in (
            (192, "A", "grave"), (193, "A", "acute"), (194, "A", "circumflex"),
            (195, "A", "tilde"), (196, "A", "diaeresis"), (197, "A", "ring"),
            (200, "E", "grave"), (201, "E", "acute"), (202, "E", "circumflex"),
            (203, "E", "diaeresis"),
            (204, "I", "grave"), (205, "I", "acute"), (206, "I", "circumflex"),
            (207, "I", "diaeresis"),
            (209, "N", "tilde"),
            (210, "O", "grave"), (211, "O", "acute"), (212, "O", "circumflex"),
            (213, "O", "tilde"), (214, "O", "diaeresis"),
            (217, "U", "grave"), (218, "U", "acute"), (219, "U", "circumflex"),
            (220, "U", "diaeresis"), (221, "Y", "acute"),
            (224, "a", "grave"), (225, "a", "acute"), (226, "a", "circumflex"),
            (227, "a", "tilde"), (228, "a", "diaeresis"), (229, "a", "ring"),
            (232, "e", "grave"), (233, "e", "acute"), (234, "e", "circumflex"),
            (235, "e", "diaeresis"),
            (241, "n", "tilde"),
            (242, "o", "grave"), (243, "o", "acute"), (244, "o", "circumflex"),
            (245, "o", "tilde"), (246, "o", "diaeresis"),
            (249, "u", "grave"), (250, "u", "acute"), (251, "u", "circumflex"),
            (252, "u", "diaeresis"), (253, "y", "acute"), (255, "y", "diaeresis")):
        g[code] = font.accented(letter, accent)
    i = dotless_i(font)
    for code, accent in ((236, "grave"), (237, "acute"), (238, "circumflex"), (239, "diaeresis")):
        g[code] = i + ACCENTS[accent](i.center_x(), LOWER_ACCENT_BAND)
    B = font.base
    g[198] = H([(-9, 9), (1, -12), (11, -12)], [(1, -12), (1, 9), (11, 9)], [(1, -2), (9, -2)],
               [(-5.67, 2), (1, 2)])                                              # AE
    cap_c = B("C")
    g[199] = cap_c + cedilla(cap_c.center_x())
    d = B("D")
    g[208] = d + H([(-10, -1.5), (-3, -1.5)])                                     # eth
    o = B("O")
    x0, y0, x1, y1 = o.bounds()
    g[216] = o + Glyph([[(x0 - 2, y0 - 4), (x1 + 2, y1 + 4)]])                    # O slash
    g[222] = H([(-7, -12), (-7, 9)],
               [(-7, -7), (2, -7), (5, -6), (6, -5), (7, -3), (7, 0), (6, 2), (5, 3), (2, 4),
                (-7, 4)])                                                         # thorn
    g[223] = H([(-6, 9), (-6, -7), (-5, -10), (-3, -12), (0, -12), (2, -11), (3, -9), (3, -7),
                (2, -5), (-1, -3.5), (2, -3), (4, -1.5), (5, 0.5), (5, 3.5), (4, 6.5), (2, 8.5),
                (0, 9)])                                               # sharp s
    g[230] = ligature(B("a"), B("e"), 0.5 * SX)                                   # ae
    c = B("c")
    g[231] = c + cedilla(c.center_x())
    o = B("o")
    g[240] = o + H([(6.5, 1), (6, -4), (4, -8), (1, -11), (-3, -13)], [(-3, -8), (5, -11.5)])  # eth
    x0, y0, x1, y1 = o.bounds()
    g[248] = o + Glyph([[(x0 - 2, y0 - 4), (x1 + 2, y1 + 4)]])                    # o slash
    p = B("p")
    g[254] = Glyph([[hershey_point(-6, -12), p.strokes[0][1]]] + p.strokes[1:])  # thorn
    return g


def build(fonts_dir):
    font = Font(fonts_dir)
    for i, glyph in enumerate(font.roman):
        code = FIRST_CODE + i
        if code <= 126:
            font.glyphs[code] = glyph
    font.glyphs[32] = Glyph()
    fix_ascii(font)
    glyphs = dict(font.glyphs)
    glyphs.update(compose_cp1252_signs(font))
    glyphs.update(compose_latin1_signs(font))
    glyphs.update(compose_letters(font))
    return glyphs


def encode(code, glyph):
    """Tokens of one glyph: left edge moved to 0, points rounded half to even."""
    shift = -glyph.bounds()[0] if glyph.points() else 0.0
    tokens = []
    for stroke in glyph.strokes:
        pts = []
        for x, y in stroke:
            p = (round(x + shift), round(y))
            if not pts or pts[-1] != p:
                pts.append(p)
        if len(pts) < 2:
            sys.exit(f"code {code}: a stroke collapses to one point")
        for x, y in pts:
            if not (-LIMIT <= x <= LIMIT and -LIMIT <= y <= LIMIT):
                sys.exit(f"code {code}: point ({x}, {y}) outside -{LIMIT}..{LIMIT}")
        tokens.append("XXXXXX")
        tokens.extend(f"{x:+03d}{y:+03d}" for x, y in pts)
    if not tokens:
        tokens.append("XXXXXX")
    tokens.append("ZZZZZZ")
    return tokens


def describe(code):
    """A comment label that keeps the generated file ASCII and free of comment breakers."""
    if code == 32:
        return "blank"
    ch = bytes([code]).decode("cp1252", errors="replace")
    if 33 <= code <= 126 and ch not in "\\*":
        return f"'{ch}'"
    return "undefined" if ch == "\ufffd" else f"U+{ord(ch):04X}"


def write_table(glyphs, out_path):
    lines = [
        "// Generated by tools/make_glyphs.py from the Hershey simplex Roman font; do not edit.",
        "//",
        "// The acknowledgements that go with the font data:",
        "// - The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the",
        "//   U. S. National Bureau of Standards.",
        "// - The format of the Font data in this distribution was originally created by",
        "//   James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821",
        "//   (mit-eddie!ci-dandelion!hurt).",
        "#include \"model/font.h\"",
        "",
        "// Codes 32..255; \"\" marks a code without a glyph of its own.",
        "const char* const GlyphTable[GlyphCount] = {",
    ]
    stats = {"min_x": 0, "max_x": 0, "min_y": 0, "max_y": 0, "widest": 0, "widest_x": 0}
    for code in range(FIRST_CODE, LAST_CODE + 1):
        label = f"    /* {code:3d} {describe(code)} */"
        glyph = glyphs.get(code)
        if glyph is None:
            lines.append(f"{label} \"\",")
            continue
        tokens = encode(code, glyph)
        for t in tokens:
            if t not in ("XXXXXX", "ZZZZZZ"):
                x, y = int(t[:3]), int(t[3:])
                stats["min_x"] = min(stats["min_x"], x)
                stats["max_x"] = max(stats["max_x"], x)
                stats["min_y"] = min(stats["min_y"], y)
                stats["max_y"] = max(stats["max_y"], y)
                if x > stats["widest_x"]:
                    stats["widest_x"], stats["widest"] = x, code
        per_line = 12
        chunks = ["".join(tokens[i:i + per_line]) for i in range(0, len(tokens), per_line)]
        lines.append(label)
        for i, chunk in enumerate(chunks):
            end = "," if i == len(chunks) - 1 else ""
            lines.append(f"        \"{chunk}\"{end}")
    lines.append("};")
    text = "\n".join(lines) + "\n"
    with open(out_path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return stats


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default="/usr/share/hershey-fonts")
    parser.add_argument("--output", default=os.path.join(here, "..", "src", "model", "glyphs.cpp"))
    args = parser.parse_args()
    glyphs = build(args.fonts)
    stats = write_table(glyphs, args.output)
    missing = [c for c in range(FIRST_CODE, LAST_CODE + 1) if c not in glyphs]
    print(f"wrote {os.path.normpath(args.output)}: x {stats['min_x']}..{stats['max_x']} "
          f"(widest code {stats['widest']}), y {stats['min_y']}..{stats['max_y']}; "
          f"scale x {SX:.4f}, y {SY:.4f} per Hershey unit; "
          f"no glyph of their own: {', '.join(map(str, missing))}")


if __name__ == "__main__":
    main()
