// Bit patterns of doubles, and the special values every harness feeds the
// core. Results are compared bit for bit, so a -0 for a +0 or a NaN of
// another sign is a difference; see docs/conventions.md, "Signed zeros of
// the conversion", for where each zero comes from.
#ifndef SOLIDPROPS_TESTS_SUPPORT_BITS_H
#define SOLIDPROPS_TESTS_SUPPORT_BITS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace solidprops::support {

std::uint64_t bitsOf(double x);
double fromBits(std::uint64_t bits);

bool sameBits(double a, double b);
bool sameBits(const std::vector<double> &a, const std::vector<double> &b);
/// Same bits, or both NaN: which NaN an operation on two NaNs returns is
/// not fixed by IEEE 754, so NaN results are compared as NaN only.
bool sameValue(double a, double b);
bool isPlusZero(double x);
bool isMinusZero(double x);

/// "1.5 (0x3ff8000000000000)": a value with its bits, for messages.
std::string describeBits(double x);

/// The first element at which two results differ bit for bit (or, with
/// nanMatchesNaN, also not both NaN), or the size when none does; a
/// difference in size is reported as element 0.
std::size_t firstDifference(const std::vector<double> &a,
                            const std::vector<double> &b,
                            bool nanMatchesNaN = false);

/// What every result element is pre-filled with: a signalling NaN.
/// Arithmetic on x86-64 and arm64 only ever delivers quiet NaNs, so an
/// element that still holds it was never written. Inputs never hold it.
constexpr std::uint64_t kUnwrittenBits = 0x7FF4DEADBEEF0BADull;

/// The NaN of MATLAB and Octave, also what x86 makes of 0/0 and Inf - Inf.
/// Host data hold this one encoding only.
double hostNaN();

struct SpecialValue {
  double value;
  const char *label;
  /// false for a value that host data never hold (a second NaN encoding):
  /// with it, the sign of a NaN result is not reproducible.
  bool inHostData;
};

/// Signed zeros, both NaN signs, infinities, subnormals, and both sides of
/// 2^-140 and 2^150, where the AVX2 path leaves its exact FMA division for
/// the hardware one.
const std::vector<SpecialValue> &specialValues();

} // namespace solidprops::support

#endif // SOLIDPROPS_TESTS_SUPPORT_BITS_H
