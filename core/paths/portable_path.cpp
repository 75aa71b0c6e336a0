// The portable path: standard C++ with the compiler's vector types, built
// with the project's baseline flags. Two triangles (or vertices) share each
// operation, which halves the hardware divisions that dominate the scalar
// evaluation; the lanes are then added to the sums and blocks one after the
// other in row order. A compiler without vector types gets the
// straightforward path.
#include "core/formulas.h"
#include "core/hessian_passes.h"
#include "core/pipeline.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace solidprops {
namespace detail {
namespace {

#if defined(__GNUC__)
#define SOLIDPROPS_PAIR_LANES 1

typedef double Pair __attribute__((vector_size(16)));

// Moving two lanes at once needs a two-vector shuffle (Clang, GCC 12 on);
// elsewhere the lanes move one element at a time.
#if defined(__clang__) || __GNUC__ >= 12
#define SOLIDPROPS_PAIR_SHUFFLE 1

// (a0, b0) and (a1, b1): two registers of one element per lane become one
// register of two elements per lane.
inline void pairUp(Pair a, Pair b, Pair &first, Pair &second) {
  first = __builtin_shufflevector(a, b, 0, 2);
  second = __builtin_shufflevector(a, b, 1, 3);
}
#endif

inline Pair loadPair(const double *e) {
  Pair v;
  std::memcpy(&v, e, sizeof v);
  return v;
}

inline void storePair(double *e, Pair v) { std::memcpy(e, &v, sizeof v); }

formulas::Corners<Pair> loadCorners(const CornerMatrices &P, std::ptrdiff_t i) {
  const std::ptrdiff_t N = P.P1.rows;
  const double *p1 = P.P1.data + i, *p2 = P.P2.data + i, *p3 = P.P3.data + i;
  return {loadPair(p1), loadPair(p1 + N), loadPair(p1 + 2 * N),
          loadPair(p2), loadPair(p2 + N), loadPair(p2 + 2 * N),
          loadPair(p3), loadPair(p3 + N), loadPair(p3 + 2 * N)};
}

// The corners of two faces, corner k of face l being row r[k][l] of X.
template <class Faces>
formulas::Corners<Pair> gatherCorners(const IndexedCorners<Faces> &S,
                                      const std::ptrdiff_t r[3][2]) {
  const ConstVertexList &X = S.X;
  Pair c[9];
  for (std::ptrdiff_t k = 0; k < 3; ++k) {
    const double *x0 = X.data + r[k][0] * X.rowStep;
    const double *x1 = X.data + r[k][1] * X.rowStep;
    for (std::ptrdiff_t a = 0; a < 3; ++a) {
      const Pair x = {x0[a * X.columnStep], x1[a * X.columnStep]};
      c[3 * k + a] = S.shift ? x - S.O[a] : x;
    }
  }
  return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]};
}

// The corners of faces i and i + 1, gathered through their entries.
template <class Faces>
formulas::Corners<Pair> loadCorners(const IndexedCorners<Faces> &S,
                                    std::ptrdiff_t i) {
  std::ptrdiff_t r[3][2];
  for (std::ptrdiff_t k = 0; k < 3; ++k)
    for (std::ptrdiff_t l = 0; l < 2; ++l)
      r[k][l] = S.F.row(i + l, k);
  return gatherCorners(S, r);
}

// The same through unchecked entries, screening the two faces in order.
template <class Faces>
formulas::Corners<Pair> loadCorners(const ScreenedCorners<Faces> &S,
                                    std::ptrdiff_t i) {
  const ConstVertexList &X = S.corners.X;
  const auto nv = static_cast<std::int32_t>(X.rows);
  std::ptrdiff_t r[3][2];
  for (std::ptrdiff_t l = 0; l < 2; ++l) {
    std::int32_t face[3];
    for (std::ptrdiff_t k = 0; k < 3; ++k)
      face[k] = screenedRow(S.corners.F, i + l, k, nv, *S.screen);
    S.screen->addFace(face[0], face[1], face[2]);
    for (std::ptrdiff_t k = 0; k < 3; ++k) {
      r[k][l] = face[k];
      const double *x = X.data + face[k] * X.rowStep;
      const double point[3] = {x[0], x[X.columnStep], x[2 * X.columnStep]};
      S.screen->addPoint(point);
    }
  }
  return gatherCorners(S.corners, r);
}

inline void addTo(RawMoments &raw, const double w[10]) {
  formulas::addContribution(raw, w);
}
inline void addTo(CompensatedMoments &sums, const double w[10]) {
  formulas::addContribution(sums.sum, sums.error, w);
}

// Adds lane l of the contributions w to the sums.
template <class Moments>
inline void addLane(Moments &sums, const Pair w[10], int l) {
  double wl[10];
  for (int r = 0; r < 10; ++r)
    wl[r] = w[r][l];
  addTo(sums, wl);
}

// Adds the gradient terms of the two triangles of rows i, i + 1 to the
// blocks of their corners. Each element sees its additions in triangle
// order and, within a triangle, in corner order, which is all that shared
// vertices and rows such as (2, 2, 5) can observe.
// One function for every source, out of line as the triangle loops leave
// it: inlined into each of them it costs the pass about 6 %.
__attribute__((noinline)) void scatterPair(const Pair g[3][30],
                                           const std::ptrdiff_t offset[2][3],
                                           const ColumnMatrix &grads) {
  double *block[2][3];
  for (int l = 0; l < 2; ++l)
    for (int k = 0; k < 3; ++k)
      block[l][k] = grads.data + offset[l][k];
#if defined(SOLIDPROPS_PAIR_SHUFFLE)
  // Two elements at a time.
  for (int j = 0; j < 30; j += 2) {
    Pair t[3][2];
    for (int k = 0; k < 3; ++k)
      pairUp(g[k][j], g[k][j + 1], t[k][0], t[k][1]);
    for (int l = 0; l < 2; ++l)
      for (int k = 0; k < 3; ++k)
        storePair(block[l][k] + j, loadPair(block[l][k] + j) + t[k][l]);
  }
#else
  for (int l = 0; l < 2; ++l)
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 30; ++j)
        block[l][k][j] = block[l][k][j] + g[k][j][l];
#endif
}

// The blocks of vertices v and v + 1 as lanes, and back.
inline void loadBlocks(const double *block, Pair e[30]) {
#if defined(SOLIDPROPS_PAIR_SHUFFLE)
  for (int j = 0; j < 30; j += 2)
    pairUp(loadPair(block + j), loadPair(block + 30 + j), e[j], e[j + 1]);
#else
  for (int j = 0; j < 30; ++j)
    e[j] = Pair{block[j], block[30 + j]};
#endif
}

inline void storeBlocks(const Pair e[30], double *block) {
#if defined(SOLIDPROPS_PAIR_SHUFFLE)
  for (int j = 0; j < 30; j += 2) {
    Pair first, second;
    pairUp(e[j], e[j + 1], first, second);
    storePair(block + j, first);
    storePair(block + 30 + j, second);
  }
#else
  for (int l = 0; l < 2; ++l)
    for (int j = 0; j < 30; ++j)
      block[30 * l + j] = e[j][l];
#endif
}

// The passes as the pipeline takes them.
struct PortablePath {
  template <class Source, class Moments>
  static void sum(const Source &P, Moments &raw) {
    std::ptrdiff_t i = 0;
    for (; i + 2 <= triangleCount(P); i += 2) {
      Pair w[10];
      formulas::contributeMoments<formulas::TrueDivide>(
          formulas::sumTriangle(loadCorners(P, i)), w);
      addLane(raw, w, 0);
      addLane(raw, w, 1);
    }
    sumTriangleRows(P, i, raw);
  }

  template <class Source, class Moments>
  static void accumulate(const Source &P, Moments &raw,
                         const ColumnMatrix &grads) {
    std::ptrdiff_t i = 0;
    for (; i + 2 <= triangleCount(P); i += 2) {
      const formulas::Corners<Pair> p = loadCorners(P, i);
      const formulas::TriangleSums<Pair> s = formulas::sumTriangle(p);
      Pair w[10], g[3][30];
      formulas::contributeMoments<formulas::TrueDivide>(s, w);
      formulas::differentiateTriangle<formulas::TrueDivide>(p, s, g[0], g[1],
                                                            g[2]);
      addLane(raw, w, 0);
      addLane(raw, w, 1);
      std::ptrdiff_t offset[2][3];
      readBlockOffsets(P, i, offset[0]);
      readBlockOffsets(P, i + 1, offset[1]);
      scatterPair(g, offset, grads);
    }
    accumulateTriangleRows(P, i, raw, grads);
  }

  // Converts (and projects, when D is given) the blocks two at a time.
  template <bool project>
  static void convertAll(const RawMoments &raw, const ColumnMatrix &grads,
                         const ConstColumnMatrix *D,
                         const ColumnMatrix *dirDerivs) {
    const formulas::ConversionConstants k =
        formulas::prepareConversion(raw.Vol, raw.Mx, raw.My, raw.Mz);
    const std::ptrdiff_t V = grads.cols / 3;
    std::ptrdiff_t v = 0;
    for (; v + 2 <= V; v += 2) {
      double *block = grads.data + 30 * v;
      Pair e[30];
      loadBlocks(block, e);
      formulas::convertBlock(k, e);
      storeBlocks(e, block);
      if constexpr (project) {
        const double *d = D->data + v;
        Pair out[10];
        formulas::projectBlock(e, loadPair(d), loadPair(d + V),
                               loadPair(d + 2 * V), out);
        for (int l = 0; l < 2; ++l)
          for (int r = 0; r < 10; ++r)
            dirDerivs->data[10 * (v + l) + r] = out[r][l];
      }
    }
    convertVertexBlocks(raw, grads, v);
    if constexpr (project)
      projectVertexBlocks(grads, *D, *dirDerivs, v);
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

// The second-order passes, two triangles or vertices per step.
struct PairLanes : second_order::ElementMoves<2> {
  using Lane = Pair;
  static constexpr int kLanes = 2;
  template <class P, class Fn> static void divide(const P &, Fn fn) {
    fn(formulas::TrueDivide{});
  }
};

#endif

} // namespace

#if defined(SOLIDPROPS_PAIR_LANES)
const PathPasses kPortablePasses = withHessianRun(
    passesOf<PortablePath>(), second_order::runHessianOn<PairLanes>);
#else
const PathPasses kPortablePasses =
    withHessianRun(passesOf<StraightforwardPath>(),
                   second_order::runHessianOn<second_order::DoubleLanes>);
#endif

} // namespace detail
} // namespace solidprops
