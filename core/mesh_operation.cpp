// The checked mesh operation: the order of the checks, the plan of the
// passes over F and the reference point of the frame, each in one place.
// The older mesh entry points of mass_properties.h and front_end_hooks.h are
// thin forms of what is here.
#include "core/mesh_operation.h"
#include "core/face_sources.h"
#include "core/front_end_hooks.h"
#include "core/mass_properties.h"
#include "core/pipeline.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace solidprops {
namespace {

using detail::withFaces;

constexpr InvalidVertexNumber kNoInvalidFace = {false, -1, -1, 0.0};

constexpr double kInf = std::numeric_limits<double>::infinity();

// The point of the edge products is drawn only when they are wanted: a draw
// is a call into the system.
detail::FaceScreen emptyScreen(bool testEdges) {
  return {testEdges,
          testEdges ? detail::EdgeBalance::atRandomPoint()
                    : detail::EdgeBalance{},
          false,
          {kInf, kInf, kInf},
          {-kInf, -kInf, -kInf}};
}

// The quick closure verdict of a screen that has seen every face.
bool edgesBalanced(const detail::FaceScreen &screen) {
  return screen.edges.isBalanced();
}

// hasBalancedEdges over checked entries of any numbering: each face goes to
// the screen's edge test as its 0-based rows.
bool hasBalancedFaceEdges(const ConstFaceList &F) {
  detail::FaceScreen screen = emptyScreen(true);
  withFaces(F, [&](const auto &faces) {
    for (std::ptrdiff_t i = 0; i < faces.rows(); ++i)
      screen.addFace(faces.row(i, 0), faces.row(i, 1), faces.row(i, 2));
  });
  return edgesBalanced(screen);
}

// The default reference point: the centre (lo + hi) / 2 of the bounding box
// of the rows of X that F uses, (0, 0, 0) when F has no rows; used is
// scratch of usedRowsWordCount(nv) words. Between equal values -0 and +0 the
// box keeps the one of the lowest row.
void findReferencePoint(const ConstVertexList &X, const ConstFaceList &F,
                        double O[3], std::uint64_t *used) {
  // Marking the used rows and then scanning X in order reads each
  // coordinate once, where reading through F would read it once per corner
  // and out of order.
  const std::size_t words =
      usedRowsWordCount(static_cast<std::int32_t>(X.rows));
  for (std::size_t w = 0; w < words; ++w)
    used[w] = 0;
  withFaces(F, [&](const auto &faces) {
    for (std::ptrdiff_t i = 0; i < faces.rows(); ++i)
      for (std::ptrdiff_t k = 0; k < 3; ++k) {
        const std::ptrdiff_t r = faces.row(i, k);
        used[r >> 6] |= std::uint64_t{1} << (r & 63);
      }
  });
  const std::ptrdiff_t nv = X.rows;
  for (std::ptrdiff_t c = 0; c < 3; ++c) {
    const double *x = X.data + c * X.columnStep;
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (std::ptrdiff_t v = 0; v < nv; ++v) {
      if (!(used[v >> 6] >> (v & 63) & 1))
        continue;
      const double p = x[v * X.rowStep];
      lo = !any || p < lo ? p : lo;
      hi = !any || p > hi ? p : hi;
      any = true;
    }
    O[c] = any ? (lo + hi) / 2.0 : 0.0;
  }
}

// The reference point from a screen's box: true with O set, or false, O
// untouched, when a column's extremes are both zeros, whose signs only
// findReferencePoint knows.
bool findBoxReferencePoint(const double lo[3], const double hi[3],
                           double O[3]) {
  double centre[3];
  for (int c = 0; c < 3; ++c) {
    if (lo[c] > hi[c]) {
      // No rows: no box.
      centre[c] = 0.0;
      continue;
    }
    // (lo + hi) / 2 is the same for either zero as one extreme, unless both
    // are zeros.
    if (lo[c] == 0.0 && hi[c] == 0.0)
      return false;
    centre[c] = (lo[c] + hi[c]) / 2.0;
  }
  for (int c = 0; c < 3; ++c)
    O[c] = centre[c];
  return true;
}

detail::Outputs propsOutput(const ColumnMatrix &props) {
  return {WantedResults::props, {0, 3, nullptr}, props, {}, {}};
}

} // namespace

// The props of X and unchecked F at O, with the screen's findings.
FaceListScreen
detail::runScreenedMeshProps(const detail::PathPasses &path,
                             const ConstVertexList &X, const ConstFaceList &F,
                             const double O[3], const ColumnMatrix &props,
                             bool testEdges, Summation summation) {
  detail::FaceScreen screen = emptyScreen(testEdges);
  detail::MeshRun run = {
      X, F, {O[0], O[1], O[2]}, propsOutput(props), nullptr, summation};
  if (X.rows == 0) {
    // Without a row to read, a face can only name a row that is not there;
    // no faces give the props of nothing.
    screen.invalid = F.rows != 0;
    if (!screen.invalid)
      path.runMesh(run);
  } else {
    run.screen = &screen;
    path.runMesh(run);
  }
  return {!screen.invalid,
          edgesBalanced(screen),
          {screen.lo[0], screen.lo[1], screen.lo[2]},
          {screen.hi[0], screen.hi[1], screen.hi[2]}};
}

namespace {

// The props alone of X and unchecked F: at the given point O (givenPoint),
// or at the default reference point with O holding, on entry, the centre of
// all of X. Reads F once where the default point is that centre, as for
// every mesh whose vertices are all used, twice otherwise. On return O is
// the point used.
FaceListScreen uncheckedProps(const ConstVertexList &X, const ConstFaceList &F,
                              bool givenPoint, double O[3],
                              const ColumnMatrix &props, bool testEdges,
                              std::uint64_t *used, Summation summation) {
  const detail::PathPasses &path = detail::dispatchedPasses();
  const FaceListScreen screen =
      detail::runScreenedMeshProps(path, X, F, O, props, testEdges, summation);
  if (!screen.validNumbers || givenPoint)
    return screen;
  double point[3];
  if (!findBoxReferencePoint(screen.lo, screen.hi, point))
    findReferencePoint(X, F, point, used);
  // The bits of a shift depend on the point's, signed zeros included.
  if (std::memcmp(point, O, sizeof point) != 0) {
    std::memcpy(O, point, sizeof point);
    path.runMesh(
        {X, F, {O[0], O[1], O[2]}, propsOutput(props), nullptr, summation});
  }
  return screen;
}

std::size_t usedRowsBytes(std::int32_t nv) {
  return (usedRowsWordCount(nv) + 1) * sizeof(std::uint64_t);
}

std::size_t zeroDirectionsBytes(const MeshRequest &request) {
  const bool zeros =
      request.wanted == WantedResults::all && request.directions.rows == 0;
  return zeros ? 3 * static_cast<std::size_t>(request.vertices.rows) *
                     sizeof(double)
               : 0;
}

} // namespace

std::size_t meshScratchSize(const MeshRequest &request) {
  // The plan's used rows and the zero directions of the computation are
  // never live at once.
  const std::size_t used = usedRowsBytes(request.vertices.rows);
  const std::size_t zeros = zeroDirectionsBytes(request);
  return used > zeros ? used : zeros;
}

MeshPlan planMeshMassProperties(const MeshRequest &request, void *scratch) {
  MeshPlan plan = {
      MeshFault::none, {0, {-1, -1, -1, -1, -1}}, kNoInvalidFace, true,
      request,         {0.0, 0.0, 0.0},           false,          {}};
  const ConstVertexList &X = request.vertices;
  const ConstFaceList &F = request.faces;
  const std::int32_t nv = X.rows;
  auto *used = static_cast<std::uint64_t *>(scratch);

  // The order of the checks, whatever the results asked for: (1) every
  // vertex, used or not, is finite (a NaN in an unused row is as much a
  // broken mesh as one in a used row); (2) every face entry names a vertex;
  // (3) a given origin is finite. The face check of (2) runs on its own
  // where a later pass cannot carry it.
  const VertexListScan scan = scanVertexList(X);
  if (scan.nonFinite.count != 0) {
    plan.fault = MeshFault::nonFiniteVertices;
    plan.nonFinite = scan.nonFinite;
    return plan;
  }
  const auto failOnFaces = [&] {
    plan.invalidFace = findInvalidFace(F, nv);
    if (plan.invalidFace.found)
      plan.fault = MeshFault::invalidFace;
    return plan.invalidFace.found;
  };
  double *O = plan.referencePoint;
  for (int c = 0; c < 3; ++c)
    O[c] = request.hasOrigin ? request.origin[c] : scan.centre[c];
  if (request.hasOrigin &&
      !(std::isfinite(O[0]) && std::isfinite(O[1]) && std::isfinite(O[2]))) {
    if (!failOnFaces())
      plan.fault = MeshFault::badOrigin;
    return plan;
  }

  if (request.wanted == WantedResults::props) {
    // The props alone: the face checks, the box of the used rows and the
    // quick closure test ride on the one pass that reads F.
    const FaceListScreen screen = uncheckedProps(
        X, F, request.hasOrigin, O, {kQuantityCount, 1, plan.props},
        request.checkClosure, used, request.summation);
    if (!screen.validNumbers) {
      failOnFaces();
      return plan;
    }
    plan.propsDone = true;
    plan.balancedEdges = screen.balancedEdges;
    return plan;
  }
  if (failOnFaces())
    return plan;
  if (!request.hasOrigin)
    findReferencePoint(X, F, O, used);
  plan.balancedEdges = !request.checkClosure || hasBalancedFaceEdges(F);
  return plan;
}

void computeMeshMassProperties(const MeshPlan &plan, const MeshResults &out,
                               void *scratch) {
  const MeshRequest &request = plan.request;
  if (plan.propsDone) {
    std::memcpy(out.props.data, plan.props, sizeof plan.props);
    return;
  }
  // Without directions dirDerivs is the derivative along zero vectors, as
  // if D were zeros(nv, 3).
  ConstColumnMatrix D = request.directions;
  if (const std::size_t bytes = zeroDirectionsBytes(request); bytes != 0) {
    std::memset(scratch, 0, bytes);
    D = {request.vertices.rows, 3, static_cast<const double *>(scratch)};
  }
  const double *O = plan.referencePoint;
  detail::dispatchedPasses().runMesh(
      {request.vertices,
       request.faces,
       {O[0], O[1], O[2]},
       {request.wanted, D, out.props, out.grads, out.dirDerivs},
       nullptr,
       request.summation});
}

// The extension's doubles take the chunked vector check of
// input_checks.cpp; its answers are those of the loop.
InvalidVertexNumber findInvalidFace(const ConstFaceList &F, std::int32_t nv) {
  if (F.numbering == FaceNumbering::oneBasedDouble)
    return findInvalidVertexNumber(
        {F.rows, 3, static_cast<const double *>(F.data)}, nv);
  return withFaces(F, [&](const auto &faces) {
    for (std::ptrdiff_t i = 0; i < faces.rows(); ++i)
      for (std::int32_t k = 0; k < 3; ++k)
        if (!faces.isVertex(i, k, nv))
          return InvalidVertexNumber{true, static_cast<std::int32_t>(i), k,
                                     faces.value(i, k)};
    return kNoInvalidFace;
  });
}

// The older entry points, sequential by default: the earlier mesh form's
// bits.

std::size_t usedRowsWordCount(std::int32_t nv) {
  return (static_cast<std::size_t>(nv) + 63) / 64;
}

void findMeshReferencePoint(const ConstVertexList &X,
                            const ConstColumnMatrix &F, double O[3],
                            std::uint64_t *used) {
  findReferencePoint(X, columnMajorFaces(F), O, used);
}

bool findScreenedReferencePoint(const FaceListScreen &screen, double O[3]) {
  return findBoxReferencePoint(screen.lo, screen.hi, O);
}

FaceListScreen computeScreenedMeshMassPropertiesOnly(const ConstVertexList &X,
                                                     const ConstColumnMatrix &F,
                                                     const double O[3],
                                                     const ColumnMatrix &props,
                                                     bool testEdges) {
  return detail::runScreenedMeshProps(detail::dispatchedPasses(), X,
                                      columnMajorFaces(F), O, props, testEdges,
                                      Summation::sequential);
}

FaceListScreen computeUncheckedMeshMassPropertiesOnly(
    const ConstVertexList &X, const ConstColumnMatrix &F, bool givenPoint,
    double O[3], const ColumnMatrix &props, bool testEdges, std::uint64_t *used,
    Summation summation) {
  return uncheckedProps(X, columnMajorFaces(F), givenPoint, O, props, testEdges,
                        used, summation);
}

} // namespace solidprops
