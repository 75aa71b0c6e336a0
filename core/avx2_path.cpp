// The AVX2 path: four triangles (or vertices) per 256-bit register, the
// same operations in the same order as the scalar evaluation in every lane,
// then each triangle's terms added to the sums and blocks in row order.
//
// Only the dispatcher calls into this file, and only on a processor that
// has AVX2 and FMA. The build gives this file alone -mavx2 -mfma; builds that
// compile every core file with the same flags (the Octave extension) get the
// same instruction set from the target pragmas below instead. Nothing from
// the standard library is instantiated here, so no AVX2 copy of a shared
// inline function can reach the rest of the program.
#include "core/kernel_paths.h"

#include <cstddef>
#include <cstdint>

#if SOLIDPROPS_HAVE_AVX2_PATH

#if !defined(__AVX2__) || !defined(__FMA__)
#define SOLIDPROPS_AVX2_BY_PRAGMA 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))),              \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
#endif

#include <immintrin.h>

#include "core/lane_kernels.h"

namespace solidprops {
namespace detail {
namespace {

// The vector type of __m256d without its may_alias attribute, which a
// template argument cannot carry; the two convert freely.
typedef double Quad __attribute__((vector_size(32)));

// ---------------------------------------------------------------------------
// Division by the constants 6, 24, 60 and 120.
//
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
// y's 53 bits: t = y 2^-p (checked in fast_path_test.cpp).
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

struct TrueDivide {
  template <class F> static F by6(F x) { return x / 6.0; }
  template <class F> static F by24(F x) { return x / 24.0; }
  template <class F> static F by60(F x) { return x / 60.0; }
  template <class F> static F by120(F x) { return x / 120.0; }
};

// Whether every coordinate of the four triangles is 0 or has a magnitude in
// [2^-140, 2^150]. Every numerator is a homogeneous polynomial of degree at
// most 5 in the coordinates, evaluated by sums and products whose nonzero
// results are multiples of 2^-192 per degree (each coordinate is a multiple
// of 2^-192); so every nonzero numerator, and every intermediate, lies in
// [2^-960, 2^780] and every quotient is normal and finite. Coordinates
// outside the range (NaN and infinities included) send the four triangles
// to the hardware division.
inline bool fitsExactDivision(const lanes::Corners<Quad> &p) {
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

// ---------------------------------------------------------------------------
// Moving lanes: a 4 x 4 transpose turns four registers of one element per
// triangle into four registers of four elements of one triangle.

inline void transpose(Quad &a, Quad &b, Quad &c, Quad &d) {
  const Quad t0 = _mm256_unpacklo_pd(a, b); // a0 b0 a2 b2
  const Quad t1 = _mm256_unpackhi_pd(a, b); // a1 b1 a3 b3
  const Quad t2 = _mm256_unpacklo_pd(c, d);
  const Quad t3 = _mm256_unpackhi_pd(c, d);
  a = _mm256_permute2f128_pd(t0, t2, 0x20);
  b = _mm256_permute2f128_pd(t1, t3, 0x20);
  c = _mm256_permute2f128_pd(t0, t2, 0x31);
  d = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Two registers of one element per triangle to four pairs, one per triangle.
inline void pairUp(Quad a, Quad b, __m128d out[4]) {
  const Quad lo = _mm256_unpacklo_pd(a, b); // triangles 0 and 2
  const Quad hi = _mm256_unpackhi_pd(a, b); // triangles 1 and 3
  out[0] = _mm256_castpd256_pd128(lo);
  out[1] = _mm256_castpd256_pd128(hi);
  out[2] = _mm256_extractf128_pd(lo, 1);
  out[3] = _mm256_extractf128_pd(hi, 1);
}

// The inverse of pairUp for elements e[0], e[1] of four consecutive blocks.
inline void unpairBlocks(const double *b0, const double *b1, const double *b2,
                         const double *b3, Quad &a, Quad &b) {
  const Quad even = _mm256_set_m128d(_mm_loadu_pd(b2), _mm_loadu_pd(b0));
  const Quad odd = _mm256_set_m128d(_mm_loadu_pd(b3), _mm_loadu_pd(b1));
  a = _mm256_unpacklo_pd(even, odd);
  b = _mm256_unpackhi_pd(even, odd);
}

// ---------------------------------------------------------------------------
// The running sums, as three registers: (Vol, Mx, My, Mz),
// (Mxx, Myy, Mzz, Mxy) and (Myz, Mxz).
struct Sums {
  Quad a, b;
  __m128d c;
};

Sums sumsOf(const RawMoments &raw) {
  return {_mm256_setr_pd(raw.Vol, raw.Mx, raw.My, raw.Mz),
          _mm256_setr_pd(raw.Mxx, raw.Myy, raw.Mzz, raw.Mxy),
          _mm_setr_pd(raw.Myz, raw.Mxz)};
}

RawMoments momentsOf(const Sums &s) {
  double m[10];
  _mm256_storeu_pd(m, s.a);
  _mm256_storeu_pd(m + 4, s.b);
  _mm_storeu_pd(m + 8, s.c);
  return {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]};
}

// Adds the contributions of the four triangles, one triangle after the other.
inline void addContributions(Sums &s, const Quad w[10]) {
  Quad a0 = w[0], a1 = w[1], a2 = w[2], a3 = w[3];
  Quad b0 = w[4], b1 = w[5], b2 = w[6], b3 = w[7];
  transpose(a0, a1, a2, a3);
  transpose(b0, b1, b2, b3);
  __m128d c[4];
  pairUp(w[8], w[9], c);
  s.a = _mm256_add_pd(s.a, a0);
  s.b = _mm256_add_pd(s.b, b0);
  s.c = _mm_add_pd(s.c, c[0]);
  s.a = _mm256_add_pd(s.a, a1);
  s.b = _mm256_add_pd(s.b, b1);
  s.c = _mm_add_pd(s.c, c[1]);
  s.a = _mm256_add_pd(s.a, a2);
  s.b = _mm256_add_pd(s.b, b2);
  s.c = _mm_add_pd(s.c, c[2]);
  s.a = _mm256_add_pd(s.a, a3);
  s.b = _mm256_add_pd(s.b, b3);
  s.c = _mm_add_pd(s.c, c[3]);
}

inline void addContribution(RawMoments &raw, const double w[10]) {
  raw.Vol = raw.Vol + w[0];
  raw.Mx = raw.Mx + w[1];
  raw.My = raw.My + w[2];
  raw.Mz = raw.Mz + w[3];
  raw.Mxx = raw.Mxx + w[4];
  raw.Myy = raw.Myy + w[5];
  raw.Mzz = raw.Mzz + w[6];
  raw.Mxy = raw.Mxy + w[7];
  raw.Myz = raw.Myz + w[8];
  raw.Mxz = raw.Mxz + w[9];
}

struct CornerColumns {
  const double *x1, *y1, *z1, *x2, *y2, *z2, *x3, *y3, *z3;
};

CornerColumns columnsOf(const ColumnMatrix &P1, const ColumnMatrix &P2,
                        const ColumnMatrix &P3) {
  const std::ptrdiff_t N = P1.rows;
  return {P1.data, P1.data + N, P1.data + 2 * N,
          P2.data, P2.data + N, P2.data + 2 * N,
          P3.data, P3.data + N, P3.data + 2 * N};
}

inline lanes::Corners<Quad> loadQuad(const CornerColumns &c, std::ptrdiff_t i) {
  return {_mm256_loadu_pd(c.x1 + i), _mm256_loadu_pd(c.y1 + i),
          _mm256_loadu_pd(c.z1 + i), _mm256_loadu_pd(c.x2 + i),
          _mm256_loadu_pd(c.y2 + i), _mm256_loadu_pd(c.z2 + i),
          _mm256_loadu_pd(c.x3 + i), _mm256_loadu_pd(c.y3 + i),
          _mm256_loadu_pd(c.z3 + i)};
}

inline lanes::Corners<double> loadOne(const CornerColumns &c,
                                      std::ptrdiff_t i) {
  return {c.x1[i], c.y1[i], c.z1[i], c.x2[i], c.y2[i],
          c.z2[i], c.x3[i], c.y3[i], c.z3[i]};
}

// The element offsets of the blocks that the stored vertex numbers of four
// triangles name: 10 vertexBlockColumn(t), with (t - 1.0) * 3.0 truncated
// toward zero.
inline __m128i blockOffsets(const double *t) {
  const Quad column =
      _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(t), _mm256_set1_pd(1.0)),
                    _mm256_set1_pd(3.0));
  return _mm_mullo_epi32(_mm256_cvttpd_epi32(column), _mm_set1_epi32(10));
}

inline std::ptrdiff_t blockOffset(double t) {
  return std::ptrdiff_t{10} * static_cast<std::int32_t>((t - 1.0) * 3.0);
}

inline void addQuad(double *e, Quad g) {
  _mm256_storeu_pd(e, _mm256_add_pd(_mm256_loadu_pd(e), g));
}

inline void addPair(double *e, __m128d g) {
  _mm_storeu_pd(e, _mm_add_pd(_mm_loadu_pd(e), g));
}

// Forms elements m .. m + 3 (m, m + 1 at the end) of the three corner blocks
// of the four triangles and adds them at once: only these twelve terms are
// live at a time, where forming all 90 first would keep them in memory.
// Every element sees its additions in triangle order and, within a
// triangle, in corner order, which is all that shared vertices and rows such
// as (2, 2, 5) can observe.
template <class Divide, int m>
inline void addQuadTerms(const lanes::TriangleSums<Quad> &s,
                         const lanes::CornerView<Quad> corner[3],
                         double *const block[4][3]) {
  constexpr int count = m + 4 <= 30 ? 4 : 2;
  Quad t[3][4];
  for (int k = 0; k < 3; ++k)
    lanes::cornerTerms<Divide, m, count>(s, corner[k], t[k]);
  if constexpr (count == 4) {
    for (int k = 0; k < 3; ++k)
      transpose(t[k][0], t[k][1], t[k][2], t[k][3]);
    for (int l = 0; l < 4; ++l)
      for (int k = 0; k < 3; ++k)
        addQuad(block[l][k] + m, t[k][l]);
  } else {
    __m128d q[3][4];
    for (int k = 0; k < 3; ++k)
      pairUp(t[k][0], t[k][1], q[k]);
    for (int l = 0; l < 4; ++l)
      for (int k = 0; k < 3; ++k)
        addPair(block[l][k] + m, q[k][l]);
  }
}

// Adds the 90 gradient terms of each of the four triangles to the blocks of
// its corners.
template <class Divide>
inline void addQuadGradients(const lanes::Corners<Quad> &p,
                             const lanes::TriangleSums<Quad> &s, double *grads,
                             const double *T, std::ptrdiff_t N,
                             std::ptrdiff_t i) {
  alignas(16) std::int32_t offset[3][4];
  for (int k = 0; k < 3; ++k)
    _mm_store_si128(reinterpret_cast<__m128i *>(offset[k]),
                    blockOffsets(T + i + k * N));
  double *block[4][3];
  for (int l = 0; l < 4; ++l)
    for (int k = 0; k < 3; ++k)
      block[l][k] = grads + offset[k][l];
  const lanes::CornerView<Quad> corner[3] = {lanes::cornerView(p, 0),
                                             lanes::cornerView(p, 1),
                                             lanes::cornerView(p, 2)};
  addQuadTerms<Divide, 0>(s, corner, block);
  addQuadTerms<Divide, 4>(s, corner, block);
  addQuadTerms<Divide, 8>(s, corner, block);
  addQuadTerms<Divide, 12>(s, corner, block);
  addQuadTerms<Divide, 16>(s, corner, block);
  addQuadTerms<Divide, 20>(s, corner, block);
  addQuadTerms<Divide, 24>(s, corner, block);
  addQuadTerms<Divide, 28>(s, corner, block);
}

// The scalar remainder, one triangle: the same lane kernels at F = double.
inline void accumulateOne(const CornerColumns &c, const double *T,
                          std::ptrdiff_t N, std::ptrdiff_t i, RawMoments &raw,
                          double *grads) {
  const lanes::Corners<double> p = loadOne(c, i);
  const lanes::TriangleSums<double> s = lanes::sumTriangle(p);
  double w[10], g[3][30];
  lanes::contributeMoments<TrueDivide>(s, w);
  lanes::differentiateTriangle<TrueDivide>(p, s, g[0], g[1], g[2]);
  addContribution(raw, w);
  for (int k = 0; k < 3; ++k) {
    const double t = T[i + k * N];
    double *block = grads + blockOffset(t);
    for (int j = 0; j < 30; ++j)
      block[j] = block[j] + g[k][j];
  }
}

inline void sumOne(const CornerColumns &c, std::ptrdiff_t i, RawMoments &raw) {
  double w[10];
  lanes::contributeMoments<TrueDivide>(lanes::sumTriangle(loadOne(c, i)), w);
  addContribution(raw, w);
}

// The inverse of the lanes of the vertex passes: e[j] holds element j of
// four consecutive rows of n = 4 q + 2 doubles that start at o; transposes
// e in place and stores the rows.
template <int n> inline void storeRows(Quad *e, double *o) {
  static_assert(n % 4 == 2, "rows of 4 q + 2 elements");
  for (int m = 0; m + 2 < n; m += 4) {
    transpose(e[m], e[m + 1], e[m + 2], e[m + 3]);
    for (int r = 0; r < 4; ++r)
      _mm256_storeu_pd(o + r * n + m, e[m + r]);
  }
  __m128d tail[4];
  pairUp(e[n - 2], e[n - 1], tail);
  for (int r = 0; r < 4; ++r)
    _mm_storeu_pd(o + r * n + n - 2, tail[r]);
}

// ---------------------------------------------------------------------------
// The vertex passes, four blocks at a time: each block is transposed into
// lanes, converted and projected by the lane kernels, and transposed back.

template <bool project>
void convertAll(const RawMoments &raw, const ColumnMatrix &grads,
                const ColumnMatrix *D, double *dirDerivs) {
  const lanes::ConversionConstants k =
      lanes::prepareConversion(raw.Vol, raw.Mx, raw.My, raw.Mz);
  const std::ptrdiff_t V = grads.cols / 3;
  std::ptrdiff_t v = 0;
  for (; v + 4 <= V; v += 4) {
    double *b0 = grads.data + 30 * v;
    double *b1 = b0 + 30, *b2 = b0 + 60, *b3 = b0 + 90;
    Quad e[30];
    for (int m = 0; m < 28; m += 4) {
      e[m] = _mm256_loadu_pd(b0 + m);
      e[m + 1] = _mm256_loadu_pd(b1 + m);
      e[m + 2] = _mm256_loadu_pd(b2 + m);
      e[m + 3] = _mm256_loadu_pd(b3 + m);
      transpose(e[m], e[m + 1], e[m + 2], e[m + 3]);
    }
    unpairBlocks(b0 + 28, b1 + 28, b2 + 28, b3 + 28, e[28], e[29]);

    lanes::convertColumn(k, e);
    lanes::convertColumn(k, e + 10);
    lanes::convertColumn(k, e + 20);

    if constexpr (project) {
      const double *d = D->data + v;
      Quad out[10];
      lanes::projectBlock(e, _mm256_loadu_pd(d), _mm256_loadu_pd(d + V),
                          _mm256_loadu_pd(d + 2 * V), out);
      storeRows<10>(out, dirDerivs + 10 * v);
    }
    storeRows<30>(e, b0);
  }
  for (; v < V; ++v) {
    double *block = grads.data + 30 * v;
    lanes::convertColumn(k, block);
    lanes::convertColumn(k, block + 10);
    lanes::convertColumn(k, block + 20);
    if constexpr (project) {
      const double *d = D->data + v;
      lanes::projectBlock(block, d[0], d[V], d[2 * V], dirDerivs + 10 * v);
    }
  }
}

} // namespace

void sumTrianglesAvx2(const ColumnMatrix &P1, const ColumnMatrix &P2,
                      const ColumnMatrix &P3, RawMoments &raw) {
  const CornerColumns c = columnsOf(P1, P2, P3);
  const std::ptrdiff_t N = P1.rows;
  Sums sums = sumsOf(raw);
  std::ptrdiff_t i = 0;
  for (; i + 4 <= N; i += 4) {
    const lanes::Corners<Quad> p = loadQuad(c, i);
    const lanes::TriangleSums<Quad> s = lanes::sumTriangle(p);
    Quad w[10];
    if (fitsExactDivision(p))
      lanes::contributeMoments<FmaDivide>(s, w);
    else
      lanes::contributeMoments<TrueDivide>(s, w);
    addContributions(sums, w);
  }
  raw = momentsOf(sums);
  for (; i < N; ++i)
    sumOne(c, i, raw);
}

void accumulateTrianglesAvx2(const ColumnMatrix &P1, const ColumnMatrix &P2,
                             const ColumnMatrix &P3, const ColumnMatrix &T,
                             RawMoments &raw, const ColumnMatrix &grads) {
  const CornerColumns c = columnsOf(P1, P2, P3);
  const std::ptrdiff_t N = P1.rows;
  Sums sums = sumsOf(raw);
  std::ptrdiff_t i = 0;
  for (; i + 4 <= N; i += 4) {
    const lanes::Corners<Quad> p = loadQuad(c, i);
    const lanes::TriangleSums<Quad> s = lanes::sumTriangle(p);
    Quad w[10];
    if (fitsExactDivision(p)) {
      lanes::contributeMoments<FmaDivide>(s, w);
      addContributions(sums, w);
      addQuadGradients<FmaDivide>(p, s, grads.data, T.data, N, i);
    } else {
      lanes::contributeMoments<TrueDivide>(s, w);
      addContributions(sums, w);
      addQuadGradients<TrueDivide>(p, s, grads.data, T.data, N, i);
    }
  }
  raw = momentsOf(sums);
  for (; i < N; ++i)
    accumulateOne(c, T.data, N, i, raw, grads.data);
}

void convertGradientsAvx2(const RawMoments &raw, const ColumnMatrix &grads) {
  convertAll<false>(raw, grads, nullptr, nullptr);
}

void convertAndProjectGradientsAvx2(const RawMoments &raw,
                                    const ColumnMatrix &grads,
                                    const ColumnMatrix &D,
                                    const ColumnMatrix &dirDerivs) {
  convertAll<true>(raw, grads, &D, dirDerivs.data);
}

} // namespace detail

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

#if defined(SOLIDPROPS_AVX2_BY_PRAGMA)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#endif // SOLIDPROPS_HAVE_AVX2_PATH
