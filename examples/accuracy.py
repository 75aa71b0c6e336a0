"""Error of the mesh form's sums against the triangle count, both summations.

Usage (from the build's python folder on PYTHONPATH):
    /usr/bin/python3 examples/accuracy.py [out.png]

Seeded jittered tori of 1k to 4M triangles, 1e4 from the origin, in the
default (centred) frame. The reference is the correctly rounded sum
(math.fsum) of each triangle's term, formed here in NumPy from the centred
corners: the volume (S1 nx / 6) and the raw second moments (S3 n / 60), from
which Izz = Mxx + Myy - (cx^2 + cy^2) Vol. What remains in the plot is the
error of the running sums; the terms' own rounding is a few units in the last
place of each term and does not grow with the count. Writes docs/accuracy.png
by default and prints the table.
"""
import math
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import solidprops as sp  # noqa: E402


def torus(nu, nw, seed, offset):
    rng = np.random.default_rng(seed)
    u = 2 * np.pi * np.arange(nu)[:, None] / nu
    w = 2 * np.pi * np.arange(nw)[None, :] / nw
    rho = 1.0 + 0.3 * np.cos(w)
    X = np.stack([rho * np.cos(u), rho * np.sin(u),
                  0.3 * np.sin(w) + 0 * u], axis=-1).reshape(-1, 3)
    X = X + rng.uniform(-0.2, 0.2, X.shape) / max(nu, nw)
    i, j = np.meshgrid(np.arange(nu), np.arange(nw), indexing="ij")
    a = i * nw + j
    b = ((i + 1) % nu) * nw + j
    c = ((i + 1) % nu) * nw + (j + 1) % nw
    d = i * nw + (j + 1) % nw
    F = np.concatenate([np.stack([a, b, c], -1).reshape(-1, 3),
                        np.stack([a, c, d], -1).reshape(-1, 3)])
    return X + offset, F


def reference(X, F):
    O = (X[F].reshape(-1, 3).min(0) + X[F].reshape(-1, 3).max(0)) / 2
    p = X[F] - O
    x, y, z = p[..., 0], p[..., 1], p[..., 2]
    e1, e2 = p[:, 1] - p[:, 0], p[:, 2] - p[:, 0]
    n = np.cross(e1, e2)

    def s3(a):
        a1, a2, a3 = a[:, 0], a[:, 1], a[:, 2]
        return (a1 ** 3 + a2 ** 3 + a3 ** 3 + a1 * a1 * (a2 + a3)
                + a2 * a2 * (a1 + a3) + a3 * a3 * (a1 + a2) + a1 * a2 * a3)

    vol = math.fsum(x.sum(1) * n[:, 0] / 6)
    mx = math.fsum(((x * x).sum(1) + x[:, 0] * x[:, 1] + x[:, 0] * x[:, 2]
                    + x[:, 1] * x[:, 2]) * n[:, 0] / 24)
    my = math.fsum(((y * y).sum(1) + y[:, 0] * y[:, 1] + y[:, 0] * y[:, 2]
                    + y[:, 1] * y[:, 2]) * n[:, 1] / 24)
    mxx = math.fsum(s3(x) * n[:, 0] / 60)
    myy = math.fsum(s3(y) * n[:, 1] / 60)
    cx, cy = mx / vol, my / vol
    return vol, (mxx + myy) - (cx * cx + cy * cy) * vol


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "docs/accuracy.png"
    counts, errors = [], {"accurate": ([], []), "sequential": ([], [])}
    print(f"{'triangles':>10} {'summation':>11} {'Vol rel':>10} {'Izz rel':>10}")
    for n in [16, 32, 64, 128, 256, 512, 1024]:  # 2 n^2: 1k to 4M
        X, F = torus(2 * n, n, seed=n, offset=np.array([1e4, -2e4, 5e3]))
        vol, izz = reference(X, F)
        counts.append(len(F))
        for how, (ev, ei) in errors.items():
            props = sp.mass_properties(X, F, results="props", summation=how)
            ev.append(abs(props[0] - vol) / abs(vol))
            ei.append(abs(props[6] - izz) / abs(izz))
            print(f"{len(F):>10} {how:>11} {ev[-1]:10.2e} {ei[-1]:10.2e}")
    fig, ax = plt.subplots(figsize=(6.4, 4.2))
    for how, style in [("sequential", "o-"), ("accurate", "s-")]:
        ev, ei = errors[how]
        ax.loglog(counts, np.maximum(ev, 1e-18), style, label=f"Vol, {how}")
        ax.loglog(counts, np.maximum(ei, 1e-18), style, mfc="none",
                  label=f"Izz, {how}")
    ax.axhline(2.0 ** -53, color="grey", lw=0.8, ls=":")
    ax.text(counts[0], 2.0 ** -53 * 1.3, "u = 2^-53", color="grey")
    ax.set_xlabel("triangles")
    ax.set_ylabel("relative error (exact zero drawn at 1e-18)")
    ax.set_title("solidpropsMesh sums, torus 1e4 from the origin")
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(out, dpi=110)


if __name__ == "__main__":
    main()
