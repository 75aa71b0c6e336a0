// The mass properties of a triangle mesh from C++, checked, with results
// that the call allocates: for programs that hold their points row-major
// (x, y, z of each point in turn) and their faces as 0-based int32 or int64
// indices, and for mesh files (STL, OBJ, PLY, OFF).
//
//   #include <solidprops/solidprops.hpp>
//   solidprops::MeshResult r = solidprops::measureMesh(points, faces);
//   r.props[0]          // the volume
//   r.grad(1, v, 0)     // d cx / d x of vertex v
//
// The call runs the checks of every front end in their order and throws
// solidprops::MeshError, with the message the Python module gives, for the
// first that fails; std::bad_alloc when the results do not fit in memory.
// The results are those of the core's checked mesh operation
// (core/mesh_operation.h), bit for bit.
#ifndef SOLIDPROPS_SOLIDPROPS_HPP
#define SOLIDPROPS_SOLIDPROPS_HPP

#include "core/mesh_operation.h"
#include "core/surface_closure.h"
#include "mesh_files/read_mesh.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace solidprops {

using Point = std::array<double, 3>;
using Face32 = std::array<std::int32_t, 3>;
using Face64 = std::array<std::int64_t, 3>;

struct MeshOptions {
  /// The results to compute: props alone is the cheapest call.
  WantedResults results = WantedResults::all;
  /// The reference point of the frame; by default the centre of the
  /// bounding box of the vertices that the faces use. (0, 0, 0) with
  /// Summation::sequential gives the bits of the corner form.
  std::optional<Point> origin;
  /// Whether to test that the faces close up (MeshResult::closure).
  bool checkClosure = true;
  Summation summation = Summation::accurate;
  /// One direction per vertex, row-major like the points, for dirDerivs;
  /// null: every direction is the zero vector. Not owned; it must hold as
  /// many points as the mesh.
  const double *directions = nullptr;
};

/// Where a face list fails to close, with 0-based faces, corners and
/// vertex indices, as the faces were given: the counts of each kind of
/// edge and the first edge of each kind (fields -1 where there is none).
/// surface_closure.h defines the kinds.
struct ClosureReport {
  std::int64_t boundaryEdges;
  std::int64_t overSharedEdges;
  std::int64_t sameWoundPairs;
  std::int64_t degenerateFaces;
  FaceEdge firstBoundaryEdge;
  FaceEdge firstOverSharedEdge;
  FaceEdge firstSameWoundPair;
  std::int32_t firstDegenerateFace;
};

/// The one-line account of a report: its counts and first edges.
std::string describeClosure(const ClosureReport &report);

struct MeshResult {
  /// Vol, cx, cy, cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz (MassProperties' order).
  std::array<double, kQuantityCount> props;
  /// With the gradients: for each vertex v and coordinate c, the ten
  /// derivatives in turn; element (3 v + c) * 10 + q. Empty otherwise.
  std::vector<double> grads;
  /// With WantedResults::all: the ten derivatives along the direction of
  /// each vertex in turn, element v * 10 + q. Empty otherwise.
  std::vector<double> dirDerivs;
  /// Set when the closure test found an edge used more often one way than
  /// the other: the results then depend on the frame. The results are
  /// computed all the same.
  std::optional<ClosureReport> closure;

  double grad(int quantity, std::size_t vertex, int coordinate) const {
    return grads[(3 * vertex + static_cast<std::size_t>(coordinate)) *
                     kQuantityCount +
                 static_cast<std::size_t>(quantity)];
  }
  double dirDeriv(int quantity, std::size_t vertex) const {
    return dirDerivs[vertex * kQuantityCount +
                     static_cast<std::size_t>(quantity)];
  }
};

/// What kind of check refused a call.
enum class MeshErrorCode {
  tooManyFaces,    ///< more than kMaxTriangleCount faces
  tooManyVertices, ///< more than kMaxVertexCount points
  nonFiniteVertex, ///< a point, used or not, holds an infinity or a NaN
  faceIndex,       ///< a face names no point
  badOrigin,       ///< the origin is not finite
  meshFile,        ///< the file could not be read as a mesh
};

class MeshError : public std::runtime_error {
public:
  MeshError(MeshErrorCode code, const std::string &message)
      : std::runtime_error(message), code_(code) {}
  MeshErrorCode code() const { return code_; }
  /// faceIndex: the face and corner (0-based) of the first bad entry.
  std::int64_t face = -1;
  int corner = -1;
  /// nonFiniteVertex: the first (at most five) bad points, 0-based, and
  /// how many there are in all.
  std::vector<std::int32_t> vertices;
  std::int64_t vertexCount = 0;
  /// meshFile: the reader's status.
  mesh_files::ReadStatus readStatus = mesh_files::ReadStatus::Ok;

private:
  MeshErrorCode code_;
};

MeshResult measureMesh(const std::vector<Point> &points,
                       const std::vector<Face32> &faces,
                       const MeshOptions &options = {});
MeshResult measureMesh(const std::vector<Point> &points,
                       const std::vector<Face64> &faces,
                       const MeshOptions &options = {});

/// The same over pointers: pointCount points of three doubles each, and
/// faceCount faces of three indices each, one after the other.
MeshResult measureMesh(const double *points, std::size_t pointCount,
                       const std::int32_t *faces, std::size_t faceCount,
                       const MeshOptions &options = {});
MeshResult measureMesh(const double *points, std::size_t pointCount,
                       const std::int64_t *faces, std::size_t faceCount,
                       const MeshOptions &options = {});

/// Reads the mesh file at path (mesh_files/read_mesh.h) and measures it;
/// a file that cannot be read throws MeshError with the reader's message.
MeshResult measureMeshFile(const std::string &path,
                           const MeshOptions &options = {},
                           const mesh_files::ReadOptions &reading = {});

} // namespace solidprops

#endif // SOLIDPROPS_SOLIDPROPS_HPP
