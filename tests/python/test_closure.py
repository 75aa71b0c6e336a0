"""The closure check: surface_closure's record against a model of the edge
classes, and the OpenSurfaceWarning of mass_properties."""

import os
import subprocess
import sys
import warnings

import numpy as np
import pytest

import solidprops as sp
from meshes import CUBE_FACES, CUBE_VERTICES, TETRA_FACES, TETRA_VERTICES, \
    torus

OPEN_CUBE = CUBE_FACES[1:]  # face [0, 2, 1] removed
REVERSED_FACE = CUBE_FACES.copy()
REVERSED_FACE[2] = REVERSED_FACE[2, ::-1]
TOOLBOX = os.environ.get("SOLIDPROPS_TOOLBOX", "")
OCTAVE = os.environ.get("SOLIDPROPS_OCTAVE_CLI", "")
TAIL = (". Its results depend on the frame (see solidprops.surface_closure);"
        " check_closure=False skips this check.")


def closure_model(F):
    """The counts and first edges, 0-based, by grouping the edges of the
    faces on their two vertices."""
    uses, degenerate = {}, []
    for r, f in enumerate(map(tuple, F)):
        if len(set(f)) < 3:
            degenerate.append(r)
            continue
        for c in range(3):
            a, b = f[c], f[(c + 1) % 3]
            uses.setdefault(frozenset((a, b)), []).append((r, c, a, b))
    boundary = [u for u in uses.values() if len(u) == 1]
    over = [u for u in uses.values() if len(u) >= 3]
    same = [u for u in uses.values() if len(u) == 2 and u[0][2:] == u[1][2:]]

    def first(edges):
        # The lowest row, then the first corner, of any edge of the class.
        if not edges:
            return None
        r, _, a, b = min(min(u) for u in edges)
        return (r, a, b)
    return (len(boundary), len(over), len(same), len(degenerate),
            first(boundary), first(over), first(same),
            degenerate[0] if degenerate else None)


def test_surface_closure_is_the_model_on_random_face_lists():
    rng = np.random.default_rng(0)
    for trial in range(400):
        nv = int(rng.integers(1, 7))
        F = rng.integers(0, nv, (int(rng.integers(0, 12)), 3))
        assert tuple(sp.surface_closure(F, nv)) == closure_model(F), F


@pytest.mark.parametrize("F, nv, expected", [
    (CUBE_FACES, 8, (0, 0, 0, 0, None, None, None, None)),
    (OPEN_CUBE, 8, (3, 0, 0, 0, (0, 1, 2), None, None, None)),
    (REVERSED_FACE, 8, (0, 0, 3, 0, None, None, (2, 6, 5), None)),
    (np.vstack([TETRA_FACES, TETRA_FACES[1:2]]), 4,
     (0, 3, 0, 0, None, (0, 1, 0), None, None)),
    (np.vstack([CUBE_FACES, [[2, 2, 5]]]), 9,
     (0, 0, 0, 1, None, None, None, 12)),
    (np.zeros((0, 3), int), 0, (0, 0, 0, 0, None, None, None, None)),
], ids=["closed", "open", "reversed", "repeated", "degenerate", "empty"])
def test_surface_closure_fixtures(F, nv, expected):
    record = sp.surface_closure(F, nv)
    assert record == expected
    assert record.closed == (expected[:3] == (0, 0, 0))
    assert record.first_boundary_edge == expected[4]


@pytest.mark.parametrize("F, nv, error, message", [
    (CUBE_FACES, 7, ValueError,
     r"^faces\[3, 1\] is 7; vertex indices run from 0 to 6 "
     r"\(vertex_count - 1\)\.$"),
    (CUBE_FACES, 0, ValueError, r"^faces\[0, 0\] is 0, but vertex_count is "
     r"0, so there is no vertex for faces to name\.$"),
    (CUBE_FACES, -1, ValueError, r"^vertex_count must be a whole number "
     r"from 0 to 71582788, the vertex count; it is -1\.$"),
    (CUBE_FACES, 71582789, ValueError, "it is 71582789"),
    (CUBE_FACES, 8.0, TypeError, "integer"),
    (CUBE_FACES * 1.0, 8, TypeError, r"^faces must be an integer array"),
    (CUBE_FACES.T, 8, ValueError, r"^faces must have shape \(n, 3\)"),
])
def test_surface_closure_refuses(F, nv, error, message):
    with pytest.raises(error, match=message):
        sp.surface_closure(F, nv)


# ---------------------------------------------------------------------------
# The warning of mass_properties, on each of its passes over the faces.

RESULTS = ["props", ("props", "grads"), ("dirDerivs",)]


@pytest.mark.parametrize("results", RESULTS)
@pytest.mark.parametrize("F, message", [
    (OPEN_CUBE, "The surface is not closed: 3 boundary edges, 0 edges shared "
     "by more than two faces, 0 pairs of faces wound the same way; the first "
     "boundary edge is 1 -> 2 in face 0" + TAIL),
    (REVERSED_FACE, "The surface is not closed: 0 boundary edges, 0 edges "
     "shared by more than two faces, 3 pairs of faces wound the same way; "
     "the first same-wound pair is 6 -> 5 in face 2" + TAIL),
], ids=["open", "reversed"])
def test_open_surfaces_warn_with_the_counts(F, message, results):
    with pytest.warns(sp.OpenSurfaceWarning) as record:
        out = sp.mass_properties(CUBE_VERTICES, F, results=results)
    assert [str(w.message) for w in record] == [message]
    assert record[0].filename == __file__  # the caller's line
    # The results are those of the unchecked call.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        unchecked = sp.mass_properties(CUBE_VERTICES, F, results=results,
                                       check_closure=False)
    pairs = zip(out, unchecked) if isinstance(out, tuple) else [(out,
                                                                unchecked)]
    assert all(a.tobytes() == b.tobytes() for a, b in pairs)


@pytest.mark.parametrize("results", RESULTS)
@pytest.mark.parametrize("X, F", [
    (CUBE_VERTICES, CUBE_FACES), torus(6, 5),
    (np.vstack([CUBE_VERTICES, [[9, 9, 9]]]),
     np.vstack([CUBE_FACES, [[2, 2, 5]]])),
], ids=["cube", "torus", "cube-and-sliver"])
def test_closed_surfaces_do_not_warn(X, F, results):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        sp.mass_properties(X, F, results=results)


def _soup_and_tetrahedron(triangles):
    """triangles separate triangles (three boundary edges each) after a
    closed tetrahedron (four faces)."""
    X = np.vstack([TETRA_VERTICES,
                   np.random.default_rng(2).random((3 * triangles, 3))])
    F = np.vstack([TETRA_FACES, 4 + np.arange(3 * triangles).reshape(-1, 3)])
    return X, F.astype(int)


def _note(boundary, edges):
    return (TAIL + f" The vertices look unmerged ({boundary} of the {edges} "
            "edges of the faces are boundary edges): weld equal corners "
            "first, as solidprops.read_mesh does.")


# As solidpropsMesh: 90 % of the faces' edges on the boundary, 108 of 120,
# names unmerged vertices; 105 of 117 does not.
@pytest.mark.parametrize("X, F, ending", [
    (CUBE_VERTICES[CUBE_FACES].reshape(-1, 3), np.arange(36).reshape(-1, 3),
     _note(36, 36)),
    (*_soup_and_tetrahedron(36), _note(108, 120)),
    (*_soup_and_tetrahedron(35), "in face 4" + TAIL),
    (CUBE_VERTICES, OPEN_CUBE, "in face 0" + TAIL),
], ids=["cube soup", "90%", "89%", "welded open cube"])
def test_unmerged_vertices_are_named(X, F, ending):
    for faces in (F, F.tolist()):
        with pytest.warns(sp.OpenSurfaceWarning) as record:
            sp.mass_properties(X, faces, results="props")
        assert len(record) == 1 and str(record[0].message).endswith(ending)


UNMERGED_SCRIPT = r"""
addpath('{toolbox}'); cd('{folder}');
for k = 1:{count}
  r = @(name, cols) reshape(fread(fopen(sprintf('%s%d', name, k)), Inf, 'double'), [], cols);
  lastwarn('');
  solidpropsMesh(r('X', 3), r('F', 3));
  printf('%s\n', lastwarn());
end
"""


@pytest.mark.skipif(
    not (OCTAVE and os.path.exists(os.path.join(TOOLBOX, "solidprops.mex"))),
    reason="needs octave-cli and the built toolbox: set SOLIDPROPS_OCTAVE_CLI "
    "and SOLIDPROPS_TOOLBOX (ctest does)")
def test_solidpropsMesh_names_the_same_unmerged_vertices(tmp_path):
    cases = [(CUBE_VERTICES[CUBE_FACES].reshape(-1, 3),
              np.arange(36).reshape(-1, 3)),
             _soup_and_tetrahedron(36), _soup_and_tetrahedron(35)]
    for k, (X, F) in enumerate(cases, 1):
        for name, a in [("X", X), ("F", F + 1)]:
            np.asfortranarray(a, dtype="<f8").T.tofile(tmp_path / f"{name}{k}")
    run = subprocess.run([OCTAVE, "-H", "-q", "--no-init-file", "--eval",
                          UNMERGED_SCRIPT.format(toolbox=TOOLBOX,
                                                 folder=tmp_path,
                                                 count=len(cases))],
                         check=True, timeout=120, capture_output=True,
                         text=True)
    theirs = run.stdout.splitlines()
    for (X, F), octave in zip(cases, theirs):
        with pytest.warns(sp.OpenSurfaceWarning) as record:
            sp.mass_properties(X, F, results="props")
        ours = str(record[0].message)
        tail = lambda text: text.partition("The vertices look")[2]  # noqa
        assert tail(ours) == tail(octave).replace(
            "solidpropsRead", "solidprops.read_mesh")
    assert "The vertices look" in theirs[1] and "look" not in theirs[2]


def test_the_warning_can_be_an_error():
    assert issubclass(sp.OpenSurfaceWarning, UserWarning)
    with warnings.catch_warnings():
        warnings.simplefilter("error", sp.OpenSurfaceWarning)
        with pytest.raises(sp.OpenSurfaceWarning, match="3 boundary edges"):
            sp.mass_properties(CUBE_VERTICES, OPEN_CUBE)


# Without memory for the counts (the address space limited to half of what
# their scratch needs, which leaves no room for a copy of the faces
# either), the warning comes without them and the results still come;
# surface_closure raises MemoryError.
NO_MEMORY = r"""
import resource, sys, warnings, numpy as np, solidprops as sp
X = np.vstack([np.zeros(3), np.eye(3)])
F = np.tile(np.array([[1, 2, 3]]), (2 ** 22, 1))  # 96 MiB
status = open("/proc/self/status").read()
size = int(status.split("VmSize:")[1].split()[0]) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + 48 * 2 ** 20,) * 2)
with warnings.catch_warnings(record=True) as w:
    warnings.simplefilter("always")
    props = sp.mass_properties(X, F, results="props")
print(props.tobytes().hex())
print(*(m.message for m in w), sep="\n")
try:
    sp.surface_closure(F, 4)
except MemoryError:
    print("MemoryError")
"""


def test_without_memory_for_the_counts():
    run = subprocess.run([sys.executable, "-c", NO_MEMORY], timeout=120,
                         capture_output=True, text=True, check=True)
    X = np.vstack([np.zeros(3), np.eye(3)])
    F = np.tile(np.array([[1, 2, 3]]), (2 ** 22, 1))
    props = sp.mass_properties(X, F, results="props", check_closure=False)
    assert run.stdout.splitlines() == [
        props.tobytes().hex(),
        "The surface is not closed (no memory to count its edges)" + TAIL,
        "MemoryError"]


@pytest.mark.parametrize("results", RESULTS)
@pytest.mark.parametrize("face", [(46231, 49814, 70840), (3152, 20546, 46260)])
def test_faces_that_cancelled_a_fixed_hash_warn(face, results):
    # Added to a closed torus of 72,000 vertices, each of these triangles
    # left the former quick test's sum modulo 2^64 unchanged.
    X, F = torus(360, 200)
    with pytest.warns(sp.OpenSurfaceWarning, match="3 boundary edges"):
        sp.mass_properties(X, np.vstack([F, [face]]), results=results)
