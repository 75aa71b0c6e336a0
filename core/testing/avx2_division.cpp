// The AVX2 division by a constant on its own, for the tests that check it
// against the hardware division. Enables AVX2 and FMA for itself, as the
// AVX2 path does; only callable where that path is available.
#include "core/pipeline.h"
#include "core/testing/evaluation_paths.h"

#include <cstdint>

#if SOLIDPROPS_HAVE_AVX2_PATH

#include "core/paths/avx2_begin.h"

#include "core/paths/exact_division.h"

namespace solidprops {

void divideByConstantAvx2(const double *x, std::int32_t count, std::int32_t d,
                          double *out) {
  using detail::Quad;
  for (std::int32_t i = 0; i < count; i += 4) {
    double in[4] = {0.0, 0.0, 0.0, 0.0}, q[4];
    for (std::int32_t l = 0; l < 4 && i + l < count; ++l)
      in[l] = x[i + l];
    const Quad v = _mm256_loadu_pd(in);
    Quad r;
    switch (d) {
    case 6:
      r = detail::divideExactly<6>(v);
      break;
    case 24:
      r = detail::divideExactly<24>(v);
      break;
    case 60:
      r = detail::divideExactly<60>(v);
      break;
    default:
      r = detail::divideExactly<120>(v);
      break;
    }
    _mm256_storeu_pd(q, r);
    for (std::int32_t l = 0; l < 4 && i + l < count; ++l)
      out[i + l] = q[l];
  }
}

} // namespace solidprops

#include "core/paths/avx2_end.h"

#endif // SOLIDPROPS_HAVE_AVX2_PATH
