"""A binary STL from file to props in Python: solidprops.mass_properties(path)
(read_mesh, its welding and the props) against numpy-stl's reader with
np.unique welding and the same props call, and read_mesh against meshio's
reader; then the peak memory of read_mesh, in a fresh process, against the
bytes of the file plus those of the vertex and face lists it returns.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_file_bench.py
    ... --triangles 20000 --repeat 2      (the short run of ctest -L bench)

The file is a closed torus of --triangles triangles (rounded to an even
count of quads) written with NumPy into a temporary folder. Prints the time
per call (the least of --repeat rounds, the calls made in turn in each
round), the ratios and the peak; a reader that is missing (python3-stl,
python3-meshio) is left out.
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

import solidprops as sp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from python_bench import best_in_turn, torus  # noqa: E402


def write_binary_stl(path, X, F):
    """The triangles X[F] as a binary STL: float32 corners, zero normals."""
    record = np.dtype([("normal", "<f4", 3), ("corners", "<f4", (3, 3)),
                       ("attribute", "<u2")])
    triangles = np.zeros(len(F), record)
    triangles["corners"] = X[F]
    with open(path, "wb") as f:
        f.write(b"solidprops benchmark".ljust(80, b" "))
        f.write(np.uint32(len(F)).tobytes())
        triangles.tofile(f)


# The peak resident memory of one read_mesh call in a fresh process, above
# what the process held before it (the modules loaded, the file not yet
# read): VmHWM after writing 5 to clear_refs, which resets it (Linux 4.0
# and later; ru_maxrss would keep the peak of the forked parent).
PEAK = r"""
import sys
import solidprops as sp
def status(key):
    with open("/proc/self/status") as f:
        return next(int(l.split()[1]) * 1024 for l in f if l.startswith(key))
try:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
except OSError:
    sys.exit("no /proc/self/clear_refs to reset the peak")
before = status("VmRSS:")
V, F = sp.read_mesh(sys.argv[1])
print(status("VmHWM:") - before, V.nbytes, F.nbytes)
"""


def read_mesh_peak(path):
    run = subprocess.run([sys.executable, "-c", PEAK, path],
                         capture_output=True, text=True, timeout=600)
    if run.returncode:
        return None
    return [int(n) for n in run.stdout.split()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--triangles", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    X, F = torus(args.triangles)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "torus.stl")
        write_binary_stl(path, X, F)
        run(path, len(F), args.repeat)


def run(path, N, repeat):
    size = os.path.getsize(path)
    print(f"binary STL: {N} triangles, {size / 2**20:.1f} MiB; least of "
          f"{repeat} rounds")

    def row(name, seconds, reference=None):
        ratio = f"{reference / seconds:8.1f}x" if reference else ""
        print(f"  {name:<52} {seconds * 1e3:9.2f} ms {ratio}")

    def ours():
        return sp.mass_properties(path, results="props")

    calls = {"solidprops.mass_properties(path)": ours,
             "solidprops.read_mesh(path)": lambda: sp.read_mesh(path)}
    try:
        from stl import mesh as stl_mesh

        def numpy_stl():
            m = stl_mesh.Mesh.from_file(path)
            V, F = np.unique(m.vectors.reshape(-1, 3), axis=0,
                             return_inverse=True)
            return sp.mass_properties(V.astype(np.float64), F.reshape(-1, 3),
                                      results="props")
        calls["numpy-stl + np.unique + mass_properties"] = numpy_stl
    except ImportError:
        print("  (no numpy-stl, python3-stl: its comparison is left out)")
    try:
        import meshio
        calls["meshio.read(path)"] = lambda: meshio.read(path)
    except ImportError:
        print("  (no meshio, python3-meshio: its comparison is left out)")

    times = dict(zip(calls, best_in_turn(list(calls.values()), repeat)))
    t_ours = times["solidprops.mass_properties(path)"]
    t_read = times["solidprops.read_mesh(path)"]
    row("solidprops.mass_properties(path), props", t_ours)
    row("solidprops.read_mesh(path)", t_read)
    if "numpy-stl + np.unique + mass_properties" in times:
        t = times["numpy-stl + np.unique + mass_properties"]
        row("numpy-stl + np.unique + mass_properties", t)
        # Both weld bitwise-equal float32 corners: the same solid.
        np.testing.assert_allclose(calls["numpy-stl + np.unique + "
                                         "mass_properties"](), ours(),
                                   rtol=1e-12, atol=1e-12)
        print(f"  file to props: {t / t_ours:.1f}x numpy-stl's route")
    if "meshio.read(path)" in times:
        t = times["meshio.read(path)"]
        row("meshio.read(path)", t)
        print(f"  read_mesh: {t / t_read:.1f}x meshio's reader")

    measured = read_mesh_peak(path)
    if measured is None:
        print("  (the peak of read_mesh needs /proc/self/clear_refs)")
        return
    peak, vertex_bytes, face_bytes = measured
    lists = size + vertex_bytes + face_bytes
    print(f"  read_mesh peak {peak / 2**20:.1f} MiB above the process before "
          f"it; file + V + F {lists / 2**20:.1f} MiB: {peak / lists:.2f}x")


if __name__ == "__main__":
    main()
