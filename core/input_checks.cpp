#include "core/mass_properties.h"

#include <cmath>
#include <cstddef>

namespace solidprops {

InvalidVertexNumber findInvalidVertexNumber(const ColumnMatrix &T,
                                            std::int32_t V) {
  const std::ptrdiff_t N = T.rows;
  const double last = static_cast<double>(V);
  for (std::ptrdiff_t i = 0; i < N; ++i) {
    for (std::int32_t k = 0; k < 3; ++k) {
      const double t = T.data[i + k * N];
      // Written so that NaN fails the range test.
      if (!(t >= 1.0 && t <= last) || std::trunc(t) != t)
        return {true, static_cast<std::int32_t>(i), k, t};
    }
  }
  return {false, -1, -1, 0.0};
}

} // namespace solidprops
