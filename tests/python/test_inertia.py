"""inertia_tensor, principal_inertia, inertia_about_point and
closure_residual: against the toolbox's .m functions run by octave-cli on
the same props and grads, and against exact values, identities and
central differences without Octave.

Against the toolbox: the same bits for J, dJ, Jp, dJp and the sums of
closure_residual (elementwise arithmetic in the toolbox's order, and the
same reference BLAS for the dot products); within 1e-14 of the largest
magnitude for the moments, axes and dMoments (LAPACK's dsyev in Octave,
dsyevd in NumPy) and within 1e-14 relative for each residual (Octave's
scaled norm)."""

import os
import subprocess
from fractions import Fraction

import numpy as np
import pytest

import solidprops as sp
from meshes import CUBE_FACES, CUBE_VERTICES, TETRA_FACES, TETRA_VERTICES, \
    torus

TOOLBOX = os.environ.get("SOLIDPROPS_TOOLBOX", "")
OCTAVE = os.environ.get("SOLIDPROPS_OCTAVE_CLI", "")


def _turn(a, b, c):
    Rx = [[1, 0, 0], [0, np.cos(a), -np.sin(a)], [0, np.sin(a), np.cos(a)]]
    Ry = [[np.cos(b), 0, np.sin(b)], [0, 1, 0], [-np.sin(b), 0, np.cos(b)]]
    Rz = [[np.cos(c), -np.sin(c), 0], [np.sin(c), np.cos(c), 0], [0, 0, 1]]
    return np.array(Rz) @ Ry @ Rx


# A 1 x 2 x 3 box, turned about three axes and moved: distinct moments.
BOX = (CUBE_VERTICES * [1, 2, 3]) @ _turn(0.5, 0.3, 0.9).T + [4, -2, 7]
# The cube with an unused vertex (zero grads), without its top (z = 1).
OPEN_X = np.vstack([CUBE_VERTICES, [[5, 5, 5]]])
OPEN_F = CUBE_FACES[[0, 1, 4, 5, 6, 7, 8, 9, 10, 11]]
TORUS = torus(12, 9, jitter=0.1, seed=3)
TORUS_X = TORUS[0] * [1.3, 0.8, 1.0] + 1e3


def _mesh(X, F, results=("props", "grads"), **kw):
    return sp.mass_properties(X, F, results=results, check_closure=False,
                              **kw)


def _chain():
    # Moments 1, 1 + 0.9e-8, 1 + 1.8e-8 (turned): with tol 1e-8 each
    # neighbour is within it and the ends are not.
    Q = _turn(0.2, -0.4, 1.1)
    J = Q @ np.diag([1, 1 + 0.9e-8, 1 + 1.8e-8]) @ Q.T
    props = np.array([2, 1, 2, 3, J[0, 0], J[1, 1], J[2, 2], J[0, 1],
                      J[1, 2], J[0, 2]])
    return props, np.random.default_rng(4).standard_normal((10, 5))


# name: (props, grads, point, tol)
CASES = {
    "cube": (*_mesh(CUBE_VERTICES, CUBE_FACES), (0, 0, 0), 1.49e-8),
    "tetrahedron": (*_mesh(TETRA_VERTICES, TETRA_FACES), (1, 2, -3), 1e-12),
    "turned box": (*_mesh(BOX, CUBE_FACES), (4.5, -1, 7), 1e-8),
    "reversed box": (*_mesh(BOX, CUBE_FACES[:, ::-1]), (0, 0, 0), 1e-8),
    "open cube": (*_mesh(OPEN_X, OPEN_F), (0.5, 0.5, 0.5), 1e-8),
    "torus far away": (*_mesh(TORUS_X, TORUS[1]), (1e3, 1e3, 1e3), 1e-8),
    "torus, frame at the origin": (
        *_mesh(TORUS_X, TORUS[1], origin=(0, 0, 0)), (0, 0, 0), 1e-8),
    "torus dirDerivs": (
        *_mesh(TORUS_X, TORUS[1], ("props", "dirDerivs"),
               directions=np.random.default_rng(5).standard_normal(
                   TORUS_X.shape)), (1e3, 1e3, 0), 1e-8),
    "chain": (*_chain(), (0, 1, 0), 1e-8),
}

# Reads each case's props, grads (10 x M), point and tol, writes the
# results of the toolbox functions.
SCRIPT = r"""
addpath('{toolbox}'); cd('{folder}');
for k = 1:{count}
  r = @(name) fread(fopen(sprintf('%s%d', name, k)), Inf, 'double');
  props = r('props'); grads = reshape(r('grads'), 10, []); point = r('point');
  tol = r('tol');
  [J, dJ] = inertiaTensor(props, grads);
  [m, A, dm, rep] = principalInertia(props, grads, tol);
  [Jp, dJp] = inertiaAboutPoint(props, point', grads);
  if mod(size(grads, 2), 3) == 0
    [res, sums] = closureResidual(grads);
  else
    res = zeros(3, 1); sums = zeros(10, 3);
  end
  fid = fopen(sprintf('out%d', k), 'w');
  fwrite(fid, [J(:); dJ(:); m; A(:); dm(:); rep; Jp(:); dJp(:); res; sums(:)], 'double');
  fclose(fid);
end
"""


def _column_major(a, leading):
    """a as the toolbox holds it: the leading axes, then the rest as one
    column index (3*v + c for grads), in column-major order."""
    a = np.asarray(a, dtype=float)
    return a.reshape(a.shape[:leading] + (-1,)).ravel(order="F")


def _toolbox_grads(grads):
    return _column_major(grads, 1)


@pytest.mark.skipif(
    not (OCTAVE and os.path.exists(os.path.join(TOOLBOX, "solidprops.mex"))),
    reason="needs octave-cli and the built toolbox: set SOLIDPROPS_OCTAVE_CLI "
    "and SOLIDPROPS_TOOLBOX (ctest does)")
def test_the_toolbox_functions_give_the_same_results(tmp_path):
    cases = list(CASES.values())
    for k, (props, grads, point, tol) in enumerate(cases, 1):
        for name, a in [("props", props), ("grads", _toolbox_grads(grads)),
                        ("point", point), ("tol", tol)]:
            np.asarray(a, dtype="<f8").ravel().tofile(tmp_path / f"{name}{k}")
    subprocess.run([OCTAVE, "-H", "-q", "--no-init-file", "--eval",
                    SCRIPT.format(toolbox=TOOLBOX, folder=tmp_path,
                                  count=len(cases))],
                   check=True, timeout=120)
    for k, (name, (props, grads, point, tol)) in enumerate(CASES.items(), 1):
        M = grads[0].size
        out = np.fromfile(tmp_path / f"out{k}", dtype="<f8")
        sizes = [9, 9 * M, 3, 9, 3 * M, 3, 9, 9 * M, 3, 30]
        (J, dJ, m, A, dm, rep, Jp, dJp, res, sums) = np.split(
            out, np.cumsum(sizes)[:-1])

        ours_J, ours_dJ = sp.inertia_tensor(props, grads)
        ours_Jp, ours_dJp = sp.inertia_about_point(props, point, grads)
        for theirs, ours in [(J, ours_J), (dJ, ours_dJ), (Jp, ours_Jp),
                             (dJp, ours_dJp)]:
            assert _column_major(ours, 2).tobytes() == theirs.tobytes(), name

        moments, axes, dMoments, repeated = sp.principal_inertia(
            props, grads, tol, return_repeated=True)
        assert list(repeated) == list(rep == 1), name
        scale = np.max(np.abs(m))
        assert np.max(np.abs(moments - m)) <= 1e-14 * scale, name
        # Axes, and so the derivatives, are off by about eps over the
        # relative gap between groups (just above tol in the chain).
        gaps = [moments[k + 1] - moments[k] for k in range(2)
                if not (repeated[k] and repeated[k + 1])]
        near = max(1e-14, 4 * np.finfo(float).eps * scale / min(gaps)) \
            if gaps else 1e-14
        np.testing.assert_allclose(_column_major(dMoments, 1), dm, rtol=0,
                                   atol=near * np.max(np.abs(dm)),
                                   err_msg=name)
        # Axes of repeated moments are any basis of their space, which
        # also leaves the third axis's sign free: compare the projectors
        # onto each group's space then, else the axes themselves.
        A = A.reshape(3, 3, order="F")
        if repeated.any():
            for members in (np.flatnonzero(repeated),
                            np.flatnonzero(~repeated)):
                P, Q = axes[:, members], A[:, members]
                assert np.max(np.abs(P @ P.T - Q @ Q.T)) <= near, name
        else:
            assert np.max(np.abs(axes - A)) <= near, name

        if grads.ndim == 3:
            residuals, ours_sums = sp.closure_residual(grads,
                                                       return_sums=True)
            assert _column_major(ours_sums, 2).tobytes() == sums.tobytes(), \
                name
            np.testing.assert_allclose(residuals, res, rtol=1e-14, atol=0,
                                       err_msg=name)


# ---------------------------------------------------------------------------
# Without Octave.

def test_principal_axes_rebuild_the_tensor_in_a_right_handed_frame():
    for name, (props, grads, _, tol) in CASES.items():
        moments, axes = sp.principal_inertia(props, tol=tol)
        J = sp.inertia_tensor(props)
        assert np.all(np.diff(moments) >= 0), name
        np.testing.assert_allclose(axes @ np.diag(moments) @ axes.T, J,
                                   atol=1e-14 * np.max(np.abs(J)))
        np.testing.assert_allclose(axes.T @ axes, np.eye(3), atol=1e-15)
        assert np.linalg.det(axes) == pytest.approx(1, abs=1e-14), name
        for k in range(2):
            assert axes[np.argmax(np.abs(axes[:, k])), k] > 0, name


def test_derivatives_match_central_differences():
    # The turned box moved vertex by vertex: dMoments (distinct moments)
    # and dJp from the grads against differences of the functions
    # themselves on the moved meshes.
    props, grads = CASES["turned box"][:2]
    point = np.array([4.5, -1, 7])
    _, _, dMoments = sp.principal_inertia(props, grads)
    _, dJp = sp.inertia_about_point(props, point, grads)
    h = 1e-6
    for v, c in [(0, 0), (3, 1), (6, 2)]:
        moved = []
        for step in (h, -h):
            X = BOX.copy()
            X[v, c] += step
            p = _mesh(X, CUBE_FACES, "props")
            moved.append((sp.principal_inertia(p)[0],
                          sp.inertia_about_point(p, point)))
        fd_moments = (moved[0][0] - moved[1][0]) / (2 * h)
        fd_Jp = (moved[0][1] - moved[1][1]) / (2 * h)
        np.testing.assert_allclose(dMoments[:, v, c], fd_moments, rtol=1e-7,
                                   atol=1e-7)
        np.testing.assert_allclose(dJp[:, :, v, c], fd_Jp, rtol=1e-7,
                                   atol=1e-7)


def test_repeated_moments_take_the_derivative_of_their_mean():
    # The tetrahedron (0, e1, e2, e3): two equal moments. Moving a vertex
    # along the symmetric direction keeps them equal, and the mean of the
    # pair moves as its trace says.
    props, grads = CASES["tetrahedron"][:2]
    moments, axes, dMoments, repeated = sp.principal_inertia(
        props, grads, return_repeated=True)
    assert repeated.tolist().count(True) == 2
    pair = np.flatnonzero(repeated)
    _, dJ = sp.inertia_tensor(props, grads)
    A = axes[:, pair]
    for v in range(4):
        for c in range(3):
            mean = np.trace(A.T @ dJ[:, :, v, c] @ A) / 2
            assert dMoments[pair, v, c] == pytest.approx([mean, mean],
                                                         abs=1e-15)


def test_inertia_about_a_corner_is_the_exact_integral():
    # The unit cube about its corner at the origin: the integrals of
    # y^2 + z^2 and -x y over the cube, exact in binary.
    props = sp.mass_properties(CUBE_VERTICES, CUBE_FACES, results="props")
    Jp = sp.inertia_about_point(props, [0, 0, 0])
    exact = [[Fraction(2, 3), Fraction(-1, 4), Fraction(-1, 4)],
             [Fraction(-1, 4), Fraction(2, 3), Fraction(-1, 4)],
             [Fraction(-1, 4), Fraction(-1, 4), Fraction(2, 3)]]
    np.testing.assert_allclose(Jp, np.array(exact, dtype=float), rtol=0,
                               atol=2e-16)
    assert sp.inertia_about_point(props, (0.5, 0.5, 0.5)).tolist() == \
        sp.inertia_tensor(props).tolist()


def test_closure_residual_of_the_open_cube():
    # Without its top, the cube's centroid moves half as fast when the box
    # moves up (sums[3, 2] = 0.5); closed, the sums are 0, I, 0.
    props, grads = CASES["open cube"][:2]
    residuals, sums = sp.closure_residual(grads, return_sums=True)
    assert sums[3, 2] == 0.5
    assert np.all(residuals[1:] > 0.1)
    toolbox_layout = _toolbox_grads(grads).reshape(10, -1, order="F")
    assert sp.closure_residual(toolbox_layout).tobytes() == \
        residuals.tobytes()
    closed = CASES["cube"][1]
    residuals, sums = sp.closure_residual(closed, return_sums=True)
    assert np.all(residuals <= 1e-15)
    np.testing.assert_allclose(sums, np.vstack([np.zeros((1, 3)), np.eye(3),
                                                np.zeros((6, 3))]),
                               atol=1e-15)
    assert np.isnan(sp.closure_residual(np.zeros((10, 0, 3)))).all()


@pytest.mark.parametrize("call, error, message", [
    (lambda: sp.inertia_tensor(np.ones(9)), ValueError,
     r"^props must be a real vector of the 10 mass properties .*; it is a "
     r"float64 array of shape \(9,\)\.$"),
    (lambda: sp.inertia_tensor(np.ones((2, 5))), ValueError, "shape \\(2, 5\\)"),
    (lambda: sp.inertia_tensor(np.ones(10) + 0j), TypeError,
     "it is a complex128 array"),
    (lambda: sp.inertia_tensor(np.ones(10, bool)), TypeError,
     "it is a bool array"),
    (lambda: sp.inertia_tensor(np.ones(10), np.ones((9, 3))), ValueError,
     r"^grads must be a real array with 10 rows"),
    (lambda: sp.inertia_tensor(np.ones(10), np.ones(10, object)), TypeError,
     "it is an object array"),
    (lambda: sp.principal_inertia(np.r_[0, np.full(9, np.nan)]), ValueError,
     r"not finite \(is the volume zero\?\)"),
    (lambda: sp.principal_inertia(np.r_[6, 0, 0, 0, 6.5, 5, 2.5, 0, 0, 0],
                                  tol=-1), ValueError, "tol must be"),
    (lambda: sp.principal_inertia(np.r_[6, 0, 0, 0, 6.5, 5, 2.5, 0, 0, 0],
                                  tol=np.nan), ValueError, "tol must be"),
    (lambda: sp.inertia_about_point(np.ones(10), [0, np.inf, 0]), ValueError,
     r"^point must be a real, finite point"),
    (lambda: sp.inertia_about_point(np.ones(10), [0, 0]), ValueError,
     r"^point must be a real, finite point"),
    (lambda: sp.closure_residual(np.ones((10, 4))), ValueError,
     r"^grads must be the \(10, V, 3\) vertex derivatives"),
    (lambda: sp.closure_residual(np.ones((10, 4, 2))), ValueError,
     r"^grads must be the \(10, V, 3\)"),
])
def test_refused_inputs(call, error, message):
    with pytest.raises(error, match=message):
        call()
