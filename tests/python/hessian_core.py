"""Whether the core's Hessian-vector products are exact, for the tests
whose tolerances only exact results meet."""

import numpy as np
import pytest

import solidprops as sp
from meshes import torus


def _is_exact_core():
    """Any exact method's products are linear in w, so that doubling w
    doubles every bit; central differences of grads along w (the
    stand-in) round differently."""
    X, F = torus(5, 4, jitter=0.1, seed=1)
    w = np.random.default_rng(2).standard_normal(X.shape)
    hvp, _ = sp.hessian_vector_product(X, F, w)
    twice, _ = sp.hessian_vector_product(X, F, 2 * w)
    return np.array_equal(twice, 2 * hvp)


needs_exact_core = pytest.mark.skipif(
    not _is_exact_core(),
    reason="the core's Hessian-vector products are the central-difference "
    "stand-in, accurate to about 1e-6")
