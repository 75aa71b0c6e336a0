#!/usr/bin/python3
"""A table of the mass properties of every mesh file in a folder, with Dask.

    dask_mass_properties.py FOLDER -o table.csv [--scale 0.001]
                            [--scheduler tcp://HOST:8786] [--workers 2]

The file names become a dask.bag, mapped through solidprops.read_mesh and
solidprops.mass_properties on the workers; the rows come back in the order
of the sorted file names and are written to one CSV with the columns of the
solidprops program's --format csv:

    file, triangles, vertices, closed, volume, cx, cy, cz,
    Ixx, Iyy, Izz, Ixy, Iyz, Ixz

(unit density; the products of inertia are the tensor's off-diagonal entries,
as everywhere in solidprops). Numbers are written with repr, the shortest
decimal that reads back as the same double.

Without --scheduler it starts a LocalCluster of --workers worker processes
(two by default) of one thread each; with --scheduler it connects to that
running cluster instead and runs unchanged, provided every worker can import
solidprops and read FOLDER at the same path (a shared file system). A file
that cannot be read is named on stderr with its message and left out of the
table; the exit status is then 3.
"""

import argparse
import csv
import os
import sys

COLUMNS = ["file", "triangles", "vertices", "closed", "volume", "cx", "cy",
           "cz", "Ixx", "Iyy", "Izz", "Ixy", "Iyz", "Ixz"]
EXTENSIONS = (".stl", ".obj", ".ply", ".off")


def mesh_row(path, scale):
    """One row of the table, or (path, message) when the file cannot be
    read. Runs on a worker: it imports solidprops there."""
    import solidprops
    try:
        vertices, faces = solidprops.read_mesh(path, scale=scale)
    except solidprops.MeshFileError as error:
        return (path, str(error))
    props = solidprops.mass_properties(vertices, faces, results="props",
                                       check_closure=False)
    closure = solidprops.surface_closure(faces, len(vertices))
    closed = (closure.boundary_edges == 0 and closure.over_shared_edges == 0
              and closure.same_wound_pairs == 0)
    return [path, len(faces), len(vertices), "true" if closed else "false"
            ] + [repr(float(x)) for x in props]


def mesh_files(folder):
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if name.lower().endswith(EXTENSIONS)
                  and os.path.isfile(os.path.join(folder, name)))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("-o", "--output", required=True,
                        help="the CSV file to write")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="multiplies every coordinate (0.001: mm to m)")
    parser.add_argument("--scheduler",
                        help="address of a running Dask scheduler")
    parser.add_argument("--workers", type=int, default=2,
                        help="worker processes of the local cluster")
    args = parser.parse_args(argv)

    import dask.bag as db
    from dask.distributed import Client, LocalCluster

    files = mesh_files(args.folder)
    if args.scheduler:
        client, cluster = Client(args.scheduler), None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1,
                               processes=True, dashboard_address=None,
                               worker_dashboard_address=None)
        client = Client(cluster)
    try:
        partitions = max(1, min(len(files), 4 * args.workers))
        rows = (db.from_sequence(files, npartitions=partitions)
                .map(mesh_row, args.scale).compute()) if files else []
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    failed = [row for row in rows if isinstance(row, tuple)]
    with open(args.output, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(COLUMNS)
        writer.writerows(row for row in rows if not isinstance(row, tuple))
    for _, message in failed:
        print(message, file=sys.stderr)  # it names the file
    return 3 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
