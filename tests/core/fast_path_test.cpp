// Every evaluation path gives, bit for bit, the three results of the
// straightforward evaluation: the portable and the AVX2 path (each forced),
// the path the processor selects, and the one- and two-result operations.
// Inputs are chosen to reach every lane of a vector and the scalar
// remainder, shared and repeated vertex numbers, and the values at which the
// AVX2 path must leave its FMA division for the hardware one.
#include "core/mass_properties.h"
#include "core/testing/evaluation_paths.h"
#include "tests/support/bits.h"
#include "tests/support/evaluations.h"
#include "tests/support/meshes.h"
#include "tests/support/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace solidprops {
namespace {

using support::CornerMatrices;
using support::Random;
using support::withCoordinate;

/// A jittered torus grid, closed and outward, with its vertices renumbered
/// at random so that consecutive triangles hit scattered blocks.
CornerMatrices closedTorus(int nu, int nv, double scale, support::Vec3 shift,
                           std::uint64_t salt) {
  Random random = support::seededRandom(salt);
  const support::Mesh m = support::shifted(
      support::scaled(
          support::jittered(support::makeTorus(nu, nv, 3.0, 1.0), 0.05, random),
          scale),
      shift);
  char name[96];
  std::snprintf(name, sizeof name, "torus %dx%d scale %g shift %g", nu, nv,
                scale, shift[0]);
  return support::expand(support::renumbered(m, random),
                         support::randomDirections(m.V(), random), name);
}

CornerMatrices randomSoup(int N, int V, std::uint64_t salt) {
  Random random = support::seededRandom(salt);
  return support::randomSoup(N, V, random);
}

std::vector<CornerMatrices> sizeCases() {
  std::vector<CornerMatrices> cases;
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

std::vector<CornerMatrices> repeatedNumberCases() {
  std::vector<CornerMatrices> cases;
  for (int shift = 0; shift < 4; ++shift)
    cases.push_back(support::withRepeatedNumbers(
        randomSoup(9 + shift, 5, 40u + shift), shift));
  return cases;
}

std::vector<CornerMatrices> specialValueCases() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<CornerMatrices> cases;
  const CornerMatrices base = randomSoup(13, 9, 77);
  // Rows 0 to 3 fill the lanes of the first vector, 5 a lane of the
  // second, 12 the scalar remainder.
  for (const support::SpecialValue &s : support::specialValues())
    for (int i : {0, 1, 2, 3, 5, 12})
      cases.push_back(
          withCoordinate(base, i, i % 3, (i / 3) % 3, s.value, s.label));
  // Opposite infinities in one triangle make Inf - Inf, whose NaN is the
  // host's; with the host's NaN in another triangle too.
  const CornerMatrices infMinusInf = withCoordinate(
      withCoordinate(base, 6, 0, 1, inf, "+Inf"), 6, 2, 1, -inf, "-Inf");
  cases.push_back(infMinusInf);
  for (int i : {0, 3, 5, 12})
    cases.push_back(
        withCoordinate(infMinusInf, i, 1, 2, support::hostNaN(), "NaN"));
  // Whole surfaces whose quotients are subnormal, underflow to zero or
  // overflow, and ones at the edges of the range of the FMA division.
  for (double scale : {1e-62, 1e-66, 1e-70, 1e-200, 0x1p-139, 0x1p-141, 1e45,
                       1e62, 0x1p149, 0x1p151, 1e200})
    cases.push_back(closedTorus(5, 7, scale, {0, 0, 0}, 11));
  return cases;
}

// Every path and operation, bit for bit, against the straightforward
// evaluation.
void expectSameResults(const std::vector<CornerMatrices> &cases,
                       bool nanMatchesNaN = false) {
  SCOPED_TRACE(support::seedNote());
  for (const CornerMatrices &c : cases)
    for (const std::string &difference : support::compareEveryEvaluation(
             c, support::evaluateStraightforward(c), nanMatchesNaN))
      ADD_FAILURE() << difference;
}

TEST(PathBits, MatchOnEverySizeAndRandomClosedMeshes) {
  expectSameResults(sizeCases());
}

TEST(PathBits, MatchWithRepeatedVertexNumbers) {
  expectSameResults(repeatedNumberCases());
}

TEST(PathBits, MatchOnNaNInfinitiesSubnormalAndHugeCoordinates) {
  expectSameResults(specialValueCases());
}

// Four triangles with every coordinate near 2^-196, just below the range
// of the exact FMA division (2^-140 and up), nearly flat, so that quotients
// come out subnormal: the hardware division must take them (a guard that
// admitted coordinates down to 2^-200 failed on these two, found by search).
CornerMatrices belowTheDivisionRange(const char *name,
                                     const std::vector<double> &P) {
  CornerMatrices c;
  c.name = name;
  c.N = 4;
  c.V = 12;
  c.P1.assign(P.begin(), P.begin() + 12);
  c.P2.assign(P.begin() + 12, P.begin() + 24);
  c.P3.assign(P.begin() + 24, P.end());
  for (int j = 0; j < 12; ++j)
    c.T.push_back(j + 1);
  c.D.assign(36, 1.0);
  return c;
}

// Here the raw sums and gradients are compared: the conversion turns
// those of so small a volume into the same infinities and NaNs either way.
void expectSameTrianglePass(const CornerMatrices &c) {
  const ConstColumnMatrix P1{c.N, 3, c.P1.data()}, P2{c.N, 3, c.P2.data()},
      P3{c.N, 3, c.P3.data()}, T{c.N, 3, c.T.data()};
  RawMoments want = {};
  std::vector<double> wantGrads(30 * c.V, 0.0);
  accumulateTrianglesWith(EvaluationPath::straightforward, P1, P2, P3, T, want,
                          {10, 3 * c.V, wantGrads.data()});
  for (EvaluationPath path : support::availablePaths()) {
    RawMoments got = {};
    std::vector<double> grads(30 * c.V, 0.0);
    accumulateTrianglesWith(path, P1, P2, P3, T, got,
                            {10, 3 * c.V, grads.data()});
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << c.name << ", raw sums, " << support::pathName(path);
    EXPECT_EQ(support::firstDifference(grads, wantGrads, false), grads.size())
        << c.name << ", raw gradients, " << support::pathName(path);
  }
}

TEST(PathBits, MatchWhereCoordinatesLieJustBelowTheExactDivision) {
  const std::vector<CornerMatrices> cases = {
      belowTheDivisionRange(
          "search find 1",
          {
              0x1.0000000000025p-198,  0x1.0000000000012p-198,
              -0x1.0000000000021p-197, 0x1.000000000003ap-197,
              0x1.0000000000007p-195,  0x1.0000000000022p-195,
              -0x1.000000000002p-197,  -0x1.000000000000ep-198,
              0x1.0000000000015p-196,  -0x1.000000000001bp-195,
              -0x1.0000000000031p-195, -0x1.0000000000025p-198,
              0x1.000000000002fp-198,  -0x1.0000000000018p-196,
              0x1.0000000000024p-196,  -0x1.000000000000dp-197,
              -0x1.0000000000007p-198, -0x1.0000000000022p-196,
              -0x1.0000000000006p-197, -0x1.000000000002dp-198,
              0x1.0000000000012p-197,  -0x1.000000000002fp-196,
              0x1.0000000000019p-198,  0x1p-198,
              0x1.0000000000008p-197,  0x1.000000000001fp-197,
              0x1.0000000000039p-197,  -0x1.0000000000036p-195,
              0x1.0000000000018p-196,  -0x1.0000000000016p-195,
              -0x1.000000000002cp-198, -0x1.000000000003fp-198,
              0x1.000000000001cp-196,  0x1.0000000000034p-195,
              -0x1.0000000000021p-197, 0x1.0000000000026p-195,
          }),
      belowTheDivisionRange(
          "search find 2", {
                               0x1.0000000000002p-198,  -0x1.000000000001p-198,
                               -0x1.0000000000017p-198, 0x1.000000000003ep-196,
                               -0x1.000000000003bp-196, 0x1.0000000000017p-197,
                               0x1.0000000000001p-198,  0x1.0000000000017p-197,
                               0x1.000000000002fp-195,  0x1.000000000002dp-195,
                               -0x1.0000000000014p-198, -0x1.0000000000022p-196,
                               0x1.0000000000038p-196,  -0x1.000000000000ap-195,
                               -0x1.0000000000026p-196, 0x1.000000000003bp-195,
                               0x1.000000000002dp-195,  0x1.0000000000033p-198,
                               -0x1.0000000000012p-198, -0x1.000000000002p-196,
                               0x1.0000000000019p-197,  -0x1.0000000000021p-197,
                               -0x1.0000000000002p-198, 0x1.0000000000032p-195,
                               0x1.000000000000ap-195,  -0x1.0000000000004p-198,
                               -0x1.0000000000007p-196, -0x1.0000000000029p-196,
                               0x1.000000000000bp-195,  0x1.000000000001dp-198,
                               -0x1.000000000003fp-195, -0x1.0000000000036p-197,
                               0x1.000000000003bp-197,  -0x1.0000000000011p-197,
                               -0x1.0000000000009p-198, 0x1.000000000003bp-196,
                           })};
  expectSameResults(cases);
  for (const CornerMatrices &c : cases)
    expectSameTrianglePass(c);
}

// Tiny tetrahedra from 2^-140, the bottom of the range of the exact FMA
// division, down to 2^-210: the corners of each lie within 64 ulps of one
// point, coordinate a being +-2^(e_a) (1 + k 2^-52) with e_a in e .. e + 3,
// so that the normal cancels to about 2^(2e - 92) and, from about 2^-184
// down, some quotients come out subnormal, where the FMA division can round
// twice. A guard lowered to 2^-190 let several of them through.
std::vector<CornerMatrices> aroundTheDivisionRange() {
  Random random = support::seededRandom(31);
  std::vector<CornerMatrices> cases;
  for (int e = -210; e <= -140; ++e)
    for (int j = 0; j < 3; ++j) {
      double sign[3];
      int exponent[3];
      for (int a = 0; a < 3; ++a) {
        sign[a] = random.below(2) != 0 ? 1.0 : -1.0;
        exponent[a] = e + random.below(4);
      }
      support::Mesh tetra = support::makeTetra();
      for (support::Vec3 &p : tetra.verts)
        for (int a = 0; a < 3; ++a)
          p[a] = std::ldexp(sign[a] * (1.0 + random.below(64) * 0x1p-52),
                            exponent[a]);
      char name[64];
      std::snprintf(name, sizeof name, "tetrahedron %d near 2^%d", j, e);
      cases.push_back(support::expand(
          tetra, support::randomDirections(tetra.V(), random), name));
    }
  return cases;
}

TEST(PathBits, MatchOnTinyTetrahedraAroundTheExactDivisionRange) {
  expectSameResults(aroundTheDivisionRange());
}

// Where one operation meets two NaNs, IEEE 754 leaves open which one it
// returns; x86 returns its first operand, and compilers order the operands
// of + and * as they please. So when a call holds two NaN encodings, here a
// NaN with its sign bit clear and the NaN of Inf - Inf, a NaN result may
// differ in its sign bit from one build of the same formula to another, the
// straightforward evaluation included. The host's NaN is the one Inf - Inf
// makes, so host data hold one encoding and the tests above compare every
// bit; here every bit but those of NaN results.
TEST(PathBits, MatchUpToTheSignOfNaNsWhenInputsMixNaNEncodings) {
  const CornerMatrices base = randomSoup(13, 9, 77);
  const double positiveNaN = support::fromBits(0x7ff8000000000000u);
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<CornerMatrices> cases;
  for (int i : {0, 1, 3, 5, 12})
    for (int j : {0, 2, 5, 12})
      cases.push_back(withCoordinate(withCoordinate(base, j, 0, 1, inf, "+Inf"),
                                     i, 1, 2, positiveNaN, "+NaN"));
  expectSameResults(cases, true);
}

// A closed surface long enough for every pass to run its vector loop many
// times over, with triangles in an order whose neighbours share blocks.
TEST(PathBits, MatchOnALargeClosedMesh) {
  expectSameResults({closedTorus(101, 67, 1.0, {0.5, -0.25, 2.0}, 21)});
}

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
  support::Random random(2024);
  std::vector<double> x;
  // From 2^-960, below which the guard sends every numerator to the
  // hardware division, up to the largest double.
  for (int e = -960; e <= 1023; e += 1)
    for (int j = 0; j < 64; ++j) {
      const std::uint64_t significand = random.next() >> 12;
      const double m =
          support::fromBits(0x3ff0000000000000u | significand); // [1, 2)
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
    EXPECT_EQ(support::bitsOf(std::fma(-y, d, 1.0) / d), support::bitsOf(t))
        << d;
  }

  std::vector<double> q(x.size());
  for (std::int32_t d : {6, 24, 60, 120}) {
    divideByConstantAvx2(x.data(), static_cast<std::int32_t>(x.size()), d,
                         q.data());
    int wrong = 0;
    for (std::size_t j = 0; j < x.size() && wrong < 5; ++j) {
      const double expected = x[j] / static_cast<double>(d);
      if (support::bitsOf(q[j]) != support::bitsOf(expected)) {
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
