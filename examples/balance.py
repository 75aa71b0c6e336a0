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
import torch

from solidprops.torch import mass_properties
from tower import edges_of, leaning_tower

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from mpl_toolkits.mplot3d.art3d import Poly3DCollection  # noqa: E402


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
        fig = plt.figure(figsize=(8, 5))
        for k, (Y, title) in enumerate([(V, "before"), (X.numpy(), "after")]):
            ax = fig.add_subplot(1, 2, k + 1, projection="3d")
            ax.add_collection3d(Poly3DCollection(
                Y[F], facecolor="#9db8d9", edgecolor="#2f4b6e", linewidth=0.3,
                alpha=0.9))
            props = mass_properties(torch.from_numpy(Y), F)
            c = props[1:4].numpy()
            ax.plot([c[0], c[0]], [c[1], c[1]], [0, c[2]], "r-", lw=1.5)
            ax.scatter(*c, color="r", s=20)
            ax.set(xlim=(-1, 2), ylim=(-1.5, 1.5), zlim=(0, 3),
                   title=f"{title}: centroid ({c[0]:.2f}, {c[1]:.2f})")
            ax.set_box_aspect((3, 3, 3))
            ax.view_init(elev=15, azim=-70)
        fig.tight_layout()
        fig.savefig(picture, dpi=100)
        print(f"Picture: {picture}")
    return before, after, g


if __name__ == "__main__":
    _, _, violation = main(*sys.argv[1:2])
    sys.exit(0 if violation.abs().max() < 1e-8 else "constraints not met")
