"""The leaning tower of examples/balance.py and examples/balance_newton.py:
a box surface of quads split into triangles, sheared so that its centroid
lies beyond the edge of its base."""

import numpy as np


def box_surface(cells):
    """The surface of [0, 1]^3 split into cells[0] x cells[1] x cells[2]
    boxes: vertices (V, 3) and outward 0-based faces (N, 3)."""
    n = np.asarray(cells)
    index = lambda i, j, k: (i * (n[1] + 1) + j) * (n[2] + 1) + k  # noqa
    quads = []
    for axis in range(3):
        a, b = [d for d in range(3) if d != axis]
        for side in (0, n[axis]):
            for u in range(n[a]):
                for v in range(n[b]):
                    corners = []
                    for du, dv in ((0, 0), (1, 0), (1, 1), (0, 1)):
                        p = [0, 0, 0]
                        p[axis], p[a], p[b] = side, u + du, v + dv
                        corners.append(index(*p))
                    # Counter-clockwise seen from outside.
                    outward = (side > 0) == ((b - a) % 3 == 1)
                    quads.append(corners if outward else corners[::-1])
    quads = np.array(quads)
    F = np.concatenate([quads[:, [0, 1, 2]], quads[:, [0, 2, 3]]])
    used, F = np.unique(F, return_inverse=True)
    F = F.reshape(-1, 3)
    i, rest = np.divmod(used, (n[1] + 1) * (n[2] + 1))
    j, k = np.divmod(rest, n[2] + 1)
    return np.stack([i, j, k], -1) / n, F


def leaning_tower(cells=(2, 2, 6)):
    """A 1 x 1 x 3 tower on the base [-0.5, 0.5]^2 whose top is 1.2 to the
    side: vertices (V, 3), faces (N, 3) and which vertices are free (the
    ones above the base)."""
    V, F = box_surface(cells)
    V = V * [1, 1, 3] - [0.5, 0.5, 0]
    V[:, 0] += 0.4 * V[:, 2]
    return V, F, V[:, 2] > 0


def edges_of(F):
    """The edges of the faces, each once, as pairs of vertices (E, 2)."""
    return np.unique(np.sort(np.concatenate(
        [F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]), 1), axis=0)
