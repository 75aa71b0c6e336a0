"""Balancing a leaning tower with torch.optim and the differentiable mass
properties (the Python counterpart of examples/balance.m).

A 1 x 1 x 3 tower on the base [-0.5, 0.5]^2 is sheared so that its top is
1.2 to the side and its centroid lies beyond the edge of the base. The free
(non-base) vertices move, with the least membrane energy of the
displacements (the squared differences of the displacements of the ends of
every edge), until the centroid is over the centre of the base and the
volume is what it was. The constraints enter an augmented Lagrangian that
torch.optim.LBFGS minimises; their gradients are the exact vector-Jacobian
products of solidprops.torch.

    PYTHONPATH=build/release/python /usr/bin/python3 examples/balance.py [picture.png]

Writes the tower before and after to the picture (default
docs/balance_python.png), drawn with matplotlib's Agg backend.
"""

import sys
import time

import matplotlib
import numpy as np
import torch

from solidprops.torch import mass_properties
from tower import edges_of, leaning_tower

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from mpl_toolkits.mplot3d.art3d import Line3DCollection  # noqa: E402


RED = (0.85, 0.1, 0.1)
BASE = np.array([[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5],
                 [-0.5, -0.5]])


def draw_towers(picture, V, X, F, support=(0, 0)):
    """The tower before (V) and after (X) as in examples/balance.m: the
    edges, the base, the centroid and its foot on the ground, the support
    point; the legend says which marker is which."""
    fig = plt.figure(figsize=(8.8, 4.8), dpi=100)
    edges = np.unique(np.sort(np.concatenate(
        [F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]), 1), axis=0)
    titles = ["before: centroid beyond the base",
              "after: balanced, same volume"]
    for k, (Y, title) in enumerate(zip([V, X], titles)):
        ax = fig.add_axes([0.03 + 0.5 * k, 0.1, 0.44, 0.82], projection="3d")
        ax.add_collection3d(Line3DCollection(Y[edges], colors=[(0.3, 0.4, 0.7)],
                                             linewidths=0.6))
        c = mass_properties(torch.from_numpy(Y), F)[1:4].numpy()
        ax.plot(BASE[:, 0], BASE[:, 1], 0, "k-", lw=2, label="base")
        ax.plot([c[0], c[0]], [c[1], c[1]], [c[2], 0], "--", color=RED,
                lw=1.5)
        ax.plot(*c, "o", ms=8, mfc=RED, color=RED, label="centroid")
        ax.plot(c[0], c[1], 0, "x", ms=10, mew=2, color=RED,
                label="the point below the centroid")
        ax.plot(support[0], support[1], 0, "k^", ms=8,
                label="support point (the centre of the base)")
        # axis equal over [-0.8, 1.8] x [-0.8, 0.8] x [0, 3.2] and
        # view(-30, 14) of the Octave picture.
        ax.set(xlim=(-0.8, 1.8), ylim=(-0.8, 0.8), zlim=(0, 3.2),
               xlabel="x", ylabel="y", zlabel="z")
        ax.set(xticks=[-0.5, 0, 0.5, 1, 1.5], yticks=[-0.5, 0, 0.5],
               zticks=np.arange(0, 3.5, 0.5))
        ax.set_box_aspect((2.6, 1.6, 3.2))
        ax.grid(False)
        for axis in (ax.xaxis, ax.yaxis, ax.zaxis):
            axis.pane.set_visible(False)
        ax.view_init(elev=14, azim=-120)
        ax.set_title(title, fontweight="bold", fontsize=10)
    fig.legend(*ax.get_legend_handles_labels(), loc="lower center", ncol=4,
               frameon=False, fontsize=9)
    fig.savefig(picture)
    plt.close(fig)


def main(picture="docs/balance_python.png", cells=(2, 2, 6)):
    V, F, free = leaning_tower(cells)
    free = torch.from_numpy(free)
    V0 = torch.from_numpy(V)
    before = mass_properties(V0, F)
    target = torch.stack([torch.tensor(0.0, dtype=torch.float64),
                          torch.tensor(0.0, dtype=torch.float64), before[0]])
    edges = torch.from_numpy(edges_of(F))

    shift = torch.zeros((int(free.sum()), 3), dtype=torch.float64,
                        requires_grad=True)

    def vertices():
        X = V0.clone()
        X[free] = V0[free] + shift
        return X

    def residuals(X):
        props = mass_properties(X, F)
        return props[[1, 2, 0]] - target

    def energy(X):
        d = X - V0
        return 0.5 * (d[edges[:, 0]] - d[edges[:, 1]]).pow(2).sum()

    multipliers = torch.zeros(3, dtype=torch.float64)
    penalty = 10.0
    optimiser = torch.optim.LBFGS([shift], max_iter=200, tolerance_grad=1e-12,
                                  tolerance_change=1e-15,
                                  line_search_fn="strong_wolfe")
    evaluations = 0
    start = time.perf_counter()
    for outer in range(30):
        def closure():
            nonlocal evaluations
            evaluations += 1
            optimiser.zero_grad()
            X = vertices()
            g = residuals(X)
            loss = energy(X) + multipliers @ g + 0.5 * penalty * g.pow(2).sum()
            loss.backward()
            return loss

        optimiser.step(closure)
        with torch.no_grad():
            g = residuals(vertices())
            multipliers += penalty * g
        if g.abs().max() < 1e-10:
            break
        penalty = min(penalty * 4, 1e6)
    seconds = time.perf_counter() - start
    X = vertices().detach()
    after = mass_properties(X, F)

    print(f"Tower of {len(F)} triangles, {len(V)} vertices "
          f"({3 * int(free.sum())} free coordinates); base [-0.5, 0.5]^2.")
    print(f"Centroid over the base: ({before[1]:.4f}, {before[2]:.4f}) -> "
          f"({after[1]:.2g}, {after[2]:.2g}); volume {before[0]:.6f} -> "
          f"{after[0]:.6f}")
    print(f"{outer + 1} augmented-Lagrangian rounds, {evaluations} "
          f"evaluations with gradients, {seconds:.2f} s; constraint "
          f"violation {g.abs().max():.1e}, energy {energy(X):.6f}")

    if picture:
        draw_towers(picture, V, X.numpy(), F)
        print(f"Picture: {picture}")
    return before, after, g


if __name__ == "__main__":
    _, _, violation = main(*sys.argv[1:2])
    sys.exit(0 if violation.abs().max() < 1e-8 else "constraints not met")
