/*
 * Compares doubles by their stored bits, which are copied out with memcpy because reading them
 * through a cast pointer would break the aliasing rules. The scalar and vector comparisons, the
 * zero tests and the message text all rest on that copy. A table of special values, built on first
 * use and shared afterwards, supplies inputs.
 */
#include "tests/support/bits.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace solidprops::support {

std::uint64_t bitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double fromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

bool sameBits(double a, double b) { return bitsOf(a) == bitsOf(b); }

bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() &&
         (a.empty() ||
          std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Two NaNs match whatever their sign or payload; a NaN against a number does not, and +0 still
// differs from -0.
bool sameValue(double a, double b) {
  return sameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

bool isPlusZero(double x) { return bitsOf(x) == 0; }

bool isMinusZero(double x) { return bitsOf(x) == bitsOf(-0.0); }

std::string describeBits(double x) {
  char text[64];
  // Seventeen significant digits are enough to tell any two finite doubles apart.
  std::snprintf(text, sizeof text, "%.17g (0x%016llx)", x,
                static_cast<unsigned long long>(bitsOf(x)));
  return text;
}

std::size_t firstDifference(const std::vector<double> &a,
                            const std::vector<double> &b, bool nanMatchesNaN) {
  // Two empty vectors also give 0, here as their size, so a caller must compare sizes before
  // reading 0 as a difference.
  if (a.size() != b.size())
    return 0;
  for (std::size_t j = 0; j < a.size(); ++j)
    if (nanMatchesNaN ? !sameValue(a[j], b[j]) : !sameBits(a[j], b[j]))
      return j;
  return a.size();
}

// A quiet NaN with the sign bit set.
double hostNaN() { return fromBits(0xfff8000000000000u); }

const std::vector<SpecialValue> &specialValues() {
  static const std::vector<SpecialValue> values = [] {
    const double inf = std::numeric_limits<double>::infinity();
    return std::vector<SpecialValue>{
        {hostNaN(), "NaN", true},
        {fromBits(0x7ff8000000000000u), "+NaN", false},
        {inf, "+Inf", true},
        {-inf, "-Inf", true},
        {std::numeric_limits<double>::denorm_min(), "least subnormal", true},
        {-1e-310, "-1e-310", true},
        {0x1p-140, "2^-140", true},
        {std::nextafter(0x1p-140, 0.0), "below 2^-140", true},
        {0x1p150, "2^150", true},
        {std::nextafter(0x1p150, inf), "above 2^150", true},
        {1e300, "1e300", true},
        {-1e155, "-1e155", true},
        {0.0, "+0", true},
        {-0.0, "-0", true},
    };
  }();
  return values;
}

} // namespace solidprops::support
