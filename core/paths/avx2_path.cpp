// The AVX2 path: four triangles (or vertices) per 256-bit register, each
// lane through the formulas, then each triangle's terms added to the sums
// and blocks in row order. What this file adds to the formulas is only how
// lanes are loaded, transposed and scattered.
//
// Only the dispatcher calls into this file, and only on a processor that
// has AVX2 and FMA. The file enables those instruction sets for itself, by
// avx2_begin.h below, whatever flags the build gives it; the global
// -ffp-contract=off stays in force, so the only fused multiply-adds are the
// explicit ones of the exact division. Nothing from the standard library is
// instantiated here, so no AVX2 copy of a shared inline function can reach
// the rest of the program.
#include "core/pipeline.h"

#include <cstddef>
#include <cstdint>

#if SOLIDPROPS_HAVE_AVX2_PATH

#include "core/paths/avx2_begin.h"

#include "core/formulas.h"
#include "core/hessian_passes.h"
#include "core/paths/exact_division.h"

namespace solidprops {
namespace detail {
namespace {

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

// The accurate sums: the three registers of the sums and three of their
// errors, element for element.
struct CompensatedSums {
  Sums sum, error;
};

CompensatedSums sumsOf(const CompensatedMoments &m) {
  return {sumsOf(m.sum), sumsOf(m.error)};
}

CompensatedMoments momentsOf(const CompensatedSums &s) {
  return {momentsOf(s.sum), momentsOf(s.error)};
}

// Adds one triangle's contributions, as three registers.
inline void addTriangleTerms(Sums &s, Quad a, Quad b, __m128d c) {
  s.a = _mm256_add_pd(s.a, a);
  s.b = _mm256_add_pd(s.b, b);
  s.c = _mm_add_pd(s.c, c);
}

// The same by the two-sum of the straightforward path, lane for lane.
inline void addTriangleTerms(CompensatedSums &s, Quad a, Quad b, __m128d c) {
  formulas::twoSum(s.sum.a, s.error.a, a);
  formulas::twoSum(s.sum.b, s.error.b, b);
  formulas::twoSum(s.sum.c, s.error.c, c);
}

// Adds the contributions of the four triangles, one triangle after the other.
template <class AnySums>
inline void addContributions(AnySums &s, const Quad w[10]) {
  Quad a0 = w[0], a1 = w[1], a2 = w[2], a3 = w[3];
  Quad b0 = w[4], b1 = w[5], b2 = w[6], b3 = w[7];
  transpose(a0, a1, a2, a3);
  transpose(b0, b1, b2, b3);
  __m128d c[4];
  pairUp(w[8], w[9], c);
  addTriangleTerms(s, a0, b0, c[0]);
  addTriangleTerms(s, a1, b1, c[1]);
  addTriangleTerms(s, a2, b2, c[2]);
  addTriangleTerms(s, a3, b3, c[3]);
}

inline formulas::Corners<Quad> loadQuad(const CornerMatrices &P,
                                        std::ptrdiff_t i) {
  const std::ptrdiff_t N = P.P1.rows;
  const double *p1 = P.P1.data + i, *p2 = P.P2.data + i, *p3 = P.P3.data + i;
  return {_mm256_loadu_pd(p1),         _mm256_loadu_pd(p1 + N),
          _mm256_loadu_pd(p1 + 2 * N), _mm256_loadu_pd(p2),
          _mm256_loadu_pd(p2 + N),     _mm256_loadu_pd(p2 + 2 * N),
          _mm256_loadu_pd(p3),         _mm256_loadu_pd(p3 + N),
          _mm256_loadu_pd(p3 + 2 * N)};
}

// The coordinates of four vertices of X, row r[l] in lane l.
inline Quad gatherColumn(const double *x, const std::int32_t r[4]) {
  // Four loads beat a gather instruction here.
  const __m128d lo = _mm_loadh_pd(_mm_load_sd(x + r[0]), x + r[1]);
  const __m128d hi = _mm_loadh_pd(_mm_load_sd(x + r[2]), x + r[3]);
  return _mm256_set_m128d(hi, lo);
}

// The corners of four faces, corner k of face l being row r[k][l] of X, as
// they stand (v) and shifted.
template <class Faces>
inline formulas::Corners<Quad> gatherQuad(const IndexedCorners<Faces> &S,
                                          const std::int32_t r[3][4],
                                          Quad v[9]) {
  const ConstVertexList &X = S.X;
  // The element offsets of the rows: the rows themselves in a column-major
  // list; times the step (at most 3 nv, within 32 bits) otherwise.
  alignas(16) std::int32_t scaled[3][4];
  const std::int32_t(*offset)[4] = r;
  if (X.rowStep != 1) {
    const __m128i step = _mm_set1_epi32(static_cast<std::int32_t>(X.rowStep));
    for (std::ptrdiff_t k = 0; k < 3; ++k)
      _mm_store_si128(
          reinterpret_cast<__m128i *>(scaled[k]),
          _mm_mullo_epi32(
              _mm_load_si128(reinterpret_cast<const __m128i *>(r[k])), step));
    offset = scaled;
  }
  Quad c[9];
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    for (std::ptrdiff_t a = 0; a < 3; ++a) {
      v[3 * k + a] = gatherColumn(X.data + a * X.columnStep, offset[k]);
      c[3 * k + a] = S.shift
                         ? _mm256_sub_pd(v[3 * k + a], _mm256_set1_pd(S.O[a]))
                         : v[3 * k + a];
    }
  return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]};
}

// Asks for the rows of faces i .. i + 3 (prefetchFace); whether it asked.
template <class Source>
SOLIDPROPS_READ_AHEAD bool prefetchQuad(const Source &S, std::ptrdiff_t i,
                                        double *grads) {
  bool asked = false;
  for (std::ptrdiff_t l = 0; l < 4; ++l)
    asked = prefetchFace(S, i + l, grads) || asked;
  return asked;
}

// The rows of the extension's numbers t[0 .. 3], each less one: a number
// that is not a vertex converts to INT32_MIN or to a row outside
// 0 .. nv - 1, which the unsigned minimum takes to row nv - 1.
inline __m128i anyQuadRows(const double *t, __m128i last) {
  return _mm_min_epu32(
      _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_loadu_pd(t)), _mm_set1_epi32(1)),
      last);
}

// The same for the extension's numbers, four faces at a time.
SOLIDPROPS_READ_AHEAD bool
prefetchQuad(const IndexedCorners<OneBasedDoubleFaces> &S, std::ptrdiff_t i,
             double *grads) {
  const OneBasedDoubleFaces &F = S.F;
  if (i + 4 > F.count || i == 0)
    return prefetchQuad<IndexedCorners<OneBasedDoubleFaces>>(S, i, grads);
  const ConstVertexList &X = S.X;
  const __m128i last = _mm_set1_epi32(X.rows - 1);
  __m128i rows[3], before[3];
  for (std::ptrdiff_t k = 0; k < 3; ++k) {
    const double *t = F.data + i + k * F.count;
    rows[k] = anyQuadRows(t, last);
    before[k] = anyQuadRows(t - 1, last);
  }
  const __m128i near = _mm_set1_epi32(kNearRows + 1);
  bool asked = false;
  for (std::ptrdiff_t k = 0; k < 3; ++k) {
    __m128i close = _mm_setzero_si128();
    for (std::ptrdiff_t j = 0; j < 3; ++j)
      close = _mm_or_si128(
          close, _mm_cmplt_epi32(
                     _mm_abs_epi32(_mm_sub_epi32(rows[k], before[j])), near));
    int far = 0xf & ~_mm_movemask_ps(_mm_castsi128_ps(close));
    if (far == 0)
      continue;
    asked = true;
    alignas(16) std::int32_t r[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(r), rows[k]);
    for (; far != 0; far &= far - 1)
      prefetchRow(X, r[__builtin_ctz(static_cast<unsigned>(far))], grads);
  }
  return asked;
}

template <class Faces>
SOLIDPROPS_READ_AHEAD bool prefetchQuad(const ScreenedCorners<Faces> &S,
                                        std::ptrdiff_t i, double *) {
  return prefetchQuad(S.corners, i, nullptr);
}

// Reads ahead of the quad at row i (isReadAheadSample); reading says
// whether the last look asked for a row.
template <class Source>
SOLIDPROPS_READ_AHEAD void readAhead(const Source &S, std::ptrdiff_t i,
                                     double *grads, bool &reading) {
  if (isReadAheadSample(i))
    reading = prefetchQuad(S, i + kPrefetchFaces, grads);
  else if (reading)
    prefetchQuad(S, i + kPrefetchFaces, grads);
}

// Rows F - 1 of X, four at a time: the row of each checked number.
inline void quadRows(const OneBasedDoubleFaces &F, std::ptrdiff_t i,
                     std::int32_t r[3][4]) {
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    _mm_store_si128(reinterpret_cast<__m128i *>(r[k]),
                    _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_loadu_pd(
                                      F.data + i + k * F.count)),
                                  _mm_set1_epi32(1)));
}

// Any other face source, one entry at a time.
template <class Faces>
inline void quadRows(const Faces &F, std::ptrdiff_t i, std::int32_t r[3][4]) {
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    for (std::ptrdiff_t l = 0; l < 4; ++l)
      r[k][l] = F.row(i + l, k);
}

// The corners of faces i .. i + 3, gathered through their entries.
template <class Faces>
inline formulas::Corners<Quad> loadQuad(const IndexedCorners<Faces> &S,
                                        std::ptrdiff_t i) {
  alignas(16) std::int32_t r[3][4];
  quadRows(S.F, i, r);
  Quad v[9];
  return gatherQuad(S, r, v);
}

// Whether the four numbers in each of t[0], t[1], t[2] name vertices of nv,
// one bit per number (bit 4 k + l): a number is valid when it converts to a
// 32-bit integer from 1 to nv that converts back to itself; NaN, the
// infinities and numbers beyond 32 bits convert to INT32_MIN. r[k][l] is
// the converted number less 1.
inline int validQuadNumbers(const Quad t[3], std::int32_t nv,
                            std::int32_t r[3][4]) {
  int valid = 0;
  for (std::ptrdiff_t k = 0; k < 3; ++k) {
    const __m128i n = _mm256_cvttpd_epi32(t[k]);
    const int whole = _mm256_movemask_pd(
        _mm256_cmp_pd(_mm256_cvtepi32_pd(n), t[k], _CMP_EQ_OQ));
    const __m128i inRange =
        _mm_andnot_si128(_mm_cmpgt_epi32(n, _mm_set1_epi32(nv)),
                         _mm_cmpgt_epi32(n, _mm_setzero_si128()));
    valid |= (whole & _mm_movemask_ps(_mm_castsi128_ps(inRange))) << (4 * k);
    _mm_store_si128(reinterpret_cast<__m128i *>(r[k]),
                    _mm_sub_epi32(n, _mm_set1_epi32(1)));
  }
  return valid;
}

// The rows of faces i .. i + 3 through unchecked numbers, each face added to
// the screen. Only four faces with an invalid number are looked at one
// number at a time.
inline void screenedQuadRows(const ScreenedCorners<OneBasedDoubleFaces> &S,
                             std::ptrdiff_t i, std::int32_t r[3][4]) {
  const OneBasedDoubleFaces &F = S.corners.F;
  const auto nv = static_cast<std::int32_t>(S.corners.X.rows);
  const Quad t[3] = {_mm256_loadu_pd(F.data + i),
                     _mm256_loadu_pd(F.data + i + F.count),
                     _mm256_loadu_pd(F.data + i + 2 * F.count)};
  if (validQuadNumbers(t, nv, r) != 0xfff)
    for (std::ptrdiff_t k = 0; k < 3; ++k)
      for (std::ptrdiff_t l = 0; l < 4; ++l)
        r[k][l] = screenedRow(F, i + l, k, nv, *S.screen);
  for (std::ptrdiff_t l = 0; l < 4; ++l)
    S.screen->addFace(r[0][l], r[1][l], r[2][l]);
}

template <class Faces>
inline void screenedQuadRows(const ScreenedCorners<Faces> &S, std::ptrdiff_t i,
                             std::int32_t r[3][4]) {
  const auto nv = static_cast<std::int32_t>(S.corners.X.rows);
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    for (std::ptrdiff_t l = 0; l < 4; ++l)
      r[k][l] = screenedRow(S.corners.F, i + l, k, nv, *S.screen);
  for (std::ptrdiff_t l = 0; l < 4; ++l)
    S.screen->addFace(r[0][l], r[1][l], r[2][l]);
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

// Where the gradient terms of triangles i .. i + 3 go, by corner and lane.
inline void quadBlockOffsets(const CornerMatrices &P, std::ptrdiff_t i,
                             std::int32_t offset[3][4]) {
  for (int k = 0; k < 3; ++k)
    _mm_store_si128(reinterpret_cast<__m128i *>(offset[k]),
                    blockOffsets(P.T.data + i + k * P.T.rows));
}
inline void quadBlockOffsets(const IndexedCorners<OneBasedDoubleFaces> &S,
                             std::ptrdiff_t i, std::int32_t offset[3][4]) {
  for (int k = 0; k < 3; ++k)
    _mm_store_si128(reinterpret_cast<__m128i *>(offset[k]),
                    blockOffsets(S.F.data + i + k * S.F.count));
}
template <class Faces>
inline void quadBlockOffsets(const IndexedCorners<Faces> &S, std::ptrdiff_t i,
                             std::int32_t offset[3][4]) {
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 4; ++l)
      offset[k][l] =
          static_cast<std::int32_t>(blockOffsetOfRow(S.F.row(i + l, k)));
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
// These two must be inlined into the triangle loop, whose register arrays
// they work on: with both corner sources instantiated in this file GCC's
// budget for the unit's growth left them out of line, 3-4 % slower.
template <int m>
__attribute__((always_inline)) inline void
addQuadBlockTerms(Quad t[3][4], double *const block[4][3]) {
  constexpr int count = m + 4 <= 30 ? 4 : 2;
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

template <class Divide, int m>
__attribute__((always_inline)) inline void
addQuadTerms(const formulas::TriangleSums<Quad> &s,
             const formulas::CornerView<Quad> corner[3],
             double *const block[4][3]) {
  constexpr int count = m + 4 <= 30 ? 4 : 2;
  Quad t[3][4];
  for (int k = 0; k < 3; ++k)
    formulas::cornerTerms<Divide, m, count>(s, corner[k], t[k]);
  addQuadBlockTerms<m>(t, block);
}

// Adds the 90 gradient terms of each of the four triangles to the blocks of
// its corners.
template <class Divide, class Source>
__attribute__((always_inline)) inline void
addQuadGradients(const formulas::Corners<Quad> &p,
                 const formulas::TriangleSums<Quad> &s, double *grads,
                 const Source &S, std::ptrdiff_t i) {
  alignas(16) std::int32_t offset[3][4];
  quadBlockOffsets(S, i, offset);
  double *block[4][3];
  for (int l = 0; l < 4; ++l)
    for (int k = 0; k < 3; ++k)
      block[l][k] = grads + offset[k][l];
  const formulas::CornerView<Quad> corner[3] = {formulas::cornerView(p, 0),
                                                formulas::cornerView(p, 1),
                                                formulas::cornerView(p, 2)};
  addQuadTerms<Divide, 0>(s, corner, block);
  addQuadTerms<Divide, 4>(s, corner, block);
  addQuadTerms<Divide, 8>(s, corner, block);
  addQuadTerms<Divide, 12>(s, corner, block);
  addQuadTerms<Divide, 16>(s, corner, block);
  addQuadTerms<Divide, 20>(s, corner, block);
  addQuadTerms<Divide, 24>(s, corner, block);
  addQuadTerms<Divide, 28>(s, corner, block);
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
// lanes, converted and projected by the formulas, and transposed back.

// The passes as the pipeline takes them.
struct Avx2Path {
  template <bool project>
  static void convertAll(const RawMoments &raw, const ColumnMatrix &grads,
                         const ConstColumnMatrix *D,
                         const ColumnMatrix *dirDerivs) {
    const formulas::ConversionConstants k =
        formulas::prepareConversion(raw.Vol, raw.Mx, raw.My, raw.Mz);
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

      formulas::convertBlock(k, e);

      if constexpr (project) {
        const double *d = D->data + v;
        Quad out[10];
        formulas::projectBlock(e, _mm256_loadu_pd(d), _mm256_loadu_pd(d + V),
                               _mm256_loadu_pd(d + 2 * V), out);
        storeRows<10>(out, dirDerivs->data + 10 * v);
      }
      storeRows<30>(e, b0);
    }
    convertVertexBlocks(raw, grads, v);
    if constexpr (project)
      projectVertexBlocks(grads, *D, *dirDerivs, v);
  }

  template <class AnySums>
  static inline void addQuadMoments(AnySums &sums,
                                    const formulas::Corners<Quad> &p) {
    const formulas::TriangleSums<Quad> s = formulas::sumTriangle(p);
    Quad w[10];
    if (fitsExactDivision(p))
      formulas::contributeMoments<FmaDivide>(s, w);
    else
      formulas::contributeMoments<formulas::TrueDivide>(s, w);
    addContributions(sums, w);
  }

  template <class Source, class Moments>
  static void sum(const Source &P, Moments &raw) {
    auto sums = sumsOf(raw);
    bool reading = false;
    std::ptrdiff_t i = 0;
    for (; i + 4 <= triangleCount(P); i += 4) {
      readAhead(P, i, nullptr, reading);
      addQuadMoments(sums, loadQuad(P, i));
    }
    raw = momentsOf(sums);
    sumTriangleRows(P, i, raw);
  }

  // The same, screening the faces; the box of the vertices read is kept lane
  // by lane and handed to the screen at the end.
  template <class Faces, class Moments>
  static void sum(const ScreenedCorners<Faces> &S, Moments &raw) {
    auto sums = sumsOf(raw);
    FaceScreen &screen = *S.screen;
    Quad lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = _mm256_set1_pd(screen.lo[a]);
      hi[a] = _mm256_set1_pd(screen.hi[a]);
    }
    bool reading = false;
    std::ptrdiff_t i = 0;
    for (; i + 4 <= triangleCount(S); i += 4) {
      readAhead(S, i, nullptr, reading);
      alignas(16) std::int32_t r[3][4];
      screenedQuadRows(S, i, r);
      Quad v[9];
      const formulas::Corners<Quad> p = gatherQuad(S.corners, r, v);
      for (int j = 0; j < 9; ++j) {
        lo[j % 3] = _mm256_min_pd(v[j], lo[j % 3]);
        hi[j % 3] = _mm256_max_pd(v[j], hi[j % 3]);
      }
      addQuadMoments(sums, p);
    }
    for (int a = 0; a < 3; ++a) {
      double l[4], h[4];
      _mm256_storeu_pd(l, lo[a]);
      _mm256_storeu_pd(h, hi[a]);
      for (int k = 0; k < 4; ++k) {
        screen.lo[a] = l[k] < screen.lo[a] ? l[k] : screen.lo[a];
        screen.hi[a] = h[k] > screen.hi[a] ? h[k] : screen.hi[a];
      }
    }
    raw = momentsOf(sums);
    sumTriangleRows(S, i, raw);
  }

  template <class Source, class Moments>
  static void accumulate(const Source &P, Moments &raw,
                         const ColumnMatrix &grads) {
    const std::ptrdiff_t N = triangleCount(P);
    auto sums = sumsOf(raw);
    // The contributions of a few quads wait in a buffer and are added in
    // row order after their gradient terms, so that the running sums are not
    // held in registers through the gradient work: the same additions in
    // the same order, hence the same bits.
    constexpr int kQuadsPerBatch = 8;
    Quad w[kQuadsPerBatch][10];
    int waiting = 0;
    bool reading = false;
    std::ptrdiff_t i = 0;
    for (; i + 4 <= N; i += 4) {
      readAhead(P, i, grads.data, reading);
      const formulas::Corners<Quad> p = loadQuad(P, i);
      const formulas::TriangleSums<Quad> s = formulas::sumTriangle(p);
      if (fitsExactDivision(p)) {
        formulas::contributeMoments<FmaDivide>(s, w[waiting]);
        addQuadGradients<FmaDivide>(p, s, grads.data, P, i);
      } else {
        formulas::contributeMoments<formulas::TrueDivide>(s, w[waiting]);
        addQuadGradients<formulas::TrueDivide>(p, s, grads.data, P, i);
      }
      if (++waiting == kQuadsPerBatch) {
        for (int q = 0; q < waiting; ++q)
          addContributions(sums, w[q]);
        waiting = 0;
      }
    }
    for (int q = 0; q < waiting; ++q)
      addContributions(sums, w[q]);
    raw = momentsOf(sums);
    accumulateTriangleRows(P, i, raw, grads);
  }

  static void convert(const RawMoments &raw, const ColumnMatrix &grads) {
    convertAll<false>(raw, grads, nullptr, nullptr);
  }

  static void convertAndProject(const RawMoments &raw,
                                const ColumnMatrix &grads,
                                const ConstColumnMatrix &D,
                                const ColumnMatrix &dirDerivs) {
    convertAll<true>(raw, grads, &D, &dirDerivs);
  }
};

// The second-order passes, four triangles or vertices per register, moving
// lanes as the first-order passes do. The exact division needs the
// tangents in the guard's range too: each part of a Dual is a polynomial of
// degree at most 5 in the coordinates and their tangents, so the guard's
// argument holds for it as for the values.
struct QuadLanes {
  using Lane = Quad;
  static constexpr int kLanes = 4;
  using Dual = second_order::Dual<Quad>;

  template <class Fn>
  static void divide(const formulas::Corners<Dual> &p, Fn fn) {
    const formulas::Corners<Quad> values = {
        p.x1.v, p.y1.v, p.z1.v, p.x2.v, p.y2.v, p.z2.v, p.x3.v, p.y3.v, p.z3.v};
    const formulas::Corners<Quad> tangents = {
        p.x1.t, p.y1.t, p.z1.t, p.x2.t, p.y2.t, p.z2.t, p.x3.t, p.y3.t, p.z3.t};
    if (fitsExactDivision(values) && fitsExactDivision(tangents))
      fn(FmaDivide{});
    else
      fn(formulas::TrueDivide{});
  }

  template <class F, class Faces>
  static formulas::Corners<Dual>
  load(const IndexedCorners<Faces> &S, const ConstColumnMatrix &W,
       std::ptrdiff_t i, std::ptrdiff_t rows[3][second_order::kMaxLanes]) {
    alignas(16) std::int32_t r[3][4];
    quadRows(S.F, i, r);
    Quad v[9];
    const formulas::Corners<Quad> x = gatherQuad(S, r, v);
    Quad w[9];
    for (int k = 0; k < 3; ++k) {
      for (int l = 0; l < 4; ++l)
        rows[k][l] = r[k][l];
      for (int a = 0; a < 3; ++a)
        w[3 * k + a] = gatherColumn(W.data + a * W.rows, r[k]);
    }
    return {{x.x1, w[0]}, {x.y1, w[1]}, {x.z1, w[2]},
            {x.x2, w[3]}, {x.y2, w[4]}, {x.z2, w[5]},
            {x.x3, w[6]}, {x.y3, w[7]}, {x.z3, w[8]}};
  }

  template <class Divide>
  static void
  differentiate(const formulas::Corners<Dual> &p,
                const formulas::TriangleSums<Dual> &s,
                const std::ptrdiff_t rows[3][second_order::kMaxLanes],
                double *value, double *tangent, Quad second[10]) {
    Dual g[3][30];
    const formulas::CornerView<Dual> corner[3] = {formulas::cornerView(p, 0),
                                                  formulas::cornerView(p, 1),
                                                  formulas::cornerView(p, 2)};
    for (int c = 0; c < 3; ++c)
      cornerTerms<Divide>(s, corner[c], g[c]);
    second_order::projectTerms(p, g, second);
    if (value == nullptr)
      return;
    double *bv[4][3], *bt[4][3];
    for (int c = 0; c < 3; ++c)
      for (int l = 0; l < 4; ++l) {
        bv[l][c] = value + blockOffsetOfRow(rows[c][l]);
        bt[l][c] = tangent + blockOffsetOfRow(rows[c][l]);
      }
    addPart(g, &Dual::v, bv);
    addPart(g, &Dual::t, bt);
  }

  // The 30 terms of one corner. Out of line on purpose: the three corners
  // run one copy of its code, which the processor's decoded-instruction
  // cache can hold, where three copies written out in a row could not.
  template <class Divide>
  __attribute__((noinline)) static void
  cornerTerms(const formulas::TriangleSums<Dual> &s,
              const formulas::CornerView<Dual> &corner, Dual g[30]) {
    formulas::cornerTerms<second_order::PartsDivide<Divide>, 0, 30>(s, corner,
                                                                    g);
  }

  // Four blocks of 30 as lanes, as Avx2Path::convertAll loads them.
  static void loadBlocks(const double *b0, Quad e[30]) {
    const double *b1 = b0 + 30, *b2 = b0 + 60, *b3 = b0 + 90;
    for (int m = 0; m < 28; m += 4) {
      e[m] = _mm256_loadu_pd(b0 + m);
      e[m + 1] = _mm256_loadu_pd(b1 + m);
      e[m + 2] = _mm256_loadu_pd(b2 + m);
      e[m + 3] = _mm256_loadu_pd(b3 + m);
      transpose(e[m], e[m + 1], e[m + 2], e[m + 3]);
    }
    unpairBlocks(b0 + 28, b1 + 28, b2 + 28, b3 + 28, e[28], e[29]);
  }

  template <class F>
  static void convert(const second_order::ConversionTangents &m,
                      const double *value, double *tangent, std::ptrdiff_t v) {
    Quad a[30], b[30];
    loadBlocks(value + 30 * v, a);
    loadBlocks(tangent + 30 * v, b);
    Dual e[30];
    for (int j = 0; j < 30; ++j)
      e[j] = {a[j], b[j]};
    for (int c = 0; c < 3; ++c)
      second_order::convertTangents(m, e + 10 * c, b + 10 * c);
    storeRows<30>(b, tangent + 30 * v);
  }

  // One part of the three corners' terms added to their blocks, as the
  // first-order pass adds its terms. The part is an argument, not a template
  // one, so that both parts run one copy of the code (cornerTerms says why).
  __attribute__((noinline)) static void
  addPart(const Dual g[3][30], Quad Dual::*part, double *const block[4][3]) {
    addPartTerms<0>(g, part, block);
  }

  // Elements m .. m + 3 (m, m + 1 at the end) of the part, then the rest.
  template <int m>
  __attribute__((always_inline)) static void
  addPartTerms(const Dual g[3][30], Quad Dual::*part,
               double *const block[4][3]) {
    if constexpr (m < 30) {
      constexpr int count = m + 4 <= 30 ? 4 : 2;
      Quad t[3][4];
      for (int c = 0; c < 3; ++c)
        for (int j = 0; j < count; ++j)
          t[c][j] = g[c][m + j].*part;
      addQuadBlockTerms<m>(t, block);
      addPartTerms<m + 4>(g, part, block);
    }
  }

  // The sums as the first-order passes add theirs; out of line, one copy for
  // the three sums of a step.
  template <class Moments>
  __attribute__((noinline)) static void add(Moments &sums, const Quad w[10]) {
    auto registers = sumsOf(sums);
    addContributions(registers, w);
    sums = momentsOf(registers);
  }
};

} // namespace

const PathPasses kAvx2Passes =
    withHessianRun(passesOf<Avx2Path>(), second_order::runHessianOn<QuadLanes>);

} // namespace detail

} // namespace solidprops

#include "core/paths/avx2_end.h"

#endif // SOLIDPROPS_HAVE_AVX2_PATH
