// The checked mass properties of a mesh given as a vertex list and a face
// list: one operation for every front end, which reads the faces where they
// lie (the extension's 1-based doubles, NumPy's 0-based integers), runs every
// check in one order, finds the reference point and computes the results
// asked for, while the front end owns every byte of memory.
//
// A front end calls, in order:
//   1. meshScratchSize(request), and gets that many bytes of scratch,
//      aligned to 8 bytes (what malloc and mxMalloc give), of any contents;
//   2. planMeshMassProperties(request, scratch), which runs the checks and
//      says what is wrong, if anything, before any result exists;
//   3. when the plan's fault is MeshFault::none, creates the results the
//      request asks for and calls computeMeshMassProperties(plan, results,
//      scratch);
//   4. when it asked for the closure verdict and the edges are not balanced,
//      checkSurfaceClosure over the same face list (surface_closure.h).
// Nothing here allocates, throws, keeps state or starts a thread.
#ifndef SOLIDPROPS_CORE_MESH_OPERATION_H
#define SOLIDPROPS_CORE_MESH_OPERATION_H

#include "core/records.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {

/// Which results a request asks for, always the first ones.
enum class WantedResults : std::int8_t {
  props,             ///< props alone
  propsAndGradients, ///< props and grads
  all,               ///< props, grads and dirDerivs
};

/// How many results a request asks for: 1, 2 or 3.
constexpr int wantedResultCount(WantedResults wanted) {
  return wanted == WantedResults::props               ? 1
         : wanted == WantedResults::propsAndGradients ? 2
                                                      : 3;
}

/// How the ten running sums over the triangles are added.
enum class Summation : std::int8_t {
  /// Each sum carries the exact rounding error of every addition (two-sum)
  /// in a second sum, added once at the end: the error of a sum no longer
  /// grows with the triangle count.
  accurate,
  /// One addition per triangle, in row order: the bits of the corner form
  /// (computeMassProperties) and of the earlier mesh form.
  sequential,
};

/// What a front end asks of a mesh. X is nv x 3 with nv <= kMaxVertexCount,
/// F has at most kMaxTriangleCount rows; the front end checks those counts
/// and the shapes, the operation checks every value.
struct MeshRequest {
  ConstVertexList vertices;
  ConstFaceList faces;
  /// nv x 3 direction vectors, read only for WantedResults::all; with no
  /// rows, every direction is the zero vector.
  ConstColumnMatrix directions;
  /// The reference point of the frame; without it the default one, the
  /// centre of the bounding box of the vertices that F uses.
  bool hasOrigin;
  double origin[3];
  /// Whether to form the quick closure verdict (MeshPlan::balancedEdges).
  bool checkClosure;
  WantedResults wanted;
  Summation summation = Summation::accurate;
};

/// What is wrong with a request, in the order the checks run.
enum class MeshFault : std::int8_t {
  none,
  nonFiniteVertices, ///< MeshPlan::nonFinite says which rows
  invalidFace,       ///< MeshPlan::invalidFace says which entry
  badOrigin,         ///< the origin has an infinity or a NaN
};

/// The outcome of planMeshMassProperties, and what computeMeshMassProperties
/// needs of it. Only fault, nonFinite, invalidFace and balancedEdges are for
/// the front end to read.
struct MeshPlan {
  MeshFault fault;
  NonFiniteVertices nonFinite;
  /// The first face entry, in row order and then corner order, that is not
  /// a vertex of X; row and corner 0-based, value as stored (an int64 value
  /// beyond 2^53 rounded to a double).
  InvalidVertexNumber invalidFace;
  /// With checkClosure: whether every edge is used as often one way as the
  /// other (hasBalancedEdges); true otherwise.
  bool balancedEdges;

  MeshRequest request;
  double referencePoint[3];
  bool propsDone; ///< props below are the results (WantedResults::props)
  double props[kQuantityCount];
};

/// The results of a request: props 10 x 1, grads 10 x 3nv and dirDerivs
/// 10 x nv, those that it asks for; the others are not touched.
struct MeshResults {
  ColumnMatrix props, grads, dirDerivs;
};

/// Bytes of scratch that planMeshMassProperties and then
/// computeMeshMassProperties need for the request.
std::size_t meshScratchSize(const MeshRequest &request);

/// Runs every check of the request, in this order, and stops at the first
/// that fails: (1) every vertex of X, used or not, is finite; (2) every face
/// entry names a vertex of X (1 to nv for doubles, 0 to nv - 1 for
/// integers); (3) a given origin is finite. The order does not depend on the
/// results asked for. Then finds the reference point and, with
/// checkClosure, the quick closure verdict. For props alone the face checks,
/// the box of the used vertices and the closure verdict ride on the one pass
/// that reads F and already computes the props, kept in the plan.
MeshPlan planMeshMassProperties(const MeshRequest &request, void *scratch);

/// Writes the results that the plan's request asks for; with
/// Summation::sequential bit for bit those of computeMeshMassProperties
/// (mass_properties.h) at the plan's reference point with F as 1-based
/// doubles. The plan's fault must be none; scratch
/// is the one given to planMeshMassProperties.
void computeMeshMassProperties(const MeshPlan &plan, const MeshResults &out,
                               void *scratch);

/// The face check of planMeshMassProperties on its own, for a front end
/// that checks a face list without its vertices (before
/// checkSurfaceClosure): the first entry, in row order and then corner
/// order, that names no vertex of nv, reported as MeshPlan::invalidFace.
InvalidVertexNumber findInvalidFace(const ConstFaceList &F, std::int32_t nv);

} // namespace solidprops

#endif // SOLIDPROPS_CORE_MESH_OPERATION_H
