// The straightforward path: one triangle or one vertex at a time, the
// formulas at double. The vector paths give its bits and finish their
// remainders with it.
#include "core/formulas.h"
#include "core/hessian_passes.h"
#include "core/pipeline.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {
namespace detail {

namespace {

// Overloading on the type of the sums picks plain or compensated addition, so the two templates
// below serve both summations.
void addTo(RawMoments &raw, const double w[10]) {
  formulas::addContribution(raw, w);
}
void addTo(CompensatedMoments &sums, const double w[10]) {
  formulas::addContribution(sums.sum, sums.error, w);
}

template <class Moments> void addOne(const double p[3][3], Moments &sums) {
  using namespace formulas;
  double w[10];
  contributeMoments<TrueDivide>(sumTriangle(cornersOf(p[0], p[1], p[2])), w);
  addTo(sums, w);
}

// The offsets count doubles from the start of grads, 30 per vertex row, so row 2 starts at 60. The
// terms are added to what the blocks hold, so grads must be cleared before the first triangle.
template <class Moments>
void addOneWithGradients(const double p[3][3], const std::ptrdiff_t offset[3],
                         Moments &sums, double *grads) {
  using namespace formulas;
  const Corners<double> c = cornersOf(p[0], p[1], p[2]);
  // Shared by the moment contributions and the gradient terms, so the triangle is summed once.
  const TriangleSums<double> s = sumTriangle(c);
  double w[10], g[3][30];
  contributeMoments<TrueDivide>(s, w);
  addTo(sums, w);
  differentiateTriangle<TrueDivide>(c, s, g[0], g[1], g[2]);
  // Corner by corner: for every element the additions come in corner order
  // 1, 2, 3, which is all that a row such as (2, 2, 5) can observe.
  for (int k = 0; k < 3; ++k)
    addToBlock(grads + offset[k], g[k]);
}

} // namespace

void addTriangle(const double p[3][3], RawMoments &raw) { addOne(p, raw); }
void addTriangle(const double p[3][3], CompensatedMoments &sums) {
  addOne(p, sums);
}

void addTriangleAndGradients(const double p[3][3],
                             const std::ptrdiff_t offset[3], RawMoments &raw,
                             double *grads) {
  addOneWithGradients(p, offset, raw, grads);
}
void addTriangleAndGradients(const double p[3][3],
                             const std::ptrdiff_t offset[3],
                             CompensatedMoments &sums, double *grads) {
  addOneWithGradients(p, offset, sums, grads);
}

// Converts in place, so each block must pass through here only once, and only after every triangle
// has been added: the constants come from the finished volume and first moments. A vector path
// passes the first vertex it has not converted; first == V does nothing.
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

// Reads blocks that are already converted, so it must follow convertVertexBlocks. Each vertex
// overwrites its own column of 10 in dirDerivs, which therefore needs no clearing.
void projectVertexBlocks(const ConstColumnMatrix &grads,
                         const ConstColumnMatrix &D,
                         const ColumnMatrix &dirDerivs, std::ptrdiff_t first) {
  const std::ptrdiff_t V = D.rows;
  for (std::ptrdiff_t v = first; v < V; ++v) {
    // D is stored by columns: with V = 4, vertex 1 takes its direction from elements 1, 5 and 9.
    const double *d = D.data + v;
    formulas::projectBlock(grads.data + 30 * v, d[0], d[V], d[2 * V],
                           dirDerivs.data + 10 * v);
  }
}

// passesOf leaves runHessian null; withHessianRun fills it in.
const PathPasses kStraightforwardPasses =
    withHessianRun(passesOf<StraightforwardPath>(),
                   second_order::runHessianOn<second_order::DoubleLanes>);

} // namespace detail
} // namespace solidprops
