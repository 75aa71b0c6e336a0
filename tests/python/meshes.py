"""Meshes for the tests: vertex lists (V, 3) and 0-based faces (N, 3), all
closed and wound outward."""

import numpy as np

# The unit cube: vertex b sits at (b & 1, b >> 1 & 1, b >> 2 & 1).
CUBE_VERTICES = np.array([[b & 1, b >> 1 & 1, b >> 2 & 1] for b in range(8)],
                         dtype=float)
CUBE_FACES = np.array([[0, 2, 1], [1, 2, 3], [4, 5, 6], [5, 7, 6],
                       [0, 1, 4], [1, 5, 4], [2, 6, 3], [3, 6, 7],
                       [0, 4, 2], [2, 4, 6], [1, 3, 5], [3, 7, 5]])

TETRA_VERTICES = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
                          dtype=float)
TETRA_FACES = np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]])


def torus(nu, nv, R=2.0, r=0.7, jitter=0.0, seed=0):
    """A torus of nu x nv quads split into triangles; jitter moves every
    vertex by up to that much (the surface stays closed)."""
    u = 2 * np.pi * np.arange(nu)[:, None] / nu
    v = 2 * np.pi * np.arange(nv)[None, :] / nv
    X = np.stack([(R + r * np.cos(v)) * np.cos(u),
                  (R + r * np.cos(v)) * np.sin(u),
                  r * np.sin(v) + 0 * u], -1).reshape(-1, 3)
    X += jitter * np.random.default_rng(seed).uniform(-1, 1, X.shape)
    i, j = np.meshgrid(np.arange(nu), np.arange(nv), indexing="ij")
    a = i * nv + j
    b = (i + 1) % nu * nv + j
    c = (i + 1) % nu * nv + (j + 1) % nv
    d = i * nv + (j + 1) % nv
    F = np.concatenate([np.stack([a, b, c], -1).reshape(-1, 3),
                        np.stack([a, c, d], -1).reshape(-1, 3)])
    return X, F


def corners(X, F):
    """The extension's inputs P1, P2, P3 and the 1-based T of a mesh."""
    return X[F[:, 0]], X[F[:, 1]], X[F[:, 2]], (F + 1).astype(float)
