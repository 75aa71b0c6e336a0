// findInvalidVertexNumber: every number that is not a whole number from 1 to
// V is found, at the first place in row order and then corner order.
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace solidprops {
namespace test {
namespace {

constexpr int kV = 5;
constexpr int kN = 4;

// A valid N x 3 column-major T that names 1 and V.
std::vector<double> validT() {
  const double rows[kN][3] = {{1, 3, 2}, {1, 2, 4}, {5, 4, 3}, {2, 3, 5}};
  std::vector<double> T(3 * kN);
  for (int i = 0; i < kN; ++i)
    for (int k = 0; k < 3; ++k)
      T[i + k * kN] = rows[i][k];
  return T;
}

InvalidVertexNumber check(std::vector<double> &T, int N, int V) {
  return findInvalidVertexNumber(ColumnMatrix{N, 3, T.data()}, V);
}

TEST(FindInvalidVertexNumber, ReportsEachBadValueWhereItIs) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        0.0,
                        -0.0,
                        kV + 1.0,
                        2.5,
                        -1.0,
                        std::nextafter(1.0, 0.0),
                        std::nextafter(static_cast<double>(kV), 10.0)};
  for (double value : bad)
    for (int i = 0; i < kN; ++i)
      for (int k = 0; k < 3; ++k) {
        std::vector<double> T = validT();
        T[i + k * kN] = value;
        const InvalidVertexNumber f = check(T, kN, kV);
        EXPECT_TRUE(f.found) << value << " at row " << i << " corner " << k;
        EXPECT_EQ(f.row, i) << value;
        EXPECT_EQ(f.corner, k) << value;
        EXPECT_TRUE(isSameBitsOrNaN(f.value, value));
      }
}

// Column-major storage puts (2, corner 1) before (1, corner 3); the report
// follows the rows.
TEST(FindInvalidVertexNumber, ReportsTheFirstInRowThenCornerOrder) {
  const struct {
    int rowA, cornerA, rowB, cornerB; // A comes first
  } cases[] = {{1, 2, 2, 0}, {1, 1, 1, 2}, {0, 2, 1, 0}, {0, 0, 3, 2}};
  for (const auto &c : cases) {
    std::vector<double> T = validT();
    T[c.rowA + c.cornerA * kN] = 0.0;
    T[c.rowB + c.cornerB * kN] = 7.5;
    const InvalidVertexNumber f = check(T, kN, kV);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.row, c.rowA);
    EXPECT_EQ(f.corner, c.cornerA);
    EXPECT_EQ(f.value, 0.0);
  }
}

// Long tables are tested many rows at a time before the first offending
// number is looked for: every place, at the edges of those groups of rows
// and in the short last group, is still reported, in row order.
TEST(FindInvalidVertexNumber, ReportsTheFirstInLongTables) {
  constexpr int N = 1300, V = 977;
  std::vector<double> valid(3 * N);
  for (int j = 0; j < 3 * N; ++j)
    valid[j] = 1.0 + (j * 37) % V; // 1 .. V, V included
  EXPECT_FALSE(check(valid, N, V).found);
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        0.0,
                        V + 1.0,
                        2.5,
                        -std::numeric_limits<double>::infinity(),
                        std::nextafter(1.0, 0.0)};
  for (int i : {0, 1, 511, 512, 513, 1023, 1024, 1200, N - 1})
    for (int k = 0; k < 3; ++k)
      for (double value : bad) {
        std::vector<double> T = valid;
        T[i + k * N] = value;
        if (i + 1 < N)
          T[i + 1] = 3.5; // a later row (earlier in memory for k > 0)
        const InvalidVertexNumber f = check(T, N, V);
        EXPECT_TRUE(f.found) << value << " at row " << i << " corner " << k;
        EXPECT_EQ(f.row, i) << value;
        EXPECT_EQ(f.corner, k) << value;
        EXPECT_TRUE(isSameBitsOrNaN(f.value, value));
      }
}

TEST(FindInvalidVertexNumber, AcceptsValidNumbers) {
  std::vector<double> T = validT();
  EXPECT_FALSE(check(T, kN, kV).found);
  std::vector<double> empty;
  EXPECT_FALSE(check(empty, 0, 0).found);
  EXPECT_FALSE(check(empty, 0, 7).found);
  const double last = static_cast<double>(kMaxVertexCount);
  std::vector<double> big = {1.0, last, last - 1.0};
  EXPECT_FALSE(check(big, 1, static_cast<std::int32_t>(kMaxVertexCount)).found);
}

} // namespace
} // namespace test
} // namespace solidprops
