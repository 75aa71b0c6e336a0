#include "core/evaluation_paths.h"

namespace solidprops {
namespace {

const detail::PathPasses &passesOf(EvaluationPath path) {
  switch (path) {
  case EvaluationPath::straightforward:
    return detail::kStraightforwardPasses;
  case EvaluationPath::avx2:
#if SOLIDPROPS_HAVE_AVX2_PATH
    if (detail::processorHasAvx2())
      return detail::kAvx2Passes;
#endif
    break;
  case EvaluationPath::portable:
    break;
  }
  return detail::kPortablePasses;
}

} // namespace

bool isEvaluationPathAvailable(EvaluationPath path) {
  return path != EvaluationPath::avx2 || detail::processorHasAvx2();
}

EvaluationPath detectEvaluationPath() {
  return detail::processorHasAvx2() ? EvaluationPath::avx2
                                    : EvaluationPath::portable;
}

const char *evaluationPathName(EvaluationPath path) {
  switch (path) {
  case EvaluationPath::straightforward:
    return "straightforward";
  case EvaluationPath::portable:
    return "portable";
  case EvaluationPath::avx2:
    return "avx2";
  }
  return "unknown";
}

void computeMassPropertiesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                               const ConstColumnMatrix &P2,
                               const ConstColumnMatrix &P3,
                               const ConstColumnMatrix &T,
                               const ConstColumnMatrix &D,
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs) {
  detail::runPipeline(passesOf(path), {P1, P2, P3}, T, D, props, grads,
                      dirDerivs);
}

void computeMassPropertiesOnlyWith(EvaluationPath path,
                                   const ConstColumnMatrix &P1,
                                   const ConstColumnMatrix &P2,
                                   const ConstColumnMatrix &P3,
                                   const ColumnMatrix &props) {
  detail::runPropsPipeline(passesOf(path), {P1, P2, P3}, props);
}

void computeMassPropertiesAndGradientsWith(EvaluationPath path,
                                           const ConstColumnMatrix &P1,
                                           const ConstColumnMatrix &P2,
                                           const ConstColumnMatrix &P3,
                                           const ConstColumnMatrix &T,
                                           const ColumnMatrix &props,
                                           const ColumnMatrix &grads) {
  detail::runPropsAndGradientsPipeline(passesOf(path), {P1, P2, P3}, T, props,
                                       grads);
}

void computeMeshMassPropertiesWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const ConstColumnMatrix &D, const double O[3], const ColumnMatrix &props,
    const ColumnMatrix &grads, const ColumnMatrix &dirDerivs) {
  detail::runMeshPipeline(passesOf(path), detail::meshCornersOf(X, F, O), D,
                          props, grads, dirDerivs);
}

void computeMeshMassPropertiesOnlyWith(EvaluationPath path,
                                       const ConstVertexList &X,
                                       const ConstColumnMatrix &F,
                                       const double O[3],
                                       const ColumnMatrix &props) {
  detail::runMeshPropsPipeline(passesOf(path), detail::meshCornersOf(X, F, O),
                               props);
}

void computeMeshMassPropertiesAndGradientsWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const double O[3], const ColumnMatrix &props, const ColumnMatrix &grads) {
  detail::runMeshPropsAndGradientsPipeline(
      passesOf(path), detail::meshCornersOf(X, F, O), props, grads);
}

FaceListScreen computeScreenedMeshMassPropertiesOnlyWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const double O[3], const ColumnMatrix &props, bool testEdges) {
  return detail::runScreenedMeshPropsPipeline(passesOf(path), X, F, O, props,
                                              testEdges);
}

void sumTrianglesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                      const ConstColumnMatrix &P2, const ConstColumnMatrix &P3,
                      RawMoments &raw) {
  passesOf(path).sumTriangles({P1, P2, P3}, raw);
}

void accumulateTrianglesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                             const ConstColumnMatrix &P2,
                             const ConstColumnMatrix &P3,
                             const ConstColumnMatrix &T, RawMoments &raw,
                             const ColumnMatrix &grads) {
  passesOf(path).accumulateTriangles({P1, P2, P3}, T, raw, grads);
}

void convertGradientsWith(EvaluationPath path, const RawMoments &raw,
                          const ColumnMatrix &grads) {
  passesOf(path).convertGradients(raw, grads);
}

void convertAndProjectGradientsWith(EvaluationPath path, const RawMoments &raw,
                                    const ColumnMatrix &grads,
                                    const ConstColumnMatrix &D,
                                    const ColumnMatrix &dirDerivs) {
  passesOf(path).convertAndProjectGradients(raw, grads, D, dirDerivs);
}

} // namespace solidprops
