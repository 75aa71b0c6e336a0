"""examples/dask_mass_properties.py on a local cluster of two workers: its CSV
holds, for each of a few dozen generated mesh files, the counts, the closure
verdict and the ten props of the Python module, bit for bit."""

import csv
import os
import subprocess
import sys

import numpy as np
import pytest

import solidprops

from meshes import CUBE_FACES, CUBE_VERTICES, TETRA_FACES, TETRA_VERTICES, torus

pytest.importorskip("dask.bag")
pytest.importorskip("distributed")

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples",
                       "dask_mass_properties.py")


def write_mesh(path, X, F):
    ext = os.path.splitext(path)[1]
    with open(path, "w") as out:
        if ext == ".stl":
            out.write("solid part\n")
            for f in F:
                out.write(" facet normal 0 0 0\n  outer loop\n")
                for v in f:
                    out.write("   vertex %r %r %r\n" % tuple(X[v]))
                out.write("  endloop\n endfacet\n")
            out.write("endsolid part\n")
        elif ext == ".obj":
            out.writelines("v %r %r %r\n" % tuple(x) for x in X)
            out.writelines("f %d %d %d\n" % tuple(f + 1) for f in F)
        elif ext == ".off":
            out.write("OFF\n%d %d 0\n" % (len(X), len(F)))
            out.writelines("%r %r %r\n" % tuple(x) for x in X)
            out.writelines("3 %d %d %d\n" % tuple(f) for f in F)
        else:
            out.write("ply\nformat ascii 1.0\nelement vertex %d\n"
                      "property double x\nproperty double y\n"
                      "property double z\nelement face %d\n"
                      "property list uchar int vertex_indices\nend_header\n"
                      % (len(X), len(F)))
            out.writelines("%r %r %r\n" % tuple(x) for x in X)
            out.writelines("3 %d %d %d\n" % tuple(f) for f in F)


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """36 meshes in four formats, moved and stretched, one of them open,
    and one file that is not a mesh."""
    path = tmp_path_factory.mktemp("dask_meshes")
    rng = np.random.default_rng(7)
    shapes = [(CUBE_VERTICES, CUBE_FACES), (TETRA_VERTICES, TETRA_FACES),
              torus(8, 6, jitter=0.05)]
    for k in range(36):
        X, F = shapes[k % 3]
        X = X * rng.uniform(0.5, 20, 3) + rng.uniform(-50, 50, 3)
        if k == 5:
            F = F[:-1]
        write_mesh(str(path / ("part%02d%s" % (k, (".stl", ".obj", ".ply",
                                                   ".off")[k % 4]))), X, F)
    (path / "broken.stl").write_text("solid x\n facet normal\nendsolid\n")
    (path / "notes.txt").write_text("not a mesh extension: not read\n")
    return path


def test_table_matches_the_module(folder, tmp_path):
    table = tmp_path / "table.csv"
    run = subprocess.run([sys.executable, EXAMPLE, str(folder), "-o",
                          str(table), "--scale", "0.001"],
                         capture_output=True, text=True, timeout=240)
    # The broken file is named and left out; the status says so.
    assert run.returncode == 3, run.stderr
    assert "broken.stl" in run.stderr
    with open(table, newline="") as f:
        rows = list(csv.reader(f))
    assert rows[0] == ["file", "triangles", "vertices", "closed", "volume",
                       "cx", "cy", "cz", "Ixx", "Iyy", "Izz", "Ixy", "Iyz",
                       "Ixz"]
    names = sorted(n for n in os.listdir(folder)
                   if n.startswith("part"))
    assert [os.path.basename(r[0]) for r in rows[1:]] == names
    for row in rows[1:]:
        X, F = solidprops.read_mesh(row[0], scale=0.001)
        open_part = row[0].endswith("part05.obj")
        props = solidprops.mass_properties(X, F, results="props",
                                           check_closure=False)
        assert row[1:4] == [str(len(F)), str(len(X)),
                            "false" if open_part else "true"], row
        assert [float(x) for x in row[4:]] == [float(p) for p in props], row


def test_table_matches_the_program(folder, tmp_path):
    """The example's table is the program's --format csv, column for column
    where both have one, value for value."""
    program = os.environ.get("SOLIDPROPS_PROGRAM")
    if not program:
        pytest.skip("the solidprops program is not built")
    table = tmp_path / "table.csv"
    subprocess.run([sys.executable, EXAMPLE, str(folder), "-o", str(table),
                    "--scale", "0.001"], capture_output=True, text=True,
                   timeout=240)
    parts = sorted(str(folder / n) for n in os.listdir(folder)
                   if n.startswith("part"))
    run = subprocess.run([program, "--format", "csv", "--scale", "0.001"]
                         + parts, capture_output=True, text=True, timeout=240)
    # The open part is warned about, and its row still goes out.
    assert "part05.obj" in run.stderr, run.stderr
    with open(table, newline="") as f:
        ours = list(csv.DictReader(f))
    theirs = list(csv.DictReader(run.stdout.splitlines()))
    assert [r["file"] for r in ours] == [r["file"] for r in theirs]
    for a, b in zip(ours, theirs):
        for column in ("triangles", "vertices", "closed"):
            assert a[column] == b[column], (a["file"], column)
        for column in ("volume", "cx", "cy", "cz", "Ixx", "Iyy", "Izz",
                       "Ixy", "Iyz", "Ixz"):
            assert float(a[column]) == float(b[column]), (a["file"], column)
