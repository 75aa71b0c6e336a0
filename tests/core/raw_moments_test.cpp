// addTriangleMoments: the raw sums of the fixed solids and of triangles with
// no area. Exactness on integer meshes is in exact_arithmetic_test.cpp.
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace solidprops {
namespace test {
namespace {

struct RawCase {
  const char *name;
  Mesh (*make)();
  std::array<double, 10> expected; // RawMoments order
};

const RawCase kRawCases[] = {
    {"tetra",
     makeTetra,
     {1.0 / 6, 1.0 / 24, 1.0 / 24, 1.0 / 24, 1.0 / 60, 1.0 / 60, 1.0 / 60,
      1.0 / 120, 1.0 / 120, 1.0 / 120}},
    {"cube",
     makeCube,
     {1.0, 0.5, 0.5, 0.5, 1.0 / 3, 1.0 / 3, 1.0 / 3, 0.25, 0.25, 0.25}},
    // Open: the volume between the triangle and the plane x = 0, n = (1,0,0).
    {"openTriangle",
     makeOpenTriangle,
     {0.5, 0.25, 0, 0, 1.0 / 6, 0, 0, 1.0 / 12, 0, 0}},
};

class RawMomentsFixture : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawMomentsFixture, SumsMatchClosedForm) {
  const RawMoments raw = rawSums(expand(GetParam().make()));
  for (int r = 0; r < 10; ++r)
    EXPECT_TRUE(
        isNear(element(raw, r), GetParam().expected[r], 1.0, kRoundingTier))
        << "row " << r;
}

TEST_P(RawMomentsFixture, SwappingCorners2And3NegatesEverySum) {
  const RawMoments raw = rawSums(expand(flipped(GetParam().make())));
  for (int r = 0; r < 10; ++r)
    EXPECT_TRUE(
        isNear(element(raw, r), -GetParam().expected[r], 1.0, kRoundingTier))
        << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(Solids, RawMomentsFixture,
                         ::testing::ValuesIn(kRawCases), ByName());

// A triangle with two equal corners has n = 0 in both forms of the normal and
// must leave running sums untouched, bit for bit.
TEST(RawMoments, TriangleWithoutAreaLeavesSumsUnchanged) {
  const Vec3 a{0.3, -1.7, 2.9}, b{-4.1, 0.6, 1.25};
  const std::array<Vec3, 3> corners[] = {
      {a, a, b}, {a, b, b}, {b, a, b}, {a, a, a}};
  const RawMoments start{1.5,  -2.25, 3.125, -0.75, 7.5,
                         8.25, 9.125, -1.5,  2.5,   -3.5};
  for (const auto &c : corners) {
    RawMoments raw = start;
    addTriangleMoments(c[0].data(), c[1].data(), c[2].data(), raw);
    for (int r = 0; r < 10; ++r)
      EXPECT_TRUE(isSameBits(element(raw, r), element(start, r)))
          << "row " << r;
  }
}

} // namespace
} // namespace test
} // namespace solidprops
