// Closure of a face list: whether its faces close up, and if not where,
// read from the vertex numbers alone.
#ifndef SOLIDPROPS_CORE_SURFACE_CLOSURE_H
#define SOLIDPROPS_CORE_SURFACE_CLOSURE_H

#include "core/records.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {

// Closure of a face list.
//
// Whether the faces close up, read from F alone and exactly: vertex numbers
// are compared as integers and no coordinate is read. An edge is a pair of
// distinct vertex numbers that a face holds at consecutive corners (1-2, 2-3
// or 3-1); the face uses it once, in the direction of its corners. A surface
// is closed and consistently wound when each of its edges is used by exactly
// two faces, once in each direction; the results then do not depend on the
// frame the corners are given in. Every other edge falls in one class, by
// the faces that use it:
//   - one face: a boundary edge, the rim of a hole or of a crack between
//     faces that name one position by two vertex numbers;
//   - two faces in the same direction: a same-wound pair, one of the two
//     faces being reversed;
//   - three faces or more, in any directions: an over-shared edge, such as a
//     fin, a repeated face, or the spine of a book of faces, even when as
//     many of its pages run one way as the other.
// A face that names a vertex twice, such as (2, 2, 5), has no area wherever
// the vertices lie and bounds nothing. It is counted as degenerate and takes
// no part in the edge counts: its two edges 2-5 and 5-2 would cancel anyway,
// and a surface with such slivers (as merging vertices leaves them) is as
// closed as it is without them.

/// One edge of one face, in the face's direction: from the vertex at corner
/// `corner` to the vertex at the next corner (corner 3 is followed by 1).
/// Every field is -1 when there is no such edge.
struct FaceEdge {
  std::int32_t face;   ///< 0-based row of F
  std::int32_t corner; ///< 0-based corner it leaves: 0 (1-2), 1 (2-3), 2 (3-1)
  std::int32_t from;   ///< vertex number (1-based, as in F) at that corner
  std::int32_t to;     ///< vertex number at the next corner
};

/// The edge counts of a face list, with the first edge of each class: the
/// one in the lowest row of F that has an edge of the class, and within that
/// row the first of its edges in corner order 1-2, 2-3, 3-1.
struct SurfaceClosure {
  std::int64_t boundaryEdges;   ///< edges used by one face
  std::int64_t overSharedEdges; ///< edges used by three faces or more
  std::int64_t sameWoundPairs;  ///< edges used by two faces, the same way
  std::int64_t degenerateFaces; ///< faces that name a vertex twice
  FaceEdge firstBoundaryEdge;
  FaceEdge firstOverSharedEdge;
  FaceEdge firstSameWoundPair;
  std::int32_t firstDegenerateFace; ///< 0-based row of F; -1 when none
};

/// Bytes of scratch memory that checkSurfaceClosure needs for N faces on nv
/// vertices: 24 N + 12.25 nv, rounded up, plus 32 kB; any alignment will do.
std::size_t surfaceClosureScratchSize(std::int32_t N, std::int32_t nv);

/// Counts the edges of the face list F (N x 3) that keep it from being a
/// closed, consistently wound surface, as defined above.
///
/// @param[in] F  N x 3 vertex numbers (1-based, stored as doubles) of the
///               corners of each face; whole numbers from 1 to nv
///               (findInvalidVertexNumber(F, nv))
/// @param[in] nv  the vertex count, 0 <= nv <= kMaxVertexCount; vertices
///                that no face names play no part
/// @param scratch  surfaceClosureScratchSize(F.rows, nv) bytes that the
///                 call overwrites; their contents before and after mean
///                 nothing
///
/// Takes time proportional to N + nv whatever the numbering, by counting
/// sorts of the edges on their lower vertex number; no hashing. Reads F and
/// nothing else. Single-threaded; allocates nothing.
SurfaceClosure checkSurfaceClosure(const ConstColumnMatrix &F, std::int32_t nv,
                                   void *scratch);

/// The same over a face list of any numbering (records.h), whose entries
/// name vertices of the nv (checked, as planMeshMassProperties does); the
/// vertex numbers of the report's edges are 1-based whatever the numbering.
SurfaceClosure checkSurfaceClosure(const ConstFaceList &F, std::int32_t nv,
                                   void *scratch);

/// A quick test that every edge of F (N x 3, checked vertex numbers) is
/// used as often in one direction as in the other: the condition under
/// which the mass properties do not depend on the frame. It passes on every
/// closed, consistently wound surface, and also where edges are shared by
/// more faces in balance (two solids touching along an edge). On any other
/// face list of N faces it fails but with a probability below 3N / 2^59
/// (about 2^-37 at N = 10^6, 2^-26 at N = 2^31 - 1) over a point drawn from
/// the system's entropy on each call, whatever the faces: it compares the
/// products over the edges and over their reverses in a prime field
/// (edge_balance.h). One pass over F, no scratch; checkSurfaceClosure says
/// what is wrong.
bool hasBalancedEdges(const ConstColumnMatrix &F);

} // namespace solidprops

#endif // SOLIDPROPS_CORE_SURFACE_CLOSURE_H
