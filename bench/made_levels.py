"""Levels made up for the benchmarks: walled, with some walls and odd codes inside and five
starts anywhere a byte can put them, so that each level differs, as a real set's do."""
import random

COLUMNS, ROWS = 20, 22
# Codes that a Tiled map can hold; CODE_WITHOUT_TILE draws nothing, and only check and the
# pictures take it.
MAP_CODES = [0, 1, 2, 3, 5, 10, 12, 13, 16, 17, 20, 23]
CODE_WITHOUT_TILE = 200


def walled_level(seed, codes=MAP_CODES):
    """The 450 bytes of level `seed`, its inside drawn from `codes`."""
    r = random.Random(seed)
    grid = [[11] * ROWS for _ in range(COLUMNS)]
    for x in range(COLUMNS):
        grid[x][0] = grid[x][ROWS - 1] = 1
    for y in range(ROWS):
        grid[0][y] = grid[COLUMNS - 1][y] = 1
    for _ in range(r.randrange(10, 80)):
        grid[r.randrange(1, COLUMNS - 1)][r.randrange(1, ROWS - 1)] = r.choice(codes)
    cells = bytes(grid[x][y] for x in range(COLUMNS) for y in range(ROWS))
    starts = bytes(12 * r.randrange(0, 22) for _ in range(10))
    return cells + starts
