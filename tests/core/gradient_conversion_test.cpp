// The derivative helpers, convertVertexGradients and projectVertexGradients:
// the tetrahedron's converted columns, the projection's exact order, and the
// signed zeros, infinities and NaNs that callers meet.
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace solidprops {
namespace test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Hand-computed, all exactly representable, so the tier is exact bits.
TEST(DerivativeHelpers, QuotientDerivative) {
  const struct {
    double A, W, dA, dW, expected;
  } cases[] = {
      {3, 2, 5, 7, -2.75},  // (2*5 - 3*7) / 4
      {0, -2, 1, 0, -0.5},  // (-2 - 0) / 4
      {1, 0, 0, 1, -kInf},  // (0 - 1) / 0
      {1, 0, 0, -1, kInf},  // (0 + 1) / 0
      {0, 0, 0, 0, kNaN},   // 0 / 0
      {1, -2, 0, 0, -0.0},  // (-0 - +0) / 4
      {-1, -2, 0, 0, +0.0}, // (-0 - -0) / 4
      {-1, 2, 0, 0, +0.0},  // (+0 - -0) / 4
  };
  for (const auto &c : cases)
    EXPECT_TRUE(
        isSameBitsOrNaN(quotientDerivative(c.A, c.W, c.dA, c.dW), c.expected))
        << c.A << ", " << c.W << ", " << c.dA << ", " << c.dW;
}

TEST(DerivativeHelpers, AxialInertiaDerivative) {
  const struct {
    double A, B, W, dM1, dM2, dA, dB, dW, expected;
  } cases[] = {
      // 7 - (10 + 24) / 2 + 5 * 7 / 4
      {1, 2, 2, 3, 4, 5, 6, 7, -1.25},
      // (A^2 + B^2) dW / 0
      {1, 2, 0, 3, 4, 5, 6, 7, kInf},
      {1, 2, 0, 3, 4, 5, 6, -7, -kInf},
      {0, 0, 0, 3, 4, 5, 6, 7, kNaN},
      // An untouched vertex with a negative volume: still +0.
      {1, -2, -2, 0, 0, 0, 0, 0, +0.0},
  };
  for (const auto &c : cases)
    EXPECT_TRUE(isSameBitsOrNaN(
        axialInertiaDerivative(c.A, c.B, c.W, c.dM1, c.dM2, c.dA, c.dB, c.dW),
        c.expected))
        << c.A << ", " << c.B << ", " << c.W;
}

TEST(DerivativeHelpers, ProductInertiaDerivative) {
  const struct {
    double A, B, W, dM, dA, dB, dW, expected;
  } cases[] = {
      // (10 + 6) / 2 - 2 * 7 / 4 - 3
      {1, 2, 2, 3, 5, 6, 7, 1.5},
      // -A B dW / 0
      {1, 2, 0, 3, 5, 6, 7, -kInf},
      {1, -2, 0, 3, 5, 6, 7, kInf},
      {0, 2, 0, 3, 5, 6, 7, kNaN},
      // Untouched vertex, W < 0: -0 when A and B have equal signs.
      {1, 2, -2, 0, 0, 0, 0, -0.0},
      {1, -2, -2, 0, 0, 0, 0, +0.0},
      // W > 0: -0 only when both are negative.
      {-1, -2, 2, 0, 0, 0, 0, -0.0},
      {-1, 2, 2, 0, 0, 0, 0, +0.0},
  };
  for (const auto &c : cases)
    EXPECT_TRUE(isSameBitsOrNaN(
        productInertiaDerivative(c.A, c.B, c.W, c.dM, c.dA, c.dB, c.dW),
        c.expected))
        << c.A << ", " << c.B << ", " << c.W;
}

// The grouping of each helper fixes the last bits of every converted
// gradient; this pins it on inputs spread over many binades.
TEST(DerivativeHelpers, FollowTheDocumentedOperationOrder) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(303);
  const auto draw = [&] {
    const double x = std::ldexp(rng.uniform(1.0, 2.0), rng.between(-30, 30));
    return rng.between(0, 1) ? x : -x;
  };
  for (int trial = 0; trial < 500; ++trial) {
    const double A = draw(), B = draw(), W = draw(), dM1 = draw(), dM2 = draw(),
                 dA = draw(), dB = draw(), dW = draw();
    const double p = W * dA, q = A * dW, s = W * W;
    EXPECT_TRUE(isSameBits(quotientDerivative(A, W, dA, dW), (p - q) / s));

    double n = (A * A) * dW;
    n = n + (B * B) * dW;
    n = n - ((W * 2.0) * A) * dA;
    n = n - ((W * 2.0) * B) * dB;
    n = n + (dM1 + dM2) * (W * W);
    EXPECT_TRUE(isSameBits(
        axialInertiaDerivative(A, B, W, dM1, dM2, dA, dB, dW), n / (W * W)));

    const double u1 = (B * dA - W * dM1) * W;
    const double u2 = (W * dB - B * dW) * A;
    EXPECT_TRUE(isSameBits(productInertiaDerivative(A, B, W, dM1, dA, dB, dW),
                           (u1 + u2) / (W * W)));
  }
}

// The tetrahedron O, E1, E2, E3 numbered 1 to 4: converted columns and the
// projection of vertex 4's block on (1, 1, 1), at the owning functions.
TEST(ConvertVertexGradients, TetraColumns) {
  const Mesh m = makeTetra();
  const CornerMatrices c = expand(m);
  const RawMoments raw = rawSums(c);
  std::vector<double> grads = rawGradients(c, 4);
  const std::vector<double> before = grads;
  convertVertexGradients(raw, ColumnMatrix{10, 12, grads.data()});

  const struct {
    int column;
    std::array<double, 10> expected;
  } columns[] = {
      {0, // vertex 1, x
       {-1.0 / 6, 0.25, 0, 0, -1.0 / 80, -1.0 / 60, -1.0 / 60, 0, -1.0 / 480,
        0}},
      {3, // vertex 2, x
       {1.0 / 6, 0.25, 0, 0, 1.0 / 80, 1.0 / 40, 1.0 / 40, 1.0 / 240, 1.0 / 480,
        1.0 / 240}},
      {4, // vertex 2, y
       {0, 0, 0.25, 0, -1.0 / 240, 0, -1.0 / 240, -1.0 / 160, 1.0 / 480, 0}},
  };
  for (const auto &col : columns)
    for (int r = 0; r < 10; ++r)
      EXPECT_TRUE(isNear(grads[r + 10 * col.column], col.expected[r], 1.0,
                         kRoundingTier))
          << "column " << col.column << " row " << r;
  // The volume rows are the same quantity before and after.
  for (int col = 0; col < 12; ++col)
    EXPECT_TRUE(isSameBits(grads[10 * col], before[10 * col]))
        << "column " << col;

  std::vector<double> D(12, 0.0);
  for (int a = 0; a < 3; ++a)
    D[3 + 4 * a] = 1.0; // row of vertex 4
  std::vector<double> dirDerivs(40, kNaN);
  projectVertexGradients(ColumnMatrix{10, 12, grads.data()},
                         ColumnMatrix{4, 3, D.data()},
                         ColumnMatrix{10, 4, dirDerivs.data()});
  const std::array<double, 10> along111 = {
      1.0 / 6,  0.25,      0.25,      0.25,       1.0 / 48,
      1.0 / 48, 1.0 / 240, 1.0 / 160, -1.0 / 480, -1.0 / 480};
  for (int r = 0; r < 10; ++r)
    EXPECT_TRUE(isNear(dirDerivs[30 + r], along111[r], 1.0, kRoundingTier))
        << "row " << r;
}

// The argument orders of docs/conventions.md, "Argument order of the
// derivative formulas" (rows 4 to 6 pass the other two axes in x, y, z
// order; rows 7 to 9 run cyclically, row 9 with Mz first), fix the last
// bits, and every new value comes from the block as it stood.
TEST(ConvertVertexGradients, FollowsTheDocumentedArgumentOrder) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(505);
  const int V = 6;
  std::array<double, 10> rawValues;
  for (double &x : rawValues)
    x = rng.uniform(-2.0, 2.0);
  const RawMoments raw = rawFromArray(rawValues);
  std::vector<double> grads(30 * V);
  for (double &x : grads)
    x = rng.uniform(-3.0, 3.0);
  const std::vector<double> before = grads;
  convertVertexGradients(raw, ColumnMatrix{10, 3 * V, grads.data()});

  const double W = raw.Vol, Mx = raw.Mx, My = raw.My, Mz = raw.Mz;
  for (int col = 0; col < 3 * V; ++col) {
    const double *d = &before[10 * col];
    const double expected[10] = {
        d[0],
        quotientDerivative(Mx, W, d[1], d[0]),
        quotientDerivative(My, W, d[2], d[0]),
        quotientDerivative(Mz, W, d[3], d[0]),
        axialInertiaDerivative(My, Mz, W, d[5], d[6], d[2], d[3], d[0]),
        axialInertiaDerivative(Mx, Mz, W, d[4], d[6], d[1], d[3], d[0]),
        axialInertiaDerivative(Mx, My, W, d[4], d[5], d[1], d[2], d[0]),
        productInertiaDerivative(Mx, My, W, d[7], d[1], d[2], d[0]),
        productInertiaDerivative(My, Mz, W, d[8], d[2], d[3], d[0]),
        productInertiaDerivative(Mz, Mx, W, d[9], d[3], d[1], d[0])};
    for (int r = 0; r < 10; ++r)
      EXPECT_TRUE(isSameBits(grads[r + 10 * col], expected[r]))
          << "column " << col << " row " << r;
  }
}

// dirDerivs(r, v) is +0.0 + G(r, 3v) D(v, 0) + G(r, 3v + 1) D(v, 1) +
// G(r, 3v + 2) D(v, 2), left to right, bit for bit, whatever D holds.
TEST(ProjectVertexGradients, AccumulatesFromPlusZeroInOrder) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(404);
  for (const Mesh &m : {randomSphere(1), randomTorus(2), tiltedTorus()}) {
    std::vector<Vec3> D(m.V());
    for (Vec3 &d : D)
      for (double &x : d) {
        const int kind = rng.between(0, 5);
        x = kind == 0 ? 0.0 : (kind == 1 ? -0.0 : rng.uniform(-3, 3));
      }
    D[0] = {-0.0, -0.0, -0.0};
    const CoreResult res = runCore(m, D);
    for (int v = 0; v < m.V(); ++v)
      for (int r = 0; r < 10; ++r) {
        double acc = +0.0;
        acc = acc + res.grad(r, 3 * v) * D[v][0];
        acc = acc + res.grad(r, 3 * v + 1) * D[v][1];
        acc = acc + res.grad(r, 3 * v + 2) * D[v][2];
        EXPECT_TRUE(isSameBits(res.dir(r, v), acc))
            << "vertex " << v + 1 << " row " << r;
      }
  }
}

TEST(ProjectVertexGradients, ZeroDirectionGivesPlusZero) {
  const Mesh m = randomSphere(3);
  std::vector<Vec3> D(m.V(), Vec3{0.5, -1.5, 2.0});
  D[0] = {0.0, 0.0, 0.0};
  D[1] = {-0.0, -0.0, -0.0};
  D[2] = {0.0, -0.0, 0.0};
  const CoreResult res = runCore(m, D);
  for (int v = 0; v < 3; ++v)
    for (int r = 0; r < 10; ++r)
      EXPECT_TRUE(isSameBits(res.dir(r, v), +0.0))
          << "vertex " << v + 1 << " row " << r;
}

// Along (0, 1, 0) the column is the block's y column, except that -0.0 there
// becomes +0.0. An unnamed vertex with Vol < 0 and Mx, My, Mz > 0 supplies
// -0.0 entries in rows 1 to 3.
TEST(ProjectVertexGradients, UnitYDirectionCopiesYColumn) {
  Mesh m = shifted(flipped(makeCube()), {-3, -3, -3});
  m.verts.push_back({1, 1, 1});
  const CoreResult res = runCore(m, std::vector<Vec3>(m.V(), Vec3{0, 1, 0}));
  int negativeZeros = 0;
  for (int v = 0; v < m.V(); ++v)
    for (int r = 0; r < 10; ++r) {
      const double y = res.grad(r, 3 * v + 1);
      negativeZeros += y == 0.0 && std::signbit(y);
      EXPECT_TRUE(isSameBits(res.dir(r, v), y == 0.0 ? +0.0 : y))
          << "vertex " << v + 1 << " row " << r;
    }
  ASSERT_GT(negativeZeros, 0) << "fixture has no -0.0 to turn into +0.0";
}

// A vertex that no triangle names: all-zero raw block, and after conversion
// zeros whose signs follow from the signs of Vol, Mx, My, Mz, as the table
// of docs/conventions.md, "Signed zeros of the conversion", gives them.
struct UnnamedCase {
  Vec3 shift;
  bool inward;
};

std::vector<UnnamedCase> unnamedCases() {
  std::vector<UnnamedCase> cases;
  for (int s = 0; s < 8; ++s)
    for (bool inward : {false, true})
      cases.push_back(
          {{(s & 1) ? -3.5 : 2.5, (s & 2) ? -3.5 : 2.5, (s & 4) ? -3.5 : 2.5},
           inward});
  return cases;
}

class UnnamedVertex : public ::testing::TestWithParam<UnnamedCase> {};

TEST_P(UnnamedVertex, SignedZerosFollowTheTable) {
  Mesh m = shifted(makeCube(), GetParam().shift);
  if (GetParam().inward)
    m = flipped(m);
  m.verts.push_back({7, -7, 7});
  const int v = m.V() - 1;
  const CornerMatrices c = expand(m);
  const RawMoments raw = rawSums(c);
  ASSERT_NE(raw.Vol, 0.0);
  ASSERT_TRUE(raw.Mx != 0.0 && raw.My != 0.0 && raw.Mz != 0.0);
  const std::vector<double> rawGrads = rawGradients(c, m.V());
  for (int j = 0; j < 30; ++j)
    ASSERT_TRUE(isSameBits(rawGrads[30 * v + j], +0.0)) << "raw element " << j;

  const bool volNeg = std::signbit(raw.Vol);
  const bool M[3] = {std::signbit(raw.Mx), std::signbit(raw.My),
                     std::signbit(raw.Mz)};
  std::array<double, 10> expected;
  expected.fill(+0.0);
  for (int a = 0; a < 3; ++a)
    expected[1 + a] = volNeg && !M[a] ? -0.0 : +0.0;
  const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int p = 0; p < 3; ++p) {
    const bool A = M[pairs[p][0]], B = M[pairs[p][1]];
    const bool negative = volNeg ? A == B : (A && B);
    expected[7 + p] = negative ? -0.0 : +0.0;
  }

  std::vector<Vec3> D(m.V(), Vec3{1.5, -2.0, 3.0});
  const CoreResult res = runCore(m, D);
  for (int col = 0; col < 3; ++col)
    for (int r = 0; r < 10; ++r)
      EXPECT_TRUE(isSameBits(res.grad(r, 3 * v + col), expected[r]))
          << "coordinate " << col << " row " << r;
  for (int r = 0; r < 10; ++r)
    EXPECT_TRUE(isSameBits(res.dir(r, v), +0.0)) << "row " << r;
}

std::string unnamedCaseName(const ::testing::TestParamInfo<UnnamedCase> &p) {
  std::string name = p.param.inward ? "inward" : "outward";
  for (double shift : p.param.shift)
    name += shift < 0 ? "Minus" : "Plus";
  return name;
}

INSTANTIATE_TEST_SUITE_P(SignsOfMoments, UnnamedVertex,
                         ::testing::ValuesIn(unnamedCases()), unnamedCaseName);

// No triangles: every raw sum and block is zero, so 0/0 everywhere except
// the volume rows, which stay +0.0.
TEST(IeeeEdgeCases, NoTriangles) {
  Mesh m;
  m.verts = {{1, 2, 3}, {-1, 0.5, 2}, {0, 0, 0}};
  const std::vector<Vec3> D = {{1, 2, 3}, {0, 0, 0}, {-0.5, -0.0, 4}};
  const CoreResult res = runCore(m, D);
  ASSERT_EQ(res.grads.size(), 90u);
  ASSERT_EQ(res.dirDerivs.size(), 30u);
  for (int v = 0; v < 3; ++v) {
    for (int col = 0; col < 3; ++col) {
      EXPECT_TRUE(isSameBits(res.grad(0, 3 * v + col), +0.0));
      for (int r = 1; r < 10; ++r)
        EXPECT_TRUE(std::isnan(res.grad(r, 3 * v + col)))
            << "vertex " << v + 1 << " coordinate " << col << " row " << r;
    }
    EXPECT_TRUE(isSameBits(res.dir(0, v), +0.0));
    for (int r = 1; r < 10; ++r)
      EXPECT_TRUE(std::isnan(res.dir(r, v)))
          << "vertex " << v + 1 << " row " << r;
  }
}

TEST(IeeeEdgeCases, NoVertices) {
  const CoreResult res = runCore(Mesh{}, {});
  EXPECT_TRUE(res.grads.empty());
  EXPECT_TRUE(res.dirDerivs.empty());
  EXPECT_TRUE(isSameBits(res.props[0], +0.0));
  for (int r = 1; r < 10; ++r)
    EXPECT_TRUE(std::isnan(res.props[r])) << "row " << r;
}

// A closed surface whose volume is exactly 0 but whose first moments are
// not: an outward box and an inward copy beside it, with corners whose every
// contribution is an exact integer. Rows 1 to 9 become +-Inf where the
// numerator over W*W = +0 is non-zero and NaN where it is zero.
TEST(IeeeEdgeCases, ExactlyZeroVolume) {
  const Mesh m = merged(makeBox({0, 0, 0}, {2, 2, 2}),
                        flipped(makeBox({4, 2, 0}, {6, 4, 2})));
  const CornerMatrices c = expand(m);
  const RawMoments raw = rawSums(c);
  ASSERT_TRUE(isSameBits(raw.Vol, +0.0) || isSameBits(raw.Vol, -0.0));
  ASSERT_EQ(raw.Mx, -32.0);
  ASSERT_EQ(raw.My, -16.0);
  ASSERT_EQ(raw.Mz, 0.0);
  const std::vector<double> d = rawGradients(c, m.V());
  const CoreResult res = runCore(m);

  const double M[3] = {raw.Mx, raw.My, raw.Mz};
  const int axialPair[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  const int productPair[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  int infinities = 0, nans = 0;
  for (int col = 0; col < 3 * m.V(); ++col) {
    const double dVol = d[10 * col];
    EXPECT_TRUE(isSameBits(res.grad(0, col), dVol)) << "column " << col;
    ASSERT_TRUE(std::isfinite(dVol));
    // The numerators once every term with a factor W is a zero: -A dW for
    // the centroid, (A^2 + B^2) dW for the axial rows, -A B dW for the
    // products.
    double numerator[10] = {};
    for (int a = 0; a < 3; ++a) {
      numerator[1 + a] = -M[a] * dVol;
      const double A = M[axialPair[a][0]], B = M[axialPair[a][1]];
      numerator[4 + a] = (A * A + B * B) * dVol;
      numerator[7 + a] = -M[productPair[a][0]] * M[productPair[a][1]] * dVol;
    }
    for (int r = 1; r < 10; ++r) {
      const double g = res.grad(r, col);
      if (numerator[r] == 0.0) {
        ++nans;
        EXPECT_TRUE(std::isnan(g)) << "column " << col << " row " << r;
      } else {
        ++infinities;
        EXPECT_TRUE(isSameBits(g, std::copysign(kInf, numerator[r])))
            << "column " << col << " row " << r;
      }
    }
  }
  ASSERT_GT(infinities, 0);
  ASSERT_GT(nans, 0);
}

} // namespace
} // namespace test
} // namespace solidprops
