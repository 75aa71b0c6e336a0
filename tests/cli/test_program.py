"""The solidprops program through its executable: exact values of boxes
against their closed forms in exact arithmetic, the same bits in every
format and from the Python module, many files in parallel, and every bad
input with its message and exit code.

SOLIDPROPS_PROGRAM names the executable (ctest sets it)."""

import csv
import io
import json
import os
import struct
import subprocess
from fractions import Fraction

import pytest

PROGRAM = os.environ.get("SOLIDPROPS_PROGRAM", "solidprops")

# The exit codes of cli/exit_codes.h, as documented.
OK, USAGE, INPUT, MESH, OUTPUT = 0, 2, 3, 4, 7

# A box [0, a] x [0, b] x [0, c]: vertex k at (k & 1, k >> 1 & 1, k >> 2 & 1)
# times the sides; faces wound outward.
BOX_FACES = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4),
             (1, 5, 4), (2, 6, 3), (3, 6, 7), (0, 4, 2), (2, 4, 6),
             (1, 3, 5), (3, 7, 5)]


def box_vertices(a, b, c, at=(0, 0, 0)):
    return [(at[0] + a * (k & 1), at[1] + b * (k >> 1 & 1),
             at[2] + c * (k >> 2 & 1)) for k in range(8)]


def write(path, data):
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)
    return str(path)


def binary_stl(vertices, faces):
    out = [b"\0" * 80, struct.pack("<I", len(faces))]
    for f in faces:
        out.append(struct.pack("<3f", 0, 0, 0))
        for k in f:
            out.append(struct.pack("<3f", *vertices[k]))
        out.append(b"\0\0")
    return b"".join(out)


def ascii_stl(vertices, faces):
    lines = ["solid part"]
    for f in faces:
        lines += ["facet normal 0 0 0", "outer loop"]
        lines += ["vertex %r %r %r" % tuple(vertices[k]) for k in f]
        lines += ["endloop", "endfacet"]
    return "\n".join(lines + ["endsolid part", ""])


def obj(vertices, faces):
    return "".join("v %r %r %r\n" % tuple(v) for v in vertices) + "".join(
        "f %d %d %d\n" % tuple(k + 1 for k in f) for f in faces)


def off(vertices, faces):
    return "OFF\n%d %d 0\n" % (len(vertices), len(faces)) + "".join(
        "%r %r %r\n" % tuple(v) for v in vertices) + "".join(
        "3 %d %d %d\n" % tuple(f) for f in faces)


def ply(vertices, faces):
    head = ("ply\nformat ascii 1.0\nelement vertex %d\nproperty double x\n"
            "property double y\nproperty double z\nelement face %d\n"
            "property list uchar int vertex_indices\nend_header\n"
            % (len(vertices), len(faces)))
    return head + "".join("%r %r %r\n" % tuple(v) for v in vertices) + "".join(
        "3 %d %d %d\n" % tuple(f) for f in faces)


def run(*args):
    return subprocess.run([PROGRAM, *map(str, args)], capture_output=True,
                          text=True)


def report(*args):
    done = run("--format", "json", *args)
    assert done.returncode == OK, done.stderr
    return json.loads(done.stdout)


def close(x, exact, size):
    return abs(x - float(exact)) <= 1e-14 * float(size)


@pytest.fixture
def mm_box(tmp_path):
    """A 10 x 20 x 30 mm box, corner at the origin, as a binary STL."""
    return write(tmp_path / "box.stl", binary_stl(box_vertices(10, 20, 30),
                                                  BOX_FACES))


def test_a_box_in_mm_gives_its_closed_form(mm_box):
    a, b, c = (Fraction(s, 1000) for s in (10, 20, 30))
    m = Fraction(5, 2)
    doc = report("--scale", "0.001", "--mass", "2.5", "--about", "0,0,0",
                 mm_box)
    assert doc["units"] == {"length": "m", "volume": "m^3",
                            "density": "kg/m^3", "mass": "kg",
                            "inertia": "kg m^2"}
    assert doc["inertia_kind"] == "mass" and doc["errors"] == []
    (part,) = doc["files"]
    assert (part["triangles"], part["vertices"], part["closed"]) == (12, 8,
                                                                     True)
    assert part["closure"] is None and part["warnings"] == []
    V = a * b * c
    assert close(part["volume"], V, V)
    assert part["mass"] == 2.5
    assert close(part["density"], m / V, m / V)
    for x, exact in zip(part["centroid"], (a / 2, b / 2, c / 2)):
        assert close(x, exact, c)
    diag = (m * (b * b + c * c) / 12, m * (a * a + c * c) / 12,
            m * (a * a + b * b) / 12)
    big = max(diag)
    J = part["inertia"]
    for i in range(3):
        for j in range(3):
            assert close(J[i][j], diag[i] if i == j else 0, big), (i, j)
            assert J[i][j] == J[j][i]
    # Ascending: about z, then y, then x; the third axis turned so that
    # the frame is right-handed (z cross y is -x).
    for x, exact in zip(part["principal_moments"], sorted(diag)):
        assert close(x, exact, big)
    for axis, exact in zip(part["principal_axes"],
                           ([0, 0, 1], [0, 1, 0], [-1, 0, 0])):
        assert all(abs(x - e) < 1e-12 for x, e in zip(axis, exact)), axis
    # About the corner: the integrals of y^2 + z^2 and of -x y over the box.
    P = part["inertia_about_point"]
    assert P["point"] == [0, 0, 0]
    about = [[m * (b * b + c * c) / 3, -m * a * b / 4, -m * a * c / 4],
             [-m * a * b / 4, m * (a * a + c * c) / 3, -m * b * c / 4],
             [-m * a * c / 4, -m * b * c / 4, m * (a * a + b * b) / 3]]
    for i in range(3):
        for j in range(3):
            assert close(P["inertia"][i][j], about[i][j], 4 * big), (i, j)
    assert part["bounding_box"] == {"min": [0, 0, 0],
                                    "max": [0.01, 0.02, 0.03]}


def test_units_density_and_the_volumes_own_tensor(tmp_path):
    cube = write(tmp_path / "cube.stl", binary_stl(box_vertices(1, 1, 1),
                                                   BOX_FACES))
    plain = report(cube)
    assert plain["inertia_kind"] == "volume"
    assert plain["units"]["inertia"] == "m^5"
    (part,) = plain["files"]
    assert part["volume"] == 1 and part["mass"] is None
    assert part["centroid"] == [0.5, 0.5, 0.5]
    assert [part["inertia"][k][k] for k in range(3)] == [1 / 6] * 3
    (dense,) = report("--density", "2", cube)["files"]
    assert dense["mass"] == 2 and dense["density"] == 2
    assert [dense["inertia"][k][k] for k in range(3)] == [1 / 3] * 3
    # Every unit scales the lengths by its factor: the same bits as the
    # factor given as --scale.
    for unit, factor in (("mm", "0.001"), ("cm", "0.01"), ("in", "0.0254"),
                         ("m", "1")):
        assert report("--unit", unit, cube)["files"] == report(
            "--scale", factor, cube)["files"]
    (inch,) = report("--unit", "in", cube)["files"]
    assert close(inch["volume"], Fraction(254, 10000) ** 3, 1e-5)
    table = run("--density", "2", cube).stdout
    for label in ("m^3", "kg/m^3", "2 kg", "kg m^2", "closed"):
        assert label in table


def test_every_format_gives_the_same_bits(tmp_path):
    vertices = box_vertices(3, 5, 7, at=(100, -20, 8))
    files = [write(tmp_path / name, writer(vertices, BOX_FACES))
             for name, writer in (("a.stl", binary_stl), ("b.stl", ascii_stl),
                                  ("c.obj", obj), ("d.off", off),
                                  ("e.ply", ply))]
    doc = report("--density", "1000", "--about", "1,2,3", *files)
    first = doc["files"][0]
    assert [p["format"] for p in doc["files"]] == [
        "binary STL", "ASCII STL", "OBJ", "OFF", "ASCII PLY"]
    for part in doc["files"][1:]:
        for key in ("volume", "mass", "centroid", "inertia",
                    "principal_moments", "principal_axes",
                    "inertia_about_point", "bounding_box"):
            assert part[key] == first[key], (part["file"], key)


def test_the_bits_of_the_python_module_in_either_frame(tmp_path):
    """The program and solidprops.mass_properties give the same props."""
    np = pytest.importorskip("numpy")
    solidprops = pytest.importorskip("solidprops")
    rng = np.random.default_rng(3)
    # A box far from the origin with its corners moved at random: a closed
    # surface whose sums depend on the frame and the summation.
    vertices = [tuple(v) for v in np.asarray(box_vertices(2, 3, 4, at=(
        1e4, 2e4, -3e4))) + rng.uniform(-0.5, 0.5, (8, 3))]
    path = write(tmp_path / "far.obj", obj(vertices, BOX_FACES))
    V, F = solidprops.read_mesh(path)
    for args, kwargs in (((), {}),
                         (("--frame", "origin", "--summation", "sequential"),
                          {"origin": (0, 0, 0), "summation": "sequential"})):
        (part,) = report(*args, path)["files"]
        props = solidprops.mass_properties(V, F, results="props", **kwargs)
        J = part["inertia"]
        got = [part["volume"], *part["centroid"], J[0][0], J[1][1], J[2][2],
               J[0][1], J[1][2], J[0][2]]
        assert got == props.tolist(), args


def test_csv_has_a_row_per_file_with_the_json_values(tmp_path, mm_box):
    missing = str(tmp_path / "missing.stl")
    open_box = write(tmp_path / "open, with a comma.stl",
                     binary_stl(box_vertices(1, 1, 1), BOX_FACES[:-1]))
    done = run("--format", "csv", "--scale", "0.001", "--density", "7850",
               mm_box, missing, open_box)
    assert done.returncode == INPUT
    rows = list(csv.DictReader(io.StringIO(done.stdout)))
    assert [r["file"] for r in rows] == [mm_box, missing, open_box]
    (part,) = report("--scale", "0.001", "--density", "7850", mm_box)["files"]
    good, bad, holed = rows
    assert good["error"] == "" and good["closed"] == "true"
    # The closure counts only where the surface is not closed.
    assert good["boundary_edges"] == "" and holed["closed"] == "false"
    assert (holed["boundary_edges"], holed["same_wound_pairs"]) == ("3", "0")
    assert float(good["volume"]) == part["volume"]
    assert float(good["mass"]) == part["mass"]
    assert [float(good[k]) for k in ("cx", "cy", "cz")] == part["centroid"]
    J = part["inertia"]
    assert [float(good[k]) for k in ("Ixx", "Iyy", "Izz", "Ixy", "Iyz",
                                     "Ixz")] == [J[0][0], J[1][1], J[2][2],
                                                 J[0][1], J[1][2], J[0][2]]
    assert [float(good["axis3_" + c]) for c in "xyz"] == \
        part["principal_axes"][2]
    assert float(good["max_z"]) == 0.03
    assert bad["error"].startswith(missing + ": cannot open")
    assert all(bad[k] == "" for k in ("volume", "mass", "Ixx"))


def test_many_files_in_parallel_keep_their_order_and_failures(tmp_path):
    paths = []
    for k in range(30):
        if k % 7 == 3:
            paths.append(str(tmp_path / ("missing%02d.stl" % k)))
        elif k % 7 == 5:
            paths.append(write(tmp_path / ("open%02d.stl" % k), binary_stl(
                box_vertices(1, 2, 3), BOX_FACES[1:])))
        else:
            paths.append(write(tmp_path / ("box%02d.stl" % k), binary_stl(
                box_vertices(1 + k, 2, 3), BOX_FACES)))
    runs = [run("--format", "json", "--jobs", jobs, "--strict", *paths)
            for jobs in (1, 4, 0)]
    assert all(r.stdout == runs[0].stdout and r.stderr == runs[0].stderr
               for r in runs)
    first = runs[0]
    # The first file that failed is missing: its code is the program's.
    assert first.returncode == INPUT
    doc = json.loads(first.stdout)
    good = [p for k, p in enumerate(paths) if k % 7 not in (3, 5)]
    assert [p["file"] for p in doc["files"]] == good
    assert [p["volume"] for p in doc["files"]] == [
        6.0 * (1 + k) for k in range(30) if k % 7 not in (3, 5)]
    failed = [p for k, p in enumerate(paths) if k % 7 in (3, 5)]
    assert [e["file"] for e in doc["errors"]] == failed
    assert [e["exit_code"] for e in doc["errors"]] == [
        INPUT if "missing" in p else MESH for p in failed]
    lines = first.stderr.splitlines()
    assert len(lines) == len(failed)
    for line, path in zip(lines, failed):
        assert line.startswith("solidprops: " + path + ": ")


def test_a_file_name_that_is_not_utf8_still_gives_json(tmp_path):
    name = os.path.join(os.fsencode(tmp_path), b"caf\xe9.stl")
    with open(name, "wb") as f:
        f.write(binary_stl(box_vertices(1, 1, 1), BOX_FACES))
    done = subprocess.run([PROGRAM, "--format", "json", name],
                          capture_output=True)
    assert done.returncode == OK, done.stderr
    (part,) = json.loads(done.stdout)["files"]
    assert part["file"].endswith("caf\ufffd.stl") and part["volume"] == 1


def test_a_folder_stands_for_its_mesh_files(tmp_path):
    folder = tmp_path / "parts"
    folder.mkdir()
    for name in ("b.STL", "a.obj", "c.off"):
        write(folder / name, (binary_stl if name.endswith("STL") else
                              obj if name.endswith("obj") else off)(
            box_vertices(1, 1, 1), BOX_FACES))
    write(folder / "notes.txt", "not a mesh")
    doc = report(folder)
    assert [os.path.basename(p["file"]) for p in doc["files"]] == [
        "a.obj", "b.STL", "c.off"]
    empty = tmp_path / "empty"
    empty.mkdir()
    done = run(empty)
    assert done.returncode == INPUT
    assert done.stderr == ("solidprops: %s: a folder without mesh files "
                           "(.stl, .obj, .ply, .off)\n" % empty)


def test_open_and_inward_meshes_warn_or_fail_with_strict(tmp_path):
    open_box = write(tmp_path / "open.stl", binary_stl(box_vertices(1, 1, 1),
                                                       BOX_FACES[:-1]))
    inward = write(tmp_path / "inward.obj", obj(
        box_vertices(1, 1, 1), [(f[0], f[2], f[1]) for f in BOX_FACES]))
    done = run("--format", "json", open_box)
    assert done.returncode == OK
    (part,) = json.loads(done.stdout)["files"]
    assert part["closed"] is False
    assert part["closure"]["boundary_edges"] == 3
    assert part["closure"]["first_boundary_edge"] is not None
    assert done.stderr.startswith("solidprops: %s: warning: the surface is "
                                  "not closed: 3 boundary edges" % open_box)
    assert part["warnings"] == [done.stderr[len("solidprops: "):-1]]
    done = run("--format", "json", inward)
    assert done.returncode == OK
    assert json.loads(done.stdout)["files"][0]["volume"] == -1
    assert "the volume is negative" in done.stderr
    for path, words in ((open_box, "the surface is not closed"),
                        (inward, "the volume is negative")):
        done = run("--strict", path)
        assert (done.returncode, done.stdout) == (MESH, "")
        assert done.stderr.startswith("solidprops: %s: %s" % (path, words))
        assert len(done.stderr.splitlines()) == 1


BAD_FILES = [
    # name, bytes, exit code, words of the message after the file's name
    ("missing.stl", None, INPUT, "cannot open"),
    ("fifo.stl", "fifo", INPUT, "is not a regular file"),
    ("empty.stl", b"", INPUT, "empty"),
    ("noise.dat", b"\x01\x02 not a mesh at all\n", INPUT,
     "not an stl, obj, ply or off file"),
    ("short.stl", binary_stl(box_vertices(1, 1, 1), BOX_FACES)[:200], INPUT,
     "declares 12 triangles"),
    ("nan.stl", ascii_stl(box_vertices(1, 1, 1), BOX_FACES).replace(
        "vertex 0 0 0", "vertex nan 0 0", 1), MESH, "finite"),
    # A triangle and its reverse: closed, with no volume.
    ("flat.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 3 2\n", MESH,
     "the volume is zero"),
    ("huge.obj", obj(box_vertices(1e200, 1e200, 1e200), BOX_FACES), MESH,
     "not finite"),
]


@pytest.mark.parametrize("name,data,code,words", BAD_FILES,
                         ids=[c[0] for c in BAD_FILES])
def test_a_bad_file_gives_one_line_naming_it(tmp_path, name, data, code,
                                             words):
    path = str(tmp_path / name)
    if data == "fifo":
        os.mkfifo(path)  # opening it would wait for a writer
    elif data is not None:
        write(path, data)
    done = subprocess.run([PROGRAM, path], capture_output=True, text=True,
                          timeout=60)
    assert (done.returncode, done.stdout) == (code, "")
    line = done.stderr
    assert line.startswith("solidprops: " + path + ": ") and line.endswith(
        "\n") and line.count("\n") == 1, line
    assert words in line.lower(), line


BAD_COMMAND_LINES = [
    (["--about", "1,2"], "--about must be three finite numbers"),
    (["--about", "1,2,3,4"], "--about must be three finite numbers"),
    (["--about", "1,x,3"], "--about must be three finite numbers"),
    (["--about", "nan,0,0"], "--about must be three finite numbers"),
    (["--bogus"], "--bogus"),
    (["--unit", "mm", "--scale", "2"], "--unit excludes --scale"),
    (["--unit", "km"], "--unit"),
    (["--mass", "0"], "--mass must be a positive number"),
    (["--density", "1", "--mass", "2"], "excludes"),
    (["--scale", "inf"], "--scale must be a positive number"),
    (["--format", "xml"], "--format"),
]


@pytest.mark.parametrize("args,words", BAD_COMMAND_LINES,
                         ids=[" ".join(c[0]) for c in BAD_COMMAND_LINES])
def test_a_bad_command_line_is_a_usage_error(mm_box, args, words):
    done = run(*args, mm_box)
    assert (done.returncode, done.stdout) == (USAGE, "")
    assert done.stderr.startswith("solidprops: ") and words in done.stderr
    assert done.stderr.count("\n") == 1


def test_no_file_is_a_usage_error():
    done = run()
    assert done.returncode == USAGE
    assert done.stderr.startswith("solidprops: no mesh file given")


def test_a_progress_line_only_on_a_terminal_and_for_many_files(tmp_path):
    import pty
    cube = binary_stl(box_vertices(1, 1, 1), BOX_FACES)
    paths = [write(tmp_path / ("c%02d.stl" % k), cube) for k in range(25)]
    for count, shown in ((25, True), (20, False)):
        leader, follower = pty.openpty()
        done = subprocess.run([PROGRAM, "--jobs", "3", *paths[:count]],
                              stdout=subprocess.DEVNULL, stderr=follower)
        os.close(follower)
        seen = b""
        try:
            while True:
                chunk = os.read(leader, 4096)
                if not chunk:
                    break
                seen += chunk
        except OSError:  # the terminal closes once read to its end
            pass
        os.close(leader)
        assert done.returncode == OK
        line = b"\rsolidprops: %d of %d files" % (count, count)
        assert (line in seen) == shown, seen


def test_about_takes_negative_coordinates(mm_box):
    (part,) = report("--about=-1,0.5,+2", "--unit", "mm", mm_box)["files"]
    assert part["inertia_about_point"]["point"] == [-0.001, 0.0005, 0.002]


def test_help_explains_options_examples_and_exit_codes():
    done = run("--help")
    assert done.returncode == OK
    for words in ("--unit", "--scale", "--density", "--mass", "--about",
                  "--format", "--jobs", "--frame", "--strict", "inertial",
                  "Examples:", "Exit codes:"):
        assert words in done.stdout, words
    inertial = run("inertial", "--help")
    assert inertial.returncode == OK
    for words in ("--link-mass", "--package-path", "--from", "-o,--output"):
        assert words in inertial.stdout, words


def test_inertial_writes_its_output_whole_or_not_at_all(tmp_path, mm_box):
    out = tmp_path / "block.urdf"
    shown = run("inertial", "--format", "sdf", "--unit", "mm", "--mass", "2",
                mm_box)
    assert shown.returncode == OK, shown.stderr
    written = run("inertial", "--format", "sdf", "--unit", "mm", "--mass",
                  "2", "-o", out, mm_box)
    assert (written.returncode, written.stdout) == (OK, "")
    assert out.read_text() == shown.stdout
    # No temporary file is left beside it.
    assert sorted(os.listdir(tmp_path)) == ["block.urdf", "box.stl"]
    nowhere = tmp_path / "no" / "such" / "folder" / "out.urdf"
    done = run("inertial", "--unit", "mm", "--mass", "2", "-o", nowhere,
               mm_box)
    assert done.returncode == OUTPUT
    assert done.stderr.startswith("solidprops: %s: cannot write" % nowhere)


INERTIAL_MISUSE = [
    (["inertial", "BOX"], "inertial needs --mass or --density"),
    (["inertial", "--mass", "1", "--link-mass", "a=1", "BOX"],
     "--link-mass applies to a robot description"),
    (["inertial", "robot.urdf", "--mass", "1"], "--mass applies to a mesh"),
    (["inertial", "robot.urdf", "--link-mass", "base"], "NAME=VALUE"),
    (["inertial", "robot.urdf", "--link-mass", "base=-1"],
     "the mass must be a positive number"),
    (["inertial", "robot.urdf", "--package-path", "=dir"], "NAME=VALUE"),
]


@pytest.mark.parametrize("args,words", INERTIAL_MISUSE,
                         ids=[" ".join(c[0]) for c in INERTIAL_MISUSE])
def test_inertial_refuses_options_of_the_other_input(mm_box, args, words):
    done = run(*[mm_box if a == "BOX" else a for a in args])
    assert (done.returncode, done.stdout) == (USAGE, "")
    assert words in done.stderr and done.stderr.count("\n") == 1


def test_a_description_that_fails_writes_nothing(tmp_path):
    out = tmp_path / "out.urdf"
    robot = tmp_path / "missing.urdf"
    # Each repeatable option takes one value: the description may follow.
    for args in (["inertial", robot, "-o", out],
                 ["inertial", "--package-path", "arm=/opt/arm", "--link-mass",
                  "base=2", robot, "-o", out]):
        done = run(*args)
        assert done.returncode not in (OK, USAGE), done.stderr
        assert str(robot) in done.stderr
        assert not out.exists() and os.listdir(tmp_path) == []
