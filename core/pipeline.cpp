#include "core/pipeline.h"

#include <cstddef>
#include <cstring>

namespace solidprops {
namespace detail {

bool processorHasAvx2() {
#if SOLIDPROPS_HAVE_AVX2_PATH
  // The runtime's answers include the operating system's support for the
  // 256-bit register state. Initialising is cheap once done, and needed
  // when a constructor of a host's library calls in first.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

const PathPasses &dispatchedPasses() {
#if SOLIDPROPS_HAVE_AVX2_PATH
  if (processorHasAvx2())
    return kAvx2Passes;
#endif
  return kPortablePasses;
}

void clearMatrix(const ColumnMatrix &m) {
  const std::size_t count =
      static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols);
  // All bits zero is +0.0.
  if (count != 0)
    std::memset(m.data, 0, count * sizeof(double));
}

namespace {

constexpr RawMoments kNoMoments = {0.0, 0.0, 0.0, 0.0, 0.0,
                                   0.0, 0.0, 0.0, 0.0, 0.0};

} // namespace

void runPipeline(const PathPasses &path, const CornerMatrices &P,
                 const ConstColumnMatrix &T, const ConstColumnMatrix &D,
                 const ColumnMatrix &props, const ColumnMatrix &grads,
                 const ColumnMatrix &dirDerivs) {
  clearMatrix(grads);
  RawMoments raw = kNoMoments;
  path.accumulateTriangles(P, T, raw, grads);
  // The vertex passes read the raw sums as the triangle pass left them.
  path.convertAndProjectGradients(raw, grads, D, dirDerivs);
  massPropertiesFromRaw(raw, props);
}

void runPropsPipeline(const PathPasses &path, const CornerMatrices &P,
                      const ColumnMatrix &props) {
  RawMoments raw = kNoMoments;
  path.sumTriangles(P, raw);
  massPropertiesFromRaw(raw, props);
}

void runPropsAndGradientsPipeline(const PathPasses &path,
                                  const CornerMatrices &P,
                                  const ConstColumnMatrix &T,
                                  const ColumnMatrix &props,
                                  const ColumnMatrix &grads) {
  clearMatrix(grads);
  RawMoments raw = kNoMoments;
  path.accumulateTriangles(P, T, raw, grads);
  path.convertGradients(raw, grads);
  massPropertiesFromRaw(raw, props);
}

} // namespace detail
} // namespace solidprops
