// The operations of mass_properties.h. The three whole-surface operations
// run the pipeline on the path that the processor allows; the per-triangle
// and per-vertex operations are the formulas of formulas.h at double, which
// is all that the straightforward evaluation consists of.
#include "core/mass_properties.h"
#include "core/formulas.h"
#include "core/mass_properties_internal.h"
#include "core/pipeline.h"

#include <cstddef>
#include <cstring>

namespace solidprops {

void computeMassProperties(const ConstColumnMatrix &P1,
                           const ConstColumnMatrix &P2,
                           const ConstColumnMatrix &P3,
                           const ConstColumnMatrix &T,
                           const ConstColumnMatrix &D,
                           const ColumnMatrix &props, const ColumnMatrix &grads,
                           const ColumnMatrix &dirDerivs) {
  detail::runPipeline(detail::dispatchedPasses(), {P1, P2, P3}, T, D, props,
                      grads, dirDerivs);
}

void computeMassPropertiesOnly(const ConstColumnMatrix &P1,
                               const ConstColumnMatrix &P2,
                               const ConstColumnMatrix &P3,
                               const ColumnMatrix &props) {
  detail::runPropsPipeline(detail::dispatchedPasses(), {P1, P2, P3}, props);
}

void computeMassPropertiesAndGradients(const ConstColumnMatrix &P1,
                                       const ConstColumnMatrix &P2,
                                       const ConstColumnMatrix &P3,
                                       const ConstColumnMatrix &T,
                                       const ColumnMatrix &props,
                                       const ColumnMatrix &grads) {
  detail::runPropsAndGradientsPipeline(detail::dispatchedPasses(), {P1, P2, P3},
                                       T, props, grads);
}

void computeMeshMassProperties(const ConstVertexList &X,
                               const ConstColumnMatrix &F,
                               const ConstColumnMatrix &D, const double O[3],
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs) {
  detail::runMeshPipeline(detail::dispatchedPasses(),
                          detail::meshCornersOf(X, F, O), D, props, grads,
                          dirDerivs);
}

void computeMeshMassPropertiesOnly(const ConstVertexList &X,
                                   const ConstColumnMatrix &F,
                                   const double O[3],
                                   const ColumnMatrix &props) {
  detail::runMeshPropsPipeline(detail::dispatchedPasses(),
                               detail::meshCornersOf(X, F, O), props);
}

void computeMeshMassPropertiesAndGradients(const ConstVertexList &X,
                                           const ConstColumnMatrix &F,
                                           const double O[3],
                                           const ColumnMatrix &props,
                                           const ColumnMatrix &grads) {
  detail::runMeshPropsAndGradientsPipeline(
      detail::dispatchedPasses(), detail::meshCornersOf(X, F, O), props, grads);
}

FaceListScreen computeScreenedMeshMassPropertiesOnly(const ConstVertexList &X,
                                                     const ConstColumnMatrix &F,
                                                     const double O[3],
                                                     const ColumnMatrix &props,
                                                     bool testEdges) {
  return detail::runScreenedMeshPropsPipeline(detail::dispatchedPasses(), X, F,
                                              O, props, testEdges);
}

bool findScreenedReferencePoint(const FaceListScreen &screen, double O[3]) {
  double centre[3];
  for (int c = 0; c < 3; ++c) {
    const double lo = screen.lo[c], hi = screen.hi[c];
    if (lo > hi) {
      // No rows: no box.
      centre[c] = 0.0;
      continue;
    }
    // (lo + hi) / 2 is the same for either zero as one extreme, unless both
    // are zeros.
    if (lo == 0.0 && hi == 0.0)
      return false;
    centre[c] = (lo + hi) / 2.0;
  }
  for (int c = 0; c < 3; ++c)
    O[c] = centre[c];
  return true;
}

FaceListScreen computeUncheckedMeshMassPropertiesOnly(
    const ConstVertexList &X, const ConstColumnMatrix &F, bool givenPoint,
    double O[3], const ColumnMatrix &props, bool testEdges,
    std::uint64_t *used) {
  const FaceListScreen screen =
      computeScreenedMeshMassPropertiesOnly(X, F, O, props, testEdges);
  if (!screen.validNumbers || givenPoint)
    return screen;
  double point[3];
  if (!findScreenedReferencePoint(screen, point))
    findMeshReferencePoint(X, F, point, used);
  // The bits of a shift depend on the point's, signed zeros included.
  if (std::memcmp(point, O, sizeof point) != 0) {
    std::memcpy(O, point, sizeof point);
    computeMeshMassPropertiesOnly(X, F, O, props);
  }
  return screen;
}

std::size_t usedRowsWordCount(std::int32_t nv) {
  return (static_cast<std::size_t>(nv) + 63) / 64;
}

void findMeshReferencePoint(const ConstVertexList &X,
                            const ConstColumnMatrix &F, double O[3],
                            std::uint64_t *used) {
  const std::ptrdiff_t count = std::ptrdiff_t{3} * F.rows;
  // Marking the used rows and then scanning X in order reads each
  // coordinate once, where reading through F would read it once per corner
  // and out of order.
  const std::size_t words =
      usedRowsWordCount(static_cast<std::int32_t>(X.rows));
  for (std::size_t w = 0; w < words; ++w)
    used[w] = 0;
  for (std::ptrdiff_t j = 0; j < count; ++j) {
    const std::ptrdiff_t r = formulas::vertexRow(F.data[j]);
    used[r >> 6] |= std::uint64_t{1} << (r & 63);
  }
  const std::ptrdiff_t nv = X.rows;
  for (std::ptrdiff_t c = 0; c < 3; ++c) {
    const double *x = X.data + c * X.columnStep;
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (std::ptrdiff_t v = 0; v < nv; ++v) {
      if (!(used[v >> 6] >> (v & 63) & 1))
        continue;
      const double p = x[v * X.rowStep];
      lo = !any || p < lo ? p : lo;
      hi = !any || p > hi ? p : hi;
      any = true;
    }
    O[c] = any ? (lo + hi) / 2.0 : 0.0;
  }
}

void addTriangleMoments(const double p1[3], const double p2[3],
                        const double p3[3], RawMoments &raw) {
  using namespace formulas;
  double w[10];
  contributeMoments<TrueDivide>(sumTriangle(cornersOf(p1, p2, p3)), w);
  addContribution(raw, w);
}

void massPropertiesFromRaw(const RawMoments &raw, const ColumnMatrix &props) {
  const MassProperties m = formulas::massPropertiesOf(raw);
  const double values[10] = {m.Vol, m.cx,  m.cy,  m.cz,  m.Ixx,
                             m.Iyy, m.Izz, m.Ixy, m.Iyz, m.Ixz};
  for (int r = 0; r < 10; ++r)
    props.data[r] = values[r];
}

std::int32_t vertexBlockColumn(double t) { return formulas::blockColumn(t); }

void scatterTriangleGradients(const double p1[3], const double p2[3],
                              const double p3[3], double t1, double t2,
                              double t3, const ColumnMatrix &grads) {
  using namespace formulas;
  const Corners<double> p = cornersOf(p1, p2, p3);
  double g[3][30];
  differentiateTriangle<TrueDivide>(p, sumTriangle(p), g[0], g[1], g[2]);
  // Corner by corner: for every element the additions come in corner order
  // 1, 2, 3, which is all that a row such as (2, 2, 5) can observe.
  addToBlock(grads.data + blockOffset(t1), g[0]);
  addToBlock(grads.data + blockOffset(t2), g[1]);
  addToBlock(grads.data + blockOffset(t3), g[2]);
}

double quotientDerivative(double A, double W, double dA, double dW) {
  formulas::ConversionConstants k = {};
  k.W = W;
  k.WW = W * W;
  return formulas::quotientDerivative(k, A, dA, dW);
}

double axialInertiaDerivative(double A, double B, double W, double dM1,
                              double dM2, double dA, double dB, double dW) {
  formulas::ConversionConstants k = {};
  k.W = W;
  k.WW = W * W;
  return formulas::axialInertiaDerivative(k, A * A, B * B, (W * 2.0) * A,
                                          (W * 2.0) * B, dM1, dM2, dA, dB, dW);
}

double productInertiaDerivative(double A, double B, double W, double dM,
                                double dA, double dB, double dW) {
  formulas::ConversionConstants k = {};
  k.W = W;
  k.WW = W * W;
  return formulas::productInertiaDerivative(k, A, B, dM, dA, dB, dW);
}

void convertVertexGradients(const RawMoments &raw, const ColumnMatrix &grads) {
  detail::convertVertexBlocks(raw, grads, 0);
}

void projectVertexGradients(const ConstColumnMatrix &grads,
                            const ConstColumnMatrix &D,
                            const ColumnMatrix &dirDerivs) {
  detail::projectVertexBlocks(grads, D, dirDerivs, 0);
}

} // namespace solidprops
