// Canaries for the floating-point build flags. With a = 1 + 2^-27 and
// b = 1 - 2^-27 the exact product is 1 - 2^-54, which rounds (to even) to 1,
// so a*b - 1 is 0 when the product is rounded first and -2^-54 when a fused
// multiply-add keeps it exact. A compiler allowed to contract (no
// -ffp-contract=off, fast-math, or an FMA target such as a build for the host
// processor or arm64 by default) makes these fail.
#include "core/mass_properties.h"
#include "core/mass_properties_internal.h"

#include <gtest/gtest.h>

namespace solidprops {
namespace test {
namespace {

// volatile keeps the operands out of constant folding, so the arithmetic is
// compiled under the flags being checked.
volatile double kA = 1.0 + 0x1p-27;
volatile double kB = 1.0 - 0x1p-27;
volatile double kC = -1.0;

TEST(FpContract, TestCodeDoesNotFuseMultiplyAdd) {
  const double a = kA, b = kB, c = kC;
  const double r = a * b + c;
  EXPECT_EQ(r, 0.0) << "a*b + c was fused (got " << r
                    << ", -2^-54 = " << -0x1p-54 << ")";
}

// The same through the core library, built by its own flags:
// quotientDerivative(1, a, b, 1) = (a*b - 1*1) / (a*a).
TEST(FpContract, CoreDoesNotFuseMultiplyAdd) {
  const double a = kA, b = kB;
  EXPECT_EQ(quotientDerivative(1.0, a, b, 1.0), 0.0)
      << "the core fused W*dA - A*dW";
}

} // namespace
} // namespace test
} // namespace solidprops
