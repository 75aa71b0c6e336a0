// The straightforward path: one triangle or one vertex at a time, through
// the per-triangle operations and the formulas at double. The vector paths
// give its bits and finish their remainders with it.
#include "core/formulas.h"
#include "core/pipeline.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {
namespace detail {
namespace {

// Row i of the three corner matrices, as the per-triangle operations take it.
void readCorners(const CornerMatrices &P, std::ptrdiff_t i, double p1[3],
                 double p2[3], double p3[3]) {
  const std::ptrdiff_t N = P.P1.rows;
  for (std::ptrdiff_t c = 0; c < 3; ++c) {
    p1[c] = P.P1.data[i + c * N];
    p2[c] = P.P2.data[i + c * N];
    p3[c] = P.P3.data[i + c * N];
  }
}

// The corners of rows r[0], r[1], r[2] of the vertex list.
void readRows(const IndexedCorners &S, const std::ptrdiff_t r[3], double p1[3],
              double p2[3], double p3[3]) {
  const ConstVertexList &X = S.X;
  double *p[3] = {p1, p2, p3};
  for (std::ptrdiff_t k = 0; k < 3; ++k) {
    const double *x = X.data + r[k] * X.rowStep;
    for (std::ptrdiff_t c = 0; c < 3; ++c)
      p[k][c] = S.shift ? x[c * X.columnStep] - S.O[c] : x[c * X.columnStep];
  }
}

// The corners of face i, through its vertex numbers.
void readCorners(const IndexedCorners &S, std::ptrdiff_t i, double p1[3],
                 double p2[3], double p3[3]) {
  const std::ptrdiff_t N = S.F.rows;
  const std::ptrdiff_t r[3] = {formulas::vertexRow(S.F.data[i]),
                               formulas::vertexRow(S.F.data[i + N]),
                               formulas::vertexRow(S.F.data[i + 2 * N])};
  readRows(S, r, p1, p2, p3);
}

// The same through unchecked numbers, screening the face.
void readCorners(const ScreenedCorners &S, std::ptrdiff_t i, double p1[3],
                 double p2[3], double p3[3]) {
  const ConstColumnMatrix &F = S.corners.F;
  const auto nv = static_cast<std::int32_t>(S.corners.X.rows);
  const std::ptrdiff_t N = F.rows;
  std::int32_t r[3];
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    r[k] = screenedRow(F.data[i + k * N], nv, *S.screen);
  S.screen->addFace(r[0], r[1], r[2]);
  const std::ptrdiff_t rows[3] = {r[0], r[1], r[2]};
  const ConstVertexList &X = S.corners.X;
  for (std::ptrdiff_t k = 0; k < 3; ++k) {
    const double *x = X.data + rows[k] * X.rowStep;
    const double point[3] = {x[0], x[X.columnStep], x[2 * X.columnStep]};
    S.screen->addPoint(point);
  }
  readRows(S.corners, rows, p1, p2, p3);
}

template <class Source>
void sumRows(const Source &S, std::ptrdiff_t first, RawMoments &raw) {
  for (std::ptrdiff_t i = first; i < triangleCount(S); ++i) {
    double p1[3], p2[3], p3[3];
    readCorners(S, i, p1, p2, p3);
    addTriangleMoments(p1, p2, p3, raw);
  }
}

template <class Source>
void accumulateRows(const Source &S, const ConstColumnMatrix &T,
                    std::ptrdiff_t first, RawMoments &raw,
                    const ColumnMatrix &grads) {
  const std::ptrdiff_t N = T.rows;
  for (std::ptrdiff_t i = first; i < N; ++i) {
    double p1[3], p2[3], p3[3];
    readCorners(S, i, p1, p2, p3);
    addTriangleMoments(p1, p2, p3, raw);
    scatterTriangleGradients(p1, p2, p3, T.data[i], T.data[i + N],
                             T.data[i + 2 * N], grads);
  }
}

} // namespace

namespace straightforward {

void sumTriangles(const CornerMatrices &P, RawMoments &raw) {
  sumTriangleRows(P, 0, raw);
}

void accumulateTriangles(const CornerMatrices &P, const ConstColumnMatrix &T,
                         RawMoments &raw, const ColumnMatrix &grads) {
  accumulateTriangleRows(P, T, 0, raw, grads);
}

void sumMeshTriangles(const IndexedCorners &S, RawMoments &raw) {
  sumTriangleRows(S, 0, raw);
}

void accumulateMeshTriangles(const IndexedCorners &S,
                             const ConstColumnMatrix &T, RawMoments &raw,
                             const ColumnMatrix &grads) {
  accumulateTriangleRows(S, T, 0, raw, grads);
}

void sumScreenedMeshTriangles(const ScreenedCorners &S, RawMoments &raw) {
  sumTriangleRows(S, 0, raw);
}

void convertGradients(const RawMoments &raw, const ColumnMatrix &grads) {
  convertVertexBlocks(raw, grads, 0);
}

void convertAndProjectGradients(const RawMoments &raw,
                                const ColumnMatrix &grads,
                                const ConstColumnMatrix &D,
                                const ColumnMatrix &dirDerivs) {
  convertVertexBlocks(raw, grads, 0);
  projectVertexBlocks(grads, D, dirDerivs, 0);
}

} // namespace straightforward

void sumTriangleRows(const CornerMatrices &P, std::ptrdiff_t first,
                     RawMoments &raw) {
  sumRows(P, first, raw);
}

void sumTriangleRows(const IndexedCorners &S, std::ptrdiff_t first,
                     RawMoments &raw) {
  sumRows(S, first, raw);
}

void sumTriangleRows(const ScreenedCorners &S, std::ptrdiff_t first,
                     RawMoments &raw) {
  sumRows(S, first, raw);
}

void accumulateTriangleRows(const CornerMatrices &P, const ConstColumnMatrix &T,
                            std::ptrdiff_t first, RawMoments &raw,
                            const ColumnMatrix &grads) {
  accumulateRows(P, T, first, raw, grads);
}

void accumulateTriangleRows(const IndexedCorners &S, const ConstColumnMatrix &T,
                            std::ptrdiff_t first, RawMoments &raw,
                            const ColumnMatrix &grads) {
  accumulateRows(S, T, first, raw, grads);
}

void convertVertexBlocks(const RawMoments &raw, const ColumnMatrix &grads,
                         std::ptrdiff_t first) {
  const formulas::ConversionConstants k =
      formulas::prepareConversion(raw.Vol, raw.Mx, raw.My, raw.Mz);
  const std::ptrdiff_t V = grads.cols / 3;
  for (std::ptrdiff_t v = first; v < V; ++v) {
    double *block = grads.data + 30 * v;
    formulas::convertBlock(k, block);
  }
}

void projectVertexBlocks(const ConstColumnMatrix &grads,
                         const ConstColumnMatrix &D,
                         const ColumnMatrix &dirDerivs, std::ptrdiff_t first) {
  const std::ptrdiff_t V = D.rows;
  for (std::ptrdiff_t v = first; v < V; ++v) {
    const double *d = D.data + v;
    formulas::projectBlock(grads.data + 30 * v, d[0], d[V], d[2 * V],
                           dirDerivs.data + 10 * v);
  }
}

const PathPasses kStraightforwardPasses = {
    straightforward::sumTriangles,
    straightforward::accumulateTriangles,
    straightforward::sumMeshTriangles,
    straightforward::accumulateMeshTriangles,
    straightforward::sumScreenedMeshTriangles,
    straightforward::convertGradients,
    straightforward::convertAndProjectGradients};

} // namespace detail
} // namespace solidprops
