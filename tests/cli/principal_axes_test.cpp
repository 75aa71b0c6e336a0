// Principal axes against tensors built from known moments and rotations,
// and the parallel-axis move against the integrals of a cube.
#include "cli/principal_axes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using solidprops::cli::findPrincipalInertia;
using solidprops::cli::moveTensorToPoint;
using solidprops::cli::PrincipalInertia;
using solidprops::cli::Tensor;

// Rotations with rational entries, so that R diag(m) R' is known to the
// rounding of its entries: (1/3)[2 -1 2; 2 2 -1; -1 2 2] and one about z
// by the 3-4-5 angle.
constexpr double kThird[3][3] = {{2.0 / 3, -1.0 / 3, 2.0 / 3},
                                 {2.0 / 3, 2.0 / 3, -1.0 / 3},
                                 {-1.0 / 3, 2.0 / 3, 2.0 / 3}};
constexpr double kAboutZ[3][3] = {{0.6, -0.8, 0}, {0.8, 0.6, 0}, {0, 0, 1}};

void build(const double R[3][3], const double m[3], Tensor &J) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      J[i][j] = R[i][0] * m[0] * R[j][0] + R[i][1] * m[1] * R[j][1] +
                R[i][2] * m[2] * R[j][2];
}

/// The conventions every result keeps: an orthonormal, right-handed frame
/// that diagonalises J, and the sign rule of the first two axes.
void expectFrame(const Tensor &J, const PrincipalInertia &p, double tol) {
  const double(&A)[3][3] = p.axes.m;
  double scale = 0.0;
  for (const double m : p.moments)
    scale = std::fmax(scale, std::fabs(m));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = 0.0, back = 0.0;
      for (int r = 0; r < 3; ++r)
        dot += A[r][i] * A[r][j];
      for (int k = 0; k < 3; ++k)
        back += A[i][k] * p.moments[k] * A[j][k];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, tol) << i << "," << j;
      EXPECT_NEAR(back, J[i][j], tol * scale) << i << "," << j;
    }
  const double det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                     A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                     A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
  EXPECT_NEAR(det, 1.0, tol);
  EXPECT_LE(p.moments[0], p.moments[1]);
  EXPECT_LE(p.moments[1], p.moments[2]);
  for (int k = 0; k < 2; ++k) {
    int big = 0;
    for (int r = 1; r < 3; ++r)
      if (std::fabs(A[r][k]) > std::fabs(A[big][k]) + tol)
        big = r;
    EXPECT_GT(A[big][k], 0.0) << "axis " << k;
  }
}

TEST(PrincipalAxes, RecoversTheMomentsAndAxesOfARotatedTensor) {
  struct Case {
    const double (*R)[3];
    double m[3]; // ascending
  };
  const Case cases[] = {{kThird, {1.0, 2.0, 3.0}},
                        {kAboutZ, {0.5, 4.0, 4.5}},
                        {kThird, {1e-9, 2e-3, 7.0}},   // far apart
                        {kThird, {-3.0, -2.0, -1.0}}}; // wound inward
  for (const Case &c : cases) {
    Tensor J;
    build(c.R, c.m, J);
    const PrincipalInertia p = findPrincipalInertia(J);
    const double size = std::fmax(std::fabs(c.m[0]), std::fabs(c.m[2]));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p.moments[k], c.m[k], 1e-14 * size) << k;
      // Each axis is the rotation's column, up to its sign.
      double dot = 0.0;
      for (int r = 0; r < 3; ++r)
        dot += p.axes[r][k] * c.R[r][k];
      EXPECT_NEAR(std::fabs(dot), 1.0, 1e-14) << k;
    }
    expectFrame(J, p, 1e-14);
  }
}

TEST(PrincipalAxes, RepeatedMomentsStillGiveARightHandedFrame) {
  const double pairs[][3] = {{1.0, 1.0, 2.0}, {1.0, 2.0, 2.0}, {5.0, 5.0, 5.0}};
  for (const auto &m : pairs) {
    Tensor J;
    build(kThird, m, J);
    const PrincipalInertia p = findPrincipalInertia(J);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(p.moments[k], m[k], 1e-14);
    expectFrame(J, p, 1e-14);
  }
}

TEST(PrincipalAxes, ADiagonalTensorGivesCoordinateAxesInOrder) {
  // Iyy < Izz < Ixx: the axes are y, z and then +-x, turned right-handed.
  const Tensor J = {{3.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 2.0}};
  const PrincipalInertia p = findPrincipalInertia(J);
  const double moments[3] = {1.0, 2.0, 3.0};
  const double axes[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.moments[i], moments[i]);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(p.axes[i][k], axes[i][k]) << i << "," << k;
  }
}

TEST(PrincipalAxes, TheParallelAxisMoveGivesTheCubesIntegrals) {
  // The unit cube about its corner: the integrals of y^2 + z^2 and -x y.
  const Tensor J = {{1.0 / 6, 0, 0}, {0, 1.0 / 6, 0}, {0, 0, 1.0 / 6}};
  const double c[3] = {0.5, 0.5, 0.5}, corner[3] = {0, 0, 0};
  Tensor out;
  moveTensorToPoint(J, 1.0, c, corner, out);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(out[i][j], i == j ? 2.0 / 3 : -0.25, 1e-16) << i << j;
  // About its own centroid nothing moves, bit for bit.
  moveTensorToPoint(J, 1.0, c, c, out);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(out[i][j], J[i][j]);
}

} // namespace
