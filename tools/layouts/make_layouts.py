#!/usr/bin/env python3
"""Writes the game's 78 board layouts into data/layouts/.

Each level is built from a few geometric figures (rows, pyramids, peaks,
diamonds, walls, arches, fans of rotated cards, rings), stacked in layers:
later cards lie above earlier ones. Layouts grow in size and layering
through the 13 stages; every sixth level holds exactly the cards of its decks.

Usage: tools/layouts/make_layouts.py [output folder]
"""
import math
import os
import sys

CARD_W, CARD_H = 64, 88
# Card centres stay inside the table and above the pile row.
MIN_X, MAX_X = CARD_W // 2 + 4, 800 - CARD_W // 2 - 4
MIN_Y, MAX_Y = 60, 410
BACKGROUNDS = 6


def deck_size(level):
    return 52 if level <= 12 else 54


def deck_tier(level):
    return 1 if level <= 30 else (2 if level <= 72 else 3)


# ---- figures: each answers a list of (x, y, angle) ----

def row(n, y, cx=400, dx=None, angle=0):
    dx = dx or CARD_W + 6
    x0 = cx - dx * (n - 1) / 2
    return [(x0 + i * dx, y, angle) for i in range(n)]


def pyramid(rows, top_y, cx=400, dx=None, dy=34):
    dx = dx or CARD_W + 4
    cards = []
    for r in range(rows):
        cards += row(r + 1, top_y + r * dy, cx, dx)
    return cards


def inverted_pyramid(rows, top_y, cx=400, dx=None, dy=34):
    dx = dx or CARD_W + 4
    cards = []
    for r in range(rows):
        cards += row(rows - r, top_y + r * dy, cx, dx)
    return cards


def peaks(count, rows, top_y, spacing, dx=None, dy=32):
    cards = []
    centres = [400 + spacing * (i - (count - 1) / 2) for i in range(count)]
    for c in centres:
        cards += pyramid(rows, top_y, c, dx, dy)
    return cards


def diamond(half, top_y, cx=400, dx=None, dy=30):
    dx = dx or CARD_W + 4
    cards = []
    widths = list(range(1, half + 1)) + list(range(half - 1, 0, -1))
    for r, n in enumerate(widths):
        cards += row(n, top_y + r * dy, cx, dx)
    return cards


def wall(rows, n, top_y, cx=400, dx=None, dy=40):
    dx = dx or CARD_W + 8
    cards = []
    for r in range(rows):
        shift = dx / 2 if r % 2 else 0
        count = n - (r % 2)
        cards += row(count, top_y + r * dy, cx + shift - (dx / 2 if r % 2 else 0), dx)
    return cards


def arch(n, cx, cy, radius, start=200, end=340):
    cards = []
    for i in range(n):
        t = math.radians(start + (end - start) * i / max(1, n - 1))
        angle = int(round(math.degrees(t) - 270))
        cards.append((cx + radius * math.cos(t), cy + radius * math.sin(t), clamp_angle(angle)))
    return cards


def fan(n, cx, y, spread=60, dx=30):
    cards = []
    for i in range(n):
        f = i / max(1, n - 1) - 0.5
        cards.append((cx + f * dx * (n - 1), y + abs(f) * 30, int(round(f * spread))))
    return cards


def ring(n, cx, cy, rx, ry):
    cards = []
    for i in range(n):
        t = 2 * math.pi * i / n
        angle = int(round(math.degrees(t))) % 180
        if angle > 90:
            angle -= 180
        cards.append((cx + rx * math.cos(t), cy + ry * math.sin(t), clamp_angle(angle)))
    return cards


def slanted_rows(rows, n, top_y, angle, dy=70):
    cards = []
    for r in range(rows):
        a = angle if r % 2 == 0 else -angle
        cards += row(n, top_y + r * dy, 400, CARD_W + 14, a)
    return cards


def clamp_angle(angle):
    return max(-90, min(90, angle))


def layered(base, layers, offset_x=6, offset_y=-5):
    """The same figure several times, each layer nudged, so upper layers cover lower ones."""
    cards = []
    for layer in range(layers):
        cards += [(x + layer * offset_x, y + layer * offset_y, a) for (x, y, a) in base]
    return cards


def fill_exactly(base_figures, total):
    """Stacks figures (cycling through them) until exactly `total` cards lie on the table."""
    cards = []
    layer = 0
    while len(cards) < total:
        figure = base_figures[layer % len(base_figures)]
        dx = (layer % 3 - 1) * 6
        dy = -(layer // len(base_figures)) * 6
        for (x, y, a) in figure:
            if len(cards) == total:
                break
            cards.append((x + dx, y + dy, a))
        layer += 1
    return cards


# ---- the 78 levels ----

def table_target(level):
    """Cards on the table of a normal level: growing through the stages, always leaving a real stock."""
    stage = (level - 1) // 6 + 1
    step = (level - 1) % 6
    if stage <= 2:
        target = 18 + 6 * (stage - 1) + 2 * step
    elif stage <= 5:
        target = 28 + 3 * (stage - 3) + 2 * step
    elif stage <= 12:
        target = 40 + 6 * (stage - 6) + 3 * step
    else:
        target = 54 + 2 * step
    return min(target, 80)


def figure_for(kind, level):
    stage = (level - 1) // 6 + 1
    step = (level - 1) % 6  # 0..4 on normal levels
    if kind == 0:
        figure = peaks(3, 3 + (stage > 4), 90, 250)
    elif kind == 1:
        figure = pyramid(5 + min(step, 2) + (stage > 6), 80)
    elif kind == 2:
        figure = diamond(4 + (stage > 3), 70)
    elif kind == 3:
        figure = wall(3 + (stage > 5), 8 + (step % 2), 90)
    elif kind == 4:
        figure = arch(9 + step, 400, 400, 260) + row(5, 300)
    elif kind == 5:
        figure = fan(9, 220, 150) + fan(9, 580, 150) + row(4, 330)
    elif kind == 6:
        figure = ring(12 + step, 400, 230, 250, 140) + row(3, 230)
    elif kind == 7:
        figure = slanted_rows(3 + (stage > 4), 7 + (step % 2), 110, 15 + 5 * (stage % 4))
    else:
        figure = inverted_pyramid(6 + (stage > 5), 80) + row(4, 380, dx=90)
    return figure


MIN_UNCOVERED = 4


def normal_level(level):
    """The level's own figure, layered deeper in later stages; another figure when too few cards start uncovered."""
    stage = (level - 1) // 6 + 1
    depth = 1 + stage // 3
    first_kind = (level * 7 + stage) % 9
    for attempt in range(9):
        kind = (first_kind + attempt) % 9
        cards = grow_or_trim(layered(figure_for(kind, level), depth), table_target(level))
        if count_uncovered(finished(cards)) >= MIN_UNCOVERED:
            return cards
    raise SystemExit("level %d: no figure leaves %d cards uncovered" % (level, MIN_UNCOVERED))


# ---- the uncovered rule, as the game applies it ----

HALF_DIAGONAL = math.sqrt((CARD_W / 2) ** 2 + (CARD_H / 2) ** 2)
DIAGONAL_ANGLE = math.degrees(math.asin((CARD_H / 2) / HALF_DIAGONAL))


def corners(angle, x, y):
    t1 = math.radians(angle + DIAGONAL_ANGLE)
    t2 = math.radians(90 - DIAGONAL_ANGLE + angle)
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


def count_uncovered(cards):
    outlines = [corners(a, x, y) for (x, y, a) in cards]
    return sum(1 for i in range(len(outlines))
               if not any(outlines_cross(outlines[i], outlines[j]) for j in range(i + 1, len(outlines))))


def grow_or_trim(cards, target):
    """Trims the topmost cards, or adds a further nudged copy of the first ones."""
    if len(cards) > target:
        return cards[:target]
    extra = []
    layer = 1
    while len(cards) + len(extra) < target:
        for (x, y, a) in cards:
            if len(cards) + len(extra) == target:
                break
            extra.append((x - 5 * layer, y + 4 * layer, a))
        layer += 1
    return cards + extra


def sixth_level(level):
    total = deck_size(level) * deck_tier(level)
    stage = (level - 1) // 6 + 1
    figures = [
        row(10, 110, dx=72), row(10, 200, dx=72), row(10, 290, dx=72), row(9, 380, dx=80),
    ]
    if stage % 2 == 0:
        figures = [pyramid(6, 80), diamond(4, 110, 160), diamond(4, 110, 640)]
    if stage % 3 == 0:
        figures = [peaks(3, 4, 90, 250), row(9, 390, dx=80)]
    return fill_exactly(figures, total)


def layout_for(level):
    return finished(sixth_level(level) if level % 6 == 0 else normal_level(level))


def finished(cards):
    return [(clamp(int(round(x)), MIN_X, MAX_X), clamp(int(round(y)), MIN_Y, MAX_Y), clamp_angle(a)) for (x, y, a) in cards]


def clamp(value, low, high):
    return max(low, min(high, value))


def write_layout(folder, level, cards):
    stage = (level - 1) // 6 + 1
    background = (stage - 1) % BACKGROUNDS + 1
    lines = [
        "; Board layout of level %d (stage %d). Made by tools/layouts/make_layouts.py." % (level, stage),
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
    os.makedirs(folder, exist_ok=True)
    for level in range(1, 79):
        cards = layout_for(level)
        total = deck_size(level) * deck_tier(level)
        if level % 6 == 0:
            assert len(cards) == total, (level, len(cards))
        else:
            assert 0 < len(cards) < total, (level, len(cards))
            assert level < 73 or len(cards) <= 62
        write_layout(folder, level, cards)


if __name__ == "__main__":
    main()
