// The C++ front end: adapts row-major points and 0-based faces to the
// core's views, calls the checked mesh operation, and words its outcome as
// the Python module does (0-based indices, the same sentences).
#include "solidprops/solidprops.hpp"

#include <cmath>
#include <cstdio>

namespace solidprops {
namespace {

std::string formatNumber(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

[[noreturn]] void failOnCount(MeshErrorCode code, const char *name,
                              std::size_t rows, std::int64_t limit,
                              const char *what) {
  throw MeshError(code, std::string(name) + " has " + std::to_string(rows) +
                            " rows; at most " + std::to_string(limit) + " " +
                            what);
}

[[noreturn]] void failOnNonFinite(const NonFiniteVertices &bad) {
  const int shown = bad.count < 5 ? bad.count : 5;
  std::string message;
  if (bad.count == 1) {
    const std::string row = std::to_string(bad.rows[0]);
    message = "Vertex " + row + " is not finite: vertices[" + row +
              "] holds Inf or NaN.";
  } else {
    std::string list;
    for (int j = 0; j < shown; ++j)
      list += (j == 0 ? "" : ", ") + std::to_string(bad.rows[j]);
    if (bad.count > shown)
      list += ", ... (" + std::to_string(bad.count) + " in all)";
    message = "Vertices " + list +
              " are not finite: their rows of vertices hold Inf or NaN.";
  }
  MeshError error(MeshErrorCode::nonFiniteVertex, message);
  error.vertices.assign(bad.rows, bad.rows + shown);
  error.vertexCount = bad.count;
  throw error;
}

template <class Index>
[[noreturn]] void failOnFace(const Index *faces, const InvalidVertexNumber &bad,
                             std::int32_t nv) {
  const std::size_t at = 3 * static_cast<std::size_t>(bad.row) +
                         static_cast<std::size_t>(bad.corner);
  const std::string where = "faces[" + std::to_string(bad.row) + ", " +
                            std::to_string(bad.corner) + "] is " +
                            std::to_string(faces[at]);
  MeshError error(
      MeshErrorCode::faceIndex,
      nv == 0 ? where + ", but vertices has no rows, so there is no vertex "
                        "for faces to name."
              : where + "; vertex indices run from 0 to " +
                    std::to_string(nv - 1) + " (the rows of vertices).");
  error.face = bad.row;
  error.corner = bad.corner;
  throw error;
}

[[noreturn]] void failOnOrigin(const Point &origin) {
  throw MeshError(MeshErrorCode::badOrigin,
                  "origin must be a finite real point (x, y, z); it is (" +
                      formatNumber(origin[0]) + ", " + formatNumber(origin[1]) +
                      ", " + formatNumber(origin[2]) + ").");
}

/// The core's report with the vertex numbers of its edges made 0-based,
/// as the faces were given.
ClosureReport reportClosure(const ConstFaceList &F, std::int32_t nv) {
  std::vector<unsigned char> scratch(surfaceClosureScratchSize(F.rows, nv));
  const SurfaceClosure c = checkSurfaceClosure(F, nv, scratch.data());
  const auto zeroBased = [](FaceEdge e) {
    if (e.face >= 0) {
      --e.from;
      --e.to;
    }
    return e;
  };
  return {c.boundaryEdges,
          c.overSharedEdges,
          c.sameWoundPairs,
          c.degenerateFaces,
          zeroBased(c.firstBoundaryEdge),
          zeroBased(c.firstOverSharedEdge),
          zeroBased(c.firstSameWoundPair),
          c.firstDegenerateFace};
}

template <class Index>
MeshResult measure(const double *points, std::size_t pointCount,
                   const Index *faces, std::size_t faceCount,
                   const MeshOptions &options) {
  if (faceCount > static_cast<std::uint64_t>(kMaxTriangleCount))
    failOnCount(MeshErrorCode::tooManyFaces, "faces", faceCount,
                kMaxTriangleCount, "triangles are supported.");
  if (pointCount > static_cast<std::uint64_t>(kMaxVertexCount))
    failOnCount(MeshErrorCode::tooManyVertices, "vertices", pointCount,
                kMaxVertexCount,
                "vertices are supported, so that grads (10 x 3V) has fewer "
                "than 2^31 elements.");
  const auto nv = static_cast<std::int32_t>(pointCount);
  const auto N = static_cast<std::int32_t>(faceCount);

  // The core reads directions column-major, and only for dirDerivs.
  const bool readDirections =
      options.results == WantedResults::all && options.directions != nullptr;
  std::vector<double> directions;
  if (readDirections) {
    directions.resize(3 * pointCount);
    for (std::size_t v = 0; v < pointCount; ++v)
      for (std::size_t c = 0; c < 3; ++c)
        directions[v + c * pointCount] = options.directions[3 * v + c];
  }
  MeshRequest request = {rowMajorVertices(nv, points),
                         rowMajorFaces(N, faces),
                         {readDirections ? nv : 0, 3, directions.data()},
                         options.origin.has_value(),
                         {0.0, 0.0, 0.0},
                         options.checkClosure,
                         options.results,
                         options.summation};
  if (options.origin)
    for (int c = 0; c < 3; ++c)
      request.origin[c] = (*options.origin)[static_cast<std::size_t>(c)];

  // The scratch is 8-byte aligned, as the core asks.
  std::vector<std::uint64_t> scratch(
      (meshScratchSize(request) + sizeof(std::uint64_t) - 1) /
      sizeof(std::uint64_t));
  const MeshPlan plan = planMeshMassProperties(request, scratch.data());
  switch (plan.fault) {
  case MeshFault::none:
    break;
  case MeshFault::nonFiniteVertices:
    failOnNonFinite(plan.nonFinite);
  case MeshFault::invalidFace:
    failOnFace(faces, plan.invalidFace, nv);
  case MeshFault::badOrigin:
    failOnOrigin(*options.origin);
  }

  MeshResult result;
  // The exact counts before the results take their memory, as every front
  // end does.
  if (options.checkClosure && !plan.balancedEdges)
    result.closure = reportClosure(request.faces, nv);
  const bool withGrads = options.results != WantedResults::props;
  const bool withDirDerivs = options.results == WantedResults::all;
  if (withGrads)
    result.grads.resize(30 * pointCount);
  if (withDirDerivs)
    result.dirDerivs.resize(10 * pointCount);
  const MeshResults out = {
      {kQuantityCount, 1, result.props.data()},
      {kQuantityCount, withGrads ? 3 * nv : 0, result.grads.data()},
      {kQuantityCount, withDirDerivs ? nv : 0, result.dirDerivs.data()}};
  computeMeshMassProperties(plan, out, scratch.data());
  return result;
}

} // namespace

std::string describeClosure(const ClosureReport &report) {
  std::string text =
      "The surface is not closed: " + std::to_string(report.boundaryEdges) +
      " boundary edges, " + std::to_string(report.overSharedEdges) +
      " edges shared by more than two faces, " +
      std::to_string(report.sameWoundPairs) +
      " pairs of faces wound the "
      "same way";
  const FaceEdge *const first[3] = {&report.firstBoundaryEdge,
                                    &report.firstOverSharedEdge,
                                    &report.firstSameWoundPair};
  const char *const kinds[3] = {"boundary edge", "over-shared edge",
                                "same-wound pair"};
  for (int k = 0; k < 3; ++k)
    if (first[k]->face >= 0)
      text += std::string("; the first ") + kinds[k] + " is " +
              std::to_string(first[k]->from) + " -> " +
              std::to_string(first[k]->to) + " in face " +
              std::to_string(first[k]->face);
  return text + ". Its results depend on the frame; checkClosure = false "
                "skips this check.";
}

// A vector of arrays is one run of their elements.
static_assert(sizeof(Point) == 3 * sizeof(double));
static_assert(sizeof(Face32) == 3 * sizeof(std::int32_t));
static_assert(sizeof(Face64) == 3 * sizeof(std::int64_t));

MeshResult measureMesh(const std::vector<Point> &points,
                       const std::vector<Face32> &faces,
                       const MeshOptions &options) {
  return measure(reinterpret_cast<const double *>(points.data()), points.size(),
                 reinterpret_cast<const std::int32_t *>(faces.data()),
                 faces.size(), options);
}

MeshResult measureMesh(const std::vector<Point> &points,
                       const std::vector<Face64> &faces,
                       const MeshOptions &options) {
  return measure(reinterpret_cast<const double *>(points.data()), points.size(),
                 reinterpret_cast<const std::int64_t *>(faces.data()),
                 faces.size(), options);
}

MeshResult measureMesh(const double *points, std::size_t pointCount,
                       const std::int32_t *faces, std::size_t faceCount,
                       const MeshOptions &options) {
  return measure(points, pointCount, faces, faceCount, options);
}

MeshResult measureMesh(const double *points, std::size_t pointCount,
                       const std::int64_t *faces, std::size_t faceCount,
                       const MeshOptions &options) {
  return measure(points, pointCount, faces, faceCount, options);
}

MeshResult measureMeshFile(const std::string &path, const MeshOptions &options,
                           const mesh_files::ReadOptions &reading) {
  const mesh_files::MeshFile mesh = mesh_files::readMeshFile(path, reading);
  if (!mesh.ok()) {
    MeshError error(MeshErrorCode::meshFile, mesh.message);
    error.readStatus = mesh.status;
    throw error;
  }
  return measure(mesh.vertices.data(), mesh.vertices.size() / 3,
                 mesh.faces.data(), mesh.faces.size() / 3, options);
}

} // namespace solidprops
