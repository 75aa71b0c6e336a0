// Mass properties of the solid bounded by a closed triangle surface, for unit
// density, with their exact derivatives with respect to every vertex
// coordinate and along one direction vector per vertex.
//
// The core is plain functions over column-major arrays of doubles and
// ten-element records. This header holds the operations on corner matrices
// and their building blocks; it includes the other installed headers: the
// records (records.h), the checked mesh operation that the front ends call
// (mesh_operation.h) and the closure check (surface_closure.h). It depends on
// the standard library only, allocates nothing, keeps no state, throws nothing
// and tests nothing: IEEE infinities and NaNs pass through its formulas. Every
// formula is evaluated as a fixed sequence of double operations (no fused
// multiply-add; the AVX2 path uses FMA only to form quotients that are exactly
// those of the division), so results are reproducible bit for bit across
// compilers and targets.
//
// Preconditions that the caller guards (the host gateway does, through the
// checks at the end of this header; the checked mesh operation checks its
// own):
//   - P1, P2, P3 and T have the same row count N, below 2^31, and 3 columns;
//     D has V rows and 3 columns, with 0 <= V <= kMaxVertexCount, so that
//     3V, 10V and 30V fit a signed 32-bit count.
//   - props is 10 x 1, grads is 10 x 3V, dirDerivs is 10 x V.
//   - Every vertex number in T is a whole number from 1 to V
//     (findInvalidVertexNumber). Only scatterTriangleGradients and
//     computeMassProperties read T; given an unchecked T they may write
//     outside grads.
#ifndef SOLIDPROPS_CORE_MASS_PROPERTIES_H
#define SOLIDPROPS_CORE_MASS_PROPERTIES_H

#include "core/mesh_operation.h"
#include "core/records.h"
#include "core/surface_closure.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {

// ---------------------------------------------------------------------------
// The core operation.

/// Computes the three results for the closed surface given by its corners.
///
/// @param[in] P1, P2, P3  N x 3 corner coordinates (x, y, z) of each triangle
/// @param[in] T  N x 3 vertex numbers (1-based, stored as doubles) of corners
///               1, 2 and 3; they only place gradient terms
/// @param[in] D  V x 3 direction vector of each vertex; its row count sets V
/// @param[out] props  10 x 1 MassProperties
/// @param[out] grads  10 x 3V derivatives of the ten properties; column
///                    3(v - 1) + c belongs to coordinate c of vertex v
/// @param[out] dirDerivs  10 x V derivatives along each vertex's row of D
///
/// The results are, bit for bit, those of five phases run in order: clear
/// every result and the raw sums; the triangle pass in row order
/// (addTriangleMoments, scatterTriangleGradients); convertVertexGradients;
/// projectVertexGradients; massPropertiesFromRaw. The work may be fused and
/// spread over vector lanes (four triangles per AVX2 register where the
/// processor has AVX2 and FMA, chosen at run time), never reordered within
/// a sum. Every element of the three results is written; their previous
/// contents are never read. Single-threaded; allocates nothing. Assumes the
/// shapes and vertex numbers listed at the top of this header.
///
/// One freedom remains, as in IEEE 754 itself: where an operation meets two
/// NaNs it returns one of them, and compilers order the operands of + and *
/// freely, so when the inputs hold NaNs of different signs or payloads (the
/// host's NaN, which Inf - Inf also makes, and another), a NaN result may
/// differ in its sign bit or payload between builds and paths. Inputs whose
/// NaNs all have the host's bits give the same bits everywhere.
void computeMassProperties(const ConstColumnMatrix &P1,
                           const ConstColumnMatrix &P2,
                           const ConstColumnMatrix &P3,
                           const ConstColumnMatrix &T,
                           const ConstColumnMatrix &D,
                           const ColumnMatrix &props, const ColumnMatrix &grads,
                           const ColumnMatrix &dirDerivs);

/// Computes the first result alone, for a caller that asks for props only.
/// The props depend on the raw sums only, so the triangle pass adds the
/// contributions and forms no gradient term, and there is no vertex pass.
///
/// @param[in] P1, P2, P3  N x 3 corner coordinates of each triangle
/// @param[out] props  10 x 1 MassProperties, bit for bit those of
///                    computeMassProperties on the same corners
///
/// Reads neither vertex numbers nor direction vectors, so it needs neither
/// T nor D and places nothing by vertex numbers.
void computeMassPropertiesOnly(const ConstColumnMatrix &P1,
                               const ConstColumnMatrix &P2,
                               const ConstColumnMatrix &P3,
                               const ColumnMatrix &props);

/// Computes the first two results, for a caller that asks for props and
/// grads: computeMassProperties without the projection pass.
///
/// @param[in] P1, P2, P3  N x 3 corner coordinates of each triangle
/// @param[in] T  N x 3 vertex numbers of the corners
/// @param[out] props  10 x 1 MassProperties
/// @param[out] grads  10 x 3V derivatives of the ten properties; V is
///                    grads.cols / 3
///
/// Both results are bit for bit those of computeMassProperties with any D of
/// V rows. Reads no D.
void computeMassPropertiesAndGradients(const ConstColumnMatrix &P1,
                                       const ConstColumnMatrix &P2,
                                       const ConstColumnMatrix &P3,
                                       const ConstColumnMatrix &T,
                                       const ColumnMatrix &props,
                                       const ColumnMatrix &grads);

// ---------------------------------------------------------------------------
// The same operations on a vertex list and a face list.
//
// Each corner is read through the face list and, where the reference point O
// is not (0, 0, 0), shifted by it, one subtraction per coordinate; O is then
// added back to the centroid. The results are, bit for bit, those of the
// operations above on the shifted corner matrices with T = F, plus O in
// the centroid rows. Far from the coordinate origin a nearby O keeps the
// central inertia accurate: about the origin it is a small difference of
// large terms. No copy of the corners is made.
//
// Preconditions, which the front ends check: X is nv x 3 with finite
// entries (findNonFiniteVertices), F is N x 3 with whole numbers from 1 to
// nv (findInvalidVertexNumber(F, nv)), D is nv x 3, O is finite; grads is
// 10 x 3nv, dirDerivs 10 x nv; nv <= kMaxVertexCount, N <= kMaxTriangleCount.

/// All three results of the mesh with vertex list X and face list F.
///
/// @param[in] X  nv x 3 vertex coordinates
/// @param[in] F  N x 3 vertex numbers (1-based, stored as doubles) of the
///               corners of each face, counter-clockwise seen from outside
/// @param[in] D  nv x 3 direction vector of each vertex
/// @param[in] O  the reference point (x, y, z) of the frame
/// @param[out] props, grads, dirDerivs  as computeMassProperties
/// @param[in] summation  how the sums over the triangles are added; the
///                       sequential default gives the corner form's bits
void computeMeshMassProperties(const ConstVertexList &X,
                               const ConstColumnMatrix &F,
                               const ConstColumnMatrix &D, const double O[3],
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs,
                               Summation summation = Summation::sequential);

/// The first result alone; reads neither D nor, beyond the corners, F.
void computeMeshMassPropertiesOnly(const ConstVertexList &X,
                                   const ConstColumnMatrix &F,
                                   const double O[3], const ColumnMatrix &props,
                                   Summation summation = Summation::sequential);

/// The first two results; reads no D.
void computeMeshMassPropertiesAndGradients(
    const ConstVertexList &X, const ConstColumnMatrix &F, const double O[3],
    const ColumnMatrix &props, const ColumnMatrix &grads,
    Summation summation = Summation::sequential);

// ---------------------------------------------------------------------------
// Raw volume moments.

/// Adds one triangle's ten contributions to the running sums raw. Each is the
/// flux, through the flat triangle, of an axis-aligned field whose divergence
/// is the moment's integrand (divergence theorem), formed in full and divided
/// by its constant 6, 24, 60 or 120 as the last operation.
///
/// @param[in] p1, p2, p3  the corners (x, y, z); the normal
///                        (p2 - p1) x (p3 - p1) gives the outward side
/// @param[in,out] raw  the running sums
void addTriangleMoments(const double p1[3], const double p2[3],
                        const double p3[3], RawMoments &raw);

// ---------------------------------------------------------------------------
// Mass properties.

/// Writes the ten MassProperties formed from the finished raw sums to rows 0
/// to 9 of props (10 x 1), by the parallel-axis relations. Nothing is tested:
/// Vol = 0 gives infinities and NaNs by IEEE rules.
void massPropertiesFromRaw(const RawMoments &raw, const ColumnMatrix &props);

// ---------------------------------------------------------------------------
// Vertex gradients of the raw moments.

/// Adds the 90 partial derivatives of one triangle's raw-moment contributions
/// with respect to its nine corner coordinates into grads (10 x 3V), at the
/// blocks of the vertices numbered t1, t2, t3. For every element the corners
/// are added in order 1, 2, 3, which matters only when two corners carry the
/// same number. Assumes checked vertex numbers.
void scatterTriangleGradients(const double p1[3], const double p2[3],
                              const double p3[3], double t1, double t2,
                              double t3, const ColumnMatrix &grads);

// ---------------------------------------------------------------------------
// Mass-property gradients and directional derivatives.

/// Replaces each vertex block of grads (10 x 3V), in place, by the derivatives
/// of the ten MassProperties, reading only Vol, Mx, My and Mz of the finished,
/// undivided raw sums.
void convertVertexGradients(const RawMoments &raw, const ColumnMatrix &grads);

/// Writes every column v of dirDerivs (10 x V) as the converted block of
/// vertex v (grads, 10 x 3V) times row v of D (V x 3), accumulated from +0.0
/// in the order x, y, z.
void projectVertexGradients(const ConstColumnMatrix &grads,
                            const ConstColumnMatrix &D,
                            const ColumnMatrix &dirDerivs);

// ---------------------------------------------------------------------------
// Input checks, for the front ends to call before the core runs.

/// Finds the rows of X (nv x 3) with a coordinate that is not finite, in
/// row order. Reads X only.
NonFiniteVertices findNonFiniteVertices(const ConstVertexList &X);

/// The non-finite rows of a vertex list and the centre of the bounding box
/// of all its rows, from one pass over it.
struct VertexListScan {
  NonFiniteVertices nonFinite;
  /// (lo + hi) / 2 of each column as findMeshReferencePoint forms it with
  /// every row used; (0, 0, 0) for no rows. Meaningful when every row is
  /// finite.
  double centre[3];
};

/// findNonFiniteVertices(X) and the centre of X's bounding box. Reads X only.
VertexListScan scanVertexList(const ConstVertexList &X);

/// Finds the first vertex number of T (N x 3), in row order and then corner
/// order, that is not a whole number from 1 to V: NaN, infinities, fractions,
/// values below 1 or above V. Reads T only.
InvalidVertexNumber findInvalidVertexNumber(const ConstColumnMatrix &T,
                                            std::int32_t V);

} // namespace solidprops

#endif // SOLIDPROPS_CORE_MASS_PROPERTIES_H
