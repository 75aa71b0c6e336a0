#include "core/pipeline.h"
#include "core/formulas.h"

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

RawMoments finishedMoments(const CompensatedMoments &m) {
  const RawMoments &s = m.sum, &e = m.error;
  return {s.Vol + e.Vol, s.Mx + e.Mx,   s.My + e.My,   s.Mz + e.Mz,
          s.Mxx + e.Mxx, s.Myy + e.Myy, s.Mzz + e.Mzz, s.Mxy + e.Mxy,
          s.Myz + e.Myz, s.Mxz + e.Mxz};
}

void writeProps(const RawMoments &raw, const double *shiftedBy,
                const ColumnMatrix &props) {
  const MassProperties m = formulas::massPropertiesOf(raw);
  const double values[10] = {m.Vol, m.cx,  m.cy,  m.cz,  m.Ixx,
                             m.Iyy, m.Izz, m.Ixy, m.Iyz, m.Ixz};
  for (int r = 0; r < 10; ++r)
    props.data[r] = values[r];
  // The centroid is the one result that depends on the frame.
  if (shiftedBy != nullptr)
    for (int c = 0; c < 3; ++c)
      props.data[1 + c] = props.data[1 + c] + shiftedBy[c];
}

} // namespace detail
} // namespace solidprops
