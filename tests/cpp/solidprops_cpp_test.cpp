// The C++ front end: its results are the checked mesh operation's bits,
// whatever the face type and form of the call; every refusal throws
// MeshError with its message; open surfaces come with the closure report.
#include "solidprops/solidprops.hpp"
#include "tests/support/bits.h"
#include "tests/support/meshes.h"
#include "tests/support/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace solidprops {
namespace {

using support::Mesh;

std::vector<Point> pointsOf(const Mesh &m) { return m.verts; }

// Mesh faces number vertices from 1 and the front end's from 0, so each corner drops by one: (1,
// 4, 2) becomes {0, 3, 1}. Face is Face32 or Face64, which lets one mesh exercise both index
// widths.
template <class Face> std::vector<Face> facesOf(const Mesh &m) {
  std::vector<Face> faces;
  for (const support::Face &f : m.faces)
    faces.push_back({f[0] - 1, f[1] - 1, f[2] - 1});
  return faces;
}

// Row-major, d[3v + c]. A value depends on v and c alone, not on the mesh, so the list for a small
// mesh is a prefix of the list for a larger one and one array can serve many meshes. Vertex 8,
// axis 2 gives 0.25 * 1 - 1 + 0.125 = -0.625. The terms are multiples of 1/8, hence exact, and the
// 0.125 keeps every value away from zero.
std::vector<double> directionsOf(const Mesh &m) {
  std::vector<double> d;
  for (int v = 0; v < m.V(); ++v)
    for (int c = 0; c < 3; ++c)
      d.push_back(0.25 * (v % 7) - 0.5 * c + 0.125);
  return d;
}

/// The core's operation called directly, on the extension's layout
/// (column-major vertices, 1-based double faces, column-major directions),
/// results in the core's column-major 10 x k matrices.
struct CoreResults {
  std::vector<double> props, grads, dirDerivs;
  bool balancedEdges;
};

// Gives the expected bits for a front-end call with the same mesh and options. Only whether
// options.directions is null matters here: the values come from directionsOf(m), so a caller must
// pass the front end directions built by the same formula or the two sides differ.
CoreResults callCore(const Mesh &m, const MeshOptions &options) {
  const int nv = m.V(), N = m.N();
  std::vector<double> X(3 * static_cast<std::size_t>(nv)),
      F(3 * static_cast<std::size_t>(N)), D(X.size());
  const std::vector<double> d = directionsOf(m);
  for (int v = 0; v < nv; ++v)
    for (int c = 0; c < 3; ++c) {
      // Row-major points become column-major: with 8 vertices, the y of vertex 2 goes to X[2 + 1 *
      // 8] = X[10]. The directions move the same way.
      X[v + c * nv] = m.verts[v][c];
      D[v + c * nv] = d[3 * v + c];
    }
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 3; ++k)
      F[i + k * N] = m.faces[i][k];
  // Directions matter only when directional derivatives are asked for. Otherwise the request
  // carries a matrix of 0 rows, which stands for no directions.
  const bool withD =
      options.directions != nullptr && options.results == WantedResults::all;
  MeshRequest request = {ConstColumnMatrix{nv, 3, X.data()},
                         columnMajorFaces({N, 3, F.data()}),
                         {withD ? nv : 0, 3, D.data()},
                         options.origin.has_value(),
                         {0, 0, 0},
                         options.checkClosure,
                         options.results,
                         options.summation};
  // Without a given origin the zeros stay in place, and the has_value() flag in the request tells
  // the core not to take them as a chosen frame.
  if (options.origin)
    for (int c = 0; c < 3; ++c)
      request.origin[c] = (*options.origin)[c];
  // The size is taken in bytes: dividing by 8 and adding 1 covers any remainder, so 20 bytes give
  // 3 words, and the buffer has at least one word even for a size of 0. The same buffer goes to
  // the plan and to the computation, so it must outlive both calls.
  std::vector<std::uint64_t> scratch(meshScratchSize(request) / 8 + 1);
  const MeshPlan plan = planMeshMassProperties(request, scratch.data());
  EXPECT_EQ(plan.fault, MeshFault::none);
  // The count selects the outputs: from 2 up the gradients (10 x 3V, 30 values per vertex), at 3
  // also the directional derivatives (10 x V). An unwanted result gets an empty vector here and a
  // matrix of 0 columns in the call below.
  const int count = wantedResultCount(options.results);
  CoreResults out{
      std::vector<double>(10), std::vector<double>(count >= 2 ? 30 * nv : 0),
      std::vector<double>(count == 3 ? 10 * nv : 0), plan.balancedEdges};
  computeMeshMassProperties(plan,
                            {{10, 1, out.props.data()},
                             {10, count >= 2 ? 3 * nv : 0, out.grads.data()},
                             {10, count == 3 ? nv : 0, out.dirDerivs.data()}},
                            scratch.data());
  return out;
}

std::vector<double> propsOf(const MeshResult &r) {
  return {r.props.begin(), r.props.end()};
}

// Compares bits rather than values, so a different order of summation or a different frame shows
// up even when the results agree to many digits. A closure report must be there exactly when the
// core found the edges unbalanced.
void expectCoreBits(const MeshResult &r, const CoreResults &core) {
  EXPECT_TRUE(support::sameBits(propsOf(r), core.props));
  EXPECT_TRUE(support::sameBits(r.grads, core.grads));
  EXPECT_TRUE(support::sameBits(r.dirDerivs, core.dirDerivs));
  EXPECT_EQ(r.closure.has_value(), !core.balancedEdges);
}

struct BitsCase {
  const char *name;
  Mesh mesh;
  MeshOptions options;
};

// The options keep the raw pointer directions.data(), so the vector passed in must stay alive and
// must not be resized while the cases are in use.
std::vector<BitsCase> bitsCases(const std::vector<double> &directions) {
  support::Random random(7);
  // With coordinates near 1e4 rounding depends visibly on the frame, so a front end that took
  // moments about another point than the core would differ in the last bits.
  const Mesh torus =
      support::shifted(support::makeTorus(24, 12, 3, 1), {1e4, -2e3, 5e2});
  // "all" is left at the defaults, which ask for all three results with no directions and no given
  // origin.
  MeshOptions all, withD, sequentialAtZero, propsOnly, twoResults, noCheck;
  withD.directions = directions.data();
  sequentialAtZero.origin = Point{0, 0, 0};
  sequentialAtZero.summation = Summation::sequential;
  sequentialAtZero.directions = directions.data();
  propsOnly.results = WantedResults::props;
  twoResults.results = WantedResults::propsAndGradients;
  twoResults.origin = Point{0.5, -1, 2};
  noCheck.checkClosure = false;
  Mesh open = support::makeCube();
  // Dropping one triangle leaves a hole of three edges, each used by one face only.
  open.faces.pop_back();
  return {
      {"torus far out, default frame", torus, all},
      {"torus, row-major directions", torus, withD},
      {"torus, frame at 0, sequential", torus, sequentialAtZero},
      {"torus, props alone", torus, propsOnly},
      {"torus, two results, given origin", torus, twoResults},
      {"renumbered jittered torus",
       support::renumbered(
           support::jittered(support::makeTorus(16, 8, 2, 0.5), 1e-3, random),
           random),
       withD},
      {"open cube", open, withD},
      {"open cube, props alone", open, propsOnly},
      {"open cube, no closure check", open, noCheck},
  };
}

// Each case goes through three forms of the call: point and face lists with 32-bit indices, the
// same with 64-bit indices, and bare pointers with counts. All must match a single core result.
TEST(CppFrontEnd, ResultsAreTheCoreOperationsBits) {
  // Directions long enough for every case's mesh.
  std::vector<double> directions =
      directionsOf(support::makeTorus(24, 12, 3, 1));
  for (const BitsCase &c : bitsCases(directions)) {
    SCOPED_TRACE(c.name);
    // The front end gets a bare pointer with no length and needs three values per vertex, so a
    // mesh larger than the array would be read past its end.
    ASSERT_LE(3 * static_cast<std::size_t>(c.mesh.V()), directions.size());
    const CoreResults core = callCore(c.mesh, c.options);
    const std::vector<Point> points = pointsOf(c.mesh);
    const auto faces32 = facesOf<Face32>(c.mesh);
    const auto faces64 = facesOf<Face64>(c.mesh);
    expectCoreBits(measureMesh(points, faces32, c.options), core);
    expectCoreBits(measureMesh(points, faces64, c.options), core);
    // The pointer form sees the lists as flat runs of numbers, three per point or face. Taking
    // element 0 needs non-empty lists, which holds for every case above.
    expectCoreBits(measureMesh(points[0].data(), points.size(),
                               faces64[0].data(), faces64.size(), c.options),
                   core);
  }
}

TEST(CppFrontEnd, CubeGivesItsExactValuesAndAccessorsPickTheCoreElement) {
  const Mesh cube = support::makeCube();
  const MeshResult r = measureMesh(pointsOf(cube), facesOf<Face32>(cube));
  // For unit density the volume is 1 and the centre 0.5 on each axis. The 1/6 is (1 + 1) / 12, the
  // moment of inertia about the centre of mass; about the corner at 0 it would be 2/3. The
  // products of inertia vanish by symmetry.
  const double exact[10] = {1,       0.5,     0.5, 0.5, 1.0 / 6,
                            1.0 / 6, 1.0 / 6, 0,   0,   0};
  for (int q = 0; q < 10; ++q)
    EXPECT_EQ(r.props[q], exact[q]) << q;
  // Eight vertices give 10 * 3 * 8 = 240 gradient elements and 10 * 8 = 80 directional
  // derivatives, the latter present although no directions were passed.
  ASSERT_EQ(r.grads.size(), 240u);
  ASSERT_EQ(r.dirDerivs.size(), 80u);
  EXPECT_FALSE(r.closure.has_value());
  // Element (q, 3v + c) of the core's 10 x 3V matrix, and (q, v) of 10 x V.
  EXPECT_EQ(r.grad(1, 7, 0), r.grads[1 + 10 * 21]);
  // Vertex 2, axis 2 is column 3 * 2 + 2 = 8, so quantity 9 sits at flat index 89.
  EXPECT_EQ(r.grad(9, 2, 2), r.grads[9 + 10 * 8]);
  EXPECT_EQ(r.dirDeriv(4, 5), r.dirDerivs[4 + 10 * 5]);
  // With zero directions every directional derivative is +0.
  for (double x : r.dirDerivs)
    EXPECT_TRUE(support::isPlusZero(x));
  // The whole volume gradient sums to 0 over a closed surface, per axis.
  for (int c = 0; c < 3; ++c) {
    // Moving all vertices by the same step leaves the volume unchanged, which is why the terms
    // along an axis must cancel. The comparison allows no tolerance.
    double sum = 0;
    for (std::size_t v = 0; v < 8; ++v)
      sum += r.grad(0, v, c);
    EXPECT_EQ(sum, 0.0) << c;
  }
}

// No expected numbers are spelled out: whatever the core yields for zero vertices and zero faces
// is what the front end must return, with gradients of 10 x 0 elements.
TEST(CppFrontEnd, EmptyMeshGivesTheCoreBits) {
  const MeshResult r = measureMesh(std::vector<Point>{}, std::vector<Face32>{});
  const CoreResults core = callCore(Mesh{}, MeshOptions{});
  expectCoreBits(r, core);
  EXPECT_TRUE(r.grads.empty());
}

// Indices in faces and in the messages count from 0. Face64 is used so that a case can hold an
// index no 32-bit face could.
struct FaultCase {
  const char *name;
  std::vector<Point> points;
  std::vector<Face64> faces;
  MeshOptions options;
  MeshErrorCode code;
  const char *message;
};

TEST(CppFrontEnd, EveryFaultThrowsWithItsMessage) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Point> cube = pointsOf(support::makeCube());
  const std::vector<Face64> faces = facesOf<Face64>(support::makeCube());
  std::vector<Point> oneBad = cube, sevenBad = cube;
  oneBad[3][1] = nan;
  // Spoils vertices 1 to 7 and leaves vertex 0 finite, rotating the axis and alternating the sign:
  // vertex 5 gets +Inf in z, vertex 4 gets -Inf in y. Seven bad vertices are more than the five
  // the message lists, so its shortened form is used.
  for (int v = 1; v < 8; ++v)
    sevenBad[v][v % 3] = v % 2 ? inf : -inf;
  std::vector<Face64> past = faces, negative = faces, huge = faces;
  // The cube has vertices 0 to 7, so 8 is the smallest index out of range.
  past[4][2] = 8;
  negative[0][1] = -1;
  // Cut to 32 bits, 2^60 would become 0, a valid vertex, so the range check has to see the full
  // 64-bit value.
  huge[11][0] = std::int64_t{1} << 60;
  MeshOptions nanOrigin, infOrigin;
  nanOrigin.origin = Point{0, nan, 0};
  infOrigin.origin = Point{1.5, 0, -inf};
  // Two cases carry two faults at once and so pin the order of the checks: a bad vertex is
  // reported before a bad face, and a bad face before a bad origin.
  const std::vector<FaultCase> cases = {
      {"one non-finite vertex",
       oneBad,
       faces,
       {},
       MeshErrorCode::nonFiniteVertex,
       "Vertex 3 is not finite: vertices[3] holds Inf or NaN."},
      {"seven non-finite vertices",
       sevenBad,
       faces,
       {},
       MeshErrorCode::nonFiniteVertex,
       "Vertices 1, 2, 3, 4, 5, ... (7 in all) are not finite: their rows of "
       "vertices hold Inf or NaN."},
      {"non-finite vertex before a bad face",
       oneBad,
       past,
       {},
       MeshErrorCode::nonFiniteVertex,
       "Vertex 3 is not finite: vertices[3] holds Inf or NaN."},
      {"index past the last vertex",
       cube,
       past,
       {},
       MeshErrorCode::faceIndex,
       "faces[4, 2] is 8; vertex indices run from 0 to 7 (the rows of "
       "vertices)."},
      {"negative index",
       cube,
       negative,
       {},
       MeshErrorCode::faceIndex,
       "faces[0, 1] is -1; vertex indices run from 0 to 7 (the rows of "
       "vertices)."},
      {"int64 index beyond 2^53, shown exactly",
       cube,
       huge,
       {},
       MeshErrorCode::faceIndex,
       "faces[11, 0] is 1152921504606846976; vertex indices run from 0 to 7 "
       "(the rows of vertices)."},
      {"faces but no vertices",
       {},
       faces,
       {},
       MeshErrorCode::faceIndex,
       "faces[0, 0] is 0, but vertices has no rows, so there is no vertex "
       "for faces to name."},
      {"bad face before a bad origin", cube, past, nanOrigin,
       MeshErrorCode::faceIndex,
       "faces[4, 2] is 8; vertex indices run from 0 to 7 (the rows of "
       "vertices)."},
      {"NaN origin", cube, faces, nanOrigin, MeshErrorCode::badOrigin,
       "origin must be a finite real point (x, y, z); it is (0, nan, 0)."},
      {"infinite origin", cube, faces, infOrigin, MeshErrorCode::badOrigin,
       "origin must be a finite real point (x, y, z); it is (1.5, 0, -inf)."},
  };
  for (const FaultCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Runs every fault with the smallest and the largest set of results, since a refusal must not
    // depend on what was asked for.
    for (WantedResults wanted : {WantedResults::props, WantedResults::all}) {
      MeshOptions options = c.options;
      options.results = wanted;
      try {
        measureMesh(c.points, c.faces, options);
        // Reached only when nothing was thrown; without it a missing refusal would pass unnoticed.
        ADD_FAILURE() << "no error";
      } catch (const MeshError &e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

TEST(CppFrontEnd, FaultsSayWhereAndCountsAreCheckedBeforeAnyRead) {
  const std::vector<Point> cube = pointsOf(support::makeCube());
  std::vector<Face32> faces = facesOf<Face32>(support::makeCube());
  faces[6][1] = 12;
  try {
    measureMesh(cube, faces);
    ADD_FAILURE() << "no error";
  } catch (const MeshError &e) {
    EXPECT_EQ(e.face, 6);
    EXPECT_EQ(e.corner, 1);
    EXPECT_STREQ(e.what(), "faces[6, 1] is 12; vertex indices run from 0 to "
                           "7 (the rows of vertices).");
  }
  std::vector<Point> bad = cube;
  // Two bad vertices in different columns: the error must name both by 0-based index, in ascending
  // order.
  bad[2][0] = bad[6][2] = std::numeric_limits<double>::infinity();
  try {
    measureMesh(bad, facesOf<Face32>(support::makeCube()));
    ADD_FAILURE() << "no error";
  } catch (const MeshError &e) {
    EXPECT_EQ(e.vertices, (std::vector<std::int32_t>{2, 6}));
    EXPECT_EQ(e.vertexCount, 2);
  }
  // Counts beyond the core's limits are refused from the counts alone: the
  // pointers hold one point and one face.
  const double point[3] = {0, 0, 0};
  const std::int32_t face[3] = {0, 0, 0};
  // Each count is the first one beyond its limit. 30 * 71582788 = 2147483640 is still below 2^31,
  // while 30 * 71582789 = 2147483670 is not; 2147483648 is 2^31 itself. The last case breaks both
  // limits and expects the face count to be reported.
  const struct {
    std::size_t points, faces;
    MeshErrorCode code;
    const char *message;
  } counts[] = {
      {1, 2147483648u, MeshErrorCode::tooManyFaces,
       "faces has 2147483648 rows; at most 2147483647 triangles are "
       "supported."},
      {71582789, 1, MeshErrorCode::tooManyVertices,
       "vertices has 71582789 rows; at most 71582788 vertices are supported, "
       "so that grads (10 x 3V) has fewer than 2^31 elements."},
      {71582789, 2147483648u, MeshErrorCode::tooManyFaces,
       "faces has 2147483648 rows; at most 2147483647 triangles are "
       "supported."},
  };
  for (const auto &c : counts) {
    try {
      measureMesh(point, c.points, face, c.faces);
      ADD_FAILURE() << "no error";
    } catch (const MeshError &e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(CppFrontEnd, OpenSurfaceComesWithItsClosureReport) {
  // The unit cube (vertex 1 + x + 2y + 4z at (x, y, z)) without its face
  // x = 1, the last two triangles: a square hole whose edges run 4 -> 2,
  // 8 -> 4, 6 -> 8 and 2 -> 6 in the faces left, the first of them in face
  // 1 (1-based: 1, 4, 2) at its second corner: 0-based 3 -> 1.
  Mesh open = support::makeCube();
  // Written out in full because the expected face and corner numbers depend on this order;
  // makeCube supplies only the vertices.
  open.faces = {{1, 3, 4}, {1, 4, 2}, {5, 6, 8}, {5, 8, 7}, {1, 2, 6},
                {1, 6, 5}, {3, 7, 8}, {3, 8, 4}, {1, 5, 7}, {1, 7, 3}};
  const MeshResult r = measureMesh(pointsOf(open), facesOf<Face32>(open));
  // An assertion that stops the test, because the next line dereferences the optional.
  ASSERT_TRUE(r.closure.has_value());
  const ClosureReport &c = *r.closure;
  EXPECT_EQ(c.boundaryEdges, 4);
  EXPECT_EQ(c.overSharedEdges, 0);
  EXPECT_EQ(c.sameWoundPairs, 0);
  EXPECT_EQ(c.degenerateFaces, 0);
  EXPECT_EQ(c.firstBoundaryEdge.face, 1);
  EXPECT_EQ(c.firstBoundaryEdge.corner, 1);
  EXPECT_EQ(c.firstBoundaryEdge.from, 3);
  EXPECT_EQ(c.firstBoundaryEdge.to, 1);
  // A kind of defect that does not occur leaves its "first" entry at -1, which cannot be mistaken
  // for face or vertex 0.
  EXPECT_EQ(c.firstOverSharedEdge.face, -1);
  EXPECT_EQ(c.firstOverSharedEdge.from, -1);
  EXPECT_EQ(c.firstDegenerateFace, -1);
  EXPECT_EQ(describeClosure(c),
            "The surface is not closed: 4 boundary edges, 0 edges shared by "
            "more than two faces, 0 pairs of faces wound the same way; the "
            "first boundary edge is 3 -> 1 in face 1. Its results depend on "
            "the frame; checkClosure = false skips this check.");

  // A reversed face and a repeated corner: a same-wound pair on each of
  // its edges, and one degenerate face.
  Mesh twisted = support::makeCube();
  // Swapping two corners reverses face 0. Its three edges still belong to two faces each, so no
  // boundary appears, but each now runs the same way as in the neighbour: three same-wound pairs.
  std::swap(twisted.faces[0][1], twisted.faces[0][2]);
  // Appended after the cube's 12 triangles, so its 0-based number is 12. It must not raise the
  // boundary or same-wound counts expected below.
  twisted.faces.push_back({1, 1, 2});
  const MeshResult t = measureMesh(pointsOf(twisted), facesOf<Face64>(twisted));
  ASSERT_TRUE(t.closure.has_value());
  EXPECT_EQ(t.closure->boundaryEdges, 0);
  EXPECT_EQ(t.closure->sameWoundPairs, 3);
  EXPECT_EQ(t.closure->firstSameWoundPair.face, 0);
  EXPECT_EQ(t.closure->degenerateFaces, 1);
  EXPECT_EQ(t.closure->firstDegenerateFace, 12);
}

TEST(CppFrontEnd, MeshFileGivesTheBitsOfItsVertexAndFaceLists) {
  const Mesh torus =
      support::shifted(support::makeTorus(12, 8, 3, 1), {100.25, -3, 0.5});
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("solidprops_cpp_test_" + std::to_string(::getpid()) + ".obj");
  {
    // The enclosing block ends the stream's life, so the file is flushed and closed before it is
    // read.
    std::ofstream obj(path);
    char line[96];
    for (const Point &p : torus.verts) {
      // 17 significant digits bring a double back to the same bits, which the bit comparison below
      // relies on. A number takes at most 24 characters, so a line needs no more than 78 with its
      // terminator and fits the buffer.
      std::snprintf(line, sizeof line, "v %.17g %.17g %.17g\n", p[0], p[1],
                    p[2]);
      obj << line;
    }
    // OBJ counts vertices from 1, as the mesh does, so the numbers go out unshifted.
    for (const support::Face &f : torus.faces)
      obj << "f " << f[0] << ' ' << f[1] << ' ' << f[2] << '\n';
  }
  MeshOptions options;
  options.summation = Summation::sequential;
  const MeshResult fromFile = measureMeshFile(path.string(), options);
  const MeshResult fromLists =
      measureMesh(pointsOf(torus), facesOf<Face32>(torus), options);
  EXPECT_TRUE(support::sameBits(propsOf(fromFile), propsOf(fromLists)));
  EXPECT_TRUE(support::sameBits(fromFile.grads, fromLists.grads));
  mesh_files::ReadOptions inMillimetres;
  // Lengths shrink by 1e-3 and the volume by its cube, 1e-9. Scaling rounds the coordinates, and
  // this call uses the default summation, so the volume is compared within a relative 1e-12 and
  // not by bits.
  inMillimetres.scale = 1e-3;
  const MeshResult scaled = measureMeshFile(path.string(), {}, inMillimetres);
  EXPECT_NEAR(scaled.props[0], fromLists.props[0] * 1e-9,
              1e-12 * fromLists.props[0] * 1e-9);
  // The removal also sets up the next check, which opens the same path and must find nothing
  // there.
  std::filesystem::remove(path);

  try {
    measureMeshFile(path.string());
    ADD_FAILURE() << "no error";
  } catch (const MeshError &e) {
    EXPECT_EQ(e.code(), MeshErrorCode::meshFile);
    EXPECT_EQ(e.readStatus, mesh_files::ReadStatus::CannotOpen);
    // Only the presence of the path is required, not the whole wording of the message.
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos)
        << e.what();
  }
}

} // namespace
} // namespace solidprops
