// The accurate sums of the mesh form against exact rational arithmetic on
// tori with integer corners, from 1k to 256k triangles and 0, 1e4 and 1e6
// from the origin: in the default (centred) frame the corners are the same
// integers at every distance, so what is measured is the error of the
// formulas and of the sums, which must not grow with the triangle count.
#include "core/mesh_operation.h"
#include "core/testing/evaluation_paths.h"
#include "tests/core/exact_moments.h"
#include "tests/support/bits.h"
#include "tests/support/evaluations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace solidprops {
namespace {

using test::Rational;

// A torus of nu x nv quads as 2 nu nv triangles, corners rounded to
// integers of about 1e4, with a seeded jitter of a few units; the box of
// its vertices has an integer centre, so shifting to it is exact.
struct IntegerTorus {
  int nv = 0, N = 0;
  std::vector<double> X, F; // nv x 3, N x 3, column-major, F 1-based
};

IntegerTorus integerTorus(int nu, int nw, std::uint64_t seed) {
  IntegerTorus t;
  t.nv = nu * nw;
  t.N = 2 * nu * nw;
  t.X.resize(3 * static_cast<std::size_t>(t.nv));
  std::uint64_t s = seed;
  const auto jitter = [&s] {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(static_cast<int>((s >> 33) % 7) - 3);
  };
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nw; ++j) {
      const double u = 2 * pi * i / nu, w = 2 * pi * j / nw;
      const double rho = 10000.0 + 3000.0 * std::cos(w);
      const std::size_t v = static_cast<std::size_t>(i * nw + j);
      t.X[v] = std::round(rho * std::cos(u)) + jitter();
      t.X[v + t.nv] = std::round(rho * std::sin(u)) + jitter();
      t.X[v + 2 * t.nv] = std::round(3000.0 * std::sin(w)) + jitter();
    }
  // Two extreme vertices pinned so that every box centre is a whole number.
  for (int a = 0; a < 3; ++a) {
    double lo = t.X[a * t.nv], hi = lo;
    for (int v = 0; v < t.nv; ++v) {
      lo = std::min(lo, t.X[v + a * t.nv]);
      hi = std::max(hi, t.X[v + a * t.nv]);
    }
    if (std::fmod(lo + hi, 2.0) != 0.0)
      for (int v = 0; v < t.nv; ++v)
        if (t.X[v + a * t.nv] == hi) {
          t.X[v + a * t.nv] = hi + 1;
          break;
        }
  }
  t.F.resize(3 * static_cast<std::size_t>(t.N));
  int f = 0;
  const auto add = [&](int a, int b, int c) {
    t.F[f] = a + 1;
    t.F[f + t.N] = b + 1;
    t.F[f + 2 * t.N] = c + 1;
    ++f;
  };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nw; ++j) {
      const int a = i * nw + j, b = ((i + 1) % nu) * nw + j;
      const int c = ((i + 1) % nu) * nw + (j + 1) % nw,
                d = i * nw + (j + 1) % nw;
      add(a, b, c);
      add(a, c, d);
    }
  return t;
}

double ulp(double x) {
  x = std::fabs(x);
  return std::nextafter(x, std::numeric_limits<double>::infinity()) - x;
}

struct Errors {
  double vol, centroid, inertia; // in ulps of Vol, the size, the largest
};

// The exact props of the torus's corners shifted to the centre of its box,
// the same integers at every distance.
std::array<double, 10> exactCentredProps(const IntegerTorus &t) {
  double O[3];
  for (int a = 0; a < 3; ++a) {
    const auto col = t.X.begin() + a * t.nv;
    O[a] = (*std::min_element(col, col + t.nv) +
            *std::max_element(col, col + t.nv)) /
           2;
  }
  support::CornerMatrices c;
  c.N = t.N;
  c.V = t.nv;
  c.T = t.F;
  std::vector<double> *P[3] = {&c.P1, &c.P2, &c.P3};
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < t.N; ++i) {
        const int v = static_cast<int>(t.F[i + k * t.N]) - 1;
        P[k]->push_back(t.X[v + a * t.nv] - O[a]);
      }
  const std::array<Rational, 10> exact =
      test::exactProps(test::exactMesh(c, t.nv).raw);
  std::array<double, 10> want;
  for (int r = 0; r < 10; ++r)
    want[r] = test::toDouble(exact[r]);
  return want;
}

// The props of the torus moved by d, against the exact props of its
// centred corners.
Errors measure(const IntegerTorus &t, const std::array<double, 10> &want,
               double d, Summation summation, EvaluationPath path,
               std::vector<double> *bits = nullptr) {
  std::vector<double> X = t.X;
  for (double &x : X)
    x += d;
  const ConstVertexList Xv = ConstColumnMatrix{t.nv, 3, X.data()};
  const ConstFaceList F = columnMajorFaces({t.N, 3, t.F.data()});
  double O[3], size = 0;
  for (int a = 0; a < 3; ++a) {
    const auto col = X.begin() + a * t.nv;
    const double lo = *std::min_element(col, col + t.nv);
    const double hi = *std::max_element(col, col + t.nv);
    O[a] = (lo + hi) / 2;
    size = std::max(size, hi - lo);
  }
  std::vector<double> props(10);
  computeMeshWith(path, Xv, F, {0, 3, nullptr}, O, WantedResults::props,
                  {{10, 1, props.data()}, {}, {}}, summation);
  if (bits != nullptr)
    *bits = props;

  double largest = 0;
  for (int r = 4; r < 10; ++r)
    largest = std::max(largest, std::fabs(want[r]));
  Errors e = {std::fabs(props[0] - want[0]) / ulp(want[0]), 0, 0};
  for (int a = 1; a < 4; ++a)
    // The centroid is found in the centred frame and moved back by O, one
    // more rounding at the centroid's own magnitude.
    e.centroid = std::max(
        e.centroid, std::max(0.0, std::fabs(props[a] - (want[a] + O[a - 1])) -
                                      ulp(props[a]) / 2) /
                        ulp(size));
  for (int r = 4; r < 10; ++r)
    e.inertia =
        std::max(e.inertia, std::fabs(props[r] - want[r]) / ulp(largest));
  return e;
}

// Every summation's errors on the torus of 4 n^2 triangles at each
// distance; the accurate sums must be within 4 ulps, and every path must give
// their bits.
void expectWithinFourUlps(int n) {
  const IntegerTorus t = integerTorus(2 * n, n, 7 + n);
  const std::array<double, 10> want = exactCentredProps(t);
  for (const double d : {0.0, 1e4, 1e6}) {
    std::vector<double> bits;
    const Errors e = measure(t, want, d, Summation::accurate,
                             EvaluationPath::straightforward, &bits);
    const Errors s = measure(t, want, d, Summation::sequential,
                             EvaluationPath::straightforward);
    char what[200];
    std::snprintf(what, sizeof what,
                  "%d triangles at %g: accurate %.3g, %.3g, %.3g ulps; "
                  "sequential %.3g, %.3g, %.3g",
                  t.N, d, e.vol, e.centroid, e.inertia, s.vol, s.centroid,
                  s.inertia);
    SCOPED_TRACE(what);
    std::printf("%s\n", what);
    EXPECT_LE(e.vol, 4.0);
    EXPECT_LE(e.centroid, 4.0);
    EXPECT_LE(e.inertia, 4.0);
    for (EvaluationPath path : support::availablePaths()) {
      std::vector<double> got;
      measure(t, want, d, Summation::accurate, path, &got);
      EXPECT_EQ(support::firstDifference(got, bits), got.size())
          << evaluationPathName(path);
    }
  }
}

TEST(AccurateSummation, WithinFourUlpsOfTheExactPropsOnSmallTori) {
  expectWithinFourUlps(16); // 1024 triangles
  expectWithinFourUlps(64); // 16384
}

// Here the sequential sums are 223 ulps off in Vol; about 30 s of exact
// arithmetic.
TEST(AccurateSummation, WithinFourUlpsOfTheExactPropsOnALargeTorus) {
  expectWithinFourUlps(256); // 262144
}

} // namespace
} // namespace solidprops
