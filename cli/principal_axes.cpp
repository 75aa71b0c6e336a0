/*
 * Converts between the reports' 3 x 3 tensors and the inertial library's six-entry form, and
 * leaves the mathematics to that library.
 */
#include "cli/principal_axes.h"

#include <array>

namespace solidprops {
namespace cli {

namespace {

// Reads the upper triangle of J, so J has to be symmetric.
BodyInertial bodyOf(const Tensor &J, double m, const double c[3]) {
  return {m,
          {c[0], c[1], c[2]},
          {J[0][0], J[1][1], J[2][2], J[0][1], J[1][2], J[0][2]}};
}

} // namespace

PrincipalInertia findPrincipalInertia(const Tensor &J) {
  const double origin[3] = {0.0, 0.0, 0.0};
  // Mass 1 at the origin fills the fields that have no argument here.
  return principalInertia(bodyOf(J, 1.0, origin));
}

void moveTensorToPoint(const Tensor &J, double m, const double c[3],
                       const double P[3], Tensor &out) {
  const std::array<double, 6> e = inertiaAboutPoint(bodyOf(J, m, c), P);
  const int entry[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      out[r][k] = e[static_cast<std::size_t>(entry[r][k])];
}

} // namespace cli
} // namespace solidprops
