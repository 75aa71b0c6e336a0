#!/usr/bin/python3
"""Speed of the solidprops program, against what bounds it from below.

1. A binary STL of a closed torus (--triangles, default 1M) from file to
   JSON: `solidprops --format json`, against reading and welding the same
   file alone (mesh_files_bench's read_file, and solidprops.read_mesh when
   the Python module is built), and against numpy-stl (Debian python3-stl)
   reading it, welding with np.unique and taking get_mass_properties.
2. A folder of --files small meshes (default 1,000 tori of 800 triangles)
   with --jobs 1 and --jobs equal to the core count.

Each time is the least of --repeat runs (default 5), page cache warm.

Usage: /usr/bin/python3 bench/cli_bench.py --program build/release/cli/solidprops
           [--mesh-bench build/release/bench/mesh_files_bench]
           [--triangles N] [--files N] [--repeat N] [--jobs N]
"""

import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np


def torus_soup(triangles, R=3.0, r=1.0):
    """The corners (N, 3, 3) of a closed torus of about `triangles`
    triangles, outward normals, in grid order."""
    cells = triangles // 2
    nv = max(3, int(np.sqrt(cells / 2.0)))
    while cells % nv:
        nv -= 1
    nu = cells // nv
    u = 2 * np.pi * np.arange(nu) / nu
    v = 2 * np.pi * np.arange(nv) / nv
    U, V = np.meshgrid(u, v, indexing="ij")
    P = np.stack([(R + r * np.cos(V)) * np.cos(U),
                  (R + r * np.cos(V)) * np.sin(U),
                  r * np.sin(V)], axis=-1).astype(np.float32)
    i, j = np.meshgrid(np.arange(nu), np.arange(nv), indexing="ij")
    i1, j1 = (i + 1) % nu, (j + 1) % nv
    a, b, c, d = P[i, j], P[i1, j], P[i1, j1], P[i, j1]
    # The two triangles of each quad one after the other, quads in grid
    # order, as mesh_files_bench writes its torus.
    t1 = np.stack([a, b, c], axis=-2)
    t2 = np.stack([a, c, d], axis=-2)
    return np.stack([t1, t2], axis=-3).reshape(-1, 3, 3)


def write_stl(path, soup):
    records = np.zeros(len(soup), dtype=[("n", "<f4", 3), ("v", "<f4", (3, 3)),
                                         ("a", "<u2")])
    records["v"] = soup
    with open(path, "wb") as f:
        f.write(b"\0" * 80)
        f.write(np.uint32(len(soup)).tobytes())
        f.write(records.tobytes())


def least(run, repeat):
    best = float("inf")
    for _ in range(repeat):
        t0 = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - t0)
    return best


def program(args, *extra):
    """Runs the program; its (wall, cpu) seconds, the cpu time its own
    (user + system), not that of the fork from this interpreter."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.perf_counter()
    subprocess.run([args.program, *extra], check=True,
                   stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime + after.ru_stime -
                  before.ru_stime)


def numpy_stl_job(path):
    from stl import mesh
    m = mesh.Mesh.from_file(path)
    corners = m.vectors.reshape(-1, 3)
    _, faces = np.unique(corners, axis=0, return_inverse=True)
    volume, cog, inertia = m.get_mass_properties()
    return faces.reshape(-1, 3), volume, cog, inertia


def mesh_bench_read(args, folder):
    """Seconds of one run of mesh_files_bench's read_file/grid/1M
    (readMeshFile with its welding, on its own 1M-triangle torus)."""
    out = os.path.join(folder, "mesh_files_bench.json")
    subprocess.run(
        [args.mesh_bench, "--benchmark_filter=^read_file/grid/1M$",
         "--benchmark_out=" + out, "--benchmark_out_format=json"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        runs = [b for b in json.load(f)["benchmarks"]
                if b.get("run_type") == "iteration"]
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return (min(b["real_time"] * unit[b["time_unit"]] for b in runs),
            min(b["cpu_time"] * unit[b["time_unit"]] for b in runs))


def in_process(run):
    """(wall, cpu) seconds of run() in this process."""
    t0, c0 = time.perf_counter(), time.process_time()
    run()
    return time.perf_counter() - t0, time.process_time() - c0


def interleaved(jobs, repeat):
    """The least wall and the least cpu time of each job over `repeat`
    rounds, each round running every job once, so that the load of a
    shared machine falls on all alike. A job returns (wall, cpu)."""
    wall = [float("inf")] * len(jobs)
    cpu = [float("inf")] * len(jobs)
    for _ in range(repeat):
        for k, job in enumerate(jobs):
            w, c = job()
            wall[k], cpu[k] = min(wall[k], w), min(cpu[k], c)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--mesh-bench")
    parser.add_argument("--triangles", type=int, default=1_000_000)
    parser.add_argument("--files", type=int, default=1000)
    parser.add_argument("--small", type=int, default=800)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()

    # On a shared machine the others' load sets what the parallel run can
    # have: it is printed with the figures.
    print("load average %.1f %.1f %.1f on %d cores" % (*os.getloadavg(),
                                                      os.cpu_count()))
    folder = tempfile.mkdtemp(prefix="solidprops_cli_bench_")
    try:
        big = os.path.join(folder, "torus.stl")
        soup = torus_soup(args.triangles)
        write_stl(big, soup)
        n = len(soup)
        jobs = [lambda: program(args, "--format", "json", big)]
        names = ["solidprops --format json"]
        if n == 1_000_000 and args.mesh_bench and os.path.exists(
                args.mesh_bench):
            jobs.append(lambda: mesh_bench_read(args, folder))
            names.append("read + weld (mesh_files_bench)")
        try:
            import solidprops
            jobs.append(lambda: in_process(lambda: solidprops.read_mesh(big)))
            names.append("read + weld (read_mesh)")
        except ImportError:
            pass
        walls, cpus = interleaved(jobs, args.repeat)
        t_program = walls[0]
        print(f"{n} triangles, binary STL, least of {args.repeat} "
              "interleaved rounds (wall, cpu):")
        for k, name in enumerate(names):
            ratio = "" if k == 0 else (
                f"   program / read = {walls[0] / walls[k]:.2f} wall, "
                f"{cpus[0] / cpus[k]:.2f} cpu")
            print(f"  {name:<31s}{walls[k] * 1e3:8.1f} ms "
                  f"{cpus[k] * 1e3:8.1f} ms{ratio}")
        try:
            import stl  # noqa: F401
            t_stl = least(lambda: numpy_stl_job(big), max(1, args.repeat // 3))
            print(f"  numpy-stl + np.unique         {t_stl * 1e3:8.1f} ms"
                  f"   numpy-stl / program = {t_stl / t_program:.1f}")
        except ImportError:
            print("  numpy-stl not installed (Debian python3-stl)")

        small_dir = os.path.join(folder, "small")
        os.mkdir(small_dir)
        base = torus_soup(args.small)
        for k in range(args.files):
            write_stl(os.path.join(small_dir, f"part{k:05d}.stl"),
                      base + np.float32(k % 97))
        (t1, tj), (c1, cj) = interleaved(
            [lambda: program(args, "--format", "json", "--jobs", "1",
                             small_dir),
             lambda: program(args, "--format", "json", "--jobs",
                             str(args.jobs), small_dir)], args.repeat)
        print(f"{args.files} files of {len(base)} triangles, least of "
              f"{args.repeat} interleaved rounds:")
        # What this machine can give at the moment: as many independent
        # --jobs 1 processes at once, each over the whole folder.
        def together():
            t0 = time.perf_counter()
            runs = [subprocess.Popen([args.program, "--format", "json",
                                      "--jobs", "1", small_dir],
                                     stdout=subprocess.DEVNULL)
                    for _ in range(args.jobs)]
            for r in runs:
                r.wait()
            return time.perf_counter() - t0
        ceiling = args.jobs * t1 / least(together, args.repeat)
        print(f"  --jobs 1                      {t1 * 1e3:8.1f} ms"
              f"   cpu {c1 * 1e3:6.1f} ms")
        print(f"  --jobs {args.jobs:<3d}                    {tj * 1e3:8.1f} ms"
              f"   cpu {cj * 1e3:6.1f} ms   speed-up "
              f"{t1 / tj:.1f} = {t1 / tj / args.jobs:.2f} x {args.jobs} "
              f"cores; {cj / tj:.1f} cores busy on average; "
              f"cpu time x {cj / c1:.2f} of --jobs 1")
        print(f"  {args.jobs} processes of --jobs 1 at once: throughput x "
              f"{ceiling:.1f}, the most this machine gives now; --jobs "
              f"{args.jobs} reaches {t1 / tj / ceiling:.2f} of it")
        print("load average %.1f %.1f %.1f" % os.getloadavg())
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(main())
