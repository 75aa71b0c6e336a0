// The pipeline that every operation runs, written once over the passes of
// an evaluation path and the corner source, and the paths themselves.
//
// A path is a type with four static passes (sum, accumulate, convert,
// convertAndProject), templates over the corner source where they read
// corners and over the running sums where they add to them: RawMoments for
// the sequential summation, CompensatedMoments for the accurate one. Each
// gives, for every row and vertex, the bits of the straightforward evaluation
// (paths/straightforward_path.cpp: the formulas of formulas.h at double, one
// triangle or vertex at a time); the vector paths differ from it only in how
// they move lanes, and finish the rows that do not fill a register with the
// straightforward rows below.
//
// Everything here is defined before the AVX2 file enables its instruction
// sets, so that each template instantiated there is the baseline code that
// every other file instantiates too.
#ifndef SOLIDPROPS_CORE_PIPELINE_H
#define SOLIDPROPS_CORE_PIPELINE_H

#include "core/face_screen.h"
#include "core/face_sources.h"
#include "core/front_end_hooks.h"
#include "core/mesh_operation.h"
#include "core/records.h"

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

// ---------------------------------------------------------------------------
// Corner sources.

/// The three N x 3 corner matrices, and T, whose vertex numbers place the
/// gradient terms (not read for props alone).
struct CornerMatrices {
  ConstColumnMatrix P1, P2, P3, T;
};

/// Corners read through a face list: corner k of triangle i is row
/// F.row(i, k) of the vertex list X (nv x 3), less the reference point O
/// when shift is set, one subtraction per coordinate. F holds checked
/// entries and places the gradient terms too.
template <class Faces> struct IndexedCorners {
  ConstVertexList X;
  Faces F;
  double O[3];
  bool shift;
};

/// The corners of X through F in the frame of O: not shifted at all at the
/// origin, as a caller shifting the vertex list itself would do, which
/// also keeps -0 coordinates (x - -0 is +0).
template <class Faces>
IndexedCorners<Faces> meshCornersOf(const ConstVertexList &X, const Faces &F,
                                    const double O[3]) {
  const bool shift = O[0] != 0.0 || O[1] != 0.0 || O[2] != 0.0;
  return {X, F, {O[0], O[1], O[2]}, shift};
}

/// The corners of a face list whose entries are not yet checked: each is
/// read through screenedRow, and every face goes to the screen in row
/// order. X has at least one row.
template <class Faces> struct ScreenedCorners {
  IndexedCorners<Faces> corners;
  FaceScreen *screen;
};

inline std::ptrdiff_t triangleCount(const CornerMatrices &P) {
  return P.P1.rows;
}
template <class Faces>
std::ptrdiff_t triangleCount(const IndexedCorners<Faces> &S) {
  return S.F.rows();
}
template <class Faces>
std::ptrdiff_t triangleCount(const ScreenedCorners<Faces> &S) {
  return S.corners.F.rows();
}

/// The row that entry (i, k) names when it names a vertex of nv; otherwise
/// row 0, and the screen says so. nv >= 1.
template <class Faces>
std::int32_t screenedRow(const Faces &F, std::ptrdiff_t i, std::ptrdiff_t k,
                         std::int32_t nv, FaceScreen &screen) {
  if (F.isVertex(i, k, nv))
    return F.row(i, k);
  screen.invalid = true;
  return 0;
}

/// The element offset in grads (10 x 3V) of the block of vertex row r.
inline std::ptrdiff_t blockOffsetOfRow(std::ptrdiff_t r) { return 30 * r; }

// ---------------------------------------------------------------------------
// One triangle at double: what the straightforward path does for each row,
// and the vector paths for the rows after their last full register.

/// The corners of row i, and where its gradient terms go.
inline void readCorners(const CornerMatrices &P, std::ptrdiff_t i,
                        double p[3][3]) {
  const std::ptrdiff_t N = P.P1.rows;
  for (std::ptrdiff_t c = 0; c < 3; ++c) {
    p[0][c] = P.P1.data[i + c * N];
    p[1][c] = P.P2.data[i + c * N];
    p[2][c] = P.P3.data[i + c * N];
  }
}
/// 10 blockColumn(t), as formulas::blockOffset forms it.
inline void readBlockOffsets(const CornerMatrices &P, std::ptrdiff_t i,
                             std::ptrdiff_t offset[3]) {
  const std::ptrdiff_t N = P.T.rows;
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    offset[k] = std::ptrdiff_t{10} *
                static_cast<std::int32_t>((P.T.data[i + k * N] - 1.0) * 3.0);
}

/// The corners of rows r[0], r[1], r[2] of the vertex list.
template <class Faces>
void readRows(const IndexedCorners<Faces> &S, const std::ptrdiff_t r[3],
              double p[3][3]) {
  const ConstVertexList &X = S.X;
  for (std::ptrdiff_t k = 0; k < 3; ++k) {
    const double *x = X.data + r[k] * X.rowStep;
    for (std::ptrdiff_t c = 0; c < 3; ++c)
      p[k][c] = S.shift ? x[c * X.columnStep] - S.O[c] : x[c * X.columnStep];
  }
}
template <class Faces>
void readCorners(const IndexedCorners<Faces> &S, std::ptrdiff_t i,
                 double p[3][3]) {
  const std::ptrdiff_t r[3] = {S.F.row(i, 0), S.F.row(i, 1), S.F.row(i, 2)};
  readRows(S, r, p);
}
template <class Faces>
void readBlockOffsets(const IndexedCorners<Faces> &S, std::ptrdiff_t i,
                      std::ptrdiff_t offset[3]) {
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    offset[k] = blockOffsetOfRow(S.F.row(i, k));
}
/// The same through unchecked entries, screening the face.
template <class Faces>
void readCorners(const ScreenedCorners<Faces> &S, std::ptrdiff_t i,
                 double p[3][3]) {
  const auto nv = static_cast<std::int32_t>(S.corners.X.rows);
  std::int32_t r[3];
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    r[k] = screenedRow(S.corners.F, i, k, nv, *S.screen);
  S.screen->addFace(r[0], r[1], r[2]);
  const std::ptrdiff_t rows[3] = {r[0], r[1], r[2]};
  const ConstVertexList &X = S.corners.X;
  for (std::ptrdiff_t k = 0; k < 3; ++k) {
    const double *x = X.data + rows[k] * X.rowStep;
    const double point[3] = {x[0], x[X.columnStep], x[2 * X.columnStep]};
    S.screen->addPoint(point);
  }
  readRows(S.corners, rows, p);
}

/// The running sums of the accurate summation: each sum with the sum of the
/// rounding errors of its additions (formulas::twoSum).
struct CompensatedMoments {
  RawMoments sum, error;
};

constexpr RawMoments kNoMoments = {0.0, 0.0, 0.0, 0.0, 0.0,
                                   0.0, 0.0, 0.0, 0.0, 0.0};

inline void clearMoments(RawMoments &raw) { raw = kNoMoments; }
inline void clearMoments(CompensatedMoments &m) {
  m = {kNoMoments, kNoMoments};
}

/// The finished sums: each sum plus its error, one rounding.
inline const RawMoments &finishedMoments(const RawMoments &raw) { return raw; }
RawMoments finishedMoments(const CompensatedMoments &m);

/// The formulas at double for one triangle (straightforward_path.cpp): its
/// contributions added to the sums, and with its gradient terms added to
/// the blocks at the three offsets in corner order.
void addTriangle(const double p[3][3], RawMoments &raw);
void addTriangle(const double p[3][3], CompensatedMoments &sums);
void addTriangleAndGradients(const double p[3][3],
                             const std::ptrdiff_t offset[3], RawMoments &raw,
                             double *grads);
void addTriangleAndGradients(const double p[3][3],
                             const std::ptrdiff_t offset[3],
                             CompensatedMoments &sums, double *grads);

/// The straightforward triangle passes from row `first` on.
template <class Source, class Moments>
void sumTriangleRows(const Source &S, std::ptrdiff_t first, Moments &raw) {
  for (std::ptrdiff_t i = first; i < triangleCount(S); ++i) {
    double p[3][3];
    readCorners(S, i, p);
    addTriangle(p, raw);
  }
}
template <class Source, class Moments>
void accumulateTriangleRows(const Source &S, std::ptrdiff_t first, Moments &raw,
                            const ColumnMatrix &grads) {
  for (std::ptrdiff_t i = first; i < triangleCount(S); ++i) {
    double p[3][3];
    std::ptrdiff_t offset[3];
    readCorners(S, i, p);
    readBlockOffsets(S, i, offset);
    addTriangleAndGradients(p, offset, raw, grads.data);
  }
}

/// The straightforward vertex passes from vertex `first` on.
void convertVertexBlocks(const RawMoments &raw, const ColumnMatrix &grads,
                         std::ptrdiff_t first);
void projectVertexBlocks(const ConstColumnMatrix &grads,
                         const ConstColumnMatrix &D,
                         const ColumnMatrix &dirDerivs, std::ptrdiff_t first);

/// The straightforward path: the rows and vertices one at a time.
struct StraightforwardPath {
  template <class Source, class Moments>
  static void sum(const Source &S, Moments &raw) {
    sumTriangleRows(S, 0, raw);
  }
  template <class Source, class Moments>
  static void accumulate(const Source &S, Moments &raw,
                         const ColumnMatrix &grads) {
    accumulateTriangleRows(S, 0, raw, grads);
  }
  static void convert(const RawMoments &raw, const ColumnMatrix &grads) {
    convertVertexBlocks(raw, grads, 0);
  }
  static void convertAndProject(const RawMoments &raw,
                                const ColumnMatrix &grads,
                                const ConstColumnMatrix &D,
                                const ColumnMatrix &dirDerivs) {
    convertVertexBlocks(raw, grads, 0);
    projectVertexBlocks(grads, D, dirDerivs, 0);
  }
};

// ---------------------------------------------------------------------------
// The pipeline: clear, triangle pass, vertex passes, props. props and
// dirDerivs are written in full by the last passes, so only grads, which the
// triangle pass adds to, is cleared.

/// The results wanted of a run, with the directions they need.
struct Outputs {
  WantedResults wanted;
  ConstColumnMatrix D;
  ColumnMatrix props, grads, dirDerivs;
};

/// Sets every element of m to +0.0.
void clearMatrix(const ColumnMatrix &m);

/// props from the finished sums (formulas::massPropertiesOf), with O added
/// back to the centroid when the corners were shifted by it.
void writeProps(const RawMoments &raw, const double *shiftedBy,
                const ColumnMatrix &props);

inline const double *shiftOf(const CornerMatrices &) { return nullptr; }
template <class Faces> const double *shiftOf(const IndexedCorners<Faces> &S) {
  return S.shift ? S.O : nullptr;
}
template <class Faces> const double *shiftOf(const ScreenedCorners<Faces> &S) {
  return shiftOf(S.corners);
}

template <class Path, class Moments, class Source>
void runPropsPipeline(const Source &S, const ColumnMatrix &props) {
  Moments sums;
  clearMoments(sums);
  Path::sum(S, sums);
  writeProps(finishedMoments(sums), shiftOf(S), props);
}

template <class Path, class Source>
void runPropsPipeline(const Source &S, const ColumnMatrix &props,
                      Summation summation) {
  if (summation == Summation::accurate)
    runPropsPipeline<Path, CompensatedMoments>(S, props);
  else
    runPropsPipeline<Path, RawMoments>(S, props);
}

template <class Path, class Moments, class Source>
void runPipeline(const Source &S, const Outputs &out) {
  if (out.wanted == WantedResults::props) {
    runPropsPipeline<Path, Moments>(S, out.props);
    return;
  }
  clearMatrix(out.grads);
  Moments sums;
  clearMoments(sums);
  Path::accumulate(S, sums, out.grads);
  // The vertex passes read the finished sums of the triangle pass.
  const RawMoments raw = finishedMoments(sums);
  if (out.wanted == WantedResults::all)
    Path::convertAndProject(raw, out.grads, out.D, out.dirDerivs);
  else
    Path::convert(raw, out.grads);
  writeProps(raw, shiftOf(S), out.props);
}

template <class Path, class Source>
void runPipeline(const Source &S, const Outputs &out, Summation summation) {
  if (summation == Summation::accurate)
    runPipeline<Path, CompensatedMoments>(S, out);
  else
    runPipeline<Path, RawMoments>(S, out);
}

/// A run over corner matrices, which always sums sequentially.
struct CornerRun {
  CornerMatrices P;
  Outputs out;
};

/// A run over a vertex and a face list. With a screen (props alone, X not
/// empty) the entries are checked on the way and the screen gathers its
/// findings; without one they must be checked.
struct MeshRun {
  ConstVertexList X;
  ConstFaceList F;
  double O[3];
  Outputs out;
  FaceScreen *screen;
  Summation summation = Summation::sequential;
};

template <class Path> void runCornersOn(const CornerRun &run) {
  runPipeline<Path, RawMoments>(run.P, run.out);
}

template <class Path> void runMeshOn(const MeshRun &run) {
  withFaces(run.F, [&](const auto &faces) {
    const auto S = meshCornersOf(run.X, faces, run.O);
    if (run.screen != nullptr)
      runPropsPipeline<Path>(ScreenedCorners<decltype(S.F)>{S, run.screen},
                             run.out.props, run.summation);
    else
      runPipeline<Path>(S, run.out, run.summation);
  });
}

/// A run of the second-order passes over a vertex and a face list of
/// checked entries, along the directions W (nv x 3): hvp (10 x 3 nv) and
/// the curvatures (10 doubles), each written only when it has storage. With
/// hvp, rawBlocks is 30 nv doubles of scratch for the raw blocks.
struct HessianRun {
  ConstVertexList X;
  ConstFaceList F;
  double O[3];
  ConstColumnMatrix W;
  Summation summation;
  double *rawBlocks;
  ColumnMatrix hvp;
  double *curvatures;
};

/// One evaluation path: the two runs, and for the tests and benchmarks
/// that time them one by one, its passes over corner matrices (the triangle
/// passes add to raw and grads without clearing).
struct PathPasses {
  void (*runCorners)(const CornerRun &run);
  void (*runMesh)(const MeshRun &run);
  void (*sum)(const CornerMatrices &P, RawMoments &raw);
  void (*accumulate)(const CornerMatrices &P, RawMoments &raw,
                     const ColumnMatrix &grads);
  void (*convert)(const RawMoments &raw, const ColumnMatrix &grads);
  void (*convertAndProject)(const RawMoments &raw, const ColumnMatrix &grads,
                            const ConstColumnMatrix &D,
                            const ColumnMatrix &dirDerivs);
  /// The second-order run (hessian_passes.h), set by each path's file.
  void (*runHessian)(const HessianRun &run);
};

template <class Path> constexpr PathPasses passesOf() {
  return {runCornersOn<Path>,
          runMeshOn<Path>,
          Path::template sum<CornerMatrices, RawMoments>,
          Path::template accumulate<CornerMatrices, RawMoments>,
          Path::convert,
          Path::convertAndProject,
          nullptr};
}

/// passes with the second-order run set.
constexpr PathPasses withHessianRun(PathPasses passes,
                                    void (*runHessian)(const HessianRun &)) {
  passes.runHessian = runHessian;
  return passes;
}

extern const PathPasses kStraightforwardPasses;
/// Standard C++; two triangles or vertices per step where the compiler has
/// vector types (SSE2 on x86-64, NEON on arm64).
extern const PathPasses kPortablePasses;
#if SOLIDPROPS_HAVE_AVX2_PATH
/// Four triangles or vertices per AVX2 register, with FMA for the exact
/// division by the constants; x86-64 processors with AVX2 and FMA only.
extern const PathPasses kAvx2Passes;
#endif

/// The props alone of X and unchecked F at O on the given path, the
/// entries checked on the way (mesh_operation.cpp).
FaceListScreen runScreenedMeshProps(const PathPasses &path,
                                    const ConstVertexList &X,
                                    const ConstFaceList &F, const double O[3],
                                    const ColumnMatrix &props, bool testEdges,
                                    Summation summation);

/// Whether the processor and the operating system support AVX2 and FMA.
/// Asks the processor on every call; keeps nothing.
bool processorHasAvx2();

/// The path that the operations take: AVX2 where processorHasAvx2,
/// portable otherwise.
const PathPasses &dispatchedPasses();

} // namespace detail
} // namespace solidprops

#endif // SOLIDPROPS_CORE_PIPELINE_H
