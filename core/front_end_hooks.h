// The fast paths that the front ends of this tree took before the checked
// mesh operation (mesh_operation.h) did it all, kept for the Python module
// until it moves onto that operation. Not installed.
#ifndef SOLIDPROPS_CORE_FRONT_END_HOOKS_H
#define SOLIDPROPS_CORE_FRONT_END_HOOKS_H

#include "core/mass_properties.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {

/// 64-bit words of the scratch that records which of nv rows are used.
std::size_t usedRowsWordCount(std::int32_t nv);

/// The default reference point: the centre (lo + hi) / 2 of the bounding box
/// of the vertices that F uses, (0, 0, 0) when F has no rows. used is
/// scratch of usedRowsWordCount(nv) words, any contents, which it
/// overwrites with one bit per row of X, set where F uses the row (bit
/// r % 64 of word r / 64). Assumes the preconditions above. (Between equal
/// values -0 and +0 the box keeps the one of the lowest row; no result
/// depends on that choice.)
void findMeshReferencePoint(const ConstVertexList &X,
                            const ConstColumnMatrix &F, double O[3],
                            std::uint64_t *used);

/// What computeScreenedMeshMassPropertiesOnly found in a face list.
struct FaceListScreen {
  /// Every number of F is a whole number from 1 to nv; when false the props
  /// and the other findings mean nothing, and findInvalidVertexNumber(F, nv)
  /// finds the first offending number.
  bool validNumbers;
  bool balancedEdges; ///< hasBalancedEdges(F), when testEdges
  /// The bounding box of the rows of X that F uses, as numbers: where an
  /// extreme is a zero, it may be either zero. +inf and -inf when F has no
  /// rows.
  double lo[3], hi[3];
};

/// computeMeshMassPropertiesOnly with the face checks done in the same pass
/// over F, for front ends that would otherwise read F three times or more:
/// the numbers of F need not be checked (X must still be finite, O finite).
/// The reference point cannot wait for the box of the used rows, so a front
/// end passes the centre of all of X (scanVertexList) and compares it with
/// findScreenedReferencePoint afterwards. testEdges asks for
/// balancedEdges, which costs about a fifth of the pass.
FaceListScreen computeScreenedMeshMassPropertiesOnly(const ConstVertexList &X,
                                                     const ConstColumnMatrix &F,
                                                     const double O[3],
                                                     const ColumnMatrix &props,
                                                     bool testEdges);

/// findMeshReferencePoint from a screen's box (validNumbers): true with O
/// set, or false, O untouched, when a column's extremes are both zeros, whose
/// signs only findMeshReferencePoint knows.
bool findScreenedReferencePoint(const FaceListScreen &screen, double O[3]);

/// The props of X and an unchecked F for a front end: at the given point O
/// (givenPoint), or at the default reference point of findMeshReferencePoint
/// with O holding, on entry, the centre of all of X (scanVertexList). Reads
/// F once where the default point is that centre, as for every mesh whose
/// vertices are all used, twice otherwise. On return O is the point used.
/// used: usedRowsWordCount(nv) words of scratch, touched only when the box
/// of the used rows leaves the point in doubt. When validNumbers is false
/// nothing else means anything.
FaceListScreen computeUncheckedMeshMassPropertiesOnly(
    const ConstVertexList &X, const ConstColumnMatrix &F, bool givenPoint,
    double O[3], const ColumnMatrix &props, bool testEdges, std::uint64_t *used,
    Summation summation = Summation::sequential);

} // namespace solidprops

#endif // SOLIDPROPS_CORE_FRONT_END_HOOKS_H
