// The interchangeable implementations of the core's passes, for the
// operations of mass_properties.h, for the tests that compare them bit for
// bit and for the benchmarks that time them one by one. Not part of the
// interface that the front ends use.
//
// Every path gives the same bits as the straightforward evaluation
// (KernelPath::reference, the code of raw_moments.cpp, vertex_gradients.cpp,
// gradient_conversion.cpp and computeMassPropertiesReference); they differ in
// how many triangles or vertices one instruction handles and in how the
// passes over the result matrices are fused.
#ifndef SOLIDPROPS_CORE_KERNEL_PATHS_H
#define SOLIDPROPS_CORE_KERNEL_PATHS_H

#include "core/mass_properties.h"

#include <cstdint>

// The AVX2 path exists only in builds for x86-64 by GCC or Clang; elsewhere
// (arm64, other compilers) the portable path is all there is.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#define SOLIDPROPS_HAVE_AVX2_PATH 1
#else
#define SOLIDPROPS_HAVE_AVX2_PATH 0
#endif

namespace solidprops {

/// How the passes are evaluated.
enum class KernelPath {
  /// One triangle and one vertex at a time, through the public per-triangle
  /// and per-vertex operations, phase after phase: the reference.
  reference,
  /// Standard C++ only; two triangles or vertices per step where the
  /// compiler has vector types (SSE2 on x86-64, NEON on arm64).
  portable,
  /// Four triangles or vertices per AVX2 register, with FMA for the exact
  /// division by the constants; x86-64 processors with AVX2 and FMA only.
  avx2,
};

/// Whether this build and this processor can run the path.
bool isKernelPathAvailable(KernelPath path);

/// The path that the operations of mass_properties.h take: avx2 when the
/// processor (and the operating system) supports AVX2 and FMA, portable
/// otherwise. Asks the processor on every call; keeps nothing.
KernelPath detectKernelPath();

// ---------------------------------------------------------------------------
// The operations of mass_properties.h on a chosen path. A path that is not
// available (isKernelPathAvailable) is replaced by the portable one.

void computeMassPropertiesWith(KernelPath path, const ColumnMatrix &P1,
                               const ColumnMatrix &P2, const ColumnMatrix &P3,
                               const ColumnMatrix &T, const ColumnMatrix &D,
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs);

void computeMassPropertiesOnlyWith(KernelPath path, const ColumnMatrix &P1,
                                   const ColumnMatrix &P2,
                                   const ColumnMatrix &P3,
                                   const ColumnMatrix &props);

void computeMassPropertiesAndGradientsWith(
    KernelPath path, const ColumnMatrix &P1, const ColumnMatrix &P2,
    const ColumnMatrix &P3, const ColumnMatrix &T, const ColumnMatrix &props,
    const ColumnMatrix &grads);

/// The straightforward evaluation: the five phases one after the other,
/// every triangle through addTriangleMoments and scatterTriangleGradients,
/// every vertex through convertVertexGradients and projectVertexGradients.
void computeMassPropertiesReference(
    const ColumnMatrix &P1, const ColumnMatrix &P2, const ColumnMatrix &P3,
    const ColumnMatrix &T, const ColumnMatrix &D, const ColumnMatrix &props,
    const ColumnMatrix &grads, const ColumnMatrix &dirDerivs);

// ---------------------------------------------------------------------------
// The passes themselves, one path at a time, for the benchmarks. Same
// shapes and preconditions as computeMassProperties.

/// Phase 1 without gradients: adds every triangle's ten contributions to
/// raw, in row order.
void sumTrianglesWith(KernelPath path, const ColumnMatrix &P1,
                      const ColumnMatrix &P2, const ColumnMatrix &P3,
                      RawMoments &raw);

/// Phase 1: adds the contributions to raw and the 90 gradient terms of every
/// triangle to grads (10 x 3V), in row order. grads is added to, not
/// cleared.
void accumulateTrianglesWith(KernelPath path, const ColumnMatrix &P1,
                             const ColumnMatrix &P2, const ColumnMatrix &P3,
                             const ColumnMatrix &T, RawMoments &raw,
                             const ColumnMatrix &grads);

/// Phase 2, as convertVertexGradients.
void convertGradientsWith(KernelPath path, const RawMoments &raw,
                          const ColumnMatrix &grads);

/// Phases 2 and 3: converts every block of grads and projects it onto its
/// row of D into dirDerivs. Fused paths visit each block once.
void convertAndProjectGradientsWith(KernelPath path, const RawMoments &raw,
                                    const ColumnMatrix &grads,
                                    const ColumnMatrix &D,
                                    const ColumnMatrix &dirDerivs);

/// Sets every element of m to +0.0.
void clearMatrix(const ColumnMatrix &m);

// ---------------------------------------------------------------------------
// The AVX2 division by a constant, for the tests: out[i] = x[i] / d with d
// one of 6, 24, 60, 120, through the two multiplies (one of them fused with
// the addition) that the AVX2 path uses, without its range guard. Exact for
// zeros and for every finite x with |x| >= 2^-960, which includes every
// nonzero numerator that the guard admits; only callable where
// isKernelPathAvailable(KernelPath::avx2).
#if SOLIDPROPS_HAVE_AVX2_PATH
void divideByConstantAvx2(const double *x, std::int32_t count, std::int32_t d,
                          double *out);
#endif

namespace detail {

// Each path's passes, defined in its own translation unit.
void sumTrianglesReference(const ColumnMatrix &P1, const ColumnMatrix &P2,
                           const ColumnMatrix &P3, RawMoments &raw);
void accumulateTrianglesReference(const ColumnMatrix &P1,
                                  const ColumnMatrix &P2,
                                  const ColumnMatrix &P3, const ColumnMatrix &T,
                                  RawMoments &raw, const ColumnMatrix &grads);
void sumTrianglesPortable(const ColumnMatrix &P1, const ColumnMatrix &P2,
                          const ColumnMatrix &P3, RawMoments &raw);
void accumulateTrianglesPortable(const ColumnMatrix &P1, const ColumnMatrix &P2,
                                 const ColumnMatrix &P3, const ColumnMatrix &T,
                                 RawMoments &raw, const ColumnMatrix &grads);
void convertGradientsPortable(const RawMoments &raw, const ColumnMatrix &grads);
void convertAndProjectGradientsPortable(const RawMoments &raw,
                                        const ColumnMatrix &grads,
                                        const ColumnMatrix &D,
                                        const ColumnMatrix &dirDerivs);

#if SOLIDPROPS_HAVE_AVX2_PATH
void sumTrianglesAvx2(const ColumnMatrix &P1, const ColumnMatrix &P2,
                      const ColumnMatrix &P3, RawMoments &raw);
void accumulateTrianglesAvx2(const ColumnMatrix &P1, const ColumnMatrix &P2,
                             const ColumnMatrix &P3, const ColumnMatrix &T,
                             RawMoments &raw, const ColumnMatrix &grads);
void convertGradientsAvx2(const RawMoments &raw, const ColumnMatrix &grads);
void convertAndProjectGradientsAvx2(const RawMoments &raw,
                                    const ColumnMatrix &grads,
                                    const ColumnMatrix &D,
                                    const ColumnMatrix &dirDerivs);
#endif

} // namespace detail
} // namespace solidprops

#endif // SOLIDPROPS_CORE_KERNEL_PATHS_H
