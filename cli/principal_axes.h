// Principal moments and axes of a symmetric 3 x 3 inertia tensor, and the
// tensor about a point, with the definitions of the toolbox's
// principalInertia and inertiaAboutPoint.
#ifndef SOLIDPROPS_CLI_PRINCIPAL_AXES_H
#define SOLIDPROPS_CLI_PRINCIPAL_AXES_H

namespace solidprops {
namespace cli {

using Tensor = double[3][3];

/// The moments ascending and the axes as the columns of a right-handed
/// rotation (axes[r][k] is component r of axis k), so that J = A diag(m) A'.
/// The first two axes have their largest component (in absolute value, the
/// first such on a tie) positive; the third is turned, if need be, so that
/// det(A) = 1. Repeated moments have any orthonormal axes of their plane or
/// space; a diagonal J gives the coordinate axes, in the moments' order.
struct PrincipalInertia {
  double moments[3];
  double axes[3][3];
};

/// By cyclic Jacobi rotations of J (which must be symmetric and finite)
/// until every off-diagonal entry is zero or too small to change the
/// diagonal.
PrincipalInertia findPrincipalInertia(const Tensor &J);

/// The tensor about the point P by the parallel-axis theorem:
/// J + m (r.r I - r r'), r = c - P, with m the mass (or the volume for the
/// volume's tensor) and c the centroid.
void moveTensorToPoint(const Tensor &J, double m, const double c[3],
                       const double P[3], Tensor &out);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_PRINCIPAL_AXES_H
