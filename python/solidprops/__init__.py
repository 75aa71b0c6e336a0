"""Mass properties of closed triangle surfaces, with exact derivatives.

Given a closed, consistently wound triangle surface, solidprops computes the
volume, centroid and central inertia tensor of the solid it bounds (unit
density), the exact derivatives of these ten values with respect to every
vertex coordinate, and their derivatives along one direction per vertex.
Every result is reproducible bit for bit: the same bits as the Octave and
MATLAB extension on the same input, on every processor (the AVX2 path is
chosen at run time and gives the same bits).

Row order of every result (the ten "props")::

    0 Vol   1 cx   2 cy   3 cz   4 Ixx   5 Iyy   6 Izz   7 Ixy   8 Iyz   9 Ixz

Ixx, Iyy, Izz are moments of inertia about axes through the centroid; Ixy,
Iyz, Ixz are the off-diagonal entries of the central inertia tensor, i.e.
products of inertia with their sign changed (Ixy = -integral of
(x - cx)(y - cy) dV), so the tensor is [[Ixx, Ixy, Ixz], [Ixy, Iyy, Iyz],
[Ixz, Iyz, Izz]]. Vol is signed: positive when the
triangles are counter-clockwise seen from outside. A zero volume gives
infinities and NaNs by IEEE rules; nothing is reported.

mass_properties(vertices, faces) is the entry for a vertex and face list;
corner_mass_properties(P1, P2, P3, T, D) takes the corner matrices of the
extension's solidprops(P1, P2, P3, T, D) and returns its bits. The results
depend on the frame unless the faces are a closed, consistently wound
surface: mass_properties warns (OpenSurfaceWarning) when they are not, and
surface_closure(faces, vertex_count) says which edges keep them open.
hessian_vector_product(vertices, faces, w) gives the ten Hessians times a
direction field, for a mesh of any size, and hessians(vertices, faces) the
dense Hessians of a small one. solidprops.torch holds a differentiable
PyTorch operation (CPU tensors), twice differentiable.
inertia_tensor, principal_inertia, inertia_about_point and closure_residual
are the toolbox's inertiaTensor, principalInertia, inertiaAboutPoint and
closureResidual for these arrays (solidprops.inertia).
"""

import os
import warnings
from collections import namedtuple

from . import _core
# The toolbox's tensor functions, in NumPy (solidprops.inertia).
from .inertia import (closure_residual, inertia_about_point, inertia_tensor,
                      principal_inertia)

__all__ = ["mass_properties", "corner_mass_properties", "surface_closure",
           "hessian_vector_product", "hessians",
           "read_mesh", "MeshFileError",
           "SurfaceClosure", "OpenSurfaceWarning", "PROPERTY_NAMES",
           "MAX_VERTEX_COUNT", "MAX_TRIANGLE_COUNT",
           "MAX_DENSE_HESSIAN_VERTICES",
           "inertia_tensor", "principal_inertia", "inertia_about_point",
           "closure_residual"]

#: The names of the ten rows of every result, in order.
PROPERTY_NAMES = ("Vol", "cx", "cy", "cz", "Ixx", "Iyy", "Izz",
                  "Ixy", "Iyz", "Ixz")
#: Largest vertex count: grads (10 x 3V) must have fewer than 2**31 elements.
MAX_VERTEX_COUNT = _core.MAX_VERTEX_COUNT
#: Largest triangle count, a signed 32-bit count.
MAX_TRIANGLE_COUNT = _core.MAX_TRIANGLE_COUNT
#: Largest vertex count of hessians: its ten dense (3V, 3V) Hessians take
#: 720 V**2 bytes (2.9 GB at this limit).
MAX_DENSE_HESSIAN_VERTICES = _core.MAX_DENSE_HESSIAN_VERTICES

_ALL = ("props", "grads", "dirDerivs")


class OpenSurfaceWarning(UserWarning):
    """mass_properties was given faces that are not a closed, consistently
    wound surface: its results then depend on the frame."""


class MeshFileError(ValueError):
    """read_mesh could not read a mesh file: missing or unreadable, of an
    unknown format, malformed, truncated, or with values the core refuses.
    The message names the file and the line (text) or byte offset (binary)
    where reading stopped."""


def read_mesh(path, scale=1.0):
    """The vertex and face lists of an STL, OBJ, PLY or OFF file.

    The format comes from the extension (.stl, .obj, .ply, .off, any case),
    else from the bytes. Polygons become the fan of triangles from their
    first vertex; the corners of STL triangles with bitwise equal
    coordinates become one vertex, numbered in the order first seen.
    Every coordinate is multiplied by scale (finite, nonzero).

    Returns (vertices, faces): float64 (V, 3) and 0-based int32 (N, 3), the
    lists mass_properties takes. Raises MeshFileError.

    >>> vertices, faces = read_mesh("part.stl", scale=1e-3)  # doctest: +SKIP
    >>> props = mass_properties(vertices, faces)             # doctest: +SKIP
    """
    name = os.fsencode(path)
    vertices, faces, message = _core.read_mesh(name, float(scale))
    if vertices is None:
        raise MeshFileError(message.decode("utf-8", "backslashreplace"))
    return vertices, faces


def _mesh_lists(mesh):
    """vertices, faces of a path, of an object with .vertices and .faces
    (trimesh), or of one with .points and cells_dict["triangle"] (meshio)."""
    if isinstance(mesh, (str, bytes, os.PathLike)):
        return read_mesh(mesh)
    if hasattr(mesh, "vertices") and hasattr(mesh, "faces"):
        return mesh.vertices, mesh.faces
    if hasattr(mesh, "points") and hasattr(mesh, "cells_dict"):
        cells = mesh.cells_dict
        if "triangle" not in cells:
            raise ValueError("the mesh has no triangle cells")
        return mesh.points, cells["triangle"]
    return None


SurfaceClosure = namedtuple("SurfaceClosure", [
    "boundary_edges", "over_shared_edges", "same_wound_pairs",
    "degenerate_faces", "first_boundary_edge", "first_over_shared_edge",
    "first_same_wound_pair", "first_degenerate_face"])
SurfaceClosure.__doc__ = """The edges that keep a face list from being a closed,
consistently wound surface (surface_closure).

boundary_edges: edges used by one face; over_shared_edges: edges used by
three faces or more; same_wound_pairs: edges used by two faces the same
way; degenerate_faces: faces that name a vertex twice (they take no part in
the edge counts). Each first_... edge is (face, from, to), the 0-based row
of faces and the vertices it runs between in that face's direction, from
the lowest row that has one, or None; first_degenerate_face is a row or
None. The surface is closed when the three edge counts are 0 (closed)."""
SurfaceClosure.closed = property(
    lambda self: self.boundary_edges == self.over_shared_edges ==
    self.same_wound_pairs == 0,
    doc="No boundary, over-shared or same-wound edge.")


def _closure_record(counts):
    def edge(k):
        return None if counts[k] < 0 else tuple(counts[k:k + 3])
    return SurfaceClosure(*counts[:4], edge(4), edge(7), edge(10),
                          None if counts[13] < 0 else counts[13])


def _unmerged_note(counts, faces):
    """" The vertices look unmerged (...)." for a triangle soup (the
    corners of an STL file, one vertex per corner): at least 90 % of the
    faces' edges on the boundary, as solidpropsMesh says it; else ""."""
    if faces is None:
        return ""
    n = len(faces)
    # 0.9 * 3 * n in Octave's order, so that the two agree at the edge.
    if n == 0 or not counts[0] >= 0.9 * 3 * n:
        return ""
    return (f" The vertices look unmerged ({counts[0]} of the {3 * n} edges "
            "of the faces are boundary edges): weld equal corners first, as "
            "solidprops.read_mesh does.")


def _open_surface_text(counts, faces=None):
    tail = (". Its results depend on the frame (see "
            "solidprops.surface_closure); check_closure=False skips this "
            "check.")
    if not counts:  # no memory for the counts
        return ("The surface is not closed (no memory to count its edges)" +
                tail)
    text = (f"The surface is not closed: {counts[0]} boundary edges, "
            f"{counts[1]} edges shared by more than two faces, {counts[2]} "
            "pairs of faces wound the same way")
    kinds = ("boundary edge", "over-shared edge", "same-wound pair")
    for k, kind in enumerate(kinds):
        face, start, end = counts[4 + 3 * k:7 + 3 * k]
        if face >= 0:
            text += f"; the first {kind} is {start} -> {end} in face {face}"
    return text + tail + _unmerged_note(counts, faces)


def _warn_open_surface(counts, stacklevel, faces=None):
    """Warns (OpenSurfaceWarning) about _core's closure counts, if any, of
    faces (checked by _core)."""
    if counts is not None:
        warnings.warn(_open_surface_text(counts, faces), OpenSurfaceWarning,
                      stacklevel=stacklevel + 1)


def mass_properties(vertices, faces=None, directions=None, origin=None,
                    results=_ALL, check_closure=True,
                    summation="accurate"):
    """Mass properties of a vertex and face list and their derivatives.

    Parameters
    ----------
    vertices : array_like, shape (V, 3)
        x, y, z of each vertex. Every row must be finite, used or not.
        Or, with faces omitted, the whole mesh: a path (str or
        os.PathLike) that read_mesh reads, an object with .vertices and
        .faces (trimesh), or one with .points and cells_dict["triangle"]
        (meshio).
    faces : array_like of integers, shape (N, 3)
        **0-based** indices into vertices of each triangle's corners,
        counter-clockwise seen from outside.
    directions : array_like, shape (V, 3), optional
        One direction per vertex, for dirDerivs; without it dirDerivs is 0.
    origin : array_like, shape (3,), (1, 3) or (3, 1), optional
        The reference point of the frame in which the sums are formed. By
        default the centre of the bounding box of the vertices that faces
        uses (0, 0, 0 without faces), held constant: every derivative is
        exact in any frame, and far from the coordinate origin a nearby
        frame keeps the central inertia accurate. origin=(0, 0, 0) with
        summation="sequential" gives the bits of corner_mass_properties on
        the expanded corners.
    results : str or sequence of str
        Which of "props", "grads", "dirDerivs" to return, in the order
        given; a single name returns that array alone. Only the work the
        results need is done (props alone is the cheapest).
    check_closure : bool
        Warn with OpenSurfaceWarning, giving the counts and the first edge
        of each kind (as surface_closure), when faces is not a closed,
        consistently wound surface. A quick test rides on the pass that
        reads faces; the counts are formed only when it fails.
    summation : {"accurate", "sequential"}
        How the sums over the triangles are added: "accurate" (the default)
        keeps the rounding error of every addition, so that the error does
        not grow with the triangle count; "sequential" adds one triangle
        after the other, as corner_mass_properties does.

    Returns
    -------
    props : ndarray, shape (10,)
        The ten mass properties (row order in the package docstring).
    grads : ndarray, shape (10, V, 3)
        grads[q, v, c] is the derivative of props[q] with respect to
        coordinate c of vertex v, so grads[q] has the shape of vertices.
        It is a view, without copy, of the C-ordered (V, 3, 10) buffer the
        core writes (grads.transpose(1, 2, 0) is C-contiguous).
    dirDerivs : ndarray, shape (10, V)
        dirDerivs[q, v] is the derivative of props[q] along directions[v]
        moving vertex v alone (Fortran-ordered).

    Inputs: a C-ordered (the NumPy default) or Fortran-ordered float64
    vertices array is read in place; directions are read in place when
    Fortran-ordered and copied once (24 bytes a vertex) otherwise; float32,
    integer and strided arrays are converted to float64. int32 and int64
    faces of any layout and strides are read in place; other integer
    dtypes are converted once to int64. Other dtypes raise TypeError and
    other shapes ValueError, naming the argument, its dtype and shape; bad
    values (non-finite vertices, indices outside 0 to V - 1, a non-finite
    origin) and counts above MAX_VERTEX_COUNT or MAX_TRIANGLE_COUNT raise
    ValueError. The GIL is released while the core computes.
    """
    if faces is None:
        lists = _mesh_lists(vertices)
        if lists is None:
            raise TypeError("faces is missing: pass vertices and faces, a "
                            "path, or a mesh object")
        vertices, faces = lists
    out, closure = _core.mass_properties(vertices, faces, directions, origin,
                                         results, bool(check_closure),
                                         summation)
    _warn_open_surface(closure, stacklevel=2, faces=faces)
    return out


def hessian_vector_product(vertices, faces, w, origin=None,
                           summation="accurate", check_closure=True):
    """The second derivatives of the ten mass properties along w.

    H_q is the Hessian of props[q] with respect to the 3V vertex
    coordinates, ordered as grads[q].ravel() (x, y, z of vertex 0, then of
    vertex 1, ...), the reference point held constant as for grads.

    Parameters
    ----------
    vertices, faces, origin, summation, check_closure
        As for mass_properties (vertices and faces given as two arrays).
    w : array_like, shape (V, 3)
        One direction per vertex: the direction field H_q is applied to.
        Read as directions are; non-finite entries give NaN results.

    Returns
    -------
    hvp : ndarray, shape (10, V, 3)
        hvp[q] is H_q w laid out as w (and as grads[q]): hvp[q, v, c] is
        the derivative along w of grads[q, v, c]. A view of a C-ordered
        (V, 3, 10) buffer, as grads is.
    curvatures : ndarray, shape (10,)
        curvatures[q] is w^T H_q w, the second derivative of props[q] when
        every vertex moves along its row of w.

    Checks, conversions, errors and the GIL as for mass_properties; w is
    named in the messages where mass_properties names directions.

    >>> hvp, curvatures = hessian_vector_product(V, F, W)  # doctest: +SKIP
    """
    hvp, curvatures, closure = _core.hessian_vector_product(
        vertices, faces, w, origin, bool(check_closure), summation)
    _warn_open_surface(closure, stacklevel=2)
    return hvp, curvatures


def hessians(vertices, faces, origin=None, summation="accurate",
             check_closure=True):
    """The ten dense Hessians of the mass properties, shape (10, 3V, 3V).

    hessians[q][j, k] is the second derivative of props[q] by coordinates
    j and k, numbered as in grads[q].ravel(): coordinate c of vertex v is
    3 v + c. Column k of hessians[q] is, bit for bit, hvp[q].ravel() of
    hessian_vector_product for w the k-th unit vector; the Hessians are
    symmetric to rounding. Arguments, checks and errors as for
    hessian_vector_product; a mesh of more than MAX_DENSE_HESSIAN_VERTICES
    vertices raises ValueError (the result takes 720 V^2 bytes). The array
    is a view of a Fortran-ordered (3V, 3V, 10) buffer, so each column of
    each Hessian is contiguous.
    """
    dense, closure = _core.hessians(vertices, faces, origin,
                                    bool(check_closure), summation)
    _warn_open_surface(closure, stacklevel=2)
    return dense


def surface_closure(faces, vertex_count):
    """Whether faces (N, 3), 0-based indices into vertex_count vertices, is
    a closed, consistently wound surface, as a SurfaceClosure: the counts
    of the edges that keep it from being one and the first of each kind.

    Read from faces alone, exactly (indices compared as integers), in time
    proportional to N + vertex_count. faces is read and checked as by
    mass_properties (int32 and int64 in place); vertex_count is an integer
    from 0 to MAX_VERTEX_COUNT.
    MemoryError when its scratch (24 bytes a face and about 12 a vertex)
    cannot be had.
    """
    return _closure_record(_core.surface_closure(faces, vertex_count))


def corner_mass_properties(P1, P2, P3, T, D, results=_ALL):
    """The extension's solidprops(P1, P2, P3, T, D), bit for bit.

    Parameters
    ----------
    P1, P2, P3 : array_like, shape (N, 3)
        x, y, z of the first, second and third corner of each triangle. The
        geometry comes from these alone.
    T : array_like, shape (N, 3)
        **1-based** vertex numbers of those corners, as in the extension:
        they only say into which vertex's entries of grads a corner's
        derivatives go.
    D : array_like, shape (V, 3)
        One direction per vertex; its row count sets V.
    results : str or sequence of str
        As for mass_properties.

    Returns props (10,), grads (10, V, 3) and dirDerivs (10, V), laid out
    as by mass_properties; about the coordinate origin, with no frame
    shift. Layouts, conversions, errors and the GIL as for mass_properties;
    the messages are those of the extension, with the argument's dtype and
    shape where the extension names no argument.
    """
    return _core.corner_mass_properties(P1, P2, P3, T, D, results)

