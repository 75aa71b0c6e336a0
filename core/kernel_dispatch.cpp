// The core operations of mass_properties.h, on the path that the processor
// allows, and the same operations on a path chosen by the caller.
#include "core/kernel_paths.h"
#include "core/mass_properties.h"

#include <cstddef>
#include <cstring>

namespace solidprops {

bool isKernelPathAvailable(KernelPath path) {
  switch (path) {
  case KernelPath::reference:
  case KernelPath::portable:
    return true;
  case KernelPath::avx2:
    return detectKernelPath() == KernelPath::avx2;
  }
  return false;
}

KernelPath detectKernelPath() {
#if SOLIDPROPS_HAVE_AVX2_PATH
  // The runtime's answers include the operating system's support for the
  // 256-bit register state. Initialising is cheap once done, and needed
  // when a constructor of a host's library calls in first.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return KernelPath::avx2;
#endif
  return KernelPath::portable;
}

namespace {

KernelPath runnable(KernelPath path) {
  return isKernelPathAvailable(path) ? path : KernelPath::portable;
}

} // namespace

void clearMatrix(const ColumnMatrix &m) {
  const std::size_t count =
      static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols);
  // All bits zero is +0.0.
  if (count != 0)
    std::memset(m.data, 0, count * sizeof(double));
}

void sumTrianglesWith(KernelPath path, const ColumnMatrix &P1,
                      const ColumnMatrix &P2, const ColumnMatrix &P3,
                      RawMoments &raw) {
  switch (runnable(path)) {
  case KernelPath::reference:
    detail::sumTrianglesReference(P1, P2, P3, raw);
    return;
  case KernelPath::portable:
    detail::sumTrianglesPortable(P1, P2, P3, raw);
    return;
  case KernelPath::avx2:
#if SOLIDPROPS_HAVE_AVX2_PATH
    detail::sumTrianglesAvx2(P1, P2, P3, raw);
#endif
    return;
  }
}

void accumulateTrianglesWith(KernelPath path, const ColumnMatrix &P1,
                             const ColumnMatrix &P2, const ColumnMatrix &P3,
                             const ColumnMatrix &T, RawMoments &raw,
                             const ColumnMatrix &grads) {
  switch (runnable(path)) {
  case KernelPath::reference:
    detail::accumulateTrianglesReference(P1, P2, P3, T, raw, grads);
    return;
  case KernelPath::portable:
    detail::accumulateTrianglesPortable(P1, P2, P3, T, raw, grads);
    return;
  case KernelPath::avx2:
#if SOLIDPROPS_HAVE_AVX2_PATH
    detail::accumulateTrianglesAvx2(P1, P2, P3, T, raw, grads);
#endif
    return;
  }
}

void convertGradientsWith(KernelPath path, const RawMoments &raw,
                          const ColumnMatrix &grads) {
  switch (runnable(path)) {
  case KernelPath::reference:
    convertVertexGradients(raw, grads);
    return;
  case KernelPath::portable:
    detail::convertGradientsPortable(raw, grads);
    return;
  case KernelPath::avx2:
#if SOLIDPROPS_HAVE_AVX2_PATH
    detail::convertGradientsAvx2(raw, grads);
#endif
    return;
  }
}

void convertAndProjectGradientsWith(KernelPath path, const RawMoments &raw,
                                    const ColumnMatrix &grads,
                                    const ColumnMatrix &D,
                                    const ColumnMatrix &dirDerivs) {
  switch (runnable(path)) {
  case KernelPath::reference:
    convertVertexGradients(raw, grads);
    projectVertexGradients(grads, D, dirDerivs);
    return;
  case KernelPath::portable:
    detail::convertAndProjectGradientsPortable(raw, grads, D, dirDerivs);
    return;
  case KernelPath::avx2:
#if SOLIDPROPS_HAVE_AVX2_PATH
    detail::convertAndProjectGradientsAvx2(raw, grads, D, dirDerivs);
#endif
    return;
  }
}

void computeMassPropertiesWith(KernelPath path, const ColumnMatrix &P1,
                               const ColumnMatrix &P2, const ColumnMatrix &P3,
                               const ColumnMatrix &T, const ColumnMatrix &D,
                               const ColumnMatrix &props,
                               const ColumnMatrix &grads,
                               const ColumnMatrix &dirDerivs) {
  if (path == KernelPath::reference) {
    computeMassPropertiesReference(P1, P2, P3, T, D, props, grads, dirDerivs);
    return;
  }
  // props and dirDerivs are written in full by the last passes, so only
  // grads, which the triangle pass adds to, is cleared.
  clearMatrix(grads);
  RawMoments raw = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  accumulateTrianglesWith(path, P1, P2, P3, T, raw, grads);
  convertAndProjectGradientsWith(path, raw, grads, D, dirDerivs);
  massPropertiesFromRaw(raw, props);
}

void computeMassPropertiesOnlyWith(KernelPath path, const ColumnMatrix &P1,
                                   const ColumnMatrix &P2,
                                   const ColumnMatrix &P3,
                                   const ColumnMatrix &props) {
  RawMoments raw = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  sumTrianglesWith(path, P1, P2, P3, raw);
  massPropertiesFromRaw(raw, props);
}

void computeMassPropertiesAndGradientsWith(
    KernelPath path, const ColumnMatrix &P1, const ColumnMatrix &P2,
    const ColumnMatrix &P3, const ColumnMatrix &T, const ColumnMatrix &props,
    const ColumnMatrix &grads) {
  clearMatrix(grads);
  RawMoments raw = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  accumulateTrianglesWith(path, P1, P2, P3, T, raw, grads);
  convertGradientsWith(path, raw, grads);
  massPropertiesFromRaw(raw, props);
}

void computeMassProperties(const ColumnMatrix &P1, const ColumnMatrix &P2,
                           const ColumnMatrix &P3, const ColumnMatrix &T,
                           const ColumnMatrix &D, const ColumnMatrix &props,
                           const ColumnMatrix &grads,
                           const ColumnMatrix &dirDerivs) {
  computeMassPropertiesWith(detectKernelPath(), P1, P2, P3, T, D, props, grads,
                            dirDerivs);
}

void computeMassPropertiesOnly(const ColumnMatrix &P1, const ColumnMatrix &P2,
                               const ColumnMatrix &P3,
                               const ColumnMatrix &props) {
  computeMassPropertiesOnlyWith(detectKernelPath(), P1, P2, P3, props);
}

void computeMassPropertiesAndGradients(const ColumnMatrix &P1,
                                       const ColumnMatrix &P2,
                                       const ColumnMatrix &P3,
                                       const ColumnMatrix &T,
                                       const ColumnMatrix &props,
                                       const ColumnMatrix &grads) {
  computeMassPropertiesAndGradientsWith(detectKernelPath(), P1, P2, P3, T,
                                        props, grads);
}

} // namespace solidprops
