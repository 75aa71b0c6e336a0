#include "cli/principal_axes.h"

#include <cmath>
#include <utility>

namespace solidprops {
namespace cli {

namespace {

/// One Jacobi rotation in the plane (p, q) that zeroes a[p][q], applied to
/// a and to the columns of v.
void rotate(double a[3][3], double v[3][3], int p, int q) {
  const double apq = a[p][q];
  const double theta = (a[q][q] - a[p][p]) / (2.0 * apq);
  // The smaller root of t^2 + 2 t theta - 1 = 0, so that |angle| <= pi/4
  // and the rotation stays close to the identity.
  double t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
  if (theta < 0.0)
    t = -t;
  const double c = 1.0 / std::sqrt(t * t + 1.0);
  const double s = t * c;
  for (int k = 0; k < 3; ++k) {
    const double akp = a[k][p], akq = a[k][q];
    a[k][p] = c * akp - s * akq;
    a[k][q] = s * akp + c * akq;
  }
  for (int k = 0; k < 3; ++k) {
    const double apk = a[p][k], aqk = a[q][k];
    a[p][k] = c * apk - s * aqk;
    a[q][k] = s * apk + c * aqk;
  }
  // The rotation leaves a[p][q] as a rounding residue: it is zero by
  // construction.
  a[p][q] = 0.0;
  a[q][p] = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double vkp = v[k][p], vkq = v[k][q];
    v[k][p] = c * vkp - s * vkq;
    v[k][q] = s * vkp + c * vkq;
  }
}

} // namespace

PrincipalInertia findPrincipalInertia(const Tensor &J) {
  double a[3][3], v[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      a[r][c] = J[r][c];
      v[r][c] = r == c ? 1.0 : 0.0;
    }
  static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  // Jacobi converges quadratically: a few sweeps reach exact zeros; the
  // bound only guards against a pathological input.
  for (int sweep = 0; sweep < 64; ++sweep) {
    bool rotated = false;
    for (const auto &pair : kPairs) {
      const int p = pair[0], q = pair[1];
      const double apq = a[p][q];
      if (apq == 0.0)
        continue;
      // An entry that no longer changes either diagonal entry it couples is
      // below their rounding: drop it rather than rotate by noise.
      const double g = 100.0 * std::fabs(apq);
      if (std::fabs(a[p][p]) + g == std::fabs(a[p][p]) &&
          std::fabs(a[q][q]) + g == std::fabs(a[q][q])) {
        a[p][q] = a[q][p] = 0.0;
        continue;
      }
      rotate(a, v, p, q);
      rotated = true;
    }
    if (!rotated)
      break;
  }

  PrincipalInertia out;
  int order[3] = {0, 1, 2};
  // Ascending, stable: equal moments keep the order of their axes.
  for (int i = 1; i < 3; ++i)
    for (int j = i;
         j > 0 && a[order[j]][order[j]] < a[order[j - 1]][order[j - 1]]; --j)
      std::swap(order[j], order[j - 1]);
  for (int k = 0; k < 3; ++k) {
    out.moments[k] = a[order[k]][order[k]];
    for (int r = 0; r < 3; ++r)
      out.axes[r][k] = v[r][order[k]];
  }
  for (int k = 0; k < 2; ++k) {
    int big = 0;
    for (int r = 1; r < 3; ++r)
      if (std::fabs(out.axes[r][k]) > std::fabs(out.axes[big][k]))
        big = r;
    if (out.axes[big][k] < 0.0)
      for (int r = 0; r < 3; ++r)
        out.axes[r][k] = -out.axes[r][k];
  }
  const double(&A)[3][3] = out.axes;
  const double det = (A[1][0] * A[2][1] - A[2][0] * A[1][1]) * A[0][2] +
                     (A[2][0] * A[0][1] - A[0][0] * A[2][1]) * A[1][2] +
                     (A[0][0] * A[1][1] - A[1][0] * A[0][1]) * A[2][2];
  if (det < 0.0)
    for (int r = 0; r < 3; ++r)
      out.axes[r][2] = -out.axes[r][2];
  return out;
}

void moveTensorToPoint(const Tensor &J, double m, const double c[3],
                       const double P[3], Tensor &out) {
  const double r[3] = {c[0] - P[0], c[1] - P[1], c[2] - P[2]};
  const double rr = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[i][j] = J[i][j] + m * ((i == j ? rr : 0.0) - r[i] * r[j]);
}

} // namespace cli
} // namespace solidprops
