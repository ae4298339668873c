#!/usr/bin/env python3
"""Chooses the 16 line colours in src/app/theme.h (method in docs/theme.md).

Candidates: an sRGB grid in steps of 5%, kept when lightness L* is 55..90 and chroma at most 80.
A pair's distance is its smallest CIELAB distance (dE76) over normal vision and simulated
protanopia, deuteranopia and tritanopia (Machado, Oliveira & Fernandes 2009, full severity).
Greedy farthest-point selection gives a first palette; a refinement then swaps one colour at a
time (never the first) for the candidate that raises the sorted list of pairwise distances most,
until no swap helps. The result is ordered farthest-first from the first colour. Deterministic:
prints the same palette and figures every run (about 20 seconds).
"""

import itertools

BOARD_CELL = (0x1A, 0x1F, 0x2B)
SEED = (0x56, 0xB4, 0xE9)  # a sky blue that every form of colour vision sees clearly
COUNT = 16
GRID = [round(i * 255 / 20) for i in range(21)]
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


def pairwise(chosen):
    """Every pairwise distance of the chosen colours and each one's distance to the board, sorted."""
    board = views(BOARD_CELL)
    return sorted([distance(a[1], b[1]) for a, b in itertools.combinations(chosen, 2)] +
                  [distance(c[1], board) for c in chosen])


def greedy(candidates):
    board = views(BOARD_CELL)
    chosen = [(SEED, views(SEED))]
    while len(chosen) < COUNT:
        best = max(candidates, key=lambda c: min([distance(c[1], board)] +
                                                 [distance(c[1], o[1]) for o in chosen]))
        chosen.append(best)
    return chosen


def refine(chosen, candidates):
    """Swaps single colours while a swap raises the sorted distances (smallest first)."""
    current = pairwise(chosen)
    improved = True
    while improved:
        improved = False
        for i in range(1, len(chosen)):
            others = chosen[:i] + chosen[i + 1:]
            best = None
            for candidate in candidates:
                trial = others + [candidate]
                # Cheap bound first: a swap below the current minimum can never win.
                if min(distance(candidate[1], o[1]) for o in others) < current[0]:
                    continue
                scores = pairwise(trial)
                if scores > current and (best is None or scores > best[0]):
                    best = (scores, candidate)
            if best:
                chosen[i] = best[1]
                current = best[0]
                improved = True
    return chosen


def farthest_first(chosen):
    ordered = [chosen[0]]
    rest = chosen[1:]
    while rest:
        best = max(rest, key=lambda c: min(distance(c[1], o[1]) for o in ordered))
        ordered.append(best)
        rest.remove(best)
    return ordered


def smallest_per_vision(chosen):
    result = {}
    for k, name in enumerate(SIMULATIONS):
        result[name] = min(sum((p - q) ** 2 for p, q in zip(a[1][k], b[1][k])) ** 0.5
                           for a, b in itertools.combinations(chosen, 2))
    return result


def main():
    candidates = []
    for rgb in itertools.product(GRID, repeat=3):
        lightness, a, b = lab([to_linear(c) for c in rgb])
        # Bright enough to read on the dark board, not washed out to white.
        if 55 <= lightness <= 90 and (a * a + b * b) ** 0.5 <= CHROMA_MAX:
            candidates.append((rgb, views(rgb)))
    chosen = farthest_first(refine(greedy(candidates), candidates))
    for rgb, _ in chosen:
        print("#%02X%02X%02X" % rgb)
    for name, value in smallest_per_vision(chosen).items():
        print("smallest pairwise dE76, %s: %.1f" % (name, value))
    worst = min(distance(a[1], b[1]) for a, b in itertools.combinations(chosen, 2))
    print("smallest pairwise dE76 over all four visions: %.1f" % worst)


if __name__ == "__main__":
    main()
