// vertexBlockColumn and scatterTriangleGradients: the raw gradient rows of
// the fixed solids and where each corner's terms land.
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace solidprops {
namespace test {
namespace {

TEST(VertexBlockColumn, WholeNumbersAddressTheirBlock) {
  for (int t = 1; t <= 1000; ++t)
    EXPECT_EQ(vertexBlockColumn(t), 3 * (t - 1)) << "t = " << t;
  EXPECT_EQ(vertexBlockColumn(static_cast<double>(kMaxVertexCount)),
            3 * (kMaxVertexCount - 1));
}

// (t - 1) * 3 truncated toward zero, also where t is not whole.
TEST(VertexBlockColumn, TruncatesTowardZero) {
  const struct {
    double t;
    std::int32_t column;
  } cases[] = {{2.5, 4}, {1.5, 1}, {1.9, 2}, {1.0 + 0x1p-52, 0}, {0.5, -1}};
  for (const auto &c : cases)
    EXPECT_EQ(vertexBlockColumn(c.t), c.column) << "t = " << c.t;
}

struct RowCase {
  const char *name;
  Mesh (*make)();
  int row;                      // RawMoments row
  std::vector<double> expected; // columns 0 .. 3V - 1
};

const RowCase kRowCases[] = {
    {"openTriangleVol",
     makeOpenTriangle,
     0,
     {1.0 / 6, -0.5, -0.5, 1.0 / 6, 0.5, 0, 1.0 / 6, 0, 0.5}},
    {"openTriangleMy",
     makeOpenTriangle,
     2,
     {1.0 / 24, 0, 0, -1.0 / 24, 0, 0, 0, 0, 0}},
    {"tetraVol",
     makeTetra,
     0,
     {-1.0 / 6, -1.0 / 6, -1.0 / 6, 1.0 / 6, 0, 0, 0, 1.0 / 6, 0, 0, 0,
      1.0 / 6}},
    {"tetraMx",
     makeTetra,
     1,
     {0, -1.0 / 24, -1.0 / 24, 1.0 / 12, 0, 0, 1.0 / 24, 1.0 / 24, 0, 1.0 / 24,
      0, 1.0 / 24}},
};

class RawGradientRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(RawGradientRow, MatchesClosedForm) {
  const RowCase &c = GetParam();
  const Mesh m = c.make();
  const std::vector<double> g = rawGradients(expand(m), m.V());
  ASSERT_EQ(static_cast<int>(c.expected.size()), 3 * m.V());
  for (int col = 0; col < 3 * m.V(); ++col)
    EXPECT_TRUE(
        isNear(g[c.row + 10 * col], c.expected[col], 1.0, kRoundingTier))
        << "column " << col;
}

INSTANTIATE_TEST_SUITE_P(Solids, RawGradientRow, ::testing::ValuesIn(kRowCases),
                         ByName());

// Placement follows the number each corner carries, not the corner's
// position: with numbers (3, 1, 2) vertex 3 gets corner 1's terms, vertex 1
// corner 2's and vertex 2 corner 3's.
TEST(ScatterTriangleGradients, PermutedNumbersPermuteBlocksExactly) {
  const Mesh plain = makeOpenTriangle();
  Mesh permuted;
  permuted.verts = {plain.verts[1], plain.verts[2], plain.verts[0]};
  permuted.faces = {{3, 1, 2}};
  const std::vector<double> a = rawGradients(expand(plain), 3);
  const std::vector<double> b = rawGradients(expand(permuted), 3);
  const int blockOfCorner[3] = {3, 1, 2};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 30; ++j)
      EXPECT_TRUE(isSameBits(b[30 * (blockOfCorner[k] - 1) + j], a[30 * k + j]))
          << "corner " << k + 1 << " element " << j;
}

// A row such as (2, 2, 5) adds corner 1's term and then corner 2's to each
// element of block 2. Blocks that already hold values of the terms' own size
// make the order observable in the last bits (against a much larger value
// both orders round alike).
TEST(ScatterTriangleGradients, RepeatedNumberAddsCorner1First) {
  const double p1[3] = {0.37, -1.21, 0.93};
  const double p2[3] = {1.73, 0.44, -0.58};
  const double p3[3] = {-0.66, 1.09, 1.41};
  const int V = 5;

  // Each corner's 30 terms, alone, from distinct numbers on zeroed blocks.
  std::vector<double> single(30 * V, 0.0);
  scatterTriangleGradients(p1, p2, p3, 1.0, 2.0, 3.0,
                           ColumnMatrix{10, 3 * V, single.data()});

  Random rng = seededRandom(202);
  std::vector<double> before(30 * V);
  for (double &x : before)
    x = rng.uniform(-1.0, 1.0);
  std::vector<double> grads = before;
  scatterTriangleGradients(p1, p2, p3, 2.0, 2.0, 5.0,
                           ColumnMatrix{10, 3 * V, grads.data()});

  int orderVisible = 0;
  for (int j = 0; j < 30; ++j) {
    const double h = before[30 + j];
    const double g1 = single[j], g2 = single[30 + j], g3 = single[60 + j];
    const double expected = (h + g1) + g2;
    orderVisible += !sameBits(expected, (h + g2) + g1);
    EXPECT_TRUE(isSameBits(grads[30 + j], expected)) << "vertex 2, " << j;
    EXPECT_TRUE(isSameBits(grads[120 + j], before[120 + j] + g3))
        << "vertex 5, " << j;
    for (int v : {0, 2, 3})
      EXPECT_TRUE(isSameBits(grads[30 * v + j], before[30 * v + j]))
          << "untouched vertex " << v + 1 << ", " << j;
  }
  ASSERT_GT(orderVisible, 0) << "fixture cannot tell the two orders apart";
}

} // namespace
} // namespace test
} // namespace solidprops
