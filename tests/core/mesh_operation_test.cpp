// The checked mesh operation (mesh_operation.h) and its face sources: every
// numbering and layout of the faces gives, on every path, the bits of the
// extension's 1-based doubles on the straightforward path; the checks run
// in one order whatever the results asked for; and every form of the test
// "this entry names a vertex" agrees with the one definition on a table of
// values at every position of a vector group and in the tails.
#include "core/face_sources.h"
#include "core/mesh_operation.h"
#include "core/testing/evaluation_paths.h"
#include "tests/core/fixtures.h"
#include "tests/support/bits.h"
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

// Checks that the mesh computations don't depend on how the faces are stored or on which
// evaluation path runs. The layout tests expand one mesh into equivalent face lists, compute a
// baseline from the list of doubles, and compare every other combination with it bit for bit. The
// operation tests go through a request, a scratch block sized from it, a plan and then the
// computation, and look at the fault the plan reports. The vertex number tests plant a single
// value in an otherwise valid face list and ask each reader whether it is accepted. Output buffers
// that get compared start as NaN and scratch blocks mostly start as 0xa5 bytes, so a result left
// unwritten or a reliance on cleared memory tends to show.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One mesh in every face layout that the core reads.
struct FaceLayouts {
  // nv and N are the strides of the column-major arrays as well as the counts. A test that adds a
  // vertex has to lengthen X and D and raise nv together, or the views below read the wrong
  // columns.
  int nv = 0, N = 0;
  std::vector<double> X, D, oneBased;          // column-major
  std::vector<std::int32_t> rows32, columns32; // row-major, column-major
  std::vector<std::int64_t> rows64, strided64; // row-major, 5 per face

  // Both numberings are filled from the same zero-based r, so the layouts can differ only in
  // storage, not in the faces they describe.
  explicit FaceLayouts(const Mesh &m) : nv(m.V()), N(m.N()) {
    X.resize(3 * nv);
    D.resize(3 * nv);
    for (int v = 0; v < nv; ++v)
      for (int a = 0; a < 3; ++a) {
        X[v + a * nv] = m.verts[v][a];
        // The directions are multiples of 1/8 from 0.25 to 1.0, hence exact in binary. The cycle
        // of 7 runs on across the columns: with nv = 8, row 0 gets 0.25, 0.375 and 0.5 for its
        // three axes.
        D[v + a * nv] = 0.25 + 0.125 * ((v + nv * a) % 7);
      }
    oneBased.resize(3 * N);
    rows32.resize(3 * N);
    columns32.resize(3 * N);
    rows64.resize(3 * N);
    // Only places 0, 2 and 4 of each group of five are overwritten below. Places 1 and 3 keep -7,
    // which names no vertex, so a reader that ignores the corner step of 2 meets an invalid number
    // instead of a plausible one.
    strided64.assign(5 * N, -7);
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < 3; ++k) {
        const int r = m.faces[i][k] - 1;
        oneBased[i + k * N] = r + 1.0;
        rows32[3 * i + k] = r;
        columns32[i + k * N] = r;
        rows64[3 * i + k] = r;
        strided64[5 * i + 2 * k] = r;
      }
  }
  ConstVertexList Xv() const { return ConstColumnMatrix{nv, 3, X.data()}; }
  ConstColumnMatrix Dv() const { return {nv, 3, D.data()}; }

  // F is a view into the arrays of the FaceLayouts that made it, so that object must outlive it.
  struct Named {
    const char *name;
    ConstFaceList F;
  };
  // The doubles must stay first: the tests take every()[0] as their baseline. The last two numbers
  // of a face list are the steps from face to face and from corner to corner, so column-major has
  // 1 and N, and the strided list has 5 and 2.
  std::vector<Named> every() const {
    return {{"1-based doubles", columnMajorFaces({N, 3, oneBased.data()})},
            {"int32 row-major", rowMajorFaces(N, rows32.data())},
            {"int32 column-major",
             {N, FaceNumbering::zeroBasedInt32, columns32.data(), 1, N}},
            {"int64 row-major", rowMajorFaces(N, rows64.data())},
            {"int64 strided",
             {N, FaceNumbering::zeroBasedInt64, strided64.data(), 5, 2}}};
  }
};

// NaN in every entry makes an output that was not asked for comparable too: if one path writes
// there and the baseline does not, the bits differ.
struct Outputs {
  std::vector<double> props, grads, dirDerivs;
  explicit Outputs(int nv)
      : props(10, kNaN), grads(30 * nv, kNaN), dirDerivs(10 * nv, kNaN) {}
  // The vertex count is recovered from the length of dirDerivs, which holds 10 values per vertex;
  // grads holds 10 for each of the 3 * nv coordinates. The views point into this object, so it
  // must outlive them, and repeated calls give views of the same storage.
  MeshResults views() {
    const int nv = static_cast<int>(dirDerivs.size() / 10);
    return {{10, 1, props.data()},
            {10, 3 * nv, grads.data()},
            {10, nv, dirDerivs.data()}};
  }
};

void expectSameBits(const std::vector<double> &actual,
                    const std::vector<double> &expected,
                    const std::string &what) {
  // The sizes must agree before elements are compared. A failure here leaves only this helper, and
  // the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  const std::size_t j = support::firstDifference(actual, expected);
  // firstDifference gives the length when nothing differs, so equality with the size means
  // success. The message indexes actual[j], which is in range because the message is built only on
  // failure, when j is a real element.
  EXPECT_EQ(j, actual.size())
      << what << ": element " << j << " is " << support::describeBits(actual[j])
      << ", expected " << support::describeBits(expected[j]);
}

const WantedResults kWanted[] = {
    WantedResults::props, WantedResults::propsAndGradients, WantedResults::all};

// Rows of (2, 2, 5)-like faces reach every lane, and 7 faces leave tails on
// every path.
std::vector<Mesh> sourceMeshes() {
  Mesh repeated = makeCube();
  // Both added faces use valid numbers but repeat a corner: one collapses to an edge, the other to
  // a point. They bring the cube's 12 faces to 14, which is three groups of four and two left
  // over.
  repeated.faces.push_back({2, 2, 5});
  repeated.faces.push_back({3, 3, 3});
  Random random(11);
  Mesh torus = support::renumbered(randomTorus(3), random);
  return {makeTetra(), repeated, torus};
}

const Summation kSummations[] = {Summation::accurate, Summation::sequential};

TEST(FaceSources, EveryLayoutGivesTheBitsOfTheDoublesOnEveryPath) {
  const double O[3] = {0.25, -0.5, 0.125};
  for (const Mesh &m : sourceMeshes()) {
    const FaceLayouts l(m);
    for (Summation summation : kSummations)
      for (WantedResults wanted : kWanted) {
        // The baseline is computed once for each mesh, summation and set of wanted results, then
        // shared by all paths and layouts. It has to use the same summation as the runs compared
        // with it, since the two ways of summing may round differently.
        Outputs want(l.nv);
        computeMeshWith(EvaluationPath::straightforward, l.Xv(), l.every()[0].F,
                        l.Dv(), O, wanted, want.views(), summation);
        for (EvaluationPath path : support::availablePaths())
          for (const FaceLayouts::Named &source : l.every()) {
            Outputs got(l.nv);
            computeMeshWith(path, l.Xv(), source.F, l.Dv(), O, wanted,
                            got.views(), summation);
            const std::string what =
                std::string(source.name) + " on " + evaluationPathName(path) +
                ", " + std::to_string(l.N) + " faces, wanted " +
                std::to_string(static_cast<int>(wanted)) + ", summation " +
                std::to_string(static_cast<int>(summation));
            expectSameBits(got.props, want.props, what + " props");
            expectSameBits(got.grads, want.grads, what + " grads");
            expectSameBits(got.dirDerivs, want.dirDerivs, what + " dirDerivs");
          }
      }
  }
}

TEST(FaceSources, TheScreenedPassFindsTheSameOnEveryLayout) {
  const double O[3] = {0.0, 0.0, 0.0};
  for (const Mesh &m : sourceMeshes()) {
    const FaceLayouts l(m);
    std::vector<double> want(10, kNaN);
    const FaceListScreen expected =
        computeScreenedMeshWith(EvaluationPath::straightforward, l.Xv(),
                                l.every()[0].F, O, {10, 1, want.data()}, true);
    // The baseline has to accept the faces first; agreement between passes that had all rejected
    // them would prove little about the props.
    ASSERT_TRUE(expected.validNumbers);
    for (EvaluationPath path : support::availablePaths())
      for (const FaceLayouts::Named &source : l.every()) {
        std::vector<double> got(10, kNaN);
        const FaceListScreen screen = computeScreenedMeshWith(
            path, l.Xv(), source.F, O, {10, 1, got.data()}, true);
        const std::string what =
            std::string(source.name) + " on " + evaluationPathName(path);
        expectSameBits(got, want, what);
        EXPECT_TRUE(screen.validNumbers) << what;
        EXPECT_EQ(screen.balancedEdges, expected.balancedEdges) << what;
        for (int c = 0; c < 3; ++c) {
          // The box is compared by value, not by bits, so -0.0 and 0.0 count as the same bound
          // here.
          EXPECT_EQ(screen.lo[c], expected.lo[c]) << what;
          EXPECT_EQ(screen.hi[c], expected.hi[c]) << what;
        }
      }
  }
}

// The closure check and the quick verdict read every layout alike, and
// report 1-based vertex numbers.
TEST(FaceSources, ClosureIsTheSameOnEveryLayout) {
  // Taking a face off the closed cube opens its three edges. The face (1, 1, 4) put in its place
  // adds 1 to 4 and 4 to 1, which cancel, so the count stays at 3 while one face is degenerate.
  Mesh open = makeCube();
  open.faces.pop_back();
  open.faces.push_back({1, 1, 4});
  const FaceLayouts l(open);
  // The block is shared by the baseline and every layout, so each later call also starts from what
  // the previous one left behind.
  std::vector<unsigned char> scratch(surfaceClosureScratchSize(l.N, l.nv),
                                     0xa5);
  const SurfaceClosure want = checkSurfaceClosure(
      ConstColumnMatrix{l.N, 3, l.oneBased.data()}, l.nv, scratch.data());
  ASSERT_EQ(want.boundaryEdges, 3);
  for (const FaceLayouts::Named &source : l.every()) {
    const SurfaceClosure got =
        checkSurfaceClosure(source.F, l.nv, scratch.data());
    EXPECT_EQ(got.boundaryEdges, want.boundaryEdges) << source.name;
    EXPECT_EQ(got.degenerateFaces, 1) << source.name;
    // Face rows are reported from zero, so the degenerate face appended last is row N - 1, which
    // is 11 of the 12 faces.
    EXPECT_EQ(got.firstDegenerateFace, l.N - 1) << source.name;
    EXPECT_EQ(got.firstBoundaryEdge.face, want.firstBoundaryEdge.face)
        << source.name;
    EXPECT_EQ(got.firstBoundaryEdge.from, want.firstBoundaryEdge.from)
        << source.name;
    EXPECT_EQ(got.firstBoundaryEdge.to, want.firstBoundaryEdge.to)
        << source.name;

    // The null matrix with zero rows stands for absent directions, which the props and gradients
    // don't need.
    MeshRequest request = {l.Xv(),
                           source.F,
                           {0, 3, nullptr},
                           false,
                           {0, 0, 0},
                           true,
                           WantedResults::propsAndGradients};
    std::vector<unsigned char> s(meshScratchSize(request), 0xa5);
    EXPECT_FALSE(planMeshMassProperties(request, s.data()).balancedEdges)
        << source.name;
  }
}

// ---------------------------------------------------------------------------
// The operation: the order of the checks, the plan and the results.

struct Broken {
  // The three flags are independent, so one row can break several inputs at once and expected
  // names the fault that must win.
  bool nonFiniteVertex, badFace, badOrigin;
  MeshFault expected;
};

// Each later fault is hidden by an earlier one, whatever the results asked
// for and the numbering.
TEST(MeshOperation, ChecksRunInOneOrder) {
  // The first row is the control with nothing broken. The others cover each fault alone and then
  // together with the later ones, so a swap of two checks changes at least one answer.
  const Broken table[] = {
      {false, false, false, MeshFault::none},
      {true, true, true, MeshFault::nonFiniteVertices},
      {true, false, false, MeshFault::nonFiniteVertices},
      {false, true, true, MeshFault::invalidFace},
      {false, true, false, MeshFault::invalidFace},
      {false, false, true, MeshFault::badOrigin},
  };
  for (const Broken &b : table)
    for (WantedResults wanted : kWanted)
      for (bool integers : {false, true}) {
        // Built anew for each combination, because the lines below damage its arrays in place.
        FaceLayouts l(makeCube());
        if (b.nonFiniteVertex) {
          // This is z of row 6, while the next line sets x of row 7. A scan going down the columns
          // meets row 7 first, yet the rows must be reported in ascending order, 6 and then 7.
          l.X[6 + 2 * l.nv] = kInf;
          l.X[7] = kNaN;
        }
        if (b.badFace) {
          // Row 4, corner 2: after a valid row 3 in the same group of four.
          l.oneBased[4 + 2 * l.N] = 9.0;
          // The cube has 8 vertices, so 8 is the first zero-based index past the end, just as 9 is
          // the first 1-based number past it.
          l.rows32[3 * 4 + 2] = 8;
        }
        // Only these two layouts receive the bad face above, so the others can't be used in this
        // test.
        const ConstFaceList F =
            integers ? rowMajorFaces(l.N, l.rows32.data()) : l.every()[0].F;
        // The flag before the point tells whether a point is given. It is set only for the bad
        // one, whose NaN sits in the middle coordinate, so the first coordinate alone doesn't
        // reveal it.
        const MeshRequest request = {l.Xv(),
                                     F,
                                     l.Dv(),
                                     b.badOrigin,
                                     {1.0, b.badOrigin ? kNaN : 2.0, 3.0},
                                     true,
                                     wanted};
        std::vector<unsigned char> scratch(meshScratchSize(request), 0xa5);
        const MeshPlan plan = planMeshMassProperties(request, scratch.data());
        SCOPED_TRACE(testing::Message()
                     << "broken " << b.nonFiniteVertex << b.badFace
                     << b.badOrigin << ", wanted " << static_cast<int>(wanted)
                     << ", integers " << integers);
        ASSERT_EQ(plan.fault, b.expected);
        if (b.expected == MeshFault::nonFiniteVertices) {
          EXPECT_EQ(plan.nonFinite.count, 2);
          EXPECT_EQ(plan.nonFinite.rows[0], 6);
          EXPECT_EQ(plan.nonFinite.rows[1], 7);
        }
        if (b.expected == MeshFault::invalidFace) {
          EXPECT_TRUE(plan.invalidFace.found);
          EXPECT_EQ(plan.invalidFace.row, 4);
          EXPECT_EQ(plan.invalidFace.corner, 2);
          // The offending value comes back in the caller's own numbering, with no shift between
          // 0-based and 1-based.
          EXPECT_EQ(plan.invalidFace.value, integers ? 8.0 : 9.0);
        }
      }
}

// The results of the operation are those of computeMeshMassProperties at
// the default reference point, and with D absent those of D = zeros; the
// scratch starts dirty.
TEST(MeshOperation, ComputesAtTheDefaultPointWithZeroDirections) {
  Random random(5);
  for (const Mesh &m :
       {randomTorus(7), support::renumbered(makeCube(), random)})
    for (bool withD : {false, true})
      for (Summation summation : kSummations)
        for (WantedResults wanted : kWanted) {
          // A fresh copy for each combination, since the vertex list is lengthened below.
          FaceLayouts l(m);
          // An unused far vertex moves the centre of all of X but not the
          // default point.
          l.X.insert(l.X.begin() + l.nv, 1e3);
          // Each insertion lands at the end of one column, and this index allows for the one
          // already made. With nv = 8 the new entries go to places 8, 17 and 26, giving three
          // columns of 9. The new vertex is last, so the existing face numbers still hold.
          l.X.insert(l.X.begin() + 2 * l.nv + 1, -1e3);
          l.X.push_back(0.5);
          ++l.nv;
          l.D.resize(3 * l.nv);
          // Raising nv moves the start of the second and third columns, so all of D is written
          // again instead of only its new entries.
          for (std::size_t j = 0; j < l.D.size(); ++j)
            l.D[j] = std::sin(3.0 * static_cast<double>(j));
          const std::vector<double> zeros(3 * l.nv, 0.0);
          const ConstColumnMatrix noD{0, 3, nullptr};
          for (const FaceLayouts::Named &source : l.every()) {
            // No point is given, so the zeros in the request are not the reference point. The
            // expected side gets its point from findMeshReferencePoint instead.
            const MeshRequest request = {
                l.Xv(), source.F, withD ? l.Dv() : noD, false, {0, 0, 0}, false,
                wanted, summation};
            std::vector<unsigned char> scratch(meshScratchSize(request), 0xa5);
            // Planning comes first, and the computation then takes both the plan and the same
            // scratch block, so nothing may disturb that block between the two calls.
            const MeshPlan plan =
                planMeshMassProperties(request, scratch.data());
            ASSERT_EQ(plan.fault, MeshFault::none);
            Outputs got(l.nv);
            computeMeshMassProperties(plan, got.views(), scratch.data());

            std::vector<std::uint64_t> used(usedRowsWordCount(l.nv) + 1);
            double O[3];
            const ConstColumnMatrix F{l.N, 3, l.oneBased.data()};
            findMeshReferencePoint(l.Xv(), F, O, used.data());
            Outputs want(l.nv);
            const ConstColumnMatrix D =
                withD ? l.Dv() : ConstColumnMatrix{l.nv, 3, zeros.data()};
            // The older entry point sums sequentially; the accurate sums are
            // those of the straightforward path.
            if (summation == Summation::sequential)
              computeMeshMassProperties(l.Xv(), F, D, O, want.views().props,
                                        want.views().grads,
                                        want.views().dirDerivs);
            else
              computeMeshWith(EvaluationPath::straightforward, l.Xv(),
                              columnMajorFaces(F), D, O, wanted, want.views(),
                              Summation::accurate);
            const std::string what =
                std::string(source.name) +
                (summation == Summation::accurate ? ", accurate" : "");
            expectSameBits(got.props, want.props, what + " props");
            // The older entry point fills all three outputs whatever was wanted, so outputs that
            // were not requested have no matching baseline and are left out of the comparison.
            if (wanted != WantedResults::props)
              expectSameBits(got.grads, want.grads, what + " grads");
            if (wanted == WantedResults::all)
              expectSameBits(got.dirDerivs, want.dirDerivs,
                             what + " dirDerivs");
          }
        }
}

// ---------------------------------------------------------------------------
// One definition of a vertex number, and every form of it.

struct NumberCase {
  double value;
  bool valid;
};

// Valid only where the value is 1 or nv: the entries beyond 32 bits and
// next to 2^31 and 2^52 are the traps of a conversion to int32.
std::vector<NumberCase> doubleCases(std::int32_t nv) {
  // Every 32-bit integer is exact as a double, and so is n + 0.5 at these sizes, so the cases
  // around nv are not blurred by rounding. The table needs nv below 2^31 - 1, because that value
  // is listed as invalid.
  const double n = nv;
  return {{-0.0, false},
          {0.0, false},
          {0.5, false},
          {1.0, true},
          {n, true},
          {n + 0.5, false},
          {n + 1.0, false},
          {0x1p31, false},
          {0x1p31 - 1.0, false},
          {0x1p32 + 1.0, false},
          {0x1p52 + 1.0, false},
          {0x1p53, false},
          {-1.0, false},
          {kNaN, false},
          {kInf, false},
          {-kInf, false},
          {0x1p-1074, false},
          {-0x1p-1074, false},
          {1.0 + 0x1p-52, false}};
}

// Rows of a group of four, of a pair, the end of a 512-row chunk and the
// tails after them.
const int kRows = 512 + 7;
// The 519 rows split into 512, then a group of four (512 to 515), a pair (516 and 517) and a
// single row (518). The positions take all four places of the first group and the edges of the
// later pieces.
const int kPositions[] = {0, 1, 2, 3, 5, 509, 510, 511, 512, 515, 516, 518};

TEST(VertexNumbers, EveryFormAgreesWithTheDefinitionOnDoubles) {
  for (std::int32_t nv : {5, static_cast<std::int32_t>(kMaxVertexCount)}) {
    // Every row of X is the one point: nv can be the largest count.
    const double point[3] = {1.0, 2.0, 3.0};
    // A row step of 0 makes every vertex read the same three doubles, so even the largest count
    // needs no more memory than one point.
    const ConstVertexList X(nv, point, 0, 1);
    for (const NumberCase &c : doubleCases(nv))
      for (int i : kPositions)
        for (int k = 0; k < 3; ++k) {
          SCOPED_TRACE(testing::Message()
                       << "nv " << nv << ", " << support::describeBits(c.value)
                       << " at row " << i << " corner " << k);
          // The definition is held to the table first. If these two disagree the test stops, since
          // comparing the other forms would then mean nothing.
          ASSERT_EQ(detail::isVertexNumber(c.value, nv), c.valid);
          // The filler 1.0 is valid for every nv used, so the planted value alone decides the
          // answer.
          std::vector<double> F(3 * kRows, 1.0);
          F[i + k * kRows] = c.value;
          const ConstColumnMatrix Fm{kRows, 3, F.data()};
          const InvalidVertexNumber bad = findInvalidVertexNumber(Fm, nv);
          EXPECT_EQ(bad.found, !c.valid);
          if (bad.found) {
            EXPECT_EQ(bad.row, i);
            EXPECT_EQ(bad.corner, k);
            // Compared by bits because NaN is unequal to itself and -0.0 equals 0.0; an ordinary
            // comparison would fail on the first and miss a lost sign on the second.
            EXPECT_TRUE(support::sameBits(bad.value, c.value));
          }
          const double O[3] = {0.0, 0.0, 0.0};
          for (EvaluationPath path : support::availablePaths()) {
            // Left unset on purpose of the check: only validNumbers is read, and the props are
            // never looked at.
            double props[10];
            EXPECT_EQ(computeScreenedMeshWith(path, X, columnMajorFaces(Fm), O,
                                              {10, 1, props}, false)
                          .validNumbers,
                      c.valid)
                << evaluationPathName(path);
          }
        }
  }
}

// Int must match the numbering passed beside it, because the face list receives only a pointer and
// the numbering to tell the width of its entries.
template <class Int>
void checkIntegerCases(const std::vector<std::pair<Int, bool>> &cases,
                       std::int32_t nv, FaceNumbering numbering) {
  const double point[3] = {1.0, 2.0, 3.0};
  const ConstVertexList X(nv, point, 0, 1);
  for (const auto &c : cases)
    for (int i : kPositions)
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "nv " << nv << ", " << c.first
                                        << " at row " << i << " corner " << k);
        ASSERT_EQ(detail::isVertexIndex(c.first, nv), c.second);
        // Index 0 is valid for every nv used, so again only the planted entry can make the list
        // invalid.
        std::vector<Int> F(3 * kRows, 0);
        F[3 * i + k] = c.first;
        const ConstFaceList faces = {kRows, numbering, F.data(), 3, 1};
        const double O[3] = {0.0, 0.0, 0.0};
        for (EvaluationPath path : support::availablePaths()) {
          double props[10];
          EXPECT_EQ(
              computeScreenedMeshWith(path, X, faces, O, {10, 1, props}, false)
                  .validNumbers,
              c.second)
              << evaluationPathName(path);
        }
        if (nv != 5)
          continue; // the plan scans every row of X
        for (WantedResults wanted : kWanted) {
          const MeshRequest request = {X,         faces, {0, 3, nullptr}, false,
                                       {0, 0, 0}, false, wanted};
          std::vector<unsigned char> scratch(meshScratchSize(request), 0xa5);
          const MeshPlan plan = planMeshMassProperties(request, scratch.data());
          EXPECT_EQ(plan.fault == MeshFault::invalidFace, !c.second);
          if (!c.second) {
            EXPECT_EQ(plan.invalidFace.row, i);
            EXPECT_EQ(plan.invalidFace.corner, k);
            // The plan reports the value as a double, so the expected side gets the same
            // conversion. INT64_MAX, for instance, rounds to 2^63 on both sides.
            EXPECT_EQ(plan.invalidFace.value, static_cast<double>(c.first));
          }
        }
      }
}

// Zero-based indices move the valid range: 0 is accepted and nv is refused, the opposite of the
// table for doubles.
TEST(VertexNumbers, EveryFormAgreesWithTheDefinitionOnIntegers) {
  for (std::int32_t nv : {5, static_cast<std::int32_t>(kMaxVertexCount)}) {
    checkIntegerCases<std::int32_t>({{-1, false},
                                     {0, true},
                                     {nv - 1, true},
                                     {nv, false},
                                     {INT32_MIN, false},
                                     {INT32_MAX, false}},
                                    nv, FaceNumbering::zeroBasedInt32);
    // 2^32 + 1 and -2^32 + 2 are 1 and 2 in their low 32 bits.
    checkIntegerCases<std::int64_t>({{-1, false},
                                     {0, true},
                                     {nv - 1, true},
                                     {nv, false},
                                     {(std::int64_t{1} << 32) + 1, false},
                                     {-(std::int64_t{1} << 32) + 2, false},
                                     {INT64_MIN, false},
                                     {INT64_MAX, false}},
                                    nv, FaceNumbering::zeroBasedInt64);
  }
}

} // namespace
} // namespace test
} // namespace solidprops
