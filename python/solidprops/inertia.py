"""The toolbox's tensor functions for NumPy: inertia_tensor,
principal_inertia, inertia_about_point and closure_residual, from the
definitions of inertiaTensor.m, principalInertia.m, inertiaAboutPoint.m
and closureResidual.m, with their conventions and signs.

props is the (10,) array of mass_properties; grads is any array of
derivatives of the ten props with the props along its first axis: the
(10, V, 3) grads, the (10, V) dirDerivs, or a (10, M) matrix. The
derivatives these functions return keep the trailing shape of grads, so
dJ[:, :, v, c] (from grads) is the derivative along coordinate c of
vertex v, as dJ(:, :, 3*(v-1)+c) is in the toolbox.

Where the toolbox's arithmetic is elementwise (the tensors, their
derivatives, the shift to a point, the sums of closure_residual) the
operations and their order are those of the .m functions, so the results
are the same bits; the eigen decomposition and the norms are LAPACK's and
NumPy's, equal to the toolbox's to rounding.
"""

import numpy as np

__all__ = ["inertia_tensor", "principal_inertia", "inertia_about_point",
           "closure_residual"]

# Rows of props in the order of J's entries, row by row (J is symmetric, so
# column by column too): the diagonal from Ixx, Iyy, Izz (4 to 6), the
# off-diagonal entries from Ixy (7), Iyz (8) and Ixz (9).
_TENSOR_ROWS = [4, 7, 9, 7, 5, 8, 9, 8, 6]


def _real_array(value, name, wanted):
    """value as a float64 array, refusing what Octave's isnumeric and isreal
    refuse: complex, bool, strings, objects."""
    a = np.asarray(value)
    if a.dtype.kind not in "iuf":
        raise TypeError(f"{name} must be {wanted}; it is "
                        f"{_describe(a)}.")
    return a.astype(np.float64, copy=False)


def _describe(a):
    kind = str(a.dtype)
    article = "an" if kind[:1] in ("a", "e", "i", "o") else "a"  # a uint8
    return f"{article} {kind} array of shape {a.shape}"


_PROPS_WANTED = ("a real vector of the 10 mass properties Vol, cx, cy, cz, "
                 "Ixx, Iyy, Izz, Ixy, Iyz, Ixz")


def _props_vector(props):
    p = _real_array(props, "props", _PROPS_WANTED)
    if p.size != 10 or sum(n != 1 for n in p.shape) > 1 or p.ndim > 2:
        raise ValueError(f"props must be {_PROPS_WANTED}; it is "
                         f"{_describe(p)}.")
    return p.reshape(10)


def _grads_array(grads):
    g = _real_array(grads, "grads", "a real array with 10 rows")
    if g.ndim == 0 or g.shape[0] != 10:
        raise ValueError("grads must be a real array with 10 rows, the "
                         "derivatives of the 10 mass properties (first "
                         f"axis); it is {_describe(g)}.")
    return g


def inertia_tensor(props, grads=None):
    """The central inertia tensor as a (3, 3) array, with derivatives.

    J = [[Ixx, Ixy, Ixz], [Ixy, Iyy, Iyz], [Ixz, Iyz, Izz]] from the ten
    props. The off-diagonal entries are the products of inertia with their
    sign changed (Ixy = -integral of (x - cx)(y - cy) dV), as props holds
    them, so J @ w is the angular momentum of a rotation w about the
    centroid and u @ J @ u the moment about a unit axis u. Unit density.

    With grads (first axis the ten props, e.g. the (10, V, 3) grads or the
    (10, V) dirDerivs of mass_properties), returns (J, dJ), dJ of shape
    (3, 3) + grads.shape[1:]: dJ[..., k] is the derivative of J along
    grads[:, k]; every slice is symmetric.

    Raises TypeError for props or grads that are not real numbers and
    ValueError when props has not 10 values (a (10,), (1, 10) or (10, 1)
    array) or grads has not 10 rows.
    """
    p = _props_vector(props)
    J = p[_TENSOR_ROWS].reshape(3, 3)
    if grads is None:
        return J
    g = _grads_array(grads)
    return J, g[_TENSOR_ROWS].reshape((3, 3) + g.shape[1:])


def _repeated_groups(moments, bound):
    """Group numbers (0-based) of the ascending moments, each group's
    members pairwise within the bound."""
    gaps = np.diff(moments)
    if moments[2] - moments[0] <= bound:
        return np.array([0, 0, 0])
    if np.all(gaps <= bound):
        # A chain: neither end is within the bound of the other. The closer
        # pair is taken; a tie goes to the lower pair, so the result is
        # fixed.
        return np.array([0, 0, 1]) if gaps[0] <= gaps[1] else \
            np.array([0, 1, 1])
    return np.concatenate([[0], np.cumsum(gaps > bound)])


def principal_inertia(props, grads=None, tol=np.sqrt(np.finfo(float).eps),
                      return_repeated=False):
    """Principal moments and axes of inertia, with derivatives.

    Returns (moments, axes): the principal moments about the centroid, (3,)
    ascending, and the principal axes as the columns of a right-handed
    rotation (axes.T @ axes = I, det(axes) = 1), so that
    inertia_tensor(props) = axes @ diag(moments) @ axes.T. The first two
    axes have their largest component (the first of equal magnitudes)
    positive; the third completes the right-handed frame.

    With grads (first axis the ten props, e.g. the (10, V, 3) grads or the
    (10, V) dirDerivs), returns (moments, axes, dMoments), dMoments of shape
    (3,) + grads.shape[1:]: the derivatives of the moments along every
    column of grads. For a distinct moment with axis a the derivative is
    exact, a @ dJ @ a. Repeated moments are not differentiable; every
    member of a group of repeated moments gets the derivative of the
    group's mean, trace(A.T @ dJ @ A) / (size of the group) on the group's
    axes A, which is exact and does not depend on the choice of axes.
    Moments count as repeated when they differ by at most
    tol * max(abs(moments)) (tol: a real number >= 0); every pair within a
    group is within it, and of a chain of neighbours (each pair but not the
    ends within it) the pair with the smaller gap forms the group, the
    lower pair on a tie.

    return_repeated=True appends a (3,) bool array, True for the moments
    in a group of repeated moments.

    A negative volume negates J; the moments are still sorted by their
    signed values. Raises ValueError when the inertia values are not finite
    (a zero volume), TypeError and ValueError for props and grads as
    inertia_tensor, and for a tol that is not a real number >= 0.
    """
    J = inertia_tensor(props)
    if not np.all(np.isfinite(J)):
        raise ValueError("The inertia values are not finite (is the volume "
                         "zero?): no principal axes.")
    t = np.asarray(tol)
    if t.dtype.kind not in "iuf" or t.ndim != 0 or not t >= 0:
        raise ValueError(f"tol must be a real number >= 0; it is {tol!r}.")

    values, vectors = np.linalg.eigh(J)
    order = np.argsort(values, kind="stable")
    moments, axes = values[order], vectors[:, order]
    for k in range(2):
        big = np.argmax(np.abs(axes[:, k]))
        if axes[big, k] < 0:
            axes[:, k] = -axes[:, k]
    if np.dot(np.cross(axes[:, 0], axes[:, 1]), axes[:, 2]) < 0:
        axes[:, 2] = -axes[:, 2]

    group = _repeated_groups(moments, float(t) * np.max(np.abs(moments)))
    counts = np.bincount(group)
    out = [moments, axes]
    if grads is not None:
        _, dJ = inertia_tensor(props, grads)
        trailing = dJ.shape[2:]
        dJ = dJ.reshape(9, -1)
        dMoments = np.zeros((3, dJ.shape[1]))
        for g in range(group[-1] + 1):
            members = np.flatnonzero(group == g)
            # a @ dJ @ a is kron(a, a) @ dJ.ravel() for each slice; a group
            # takes the mean over its axes.
            weight = np.zeros(9)
            for k in members:
                weight = weight + np.kron(axes[:, k], axes[:, k])
            dMoments[members, :] = weight @ dJ / len(members)
        out.append(dMoments.reshape((3,) + trailing))
    if return_repeated:
        out.append(counts[group] > 1)
    return tuple(out)


def inertia_about_point(props, point, grads=None):
    """The inertia tensor about a fixed point, (3, 3), with derivatives.

    By the parallel-axis theorem, Jp = J + Vol * (r @ r * I - outer(r, r))
    with r = c - point, J = inertia_tensor(props) about the centroid c and
    Vol the signed volume (unit density). Its signs are inertia_tensor's:
    u @ Jp @ u is the moment about the axis through point along the unit
    vector u.

    With grads (first axis the ten props), returns (Jp, dJp), dJp of shape
    (3, 3) + grads.shape[1:], with the point held fixed:
    dJp = dJ + dVol * (r @ r * I - outer(r, r))
             + Vol * (2 * (r @ dc) * I - outer(dc, r) - outer(r, dc)).

    point is three real, finite numbers (any shape); otherwise ValueError
    (TypeError when not real numbers). props and grads as inertia_tensor.
    """
    J = inertia_tensor(props)
    P = _real_array(point, "point", "a real, finite point (x, y, z)")
    if P.size != 3 or not np.all(np.isfinite(P)):
        raise ValueError("point must be a real, finite point (x, y, z); it is "
                         f"{_describe(P)}.")
    p = _props_vector(props)
    vol = p[0]
    r = p[1:4] - P.reshape(3)
    # Octave forms r r', shift dVol' and I (2 r'dc) as matrix products,
    # which add each product to a zero, so that a -0 product comes out +0
    # (0.0 + ... here), and r.r I - r r' as -(r r') with r.r added to the
    # diagonal (eye(3) is a diagonal matrix), so that its off-diagonal
    # zeros are -0.
    shift = -(0.0 + np.outer(r, r))
    shift[np.diag_indices(3)] += np.dot(r, r)
    Jp = J + vol * shift
    if grads is None:
        return Jp
    _, dJ = inertia_tensor(props, grads)
    trailing = dJ.shape[2:]
    g = _grads_array(grads).reshape(10, -1)
    dVol, dc = g[0], g[1:4]
    # The product rule on Vol * (r.r I - r r'); entry (a, b) of
    # dc r' + r dc' is dc[a] r[b] + r[a] dc[b].
    rdc = dc[:, None, :] * r[None, :, None] + r[:, None, None] * dc[None, :, :]
    dShift = (0.0 + np.eye(3)[:, :, None] * (2 * (r @ dc))[None, None, :]) - rdc
    dJp = (dJ.reshape(3, 3, -1) +
           (0.0 + shift[:, :, None] * dVol[None, None, :]) + vol * dShift)
    return Jp, dJp.reshape((3, 3) + trailing)


def _sequential_sum(x):
    """The sum of a 1-D array added one element after the other, as Octave
    adds (NumPy's sum of a contiguous axis adds pairwise)."""
    return np.cumsum(x)[-1] if len(x) else 0.0


def closure_residual(grads, return_sums=False):
    """How far a surface is from closed and consistently wound, from the
    vertex derivatives of mass_properties.

    grads is the (10, V, 3) grads of mass_properties (or the toolbox's
    10 x 3V layout, a (10, 3V) array). Returns three dimensionless numbers,
    each 0 to rounding for a closed, consistently wound surface:

        volume:   |sum_v dVol/dp_v| / sum_v |dVol/dp_v|
        centroid: ||sum_v dc/dp_v - I||_F / sqrt(3)
        inertia:  ||sum_v dI/dp_v||_F / sum_v ||dI/dp_v||_F

    A sum over all vertices of the derivatives by x is the derivative under
    a rigid translation along x, under which a closed surface keeps its
    volume and central inertia and its centroid moves along. Rounding
    leaves about eps * sqrt(V) when the grads come from the default
    (centred) frame; more than about 1e-10 means a hole, a crack or a
    reversed triangle. Test closure as np.all(residuals <= tol), which is
    False for NaN: a zero volume gives NaN or Inf, and no vertices NaN.

    return_sums=True also returns the (10, 3) sums themselves: sums[q, c]
    is the sum over all vertices of the derivative of props[q] by
    coordinate c; [0, 0, 0; I; 0] for a closed surface.

    Raises TypeError for grads that are not real numbers and ValueError
    for other shapes.
    """
    g = _real_array(grads, "grads", "a real (10, V, 3) array")
    if g.ndim == 2 and g.shape[0] == 10 and g.shape[1] % 3 == 0:
        g = g.reshape(10, -1, 3)
    if g.ndim != 3 or g.shape[0] != 10 or g.shape[2] != 3:
        raise ValueError("grads must be the (10, V, 3) vertex derivatives of "
                         f"the 10 mass properties; it is {_describe(g)}.")
    V = g.shape[1]
    # Vertex by vertex in the outer loop: NumPy then adds the rows of
    # blocks in turn, as Octave's sum does. blocks[v, c, q] is a view of
    # mass_properties' own grads buffer.
    blocks = np.ascontiguousarray(g.transpose(1, 2, 0))
    # Octave's sums start from +0, so that a column of -0 sums to +0.
    sums = 0.0 + np.add.reduce(blocks, axis=0).T if V else np.zeros((10, 3))
    sq = blocks * blocks
    volume_size = _sequential_sum(
        np.sqrt(sq[:, 0, 0] + sq[:, 1, 0] + sq[:, 2, 0]))
    rows = sq[:, :, 4]
    for q in range(5, 10):
        rows = rows + sq[:, :, q]
    inertia_size = _sequential_sum(
        np.sqrt(rows[:, 0] + rows[:, 1] + rows[:, 2]))
    with np.errstate(divide="ignore", invalid="ignore"):
        residuals = np.array([
            np.linalg.norm(sums[0]) / volume_size,
            np.linalg.norm(sums[1:4] - np.eye(3)) / np.sqrt(3),
            np.linalg.norm(sums[4:10]) / inertia_size])
    if V == 0:
        # No surface to judge: the centroid row alone would read 1 (nothing
        # moves with a translation), where the other two are 0 / 0.
        residuals[:] = np.nan
    return (residuals, sums) if return_sums else residuals
