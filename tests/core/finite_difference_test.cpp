// grads and dirDerivs against central differences of props through the
// public call, moving one vertex in every triangle that names it.
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace solidprops {
namespace test {
namespace {

// The first three meshes have coordinates of a few units at most. The last is scaled by 1e3, so
// that the step follows |x| instead of its floor of 1.
const NamedMesh kFdCases[] = {
    {"sphere", [] { return randomSphere(41); }},
    {"torus", [] { return randomTorus(42); }},
    {"tiltedTorusShifted",
     [] {
       return shifted(tiltedTorus(), {0.3, -0.2, 0.5});
     }},
    {"sphereLarge", [] { return scaled(randomSphere(43), 1e3); }},
};

// h = cbrt(eps) max(1, |x|) balances the O(h^2) truncation error of the
// central difference against the O(eps / h) rounding error.
double stepFor(double x) {
  // The cube root is about 6.1e-6, so x = 1000 gives h of about 6.1e-3; the floor of 1 keeps h
  // from vanishing for x near 0.
  return std::cbrt(std::numeric_limits<double>::epsilon()) *
         std::max(1.0, std::fabs(x));
}

// The directions affect only dirDerivs, which is dropped here, so zeros do; their count still
// gives runCore its V.
std::vector<double> propsOf(const Mesh &m) {
  return runCore(m, std::vector<Vec3>(m.V(), Vec3{0, 0, 0})).props;
}

class FiniteDifference : public ::testing::TestWithParam<NamedMesh> {
protected:
  void SetUp() override {
    mesh = GetParam().make();
    L = meshSize(mesh);
  }
  Mesh mesh;
  double L = 0.0;
};

TEST_P(FiniteDifference, GradsMatchCentralDifferences) {
  SCOPED_TRACE(seedNote());
  const CoreResult res = runCore(mesh);
  for (int v = 0; v < mesh.V(); ++v)
    for (int a = 0; a < 3; ++a) {
      const double x = mesh.verts[v][a], h = stepFor(x);
      Mesh plus = mesh, minus = mesh;
      plus.verts[v][a] = x + h;
      minus.verts[v][a] = x - h;
      // Both x + h and x - h are rounded, so dividing by the distance really moved, not by 2h,
      // keeps that rounding out of the quotient.
      const double step = plus.verts[v][a] - minus.verts[v][a];
      const std::vector<double> fp = propsOf(plus), fm = propsOf(minus);
      // A derivative by a length has one degree less than its property, so errors are scaled by
      // L^2 for volume, 1 for the centroid and L^4 for inertia.
      for (int r = 0; r < 10; ++r)
        EXPECT_TRUE(isNear(res.grad(r, 3 * v + a), (fp[r] - fm[r]) / step,
                           ipow(L, propDegree(r) - 1), kFiniteDifferenceTier))
            << "vertex " << v + 1 << " coordinate " << a << " row " << r;
    }
}

TEST_P(FiniteDifference, DirDerivsMatchCentralDifferences) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(44);
  std::vector<Vec3> D(mesh.V());
  for (Vec3 &d : D)
    for (double &x : d)
      x = rng.uniform(-1.0, 1.0);
  const CoreResult res = runCore(mesh, D);
  for (int v = 0; v < mesh.V(); ++v) {
    const Vec3 &p = mesh.verts[v];
    // One h serves all three coordinates, taken from the largest, so that the vertex moves exactly
    // along D(v) up to rounding.
    const double h =
        stepFor(std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}));
    Mesh plus = mesh, minus = mesh;
    for (int a = 0; a < 3; ++a) {
      plus.verts[v][a] = p[a] + h * D[v][a];
      minus.verts[v][a] = p[a] - h * D[v][a];
    }
    const std::vector<double> fp = propsOf(plus), fm = propsOf(minus);
    // Column v holds the derivative for vertex v moving alone, and D is not normalised, so the
    // divisor is 2h whatever the length of D(v).
    for (int r = 0; r < 10; ++r)
      EXPECT_TRUE(isNear(res.dir(r, v), (fp[r] - fm[r]) / (2.0 * h),
                         ipow(L, propDegree(r) - 1), kFiniteDifferenceTier))
          << "vertex " << v + 1 << " row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(RandomClosed, FiniteDifference,
                         ::testing::ValuesIn(kFdCases), ByName());

} // namespace
} // namespace test
} // namespace solidprops
