"""solidprops from Python against vectorised NumPy float64 evaluations of
the props (the subexpression scheme of polyhedral mass properties that mesh
libraries use, and a leaner sum over tetrahedra), the Hessian-vector
product against a call with every result, and the PyTorch operation's
forward plus backward, and its double backward (a Hessian-vector product),
against autograd through the same formula written in torch.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py
    ... --triangles 20000 --repeat 2      (the short run of ctest -L bench)
    ... --faces int32                     (int32 faces, which are read in
                                           place as int64 ones are)

Prints the time per call (the least of --repeat rounds, the calls made in
turn in each round) and the ratios. The mesh is a torus of --triangles
triangles (rounded to an even count of quads).
"""

import argparse
import time

import numpy as np

import solidprops as sp


def torus(triangles):
    nv = max(3, int(round((triangles / 4) ** 0.5)))
    nu = max(3, triangles // (2 * nv))
    u = 2 * np.pi * np.arange(nu)[:, None] / nu
    v = 2 * np.pi * np.arange(nv)[None, :] / nv
    X = np.stack([(2 + 0.7 * np.cos(v)) * np.cos(u),
                  (2 + 0.7 * np.cos(v)) * np.sin(u),
                  0.7 * np.sin(v) + 0 * u], -1).reshape(-1, 3)
    i, j = np.meshgrid(np.arange(nu), np.arange(nv), indexing="ij")
    a, b = i * nv + j, (i + 1) % nu * nv + j
    c, d = (i + 1) % nu * nv + (j + 1) % nv, i * nv + (j + 1) % nv
    F = np.concatenate([np.stack([a, b, c], -1).reshape(-1, 3),
                        np.stack([a, c, d], -1).reshape(-1, 3)])
    return X, F


PAIRS = [(0, 0), (1, 1), (2, 2), (0, 1), (1, 2), (0, 2)]


def formula_props(X, F, xp):
    """The props by the divergence theorem over the tetrahedra (0, p1, p2,
    p3), about the coordinate origin, with array module xp (numpy or
    torch): the vectorised evaluation mesh libraries use."""
    p1, p2, p3 = X[F[:, 0]], X[F[:, 1]], X[F[:, 2]]
    det = (p1 * xp.cross(p2, p3, **({"axis": 1} if xp is np else {"dim": 1}))
           ).sum(1)
    s = p1 + p2 + p3
    vol = det.sum() / 6
    c = (det[:, None] * s).sum(0) / 24 / vol
    second = []
    for i, j in PAIRS:
        m = p1[:, i] * p1[:, j] + p2[:, i] * p2[:, j] + p3[:, i] * p3[:, j] \
            + s[:, i] * s[:, j]
        second.append((det * m).sum() / 120)
    sq = [second[k] - vol * c[k] * c[k] for k in range(3)]
    products = [-(second[3 + k] - vol * c[i] * c[j])
                for k, (i, j) in enumerate(PAIRS[3:])]
    return xp.stack([vol, c[0], c[1], c[2], sq[1] + sq[2], sq[0] + sq[2],
                     sq[0] + sq[1], *products])


def library_props(X, F):
    """The props by the subexpressions f1, f2, f3, g0, g1, g2 of each
    triangle's polynomial integrals (the polyhedral mass properties scheme
    of mesh libraries), about the coordinate origin, in float64."""
    p0, p1, p2 = X[F[:, 0]], X[F[:, 1]], X[F[:, 2]]
    e1, e2 = p1 - p0, p2 - p0
    d = np.cross(e1, e2)

    def subexpressions(w0, w1, w2):
        t0 = w0 + w1
        f1 = t0 + w2
        t1 = w0 * w0
        t2 = t1 + w1 * t0
        f2 = t2 + w2 * f1
        f3 = w0 * t1 + w1 * t2 + w2 * f2
        return (f1, f2, f3, f2 + w0 * (f1 + w0), f2 + w1 * (f1 + w1),
                f2 + w2 * (f1 + w2))

    f = [subexpressions(p0[:, k], p1[:, k], p2[:, k]) for k in range(3)]
    x, y, z = ((p0[:, k], p1[:, k], p2[:, k]) for k in range(3))
    raw = np.array([
        (d[:, 0] * f[0][0]).sum() / 6,
        (d[:, 0] * f[0][1]).sum() / 24,
        (d[:, 1] * f[1][1]).sum() / 24,
        (d[:, 2] * f[2][1]).sum() / 24,
        (d[:, 0] * f[0][2]).sum() / 60,
        (d[:, 1] * f[1][2]).sum() / 60,
        (d[:, 2] * f[2][2]).sum() / 60,
        (d[:, 0] * (y[0] * f[0][3] + y[1] * f[0][4] + y[2] * f[0][5])).sum()
        / 120,
        (d[:, 1] * (z[0] * f[1][3] + z[1] * f[1][4] + z[2] * f[1][5])).sum()
        / 120,
        (d[:, 2] * (x[0] * f[2][3] + x[1] * f[2][4] + x[2] * f[2][5])).sum()
        / 120])
    vol, c = raw[0], raw[1:4] / raw[0]
    sq = raw[4:7] - vol * c * c
    return np.array([vol, *c, sq[1] + sq[2], sq[0] + sq[2], sq[0] + sq[1],
                     -(raw[7] - vol * c[0] * c[1]),
                     -(raw[8] - vol * c[1] * c[2]),
                     -(raw[9] - vol * c[2] * c[0])])


def best_in_turn(calls, repeat):
    """The least time of each call over `repeat` rounds, the calls made in
    turn within each round, so that a shared machine's slow spells fall on
    all of them alike."""
    times = [float("inf")] * len(calls)
    for _ in range(repeat):
        for k, f in enumerate(calls):
            t = time.perf_counter()
            f()
            times[k] = min(times[k], time.perf_counter() - t)
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--triangles", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--faces", choices=["int64", "int32"],
                        default="int64")
    args = parser.parse_args()
    X, F = torus(args.triangles)
    F = F.astype(args.faces)
    N = len(F)
    D = np.random.default_rng(0).standard_normal(X.shape)
    print(f"torus: {N} triangles, {len(X)} vertices, {args.faces} faces; "
          f"least of {args.repeat} rounds")

    def row(name, seconds, reference=None):
        ratio = f"{reference / seconds:8.1f}x" if reference else ""
        print(f"  {name:<48} {seconds * 1e3:9.2f} ms {seconds / N * 1e9:8.1f}"
              f" ns/triangle {ratio}")

    asked = [("props",), ("props", "grads"), ("props", "grads", "dirDerivs")]
    t_numpy, t_lean, t_hvp, *times = best_in_turn(
        [lambda: library_props(X, F), lambda: formula_props(X, F, np),
         lambda: sp.hessian_vector_product(X, F, D)] +
        [lambda r=r: sp.mass_properties(X, F, D, results=r) for r in asked],
        args.repeat)
    row("NumPy float64 props, library scheme", t_numpy)
    row("NumPy float64 props, sum over tetrahedra", t_lean)
    ours = {}
    for results, t in zip(asked, times):
        ours[len(results)] = t
        row(f"solidprops {', '.join(results)}", t, t_numpy)
    row("solidprops props (vs the sum over tetrahedra)", ours[1], t_lean)
    row("solidprops hessian_vector_product", t_hvp, t_numpy)
    print(f"hessian_vector_product: {t_hvp / ours[3]:.2f}x a call with "
          "every result")
    for reference in (library_props(X, F), formula_props(X, F, np)):
        np.testing.assert_allclose(reference,
                                   sp.mass_properties(X, F, results="props"),
                                   rtol=1e-9, atol=1e-12)

    try:
        import torch
    except ImportError:
        print("  (no torch: the torch comparison is skipped)")
        return
    from solidprops.torch import mass_properties as torch_props
    weights = torch.linspace(1, 2, 10, dtype=torch.float64)
    Ft = torch.from_numpy(F).long()  # torch indexes with int64 alone

    def autograd():
        x = torch.tensor(X, requires_grad=True)
        (formula_props(x, Ft, torch) * weights).sum().backward()
        return x.grad

    def operation():
        x = torch.tensor(X, requires_grad=True)
        (torch_props(x, F) * weights).sum().backward()
        return x.grad

    Dt = torch.from_numpy(D)

    def double_backward(props):
        def run():
            x = torch.tensor(X, requires_grad=True)
            (g,) = torch.autograd.grad((props(x) * weights).sum(), x,
                                       create_graph=True)
            return torch.autograd.grad(g, x, Dt)[0]
        return run
    autograd_hvp = double_backward(lambda x: formula_props(x, Ft, torch))
    operation_hvp = double_backward(lambda x: torch_props(x, F))

    t_autograd, t_op, t_autograd_hvp, t_op_hvp = best_in_turn(
        [autograd, operation, autograd_hvp, operation_hvp], args.repeat)
    row("torch autograd through the formula, fwd+bwd", t_autograd)
    row("solidprops.torch fwd+bwd", t_op, t_autograd)
    row("torch autograd through the formula, double bwd", t_autograd_hvp)
    row("solidprops.torch double bwd", t_op_hvp, t_autograd_hvp)
    torch.testing.assert_close(operation(), autograd(), rtol=1e-7,
                               atol=1e-9)
    expected = autograd_hvp()
    torch.testing.assert_close(operation_hvp(), expected, rtol=1e-7,
                               atol=1e-9 * expected.abs().max().item())
    print(f"props alone: {t_numpy / ours[1]:.1f}x the library scheme, "
          f"{t_lean / ours[1]:.1f}x the sum over tetrahedra")


if __name__ == "__main__":
    main()
