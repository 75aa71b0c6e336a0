// Principal moments and axes of a symmetric 3 x 3 inertia tensor, and the
// tensor about a point, with the definitions of the toolbox's
// principalInertia and inertiaAboutPoint: the reports' matrix form of the
// inertial library's (cli/inertial/inertial.h), so that the program and the
// robot descriptions agree to the bit.
#ifndef SOLIDPROPS_CLI_PRINCIPAL_AXES_H
#define SOLIDPROPS_CLI_PRINCIPAL_AXES_H

#include "cli/inertial/inertial.h"

namespace solidprops {
namespace cli {

using Tensor = double[3][3];

/// principalInertia of the body whose tensor is J (symmetric and finite):
/// the moments ascending and the axes as the columns of a right-handed
/// rotation (axes[r][k] is component r of axis k), J = A diag(m) A'.
PrincipalInertia findPrincipalInertia(const Tensor &J);

/// The tensor about the point P by the parallel-axis theorem:
/// J + m (r.r I - r r'), r = c - P, with m the mass (or the volume for the
/// volume's tensor) and c the centroid.
void moveTensorToPoint(const Tensor &J, double m, const double c[3],
                       const double P[3], Tensor &out);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_PRINCIPAL_AXES_H
