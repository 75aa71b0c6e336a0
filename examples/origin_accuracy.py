"""Error of the central inertia against the distance of the part from the
coordinate origin, in the frame at the origin and in the default frame.

Usage (from the build's python folder on PYTHONPATH):
    /usr/bin/python3 examples/origin_accuracy.py [out.png]

Three parts (a turned unit cube, a jittered torus of 768 triangles, an
icosphere of 320), each moved along (2, -1, 3) to distances from 1 to 1e6.
mass_properties computes the six inertia values in the frame at the origin
(origin=(0, 0, 0)) and in its default frame (the centre of the bounding
box). The reference is exact: the sums of the divergence theorem over the
moved mesh's own corners (the doubles as they are, scaled to integers by a
power of two) in Python integers, one division at the end. So the plot
shows the error of the computation alone, not that of rounding the corners
to doubles at the distance. Prints the table and writes
docs/origin_accuracy.png by default; exits non-zero when the centred frame
is off by more than 1e-13 anywhere.
"""
import sys
from fractions import Fraction

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import solidprops as sp  # noqa: E402

DIRECTION = np.array([2.0, -1.0, 3.0]) / np.sqrt(14.0)
DISTANCES = np.logspace(0, 6, 13)
# Plotted in place of an error of 0, which a log scale cannot show.
FLOOR = 1e-17


def turned(X, a=0.5, b=0.3, c=0.9):
    ca, sa, cb, sb, cc, sc = (np.cos(a), np.sin(a), np.cos(b), np.sin(b),
                              np.cos(c), np.sin(c))
    Q = (np.array([[cc, -sc, 0], [sc, cc, 0], [0, 0, 1]]) @
         np.array([[cb, 0, sb], [0, 1, 0], [-sb, 0, cb]]) @
         np.array([[1, 0, 0], [0, ca, -sa], [0, sa, ca]]))
    return X @ Q.T


def cube():
    X = np.array([[b & 1, b >> 1 & 1, b >> 2 & 1] for b in range(8)], float)
    F = np.array([[0, 2, 1], [1, 2, 3], [4, 5, 6], [5, 7, 6], [0, 1, 4],
                  [1, 5, 4], [2, 6, 3], [3, 6, 7], [0, 4, 2], [2, 4, 6],
                  [1, 3, 5], [3, 7, 5]])
    return turned(X - 0.5), F


def torus(nu=24, nv=16, R=2.0, r=0.7):
    u = 2 * np.pi * np.arange(nu)[:, None] / nu
    v = 2 * np.pi * np.arange(nv)[None, :] / nv
    X = np.stack([(R + r * np.cos(v)) * np.cos(u),
                  (R + r * np.cos(v)) * np.sin(u),
                  r * np.sin(v) + 0 * u], -1).reshape(-1, 3)
    X += 0.05 * np.random.default_rng(7).uniform(-1, 1, X.shape)
    i, j = np.meshgrid(np.arange(nu), np.arange(nv), indexing="ij")
    a, b = i * nv + j, (i + 1) % nu * nv + j
    c, d = (i + 1) % nu * nv + (j + 1) % nv, i * nv + (j + 1) % nv
    F = np.concatenate([np.stack([a, b, c], -1).reshape(-1, 3),
                        np.stack([a, c, d], -1).reshape(-1, 3)])
    return turned(X), F


def icosphere(subdivisions=2):
    t = (1 + 5 ** 0.5) / 2
    X = [[-1, t, 0], [1, t, 0], [-1, -t, 0], [1, -t, 0], [0, -1, t],
         [0, 1, t], [0, -1, -t], [0, 1, -t], [t, 0, -1], [t, 0, 1],
         [-t, 0, -1], [-t, 0, 1]]
    F = [[0, 11, 5], [0, 5, 1], [0, 1, 7], [0, 7, 10], [0, 10, 11],
         [1, 5, 9], [5, 11, 4], [11, 10, 2], [10, 7, 6], [7, 1, 8],
         [3, 9, 4], [3, 4, 2], [3, 2, 6], [3, 6, 8], [3, 8, 9],
         [4, 9, 5], [2, 4, 11], [6, 2, 10], [8, 6, 7], [9, 8, 1]]
    X = [np.array(x) / np.linalg.norm(x) for x in X]
    for _ in range(subdivisions):
        middle, finer = {}, []

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in middle:
                m = X[a] + X[b]
                X.append(m / np.linalg.norm(m))
                middle[key] = len(X) - 1
            return middle[key]
        for a, b, c in F:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            finer += [[a, ab, ca], [b, bc, ab], [c, ca, bc], [ab, bc, ca]]
        F = finer
    return np.array(X), np.array(F)


def exact_inertia(X, F):
    """Ixx, Iyy, Izz, Ixy, Iyz, Ixz of the solid with exactly the corners X
    (doubles), by the divergence theorem over the tetrahedra (0, p1, p2,
    p3) in integers: X = P / 2^k with P integer."""
    scale = max(x.as_integer_ratio()[1] for x in X.ravel().tolist())
    P = np.array([[int(Fraction(x) * scale) for x in row] for row in
                  X.tolist()], dtype=object)
    p1, p2, p3 = P[F[:, 0]], P[F[:, 1]], P[F[:, 2]]
    det = (p1[:, 0] * (p2[:, 1] * p3[:, 2] - p2[:, 2] * p3[:, 1]) -
           p1[:, 1] * (p2[:, 0] * p3[:, 2] - p2[:, 2] * p3[:, 0]) +
           p1[:, 2] * (p2[:, 0] * p3[:, 1] - p2[:, 1] * p3[:, 0]))
    s = p1 + p2 + p3
    V6 = int(det.sum())
    F24 = [int((det * s[:, i]).sum()) for i in range(3)]

    def central(i, j):
        # M_ij - F_i F_j / Vol, with M = M120 / 120, F = F24 / 24,
        # Vol = V6 / 6, all over scale^5.
        m = p1[:, i] * p1[:, j] + p2[:, i] * p2[:, j] + p3[:, i] * p3[:, j] \
            + s[:, i] * s[:, j]
        M120 = int((det * m).sum())
        return (Fraction(M120, 120) - Fraction(F24[i] * F24[j], 96 * V6)) / \
            Fraction(scale) ** 5
    C = [[central(i, j) for j in range(3)] for i in range(3)]
    return np.array([float(C[1][1] + C[2][2]), float(C[0][0] + C[2][2]),
                     float(C[0][0] + C[1][1]), float(-C[0][1]),
                     float(-C[1][2]), float(-C[0][2])])


def relative_error(props, exact):
    return np.max(np.abs(props[4:10] - exact)) / np.max(np.abs(exact))


def measure():
    """errors[part][frame] over DISTANCES."""
    errors = {}
    for name, (X, F) in {"cube": cube(), "torus": torus(),
                         "icosphere": icosphere()}.items():
        errors[name] = {"origin": [], "centred": []}
        for d in DISTANCES:
            Y = X + d * DIRECTION
            exact = exact_inertia(Y, F)
            for frame, origin in (("origin", (0, 0, 0)), ("centred", None)):
                props = sp.mass_properties(Y, F, origin=origin,
                                           results="props")
                errors[name][frame].append(relative_error(props, exact))
    return errors


def main(picture="docs/origin_accuracy.png"):
    errors = measure()
    print("| distance | " + " | ".join(
        f"{name}, {frame}" for name in errors for frame in errors[name])
        + " |")
    for k, d in enumerate(DISTANCES):
        print(f"| {d:.3g} | " + " | ".join(
            f"{errors[n][f][k]:.1e}" for n in errors for f in errors[n])
            + " |")

    fig, ax = plt.subplots(figsize=(7, 4.6), dpi=100)
    colours = {"cube": "tab:blue", "torus": "tab:orange",
               "icosphere": "tab:green"}
    for name, by_frame in errors.items():
        ax.loglog(DISTANCES, np.maximum(by_frame["origin"], FLOOR), "o-",
                  color=colours[name], label=f"{name}, origin=(0, 0, 0)")
        ax.loglog(DISTANCES, np.maximum(by_frame["centred"], FLOOR), "s--",
                  color=colours[name], mfc="none",
                  label=f"{name}, default (centred) frame")
    ax.axhline(np.finfo(float).eps, color="grey", lw=0.8, ls=":",
               label="eps = 2.2e-16")
    ax.set(xlabel="distance of the part from the origin",
           ylabel="relative error of the central inertia",
           title="max |I - I_exact| / max |I_exact| over the six values")
    ax.legend(fontsize=8, ncol=2, loc="upper left")
    fig.tight_layout()
    fig.savefig(picture)
    print(f"Picture: {picture}")
    worst = max(max(by_frame["centred"]) for by_frame in errors.values())
    return worst


if __name__ == "__main__":
    sys.exit(0 if main(*sys.argv[1:2]) <= 1e-13 else
             "the centred frame lost accuracy")
