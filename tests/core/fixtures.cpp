/*
 * Runs the core on plain vectors seen as column-major matrices, builds the random meshes and
 * judges results for the core tests. A mesh is expanded to corner matrices, which runCore passes
 * to computeMassProperties, while rawSums and rawGradients feed the same corners triangle by
 * triangle to the accumulation steps and stop before any conversion to final properties. The
 * degree functions and ipow turn a mesh size into the scale against which isNear measures an
 * error. Each random builder makes its own generator from its salt, so a mesh does not depend on
 * which tests ran before.
 */
#include "tests/core/fixtures.h"

#include "core/testing/evaluation_paths.h"
#include "tests/support/evaluations.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

namespace solidprops {
namespace test {

namespace {

// The view does not own its data: the vector must outlive it, keep its size and hold at least rows
// * cols values.
ColumnMatrix view(std::vector<double> &data, int rows, int cols) {
  return ColumnMatrix{rows, cols, data.data()};
}

} // namespace

CornerMatrices expand(const Mesh &m) { return support::expand(m, {}); }

// V comes from D and not from c.V, which is 0 for matrices expanded from a mesh alone. D therefore
// needs one entry for each vertex number that c uses.
CoreResult runCore(const CornerMatrices &c, const std::vector<Vec3> &D) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int N = c.N, V = static_cast<int>(D.size());
  // Copies, because view needs mutable vectors and c is const.
  std::vector<double> P1 = c.P1, P2 = c.P2, P3 = c.P3, T = c.T;
  std::vector<double> Dm(3 * V);
  // Turns the rows of D into columns: with V = 4, coordinate 2 of vertex 1 lands at 1 + 2 * 4 = 9.
  for (int v = 0; v < V; ++v)
    for (int a = 0; a < 3; ++a)
      Dm[v + a * V] = D[v][a];
  CoreResult r;
  r.V = V;
  // An entry the call fails to write stays NaN, which no isNear comparison accepts.
  r.props.assign(10, nan);
  r.grads.assign(30 * V, nan);
  r.dirDerivs.assign(10 * V, nan);
  computeMassProperties(view(P1, N, 3), view(P2, N, 3), view(P3, N, 3),
                        view(T, N, 3), view(Dm, V, 3), view(r.props, 10, 1),
                        view(r.grads, 10, 3 * V), view(r.dirDerivs, 10, V));
  return r;
}

CoreResult runCore(const Mesh &m, const std::vector<Vec3> &D) {
  return runCore(expand(m), D);
}

CoreResult runCore(const Mesh &m) {
  return runCore(m, std::vector<Vec3>(m.V(), Vec3{1.0, -2.0, 0.5}));
}

std::vector<ScreenedRun> screenOnEveryPath(const ConstVertexList &X,
                                           const ConstColumnMatrix &F,
                                           const double O[3], bool testEdges) {
  std::vector<ScreenedRun> runs;
  // Appends a run and returns a view of its props. The screen is then stored through runs.back(),
  // so each start must be followed by its own computation before the next start.
  const auto start = [&](std::string where) -> ColumnMatrix {
    runs.push_back(
        {std::move(where),
         {},
         std::vector<double>(10, support::fromBits(support::kUnwrittenBits))});
    return {10, 1, runs.back().props.data()};
  };
  for (EvaluationPath path : support::availablePaths()) {
    const ColumnMatrix props = start(evaluationPathName(path));
    runs.back().screen = computeScreenedMeshMassPropertiesOnlyWith(
        path, X, F, O, props, testEdges);
  }
  const ColumnMatrix props = start("dispatched");
  runs.back().screen =
      computeScreenedMeshMassPropertiesOnly(X, F, O, props, testEdges);
  return runs;
}

RawMoments rawSums(const CornerMatrices &c) {
  RawMoments raw{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < c.N; ++i) {
    const Vec3 p1 = c.corner(i, 0), p2 = c.corner(i, 1), p3 = c.corner(i, 2);
    addTriangleMoments(p1.data(), p2.data(), p3.data(), raw);
  }
  return raw;
}

// V sizes the result and must cover the largest vertex number in c; it is passed separately
// because c.V may be 0.
std::vector<double> rawGradients(const CornerMatrices &c, int V) {
  std::vector<double> grads(30 * V, 0.0);
  const ColumnMatrix g = view(grads, 10, 3 * V);
  for (int i = 0; i < c.N; ++i) {
    const Vec3 p1 = c.corner(i, 0), p2 = c.corner(i, 1), p3 = c.corner(i, 2);
    scatterTriangleGradients(p1.data(), p2.data(), p3.data(),
                             c.vertexNumber(i, 0), c.vertexNumber(i, 1),
                             c.vertexNumber(i, 2), g);
  }
  return grads;
}

// Rows 7 to 9 run Mxy, Myz, Mxz in that order; r must lie in 0 to 9.
double element(const RawMoments &raw, int r) {
  const double all[10] = {raw.Vol, raw.Mx,  raw.My,  raw.Mz,  raw.Mxx,
                          raw.Myy, raw.Mzz, raw.Mxy, raw.Myz, raw.Mxz};
  return all[r];
}

RawMoments rawFromArray(const std::array<double, 10> &a) {
  return RawMoments{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]};
}

Mesh randomSphere(std::uint64_t salt) {
  Random rng = seededRandom(salt);
  Mesh m = jittered(makeSphereGrid(5, 8, 1.0), 0.05, rng);
  return shifted(m, {rng.uniform(-0.5, 0.5), rng.uniform(-0.5, 0.5),
                     rng.uniform(-0.5, 0.5)});
}

Mesh randomTorus(std::uint64_t salt) {
  Random rng = seededRandom(salt);
  Mesh m = makeTorus(10, 6, 1.5, 0.6);
  // The z component of the axis is at least 0.1, so the axis cannot be the zero vector.
  m = rotated(m, {rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(0.1, 1)},
              rng.uniform(0.2, 1.2));
  m = jittered(m, 0.03, rng);
  return shifted(m, {rng.uniform(-0.5, 0.5), rng.uniform(-0.5, 0.5),
                     rng.uniform(-0.5, 0.5)});
}

std::vector<bool> randomVoxelCells(std::uint64_t salt, int n) {
  Random rng = seededRandom(salt);
  std::vector<bool> filled(n * n * n);
  bool any = false;
  for (std::size_t j = 0; j < filled.size(); ++j) {
    filled[j] = rng.uniform(0, 1) < 0.6;
    any = any || filled[j];
  }
  // An all-empty grid has probability 0.4^(n^3), which is 0.4 for n = 1 but under 0.001 for n = 2.
  // Filling cell 0 needs n of at least 1.
  if (!any)
    filled[0] = true;
  return filled;
}

Mesh tiltedTorus() {
  return rotated(makeTorus(8, 6, 2.0, 0.75), {1.0, 2.0, 3.0}, 0.7);
}

// The centroid is a first moment over the volume, hence degree 4 - 3 = 1, where rawDegree gives
// the undivided moment 4.
int propDegree(int r) { return r == 0 ? 3 : (r <= 3 ? 1 : 5); }

int rawDegree(int r) { return r == 0 ? 3 : (r <= 3 ? 4 : 5); }

// For k = 0 the loop does not run and the result is 1, which is the scale for centroid
// derivatives.
double ipow(double x, int k) {
  double p = 1.0;
  for (int i = 0; i < k; ++i)
    p = p * x;
  return p;
}

::testing::AssertionResult isNear(double actual, double expected, double scale,
                                  double rel) {
  // The scale keeps the test meaningful where the expected value is near 0: with scale 1 and rel
  // 1e-6, an actual 1e-7 against 0 passes, though its relative error alone would be 1.
  const double size = std::max({scale, std::fabs(actual), std::fabs(expected)});
  const double err = std::fabs(actual - expected);
  // A NaN on either side makes err NaN and the comparison false, so it fails; so do two equal
  // infinities, whose difference is NaN.
  if (err <= rel * size)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::setprecision(17) << "actual " << actual << ", expected "
         << expected << ": |diff| " << err << " is " << err / size << " of "
         << size << ", tier " << rel;
}

::testing::AssertionResult isSameBits(double actual, double expected) {
  if (sameBits(actual, expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "actual " << support::describeBits(actual) << ", expected "
         << support::describeBits(expected);
}

::testing::AssertionResult isSameBitsOrNaN(double actual, double expected) {
  // Only the expected value relaxes the check: a NaN where a number is expected still goes to the
  // bit comparison and fails there.
  if (!std::isnan(expected))
    return isSameBits(actual, expected);
  if (std::isnan(actual))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected NaN, got " << actual;
}

} // namespace test
} // namespace solidprops
