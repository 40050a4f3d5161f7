#!/usr/bin/env python3
"""Draws every board layout on one PNG, a stage to a row, so that a person can
look at all 78 levels at once.

Each card is drawn from its four corner points, as the game computes them,
in file order (later cards above earlier ones). Cards that start face up are
light with a green mark, covered cards dark; on a sixth level the three cards
that go to the reserve piles are blue. Under each table: the level, its
figure, its card count and how many cards start free.

Usage: tools/layouts/contact_sheet.py [layouts folder] [output.png]
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_layouts as layouts  # noqa: E402  (the game's card geometry)

SCALE = 4
THUMB_W, THUMB_H = layouts.TABLE_W // SCALE, layouts.PILE_ROW_Y // SCALE
GAP = 8
LABEL_H = 14
COLUMNS = 6

TABLE = (22, 92, 104)
SHEET = (30, 30, 36)
COVERED = (120, 32, 38)
COVERED_EDGE = (60, 12, 16)
FREE = (246, 236, 208)
FREE_EDGE = (40, 40, 40)
FREE_MARK = (30, 160, 60)
PILE = (70, 120, 220)
TEXT = (230, 230, 230)

# A 3 x 5 pixel font: each glyph five rows of three bits.
GLYPHS = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "Q": "010101101110011", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "Z": "111001010100111", "0": "111101101101111", "1": "010110010010111",
    "2": "110001010100111", "3": "110001010001110", "4": "101101111001001", "5": "111100110001110",
    "6": "011100111101111", "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
    " ": "000000000000000", "/": "001001010100100", "-": "000000111000000", ":": "000010000010000",
}


class Picture:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = [bytearray(bytes(colour) * width) for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][3 * x:3 * x + 3] = bytes(colour)

    def fill_rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.put(x, y, colour)

    def fill_polygon(self, points, colour):
        """Scan-line fill of a convex or simple polygon (pixel centres inside)."""
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            crossings = []
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    crossings.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            crossings.sort()
            for left, right in zip(crossings[::2], crossings[1::2]):
                for x in range(int(left + 0.5), int(right + 0.5)):
                    self.put(x, y, colour)

    def line(self, a, b, colour):
        steps = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]))) + 1
        for i in range(steps + 1):
            t = i / steps
            self.put(int(a[0] + (b[0] - a[0]) * t), int(a[1] + (b[1] - a[1]) * t), colour)

    def text(self, x, y, words, colour):
        for ch in words.upper():
            glyph = GLYPHS.get(ch, GLYPHS[" "])
            for row in range(5):
                for col in range(3):
                    if glyph[row * 3 + col] == "1":
                        self.put(x + col, y + row, colour)
            x += 4

    def png(self):
        raw = b"".join(b"\0" + bytes(row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def read_layout(path):
    """The figure's name and the card positions of a layout file, read as the
    game reads them: tokens 15 on, ten a card, up to the "stockpile" entry."""
    name = ""
    tokens = []
    with open(path) as text:
        for line in text:
            if line.startswith("; Figure: "):
                name = line[len("; Figure: "):].strip()
            tokens += line.split(";", 1)[0].split()
    cards = []
    at = 14
    while at < len(tokens) and tokens[at].lower() != "stockpile":
        entry = tokens[at:at + 10]
        cards.append((int(float(entry[5])), int(float(entry[6])), int(float(entry[7]))))
        at += 10
    return name, cards


def draw_level(sheet, left, top, level, name, cards):
    sheet.fill_rect(left, top, left + THUMB_W, top + THUMB_H, TABLE)
    flags = layouts.free_flags(cards)
    pile_cards = layouts.PILE_CARDS if level % 6 == 0 else 0
    for index, ((x, y, angle), free) in enumerate(zip(cards, flags)):
        outline = [(left + cx / SCALE, top + cy / SCALE) for (cx, cy) in layouts.corners(angle, x, y)]
        is_pile = index >= len(cards) - pile_cards
        face, edge = (PILE, FREE_EDGE) if is_pile else ((FREE, FREE_EDGE) if free else (COVERED, COVERED_EDGE))
        sheet.fill_polygon(outline, face)
        for a, b in zip(outline, outline[1:] + outline[:1]):
            sheet.line(a, b, edge)
        if free and not is_pile:
            sheet.fill_rect(left + x // SCALE - 2, top + y // SCALE - 2, left + x // SCALE + 2, top + y // SCALE + 2,
                            FREE_MARK)
    free = sum(flags[:len(cards) - pile_cards])
    sheet.text(left, top + THUMB_H + 3, "%d %s %d/%d" % (level, name[:24], free, len(cards) - pile_cards), TEXT)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "layouts")
    output = sys.argv[2] if len(sys.argv) > 2 else "layouts.png"
    files = sorted(f for f in os.listdir(folder) if f.lower().endswith(".dat"))
    rows = (len(files) + COLUMNS - 1) // COLUMNS
    sheet = Picture(GAP + COLUMNS * (THUMB_W + GAP), GAP + rows * (THUMB_H + LABEL_H + GAP), SHEET)
    for index, file_name in enumerate(files):
        name, cards = read_layout(os.path.join(folder, file_name))
        left = GAP + (index % COLUMNS) * (THUMB_W + GAP)
        top = GAP + (index // COLUMNS) * (THUMB_H + LABEL_H + GAP)
        draw_level(sheet, left, top, index + 1, name, cards)
    with open(output, "wb") as out:
        out.write(sheet.png())


if __name__ == "__main__":
    main()
