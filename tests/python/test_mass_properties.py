"""solidprops.mass_properties and corner_mass_properties: values, layouts,
derivatives, refused inputs and the zero-copy path."""

import tracemalloc

import numpy as np
import pytest

import solidprops as sp
from exact_jets import Jet, exact_props as jet_props
from meshes import (CUBE_FACES, CUBE_VERTICES, TETRA_FACES, TETRA_VERTICES,
                    corners, torus)

CUBE_PROPS = [1, 0.5, 0.5, 0.5, 1 / 6, 1 / 6, 1 / 6, -0.0, -0.0, -0.0]
TETRA_PROPS = [1 / 6, 0.25, 0.25, 0.25, 1 / 80, 1 / 80, 1 / 80,
               1 / 480, 1 / 480, 1 / 480]


def same_bits(a, b):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    return a.shape == b.shape and a.tobytes() == b.tobytes()


# ---------------------------------------------------------------------------
# Values and layouts.

@pytest.mark.parametrize("X, F, expected", [
    (CUBE_VERTICES, CUBE_FACES, CUBE_PROPS),
    (TETRA_VERTICES, TETRA_FACES, TETRA_PROPS),
], ids=["cube", "tetra"])
def test_fixtures_about_the_coordinate_origin(X, F, expected):
    props = sp.mass_properties(X, F, origin=(0, 0, 0), results="props")
    np.testing.assert_allclose(props, expected, rtol=4e-16, atol=0)
    # The signs of the zero products are part of the result.
    assert np.array_equal(np.signbit(props), np.signbit(expected))


def test_results_are_the_ones_asked_for_with_the_same_bits():
    X, F = torus(9, 7, jitter=0.1, seed=3)
    D = np.random.default_rng(4).standard_normal(X.shape)
    props, grads, dirs = sp.mass_properties(X, F, D)
    assert props.shape == (10,) and grads.shape == (10, len(X), 3)
    assert dirs.shape == (10, len(X)) and dirs.flags.f_contiguous
    # grads is the core's buffer, (V, 3, 10) in C order, seen transposed.
    assert grads.transpose(1, 2, 0).flags.c_contiguous
    for results in ["props", ("props",), ("grads", "props"),
                    ("dirDerivs",), ("dirDerivs", "grads", "props")]:
        out = sp.mass_properties(X, F, D, results=results)
        out = (out,) if isinstance(results, str) else out
        names = (results,) if isinstance(results, str) else results
        full = dict(props=props, grads=grads, dirDerivs=dirs)
        assert len(out) == len(names)
        for name, value in zip(names, out):
            assert same_bits(value, full[name]), (results, name)


class FreshNames:
    """A sequence whose items are made as they are asked for, so that only
    the caller's reference keeps each alive."""

    def __init__(self, *names):
        self.names = names

    def __len__(self):
        return len(self.names)

    def __getitem__(self, k):
        if k >= len(self.names):
            raise IndexError(k)
        return "".join(list(self.names[k]))


def test_results_from_sequences_that_make_their_items():
    X, F = torus(5, 4, jitter=0.1, seed=1)
    expected = sp.mass_properties(X, F, results=("grads", "props"))
    for results in [np.array(["grads", "props"]), FreshNames("grads", "props")]:
        assert all(map(same_bits, sp.mass_properties(X, F, results=results),
                       expected))
    # A name of 16 MiB, freed at once if not held, is quoted cut short.
    with pytest.raises(ValueError, match=r"; 'xxxxx+\.\.\. is none of them\.$"):
        sp.mass_properties(X, F, results=FreshNames("props", "x" * 2 ** 24))


@pytest.mark.parametrize("shape", [(3,), (1, 3), (3, 1)])
def test_origin_is_a_row_column_or_flat_point(shape):
    X, F = torus(5, 4, jitter=0.1, seed=1)
    O = np.array([0.5, -2.0, 1.25])
    assert all(map(same_bits, sp.mass_properties(X, F, origin=O.reshape(shape)),
                   sp.mass_properties(X, F, origin=tuple(O))))


def test_mesh_form_is_the_corner_form_on_shifted_corners():
    X, F = torus(11, 6, jitter=0.2, seed=5)
    X = X + [1e3, -2e2, 5e1]
    D = np.random.default_rng(6).standard_normal(X.shape)
    for O in [(0.0, 0.0, 0.0), (1e3, -2e2, 5e1), (0.25, 7.5, -3.0)]:
        P1, P2, P3, T = corners(X - O, F)
        props, grads, dirs = sp.corner_mass_properties(P1, P2, P3, T, D)
        props[1:4] += O
        got = sp.mass_properties(X, F, D, origin=O, summation="sequential")
        assert all(map(same_bits, got, (props, grads, dirs))), O
        # The accurate sums agree to the sequential ones' error, which far
        # from the frame's origin is the inertia's cancellation.
        accurate = sp.mass_properties(X, F, D, origin=O, results="props")
        np.testing.assert_allclose(accurate, props, rtol=1e-7)


def test_summation_takes_two_names():
    X, F = torus(5, 4, jitter=0.1, seed=2)
    with pytest.raises(ValueError, match="summation must be"):
        sp.mass_properties(X, F, summation="pairwise")


def test_default_origin_is_the_centre_of_the_used_vertices():
    X = np.vstack([CUBE_VERTICES * 2 + 5, [[1e9, -1e9, 3.0]]])  # last unused
    expected = sp.mass_properties(X, CUBE_FACES, origin=(6, 6, 6))
    assert all(map(same_bits, sp.mass_properties(X, CUBE_FACES), expected))


def test_dirDerivs_are_grads_along_the_directions_and_zero_without():
    X, F = torus(8, 5, jitter=0.1, seed=7)
    D = np.random.default_rng(8).standard_normal(X.shape)
    _, grads, dirs = sp.mass_properties(X, F, D)
    # The core sums from +0 in the order x, y, z.
    expected = ((0.0 + grads[:, :, 0] * D[:, 0]) + grads[:, :, 1] * D[:, 1]
                ) + grads[:, :, 2] * D[:, 2]
    assert same_bits(dirs, expected)
    assert same_bits(sp.mass_properties(X, F, results="dirDerivs"),
                     np.zeros((10, len(X))))


def test_empty_meshes():
    props, grads, dirs = sp.mass_properties(np.zeros((0, 3)),
                                            np.zeros((0, 3), int))
    assert props[0] == 0 and np.isnan(props[1:]).all()
    assert grads.shape == (10, 0, 3) and dirs.shape == (10, 0)


@pytest.mark.parametrize("empty", [[], ()])
def test_an_empty_list_is_no_faces(empty):
    # NumPy makes an empty list a float64 (0,) array; as faces it is no
    # rows, as vertices no vertices.
    for X in (CUBE_VERTICES, empty):
        expected = sp.mass_properties(np.asarray(X, float).reshape(-1, 3),
                                      np.zeros((0, 3), np.int64))
        got = sp.mass_properties(X, empty)
        assert all(same_bits(a, b) for a, b in zip(got, expected))
    assert sp.surface_closure(empty, 0).closed


# ---------------------------------------------------------------------------
# Against exact rational arithmetic: the divergence-theorem sums in
# Fractions, with jets for the derivative along the directions.

def exact_props(X, F, D):
    """The ten props and their derivative along D, as (value, derivative)."""
    P = [[Jet(int(x), int(d)) for x, d in zip(X[v], D[v])]
         for v in range(len(X))]
    return [(q.a, q.b1) for q in jet_props(P, F)]


@pytest.mark.parametrize("offset", [0, 10 ** 6])
def test_integer_meshes_agree_with_exact_arithmetic(offset):
    rng = np.random.default_rng(9)
    for trial in range(3):
        X = (CUBE_VERTICES * 4 + rng.integers(-1, 2, (8, 3)) + offset)
        D = rng.integers(-3, 4, X.shape).astype(float)
        props, grads, dirs = sp.mass_properties(X, CUBE_FACES, D)
        exact = exact_props(X.astype(int), CUBE_FACES, D.astype(int))
        value = np.array([float(v) for v, _ in exact])
        slope = np.array([float(d) for _, d in exact])
        # Per row: its own size, or for the inertia that of the largest
        # moment. Far from the coordinate origin the default frame keeps
        # the inertia as accurate as near it.
        scale = np.concatenate([np.abs(value[:4]),
                                np.full(6, np.abs(value[4:7]).max())])
        assert np.all(np.abs(props - value) <= 1e-15 * scale), trial
        slope_scale = np.concatenate([np.abs(slope[:4]),
                                      np.full(6, np.abs(slope[4:7]).max())])
        assert np.all(np.abs(dirs.sum(axis=1) - slope)
                      <= 1e-13 * np.maximum(slope_scale, 1)), trial
        assert grads.shape == (10, 8, 3)


# ---------------------------------------------------------------------------
# Against central differences.

def test_grads_match_central_differences():
    X, F = torus(10, 6, jitter=0.15, seed=10)
    _, grads = sp.mass_properties(X, F, results=("props", "grads"))
    h = 1e-6
    rng = np.random.default_rng(11)
    for v, c in zip(rng.integers(0, len(X), 12), rng.integers(0, 3, 12)):
        up, down = X.copy(), X.copy()
        up[v, c] += h
        down[v, c] -= h
        fd = (sp.mass_properties(up, F, results="props")
              - sp.mass_properties(down, F, results="props")) / (2 * h)
        np.testing.assert_allclose(grads[:, v, c], fd, rtol=1e-6, atol=1e-8)


# ---------------------------------------------------------------------------
# Refused inputs: exception, message, and that nothing else is tried first.

def _mesh(**changes):
    args = dict(vertices=CUBE_VERTICES, faces=CUBE_FACES)
    args.update(changes)
    return lambda: sp.mass_properties(**args)


def _with_rows(rows, value=np.nan):
    X = CUBE_VERTICES.copy()
    X[rows] = value
    return X


def _replaced(F, old, new):
    F = F.copy()
    F[F == old] = new
    return F


def _broadcast(rows, dtype=float):
    return np.broadcast_to(np.zeros(3, dtype), (rows, 3))


MESH_CASES = [
    (_mesh(vertices=CUBE_VERTICES + 0j), TypeError,
     r"^vertices must be a real array .*; it is a complex128 array of "
     r"shape \(8, 3\)\.$"),
    (_mesh(vertices=[[0, 0], [1]]), TypeError, "cannot make an array"),
    (_mesh(vertices=CUBE_VERTICES[:, :2]), ValueError,
     r"^vertices must have shape \(n, 3\) .*float64 array of shape \(8, 2\)"),
    (_mesh(faces=CUBE_FACES * 1.0), TypeError,
     r"^faces must be an integer array .*float64 array of shape \(12, 3\)"),
    (_mesh(faces=CUBE_FACES.ravel()), ValueError,
     r"^faces must have shape \(n, 3\) .*int64 array of shape \(36,\)"),
    (_mesh(directions=np.ones((7, 3))), ValueError,
     r"^directions must have shape \(8, 3\) .*shape \(7, 3\)"),
    *[(_mesh(origin=np.zeros(shape)), ValueError,
       r"^origin must be a finite real point \(x, y, z\); it is a float64 "
       rf"array of shape \({text}\)\.$")
      for shape, text in [((1, 1, 3), "1, 1, 3"), ((3, 1, 1), "3, 1, 1"),
                          ((4,), "4,"), ((2,), "2,"), ((), ""),
                          ((3, 3), "3, 3"), ((0, 3), "0, 3")]],
    (_mesh(origin=(1, np.inf, 2)), ValueError,
     r"^origin must be a finite real point"),
    (_mesh(faces=_broadcast(2 ** 31, int)), ValueError,
     r"^faces has 2147483648 rows; at most 2147483647 triangles"),
    (_mesh(vertices=_broadcast(71582789)), ValueError,
     r"^vertices has 71582789 rows; at most 71582788 vertices"),
    (_mesh(vertices=np.vstack([CUBE_VERTICES, [[0, np.nan, 0]]])), ValueError,
     r"^Vertex 8 is not finite: vertices\[8\] holds Inf or NaN\.$"),
    (_mesh(vertices=_with_rows(slice(None), -np.inf)), ValueError,
     r"^Vertices 0, 1, 2, 3, 4, \.\.\. \(8 in all\) are not finite"),
    (_mesh(faces=np.where(CUBE_FACES == 5, -1, CUBE_FACES)), ValueError,
     r"^faces\[2, 1\] is -1; vertex indices run from 0 to 7 \(the rows of "
     r"vertices\)\.$"),
    (_mesh(faces=_replaced(CUBE_FACES.astype(np.uint64), 7, 2 ** 63 + 7)),
     ValueError,
     r"^faces\[3, 1\] is 9223372036854775815;"),
    (_mesh(vertices=np.zeros((0, 3))), ValueError,
     r"^faces\[0, 0\] is 0, but vertices has no rows"),
    (_mesh(results="volume"), ValueError, "'volume' is none of them"),
    (_mesh(results=()), ValueError, "asks for no result"),
    (_mesh(results=["props", 1]), ValueError, r"; 1 is none of them\.$"),
    (_mesh(results=None), TypeError, r"^results must be a name or a sequence"),
    # Bytes are no name, and not the names 112, 114, ...
    (_mesh(results=b"props"), TypeError,
     r"^results must be a name \(a str\) .*; it is b'props', bytes, not a "
     r"str\.$"),
    (_mesh(results=bytearray(b"props")), TypeError, "bytes, not a str"),
    # "an" before a vowel.
    (_mesh(vertices=CUBE_VERTICES.astype(object)), TypeError,
     r"; it is an object array of shape \(8, 3\)\.$"),
    (_mesh(faces=[[]]), ValueError,
     r"^faces must have shape \(n, 3\) .*; it is an int64 array of shape "
     r"\(1, 0\)\.$"),
    (_mesh(faces=CUBE_FACES.astype(np.uint8).ravel()), ValueError,
     r"; it is a uint8 array of shape \(36,\)\.$"),
    (_mesh(faces=[[0, 1], [2]]), TypeError,
     r"; it is a list that NumPy cannot make an array of\.$"),
    # An empty float64 array has a dtype; an empty list has none.
    (_mesh(faces=np.array([])), TypeError,
     r"; it is a float64 array of shape \(0,\)\.$"),
]


def _corner(k=None, value=None):
    P1, P2, P3, T = corners(TETRA_VERTICES, TETRA_FACES)
    args = [P1, P2, P3, T, np.zeros((4, 3))]
    if k is not None:
        args[k] = value
    return lambda: sp.corner_mass_properties(*args)


def _T(value, at=(2, 1)):
    T = corners(TETRA_VERTICES, TETRA_FACES)[3]
    T[at] = value
    return T


CORNER_CASES = [
    (_corner(3, _T(1) + 0j), TypeError,
     r"^T must be a real array .*complex128 array of shape \(4, 3\)"),
    (_corner(1, np.zeros((4, 2))), ValueError,
     r"^All matrices must have 3 columns\. P2 is a float64 array of shape "
     r"\(4, 2\)\.$"),
    (_corner(3, np.ones((5, 3))), ValueError,
     r"^P1, P2, P3 and T must have as many rows: .* T a float64 array of "
     r"shape \(5, 3\)"),
    (_corner(4, _broadcast(71582789)), ValueError,
     r"^D has 71582789 rows; at most 71582788 vertices are supported, so "
     r"that grads \(10 x 3V\) has fewer than 2\^31 elements\.$"),
    (_corner(3, _T(0)), ValueError,
     r"^T\(3,2\) is 0; vertex numbers must be whole numbers from 1 to 4, "
     r"the row count of D\.$"),
    (_corner(3, _T(-0.0)), ValueError, r"^T\(3,2\) is -0;"),
    (_corner(3, _T(2.5)), ValueError, r"^T\(3,2\) is 2\.5;"),
    (_corner(3, _T(np.nan, (0, 0))), ValueError, r"^T\(1,1\) is NaN;"),
    (_corner(4, np.zeros((0, 3))), ValueError,
     r"^T\(1,1\) is 1, but D has no rows, so there is no vertex for T to "
     r"name\.$"),
]


@pytest.mark.parametrize("call, error, message", MESH_CASES + CORNER_CASES)
def test_refused_inputs(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_too_many_triangles_in_the_corner_form():
    P = _broadcast(2 ** 31)
    with pytest.raises(ValueError, match=r"^P1, P2, P3 and T have 2147483648 "
                       r"rows; at most 2147483647 triangles are supported\.$"):
        sp.corner_mass_properties(P, P, P, P, np.zeros((1, 3)))


# ---------------------------------------------------------------------------
# Layouts and copies.

# Whether the vertex list, and an argument of the corner form, is read in
# place: the vertex list in either order, the corner form's Fortran-ordered.
@pytest.mark.parametrize("layout, vertices_in_place, corners_in_place", [
    (lambda X: np.asfortranarray(X), True, True),
    (lambda X: np.ascontiguousarray(X), True, False),
    (lambda X: np.asfortranarray(X, dtype=np.float32), False, False),
    (lambda X: np.asfortranarray(X).astype(">f8", order="F"), False, False),
    (lambda X: np.ascontiguousarray(X).astype(">f8"), False, False),
    (lambda X: np.asfortranarray(np.hstack([X, X]))[:, :3], True, True),
    (lambda X: np.ascontiguousarray(np.hstack([X, X]))[:, :3], False, False),
    (lambda X: np.asfortranarray(X)[::2], False, False),
], ids=["fortran", "c", "float32", "big-endian", "big-endian-c",
        "fortran-columns", "c-columns", "strided"])
def test_float64_is_read_in_place_in_the_layouts_the_core_reads(
        layout, vertices_in_place, corners_in_place):
    X = layout(torus(6, 5)[0])
    address = sp._core.core_input_address
    assert (address(X, vertices=True) == X.ctypes.data) == vertices_in_place
    assert (address(X) == X.ctypes.data) == corners_in_place


@pytest.mark.parametrize("order", ["C", "F"])
def test_mass_properties_copies_no_float64_vertices(order):
    # A million vertices, of which the cube uses eight: a copy of the list
    # would be 24 MB, the only allocation that could grow with them.
    X = np.zeros((2 ** 20, 3), order=order)
    X[:8] = CUBE_VERTICES
    tracemalloc.start()
    props = sp.mass_properties(X, CUBE_FACES, results="props")
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    assert same_bits(props, sp.mass_properties(CUBE_VERTICES, CUBE_FACES,
                                               results="props"))
    assert peak < 2 ** 16


@pytest.mark.parametrize("results", ["props", ("props", "grads"), None])
def test_both_orders_of_the_vertex_list_give_the_same_bits(results):
    X, F = torus(7, 4, jitter=0.1, seed=5)
    X = X + 1e4
    kwargs = {} if results is None else {"results": results}
    c = sp.mass_properties(np.ascontiguousarray(X), F, **kwargs)
    f = sp.mass_properties(np.asfortranarray(X), F, **kwargs)
    if results == "props":
        c, f = (c,), (f,)
    assert all(map(same_bits, c, f))


FACE_LAYOUTS = {
    "int32": lambda F: F.astype(np.int32),
    "int32-fortran": lambda F: np.asfortranarray(F, dtype=np.int32),
    "int32-rows": lambda F: np.hstack([F, F]).astype(np.int32)[:, :3],
    "int32-strided": lambda F: np.repeat(F, 2, axis=0).astype(np.int32)[::2],
    "int64-fortran": lambda F: np.asfortranarray(F),
    "int64-strided": lambda F: np.repeat(F, 2, axis=0)[::2],
    "int64-columns": lambda F: np.asfortranarray(np.hstack([F, F]))[:, :3],
    "int32-big-endian": lambda F: F.astype(">i4"),
    "uint16": lambda F: F.astype(np.uint16),
    "uint64": lambda F: F.astype(np.uint64),
    "list": lambda F: F.tolist(),
}


@pytest.mark.parametrize("results", ["props", ("props", "grads"), None])
@pytest.mark.parametrize("convert", FACE_LAYOUTS.values(),
                         ids=FACE_LAYOUTS.keys())
def test_faces_of_any_integer_layout_give_the_same_bits(convert, results):
    X, F = torus(7, 4, jitter=0.1, seed=12)
    X = X + 1e4
    D = np.random.default_rng(3).standard_normal(X.shape)
    kwargs = {} if results is None else {"results": results}
    expected = sp.mass_properties(X, F, D, **kwargs)
    got = sp.mass_properties(X, convert(F), D, **kwargs)
    if results == "props":
        expected, got = (expected,), (got,)
    assert all(map(same_bits, got, expected))


# int32 and int64 faces of any strides are read where they lie: a copy of
# a million faces would be 12 or 24 MB.
@pytest.mark.parametrize("layout", [
    lambda F: F.astype(np.int32), lambda F: np.asfortranarray(F),
    lambda F: np.repeat(F, 2, axis=0).astype(np.int32)[::2],
], ids=["int32", "int64-fortran", "int32-strided"])
def test_integer_faces_are_not_copied(layout):
    F = layout(np.tile(CUBE_FACES, (2 ** 20 // 12 * 2, 1)))
    tracemalloc.start()
    props = sp.mass_properties(CUBE_VERTICES, F, results="props",
                               check_closure=False)
    closure = sp.surface_closure(F, 8)
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    assert props[0] == len(F) // 12 and closure.over_shared_edges == 18
    assert peak < 2 ** 16
