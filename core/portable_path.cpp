// The portable path: standard C++, built with the project's baseline flags.
// Where the compiler has vector types, two triangles (or vertices) share
// each operation, which halves the hardware divisions that dominate the
// scalar evaluation; lanes are then added to the sums and blocks one after
// the other in row order, so every bit is that of the scalar evaluation.
#include "core/kernel_paths.h"
#include "core/lane_kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace solidprops {
namespace detail {
namespace {

#if defined(__GNUC__)
typedef double Pair __attribute__((vector_size(16)));
constexpr int kLanes = 2;
inline double lane(Pair v, int l) { return v[l]; }
inline double lane(double v, int) { return v; }
#else
typedef double Pair;
constexpr int kLanes = 1;
inline double lane(Pair v, int) { return v; }
#endif

// Moving two lanes at once needs a two-vector shuffle (Clang, GCC 12 on);
// elsewhere the lanes move one element at a time.
#if defined(__GNUC__) &&                                                       \
    (defined(__clang__) || (!defined(__clang__) && __GNUC__ >= 12))
#define SOLIDPROPS_PAIR_SHUFFLE 1

// (a0, b0) and (a1, b1): two registers of one element per lane become one
// register of two elements per lane.
inline void pairUp(Pair a, Pair b, Pair &first, Pair &second) {
  first = __builtin_shufflevector(a, b, 0, 2);
  second = __builtin_shufflevector(a, b, 1, 3);
}

inline Pair loadPair(const double *e) {
  Pair v;
  std::memcpy(&v, e, sizeof v);
  return v;
}

inline void storePair(double *e, Pair v) { std::memcpy(e, &v, sizeof v); }
#endif

// The hardware division, x / d for the double d, lane by lane.
struct TrueDivide {
  template <class F> static F by6(F x) { return x / 6.0; }
  template <class F> static F by24(F x) { return x / 24.0; }
  template <class F> static F by60(F x) { return x / 60.0; }
  template <class F> static F by120(F x) { return x / 120.0; }
};

// Lane l of a vector of elements e[stride * l], l < kLanes.
inline Pair gatherLanes(const double *e, std::ptrdiff_t stride) {
#if defined(__GNUC__)
  return Pair{e[0], e[stride]};
#else
  (void)stride;
  return e[0];
#endif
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

template <class F>
lanes::Corners<F> loadCorners(const CornerColumns &c, std::ptrdiff_t i) {
  if constexpr (sizeof(F) == sizeof(double)) {
    return {c.x1[i], c.y1[i], c.z1[i], c.x2[i], c.y2[i],
            c.z2[i], c.x3[i], c.y3[i], c.z3[i]};
  } else {
    return {gatherLanes(c.x1 + i, 1), gatherLanes(c.y1 + i, 1),
            gatherLanes(c.z1 + i, 1), gatherLanes(c.x2 + i, 1),
            gatherLanes(c.y2 + i, 1), gatherLanes(c.z2 + i, 1),
            gatherLanes(c.x3 + i, 1), gatherLanes(c.y3 + i, 1),
            gatherLanes(c.z3 + i, 1)};
  }
}

// The running sums in RawMoments order.
struct Sums {
  double m[10];
};

Sums sumsOf(const RawMoments &raw) {
  return {{raw.Vol, raw.Mx, raw.My, raw.Mz, raw.Mxx, raw.Myy, raw.Mzz, raw.Mxy,
           raw.Myz, raw.Mxz}};
}

RawMoments momentsOf(const Sums &s) {
  return {s.m[0], s.m[1], s.m[2], s.m[3], s.m[4],
          s.m[5], s.m[6], s.m[7], s.m[8], s.m[9]};
}

inline void addContribution(Sums &sums, const double w[10]) {
  for (int r = 0; r < 10; ++r)
    sums.m[r] = sums.m[r] + w[r];
}

// vertexBlockColumn, (t - 1.0) * 3.0 truncated, as an element offset.
inline double *blockOf(const ColumnMatrix &grads, double t) {
  return grads.data +
         std::ptrdiff_t{10} * static_cast<std::int32_t>((t - 1.0) * 3.0);
}

inline void addToBlock(double *block, const double g[30]) {
  for (int j = 0; j < 30; ++j)
    block[j] = block[j] + g[j];
}

// One step of the triangle pass over the kLanes (or, with F = double, one)
// triangles from row i on.
template <class F>
void accumulateStep(const CornerColumns &c, const double *T, std::ptrdiff_t N,
                    std::ptrdiff_t i, Sums &sums, const ColumnMatrix &grads) {
  constexpr int count = sizeof(F) / sizeof(double);
  const lanes::Corners<F> p = loadCorners<F>(c, i);
  const lanes::TriangleSums<F> s = lanes::sumTriangle(p);
  F w[10], g[3][30];
  lanes::contributeMoments<TrueDivide>(s, w);
  lanes::differentiateTriangle<TrueDivide>(p, s, g[0], g[1], g[2]);
  for (int l = 0; l < count; ++l) {
    double wl[10];
    for (int r = 0; r < 10; ++r)
      wl[r] = lane(w[r], l);
    addContribution(sums, wl);
  }
#if defined(SOLIDPROPS_PAIR_SHUFFLE)
  if constexpr (count == 2) {
    double *block[2][3];
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < 3; ++k)
        block[l][k] = blockOf(grads, T[i + l + k * N]);
    // Two elements at a time; each element sees its additions in triangle
    // order and, within a triangle, in corner order, which is all that
    // shared vertices and rows such as (2, 2, 5) can observe.
    for (int j = 0; j < 30; j += 2) {
      Pair t[3][2];
      for (int k = 0; k < 3; ++k)
        pairUp(g[k][j], g[k][j + 1], t[k][0], t[k][1]);
      for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 3; ++k)
          storePair(block[l][k] + j, loadPair(block[l][k] + j) + t[k][l]);
    }
    return;
  }
#endif
  for (int l = 0; l < count; ++l) {
    // Corner by corner: a row such as (2, 2, 5) adds corner 1's terms first.
    for (int k = 0; k < 3; ++k) {
      double gl[30];
      for (int j = 0; j < 30; ++j)
        gl[j] = lane(g[k][j], l);
      addToBlock(blockOf(grads, T[i + l + k * N]), gl);
    }
  }
}

template <class F>
void sumStep(const CornerColumns &c, std::ptrdiff_t i, Sums &sums) {
  constexpr int count = sizeof(F) / sizeof(double);
  const lanes::TriangleSums<F> s = lanes::sumTriangle(loadCorners<F>(c, i));
  F w[10];
  lanes::contributeMoments<TrueDivide>(s, w);
  for (int l = 0; l < count; ++l) {
    double wl[10];
    for (int r = 0; r < 10; ++r)
      wl[r] = lane(w[r], l);
    addContribution(sums, wl);
  }
}

// Converts (and projects, when D is given) the kLanes or one vertex blocks
// from vertex v on.
template <class F, bool project>
void convertStep(const lanes::ConversionConstants &k, double *grads,
                 const ColumnMatrix *D, double *dirDerivs, std::ptrdiff_t v) {
  constexpr int count = sizeof(F) / sizeof(double);
  double *block = grads + 30 * v;
  F e[30];
  if constexpr (count == 1) {
    for (int j = 0; j < 30; ++j)
      e[j] = block[j];
  } else {
#if defined(SOLIDPROPS_PAIR_SHUFFLE)
    for (int j = 0; j < 30; j += 2)
      pairUp(loadPair(block + j), loadPair(block + 30 + j), e[j], e[j + 1]);
#else
    for (int j = 0; j < 30; ++j)
      e[j] = gatherLanes(block + j, 30);
#endif
  }
  lanes::convertColumn(k, e);
  lanes::convertColumn(k, e + 10);
  lanes::convertColumn(k, e + 20);
  if constexpr (count == 1) {
    for (int j = 0; j < 30; ++j)
      block[j] = e[j];
  } else {
#if defined(SOLIDPROPS_PAIR_SHUFFLE)
    for (int j = 0; j < 30; j += 2) {
      Pair first, second;
      pairUp(e[j], e[j + 1], first, second);
      storePair(block + j, first);
      storePair(block + 30 + j, second);
    }
#else
    for (int l = 0; l < count; ++l)
      for (int j = 0; j < 30; ++j)
        block[30 * l + j] = lane(e[j], l);
#endif
  }
  if constexpr (project) {
    const std::ptrdiff_t V = D->rows;
    const double *d = D->data + v;
    F dx, dy, dz;
    if constexpr (count == 1) {
      dx = d[0];
      dy = d[V];
      dz = d[2 * V];
    } else {
      dx = gatherLanes(d, 1);
      dy = gatherLanes(d + V, 1);
      dz = gatherLanes(d + 2 * V, 1);
    }
    F out[10];
    lanes::projectBlock(e, dx, dy, dz, out);
    for (int l = 0; l < count; ++l)
      for (int r = 0; r < 10; ++r)
        dirDerivs[10 * (v + l) + r] = lane(out[r], l);
  }
}

template <bool project>
void convertAll(const RawMoments &raw, const ColumnMatrix &grads,
                const ColumnMatrix *D, double *dirDerivs) {
  const lanes::ConversionConstants k =
      lanes::prepareConversion(raw.Vol, raw.Mx, raw.My, raw.Mz);
  const std::ptrdiff_t V = grads.cols / 3;
  std::ptrdiff_t v = 0;
  for (; v + kLanes <= V; v += kLanes)
    convertStep<Pair, project>(k, grads.data, D, dirDerivs, v);
  for (; v < V; ++v)
    convertStep<double, project>(k, grads.data, D, dirDerivs, v);
}

} // namespace

void sumTrianglesPortable(const ColumnMatrix &P1, const ColumnMatrix &P2,
                          const ColumnMatrix &P3, RawMoments &raw) {
  const CornerColumns c = columnsOf(P1, P2, P3);
  const std::ptrdiff_t N = P1.rows;
  Sums sums = sumsOf(raw);
  std::ptrdiff_t i = 0;
  for (; i + kLanes <= N; i += kLanes)
    sumStep<Pair>(c, i, sums);
  for (; i < N; ++i)
    sumStep<double>(c, i, sums);
  raw = momentsOf(sums);
}

void accumulateTrianglesPortable(const ColumnMatrix &P1, const ColumnMatrix &P2,
                                 const ColumnMatrix &P3, const ColumnMatrix &T,
                                 RawMoments &raw, const ColumnMatrix &grads) {
  const CornerColumns c = columnsOf(P1, P2, P3);
  const std::ptrdiff_t N = P1.rows;
  Sums sums = sumsOf(raw);
  std::ptrdiff_t i = 0;
  for (; i + kLanes <= N; i += kLanes)
    accumulateStep<Pair>(c, T.data, N, i, sums, grads);
  for (; i < N; ++i)
    accumulateStep<double>(c, T.data, N, i, sums, grads);
  raw = momentsOf(sums);
}

void convertGradientsPortable(const RawMoments &raw,
                              const ColumnMatrix &grads) {
  convertAll<false>(raw, grads, nullptr, nullptr);
}

void convertAndProjectGradientsPortable(const RawMoments &raw,
                                        const ColumnMatrix &grads,
                                        const ColumnMatrix &D,
                                        const ColumnMatrix &dirDerivs) {
  convertAll<true>(raw, grads, &D, dirDerivs.data);
}

} // namespace detail
} // namespace solidprops
