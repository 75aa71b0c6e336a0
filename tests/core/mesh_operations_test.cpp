// The operations on a vertex list and a face list: on every path and for
// every operation, bit for bit the corner form on the shifted corners with
// the reference point added back to the centroid; the default reference
// point; the finite-vertex check.
#include "core/evaluation_paths.h"
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace solidprops {
namespace test {
namespace {

struct MeshLists {
  int nv = 0, N = 0;
  std::vector<double> X, F, D;
  ConstColumnMatrix Xv() const { return {nv, 3, X.data()}; }
  ConstColumnMatrix Fv() const { return {N, 3, F.data()}; }
  ConstColumnMatrix Dv() const { return {nv, 3, D.data()}; }
};

// Directions that vary by vertex, so that a misplaced row shows.
MeshLists listsOf(const Mesh &m) {
  MeshLists l;
  l.nv = m.V();
  l.N = m.N();
  l.X.resize(3 * l.nv);
  l.D.resize(3 * l.nv);
  l.F.resize(3 * l.N);
  for (int v = 0; v < l.nv; ++v)
    for (int a = 0; a < 3; ++a) {
      l.X[v + a * l.nv] = m.verts[v][a];
      l.D[v + a * l.nv] = std::sin(3.0 * v + a);
    }
  for (int i = 0; i < l.N; ++i)
    for (int k = 0; k < 3; ++k)
      l.F[i + k * l.N] = m.faces[i][k];
  return l;
}

// The scratch starts dirty: nothing may depend on its contents.
void referencePoint(const MeshLists &l, double O[3]) {
  std::vector<std::uint64_t> used(usedRowsWordCount(l.nv) + 1,
                                  0xa5a5a5a5a5a5a5a5u);
  findMeshReferencePoint(l.Xv(), l.Fv(), O, used.data());
}

struct Results {
  std::vector<double> props, grads, dirDerivs;
  explicit Results(int nv)
      : props(10, std::numeric_limits<double>::quiet_NaN()),
        grads(30 * nv, std::numeric_limits<double>::quiet_NaN()),
        dirDerivs(10 * nv, std::numeric_limits<double>::quiet_NaN()) {}
  ColumnMatrix P() { return {10, 1, props.data()}; }
  ColumnMatrix G() {
    return {10, static_cast<int>(grads.size() / 10), grads.data()};
  }
  ColumnMatrix Dd() {
    return {10, static_cast<int>(dirDerivs.size() / 10), dirDerivs.data()};
  }
};

void expectSameBits(const std::vector<double> &actual,
                    const std::vector<double> &expected, const char *what) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t j = 0; j < actual.size(); ++j)
    ASSERT_TRUE(isSameBits(actual[j], expected[j])) << what << " element " << j;
}

// What a caller shifting the vertex list itself computes: the corner form on
// x - O (skipped at the origin), then O added to the centroid.
struct Expected {
  Results full, two, one;
  Expected(const MeshLists &l, const double O[3], EvaluationPath path)
      : full(l.nv), two(l.nv), one(l.nv) {
    const bool shift = O[0] != 0.0 || O[1] != 0.0 || O[2] != 0.0;
    const int N = l.N;
    std::vector<double> P[3];
    for (int k = 0; k < 3; ++k) {
      P[k].resize(3 * N);
      for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) {
          const double x = l.X[static_cast<int>(l.F[i + k * N]) - 1 + a * l.nv];
          P[k][i + a * N] = shift ? x - O[a] : x;
        }
    }
    const ConstColumnMatrix P1{N, 3, P[0].data()}, P2{N, 3, P[1].data()},
        P3{N, 3, P[2].data()};
    computeMassPropertiesWith(path, P1, P2, P3, l.Fv(), l.Dv(), full.P(),
                              full.G(), full.Dd());
    computeMassPropertiesAndGradientsWith(path, P1, P2, P3, l.Fv(), two.P(),
                                          two.G());
    computeMassPropertiesOnlyWith(path, P1, P2, P3, one.P());
    for (Results *r : {&full, &two, &one})
      for (int c = 0; c < 3; ++c)
        if (shift)
          r->props[1 + c] = r->props[1 + c] + O[c];
  }
};

struct MeshCase {
  std::string name;
  Mesh mesh;
  bool defaultOrigin;
  Vec3 origin;
};

Mesh withUnusedVertices(Mesh m) {
  m.verts.insert(m.verts.begin(), Vec3{7.0, 8.0, 9.0});
  for (Face &f : m.faces)
    for (int &v : f)
      ++v;
  m.verts.push_back({-1.0, 2.0, 0.5});
  return m;
}

std::vector<MeshCase> meshCases() {
  const Mesh torus = rotated(makeTorus(13, 7, 3.0, 1.0), {1, 2, 3}, 0.7);
  Mesh empty;
  empty.verts = {{1, 2, 3}, {4, 5, 6}};
  return {
      {"cubeFarDefault", shifted(makeCube(), {1e5, -2e5, 3e5}), true, {}},
      {"torusFarDefault", shifted(torus, {1e4, 2e4, -3e4}), true, {}},
      {"torusAtOrigin", shifted(torus, {1e4, 0, 0}), false, {0, 0, 0}},
      {"torusMinusZero", torus, false, {-0.0, 5.0, 0.0}},
      {"torusGivenPoint", torus, false, {0.25, -1.5, 2.0}},
      {"unusedVertices",
       withUnusedVertices(shifted(makeTetra(), {2, 3, 4})),
       true,
       {}},
      {"noFaces", empty, true, {}},
  };
}

class MeshOperationsTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshOperationsTest, EveryPathGivesTheShiftedCornerBits) {
  const MeshCase &c = GetParam();
  const MeshLists l = listsOf(c.mesh);
  double O[3] = {c.origin[0], c.origin[1], c.origin[2]};
  if (c.defaultOrigin)
    referencePoint(l, O);
  for (EvaluationPath path : {EvaluationPath::straightforward,
                              EvaluationPath::portable, EvaluationPath::avx2}) {
    if (!isEvaluationPathAvailable(path))
      continue;
    SCOPED_TRACE(evaluationPathName(path));
    const Expected e(l, O, path);
    Results full(l.nv), two(l.nv), one(l.nv);
    computeMeshMassPropertiesWith(path, l.Xv(), l.Fv(), l.Dv(), O, full.P(),
                                  full.G(), full.Dd());
    computeMeshMassPropertiesAndGradientsWith(path, l.Xv(), l.Fv(), O, two.P(),
                                              two.G());
    computeMeshMassPropertiesOnlyWith(path, l.Xv(), l.Fv(), O, one.P());
    expectSameBits(full.props, e.full.props, "props");
    expectSameBits(full.grads, e.full.grads, "grads");
    expectSameBits(full.dirDerivs, e.full.dirDerivs, "dirDerivs");
    expectSameBits(two.props, e.two.props, "props of two");
    expectSameBits(two.grads, e.two.grads, "grads of two");
    expectSameBits(one.props, e.one.props, "props of one");
  }
  // The dispatched operations take one of those paths.
  Results full(l.nv), two(l.nv), one(l.nv);
  const Expected e(l, O, EvaluationPath::straightforward);
  computeMeshMassProperties(l.Xv(), l.Fv(), l.Dv(), O, full.P(), full.G(),
                            full.Dd());
  computeMeshMassPropertiesAndGradients(l.Xv(), l.Fv(), O, two.P(), two.G());
  computeMeshMassPropertiesOnly(l.Xv(), l.Fv(), O, one.P());
  expectSameBits(full.grads, e.full.grads, "dispatched grads");
  expectSameBits(two.props, e.two.props, "dispatched props of two");
  expectSameBits(one.props, e.one.props, "dispatched props of one");
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshOperationsTest,
                         ::testing::ValuesIn(meshCases()), ByName());

// Far from the origin the default frame keeps the central inertia: the
// cube's Ixx is 1/6 to rounding 1e5 away.
TEST(MeshOperations, DefaultFrameKeepsInertiaFarAway) {
  const MeshLists l = listsOf(shifted(makeCube(), {1e5, 1e5, 1e5}));
  double O[3];
  referencePoint(l, O);
  EXPECT_EQ(O[0], 1e5 + 0.5);
  Results r(l.nv);
  computeMeshMassPropertiesOnly(l.Xv(), l.Fv(), O, r.P());
  EXPECT_TRUE(isNear(r.props[4], 1.0 / 6, 1.0, kRoundingTier));
  EXPECT_TRUE(isNear(r.props[1], 1e5 + 0.5, 1e5, kRoundingTier));
}

TEST(FindMeshReferencePoint, CentresTheBoxOfUsedVertices) {
  // The first vertex is used by no face and lies far outside the box.
  const MeshLists l =
      listsOf(withUnusedVertices(shifted(makeTetra(), {2, 3, 4})));
  double O[3];
  referencePoint(l, O);
  EXPECT_EQ(O[0], 2.5);
  EXPECT_EQ(O[1], 3.5);
  EXPECT_EQ(O[2], 4.5);

  MeshLists none = l;
  none.N = 0;
  none.F.clear();
  referencePoint(none, O);
  for (double o : O)
    EXPECT_TRUE(isSameBits(o, 0.0));
}

TEST(FindNonFiniteVertices, ListsTheFirstFiveRowsAndCountsAll) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<int> badRows;
    double value;
    int column;
  };
  const Case cases[] = {
      {{}, 0.0, 0},
      {{0}, nan, 0},
      {{6}, -inf, 2},
      {{1, 3}, inf, 1},
      {{0, 1, 2, 3, 4, 5, 6}, nan, 1},
      {{2, 4, 5}, -nan, 2},
  };
  for (const Case &c : cases) {
    const int nv = 7;
    std::vector<double> X(3 * nv, 1.5);
    for (int v : c.badRows)
      X[v + c.column * nv] = c.value;
    const NonFiniteVertices bad = findNonFiniteVertices({nv, 3, X.data()});
    ASSERT_EQ(bad.count, static_cast<int>(c.badRows.size()));
    for (int j = 0; j < bad.count && j < 5; ++j)
      EXPECT_EQ(bad.rows[j], c.badRows[j]);
  }
  const NonFiniteVertices none = findNonFiniteVertices({0, 3, nullptr});
  EXPECT_EQ(none.count, 0);
}

} // namespace
} // namespace test
} // namespace solidprops
