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
extension's solidprops(P1, P2, P3, T, D) and returns its bits.
solidprops.torch holds a differentiable PyTorch operation (CPU tensors).
"""

from . import _core

__all__ = ["mass_properties", "corner_mass_properties", "PROPERTY_NAMES",
           "MAX_VERTEX_COUNT", "MAX_TRIANGLE_COUNT"]

#: The names of the ten rows of every result, in order.
PROPERTY_NAMES = ("Vol", "cx", "cy", "cz", "Ixx", "Iyy", "Izz",
                  "Ixy", "Iyz", "Ixz")
#: Largest vertex count: grads (10 x 3V) must have fewer than 2**31 elements.
MAX_VERTEX_COUNT = _core.MAX_VERTEX_COUNT
#: Largest triangle count, a signed 32-bit count.
MAX_TRIANGLE_COUNT = _core.MAX_TRIANGLE_COUNT

_ALL = ("props", "grads", "dirDerivs")


def mass_properties(vertices, faces, directions=None, origin=None,
                    results=_ALL, summation="accurate"):
    """Mass properties of a vertex and face list and their derivatives.

    Parameters
    ----------
    vertices : array_like, shape (V, 3)
        x, y, z of each vertex. Every row must be finite, used or not.
    faces : array_like of integers, shape (N, 3)
        **0-based** indices into vertices of each triangle's corners,
        counter-clockwise seen from outside.
    directions : array_like, shape (V, 3), optional
        One direction per vertex, for dirDerivs; without it dirDerivs is 0.
    origin : array_like of 3 numbers, optional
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
    integer and strided arrays are converted to float64. faces is always converted to the core's
    1-based doubles (24 bytes a face). Other dtypes raise TypeError and
    other shapes ValueError, naming the argument, its dtype and shape; bad
    values (non-finite vertices, indices outside 0 to V - 1, a non-finite
    origin) and counts above MAX_VERTEX_COUNT or MAX_TRIANGLE_COUNT raise
    ValueError. The GIL is released while the core computes.
    """
    return _core.mass_properties(vertices, faces, directions, origin, results,
                                 summation)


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

