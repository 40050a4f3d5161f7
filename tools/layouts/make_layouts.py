#!/usr/bin/env python3
"""Writes the game's 78 board layouts into data/layouts/.

Every level has a figure of its own (peaks, pyramids, rings, spirals, waves,
letters, animals, islands, volcanoes ...), drawn as strokes or rows of cards.
The figure is laid in layers, each layer a copy of the figure nudged or shrunk
so that it covers the one below; within a layer the cards that do not touch
each other lie on top. Later stages take more cards, more layers and so fewer
free cards at the start. A sixth level holds exactly the cards of its decks;
its last three cards (the ones the game moves to the reserve piles) lie apart
from the figure, so moving them uncovers nothing.

The game's own uncovered rule is replayed here to check every level before
it is written; each file names its figure in a "; Figure:" comment line.
tools/layouts/contact_sheet.py draws them all on one picture.

Usage: tools/layouts/make_layouts.py [output folder]
       (TK_LAYOUT_STATS=1 prints each level's cards, free cards and layering)
"""
import math
import os
import sys

CARD_W, CARD_H = 64, 88
TABLE_W = 800
# The pile row starts here: every card lies wholly above it.
PILE_ROW_Y = 458
TABLE_MARGIN = 3
BACKGROUNDS = 6
LEVELS = 78
PILE_CARDS = 3
MIN_FREE = 4
# A sixth level shows at most about a third of its table at the start, and
# enough cards that a deal without a first move is rare.
MAX_SIXTH_FREE_SHARE = 0.35
MIN_SIXTH_FREE = 16
MIN_SIXTH_FREE_MANY_DECKS = 20


def deck_size(level):
    return 52 if level <= 12 else 54


def deck_tier(level):
    return 1 if level <= 30 else (2 if level <= 72 else 3)


def stage_of(level):
    return (level - 1) // 6 + 1


# ---- the uncovered rule, as the game applies it ----

# The game turns degrees into radians with this pi; a corner truncated to whole
# pixels can land one pixel off with any other.
GAME_PI = 3.14159265358979
HALF_DIAGONAL = math.sqrt((CARD_W / 2) ** 2 + (CARD_H / 2) ** 2)
DIAGONAL_ANGLE = math.asin((CARD_H / 2) / HALF_DIAGONAL) * 180 / GAME_PI


def corners(angle, x, y):
    """Top right, bottom right, bottom left, top left of a card at a folded angle."""
    t1 = (angle + DIAGONAL_ANGLE) * 2 * GAME_PI / 360
    t2 = (90 - DIAGONAL_ANGLE + angle) * 2 * GAME_PI / 360
    c1, s1 = int(HALF_DIAGONAL * math.cos(t1)), int(HALF_DIAGONAL * math.sin(t1))
    s2, c2 = int(HALF_DIAGONAL * math.sin(t2)), int(HALF_DIAGONAL * math.cos(t2))
    top_right = (x + c1, y - s1)
    bottom_right = (x + s2, y + abs(c2)) if angle <= 49 else (x + s2, y - abs(c2))
    bottom_left = (x - c1, y + abs(s1)) if angle >= -49 else (x - c1, y - abs(s1))
    top_left = (x - s2, y - c2)
    return [top_right, bottom_right, bottom_left, top_left]


def side(p, q, point):
    (a, b), (c, d), (e, f) = p, q, point
    return 1 if (d - b) * (e - a) < (f - b) * (c - a) else -1


def outlines_cross(first, second):
    for i in range(4):
        a1, a2 = first[i], first[(i + 1) % 4]
        for j in range(4):
            b1, b2 = second[j], second[(j + 1) % 4]
            if side(a1, a2, b1) * side(a1, a2, b2) <= 0 and side(b1, b2, a1) * side(b1, b2, a2) <= 0:
                return True
    return False


def near(first, second):
    """Whether two cards may touch at all (their centres are close enough)."""
    reach = 2 * HALF_DIAGONAL + 2
    return abs(first[0] - second[0]) <= reach and abs(first[1] - second[1]) <= reach


def cards_cross(first, second):
    if not near(first, second):
        return False
    return outlines_cross(corners(first[2], first[0], first[1]), corners(second[2], second[0], second[1]))


def free_flags(cards):
    """Which cards no later card crosses: the ones that start face up."""
    outlines = [corners(a, x, y) for (x, y, a) in cards]
    flags = []
    for i in range(len(cards)):
        covered = any(near(cards[i], cards[j]) and outlines_cross(outlines[i], outlines[j])
                      for j in range(i + 1, len(cards)))
        flags.append(not covered)
    return flags


def layering(cards):
    """The longest chain of cards each lying on the one before."""
    outlines = [corners(a, x, y) for (x, y, a) in cards]
    chain = [1] * len(cards)
    for i in range(len(cards) - 1, -1, -1):
        for j in range(i + 1, len(cards)):
            if chain[j] + 1 > chain[i] and near(cards[i], cards[j]) and outlines_cross(outlines[i], outlines[j]):
                chain[i] = chain[j] + 1
    return max(chain) if chain else 0


# ---- strokes: the lines a figure is drawn with ----

def fold(angle):
    """A card turned half round looks the same: angles fold into -90 .. 90."""
    angle = (angle + 90) % 180 - 90
    return 90 if angle == -90 else angle


class Stroke:
    """A curve t -> (x, y) for t in 0 .. 1, and how its cards turn:
    'up' (upright), 'along' (long side along the curve), 'across' (short side
    along the curve) or a fixed angle in degrees."""

    def __init__(self, point, turn="up", closed=False):
        self.point = point
        self.turn = turn
        self.closed = closed

    def length(self):
        steps = 64
        points = [self.point(i / steps) for i in range(steps + 1)]
        return sum(math.hypot(q[0] - p[0], q[1] - p[1]) for p, q in zip(points, points[1:]))

    def angle_at(self, t):
        if not isinstance(self.turn, str):
            return self.turn
        if self.turn == "up":
            return 0
        e = 1e-3
        p, q = self.point(max(0.0, t - e)), self.point(min(1.0, t + e))
        heading = math.degrees(math.atan2(-(q[1] - p[1]), q[0] - p[0]))
        return heading - 90 if self.turn == "along" else heading

    def sample(self, count):
        if count <= 0:
            return []
        # Open strokes are sampled in the middle of equal parts, so strokes
        # that meet never put two cards at the meeting point.
        ts = [(i + (0 if self.closed else 0.5)) / count for i in range(count)]
        return [self.point(t) + (fold(round(self.angle_at(t))),) for t in ts]


def line(x0, y0, x1, y1, turn="up"):
    return Stroke(lambda t: (x0 + (x1 - x0) * t, y0 + (y1 - y0) * t), turn)


def arc(cx, cy, rx, ry, start, end, turn="across"):
    """Degrees counter-clockwise from the right, as on a map with y downward."""
    def point(t):
        a = math.radians(start + (end - start) * t)
        return (cx + rx * math.cos(a), cy - ry * math.sin(a))
    return Stroke(point, turn, closed=abs(end - start) >= 360)


def ring(cx, cy, rx, ry, turn="across", start=90):
    return arc(cx, cy, rx, ry, start, start + 360, turn)


def polyline(points, turn="up", closed=False):
    points = list(points) + ([points[0]] if closed else [])
    lengths = [math.hypot(q[0] - p[0], q[1] - p[1]) for p, q in zip(points, points[1:])]
    total = sum(lengths)

    def point(t):
        distance = t * total
        for (p, q), length in zip(zip(points, points[1:]), lengths):
            if distance <= length and length > 0:
                f = distance / length
                return (p[0] + (q[0] - p[0]) * f, p[1] + (q[1] - p[1]) * f)
            distance -= length
        return points[-1]
    return Stroke(point, turn, closed)


def wave(x0, x1, y, amplitude, waves, phase=0, turn="along"):
    return Stroke(lambda t: (x0 + (x1 - x0) * t,
                             y - amplitude * math.sin(2 * math.pi * (waves * t) + math.radians(phase))), turn)


def spiral(cx, cy, r0, r1, turns, start=90, turn="across", squash=0.8):
    def point(t):
        a = math.radians(start + 360 * turns * t)
        r = r0 + (r1 - r0) * t
        return (cx + r * math.cos(a), cy - squash * r * math.sin(a))
    return Stroke(point, turn)


def draw(strokes, count):
    """Spreads count cards over the strokes by their lengths."""
    lengths = [s.length() for s in strokes]
    total = sum(lengths)
    shares = [count * length / total for length in lengths]
    counts = [max(1, int(share)) for share in shares]
    while sum(counts) < count:
        best = max(range(len(strokes)), key=lambda i: shares[i] - counts[i])
        counts[best] += 1
    while sum(counts) > count:
        best = max(range(len(strokes)), key=lambda i: counts[i] - shares[i])
        counts[best] -= 1
    cards = []
    for stroke, n in zip(strokes, counts):
        cards += stroke.sample(n)
    return cards


# ---- rows: figures made of rows of cards ----

def row(n, y, cx=400, dx=70, angle=0):
    x0 = cx - dx * (n - 1) / 2
    return [(x0 + i * dx, y, angle) for i in range(n)]


def rows_of(widths, top_y, cx=400, dx=70, dy=40, angle=0):
    cards = []
    for r, n in enumerate(widths):
        cards += row(n, top_y + r * dy, cx, dx, angle)
    return cards


def pyramid(rows, top_y, cx=400, dx=70, dy=40):
    return rows_of(range(1, rows + 1), top_y, cx, dx, dy)


# ---- layers ----

def on_top_last(cards):
    """Orders one layer in tiers: the cards that touch none of the others
    chosen before them go last (they lie on top and start face up), the same
    again for the rest below them, and so on."""
    tiers = []
    while cards:
        top, rest = [], []
        for card in cards:
            (rest if any(cards_cross(card, other) for other in top) else top).append(card)
        tiers.insert(0, top)
        cards = rest
    return [card for tier in tiers for card in tier]


def spaced(cards, count):
    """At most count of the cards, none touching another, spread along them."""
    apart = []
    for card in cards:
        if not any(cards_cross(card, other) for other in apart):
            apart.append(card)
    if len(apart) <= count:
        return apart
    return [apart[i * len(apart) // count] for i in range(count)]


def drawn_together(cards, centre):
    """A figure of few cards drawn smaller, so that neighbours still overlap
    and the outline reads as one line of cards."""
    if len(cards) < 2:
        return cards
    gaps = [min(math.hypot(c[0] - d[0], c[1] - d[1]) for d in cards if d is not c) for c in cards]
    scale = max(MIN_COMPACT_SCALE, min(1.0, COMPACT_SPACING / (sum(gaps) / len(gaps))))
    return [(centre[0] + (x - centre[0]) * scale, centre[1] + (y - centre[1]) * scale, a) for (x, y, a) in cards]


# Neighbouring cards of a compact figure lie about this far apart.
COMPACT_SPACING = 52
# ... but no figure is drawn smaller than this share of its size.
MIN_COMPACT_SCALE = 0.75


def layers(figure, count, depth, nudge=(6, -7), shrink=1.0, turn=0, centre=None, top_count=None, compact=False):
    """depth copies of figure(count), each nudged (and shrunk or turned about
    the centre) from the one below, the lowest first; the top one of
    figure(top_count) when that is given."""
    base = figure(count)
    keep_order = getattr(figure, "keep_order", False)
    if centre is None:
        centre = (sum(c[0] for c in base) / len(base), sum(c[1] for c in base) / len(base))
    if compact and not keep_order:
        base = drawn_together(base, centre)
    cards = []
    for k in range(depth):
        if top_count is not None and k == depth - 1:
            base = spaced(figure(max(count, 2 * top_count)), top_count)
        # The top layer lies where the figure is drawn; the ones below are
        # nudged back, shrunk and turned from it.
        below = depth - 1 - k
        scale = shrink ** below
        a = math.radians(-turn * below)
        layer = []
        for (x, y, angle) in base:
            u, v = (x - centre[0]) * scale, (y - centre[1]) * scale
            u, v = u * math.cos(a) + v * math.sin(a), -u * math.sin(a) + v * math.cos(a)
            layer.append((centre[0] + u - nudge[0] * below, centre[1] + v - nudge[1] * below,
                          fold(round(angle - turn * below))))
        cards += layer if keep_order else on_top_last(layer)
    return cards


def fit_to_table(cards, top=0, bottom=PILE_ROW_Y):
    """Whole pixels, and the figure drawn together about its middle until every
    card lies wholly on the table above the pile row (between top and bottom)."""
    def bounds(points):
        xs = [p[0] for c in points for p in corners(c[2], round(c[0]), round(c[1]))]
        ys = [p[1] for c in points for p in corners(c[2], round(c[0]), round(c[1]))]
        return min(xs), min(ys), max(xs), max(ys)

    area_top, area_bottom = top, bottom
    for _ in range(200):
        left, top, right, bottom = bounds(cards)
        # Centre on the table first.
        shift_x = (TABLE_W / 2) - (left + right) / 2
        shift_y = (area_top + area_bottom) / 2 - (top + bottom) / 2
        if right - left <= TABLE_W - 2 * TABLE_MARGIN and bottom - top <= area_bottom - area_top - 2 * TABLE_MARGIN:
            cards = [(x + shift_x, y + shift_y, a) for (x, y, a) in cards]
            break
        mx = sum(c[0] for c in cards) / len(cards)
        my = sum(c[1] for c in cards) / len(cards)
        fx = 0.97 if right - left > TABLE_W - 2 * TABLE_MARGIN else 1.0
        fy = 0.97 if bottom - top > area_bottom - area_top - 2 * TABLE_MARGIN else 1.0
        cards = [(mx + (x - mx) * fx, my + (y - my) * fy, a) for (x, y, a) in cards]
    return [(int(round(x)), int(round(y)), a) for (x, y, a) in cards]


def in_rows(figure):
    """A figure made of rows keeps its own order: the back rows lie lowest."""
    figure.keep_order = True
    return figure


# ---- the figures ----
# Each takes the number of cards of one layer and answers that layer's cards
# in table pixels (the layout is fitted to the table afterwards).

@in_rows
def peaks(n):
    # Three peaks: each a pyramid of rows, rows filled from the back.
    per = max(3, n // 3)
    cards = []
    for cx in (160, 400, 640):
        widths, left = [], per
        r = 1
        while left > 0:
            widths.append(min(r, left))
            left -= r
            r += 1
        cards += rows_of(widths, 120, cx, 68, 44)
    return cards[:n] if len(cards) >= n else cards


def volcano(n):
    return draw([line(250, 400, 360, 130, "along"), line(440, 130, 550, 400, "along"),
                 arc(400, 130, 40, 14, 180, 360, "across"),
                 line(380, 140, 330, 60, "along"), line(420, 140, 470, 60, "along")], n)


def lagoon(n):
    return draw([ring(400, 220, 280, 150), ring(400, 220, 110, 55)], n)


def kai_lagoon(n):
    """A reef ring open to the sea at the top, an island in the middle."""
    return draw([arc(400, 230, 320, 175, 115, 425), ring(400, 250, 100, 50, "up"), line(400, 200, 400, 120, "along")], n)


def turtle(n):
    return draw([ring(400, 230, 160, 110), ring(400, 230, 70, 45, "up"),
                 line(400, 120, 400, 60), line(270, 150, 200, 90, "along"), line(530, 150, 600, 90, "along"),
                 line(270, 310, 200, 370, "along"), line(530, 310, 600, 370, "along"), line(400, 340, 400, 400)], n)


def palm(n):
    return draw([arc(520, 400, 120, 330, 180, 100, "along"),
                 arc(330, 110, 120, 60, 0, 160, "across"), arc(530, 110, 130, 70, 20, 180, "across"),
                 arc(400, 70, 60, 30, 30, 150, "across")], n)


def arch(n):
    return draw([arc(400, 400, 320, 300, 170, 10, "across")], n)


def wave_figure(n):
    return draw([wave(80, 720, 170, 60, 1.5), wave(80, 720, 320, 60, 1.5, 180)], n)


def spiral_figure(n):
    return draw([spiral(400, 220, 20, 300, 1.6)], n)


def diamond(n):
    return draw([polyline([(400, 40), (700, 220), (400, 410), (100, 220)], "up", closed=True),
                 polyline([(400, 140), (550, 220), (400, 310), (250, 220)], "up", closed=True)], n)


def heart(n):
    def point(t):
        a = 2 * math.pi * t
        x = 16 * math.sin(a) ** 3
        y = 13 * math.cos(a) - 5 * math.cos(2 * a) - 2 * math.cos(3 * a) - math.cos(4 * a)
        return (400 + 17 * x, 200 - 17 * y)
    return draw([Stroke(point, "across", closed=True)], n)


def star(n):
    points = []
    for i in range(10):
        r = 210 if i % 2 == 0 else 90
        a = math.radians(90 + 36 * i)
        points.append((400 + r * math.cos(a), 230 - r * math.sin(a)))
    return draw([polyline(points, "up", closed=True)], n)


def fish(n):
    return draw([arc(360, 220, 230, 130, 30, 330, "across"),
                 line(560, 160, 720, 90), line(560, 280, 720, 350), line(720, 90, 720, 350),
                 line(240, 190, 240, 190)], n)


def crab(n):
    return draw([arc(400, 250, 170, 90, 0, 180, "across"), line(230, 250, 570, 250),
                 arc(170, 130, 70, 60, 300, 60, "across"), arc(630, 130, 70, 60, 120, 240, "across"),
                 line(260, 280, 190, 400, "along"), line(330, 290, 300, 410, "along"),
                 line(540, 280, 610, 400, "along"), line(470, 290, 500, 410, "along")], n)


def butterfly(n):
    return draw([ring(260, 160, 150, 90, "across"), ring(540, 160, 150, 90, "across"),
                 ring(290, 330, 100, 70, "up"), ring(510, 330, 100, 70, "up"), line(400, 80, 400, 400),
                 line(390, 90, 330, 20, "along"), line(410, 90, 470, 20, "along")], n)


def letter_t(n):
    return draw([line(120, 80, 680, 80), line(400, 80, 400, 410)], n)


def letter_k(n):
    return draw([line(220, 50, 220, 410), line(240, 230, 580, 50, "along"), line(260, 220, 580, 410, "along")], n)


def letters_tk(n):
    return draw([line(80, 70, 360, 70), line(220, 70, 220, 410),
                 line(470, 60, 470, 410), line(490, 230, 720, 60, "along"), line(500, 220, 720, 410, "along")], n)


def cross(n):
    return draw([line(100, 60, 700, 400, "along"), line(100, 400, 700, 60, "along")], n)


def plus(n):
    return draw([line(80, 230, 720, 230), line(400, 40, 400, 420)], n)


def sun(n):
    strokes = [ring(400, 230, 110, 90, "up")]
    for i in range(8):
        a = math.radians(22.5 + 45 * i)
        strokes.append(line(400 + 160 * math.cos(a), 230 - 130 * math.sin(a),
                            400 + 300 * math.cos(a), 230 - 200 * math.sin(a), "along"))
    return draw(strokes, n)


def moon(n):
    return draw([arc(400, 230, 220, 200, 60, 300, "across"), arc(470, 230, 150, 150, 80, 280, "across")], n)


def boat(n):
    return draw([polyline([(120, 300), (680, 300), (580, 410), (220, 410)], "up", closed=True),
                 line(400, 290, 400, 50), polyline([(420, 60), (620, 250), (420, 250)], "up")], n)


def hut(n):
    return draw([polyline([(180, 200), (400, 40), (620, 200)], "along"),
                 line(230, 220, 230, 410), line(570, 220, 570, 410), line(230, 410, 570, 410),
                 line(400, 300, 400, 410)], n)


def stairs(n):
    points = []
    for i in range(6):
        points += [(100 + 110 * i, 400 - 65 * i), (100 + 110 * i, 335 - 65 * i)]
    return draw([polyline(points, "up")], n)


def zigzag(n):
    return draw([polyline([(80, 80), (240, 380), (400, 80), (560, 380), (720, 80)], "along")], n)


def chevrons(n):
    return draw([polyline([(120, 60), (400, 200), (680, 60)], "along"),
                 polyline([(120, 240), (400, 380), (680, 240)], "along")], n)


def hourglass(n):
    return draw([polyline([(150, 50), (650, 50), (150, 410), (650, 410)], "up", closed=True)], n)


def towers(n):
    return draw([line(220, 60, 220, 410), line(300, 60, 300, 410), line(500, 60, 500, 410), line(580, 60, 580, 410),
                 line(300, 230, 500, 230)], n)


def bridge(n):
    return draw([line(60, 180, 740, 180), arc(400, 420, 300, 220, 165, 15, "across"),
                 line(160, 200, 160, 410), line(640, 200, 640, 410)], n)


def flower(n):
    strokes = [ring(400, 230, 60, 50, "up")]
    for i in range(6):
        a = math.radians(90 + 60 * i)
        strokes.append(ring(400 + 150 * math.cos(a), 230 - 120 * math.sin(a), 60, 45, "across"))
    return draw(strokes, n)


def tiki(n):
    return draw([polyline([(220, 50), (580, 50), (580, 410), (220, 410)], "up", closed=True),
                 ring(320, 160, 45, 35, "up"), ring(480, 160, 45, 35, "up"), line(300, 320, 500, 320),
                 line(400, 200, 400, 260)], n)


def shell(n):
    return draw([spiral(400, 230, 10, 220, 2.3, start=0, squash=0.85, turn="along")], n)


def coconuts(n):
    return draw([ring(260, 150, 90, 80, "across"), ring(540, 150, 90, 80, "across"),
                 ring(400, 320, 90, 80, "across")], n)


def lava_flow(n):
    return draw([wave(100, 700, 230, 90, 1.0, 0, "along"), line(100, 80, 700, 400, "along")], n)


def comet(n):
    return draw([ring(580, 150, 90, 80, "up"), line(520, 200, 80, 410, "along"), line(560, 240, 200, 420, "along")], n)


def crown(n):
    return draw([polyline([(120, 400), (120, 100), (260, 250), (400, 60), (540, 250), (680, 100), (680, 400)], "up",
                          closed=True)], n)


@in_rows
def checkerboard(n):
    cards = []
    cols = max(2, int(round(math.sqrt(n * 1.6))))
    rows = (n + cols - 1) // cols
    for r in range(rows):
        for c in range(cols):
            if len(cards) < n:
                cards.append((100 + c * 600 / max(1, cols - 1), 60 + r * 350 / max(1, rows - 1), 0))
    return cards


def atoll(n):
    return draw([ring(190, 150, 110, 80), ring(610, 150, 110, 80), ring(400, 320, 130, 80)], n)


def snake(n):
    return draw([wave(80, 660, 230, 130, 1.75, 0, "along"), ring(690, 120, 40, 30, "up")], n)


def whale(n):
    return draw([arc(360, 260, 260, 130, 0, 180, "across"), line(100, 260, 620, 260), line(620, 260, 720, 150),
                 line(620, 260, 740, 320), line(300, 120, 260, 50, "along"), line(300, 120, 340, 50, "along")], n)


def octopus(n):
    strokes = [ring(400, 140, 120, 90, "across")]
    for i in range(6):
        x = 200 + 80 * i
        strokes.append(Stroke(lambda t, x=x: (x + 30 * math.sin(3 * t), 230 + 180 * t), "along"))
    return draw(strokes, n)


def gulls(n):
    return draw([polyline([(100, 150), (220, 210), (340, 150)], "along"), polyline([(460, 110), (580, 170), (700, 110)],
                 "along"), polyline([(280, 320), (400, 380), (520, 320)], "along")], n)


def mountains(n):
    return draw([polyline([(60, 410), (200, 120), (330, 330), (460, 60), (600, 300), (740, 150)], "along")], n)


def waterfall(n):
    return draw([line(180, 50, 180, 410), line(320, 80, 320, 410), line(480, 80, 480, 410), line(620, 50, 620, 410),
                 line(180, 50, 620, 50)], n)


def twin_volcanoes(n):
    return draw([polyline([(60, 410), (200, 120), (340, 410)], "along"),
                 polyline([(460, 410), (600, 120), (740, 410)], "along"), line(200, 110, 200, 40),
                 line(600, 110, 600, 40)], n)


def archipelago(n):
    return draw([ring(150, 120, 80, 50, "up"), ring(420, 90, 100, 50, "up"), ring(660, 160, 80, 60, "up"),
                 ring(250, 330, 110, 60, "up"), ring(560, 350, 110, 50, "up")], n)


def pineapple(n):
    return draw([ring(400, 280, 150, 130, "up"), line(330, 170, 280, 50, "along"), line(400, 160, 400, 40),
                 line(470, 170, 520, 50, "along"), line(280, 280, 520, 280)], n)


def anchor(n):
    return draw([line(400, 50, 400, 400), line(300, 110, 500, 110), arc(400, 270, 220, 140, 190, 350, "across")], n)


def key_figure(n):
    return draw([ring(200, 230, 120, 110, "across"), line(320, 230, 720, 230), line(600, 230, 600, 330),
                 line(690, 230, 690, 330)], n)


def mask(n):
    return draw([arc(400, 180, 300, 170, 200, 340, "across"), arc(400, 180, 300, 80, 20, 160, "across"),
                 ring(280, 200, 60, 40, "up"), ring(520, 200, 60, 40, "up")], n)


def lighthouse(n):
    return draw([polyline([(330, 410), (360, 110), (440, 110), (470, 410)], "up"), line(320, 90, 480, 90),
                 line(380, 60, 420, 60), line(480, 90, 720, 40, "along"), line(320, 90, 80, 40, "along")], n)


def hammock(n):
    return draw([line(110, 70, 110, 410), line(690, 70, 690, 410), arc(400, 120, 290, 230, 180, 360, "across")], n)


def fern(n):
    """A fern frond: a curved stem with leaflets on both sides."""
    stem = arc(620, 430, 460, 380, 178, 92, "along")
    strokes = [stem]
    for i in range(5):
        x, y = stem.point(0.15 + 0.17 * i)
        strokes.append(line(x, y, x + 70 - 10 * i, y - 120 + 10 * i, "along"))
        strokes.append(line(x, y, x + 120 - 15 * i, y + 40, "along"))
    return draw(strokes, n)


def frangipani(n):
    strokes = []
    for i in range(5):
        a = math.radians(90 + 72 * i)
        strokes.append(line(400, 230, 400 + 200 * math.cos(a), 230 - 190 * math.sin(a), "along"))
    return draw(strokes + [ring(400, 230, 70, 60, "up")], n)


def seahorse(n):
    return draw([arc(420, 150, 110, 90, 200, -60, "across"), arc(400, 300, 90, 110, 80, -90, "along"),
                 spiral(380, 390, 10, 70, 0.9, start=0, turn="along", squash=0.6), line(330, 110, 200, 130)], n)


def ray(n):
    return draw([polyline([(400, 60), (720, 220), (400, 320), (80, 220)], "up", closed=True),
                 line(400, 330, 400, 420)], n)


def totem(n):
    return draw([ring(400, 100, 150, 55, "up"), ring(400, 230, 130, 55, "up"), ring(400, 360, 150, 55, "up")], n)


def sea_star(n):
    strokes = []
    for i in range(5):
        a = math.radians(90 + 72 * i)
        strokes.append(arc(400 + 110 * math.cos(a), 230 - 100 * math.sin(a), 90, 80, 72 * i + 40, 72 * i + 140,
                           "across"))
    return draw(strokes + [ring(400, 230, 60, 50)], n)


def kestrune_crater(n):
    """The finale: the island's great volcano in terraces, the crater open at
    its top, lava running down its flanks."""
    return draw([line(230, 50, 330, 50), line(470, 50, 570, 50), line(170, 141, 630, 141), line(100, 232, 700, 232),
                 line(40, 323, 760, 323), line(390, 60, 300, 330, "along"), line(410, 60, 500, 330, "along")], n)


@in_rows
def pyramid_figure(n):
    rows = 1
    while rows * (rows + 1) // 2 < n:
        rows += 1
    cards = pyramid(rows, 60, 400, 70, 44)
    return cards[len(cards) - n:]


def grid_of_islands(n):
    return draw([ring(130 + 180 * c, 110 + 220 * r, 50, 40, "up") for r in range(2) for c in range(4)], n)


# ---- the levels: a figure each, its layers and its card count ----

def normal_cards(level):
    """Cards on a normal level's table: more in every stage."""
    stage, step = stage_of(level), (level - 1) % 6
    if stage <= 5:
        return 18 + 4 * (stage - 1) + 2 * step
    if stage <= 12:
        return 40 + 5 * (stage - 6) + 2 * step
    return 80 + 4 * step


def target_free_share(stage):
    """The share of a normal level's cards that start free: under half in the
    first stage, about a tenth in the last."""
    return 0.46 - 0.03 * (stage - 1)


MAX_DEPTH = 9


def max_normal_depth(stage):
    """Layers a normal level may take: one in the first stage, six in the
    last; the rest of its difficulty comes from denser figures."""
    return [1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6][stage - 1]
MIN_NORMAL_FREE = 5


# (name, figure, layer options) for the 65 normal levels, stage by stage.
NORMAL_FIGURES = [
    ("Three peaks", peaks, {}), ("Lagoon", lagoon, {}), ("Turtle", turtle, {}),
    ("Palm tree", palm, {}), ("Arch", arch, {}),
    ("Waves", wave_figure, {}), ("Pyramid", pyramid_figure, {}), ("Heart", heart, {}),
    ("Star", star, {}), ("Fish", fish, {}),
    ("Diamond", diamond, {"nudge": (7, -6)}), ("Crab", crab, {"nudge": (-6, -7)}), ("Sun", sun, {"shrink": 0.9}),
    ("Letter T", letter_t, {"nudge": (8, 6)}), ("Moon", moon, {"nudge": (-7, -6)}),
    ("Hourglass", hourglass, {"shrink": 0.9}), ("Chevrons", chevrons, {"nudge": (-8, 5)}),
    ("Boat", boat, {"nudge": (7, -6)}), ("Hut", hut, {"nudge": (-6, 7)}), ("Stairs", stairs, {"nudge": (8, -4)}),
    ("Zigzag", zigzag, {"nudge": (6, 8)}), ("Spiral", spiral_figure, {"turn": 6}),
    ("Butterfly", butterfly, {"nudge": (6, 8)}), ("Twin towers", towers, {"nudge": (9, -5)}),
    ("Checkerboard", checkerboard, {"nudge": (9, 9)}),
    ("Flower", flower, {"turn": 8}), ("Tiki", tiki, {"shrink": 0.88}), ("Bridge", bridge, {"nudge": (-7, -7)}),
    ("Coconuts", coconuts, {"nudge": (8, 7)}), ("Lava flow", lava_flow, {"nudge": (-6, -8)}),
    ("Comet", comet, {"nudge": (8, -6)}), ("Crown", crown, {"shrink": 0.9}), ("Octopus", octopus, {"shrink": 0.9}),
    ("Atoll", atoll, {"shrink": 0.85}), ("Snake", snake, {"nudge": (-7, 8)}),
    ("Whale", whale, {"nudge": (7, 7)}), ("Shell", shell, {"turn": -7}), ("Gulls", gulls, {"nudge": (-8, -6)}),
    ("Mountains", mountains, {"nudge": (6, 9)}), ("Archipelago", archipelago, {"shrink": 0.8}),
    ("Twin volcanoes", twin_volcanoes, {"nudge": (-6, -9)}), ("Waterfall", waterfall, {"nudge": (9, 6)}),
    ("Pineapple", pineapple, {"shrink": 0.88}), ("Anchor", anchor, {"nudge": (8, -7)}), ("Key", key_figure, {"nudge": (-7, 8)}),
    ("Mask", mask, {"shrink": 0.9}), ("Lighthouse", lighthouse, {"nudge": (7, 8)}), ("Hammock", hammock, {"nudge": (-8, -7)}),
    ("Fern", fern, {"nudge": (8, 8)}), ("Totem", totem, {"nudge": (9, -6)}),
    ("Seahorse", seahorse, {"nudge": (-6, 9)}), ("Ray", ray, {"shrink": 0.86}), ("Crater lake", lambda n: draw([ring(400, 230, 320, 165, "up"),
     ring(400, 230, 180, 85, "up")], n), {"nudge": (6, 7)}),
    ("Sea star", sea_star, {"turn": -8}), ("Letter K", letter_k, {"nudge": (7, 9)}),
    ("Cross", cross, {"nudge": (-9, 7)}), ("Plus", plus, {"nudge": (7, -8)}), ("Volcano", volcano, {"shrink": 0.9}),
    ("Island chain", grid_of_islands, {"nudge": (-8, 8)}), ("Frangipani", frangipani, {"turn": 9}),
    ("Tavri Kestrune", letters_tk, {"nudge": (7, -7)}), ("Kai lagoon", kai_lagoon, {"turn": 7}),
    ("Great wave", lambda n: draw([wave(60, 740, 200, 150, 1.0, 0, "along"), wave(60, 740, 300, 80, 2.0, 90, "along")], n),
     {"nudge": (8, -8)}),
    ("Fire dancers", lambda n: draw([spiral(250, 230, 20, 170, 1.2), spiral(550, 230, 20, 170, 1.2, start=270)], n),
     {"turn": 6}),
    ("Lava fields", lambda n: draw([wave(60, 740, 110, 50, 2.5, 0, "along"), wave(60, 740, 230, 50, 2.5, 120, "along"),
     wave(60, 740, 350, 50, 2.5, 240, "along")], n), {"nudge": (-8, -8)}),
]


# The three pile cards of a sixth level lie in a band of their own, at the
# top or the bottom of the table; the figure fills the rest.
PILE_BAND = CARD_H + 6
PILE_XS = (250, 400, 550)


def rows_figure(rows):
    """Horizontal rows of cards, given as (y, x from, x to)."""
    return lambda n: draw([line(x0, y, x1, y) for (y, x0, x1) in rows], n)


SIXTH_TARGET_SHARE = 0.3

# (name, figure, layer options, pile band) for the 13 sixth levels.
SIXTH_FIGURES = [
    ("Three terraces", rows_figure([(150, 110, 690), (250, 70, 730), (350, 110, 690)]), {"nudge": (7, 12)}, "top"),
    ("Twin rings", lambda n: draw([ring(225, 210, 165, 125, "up"), ring(575, 210, 165, 125, "up"), line(380, 90, 420, 90),
                                   line(380, 330, 420, 330)], n), {"nudge": (6, 9), "halves": True}, "bottom"),
    ("Sea wall", lambda n: draw([wave(80, 720, 150, 40, 2, 0, "up"), wave(80, 720, 300, 40, 2, 180, "up")], n),
     {"nudge": (3, 20)}, "top"),
    ("Cathedral", lambda n: draw([arc(400, 420, 330, 300, 175, 5, "across"), arc(400, 420, 170, 150, 170, 10, "across"),
                                  line(130, 380, 670, 380)], n), {"nudge": (0, 14)}, "top"),
    ("Honeycomb", lambda n: draw([line(80, 100, 720, 100), line(120, 210, 680, 210), line(80, 320, 720, 320)], n),
     {"nudge": (10, 12)}, "bottom"),
    ("Pyramid of the sun", rows_figure([(70, 300, 500), (160, 210, 590), (250, 120, 680), (340, 40, 760)]),
     {"nudge": (2, -2), "shrink": 0.95}, "top"),
    ("Starfish reef", lambda n: draw([ring(400, 220, 335, 135, "up"), ring(400, 220, 150, 40)], n),
     {"nudge": (2, 3), "shrink": 0.96}, "bottom"),
    ("Rain of stars", lambda n: draw([wave(60, 740, 100, 30, 3, 0, "up"), wave(60, 740, 220, 30, 3, 180, "up"),
                                      wave(60, 740, 340, 30, 3, 0, "up")], n), {"nudge": (5, 8)}, "top"),
    ("Great terraces", rows_figure([(80, 60, 740), (190, 100, 700), (300, 60, 740)]), {"nudge": (6, -8)}, "bottom"),
    ("Eye of the storm", lambda n: draw([ring(400, 215, 340, 130, "up"), line(150, 215, 650, 215),
                                         ring(400, 215, 120, 30, "across")], n), {"nudge": (3, 3), "turn": 2}, "top"),
    ("Stone circle", lambda n: draw([ring(400, 220, 330, 135, "up"), ring(400, 220, 170, 55, "up")], n),
     {"nudge": (5, -7)}, "bottom"),
    ("Temple steps", rows_figure([(80, 250, 550), (200, 130, 670), (320, 40, 760)]),
     {"nudge": (2, -2), "shrink": 0.95}, "top"),
    ("Kestrune crater", kestrune_crater, {"nudge": (3, 0), "shrink": 0.96}, "bottom"),
]


def sixth_figure(level):
    """The name of a sixth level's figure, its cards in layers (without the
    pile cards, fitted beside the pile band) and the band the pile cards lie
    in. The top layer is drawn with fewer cards, spaced so that they start
    free; layers and top cards are chosen for the most free cards up to about
    a third of the table."""
    total = deck_size(level) * deck_tier(level) - PILE_CARDS
    name, figure, options, band = SIXTH_FIGURES[stage_of(level) - 1]
    options = dict(options)
    halves = options.pop("halves", False)
    area = {"top": PILE_BAND} if band == "top" else {"bottom": PILE_ROW_Y - PILE_BAND}
    low, high = (MIN_SIXTH_FREE if total < 100 else MIN_SIXTH_FREE_MANY_DECKS), int(MAX_SIXTH_FREE_SHARE * total)
    best = None
    for depth in range(2, MAX_DEPTH + 1):
        for top_count in range(high, low - 6, -1):
            per_layer = (total - top_count + depth - 2) // (depth - 1)
            top = len(spaced(figure(max(per_layer, 2 * top_count)), top_count))
            per_layer = (total - top + depth - 2) // (depth - 1)
            cards = layers(figure, per_layer, depth, top_count=top_count, **options)
            cards = fit_to_table(cards[:total - top] + cards[len(cards) - top:], **area)
            if halves:
                # The left half's layers first, then the right half's: its free
                # cards lie in the middle of the file, not all at its end.
                cards = [c for c in cards if c[0] < TABLE_W / 2] + [c for c in cards if c[0] >= TABLE_W / 2]
            if len(set(cards)) != len(cards):
                continue
            free = sum(free_flags(cards))
            if low <= free <= high:
                # The most free cards within the window: the fewer deals
                # without a first move.
                if best is None or free > best[0]:
                    best = (free, cards)
                break
    if best is None:
        raise SystemExit("level %d: no depth gives a fair start" % level)
    return name, best[1], band


def normal_level(level):
    """The level's figure, drawn together where it has few cards, in as many
    layers as bring its free share nearest to the stage's."""
    stage = stage_of(level)
    index = (stage - 1) * 5 + (level - 1) % 6
    name, figure, options = NORMAL_FIGURES[index]
    count = normal_cards(level)
    for compact in ((True, False) if stage > 1 else (False,)):
        best = None
        for depth in range(1, max_normal_depth(stage) + 1):
            per_layer = (count + depth - 1) // depth
            cards = fit_to_table(layers(figure, per_layer, depth, compact=compact, **options)[:count])
            if len(set(cards)) != len(cards):
                continue
            free = sum(free_flags(cards))
            if free < MIN_NORMAL_FREE:
                break
            # An easier start than the stage's counts double.
            miss = free / count - target_free_share(stage)
            miss = 2 * miss if miss > 0 else -miss
            if best is None or miss < best[0]:
                best = (miss, cards)
        if best is not None:
            return name, best[1]
    raise SystemExit("level %d: no depth leaves %d cards free" % (level, MIN_NORMAL_FREE))


def sixth_level(level):
    name, cards, band = sixth_figure(level)
    pile_y = PILE_BAND // 2 if band == "top" else PILE_ROW_Y - PILE_BAND // 2
    piles = [(x, pile_y, 0) for x in PILE_XS]
    for pile in piles:
        if any(cards_cross(pile, card) for card in cards):
            raise SystemExit("level %d: the pile card at %s lies on the figure" % (level, pile[:2]))
    return name, cards + piles


def layout_for(level):
    return sixth_level(level) if level % 6 == 0 else normal_level(level)


def check(level, cards):
    """The rules every level keeps: answers the free cards at the start and
    what is wrong."""
    problems = []
    total = deck_size(level) * deck_tier(level)
    if level % 6 == 0 and len(cards) != total or level % 6 and not 0 < len(cards) < total:
        problems.append("%d cards" % len(cards))
    if len(set(cards)) != len(cards):
        problems.append("two cards at one place")
    for (x, y, a) in cards:
        if not all(0 <= cx <= TABLE_W and 0 <= cy <= PILE_ROW_Y for (cx, cy) in corners(a, x, y)):
            problems.append("the card at %d,%d leaves the table" % (x, y))
    flags = free_flags(cards)
    if level % 6 == 0:
        if not all(flags[-PILE_CARDS:]):
            problems.append("a pile card is covered")
        table = len(cards) - PILE_CARDS
        free = sum(flags[:table])
        if not MIN_SIXTH_FREE <= free <= MAX_SIXTH_FREE_SHARE * table:
            problems.append("%d of %d cards free" % (free, table))
    else:
        free = sum(flags)
    if free < MIN_FREE:
        problems.append("only %d cards free" % free)
    return free, problems


def write_layout(folder, level, name, cards):
    stage = stage_of(level)
    background = (stage - 1) % BACKGROUNDS + 1
    lines = [
        "; Board layout of level %d (stage %d). Made by tools/layouts/make_layouts.py." % (level, stage),
        "; Figure: %s" % name,
        "; Header: <images>, five reserved tokens, the title bkgN naming the background, seven reserved tokens.",
        "; Then one line a card: name, four reserved tokens, x, y, angle, one reserved token, value.",
        "<images> 0 0 0 0 0 bkg%d 0 0 0 0 0 0 0" % background,
    ]
    for index, (x, y, angle) in enumerate(cards):
        lines.append("card%d 0 0 0 0 %d %d %d 0 0" % (index + 1, x, y, angle))
    lines.append("stockpile")
    with open(os.path.join(folder, "level%02d.dat" % level), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "data", "layouts")
    verbose = os.environ.get("TK_LAYOUT_STATS")
    os.makedirs(folder, exist_ok=True)
    names = []
    stats = []
    failed = False
    for level in range(1, LEVELS + 1):
        try:
            name, cards = layout_for(level)
        except SystemExit as error:
            print(error, file=sys.stderr)
            failed = True
            continue
        free, problems = check(level, cards)
        names.append(name)
        if verbose:
            stats.append((level, len(cards), free / len(cards), layering(cards)))
        if verbose:
            print("%2d %-20s cards %3d free %3d (%2d%%) layering %d" % (
                level, name, len(cards), free, 100 * free // len(cards), layering(cards)))
        for problem in problems:
            print("level %d: %s" % (level, problem), file=sys.stderr)
        failed = failed or bool(problems)
        write_layout(folder, level, name, cards)
    if verbose:
        for stage in range(1, LEVELS // 6 + 1):
            rows = [s for s in stats if stage_of(s[0]) == stage and s[0] % 6]
            print("stage %2d: cards %.1f free %.3f layering %.1f" % (stage, sum(r[1] for r in rows) / 5,
                  sum(r[2] for r in rows) / 5, sum(r[3] for r in rows) / 5))
    if len(set(names)) < 40 or names.count(names[-1]) != 1:
        print("%d figures; the finale's is used %d times" % (len(set(names)), names.count(names[-1])), file=sys.stderr)
        failed = True
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
