#!/usr/bin/env python3
"""Chooses the 16 line colours in src/app/theme.h (method in docs/theme.md).

Greedy farthest-point selection over an sRGB grid: each step adds the candidate whose smallest
CIELAB distance (dE76) to the colours already chosen, and to the board's cell colour, is largest
(candidates: lightness L* 55..90, chroma at most 80),
where a pair's distance is the minimum over normal vision and simulated protanopia, deuteranopia
and tritanopia (Machado, Oliveira & Fernandes 2009, full severity). Deterministic: prints the
same palette every run.
"""

import itertools

BOARD_CELL = (0x1A, 0x1F, 0x2B)
SEED = (0x56, 0xB4, 0xE9)  # a sky blue that every form of colour vision sees clearly
COUNT = 16
GRID = [i * 255 // 10 for i in range(11)]
# Chroma cap: saturated neon tones tire the eye on a calm dark board.
CHROMA_MAX = 80

SIMULATIONS = {
    "normal": ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}


def to_linear(c):
    c = c / 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def lab(linear):
    r, g, b = linear
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116

    return (116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z)))


def views(rgb):
    linear = [to_linear(c) for c in rgb]
    out = []
    for matrix in SIMULATIONS.values():
        simulated = [min(1, max(0, sum(m * c for m, c in zip(row, linear)))) for row in matrix]
        out.append(lab(simulated))
    return out


def distance(a, b):
    return min(sum((p - q) ** 2 for p, q in zip(x, y)) ** 0.5 for x, y in zip(a, b))


def main():
    candidates = []
    for rgb in itertools.product(GRID, repeat=3):
        lightness, a, b = lab([to_linear(c) for c in rgb])
        # Bright enough to read on the dark board, not washed out to white.
        if 55 <= lightness <= 90 and (a * a + b * b) ** 0.5 <= CHROMA_MAX:
            candidates.append((rgb, views(rgb)))
    board = views(BOARD_CELL)
    chosen = [(SEED, views(SEED))]
    while len(chosen) < COUNT:
        best = max(candidates, key=lambda c: min([distance(c[1], board)] +
                                                 [distance(c[1], o[1]) for o in chosen]))
        chosen.append(best)
    worst = min(distance(a[1], b[1]) for a, b in itertools.combinations(chosen, 2))
    for rgb, _ in chosen:
        print("#%02X%02X%02X" % rgb)
    print("smallest pairwise dE76 over all four visions: %.1f" % worst)


if __name__ == "__main__":
    main()
