// Identities that hold for any closed, consistently numbered surface, on
// seeded random meshes: orientation reversal, translation, Euler's theorem
// for the homogeneous raw contributions and the translation sums of the
// converted gradients. Every comparison is normalised by the mesh size L to
// the power of the row's length degree.
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace solidprops {
namespace test {
namespace {

const NamedMesh kMeshCases[] = {
    {"sphere", [] { return randomSphere(11); }},
    {"torus", [] { return randomTorus(12); }},
    {"tiltedTorus", tiltedTorus},
    {"voxels",
     [] {
       Random rng = seededRandom(13);
       return jittered(
           makeVoxelSolid(3, randomVoxelCells(13, 3), {-1.5, -1.5, -1.5}), 0.1,
           rng);
     }},
    {"sphereSmall", [] { return scaled(randomSphere(14), 1e-3); }},
    {"torusLarge", [] { return scaled(randomTorus(15), 1e3); }},
};

class ClosedMeshIdentity : public ::testing::TestWithParam<NamedMesh> {
protected:
  void SetUp() override {
    mesh = GetParam().make();
    L = meshSize(mesh);
    ASSERT_GT(tetraVolume(mesh), 0.0) << "fixture is not outward";
  }
  Mesh mesh;
  double L = 0.0;
};

bool isCentroidRow(int r) { return r >= 1 && r <= 3; }

TEST_P(ClosedMeshIdentity, ReversedOrientationNegatesVolumeAndInertia) {
  SCOPED_TRACE(seedNote());
  const CoreResult a = runCore(mesh);
  const CoreResult b = runCore(flipped(mesh));
  for (int r = 0; r < 10; ++r) {
    const double sign = isCentroidRow(r) ? 1.0 : -1.0;
    const int k = propDegree(r);
    EXPECT_TRUE(
        isNear(b.props[r], sign * a.props[r], ipow(L, k), kRoundingTier))
        << "props row " << r;
    for (int col = 0; col < 3 * mesh.V(); ++col)
      EXPECT_TRUE(isNear(b.grad(r, col), sign * a.grad(r, col), ipow(L, k - 1),
                         kRoundingTier))
          << "grads row " << r << " column " << col;
    for (int v = 0; v < mesh.V(); ++v)
      EXPECT_TRUE(isNear(b.dir(r, v), sign * a.dir(r, v), ipow(L, k - 1),
                         kRoundingTier))
          << "dirDerivs row " << r << " vertex " << v + 1;
  }
}

TEST_P(ClosedMeshIdentity, TranslationMovesOnlyTheCentroid) {
  SCOPED_TRACE(seedNote());
  const Vec3 t{0.75 * L, -1.25 * L, 2.0 * L};
  const Mesh moved = shifted(mesh, t);
  const double Lm = meshSize(moved);
  const CoreResult a = runCore(mesh);
  const CoreResult b = runCore(moved);
  for (int r = 0; r < 10; ++r) {
    const int k = propDegree(r);
    const double expected =
        isCentroidRow(r) ? a.props[r] + t[r - 1] : a.props[r];
    EXPECT_TRUE(isNear(b.props[r], expected, ipow(Lm, k), kRoundingTier))
        << "props row " << r;
    for (int col = 0; col < 3 * mesh.V(); ++col)
      EXPECT_TRUE(isNear(b.grad(r, col), a.grad(r, col), ipow(Lm, k - 1),
                         kRoundingTier))
          << "grads row " << r << " column " << col;
  }
}

// Each contribution is homogeneous of degree 3, 4 or 5 in the nine corner
// coordinates, so sum over v, c of coordinate * d(raw)/d(coordinate) is that
// degree times the raw sum.
TEST_P(ClosedMeshIdentity, RawGradientsSatisfyEulerHomogeneity) {
  SCOPED_TRACE(seedNote());
  const CornerMatrices c = expand(mesh);
  const RawMoments raw = rawSums(c);
  const std::vector<double> g = rawGradients(c, mesh.V());
  for (int r = 0; r < 10; ++r) {
    // A long sum with cancellation: its rounding scales with the sum of the
    // magnitudes of its terms.
    double sum = 0.0, magnitude = 0.0;
    for (int v = 0; v < mesh.V(); ++v)
      for (int a = 0; a < 3; ++a) {
        const double term = mesh.verts[v][a] * g[r + 10 * (3 * v + a)];
        sum += term;
        magnitude += std::fabs(term);
      }
    const int k = rawDegree(r);
    EXPECT_TRUE(isNear(sum, k * element(raw, r),
                       std::max(ipow(L, k), magnitude), kRoundingTier))
        << "row " << r;
  }
}

// Moving every vertex by the same step moves the centroid by it and changes
// nothing else: summed over vertices, d/dx_v gives 1 for cx and 0 elsewhere.
TEST_P(ClosedMeshIdentity, ConvertedGradientsSumToTranslationRates) {
  SCOPED_TRACE(seedNote());
  const CoreResult res = runCore(mesh);
  for (int a = 0; a < 3; ++a)
    for (int r = 0; r < 10; ++r) {
      double sum = 0.0;
      for (int v = 0; v < mesh.V(); ++v)
        sum += res.grad(r, 3 * v + a);
      const double expected = r == 1 + a ? 1.0 : 0.0;
      EXPECT_TRUE(
          isNear(sum, expected, ipow(L, propDegree(r) - 1), kRoundingTier))
          << "coordinate " << a << " row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(RandomClosed, ClosedMeshIdentity,
                         ::testing::ValuesIn(kMeshCases), ByName());

} // namespace
} // namespace test
} // namespace solidprops
