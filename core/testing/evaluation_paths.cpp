#include "core/testing/evaluation_paths.h"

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

namespace {

void runCorners(EvaluationPath path, const ConstColumnMatrix &P1,
                const ConstColumnMatrix &P2, const ConstColumnMatrix &P3,
                const ConstColumnMatrix &T, const detail::Outputs &out) {
  passesOf(path).runCorners({{P1, P2, P3, T}, out});
}

void runMesh(EvaluationPath path, const ConstVertexList &X,
             const ConstColumnMatrix &F, const double O[3],
             const detail::Outputs &out) {
  passesOf(path).runMesh(
      {X, columnMajorFaces(F), {O[0], O[1], O[2]}, out, nullptr});
}

} // namespace

void computeMassPropertiesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                               const ConstColumnMatrix &P2,
                               const ConstColumnMatrix &P3,
                               const ConstColumnMatrix &T,
                               const ConstColumnMatrix &D,
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs) {
  runCorners(path, P1, P2, P3, T,
             {WantedResults::all, D, props, grads, dirDerivs});
}

void computeMassPropertiesOnlyWith(EvaluationPath path,
                                   const ConstColumnMatrix &P1,
                                   const ConstColumnMatrix &P2,
                                   const ConstColumnMatrix &P3,
                                   const ColumnMatrix &props) {
  runCorners(path, P1, P2, P3, {0, 3, nullptr},
             {WantedResults::props, {}, props, {}, {}});
}

void computeMassPropertiesAndGradientsWith(EvaluationPath path,
                                           const ConstColumnMatrix &P1,
                                           const ConstColumnMatrix &P2,
                                           const ConstColumnMatrix &P3,
                                           const ConstColumnMatrix &T,
                                           const ColumnMatrix &props,
                                           const ColumnMatrix &grads) {
  runCorners(path, P1, P2, P3, T,
             {WantedResults::propsAndGradients, {}, props, grads, {}});
}

void computeMeshMassPropertiesWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const ConstColumnMatrix &D, const double O[3], const ColumnMatrix &props,
    const ColumnMatrix &grads, const ColumnMatrix &dirDerivs) {
  runMesh(path, X, F, O, {WantedResults::all, D, props, grads, dirDerivs});
}

void computeMeshMassPropertiesOnlyWith(EvaluationPath path,
                                       const ConstVertexList &X,
                                       const ConstColumnMatrix &F,
                                       const double O[3],
                                       const ColumnMatrix &props) {
  runMesh(path, X, F, O, {WantedResults::props, {}, props, {}, {}});
}

void computeMeshMassPropertiesAndGradientsWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const double O[3], const ColumnMatrix &props, const ColumnMatrix &grads) {
  runMesh(path, X, F, O,
          {WantedResults::propsAndGradients, {}, props, grads, {}});
}

void computeMeshWith(EvaluationPath path, const ConstVertexList &X,
                     const ConstFaceList &F, const ConstColumnMatrix &D,
                     const double O[3], WantedResults wanted,
                     const MeshResults &out, Summation summation) {
  passesOf(path).runMesh({X,
                          F,
                          {O[0], O[1], O[2]},
                          {wanted, D, out.props, out.grads, out.dirDerivs},
                          nullptr,
                          summation});
}

void computeMeshHessianWith(EvaluationPath path, const ConstVertexList &X,
                            const ConstFaceList &F, const ConstColumnMatrix &W,
                            const double O[3], Summation summation,
                            double *rawBlocks, const MeshHessianResults &out) {
  passesOf(path).runHessian({X,
                             F,
                             {O[0], O[1], O[2]},
                             W,
                             summation,
                             rawBlocks,
                             out.hvp,
                             out.curvatures.data});
}

FaceListScreen computeScreenedMeshMassPropertiesOnlyWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const double O[3], const ColumnMatrix &props, bool testEdges) {
  return detail::runScreenedMeshProps(passesOf(path), X, columnMajorFaces(F), O,
                                      props, testEdges, Summation::sequential);
}

FaceListScreen computeScreenedMeshWith(EvaluationPath path,
                                       const ConstVertexList &X,
                                       const ConstFaceList &F,
                                       const double O[3],
                                       const ColumnMatrix &props,
                                       bool testEdges, Summation summation) {
  return detail::runScreenedMeshProps(passesOf(path), X, F, O, props, testEdges,
                                      summation);
}

void sumTrianglesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                      const ConstColumnMatrix &P2, const ConstColumnMatrix &P3,
                      RawMoments &raw) {
  passesOf(path).sum({P1, P2, P3, {0, 3, nullptr}}, raw);
}

void accumulateTrianglesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                             const ConstColumnMatrix &P2,
                             const ConstColumnMatrix &P3,
                             const ConstColumnMatrix &T, RawMoments &raw,
                             const ColumnMatrix &grads) {
  passesOf(path).accumulate({P1, P2, P3, T}, raw, grads);
}

void convertGradientsWith(EvaluationPath path, const RawMoments &raw,
                          const ColumnMatrix &grads) {
  passesOf(path).convert(raw, grads);
}

void convertAndProjectGradientsWith(EvaluationPath path, const RawMoments &raw,
                                    const ColumnMatrix &grads,
                                    const ConstColumnMatrix &D,
                                    const ColumnMatrix &dirDerivs) {
  passesOf(path).convertAndProject(raw, grads, D, dirDerivs);
}

} // namespace solidprops
