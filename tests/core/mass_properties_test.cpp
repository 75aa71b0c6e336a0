// massPropertiesFromRaw and the props result of computeMassProperties.
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace solidprops {
namespace test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fixture tier for props: NaN expects NaN, zeros and infinities expect the
// same bits (a zero's sign comes from the grouping of its formula, so a
// regrouping shows), other values the rounding tier.
::testing::AssertionResult matchesProp(double actual, double expected) {
  if (std::isnan(expected) || expected == 0.0 || std::isinf(expected))
    return isSameBitsOrNaN(actual, expected);
  return isNear(actual, expected, 1.0, kRoundingTier);
}

const std::array<double, 10> kTetraProps = {
    1.0 / 6,  0.25,     0.25,      0.25,      1.0 / 80,
    1.0 / 80, 1.0 / 80, 1.0 / 480, 1.0 / 480, 1.0 / 480};

// Where the raw product sums are exactly 1/4 the difference in the product
// rows is exactly zero and its negation -0.
const std::array<double, 10> kCubeProps = {
    1.0, 0.5, 0.5, 0.5, 1.0 / 6, 1.0 / 6, 1.0 / 6, -0.0, -0.0, -0.0};

struct FromRawCase {
  const char *name;
  std::array<double, 10> raw;
  std::array<double, 10> props;
};

const FromRawCase kFromRawCases[] = {
    {"cube",
     {1.0, 0.5, 0.5, 0.5, 1.0 / 3, 1.0 / 3, 1.0 / 3, 0.25, 0.25, 0.25},
     kCubeProps},
    {"tetra",
     {1.0 / 6, 1.0 / 24, 1.0 / 24, 1.0 / 24, 1.0 / 60, 1.0 / 60, 1.0 / 60,
      1.0 / 120, 1.0 / 120, 1.0 / 120},
     kTetraProps},
    // No triangles: 0/0 everywhere but the volume.
    {"allZero",
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0.0, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
    // An infinite centroid times a zero volume makes every inertia value NaN.
    {"plusZeroVolumeUnitMx",
     {+0.0, 1.0, 0, 0, 0, 0, 0, 0, 0, 0},
     {+0.0, kInf, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
    {"minusZeroVolumeUnitMx",
     {-0.0, 1.0, 0, 0, 0, 0, 0, 0, 0, 0},
     {-0.0, -kInf, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
};

class MassPropertiesFromRaw : public ::testing::TestWithParam<FromRawCase> {};

TEST_P(MassPropertiesFromRaw, WritesTheTenProperties) {
  std::array<double, 10> props;
  props.fill(kNaN);
  massPropertiesFromRaw(rawFromArray(GetParam().raw),
                        ColumnMatrix{10, 1, props.data()});
  for (int r = 0; r < 10; ++r)
    EXPECT_TRUE(matchesProp(props[r], GetParam().props[r])) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(Raw, MassPropertiesFromRaw,
                         ::testing::ValuesIn(kFromRawCases), ByName());

// Negating all ten raw sums negates Vol and the inertia values exactly and
// leaves the centroid exactly as it was: every formula is odd or even in the
// raw sums operation by operation.
TEST(MassPropertiesFromRawSigns, NegatedRawSumsAreExact) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(101);
  for (int trial = 0; trial < 200; ++trial) {
    std::array<double, 10> a, neg;
    for (int r = 0; r < 10; ++r) {
      a[r] = rng.uniform(-10.0, 10.0);
      neg[r] = -a[r];
    }
    std::array<double, 10> p, q;
    massPropertiesFromRaw(rawFromArray(a), ColumnMatrix{10, 1, p.data()});
    massPropertiesFromRaw(rawFromArray(neg), ColumnMatrix{10, 1, q.data()});
    for (int r = 0; r < 10; ++r) {
      const bool centroid = r >= 1 && r <= 3;
      EXPECT_TRUE(isSameBits(q[r], centroid ? p[r] : -p[r]))
          << "trial " << trial << " row " << r;
    }
  }
}

struct PropsCase {
  const char *name;
  Mesh (*make)();
  std::array<double, 10> props;
  bool exactZeros; // zeros carry the sign their formula gives them
};

Mesh makeFlippedTetra() { return flipped(makeTetra()); }
Mesh makeFlippedCube() { return flipped(makeCube()); }
Mesh makeVerticesOnly() {
  Mesh m;
  m.verts = {{1, 2, 3}, {-4, 5, 6}, {0, 0, 1}};
  return m;
}
Mesh makeEmpty() { return Mesh{}; }

std::array<double, 10> negatedVolumeAndInertia(std::array<double, 10> p) {
  for (int r = 0; r < 10; ++r)
    if (r == 0 || r >= 4)
      p[r] = -p[r];
  return p;
}

const PropsCase kPropsCases[] = {
    {"tetra", makeTetra, kTetraProps, true},
    {"cube", makeCube, kCubeProps, true},
    {"flippedTetra", makeFlippedTetra, negatedVolumeAndInertia(kTetraProps),
     false},
    {"flippedCube", makeFlippedCube, negatedVolumeAndInertia(kCubeProps),
     false},
    {"noTriangles",
     makeVerticesOnly,
     {+0.0, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
     true},
    {"noTrianglesNoVertices",
     makeEmpty,
     {+0.0, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
     true},
};

class ComputeMassPropertiesProps : public ::testing::TestWithParam<PropsCase> {
};

TEST_P(ComputeMassPropertiesProps, MatchesClosedForm) {
  const PropsCase &c = GetParam();
  const CoreResult res = runCore(c.make());
  for (int r = 0; r < 10; ++r) {
    EXPECT_TRUE(c.exactZeros
                    ? matchesProp(res.props[r], c.props[r])
                    : isNear(res.props[r], c.props[r], 1.0, kRoundingTier))
        << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Solids, ComputeMassPropertiesProps,
                         ::testing::ValuesIn(kPropsCases), ByName());

} // namespace
} // namespace test
} // namespace solidprops
