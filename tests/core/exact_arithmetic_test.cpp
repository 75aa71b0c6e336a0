// On meshes with small integer corners every value the core forms before a
// division is an exact integer. So each raw sum must be, bit for bit, the
// row-order double sum of the correctly rounded quotients of the exact
// numerators, and the props and converted gradients must agree with exact
// rational arithmetic to rounding. The numerators come from the independent
// symbolic derivation in exact_moments.cpp.
#include "tests/core/exact_moments.h"
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace solidprops {
namespace test {
namespace {

Mesh jitteredIntegerHexahedron(std::uint64_t salt) {
  Random rng = seededRandom(salt);
  Mesh m = makeBox({-2, -2, -2}, {2, 2, 2});
  for (Vec3 &p : m.verts)
    for (double &x : p)
      x += rng.between(-1, 1);
  return m;
}

Mesh randomIntegerOctahedron(std::uint64_t salt) {
  Random rng = seededRandom(salt);
  Vec3 plus, minus;
  for (int a = 0; a < 3; ++a) {
    plus[a] = rng.between(1, 4);
    minus[a] = rng.between(1, 4);
  }
  return makeOctahedron(plus, minus);
}

const NamedMesh kIntegerCases[] = {
    {"tetra", makeTetra},
    {"cube", makeCube},
    {"openTriangle", makeOpenTriangle},
    {"box",
     [] {
       return makeBox({-1, 0, -2}, {2, 3, 1});
     }},
    {"cubeShifted",
     [] {
       return shifted(makeCube(), {5, -7, 3});
     }},
    {"octahedron", [] { return randomIntegerOctahedron(21); }},
    {"hexahedron", [] { return jitteredIntegerHexahedron(22); }},
    {"voxels3",
     [] {
       return makeVoxelSolid(3, randomVoxelCells(23, 3), {-1, -1, -1});
     }},
    {"voxels4",
     [] {
       return makeVoxelSolid(4, randomVoxelCells(24, 4), {-2, -1, -2});
     }},
};

class IntegerMesh : public ::testing::TestWithParam<NamedMesh> {
protected:
  void SetUp() override {
    mesh = GetParam().make();
    corners = expand(mesh);
    exact = exactMesh(corners, mesh.V());
    L = meshSize(mesh);
  }
  Mesh mesh;
  CornerMatrices corners;
  ExactMesh exact;
  double L = 0.0;
};

// An exact integer numerator as a double, which it must represent exactly.
double exactDouble(Int n) {
  const Int limit = Int{1} << 53;
  EXPECT_TRUE(n < limit && -n < limit) << "numerator beyond 2^53";
  return static_cast<double>(n);
}

TEST_P(IntegerMesh, RawSumsAreRoundedExactQuotientsInRowOrder) {
  SCOPED_TRACE(seedNote());
  std::array<double, 10> expected{};
  for (const ExactTriangle &t : exact.triangles)
    for (int r = 0; r < 10; ++r)
      expected[r] = expected[r] + exactDouble(t.w[r]) / kRawDivisor[r];
  const RawMoments raw = rawSums(corners);
  for (int r = 0; r < 10; ++r)
    EXPECT_TRUE(isSameBits(element(raw, r), expected[r])) << "row " << r;
}

TEST_P(IntegerMesh, RawGradientsAreRoundedExactQuotientsInOrder) {
  SCOPED_TRACE(seedNote());
  std::vector<double> expected(30 * mesh.V(), 0.0);
  for (int i = 0; i < corners.N; ++i) {
    const ExactTriangle &t = exact.triangles[i];
    for (int k = 0; k < 3; ++k) {
      const int v = static_cast<int>(corners.vertexNumber(i, k)) - 1;
      for (int a = 0; a < 3; ++a)
        for (int r = 0; r < 10; ++r) {
          double &g = expected[30 * v + 10 * a + r];
          g = g + exactDouble(t.dw[r][k][a]) / kRawDivisor[r];
        }
    }
  }
  const std::vector<double> g = rawGradients(corners, mesh.V());
  for (int j = 0; j < 30 * mesh.V(); ++j)
    EXPECT_TRUE(isSameBits(g[j], expected[j]))
        << "vertex " << j / 30 + 1 << " element " << j % 30;
}

TEST_P(IntegerMesh, PropsAgreeWithExactRationals) {
  SCOPED_TRACE(seedNote());
  const std::array<Rational, 10> props = exactProps(exact.raw);
  const CoreResult res = runCore(mesh);
  for (int r = 0; r < 10; ++r)
    EXPECT_TRUE(isNear(res.props[r], toDouble(props[r]), ipow(L, propDegree(r)),
                       kRoundingTier))
        << "row " << r;
}

TEST_P(IntegerMesh, GradientsAgreeWithExactRationals) {
  SCOPED_TRACE(seedNote());
  const Vec3 dir{1.0, -2.0, 0.5}; // runCore's direction for every vertex
  const Rational D[3] = {makeRational(1), makeRational(-2), makeRational(1, 2)};
  const CoreResult res = runCore(mesh, std::vector<Vec3>(mesh.V(), dir));
  for (int v = 0; v < mesh.V(); ++v) {
    std::array<Rational, 10> along{};
    for (int a = 0; a < 3; ++a) {
      std::array<Rational, 10> d;
      for (int r = 0; r < 10; ++r)
        d[r] = exact.rawGrads[30 * v + 10 * a + r];
      const std::array<Rational, 10> g = exactConverted(exact.raw, d);
      for (int r = 0; r < 10; ++r) {
        along[r] = along[r] + g[r] * D[a];
        EXPECT_TRUE(isNear(res.grad(r, 3 * v + a), toDouble(g[r]),
                           ipow(L, propDegree(r) - 1), kRoundingTier))
            << "vertex " << v + 1 << " coordinate " << a << " row " << r;
      }
    }
    for (int r = 0; r < 10; ++r)
      EXPECT_TRUE(isNear(res.dir(r, v), toDouble(along[r]),
                         ipow(L, propDegree(r) - 1), kRoundingTier))
          << "dirDerivs vertex " << v + 1 << " row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Integer, IntegerMesh,
                         ::testing::ValuesIn(kIntegerCases), ByName());

// One random integer triangle at a time, from zero: every contribution and
// every gradient term is its exact numerator divided (not multiplied by a
// reciprocal) by its constant, so each is the correctly rounded quotient.
TEST(ExactTriangleTerms, EachIsTheCorrectlyRoundedQuotient) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(25);
  for (int trial = 0; trial < 400; ++trial) {
    std::array<std::array<long long, 3>, 3> p;
    double q[3][3];
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) {
        p[k][a] = rng.between(-9, 9);
        q[k][a] = static_cast<double>(p[k][a]);
      }
    const ExactTriangle t = exactTriangle(p);
    RawMoments raw{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    addTriangleMoments(q[0], q[1], q[2], raw);
    std::vector<double> grads(90, 0.0);
    scatterTriangleGradients(q[0], q[1], q[2], 1.0, 2.0, 3.0,
                             ColumnMatrix{10, 9, grads.data()});
    for (int r = 0; r < 10; ++r) {
      EXPECT_TRUE(isSameBits(element(raw, r),
                             0.0 + exactDouble(t.w[r]) / kRawDivisor[r]))
          << "trial " << trial << " row " << r;
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
          EXPECT_TRUE(
              isSameBits(grads[30 * k + 10 * a + r],
                         0.0 + exactDouble(t.dw[r][k][a]) / kRawDivisor[r]))
              << "trial " << trial << " row " << r << " corner " << k + 1
              << " coordinate " << a;
    }
  }
}

// A check on the oracle itself: for a union of unit cubes its surface sums
// equal the volume integrals of the cubes, a derivation that never looks at
// the surface.
TEST(ExactOracle, MatchesVoxelVolumeIntegrals) {
  SCOPED_TRACE(seedNote());
  for (std::uint64_t salt : {31, 32, 33}) {
    const int n = 3;
    const Vec3 origin{-1, -2, 0};
    const std::vector<bool> cells = randomVoxelCells(salt, n);
    const Mesh m = makeVoxelSolid(n, cells, origin);
    const ExactMesh e = exactMesh(expand(m), m.V());

    // Over [a, a + 1]: int 1 = 1, int x = (2a + 1)/2, int x^2 =
    // (3a^2 + 3a + 1)/3, and products factor by axis.
    std::array<Rational, 10> expected{};
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          if (!cells[i + n * (j + n * k)])
            continue;
          const Int a[3] = {static_cast<Int>(i + origin[0]),
                            static_cast<Int>(j + origin[1]),
                            static_cast<Int>(k + origin[2])};
          Rational first[3], second[3];
          for (int c = 0; c < 3; ++c) {
            first[c] = makeRational(2 * a[c] + 1, 2);
            second[c] = makeRational(3 * a[c] * a[c] + 3 * a[c] + 1, 3);
          }
          const Rational cell[10] = {makeRational(1),
                                     first[0],
                                     first[1],
                                     first[2],
                                     second[0],
                                     second[1],
                                     second[2],
                                     first[0] * first[1],
                                     first[1] * first[2],
                                     first[2] * first[0]};
          for (int r = 0; r < 10; ++r)
            expected[r] = expected[r] + cell[r];
        }
    for (int r = 0; r < 10; ++r) {
      EXPECT_TRUE(e.raw[r].num == expected[r].num &&
                  e.raw[r].den == expected[r].den)
          << "salt " << salt << " row " << r << ": " << toDouble(e.raw[r])
          << " vs " << toDouble(expected[r]);
    }
  }
}

} // namespace
} // namespace test
} // namespace solidprops
