"""Balancing the leaning tower of examples/balance.py by sequential quadratic
programming, once with the exact Hessians of the constraints and once with
quasi-Newton ones.

The free (non-base) vertices move, with the least membrane energy of the
displacements, until the centroid is over the centre of the base and the
volume is what it was: three equality constraints, cx = cy = 0 and
Vol = Vol0. scipy.optimize.minimize(method="trust-constr") solves it with
the constraint Jacobian from grads, and the Hessian of the Lagrangian
applied to a vector, the energy's own (a constant matrix) plus
sum_i v_i H_{c_i} p, from one call of solidprops.hessian_vector_product
along p. The second run leaves the constraints' Hessians to BFGS.

    PYTHONPATH=build/release/python /usr/bin/python3 examples/balance_newton.py [--cells 2 2 6]

Prints a table of iterations, evaluations (calls of mass_properties with
grads, Hessians of the constraints formed, Hessian-vector products), time
and the final constraint violation, and how far apart the two shapes are.
"""

import argparse
import time
import warnings

import numpy as np
from scipy.optimize import BFGS, NonlinearConstraint, minimize
from scipy.sparse import coo_matrix, identity, kron
from scipy.sparse.linalg import LinearOperator

import solidprops as sp
from tower import edges_of, leaning_tower

ROWS = [1, 2, 0]  # cx, cy, Vol: the rows of the constraints


class Tower:
    """The problem over the free coordinates x (the free vertices' x, y, z
    in turn), counting the calls of the mass properties."""

    def __init__(self, cells):
        self.V0, self.F, self.free = leaning_tower(cells)
        self.volume = sp.mass_properties(self.V0, self.F, results="props")[0]
        # The membrane energy 0.5 sum over edges of |d_i - d_j|^2 of the
        # displacements d is 0.5 d^T (L kron I3) d, L the graph Laplacian.
        E = edges_of(self.F)
        n = len(self.V0)
        ones = np.ones(len(E))
        rows = np.r_[np.arange(len(E)), np.arange(len(E))]
        A = coo_matrix((np.r_[ones, -ones], (rows, np.r_[E[:, 0], E[:, 1]])),
                       shape=(len(E), n)).tocsr()
        L = (A.T @ A).tocsr()
        keep = np.flatnonzero(self.free)
        self.energy_hessian = kron(L[keep][:, keep], identity(3)).tocsr()
        self.x0 = np.zeros(3 * len(keep))
        self.calls = {"props and grads": 0, "hessian_vector_product": 0}
        self._cached = (None, None, None)

    def vertices(self, x):
        X = self.V0.copy()
        X[self.free] += x.reshape(-1, 3)
        return X

    def energy(self, x):
        return 0.5 * x @ (self.energy_hessian @ x)

    def energy_gradient(self, x):
        return self.energy_hessian @ x

    def _props_and_grads(self, x):
        # The constraints and their Jacobian at the same point come from
        # one call.
        if self._cached[0] is None or not np.array_equal(self._cached[0], x):
            self.calls["props and grads"] += 1
            props, grads = sp.mass_properties(self.vertices(x), self.F,
                                              results=("props", "grads"))
            self._cached = (x.copy(), props, grads)
        return self._cached[1:]

    def constraints(self, x):
        props, _ = self._props_and_grads(x)
        return props[ROWS] - [0, 0, self.volume]

    def jacobian(self, x):
        _, grads = self._props_and_grads(x)
        return grads[ROWS][:, self.free].reshape(3, -1)

    def constraint_hessian(self, x, v):
        """sum_i v_i H_{c_i} as an operator on the free coordinates."""
        X = self.vertices(x)

        def apply(p):
            self.calls["hessian_vector_product"] += 1
            w = np.zeros_like(X)
            w[self.free] = np.ravel(p).reshape(-1, 3)
            hvp, _ = sp.hessian_vector_product(X, self.F, w,
                                               check_closure=False)
            return np.tensordot(v, hvp[ROWS][:, self.free], 1).ravel()
        n = self.x0.size
        return LinearOperator((n, n), matvec=apply, dtype=float)


def solve(tower, exact):
    """minimize by trust-constr, with the constraints' exact Hessians or
    BFGS ones; the energy's exact Hessian in both runs."""
    for key in tower.calls:
        tower.calls[key] = 0
    constraint = NonlinearConstraint(
        tower.constraints, 0.0, 0.0, jac=tower.jacobian,
        hess=tower.constraint_hessian if exact else BFGS())
    start = time.perf_counter()
    with warnings.catch_warnings():
        # BFGS skips its update, and says so, when a last step is too short
        # to change the gradient.
        warnings.filterwarnings("ignore", "delta_grad == 0.0")
        result = minimize(tower.energy, tower.x0, jac=tower.energy_gradient,
                          hess=lambda x: tower.energy_hessian,
                          constraints=[constraint], method="trust-constr",
                          options={"gtol": 1e-10, "xtol": 1e-14,
                                   "maxiter": 2000})
    result.seconds = time.perf_counter() - start
    result.calls = dict(tower.calls)
    result.violation = np.abs(tower.constraints(result.x)).max()
    return result


def main(cells=(2, 2, 6)):
    tower = Tower(cells)
    runs = {"exact Hessians (hessian_vector_product)": solve(tower, True),
            "quasi-Newton (BFGS)": solve(tower, False)}
    print(f"Tower of {len(tower.F)} triangles, {len(tower.V0)} vertices "
          f"({tower.x0.size} free coordinates); volume {tower.volume:.6f}.")
    print("| constraint Hessians | iterations | props and grads | "
          "Hessians | Hessian-vector products | time | "
          "constraint violation |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, r in runs.items():
        print(f"| {name} | {r.niter} | {r.calls['props and grads']} | "
              f"{r.constr_nhev[0]} | {r.calls['hessian_vector_product']} | "
              f"{r.seconds:.2f} s | {r.violation:.0e} |")
    exact, quasi = runs.values()
    apart = np.abs(tower.vertices(exact.x) - tower.vertices(quasi.x)).max()
    print(f"The two shapes differ by {apart:.1e} at most; energy "
          f"{exact.fun:.9f} and {quasi.fun:.9f}.")
    return tower, exact, quasi


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cells", type=int, nargs=3, default=(2, 2, 6))
    main(tuple(parser.parse_args().cells))
