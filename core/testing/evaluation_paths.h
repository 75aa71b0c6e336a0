// The evaluation paths one by one, for the tests that compare them bit for
// bit and for the benchmarks that time them. The front ends never need it:
// the operations of mass_properties.h choose their path themselves. Not
// installed.
#ifndef SOLIDPROPS_CORE_EVALUATION_PATHS_H
#define SOLIDPROPS_CORE_EVALUATION_PATHS_H

#include "core/hessian_operation.h"
#include "core/mass_properties.h"
#include "core/pipeline.h"

#include <cstdint>

namespace solidprops {

/// How the passes are evaluated. Every path gives the same bits.
enum class EvaluationPath {
  /// One triangle and one vertex at a time, phase after phase.
  straightforward,
  /// Standard C++; two triangles or vertices per step where the compiler
  /// has vector types.
  portable,
  /// Four triangles or vertices per AVX2 register; x86-64 processors with
  /// AVX2 and FMA only.
  avx2,
};

/// Whether this build and this processor can run the path.
bool isEvaluationPathAvailable(EvaluationPath path);

/// The path that the operations of mass_properties.h take.
EvaluationPath detectEvaluationPath();

/// "straightforward", "portable" or "avx2".
const char *evaluationPathName(EvaluationPath path);

// The operations of mass_properties.h, and their passes one by one, on a
// chosen path. A path that is not available (isEvaluationPathAvailable) is
// replaced by the portable one. Shapes and preconditions are those of
// computeMassProperties; the passes add to raw and grads without clearing.

void computeMassPropertiesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                               const ConstColumnMatrix &P2,
                               const ConstColumnMatrix &P3,
                               const ConstColumnMatrix &T,
                               const ConstColumnMatrix &D,
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs);
void computeMassPropertiesOnlyWith(EvaluationPath path,
                                   const ConstColumnMatrix &P1,
                                   const ConstColumnMatrix &P2,
                                   const ConstColumnMatrix &P3,
                                   const ColumnMatrix &props);
void computeMassPropertiesAndGradientsWith(EvaluationPath path,
                                           const ConstColumnMatrix &P1,
                                           const ConstColumnMatrix &P2,
                                           const ConstColumnMatrix &P3,
                                           const ConstColumnMatrix &T,
                                           const ColumnMatrix &props,
                                           const ColumnMatrix &grads);

void computeMeshMassPropertiesWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const ConstColumnMatrix &D, const double O[3], const ColumnMatrix &props,
    const ColumnMatrix &grads, const ColumnMatrix &dirDerivs);
void computeMeshMassPropertiesOnlyWith(EvaluationPath path,
                                       const ConstVertexList &X,
                                       const ConstColumnMatrix &F,
                                       const double O[3],
                                       const ColumnMatrix &props);
void computeMeshMassPropertiesAndGradientsWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const double O[3], const ColumnMatrix &props, const ColumnMatrix &grads);
FaceListScreen computeScreenedMeshMassPropertiesOnlyWith(
    EvaluationPath path, const ConstVertexList &X, const ConstColumnMatrix &F,
    const double O[3], const ColumnMatrix &props, bool testEdges);

/// The mesh pipeline over a face list of any numbering, checked entries.
void computeMeshWith(EvaluationPath path, const ConstVertexList &X,
                     const ConstFaceList &F, const ConstColumnMatrix &D,
                     const double O[3], WantedResults wanted,
                     const MeshResults &out,
                     Summation summation = Summation::sequential);
/// The second-order run of computeMeshHessianVectorProducts over a face
/// list of any numbering, checked entries, at the reference point O;
/// rawBlocks is 30 nv doubles of scratch.
void computeMeshHessianWith(EvaluationPath path, const ConstVertexList &X,
                            const ConstFaceList &F, const ConstColumnMatrix &W,
                            const double O[3], Summation summation,
                            double *rawBlocks, const MeshHessianResults &out);
/// The screened props pass over a face list of any numbering.
FaceListScreen
computeScreenedMeshWith(EvaluationPath path, const ConstVertexList &X,
                        const ConstFaceList &F, const double O[3],
                        const ColumnMatrix &props, bool testEdges,
                        Summation summation = Summation::sequential);

void sumTrianglesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                      const ConstColumnMatrix &P2, const ConstColumnMatrix &P3,
                      RawMoments &raw);
void accumulateTrianglesWith(EvaluationPath path, const ConstColumnMatrix &P1,
                             const ConstColumnMatrix &P2,
                             const ConstColumnMatrix &P3,
                             const ConstColumnMatrix &T, RawMoments &raw,
                             const ColumnMatrix &grads);
void convertGradientsWith(EvaluationPath path, const RawMoments &raw,
                          const ColumnMatrix &grads);
void convertAndProjectGradientsWith(EvaluationPath path, const RawMoments &raw,
                                    const ColumnMatrix &grads,
                                    const ConstColumnMatrix &D,
                                    const ColumnMatrix &dirDerivs);

using detail::clearMatrix;

#if SOLIDPROPS_HAVE_AVX2_PATH
/// The AVX2 division by a constant: out[i] = x[i] / d with d one of 6, 24,
/// 60, 120, through the multiply and the fused multiply-add that the AVX2
/// path uses, without its range guard. Exact for zeros and for every finite
/// x with |x| >= 2^-960, which includes every nonzero numerator that the
/// guard admits; only callable where isEvaluationPathAvailable(avx2).
void divideByConstantAvx2(const double *x, std::int32_t count, std::int32_t d,
                          double *out);
#endif

} // namespace solidprops

#endif // SOLIDPROPS_CORE_EVALUATION_PATHS_H
