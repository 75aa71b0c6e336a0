#include "core/face_sources.h"
#include "core/mass_properties.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace solidprops {

namespace {

// Rows tested together before the first offending number is looked for.
constexpr std::ptrdiff_t kChunkRows = 512;

// Whether every one of the kChunkRows numbers from column is a vertex number
// of nv (detail::isVertexNumber), without an early exit and, on x86-64, two
// numbers per SSE2 operation. For 1 <= t <= nv < 2^52,
// (t + 2^52) - 2^52 is t rounded to a whole number, so it equals t only for
// whole t; NaN fails every comparison.
#if defined(__SSE2__)
bool isChunkValid(const double *column, std::int32_t nv) {
  const __m128d one = _mm_set1_pd(1.0),
                top = _mm_set1_pd(static_cast<double>(nv));
  const __m128d shift = _mm_set1_pd(0x1p52);
  __m128d valid = _mm_castsi128_pd(_mm_set1_epi32(-1));
  for (std::ptrdiff_t i = 0; i < kChunkRows; i += 2) {
    const __m128d t = _mm_loadu_pd(column + i);
    const __m128d whole =
        _mm_cmpeq_pd(_mm_sub_pd(_mm_add_pd(t, shift), shift), t);
    valid = _mm_and_pd(valid, _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(t, one),
                                                    _mm_cmple_pd(t, top)),
                                         whole));
  }
  return _mm_movemask_pd(valid) == 3;
}
#else
bool isChunkValid(const double *column, std::int32_t nv) {
  bool valid = true;
  for (std::ptrdiff_t i = 0; i < kChunkRows; ++i)
    valid &= detail::isVertexNumber(column[i], nv);
  return valid;
}
#endif

} // namespace

InvalidVertexNumber findInvalidVertexNumber(const ConstColumnMatrix &T,
                                            std::int32_t V) {
  const std::ptrdiff_t N = T.rows;
  for (std::ptrdiff_t begin = 0; begin < N; begin += kChunkRows) {
    const bool whole = N - begin >= kChunkRows;
    const std::ptrdiff_t end = whole ? begin + kChunkRows : N;
    if (whole && isChunkValid(T.data + begin, V) &&
        isChunkValid(T.data + N + begin, V) &&
        isChunkValid(T.data + 2 * N + begin, V))
      continue;
    // The first offending number lies in this chunk, or the chunk is the
    // short last one: look for it in row order, then corner order.
    for (std::ptrdiff_t i = begin; i < end; ++i) {
      for (std::int32_t k = 0; k < 3; ++k) {
        const double t = T.data[i + k * N];
        if (!detail::isVertexNumber(t, V))
          return {true, static_cast<std::int32_t>(i), k, t};
      }
    }
  }
  return {false, -1, -1, 0.0};
}

NonFiniteVertices findNonFiniteVertices(const ConstVertexList &X) {
  NonFiniteVertices bad = {0, {-1, -1, -1, -1, -1}};
  const std::ptrdiff_t nv = X.rows, step = X.columnStep;
  for (std::ptrdiff_t v = 0; v < nv; ++v) {
    const double *x = X.data + v * X.rowStep;
    // x - x is 0 for a finite x and NaN for an infinity or a NaN.
    if ((x[0] - x[0]) + (x[step] - x[step]) + (x[2 * step] - x[2 * step]) ==
        0.0)
      continue;
    if (bad.count < 5)
      bad.rows[bad.count] = static_cast<std::int32_t>(v);
    ++bad.count;
  }
  return bad;
}

namespace {

// The least and greatest element of x[0 .. n), n >= 1, and the sum of
// x - x over the column, which is 0 for a finite column and NaN otherwise.
struct ColumnScan {
  double lo, hi, finite;
};

// Every step-th element from x[0], one at a time.
ColumnScan scanStridedColumn(const double *x, std::ptrdiff_t n,
                             std::ptrdiff_t step) {
  ColumnScan scan = {x[0], x[0], x[0] - x[0]};
  for (std::ptrdiff_t v = 1; v < n; ++v) {
    const double p = x[v * step];
    scan.lo = p < scan.lo ? p : scan.lo;
    scan.hi = p > scan.hi ? p : scan.hi;
    scan.finite = scan.finite + (p - p);
  }
  return scan;
}

#if defined(__SSE2__)
// Two elements per SSE2 operation. Min and max give the same numbers in any
// order; -0 and +0 are the one tie that could show, and only in the centre
// of a column of zeros alone, where both lanes keep x[0], as the row-order
// loop does (each keeps its first value on a tie).
ColumnScan scanColumn(const double *x, std::ptrdiff_t n) {
  __m128d lo = _mm_set1_pd(x[0]), hi = lo, finite = _mm_setzero_pd();
  std::ptrdiff_t v = 0;
  for (; v + 2 <= n; v += 2) {
    const __m128d p = _mm_loadu_pd(x + v);
    lo = _mm_min_pd(p, lo);
    hi = _mm_max_pd(p, hi);
    finite = _mm_add_pd(finite, _mm_sub_pd(p, p));
  }
  double l[2], h[2], f[2];
  _mm_storeu_pd(l, lo);
  _mm_storeu_pd(h, hi);
  _mm_storeu_pd(f, finite);
  ColumnScan scan = {l[0] < l[1] ? l[0] : l[1], h[0] > h[1] ? h[0] : h[1],
                     f[0] + f[1]};
  for (; v < n; ++v) {
    scan.lo = x[v] < scan.lo ? x[v] : scan.lo;
    scan.hi = x[v] > scan.hi ? x[v] : scan.hi;
    scan.finite = scan.finite + (x[v] - x[v]);
  }
  return scan;
}
// The three columns of a row-major list of n points at once: two points are
// three registers, holding (x, y), (z, x) and (y, z), each lane starting from
// its column's first element, so that ties keep it as the column loop does.
void scanRowMajor(const double *x, std::ptrdiff_t n, ColumnScan out[3]) {
  __m128d lo[3] = {_mm_setr_pd(x[0], x[1]), _mm_setr_pd(x[2], x[0]),
                   _mm_setr_pd(x[1], x[2])};
  __m128d hi[3] = {lo[0], lo[1], lo[2]};
  __m128d finite = _mm_setzero_pd();
  std::ptrdiff_t v = 0;
  for (; v + 2 <= n; v += 2)
    for (int j = 0; j < 3; ++j) {
      const __m128d p = _mm_loadu_pd(x + 3 * v + 2 * j);
      lo[j] = _mm_min_pd(p, lo[j]);
      hi[j] = _mm_max_pd(p, hi[j]);
      finite = _mm_add_pd(finite, _mm_sub_pd(p, p));
    }
  double l[6], h[6], f[2];
  for (int j = 0; j < 3; ++j) {
    _mm_storeu_pd(l + 2 * j, lo[j]);
    _mm_storeu_pd(h + 2 * j, hi[j]);
  }
  _mm_storeu_pd(f, finite);
  // Lane 2 j + i holds column (2 j + i) % 3.
  for (int c = 0; c < 3; ++c)
    out[c] = {x[c], x[c], c == 0 ? f[0] + f[1] : 0.0};
  for (int k = 0; k < 6; ++k) {
    ColumnScan &o = out[k % 3];
    o.lo = l[k] < o.lo ? l[k] : o.lo;
    o.hi = h[k] > o.hi ? h[k] : o.hi;
  }
  for (; v < n; ++v)
    for (int c = 0; c < 3; ++c) {
      const double p = x[3 * v + c];
      out[c].lo = p < out[c].lo ? p : out[c].lo;
      out[c].hi = p > out[c].hi ? p : out[c].hi;
      out[c].finite = out[c].finite + (p - p);
    }
}
#else
ColumnScan scanColumn(const double *x, std::ptrdiff_t n) {
  return scanStridedColumn(x, n, 1);
}
#endif

} // namespace

VertexListScan scanVertexList(const ConstVertexList &X) {
  VertexListScan scan = {{0, {-1, -1, -1, -1, -1}}, {0.0, 0.0, 0.0}};
  const std::ptrdiff_t nv = X.rows;
  if (nv == 0)
    return scan;
  ColumnScan columns[3];
#if defined(__SSE2__)
  if (X.rowStep == 3 && X.columnStep == 1)
    scanRowMajor(X.data, nv, columns);
  else
#endif
    for (std::ptrdiff_t c = 0; c < 3; ++c) {
      const double *x = X.data + c * X.columnStep;
      columns[c] = X.rowStep == 1 ? scanColumn(x, nv)
                                  : scanStridedColumn(x, nv, X.rowStep);
    }
  bool finite = true;
  for (std::ptrdiff_t c = 0; c < 3; ++c) {
    const ColumnScan &column = columns[c];
    finite = finite && column.finite == 0.0;
    scan.centre[c] = (column.lo + column.hi) / 2.0;
  }
  // Which rows are not finite only matters for the message.
  if (!finite)
    scan.nonFinite = findNonFiniteVertices(X);
  return scan;
}

} // namespace solidprops
