// Division of four doubles by 6, 24, 60 or 120 in a multiply and one fused
// multiply-add, giving exactly the quotients of the hardware division, and
// the range guard under which that holds. For the AVX2 path only: include it
// where AVX2 and FMA are enabled, after <immintrin.h>.
//
#ifndef SOLIDPROPS_CORE_PATHS_EXACT_DIVISION_H
#define SOLIDPROPS_CORE_PATHS_EXACT_DIVISION_H

#include "core/formulas.h"

#include <immintrin.h>

namespace solidprops {
namespace detail {
namespace {

// The vector type of __m256d without its may_alias attribute, which a
// template argument cannot carry; the two convert freely.
typedef double Quad __attribute__((vector_size(32)));

// With y = RN(1/d) and t = RN(1/d - y), the multiply and the FMA of
// q = RN(x y + RN(x t)) give RN(x / d) for every x that the guard below
// admits (every quotient Q = x / d normal, |Q| >= 2^-967):
//  - x y + x t = Q + x (y + t - 1/d), with |y + t - 1/d| <= |y| 2^-105, and
//    RN(x t) lies within |x t| 2^-53 <= |x y| 2^-106 of x t, or within
//    2^-1075 if it is subnormal. So the FMA rounds Q + e once, with
//    |e| < |Q| 2^-103 + 2^-1075 < ulp(Q) 2^-49.
//  - Write d = d' 2^k with d' = 3 or 15. A midpoint M between two doubles
//    near Q is an odd multiple of ulp(Q) / 2, so d M is an odd multiple of
//    2^k ulp(Q) / 2, while x, a multiple of ulp(x) >= 2^(k+1) ulp(Q), is an
//    even one: |Q - M| = |x - d M| / d >= ulp(Q) / (2 d'), far more than
//    |e|. So Q + e rounds like Q (when Q is a double too, since
//    |e| < ulp(Q) / 4).
// Zeros pass exactly, with their sign (x t and x y + x t are zeros of the
// sign of x). Infinities, NaNs and subnormal quotients break the argument;
// the guard keeps them out. All of it assumes rounding to nearest, the mode
// that hosts run in.
//
// The bits of 1/3 = 0.010101...b and 1/15 = 0.000100010001...b repeat with
// periods of 2 and 4, so 1/d = y (1 + 2^-p + 2^-2p + ...) with p = 54 for
// d' = 3 and p = 56 for d' = 15, the first multiples of the period that clear
// y's 53 bits: t = y 2^-p (the core tests check it).
template <int D> inline Quad divideExactly(Quad x) {
  static_assert(D == 6 || D == 24 || D == 60 || D == 120, "d = 3 or 15 2^k");
  constexpr double y = 1.0 / D;
  constexpr double t = y * (D % 5 == 0 ? 0x1p-56 : 0x1p-54);
  return _mm256_fmadd_pd(x, _mm256_set1_pd(y),
                         _mm256_mul_pd(x, _mm256_set1_pd(t)));
}

struct FmaDivide {
  static Quad by6(Quad x) { return divideExactly<6>(x); }
  static Quad by24(Quad x) { return divideExactly<24>(x); }
  static Quad by60(Quad x) { return divideExactly<60>(x); }
  static Quad by120(Quad x) { return divideExactly<120>(x); }
};

// Whether every coordinate of the four triangles is 0 or has a magnitude in
// [2^-140, 2^150]. Every numerator is a homogeneous polynomial of degree at
// most 5 in the coordinates, evaluated by sums and products whose nonzero
// results are multiples of 2^-192 per degree (each coordinate is a multiple
// of 2^-192); so every nonzero numerator, and every intermediate, lies in
// [2^-960, 2^780] and every quotient is normal and finite. Coordinates
// outside the range (NaN and infinities included) send the four triangles
// to the hardware division.
inline bool fitsExactDivision(const formulas::Corners<Quad> &p) {
  const Quad magnitude =
      _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  const Quad lo = _mm256_set1_pd(0x1p-140);
  const Quad hi = _mm256_set1_pd(0x1p150);
  const Quad zero = _mm256_setzero_pd();
  const Quad c[9] = {p.x1, p.y1, p.z1, p.x2, p.y2, p.z2, p.x3, p.y3, p.z3};
  Quad outside = zero;
  for (const Quad &ci : c) {
    const Quad a = _mm256_and_pd(ci, magnitude);
    const Quad tiny = _mm256_and_pd(_mm256_cmp_pd(a, lo, _CMP_LT_OQ),
                                    _mm256_cmp_pd(a, zero, _CMP_NEQ_OQ));
    const Quad large = _mm256_cmp_pd(a, hi, _CMP_NLE_UQ); // NaN too
    outside = _mm256_or_pd(outside, _mm256_or_pd(tiny, large));
  }
  return _mm256_movemask_pd(outside) == 0;
}

} // namespace
} // namespace detail
} // namespace solidprops

#endif // SOLIDPROPS_CORE_PATHS_EXACT_DIVISION_H
