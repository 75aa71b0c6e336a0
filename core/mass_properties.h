// Mass properties of the solid bounded by a closed triangle surface, for unit
// density, with their exact derivatives with respect to every vertex
// coordinate and along one direction vector per vertex.
//
// The core is plain functions over column-major arrays of doubles and
// ten-element records. It depends on the standard library only, allocates
// nothing, keeps no state, throws nothing and tests nothing: IEEE infinities
// and NaNs pass through its formulas. Every formula is evaluated as a fixed
// sequence of double operations (no fused multiply-add; the AVX2 path uses
// FMA only to form quotients that are exactly those of the division), so
// results are reproducible bit for bit across compilers and targets.
//
// Preconditions that the caller guards (the host gateway does, through the
// checks at the end of this header):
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

#include <cstddef>
#include <cstdint>

namespace solidprops {

/// A read-only view of a column-major matrix of doubles: element (r, c),
/// counted from 0, lies at data[r + c * rows]. The view owns nothing. Every
/// input is one, so the core cannot write to an input.
struct ConstColumnMatrix {
  std::int32_t rows;
  std::int32_t cols;
  const double *data;
};

/// A writable view of a column-major matrix of doubles, laid out as
/// ConstColumnMatrix: every result is one. It converts to a read-only view.
struct ColumnMatrix {
  std::int32_t rows;
  std::int32_t cols;
  double *data;

  operator ConstColumnMatrix() const { return {rows, cols, data}; }
};

/// A read-only view of a list of `rows` points (x, y, z): coordinate c of
/// point v, counted from 0, lies at data[v * rowStep + c * columnStep]. A
/// column-major rows x 3 matrix (MATLAB, Octave, Fortran-ordered NumPy) has
/// steps 1 and rows, and converts to one; a row-major list (C-ordered NumPy,
/// an array of points) has steps 3 and 1 (rowMajorVertices). The view owns
/// nothing.
struct ConstVertexList {
  std::int32_t rows;
  const double *data;
  std::ptrdiff_t rowStep, columnStep;

  ConstVertexList(std::int32_t count, const double *points,
                  std::ptrdiff_t pointStep, std::ptrdiff_t coordinateStep)
      : rows(count), data(points), rowStep(pointStep),
        columnStep(coordinateStep) {}
  ConstVertexList(const ConstColumnMatrix &X)
      : ConstVertexList(X.rows, X.data, 1, X.rows) {}
  ConstVertexList(const ColumnMatrix &X)
      : ConstVertexList(X.rows, X.data, 1, X.rows) {}
};

/// The row-major list of `count` points, x, y, z of each in turn.
inline ConstVertexList rowMajorVertices(std::int32_t count,
                                        const double *points) {
  return {count, points, 3, 1};
}

/// The ten raw volume moments: integrals over the solid of 1, x, y, z, x^2,
/// y^2, z^2, xy, yz, xz, about the coordinate origin. Vol is signed: positive
/// when the triangle normals point out of the solid.
struct RawMoments {
  double Vol, Mx, My, Mz, Mxx, Myy, Mzz, Mxy, Myz, Mxz;
};

/// The ten mass properties, in the row order of every result: volume,
/// centroid, moments of inertia about the centroid and the off-diagonal
/// entries of the central inertia tensor (products of inertia with their sign
/// changed), so that the tensor reads (Ixx Ixy Ixz; Ixy Iyy Iyz; Ixz Iyz Izz).
struct MassProperties {
  double Vol, cx, cy, cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz;
};

/// Number of quantities in RawMoments and MassProperties, and the row count of
/// every result.
constexpr std::int32_t kQuantityCount = 10;

/// Largest supported vertex count: 30 * V, the element count of grads, must
/// fit a signed 32-bit integer.
constexpr std::int64_t kMaxVertexCount = 71582788;

/// Largest supported triangle count: a signed 32-bit row count.
constexpr std::int64_t kMaxTriangleCount = 2147483647;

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
void computeMeshMassProperties(const ConstVertexList &X,
                               const ConstColumnMatrix &F,
                               const ConstColumnMatrix &D, const double O[3],
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs);

/// The first result alone; reads neither D nor, beyond the corners, F.
void computeMeshMassPropertiesOnly(const ConstVertexList &X,
                                   const ConstColumnMatrix &F,
                                   const double O[3],
                                   const ColumnMatrix &props);

/// The first two results; reads no D.
void computeMeshMassPropertiesAndGradients(const ConstVertexList &X,
                                           const ConstColumnMatrix &F,
                                           const double O[3],
                                           const ColumnMatrix &props,
                                           const ColumnMatrix &grads);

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
    double O[3], const ColumnMatrix &props, bool testEdges,
    std::uint64_t *used);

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

/// Where a vertex number is not a whole number from 1 to V.
struct InvalidVertexNumber {
  bool found;          ///< false when every number is valid
  std::int32_t row;    ///< 0-based row of T
  std::int32_t corner; ///< 0-based column of T (corner 1, 2 or 3 is 0, 1, 2)
  double value;        ///< the offending number as stored
};

/// The rows of a vertex list that hold an infinity or a NaN.
struct NonFiniteVertices {
  std::int32_t count;   ///< how many rows; 0 when every vertex is finite
  std::int32_t rows[5]; ///< the first min(count, 5) of them, 0-based
};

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

// ---------------------------------------------------------------------------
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

#endif // SOLIDPROPS_CORE_MASS_PROPERTIES_H
