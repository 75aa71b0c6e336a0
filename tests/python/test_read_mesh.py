"""read_mesh and the mesh sources of mass_properties: one cube written in
every format gives the same vertices and faces, and the props of those
lists bit for bit; bad files raise MeshFileError naming the file."""

import os
import pathlib
import struct
import types

import numpy as np
import pytest

import solidprops as sp

# Binary-float-exact coordinates, so that binary STL holds the same values as
# the text formats; faces numbered so that STL's first-seen welding gives the
# same vertex order as the files' own lists.
CUBE_V = np.array([[x, y, z] for z in (-1.5, 0.625)
                   for x, y in ((-0.375, 0.5), (-0.375, 2.75),
                                (1.25, 2.75), (1.25, 0.5))])
CUBE_F = np.array([[0, 1, 2], [0, 2, 3], [4, 5, 6], [4, 6, 7],
                   [0, 3, 5], [0, 5, 4], [3, 2, 6], [3, 6, 5],
                   [2, 1, 7], [2, 7, 6], [1, 0, 4], [1, 4, 7]], np.int32)
# The top's numbering: 4 (x0, y0), 5 (x1, y0), 6 (x1, y1), 7 (x0, y1).
CUBE_V[4:] = CUBE_V[[4, 7, 6, 5]]


def text(v, f, vertex, face, head="", tail=""):
    lines = [head] + [vertex.format(*p) for p in v] + [face.format(*t) for t in f]
    return ("\n".join(lines) + "\n" + tail).encode()


def ascii_stl(v, f):
    facets = "".join(
        " facet normal 0 0 0\n  outer loop\n"
        + "".join("   vertex {!r} {!r} {!r}\n".format(*v[k]) for k in t)
        + "  endloop\n endfacet\n" for t in f)
    return ("solid cube\n" + facets + "endsolid cube\n").encode()


def binary_stl(v, f):
    body = b"".join(struct.pack("<12fH", 0, 0, 0, *v[t].ravel(), 0) for t in f)
    return b"binary cube".ljust(80, b" ") + struct.pack("<I", len(f)) + body


WRITERS = {
    "binary.stl": binary_stl,
    "ascii.stl": ascii_stl,
    "cube.obj": lambda v, f: text(v, f + 1, "v {!r} {!r} {!r}", "f {} {} {}"),
    "cube.ply": lambda v, f: text(
        v, f, "{!r} {!r} {!r}", "3 {} {} {}",
        head=f"ply\nformat ascii 1.0\nelement vertex {len(v)}\n"
             "property double x\nproperty double y\nproperty double z\n"
             f"element face {len(f)}\nproperty list uchar int vertex_indices\n"
             "end_header"),
    "cube.off": lambda v, f: text(v, f, "{!r} {!r} {!r}", "3 {} {} {}",
                                  head=f"OFF\n{len(v)} {len(f)} 0"),
}


@pytest.fixture
def cube_files(tmp_path):
    paths = {}
    for name, write in WRITERS.items():
        paths[name] = tmp_path / name
        paths[name].write_bytes(write(CUBE_V, CUBE_F))
    return paths


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


def test_every_format_gives_the_cube_and_its_props_bits(cube_files):
    want = sp.mass_properties(CUBE_V, CUBE_F)
    for name, path in cube_files.items():
        v, f = sp.read_mesh(path)
        assert v.dtype == np.float64 and f.dtype == np.int32, name
        assert same_bits(v, CUBE_V) and same_bits(f, CUBE_F), name
        for source in (path, str(path)):
            assert same_bits(sp.mass_properties(source, results="props"),
                             want[0]), name
        got = sp.mass_properties(path, origin=(1, 2, 3), results=("grads",))
        assert same_bits(got, sp.mass_properties(CUBE_V, CUBE_F, origin=(1, 2, 3),
                                                 results=("grads",))), name


def test_scale_multiplies_once(cube_files):
    v, f = sp.read_mesh(cube_files["cube.obj"], scale=0.1)
    assert same_bits(v, CUBE_V * 0.1) and same_bits(f, CUBE_F)


def test_mesh_objects():
    trimesh_like = types.SimpleNamespace(vertices=CUBE_V, faces=CUBE_F)
    meshio_like = types.SimpleNamespace(points=CUBE_V,
                                        cells_dict={"triangle": CUBE_F})
    want = sp.mass_properties(CUBE_V, CUBE_F, results="props")
    for mesh in (trimesh_like, meshio_like):
        assert same_bits(sp.mass_properties(mesh, results="props"), want)
    with pytest.raises(ValueError, match="triangle"):
        sp.mass_properties(types.SimpleNamespace(points=CUBE_V, cells_dict={}))
    with pytest.raises(TypeError, match="faces"):
        sp.mass_properties(CUBE_V)


@pytest.mark.parametrize("name, data, fragment", [
    ("missing.obj", None, "cannot open"),
    ("empty.off", b"", "empty"),
    ("bad.obj", b"v 0 0 0\nf 1 2 9\n", "line 2"),
    ("short.stl", b"binary".ljust(80, b" ") + struct.pack("<I", 3), "byte 80"),
    ("nan.off", b"OFF\n3 1 0\n0 0 0\nnan 0 0\n0 1 0\n3 0 1 2\n", "line"),
])
def test_bad_files_raise_naming_the_file(tmp_path, name, data, fragment):
    path = tmp_path / name
    if data is not None:
        path.write_bytes(data)
    for call in (lambda: sp.read_mesh(path), lambda: sp.mass_properties(path)):
        with pytest.raises(sp.MeshFileError) as caught:
            call()
        assert isinstance(caught.value, ValueError)
        assert str(path) in str(caught.value) and fragment in str(caught.value)


def test_a_name_that_is_not_utf8_is_named(tmp_path):
    path = os.path.join(os.fsencode(tmp_path), b"\xff%s.obj")
    with pytest.raises(sp.MeshFileError, match="cannot open"):
        sp.read_mesh(path)


def test_scale_must_be_finite_and_nonzero(cube_files):
    for scale in (0.0, float("inf")):
        with pytest.raises(sp.MeshFileError):
            sp.read_mesh(pathlib.Path(cube_files["cube.off"]), scale)
