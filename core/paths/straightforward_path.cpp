// The straightforward path: one triangle or one vertex at a time, through
// the per-triangle operations and the formulas at double. The vector paths
// give its bits and finish their remainders with it.
#include "core/formulas.h"
#include "core/pipeline.h"

#include <cstddef>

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

} // namespace

namespace straightforward {

void sumTriangles(const CornerMatrices &P, RawMoments &raw) {
  sumTriangleRows(P, 0, raw);
}

void accumulateTriangles(const CornerMatrices &P, const ConstColumnMatrix &T,
                         RawMoments &raw, const ColumnMatrix &grads) {
  accumulateTriangleRows(P, T, 0, raw, grads);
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
  for (std::ptrdiff_t i = first; i < P.P1.rows; ++i) {
    double p1[3], p2[3], p3[3];
    readCorners(P, i, p1, p2, p3);
    addTriangleMoments(p1, p2, p3, raw);
  }
}

void accumulateTriangleRows(const CornerMatrices &P, const ConstColumnMatrix &T,
                            std::ptrdiff_t first, RawMoments &raw,
                            const ColumnMatrix &grads) {
  const std::ptrdiff_t N = P.P1.rows;
  for (std::ptrdiff_t i = first; i < N; ++i) {
    double p1[3], p2[3], p3[3];
    readCorners(P, i, p1, p2, p3);
    addTriangleMoments(p1, p2, p3, raw);
    scatterTriangleGradients(p1, p2, p3, T.data[i], T.data[i + N],
                             T.data[i + 2 * N], grads);
  }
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
    straightforward::sumTriangles, straightforward::accumulateTriangles,
    straightforward::convertGradients,
    straightforward::convertAndProjectGradients};

} // namespace detail
} // namespace solidprops
