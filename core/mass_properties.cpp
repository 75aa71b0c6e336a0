// The operations of mass_properties.h. The whole-surface operations run the
// pipeline on the path that the processor allows; the per-triangle and
// per-vertex operations are the formulas of formulas.h at double.
#include "core/mass_properties.h"
#include "core/formulas.h"
#include "core/mass_properties_internal.h"
#include "core/pipeline.h"

#include <cstddef>

namespace solidprops {
namespace {

void runCorners(const ConstColumnMatrix &P1, const ConstColumnMatrix &P2,
                const ConstColumnMatrix &P3, const ConstColumnMatrix &T,
                const detail::Outputs &out) {
  detail::dispatchedPasses().runCorners({{P1, P2, P3, T}, out});
}

void runMesh(const ConstVertexList &X, const ConstColumnMatrix &F,
             const double O[3], const detail::Outputs &out,
             Summation summation) {
  detail::dispatchedPasses().runMesh(
      {X, columnMajorFaces(F), {O[0], O[1], O[2]}, out, nullptr, summation});
}

} // namespace

void computeMassProperties(const ConstColumnMatrix &P1,
                           const ConstColumnMatrix &P2,
                           const ConstColumnMatrix &P3,
                           const ConstColumnMatrix &T,
                           const ConstColumnMatrix &D,
                           const ColumnMatrix &props, const ColumnMatrix &grads,
                           const ColumnMatrix &dirDerivs) {
  runCorners(P1, P2, P3, T, {WantedResults::all, D, props, grads, dirDerivs});
}

void computeMassPropertiesOnly(const ConstColumnMatrix &P1,
                               const ConstColumnMatrix &P2,
                               const ConstColumnMatrix &P3,
                               const ColumnMatrix &props) {
  runCorners(P1, P2, P3, {0, 3, nullptr},
             {WantedResults::props, {}, props, {}, {}});
}

void computeMassPropertiesAndGradients(const ConstColumnMatrix &P1,
                                       const ConstColumnMatrix &P2,
                                       const ConstColumnMatrix &P3,
                                       const ConstColumnMatrix &T,
                                       const ColumnMatrix &props,
                                       const ColumnMatrix &grads) {
  runCorners(P1, P2, P3, T,
             {WantedResults::propsAndGradients, {}, props, grads, {}});
}

void computeMeshMassProperties(const ConstVertexList &X,
                               const ConstColumnMatrix &F,
                               const ConstColumnMatrix &D, const double O[3],
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs,
                               Summation summation) {
  runMesh(X, F, O, {WantedResults::all, D, props, grads, dirDerivs}, summation);
}

void computeMeshMassPropertiesOnly(const ConstVertexList &X,
                                   const ConstColumnMatrix &F,
                                   const double O[3], const ColumnMatrix &props,
                                   Summation summation) {
  runMesh(X, F, O, {WantedResults::props, {}, props, {}, {}}, summation);
}

void computeMeshMassPropertiesAndGradients(
    const ConstVertexList &X, const ConstColumnMatrix &F, const double O[3],
    const ColumnMatrix &props, const ColumnMatrix &grads, Summation summation) {
  runMesh(X, F, O, {WantedResults::propsAndGradients, {}, props, grads, {}},
          summation);
}

void addTriangleMoments(const double p1[3], const double p2[3],
                        const double p3[3], RawMoments &raw) {
  const double p[3][3] = {
      {p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}, {p3[0], p3[1], p3[2]}};
  detail::addTriangle(p, raw);
}

void massPropertiesFromRaw(const RawMoments &raw, const ColumnMatrix &props) {
  detail::writeProps(raw, nullptr, props);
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
