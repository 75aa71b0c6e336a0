// The operations on a vertex list and a face list: on every path and for
// every operation, bit for bit the corner form on the shifted corners with
// the reference point added back to the centroid; the default reference
// point; the screened pass that checks F as it reads it; the finite-vertex
// check and the scan of the whole vertex list.
#include "core/testing/evaluation_paths.h"
#include "tests/core/fixtures.h"
#include "tests/support/evaluations.h"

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
  /// A column of the used box is flat at zero: which zero the reference
  /// point takes only a pass in row order knows.
  bool zeroFlatBox = false;
};

Mesh withUnusedVertices(Mesh m) {
  m.verts.insert(m.verts.begin(), Vec3{7.0, 8.0, 9.0});
  for (Face &f : m.faces)
    for (int &v : f)
      ++v;
  m.verts.push_back({-1.0, 2.0, 0.5});
  return m;
}

Mesh withoutFace(Mesh m, int row) {
  m.faces.erase(m.faces.begin() + row);
  return m;
}

// Zeros of both signs, in either order down a column, at its low end.
Mesh withSignedZeros(Mesh m) {
  for (int v = 0; v < m.V(); ++v)
    for (int a = 0; a < 3; ++a)
      if ((v + a) % 2 == 0 && m.verts[v][a] == 0.0)
        m.verts[v][a] = -0.0;
  return m;
}

// Faces in the plane z = 0, their vertices' zeros of both signs.
Mesh flatAtZero() {
  Mesh m;
  m.verts = {{0, 0, -0.0}, {1, 0, 0}, {0, 1, -0.0}, {1, 1, 0}, {2, 0, 0}};
  m.faces = {{1, 2, 3}, {2, 4, 3}, {2, 5, 4}, {1, 3, 2}, {3, 4, 5}};
  return m;
}

// Face counts 0 to 3 and every remainder of 4 after whole groups of four,
// closed and open surfaces.
std::vector<MeshCase> meshCases() {
  const Mesh torus = rotated(makeTorus(13, 7, 3.0, 1.0), {1, 2, 3}, 0.7);
  Mesh empty;
  empty.verts = {{1, 2, 3}, {4, 5, 6}};
  Mesh fin = makeCube();
  fin.verts.push_back({0.5, -1.0, 0.5});
  fin.faces.push_back({1, 5, 9});
  return {
      {"openTriangle", shifted(makeOpenTriangle(), {-3, 2, 5}), true, {}},
      {"tetraLessTwoFaces",
       shifted(withoutFace(withoutFace(makeTetra(), 3), 0), {0.5, 0, -2}),
       true,
       {}},
      {"tetraLessAFace", withoutFace(makeTetra(), 1), true, {}},
      {"tetraSignedZeros", withSignedZeros(makeTetra()), true, {}},
      {"cubeLessAFace",
       shifted(withoutFace(makeCube(), 4), {-7, 0, 2}),
       true,
       {}},
      {"cubeWithAFin", shifted(fin, {1e3, 2e3, 3e3}), true, {}},
      {"flatAtZero", flatAtZero(), true, {}, true},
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

void caseOrigin(const MeshCase &c, const MeshLists &l, double O[3]) {
  for (int a = 0; a < 3; ++a)
    O[a] = c.origin[a];
  if (c.defaultOrigin)
    referencePoint(l, O);
}

class MeshOperationsTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshOperationsTest, EveryPathGivesTheShiftedCornerBits) {
  const MeshCase &c = GetParam();
  const MeshLists l = listsOf(c.mesh);
  double O[3];
  caseOrigin(c, l, O);
  for (EvaluationPath path : support::availablePaths()) {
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

// Reading F unchecked changes nothing for valid numbers: the props are the
// checked pass's, the edge test is hasBalancedEdges, and the box of the
// used rows gives the reference point bit for bit where it can.
TEST_P(MeshOperationsTest, ScreenedPassGivesTheCheckedPropsAndTheUsedBox) {
  const MeshCase &c = GetParam();
  const MeshLists l = listsOf(c.mesh);
  double O[3];
  caseOrigin(c, l, O);
  Results want(l.nv);
  computeMeshMassPropertiesOnlyWith(EvaluationPath::straightforward, l.Xv(),
                                    l.Fv(), O, want.P());
  double used[3];
  referencePoint(l, used);
  const bool balanced = hasBalancedEdges(l.Fv());
  for (bool testEdges : {true, false})
    for (const ScreenedRun &r :
         screenOnEveryPath(l.Xv(), l.Fv(), O, testEdges)) {
      SCOPED_TRACE(r.where + (testEdges ? " with" : " without") + " edges");
      EXPECT_TRUE(r.screen.validNumbers);
      expectSameBits(r.props, want.props, "props");
      if (testEdges) {
        EXPECT_EQ(r.screen.balancedEdges, balanced);
      }
      const double untouched = 0.125;
      double found[3] = {untouched, untouched, untouched};
      EXPECT_EQ(findScreenedReferencePoint(r.screen, found), !c.zeroFlatBox);
      for (int a = 0; a < 3; ++a)
        EXPECT_TRUE(isSameBits(found[a], c.zeroFlatBox ? untouched : used[a]))
            << "axis " << a;
    }
}

// A row-major vertex list (x, y, z of each vertex in turn) is read as the
// column-major one is, on every path and by every operation that takes one.
TEST_P(MeshOperationsTest, RowMajorVertexListGivesTheSameBits) {
  const MeshCase &c = GetParam();
  const MeshLists l = listsOf(c.mesh);
  std::vector<double> rows(l.X.size());
  for (int v = 0; v < l.nv; ++v)
    for (int a = 0; a < 3; ++a)
      rows[3 * v + a] = l.X[v + a * l.nv];
  const ConstVertexList Xr = rowMajorVertices(l.nv, rows.data());
  double O[3];
  caseOrigin(c, l, O);
  for (EvaluationPath path : support::availablePaths()) {
    SCOPED_TRACE(evaluationPathName(path));
    Results want(l.nv), got(l.nv), one(l.nv), screened(l.nv);
    computeMeshMassPropertiesWith(path, l.Xv(), l.Fv(), l.Dv(), O, want.P(),
                                  want.G(), want.Dd());
    computeMeshMassPropertiesWith(path, Xr, l.Fv(), l.Dv(), O, got.P(), got.G(),
                                  got.Dd());
    computeMeshMassPropertiesOnlyWith(path, Xr, l.Fv(), O, one.P());
    const FaceListScreen rowScreen = computeScreenedMeshMassPropertiesOnlyWith(
        path, Xr, l.Fv(), O, screened.P(), true);
    const FaceListScreen columnScreen =
        computeScreenedMeshMassPropertiesOnlyWith(path, l.Xv(), l.Fv(), O,
                                                  one.P(), true);
    expectSameBits(got.props, want.props, "props");
    expectSameBits(got.grads, want.grads, "grads");
    expectSameBits(got.dirDerivs, want.dirDerivs, "dirDerivs");
    expectSameBits(one.props, want.props, "props alone");
    expectSameBits(screened.props, want.props, "screened props");
    EXPECT_EQ(rowScreen.balancedEdges, columnScreen.balancedEdges);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(rowScreen.lo[a], columnScreen.lo[a]);
      EXPECT_EQ(rowScreen.hi[a], columnScreen.hi[a]);
    }
  }
  double want[3], got[3];
  referencePoint(l, want);
  std::vector<std::uint64_t> used(usedRowsWordCount(l.nv) + 1);
  findMeshReferencePoint(Xr, l.Fv(), got, used.data());
  const VertexListScan rowScan = scanVertexList(Xr);
  const VertexListScan columnScan = scanVertexList(l.Xv());
  for (int a = 0; a < 3; ++a) {
    EXPECT_TRUE(isSameBits(got[a], want[a])) << "reference point " << a;
    EXPECT_TRUE(isSameBits(rowScan.centre[a], columnScan.centre[a]))
        << "centre " << a;
  }
}

// Each bad number at the start, inside a group of four faces and in the
// rows after the last group, in every corner. The faces around it are valid,
// so only that number can tell; the sanitizer build sees any read outside X.
TEST(ScreenedMeshProps, FindsEveryInvalidNumberOnEveryPath) {
  const MeshLists l = listsOf(withoutFace(makeCube(), 4)); // 11 faces
  const double inf = std::numeric_limits<double>::infinity();
  const double bad[] = {0.0,
                        -0.0,
                        2.5,
                        std::numeric_limits<double>::quiet_NaN(),
                        inf,
                        -inf,
                        l.nv + 1.0,
                        -1.0,
                        std::nextafter(1.0, 0.0),
                        0x1p31,
                        -0x1p31,
                        0x1p32 + 1.0,
                        1e300};
  const double O[3] = {0.5, 0.5, 0.5};
  for (double value : bad)
    for (int i : {0, 1, 5, 7, 8, 10})
      for (int k = 0; k < 3; ++k) {
        std::vector<double> F = l.F;
        F[i + k * l.N] = value;
        for (const ScreenedRun &r :
             screenOnEveryPath(l.Xv(), {l.N, 3, F.data()}, O, (i + k) % 2 == 0))
          EXPECT_FALSE(r.screen.validNumbers)
              << value << " at row " << i << " corner " << k << ", " << r.where;
      }

  // No vertices: any face names a row that is not there.
  std::vector<double> F = {1.0, 1.0, 1.0};
  for (const ScreenedRun &r : screenOnEveryPath(
           ConstColumnMatrix{0, 3, nullptr}, {1, 3, F.data()}, O, true))
    EXPECT_FALSE(r.screen.validNumbers) << r.where;
  Results nothing(0);
  computeMeshMassPropertiesOnly(ConstColumnMatrix{0, 3, nullptr},
                                {0, 3, nullptr}, O, nothing.P());
  for (const ScreenedRun &r : screenOnEveryPath(
           ConstColumnMatrix{0, 3, nullptr}, {0, 3, nullptr}, O, true)) {
    SCOPED_TRACE(r.where);
    EXPECT_TRUE(r.screen.validNumbers);
    EXPECT_TRUE(r.screen.balancedEdges);
    expectSameBits(r.props, nothing.props, "props of nothing");
  }
}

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

// scanVertexList finds the same rows, from its own pass.
TEST(FindNonFiniteVertices, ListsTheFirstFiveRowsAndCountsAll) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Bad {
    int row, column;
    double value;
  };
  struct Case {
    std::vector<Bad> placed;
    std::vector<int> rows; // every bad row, in order
  };
  const Case cases[] = {
      {{}, {}},
      {{{0, 0, nan}}, {0}},
      {{{6, 2, -inf}}, {6}},
      {{{1, 1, inf}, {3, 1, inf}}, {1, 3}},
      {{{4, 0, inf}, {4, 2, -inf}, {2, 1, nan}}, {2, 4}},
      {{{0, 1, nan},
        {1, 0, nan},
        {2, 2, inf},
        {3, 1, nan},
        {4, 0, -inf},
        {5, 2, nan},
        {6, 1, -nan}},
       {0, 1, 2, 3, 4, 5, 6}},
      {{{2, 2, -nan}, {4, 2, -nan}, {5, 2, -nan}}, {2, 4, 5}},
  };
  for (const Case &c : cases) {
    const int nv = 7;
    std::vector<double> X(3 * nv, 1.5);
    for (const Bad &b : c.placed)
      X[b.row + b.column * nv] = b.value;
    const ConstColumnMatrix Xv{nv, 3, X.data()};
    std::vector<double> rows(X.size());
    for (int v = 0; v < nv; ++v)
      for (int a = 0; a < 3; ++a)
        rows[3 * v + a] = X[v + a * nv];
    const ConstVertexList Xr = rowMajorVertices(nv, rows.data());
    for (const NonFiniteVertices &bad :
         {findNonFiniteVertices(Xv), scanVertexList(Xv).nonFinite,
          findNonFiniteVertices(Xr), scanVertexList(Xr).nonFinite}) {
      ASSERT_EQ(bad.count, static_cast<int>(c.rows.size()));
      for (int j = 0; j < bad.count && j < 5; ++j)
        EXPECT_EQ(bad.rows[j], c.rows[j]);
    }
  }
  const NonFiniteVertices none =
      findNonFiniteVertices(ConstColumnMatrix{0, 3, nullptr});
  EXPECT_EQ(none.count, 0);
  const VertexListScan empty = scanVertexList(ConstColumnMatrix{0, 3, nullptr});
  EXPECT_EQ(empty.nonFinite.count, 0);
  for (double o : empty.centre)
    EXPECT_TRUE(isSameBits(o, 0.0));
}

// The centre of all rows is findMeshReferencePoint's with every row used,
// down to the zero it keeps: every column over -1, -0, +0, 1 of up to six
// rows (pairs and a remainder), a column of zeros alone, and long columns
// of mostly zeros.
TEST(ScanVertexList, CentreIsTheReferencePointOfEveryRow) {
  const auto expectCentre = [](const MeshLists &l) {
    double want[3];
    referencePoint(l, want);
    // In both layouts: the row-major scan takes its own lanes.
    std::vector<double> rows(l.X.size());
    for (int v = 0; v < l.nv; ++v)
      for (int a = 0; a < 3; ++a)
        rows[3 * v + a] = l.X[v + a * l.nv];
    for (const ConstVertexList &X :
         {ConstVertexList(l.Xv()), rowMajorVertices(l.nv, rows.data())}) {
      const VertexListScan scan = scanVertexList(X);
      EXPECT_EQ(scan.nonFinite.count, 0);
      for (int a = 0; a < 3; ++a)
        ASSERT_TRUE(isSameBits(scan.centre[a], want[a]))
            << "axis " << a << " of " << l.nv << " rows, row step "
            << X.rowStep;
    }
  };
  // Faces (v, v, v) use every row.
  const auto allRowsUsed = [](int nv) {
    MeshLists l;
    l.nv = l.N = nv;
    l.X.resize(3 * nv);
    l.F.resize(3 * nv);
    for (int j = 0; j < 3 * nv; ++j)
      l.F[j] = 1 + j % nv;
    return l;
  };
  const double values[] = {-1.0, -0.0, 0.0, 1.0};
  for (int nv = 1; nv <= 6; ++nv) {
    MeshLists l = allRowsUsed(nv);
    for (int code = 0; code < 1 << (2 * nv); ++code) {
      for (int v = 0; v < nv; ++v) {
        l.X[v] = values[(code >> (2 * v)) & 3];
        l.X[v + nv] = values[(code >> (2 * (nv - 1 - v))) & 3] * 2.5;
        l.X[v + 2 * nv] = values[1 + ((code >> v) & 1)];
      }
      expectCentre(l);
    }
  }
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(1301);
  for (int nv : {17, 64, 101, 102, 103})
    for (int round = 0; round < 50; ++round) {
      MeshLists l = allRowsUsed(nv);
      for (double &x : l.X)
        x = rng.below(8) == 0 ? rng.uniform(-1, 1) : values[1 + rng.below(2)];
      expectCentre(l);
    }
}

} // namespace
} // namespace test
} // namespace solidprops
