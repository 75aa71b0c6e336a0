"""solidprops.hessian_vector_product and hessians: values against central
differences, an independent model and identities; layouts, warnings and
refused inputs as for mass_properties."""

import tracemalloc
import warnings

import numpy as np
import pytest

import solidprops as sp
from exact_jets import Jet, exact_props
from meshes import (CUBE_FACES, CUBE_VERTICES, TETRA_FACES, TETRA_VERTICES,
                    torus)


def jittered_cube(seed, size=0.2):
    rng = np.random.default_rng(seed)
    return CUBE_VERTICES + size * rng.uniform(-1, 1, CUBE_VERTICES.shape)


def assert_rows_close(got, expected, rtol):
    """Each row q within rtol of the largest entry of expected[q]."""
    got, expected = (np.asarray(a).reshape(10, -1) for a in (got, expected))
    scale = np.abs(expected).max(axis=1, keepdims=True)
    assert np.all(np.abs(got - expected) <= rtol * scale), \
        (np.abs(got - expected) / scale).max(axis=1)


MESHES = {
    "cube": (jittered_cube(3), CUBE_FACES, None),
    "torus": (*torus(7, 5, jitter=0.1, seed=4), None),
    "far-torus-about-origin": (torus(6, 4, jitter=0.1, seed=5)[0] + 40,
                               torus(6, 4)[1], (40.0, 39.0, 41.0)),
}


# ---------------------------------------------------------------------------
# Values.

@pytest.mark.parametrize("X, F, origin", MESHES.values(), ids=MESHES.keys())
def test_hvp_is_the_central_difference_of_grads(X, F, origin):
    w = np.random.default_rng(6).standard_normal(X.shape)
    hvp, curvatures = sp.hessian_vector_product(X, F, w, origin=origin)
    # Fourth-order differences: their error, h^4 and rounding / h, is
    # far below the tolerance at this step.
    h = 1e-3

    def grads(s):
        return sp.mass_properties(X + s * w, F, origin=origin,
                                  results="grads")
    fd = (8 * (grads(h) - grads(-h)) - (grads(2 * h) - grads(-2 * h))
          ) / (12 * h)
    assert_rows_close(hvp, fd, 1e-9)
    assert_rows_close(curvatures, np.einsum("qvc,vc->q", fd, w), 1e-9)


def _exact_products(X, F, u, w):
    """u^T H_q w for every q, in Fractions, for integer X, u and w."""
    P = [[Jet(int(x), int(a), int(b)) for x, a, b in zip(*rows)]
         for rows in zip(X, u, w)]
    return np.array([float(q.c) for q in exact_props(P, F)])


@pytest.mark.parametrize("offset", [0, 10 ** 3])
def test_integer_meshes_agree_with_exact_arithmetic(offset):
    rng = np.random.default_rng(16)
    X = CUBE_VERTICES * 4 + rng.integers(-1, 2, (8, 3)) + offset
    w = rng.integers(-3, 4, X.shape).astype(float)
    hvp, curvatures = sp.hessian_vector_product(X, CUBE_FACES, w)
    exact = np.stack([_exact_products(X, CUBE_FACES, u.reshape(8, 3), w)
                      for u in np.eye(24)], axis=1)
    # Per row: its own size, or for the inertia that of its largest row.
    scale = np.abs(exact).max(axis=1)
    scale[4:] = scale[4:].max()
    error = np.abs(hvp.reshape(10, 24) - exact).max(axis=1)
    assert np.all(error <= 1e-13 * scale), error / scale
    exact_curvatures = _exact_products(X, CUBE_FACES, w, w)
    assert np.all(np.abs(curvatures - exact_curvatures) <=
                  1e-13 * np.abs(w).sum() * scale)


def _triple_product_hessian(X, F):
    """The Hessian of Vol = sum over faces of a . (b x c) / 6, from the
    second derivatives of the triple product: d2/da_i db_j is
    (e_j x c)_i, and likewise for the other pairs of corners."""
    H = np.zeros((3 * len(X), 3 * len(X)))
    for face in F:
        for k in range(3):
            a, b, c = face[k], face[(k + 1) % 3], face[(k + 2) % 3]
            for i in range(3):
                for j in range(3):
                    H[3 * a + i, 3 * b + j] += np.cross(np.eye(3)[j],
                                                        X[c])[i] / 6
    return H + H.T


@pytest.mark.parametrize("X, F", [(TETRA_VERTICES, TETRA_FACES),
                                  (jittered_cube(7), CUBE_FACES)],
                         ids=["tetra", "cube"])
def test_volume_hessian_is_the_triple_products(X, F):
    expected = _triple_product_hessian(X, F)
    H = sp.hessians(X, F)
    np.testing.assert_allclose(H[0], expected, rtol=0, atol=1e-15)
    w = np.random.default_rng(8).standard_normal(X.shape)
    hvp, curvatures = sp.hessian_vector_product(X, F, w)
    np.testing.assert_allclose(hvp[0].ravel(), expected @ w.ravel(),
                               rtol=1e-14, atol=1e-15)
    np.testing.assert_allclose(curvatures[0],
                               w.ravel() @ expected @ w.ravel(), rtol=1e-13)


@pytest.mark.parametrize("X, F", [(jittered_cube(9), CUBE_FACES),
                                  torus(6, 4, jitter=0.1, seed=10)],
                         ids=["cube", "torus"])
def test_identities_of_translation_and_scaling(X, F):
    _, grads = sp.mass_properties(X, F, origin=(0, 0, 0),
                                  results=("props", "grads"))
    H = sp.hessians(X, F, origin=(0, 0, 0))
    scale = np.abs(H).reshape(10, -1).max(axis=1)
    # A closed surface's grads do not change when it moves as a whole.
    for t in np.eye(3):
        hvp, curvatures = sp.hessian_vector_product(
            X, F, np.broadcast_to(t, X.shape), origin=(0, 0, 0))
        assert np.all(np.abs(hvp).reshape(10, -1).max(axis=1) <=
                      1e-12 * scale)
        assert np.all(np.abs(curvatures) <= 1e-12 * scale)
    # Euler: about the origin, grads of Vol, the centroid and the inertia
    # are homogeneous of degrees 2, 0 and 4 in the coordinates.
    hvp, _ = sp.hessian_vector_product(X, F, X, origin=(0, 0, 0))
    rows = [0, 4, 5, 6, 7, 8, 9]
    degree = np.array([2, 4, 4, 4, 4, 4, 4])[:, None, None]
    np.testing.assert_allclose(hvp[rows], degree * grads[rows], rtol=0,
                               atol=1e-12 * np.abs(grads[rows]).max())
    assert np.abs(hvp[1:4]).max() <= 1e-12 * scale[1:4].max() * \
        np.abs(X).max()


@pytest.mark.parametrize("summation", ["accurate", "sequential"])
def test_dense_columns_are_the_hvp_of_unit_vectors(summation):
    X, F = jittered_cube(11), CUBE_FACES
    H = sp.hessians(X, F, summation=summation)
    assert H.shape == (10, 24, 24) and H.dtype == np.float64
    scale = np.abs(H).reshape(10, -1).max(axis=1)
    for k in range(24):
        e = np.zeros(24)
        e[k] = 1
        hvp, curvatures = sp.hessian_vector_product(
            X, F, e.reshape(8, 3), summation=summation)
        assert hvp.shape == (10, 8, 3) and curvatures.shape == (10,)
        assert hvp.reshape(10, 24).tobytes() == \
            np.ascontiguousarray(H[:, :, k]).tobytes()
        # e_k^T H_q e_k, formed by the core in its own grouping.
        assert np.all(np.abs(curvatures - H[:, k, k]) <= 1e-13 * scale)


def test_dense_hessians_are_symmetric_and_linear_in_w():
    X, F = torus(5, 4, jitter=0.1, seed=12)
    H = sp.hessians(X, F)
    assert_rows_close(H, H.transpose(0, 2, 1), 1e-13)
    w = np.random.default_rng(13).standard_normal(X.shape)
    hvp, curvatures = sp.hessian_vector_product(X, F, w)
    assert_rows_close(hvp, H @ w.ravel(), 1e-13)
    assert_rows_close(curvatures, H @ w.ravel() @ w.ravel(), 1e-13)


def test_empty_meshes():
    X, F = np.zeros((0, 3)), np.zeros((0, 3), int)
    hvp, curvatures = sp.hessian_vector_product(X, F, X)
    assert hvp.shape == (10, 0, 3) and curvatures.shape == (10,)
    assert sp.hessians(X, F).shape == (10, 0, 0)
    # Unused vertices without faces: every second derivative of a zero
    # volume, as its first ones, by IEEE rules.
    hvp, curvatures = sp.hessian_vector_product(np.eye(3), F, np.eye(3))
    assert curvatures[0] == 0 and np.isnan(curvatures[1:]).all()


def test_the_layouts_of_every_argument_give_the_same_bits():
    X, F = torus(7, 4, jitter=0.1, seed=14)
    X = X + 1e3
    w = np.random.default_rng(15).standard_normal(X.shape)
    expected = sp.hessian_vector_product(X, F, w)
    for args in [(np.asfortranarray(X), F, w),
                 (X, F.astype(np.int32), np.asfortranarray(w)),
                 (X.tolist(), np.asfortranarray(F, dtype=np.uint16),
                  w.tolist())]:
        got = sp.hessian_vector_product(*args)
        assert all(a.tobytes() == b.tobytes() for a, b in zip(got, expected))
    X, F = X[:8] - 1e3, CUBE_FACES
    assert sp.hessians(np.asfortranarray(X), F.astype(np.int32)).tobytes() \
        == sp.hessians(X, F).tobytes()


# int32 and int64 faces are read where they lie, as by mass_properties.
@pytest.mark.parametrize("layout", [
    lambda F: F.astype(np.int32), lambda F: np.asfortranarray(F),
], ids=["int32", "int64-fortran"])
def test_integer_faces_are_not_copied(layout):
    F = layout(np.tile(CUBE_FACES, (2 ** 18 // 12, 1)))
    w = np.ones_like(CUBE_VERTICES)
    tracemalloc.start()
    sp.hessian_vector_product(CUBE_VERTICES, F, w, check_closure=False)
    sp.hessians(CUBE_VERTICES, F, check_closure=False)
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    assert peak < 2 ** 16


@pytest.mark.parametrize("call", [
    lambda **k: sp.hessian_vector_product(CUBE_VERTICES, CUBE_FACES[1:],
                                          CUBE_VERTICES, **k),
    lambda **k: sp.hessians(CUBE_VERTICES, CUBE_FACES[1:], **k),
], ids=["hvp", "hessians"])
def test_an_open_surface_warns_at_the_caller(call):
    with warnings.catch_warnings(record=True) as record:
        warnings.simplefilter("always")
        call()
        call(check_closure=False)
    assert len(record) == 1 and record[0].filename == __file__
    assert issubclass(record[0].category, sp.OpenSurfaceWarning)
    assert "3 boundary edges" in str(record[0].message)


# ---------------------------------------------------------------------------
# Refused inputs: the messages of mass_properties for the same arguments.

def _bad(rows, value=np.nan):
    X = CUBE_VERTICES.copy()
    X[rows] = value
    return X


SHARED_CASES = {
    "complex": dict(vertices=CUBE_VERTICES + 0j),
    "ragged": dict(vertices=[[0, 0], [1]]),
    "two-columns": dict(vertices=CUBE_VERTICES[:, :2]),
    "float-faces": dict(faces=CUBE_FACES * 1.0),
    "flat-faces": dict(faces=CUBE_FACES.ravel()),
    "origin-shape": dict(origin=np.zeros(4)),
    "origin-inf": dict(origin=(1, np.inf, 2)),
    "nan-vertex": dict(vertices=_bad(3)),
    "inf-vertices": dict(vertices=_bad(slice(None), -np.inf)),
    "face-range": dict(faces=np.where(CUBE_FACES == 5, 8, CUBE_FACES)),
    "no-vertices": dict(vertices=np.zeros((0, 3))),
    "summation": dict(summation="pairwise"),
    "many-triangles": dict(faces=np.broadcast_to(np.zeros(3, int),
                                                 (2 ** 31, 3))),
}


@pytest.mark.parametrize("change", SHARED_CASES.values(),
                         ids=SHARED_CASES.keys())
def test_refusals_are_those_of_mass_properties(change):
    args = dict(vertices=CUBE_VERTICES, faces=CUBE_FACES, origin=None,
                summation="accurate")
    args.update(change)
    with pytest.raises((TypeError, ValueError)) as expected:
        sp.mass_properties(**args)
    w = np.zeros((len(np.asarray(args["vertices"], dtype=object)), 3))
    for call in [lambda: sp.hessian_vector_product(w=w, **args),
                 lambda: sp.hessians(**args)]:
        with pytest.raises(expected.type) as got:
            call()
        assert str(got.value) == str(expected.value)


@pytest.mark.parametrize("call, error, message", [
    (lambda: sp.hessian_vector_product(CUBE_VERTICES, CUBE_FACES,
                                       np.ones((7, 3))), ValueError,
     r"^w must have shape \(8, 3\) \(one direction per vertex\); it is a "
     r"float64 array of shape \(7, 3\)\.$"),
    (lambda: sp.hessian_vector_product(CUBE_VERTICES, CUBE_FACES,
                                       CUBE_VERTICES + 0j), TypeError,
     r"^w must be a real array .*; it is a complex128 array"),
    (lambda: sp.hessian_vector_product(CUBE_VERTICES, CUBE_FACES, None),
     TypeError, r"^w must be a real array .* of shape \(V, 3\), one "
     r"direction per vertex; it is None\.$"),
    # In the order of the checks: the vertices' dtype before w.
    (lambda: sp.hessian_vector_product(CUBE_VERTICES + 0j, CUBE_FACES, None),
     TypeError, r"^vertices must be a real array"),
    (lambda: sp.hessians(np.zeros((2001, 3)), CUBE_FACES), ValueError,
     r"^vertices has 2001 rows; at most 2000 vertices are supported by "
     r"hessians \(MAX_DENSE_HESSIAN_VERTICES\), .*hessian_vector_product "
     r"takes a mesh of any size\.$"),
], ids=["w-rows", "w-complex", "w-missing", "vertices-before-w",
        "dense-limit"])
def test_refused_directions_and_dense_sizes(call, error, message):
    with pytest.raises(error, match=message):
        call()
    assert sp.MAX_DENSE_HESSIAN_VERTICES == 2000
