#!/usr/bin/env python3
"""Craft measures of the credits screen's cell grid
(assets/credits/credits_screen.txt), the ones a finished piece has to meet
beyond its fixed facts:

  - the brown strokes are drawn with full blocks or a ▐▌ pair: no brown ▌
    or ▐ stands outside such a pair;
  - no group of one or two cells of the emblem, the landform or the strokes
    stands apart from the rest of its region (8-neighbourhood), apart from
    the single ░ of row 48, the drop that falls from the strokes;
  - every connected brown stroke ends in a shade (▓ ▒ ░) at its lowest row;
  - the lower-left quarter (rows 26-48, columns 1-40) is at least 24 % drawn.

Prints each measure; exits 1 when one is missed.

Usage: credits_metrics.py
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import credits_art  # noqa: E402

BROWN = 0x06
REGIONS = {"emblem": {0x04, 0x0C}, "landform": {0x02, 0x0A, 0x2A, 0x22}, "strokes": {BROWN}}
DROP = (47, 23)            # row 48, column 24, 0-based
SHADES = "▓▒░"
QUARTER_ROWS = range(25, 48)
QUARTER_COLUMNS = range(0, 40)
QUARTER_LIMIT = 0.24


def components(cells, attrs):
    """Connected groups (8-neighbourhood) of drawn cells whose colour is in attrs."""
    todo = {k for k, (ch, a) in cells.items() if a in attrs and ch != " " and k[0] >= 7}
    groups = []
    while todo:
        stack = [todo.pop()]
        group = set(stack)
        while stack:
            r, c = stack.pop()
            for dr in (-1, 0, 1):
                for dc in (-1, 0, 1):
                    n = (r + dr, c + dc)
                    if n in todo:
                        todo.remove(n)
                        group.add(n)
                        stack.append(n)
        groups.append(group)
    return groups


def main():
    cells, _ = credits_art.read_grid()
    ok = True
    brown = {k: ch for k, (ch, a) in cells.items() if a == BROWN}
    unpaired = sorted(k for k, ch in brown.items()
                      if (ch == "▌" and brown.get((k[0], k[1] - 1)) != "▐")
                      or (ch == "▐" and brown.get((k[0], k[1] + 1)) != "▌"))
    print(f"brown half blocks outside a ▐▌ pair: {len(unpaired)}"
          + "".join(f" ({r + 1},{c + 1})" for r, c in unpaired[:8]))
    ok &= not unpaired
    for name, attrs in REGIONS.items():
        small = [sorted(g) for g in components(cells, attrs) if len(g) <= 2 and DROP not in g]
        print(f"{name}: groups of one or two cells apart: {len(small)}"
              + "".join(f" ({g[0][0] + 1},{g[0][1] + 1})" for g in small[:8]))
        ok &= not small
    unfaded = []
    for g in components(cells, {BROWN}):
        low = max(r for r, _ in g)
        if any(brown[(r, c)] not in SHADES for r, c in g if r == low):
            unfaded.append(min((c, r) for r, c in g if r == low))
    print(f"brown strokes whose lowest cell is not a shade: {len(unfaded)}"
          + "".join(f" ({r + 1},{c + 1})" for c, r in unfaded[:8]))
    ok &= not unfaded
    drawn = sum(1 for r in QUARTER_ROWS for c in QUARTER_COLUMNS
                if (r, c) in cells and cells[(r, c)][0] != " ")
    share = drawn / (len(QUARTER_ROWS) * len(QUARTER_COLUMNS))
    print(f"lower-left quarter drawn: {drawn} of {len(QUARTER_ROWS) * len(QUARTER_COLUMNS)} cells"
          f" ({100 * share:.1f} %, at least {100 * QUARTER_LIMIT:.0f} %)")
    ok &= share >= QUARTER_LIMIT
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
