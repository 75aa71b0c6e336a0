// The pipeline that every operation of mass_properties.h runs, written once
// over the passes of an evaluation path, and the paths themselves.
//
// A path is four passes. Each gives, for every row and vertex, the bits of
// the straightforward evaluation (paths/straightforward_path.cpp: the
// formulas of formulas.h at double, one triangle or vertex at a time); the
// vector paths differ from it only in how they move lanes.
#ifndef SOLIDPROPS_CORE_PIPELINE_H
#define SOLIDPROPS_CORE_PIPELINE_H

#include "core/face_screen.h"
#include "core/mass_properties.h"

#include <cstddef>
#include <cstdint>

// The AVX2 path exists only in builds for x86-64 by GCC or Clang; elsewhere
// (arm64, other compilers) the portable path is all there is.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#define SOLIDPROPS_HAVE_AVX2_PATH 1
#else
#define SOLIDPROPS_HAVE_AVX2_PATH 0
#endif

namespace solidprops {
namespace detail {

/// The three N x 3 corner matrices.
struct CornerMatrices {
  ConstColumnMatrix P1, P2, P3;
};

/// Corners read through a face list: corner k of triangle i is row
/// F(i, k) - 1 of the vertex list X (nv x 3), less the reference point O
/// when shift is set, one subtraction per coordinate. F (N x 3) holds
/// checked vertex numbers and serves as T too.
struct IndexedCorners {
  ConstVertexList X;
  ConstColumnMatrix F;
  double O[3];
  bool shift;
};

/// The corners of X through F in the frame of O: not shifted at all at the
/// origin, as a caller shifting the vertex list itself would do, which
/// also keeps -0 coordinates (x - -0 is +0).
inline IndexedCorners meshCornersOf(const ConstVertexList &X,
                                    const ConstColumnMatrix &F,
                                    const double O[3]) {
  const bool shift = O[0] != 0.0 || O[1] != 0.0 || O[2] != 0.0;
  return {X, F, {O[0], O[1], O[2]}, shift};
}

/// The corners of a face list whose numbers are not yet checked: each is
/// read through screenedRow, and every face goes to the screen in row
/// order. X has at least one row.
struct ScreenedCorners {
  IndexedCorners corners;
  FaceScreen *screen;
};

inline std::ptrdiff_t triangleCount(const CornerMatrices &P) {
  return P.P1.rows;
}
inline std::ptrdiff_t triangleCount(const IndexedCorners &S) {
  return S.F.rows;
}
inline std::ptrdiff_t triangleCount(const ScreenedCorners &S) {
  return S.corners.F.rows;
}

/// The passes of one evaluation path. Shapes and preconditions are those of
/// computeMassProperties; grads is 10 x 3V and V is grads.cols / 3.
struct PathPasses {
  /// Adds every triangle's ten contributions to raw, in row order.
  void (*sumTriangles)(const CornerMatrices &P, RawMoments &raw);
  /// Adds the contributions to raw and the 90 gradient terms of every
  /// triangle to grads, in row order; grads is added to, not cleared.
  void (*accumulateTriangles)(const CornerMatrices &P,
                              const ConstColumnMatrix &T, RawMoments &raw,
                              const ColumnMatrix &grads);
  /// The same two passes with the corners read through a face list.
  void (*sumMeshTriangles)(const IndexedCorners &S, RawMoments &raw);
  void (*accumulateMeshTriangles)(const IndexedCorners &S,
                                  const ConstColumnMatrix &T, RawMoments &raw,
                                  const ColumnMatrix &grads);
  /// The sums of a face list read and screened in one pass.
  void (*sumScreenedMeshTriangles)(const ScreenedCorners &S, RawMoments &raw);
  /// Converts every block of grads in place (convertVertexGradients).
  void (*convertGradients)(const RawMoments &raw, const ColumnMatrix &grads);
  /// Converts every block and projects it onto its row of D into
  /// dirDerivs (convertVertexGradients, then projectVertexGradients).
  void (*convertAndProjectGradients)(const RawMoments &raw,
                                     const ColumnMatrix &grads,
                                     const ConstColumnMatrix &D,
                                     const ColumnMatrix &dirDerivs);
};

extern const PathPasses kStraightforwardPasses;
/// Standard C++; two triangles or vertices per step where the compiler has
/// vector types (SSE2 on x86-64, NEON on arm64).
extern const PathPasses kPortablePasses;
#if SOLIDPROPS_HAVE_AVX2_PATH
/// Four triangles or vertices per AVX2 register, with FMA for the exact
/// division by the constants; x86-64 processors with AVX2 and FMA only.
extern const PathPasses kAvx2Passes;
#endif

/// Whether the processor and the operating system support AVX2 and FMA.
/// Asks the processor on every call; keeps nothing.
bool processorHasAvx2();

/// The path that the operations of mass_properties.h take: AVX2 where
/// processorHasAvx2, portable otherwise.
const PathPasses &dispatchedPasses();

namespace straightforward {
void sumTriangles(const CornerMatrices &P, RawMoments &raw);
void accumulateTriangles(const CornerMatrices &P, const ConstColumnMatrix &T,
                         RawMoments &raw, const ColumnMatrix &grads);
void sumMeshTriangles(const IndexedCorners &S, RawMoments &raw);
void accumulateMeshTriangles(const IndexedCorners &S,
                             const ConstColumnMatrix &T, RawMoments &raw,
                             const ColumnMatrix &grads);
void sumScreenedMeshTriangles(const ScreenedCorners &S, RawMoments &raw);
void convertGradients(const RawMoments &raw, const ColumnMatrix &grads);
void convertAndProjectGradients(const RawMoments &raw,
                                const ColumnMatrix &grads,
                                const ConstColumnMatrix &D,
                                const ColumnMatrix &dirDerivs);
} // namespace straightforward

// The straightforward passes from row or vertex `first` on: the vector
// paths finish with them the rows and vertices that do not fill a register.
void sumTriangleRows(const CornerMatrices &P, std::ptrdiff_t first,
                     RawMoments &raw);
void sumTriangleRows(const IndexedCorners &S, std::ptrdiff_t first,
                     RawMoments &raw);
void sumTriangleRows(const ScreenedCorners &S, std::ptrdiff_t first,
                     RawMoments &raw);
void accumulateTriangleRows(const CornerMatrices &P, const ConstColumnMatrix &T,
                            std::ptrdiff_t first, RawMoments &raw,
                            const ColumnMatrix &grads);
void accumulateTriangleRows(const IndexedCorners &S, const ConstColumnMatrix &T,
                            std::ptrdiff_t first, RawMoments &raw,
                            const ColumnMatrix &grads);
void convertVertexBlocks(const RawMoments &raw, const ColumnMatrix &grads,
                         std::ptrdiff_t first);
void projectVertexBlocks(const ConstColumnMatrix &grads,
                         const ConstColumnMatrix &D,
                         const ColumnMatrix &dirDerivs, std::ptrdiff_t first);

// The pipeline: clear, triangle pass, vertex passes, props. props and
// dirDerivs are written in full by the last passes, so only grads, which the
// triangle pass adds to, is cleared.
void runPipeline(const PathPasses &path, const CornerMatrices &P,
                 const ConstColumnMatrix &T, const ConstColumnMatrix &D,
                 const ColumnMatrix &props, const ColumnMatrix &grads,
                 const ColumnMatrix &dirDerivs);
void runPropsPipeline(const PathPasses &path, const CornerMatrices &P,
                      const ColumnMatrix &props);
void runPropsAndGradientsPipeline(const PathPasses &path,
                                  const CornerMatrices &P,
                                  const ConstColumnMatrix &T,
                                  const ColumnMatrix &props,
                                  const ColumnMatrix &grads);

// The same three pipelines on the corners of a face list; when the corners
// are shifted, O is added back to the centroid, the one result that depends
// on the frame.
void runMeshPipeline(const PathPasses &path, const IndexedCorners &S,
                     const ConstColumnMatrix &D, const ColumnMatrix &props,
                     const ColumnMatrix &grads, const ColumnMatrix &dirDerivs);
void runMeshPropsPipeline(const PathPasses &path, const IndexedCorners &S,
                          const ColumnMatrix &props);
/// computeScreenedMeshMassPropertiesOnly on the given path.
FaceListScreen
runScreenedMeshPropsPipeline(const PathPasses &path, const ConstVertexList &X,
                             const ConstColumnMatrix &F, const double O[3],
                             const ColumnMatrix &props, bool testEdges);
void runMeshPropsAndGradientsPipeline(const PathPasses &path,
                                      const IndexedCorners &S,
                                      const ColumnMatrix &props,
                                      const ColumnMatrix &grads);

/// Sets every element of m to +0.0.
void clearMatrix(const ColumnMatrix &m);

} // namespace detail
} // namespace solidprops

#endif // SOLIDPROPS_CORE_PIPELINE_H
