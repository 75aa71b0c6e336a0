// Every evaluation path gives, bit for bit, the three results of the
// straightforward evaluation: the portable and the AVX2 path (each forced),
// the path the processor selects, and the one- and two-result operations.
// Inputs are chosen to reach every lane of a vector and the scalar
// remainder, shared and repeated vertex numbers, and the values at which the
// AVX2 path must leave its FMA division for the hardware one.
#include "core/evaluation_paths.h"
#include "core/mass_properties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace solidprops {
namespace {

using Vec3 = std::array<double, 3>;
using Corners3 = std::array<Vec3, 3>;
using Numbers3 = std::array<int, 3>;

/// The five inputs of one call, column-major as the host hands them.
struct Case {
  std::string name;
  int N = 0, V = 0;
  std::vector<double> P1, P2, P3, T, D;
};

Case makeCase(std::string name, int V, const std::vector<Corners3> &tri,
              const std::vector<Numbers3> &num, const std::vector<Vec3> &D) {
  Case c;
  c.name = std::move(name);
  c.N = static_cast<int>(tri.size());
  c.V = V;
  const int N = c.N;
  std::vector<double> *P[3] = {&c.P1, &c.P2, &c.P3};
  for (int k = 0; k < 3; ++k)
    P[k]->assign(3 * N, 0.0);
  c.T.assign(3 * N, 0.0);
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 3; ++k) {
      for (int a = 0; a < 3; ++a)
        (*P[k])[i + a * N] = tri[i][k][a];
      c.T[i + k * N] = num[i][k];
    }
  c.D.assign(3 * V, 0.0);
  for (int v = 0; v < V; ++v)
    for (int a = 0; a < 3; ++a)
      c.D[v + a * V] = D[v][a];
  return c;
}

std::vector<Vec3> randomDirections(int V, std::mt19937_64 &rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Vec3> D(V);
  for (auto &d : D)
    d = {u(rng), u(rng), u(rng)};
  return D;
}

/// A jittered torus grid, closed and outward, with its vertices renumbered
/// at random so that consecutive triangles hit scattered blocks.
Case closedTorus(int nu, int nv, double scale, Vec3 shift, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  const double pi = 3.14159265358979323846;
  std::vector<Vec3> vert;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double u = 2 * pi * i / nu, w = 2 * pi * j / nv;
      const double rr = 3.0 + std::cos(w);
      vert.push_back({scale * (rr * std::cos(u) + jitter(rng)) + shift[0],
                      scale * (rr * std::sin(u) + jitter(rng)) + shift[1],
                      scale * (std::sin(w) + jitter(rng)) + shift[2]});
    }
  const int V = nu * nv;
  std::vector<int> label(V);
  for (int v = 0; v < V; ++v)
    label[v] = v;
  std::shuffle(label.begin(), label.end(), rng);
  std::vector<Vec3> placed(V);
  for (int v = 0; v < V; ++v)
    placed[label[v]] = vert[v];
  auto id = [&](int i, int j) { return ((i + nu) % nu) * nv + (j + nv) % nv; };
  std::vector<Corners3> tri;
  std::vector<Numbers3> num;
  auto put = [&](int a, int b, int c) {
    tri.push_back({vert[a], vert[b], vert[c]});
    num.push_back({label[a] + 1, label[b] + 1, label[c] + 1});
  };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      put(id(i, j), id(i + 1, j), id(i + 1, j + 1));
      put(id(i, j), id(i + 1, j + 1), id(i, j + 1));
    }
  char name[96];
  std::snprintf(name, sizeof name, "torus %dx%d scale %g shift %g", nu, nv,
                scale, shift[0]);
  return makeCase(name, V, tri, num, randomDirections(V, rng));
}

/// N random triangles on V vertices with random vertex numbers, so that
/// neighbouring triangles, and corners of one triangle, often share one.
Case randomSoup(int N, int V, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  std::uniform_int_distribution<int> pick(1, V > 0 ? V : 1);
  std::vector<Corners3> tri(N);
  std::vector<Numbers3> num(N);
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 3; ++k) {
      tri[i][k] = {u(rng), u(rng), u(rng)};
      num[i][k] = pick(rng);
    }
  return makeCase("soup N=" + std::to_string(N) + " V=" + std::to_string(V), V,
                  tri, num, randomDirections(V, rng));
}

double fromBits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// MATLAB's and Octave's NaN, which is also what x86 makes of 0/0 or
// Inf - Inf: with it every NaN in a call has the same bits.
const double kHostNaN = fromBits(0xfff8000000000000u);
const double kInf = std::numeric_limits<double>::infinity();

/// One coordinate of one corner of triangle i replaced by value.
Case withCoordinate(Case c, int i, int k, int axis, double value,
                    const char *label) {
  std::vector<double> *P[3] = {&c.P1, &c.P2, &c.P3};
  (*P[k])[i + axis * c.N] = value;
  c.name += std::string(" with ") + label + " at row " + std::to_string(i) +
            " corner " + std::to_string(k + 1) + " axis " +
            std::to_string(axis);
  return c;
}

std::vector<Case> sizeCases() {
  std::vector<Case> cases;
  for (int N = 0; N <= 9; ++N)
    for (int V : {1, 3, 4, 5, 9})
      cases.push_back(randomSoup(N, V, 100u + 10u * N + V));
  cases.push_back(randomSoup(0, 0, 7));
  cases.push_back(randomSoup(37, 13, 8));
  cases.push_back(randomSoup(101, 2, 9)); // nearly every corner shared
  cases.push_back(closedTorus(3, 5, 1.0, {0, 0, 0}, 1));   // N = 30, V = 15
  cases.push_back(closedTorus(7, 9, 1.0, {0, 0, 0}, 2));   // N = 126, V = 63
  cases.push_back(closedTorus(5, 11, 1.0, {0, 0, 0}, 3));  // N = 110, V = 55
  cases.push_back(closedTorus(33, 17, 1.0, {0, 0, 0}, 4)); // N = 1122, V = 561
  cases.push_back(closedTorus(9, 7, 1.0, {1300, -1300, 1300}, 5));
  return cases;
}

std::vector<Case> repeatedNumberCases() {
  // Rows that name one vertex two or three times, at every lane position
  // and in the remainder, next to rows that share vertices.
  const std::vector<Numbers3> rows = {{2, 2, 5}, {3, 3, 3}, {1, 4, 1},
                                      {5, 2, 5}, {2, 2, 5}, {4, 3, 4},
                                      {1, 1, 2}, {3, 5, 3}, {2, 4, 2}};
  std::vector<Case> cases;
  for (int shift = 0; shift < 4; ++shift) {
    std::mt19937_64 rng(40u + shift);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Corners3> tri;
    std::vector<Numbers3> num;
    for (int i = 0; i < 9 + shift; ++i) {
      tri.push_back({Vec3{u(rng), u(rng), u(rng)}, Vec3{u(rng), u(rng), u(rng)},
                     Vec3{u(rng), u(rng), u(rng)}});
      num.push_back(rows[(i + shift) % rows.size()]);
    }
    cases.push_back(makeCase("repeated numbers, shift " + std::to_string(shift),
                             5, tri, num, randomDirections(5, rng)));
  }
  return cases;
}

std::vector<Case> specialValueCases() {
  struct Special {
    double value;
    const char *label;
  };
  const Special specials[] = {
      {kHostNaN, "NaN"},
      {std::numeric_limits<double>::quiet_NaN(), "+NaN"},
      {kInf, "+Inf"},
      {-kInf, "-Inf"},
      {std::numeric_limits<double>::denorm_min(), "least subnormal"},
      {-1e-310, "-1e-310"},
      {0x1p-140, "2^-140"},
      {std::nextafter(0x1p-140, 0.0), "below 2^-140"},
      {0x1p150, "2^150"},
      {std::nextafter(0x1p150, kInf), "above 2^150"},
      {1e300, "1e300"},
      {-1e155, "-1e155"},
      {0.0, "+0"},
      {-0.0, "-0"},
  };
  std::vector<Case> cases;
  const Case base = randomSoup(13, 9, 77);
  // Rows 0 to 3 fill the lanes of the first vector, 5 a lane of the
  // second, 12 the scalar remainder.
  for (const Special &s : specials)
    for (int i : {0, 1, 2, 3, 5, 12})
      cases.push_back(
          withCoordinate(base, i, i % 3, (i / 3) % 3, s.value, s.label));
  // Opposite infinities in one triangle make Inf - Inf, whose NaN is the
  // host's; with the host's NaN in another triangle too.
  const Case infMinusInf = withCoordinate(
      withCoordinate(base, 6, 0, 1, kInf, "+Inf"), 6, 2, 1, -kInf, "-Inf");
  cases.push_back(infMinusInf);
  for (int i : {0, 3, 5, 12})
    cases.push_back(withCoordinate(infMinusInf, i, 1, 2, kHostNaN, "NaN"));
  // Whole surfaces whose quotients are subnormal, underflow to zero or
  // overflow, and ones at the edges of the range of the FMA division.
  for (double scale : {1e-62, 1e-66, 1e-70, 1e-200, 0x1p-139, 0x1p-141, 1e45,
                       1e62, 0x1p149, 0x1p151, 1e200})
    cases.push_back(closedTorus(5, 7, scale, {0, 0, 0}, 11));
  return cases;
}

/// The three results, every buffer pre-filled with a NaN that no
/// computation makes, so that an element left unwritten shows.
struct Results {
  std::vector<double> props, grads, dirDerivs;
};

Results blankResults(const Case &c) {
  const double unwritten = fromBits(0x7ff4dead0000beefu);
  return {std::vector<double>(10, unwritten),
          std::vector<double>(30 * static_cast<std::size_t>(c.V), unwritten),
          std::vector<double>(10 * static_cast<std::size_t>(c.V), unwritten)};
}

struct Views {
  ColumnMatrix P1, P2, P3, T, D, props, grads, dirDerivs;
};

Views viewsOf(Case &c, Results &r) {
  return {{c.N, 3, c.P1.data()},         {c.N, 3, c.P2.data()},
          {c.N, 3, c.P3.data()},         {c.N, 3, c.T.data()},
          {c.V, 3, c.D.data()},          {10, 1, r.props.data()},
          {10, 3 * c.V, r.grads.data()}, {10, c.V, r.dirDerivs.data()}};
}

/// How a test reaches the core.
enum class Runner { portable, avx2, dispatched };

const char *nameOf(Runner runner) {
  switch (runner) {
  case Runner::portable:
    return "portable";
  case Runner::avx2:
    return "avx2";
  case Runner::dispatched:
    return "dispatched";
  }
  return "?";
}

Results runFull(Case c, Runner runner) {
  Results r = blankResults(c);
  const Views v = viewsOf(c, r);
  switch (runner) {
  case Runner::portable:
  case Runner::avx2:
    computeMassPropertiesWith(runner == Runner::avx2 ? EvaluationPath::avx2
                                                     : EvaluationPath::portable,
                              v.P1, v.P2, v.P3, v.T, v.D, v.props, v.grads,
                              v.dirDerivs);
    break;
  case Runner::dispatched:
    computeMassProperties(v.P1, v.P2, v.P3, v.T, v.D, v.props, v.grads,
                          v.dirDerivs);
    break;
  }
  return r;
}

Results runReference(Case c) {
  Results r = blankResults(c);
  const Views v = viewsOf(c, r);
  computeMassPropertiesWith(EvaluationPath::straightforward, v.P1, v.P2, v.P3,
                            v.T, v.D, v.props, v.grads, v.dirDerivs);
  return r;
}

/// props from the one-result operation, props and grads from the
/// two-result one; dirDerivs stays as blankResults left it.
Results runOne(Case c, Runner runner) {
  Results r = blankResults(c);
  const Views v = viewsOf(c, r);
  if (runner == Runner::dispatched)
    computeMassPropertiesOnly(v.P1, v.P2, v.P3, v.props);
  else
    computeMassPropertiesOnlyWith(runner == Runner::avx2
                                      ? EvaluationPath::avx2
                                      : EvaluationPath::portable,
                                  v.P1, v.P2, v.P3, v.props);
  return r;
}

Results runTwo(Case c, Runner runner) {
  Results r = blankResults(c);
  const Views v = viewsOf(c, r);
  if (runner == Runner::dispatched)
    computeMassPropertiesAndGradients(v.P1, v.P2, v.P3, v.T, v.props, v.grads);
  else
    computeMassPropertiesAndGradientsWith(
        runner == Runner::avx2 ? EvaluationPath::avx2
                               : EvaluationPath::portable,
        v.P1, v.P2, v.P3, v.T, v.props, v.grads);
  return r;
}

std::uint64_t bitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

/// memcmp of two results; on a difference, the first element that differs.
::testing::AssertionResult sameBits(const char *what,
                                    const std::vector<double> &expected,
                                    const std::vector<double> &actual) {
  if (expected.size() == actual.size() &&
      (expected.empty() || std::memcmp(expected.data(), actual.data(),
                                       expected.size() * sizeof(double)) == 0))
    return ::testing::AssertionSuccess();
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << what << ": sizes differ";
  for (std::size_t j = 0; j < expected.size(); ++j)
    if (bitsOf(expected[j]) != bitsOf(actual[j])) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "%s[%zu] (row %zu): expected %a (0x%016llx), got %a "
                    "(0x%016llx)",
                    what, j, j % 10, expected[j],
                    static_cast<unsigned long long>(bitsOf(expected[j])),
                    actual[j],
                    static_cast<unsigned long long>(bitsOf(actual[j])));
      return ::testing::AssertionFailure() << text;
    }
  return ::testing::AssertionFailure() << what << ": differ";
}

/// Like sameBits, except that two NaNs count as equal whatever their sign
/// and payload.
::testing::AssertionResult sameBitsOrBothNaN(const char *what,
                                             const std::vector<double> &a,
                                             const std::vector<double> &b) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << what << ": sizes differ";
  for (std::size_t j = 0; j < a.size(); ++j)
    if (bitsOf(a[j]) != bitsOf(b[j]) && !(std::isnan(a[j]) && std::isnan(b[j])))
      return sameBits(what, {a[j]}, {b[j]}) << " at element " << j;
  return ::testing::AssertionSuccess();
}

void expectSameResults(const Case &c, Runner runner) {
  SCOPED_TRACE(c.name);
  const Results expected = runReference(c);
  const Results full = runFull(c, runner);
  EXPECT_TRUE(sameBits("props", expected.props, full.props));
  EXPECT_TRUE(sameBits("grads", expected.grads, full.grads));
  EXPECT_TRUE(sameBits("dirDerivs", expected.dirDerivs, full.dirDerivs));

  const Results one = runOne(c, runner);
  EXPECT_TRUE(sameBits("props of one result", expected.props, one.props));
  const Results two = runTwo(c, runner);
  EXPECT_TRUE(sameBits("props of two results", expected.props, two.props));
  EXPECT_TRUE(sameBits("grads of two results", expected.grads, two.grads));
}

class PathBits : public ::testing::TestWithParam<Runner> {
protected:
  void SetUp() override {
    if (GetParam() == Runner::avx2 &&
        !isEvaluationPathAvailable(EvaluationPath::avx2))
      GTEST_SKIP() << "this processor (or build) has no AVX2 and FMA; the "
                      "AVX2 path is not tested here";
  }
};

TEST_P(PathBits, MatchOnEverySizeAndRandomClosedMeshes) {
  for (const Case &c : sizeCases())
    expectSameResults(c, GetParam());
}

TEST_P(PathBits, MatchWithRepeatedVertexNumbers) {
  for (const Case &c : repeatedNumberCases())
    expectSameResults(c, GetParam());
}

TEST_P(PathBits, MatchOnNaNInfinitiesSubnormalAndHugeCoordinates) {
  for (const Case &c : specialValueCases())
    expectSameResults(c, GetParam());
}

// Where one operation meets two NaNs, IEEE 754 leaves open which one it
// returns; x86 returns its first operand, and compilers order the operands
// of + and * as they please. So when a call holds two NaN encodings, here a
// NaN with its sign bit clear and the NaN of Inf - Inf, a NaN result may
// differ in its sign bit from one build of the same formula to another, the
// straightforward evaluation included. The host's NaN is the one Inf - Inf
// makes, so host data hold one encoding and the tests above compare every
// bit; here every bit but those of NaN results.
TEST_P(PathBits, MatchUpToTheSignOfNaNsWhenInputsMixNaNEncodings) {
  const Case base = randomSoup(13, 9, 77);
  const double positiveNaN = fromBits(0x7ff8000000000000u);
  for (int i : {0, 1, 3, 5, 12})
    for (int j : {0, 2, 5, 12}) {
      const Case c = withCoordinate(withCoordinate(base, j, 0, 1, kInf, "+Inf"),
                                    i, 1, 2, positiveNaN, "+NaN");
      SCOPED_TRACE(c.name);
      const Results expected = runReference(c);
      const Results full = runFull(c, GetParam());
      EXPECT_TRUE(sameBitsOrBothNaN("props", expected.props, full.props));
      EXPECT_TRUE(sameBitsOrBothNaN("grads", expected.grads, full.grads));
      EXPECT_TRUE(
          sameBitsOrBothNaN("dirDerivs", expected.dirDerivs, full.dirDerivs));
    }
}

// A closed surface long enough for every pass to run its vector loop many
// times over, with triangles in an order whose neighbours share blocks.
TEST_P(PathBits, MatchOnALargeClosedMesh) {
  expectSameResults(closedTorus(101, 67, 1.0, {0.5, -0.25, 2.0}, 21),
                    GetParam());
}

INSTANTIATE_TEST_SUITE_P(Paths, PathBits,
                         ::testing::Values(Runner::portable, Runner::avx2,
                                           Runner::dispatched),
                         [](const ::testing::TestParamInfo<Runner> &param) {
                           return std::string(nameOf(param.param));
                         });

TEST(PathChoice, FollowsTheProcessor) {
#if SOLIDPROPS_HAVE_AVX2_PATH
  __builtin_cpu_init();
  const bool avx2 =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  const bool avx2 = false;
#endif
  EXPECT_EQ(detectEvaluationPath(),
            avx2 ? EvaluationPath::avx2 : EvaluationPath::portable);
  EXPECT_EQ(isEvaluationPathAvailable(EvaluationPath::avx2), avx2);
  EXPECT_TRUE(isEvaluationPathAvailable(EvaluationPath::portable));
  EXPECT_TRUE(isEvaluationPathAvailable(EvaluationPath::straightforward));
}

#if SOLIDPROPS_HAVE_AVX2_PATH
// The FMA division against the hardware one, over random significands in
// every binade that the range guard admits, and at the edges.
TEST(Avx2Division, MatchesTheHardwareDivision) {
  if (!isEvaluationPathAvailable(EvaluationPath::avx2))
    GTEST_SKIP() << "this processor has no AVX2 and FMA";
  std::mt19937_64 rng(2024);
  std::vector<double> x;
  // From 2^-960, below which the guard sends every numerator to the
  // hardware division, up to the largest double.
  for (int e = -960; e <= 1023; e += 1)
    for (int j = 0; j < 64; ++j) {
      const std::uint64_t significand = rng() >> 12;
      const double m = fromBits(0x3ff0000000000000u | significand); // [1, 2)
      x.push_back(std::ldexp(m, e));
      x.push_back(-std::ldexp(m, e));
    }
  // Significands next to multiples of the divisors' odd parts, where a
  // quotient comes closest to a rounding boundary.
  for (std::uint64_t k = 1; k < 4096; ++k)
    for (std::uint64_t odd : {3u, 15u})
      for (int delta : {-2, -1, 0, 1, 2}) {
        const std::uint64_t n =
            (0x10000000000000u / odd) * odd + k * odd +
            static_cast<std::uint64_t>(static_cast<std::int64_t>(delta));
        x.push_back(std::ldexp(static_cast<double>(n % 0x20000000000000u),
                               static_cast<int>(k % 7) - 3));
      }
  x.push_back(0.0);
  x.push_back(-0.0);
  x.push_back(std::numeric_limits<double>::max());
  x.push_back(-std::numeric_limits<double>::max());
  x.push_back(0x1p-960);
  x.push_back(-0x1p-960);

  // The low part of the reciprocal: t = RN(1/d - y) is y 2^-54 for 6 and
  // 24 and y 2^-56 for 60 and 120 (1 - d y is exact as an FMA).
  for (std::int32_t d : {6, 24, 60, 120}) {
    const double y = 1.0 / d;
    const double t = y * (d % 5 == 0 ? 0x1p-56 : 0x1p-54);
    EXPECT_EQ(bitsOf(std::fma(-y, d, 1.0) / d), bitsOf(t)) << d;
  }

  std::vector<double> q(x.size());
  for (std::int32_t d : {6, 24, 60, 120}) {
    divideByConstantAvx2(x.data(), static_cast<std::int32_t>(x.size()), d,
                         q.data());
    int wrong = 0;
    for (std::size_t j = 0; j < x.size() && wrong < 5; ++j) {
      const double expected = x[j] / static_cast<double>(d);
      if (bitsOf(q[j]) != bitsOf(expected)) {
        ++wrong;
        ADD_FAILURE() << std::hexfloat << x[j] << " / " << d << ": expected "
                      << expected << ", got " << q[j];
      }
    }
  }
}
#endif

} // namespace
} // namespace solidprops
