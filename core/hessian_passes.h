// The second-order passes: the formulas of formulas.h instantiated over
// dual numbers that carry their derivatives along the direction field W,
// written once over the lane type and the lane count of a path.
//
// A Dual (v, t) is a value and its derivative along W. Corner coordinates
// enter as (x, w), w being W's row of the corner's vertex. Then:
//   - each triangle's contributions are Duals: their parts summed over the
//     triangles are the raw sums and their derivatives along W, and give the
//     conversion's constants as Duals;
//   - each gradient term is a Dual: its tangent is the term's derivative
//     along W, so the raw blocks' tangents are the raw second derivatives
//     applied to W. The conversion is linear in the block it converts, with
//     coefficients that are functions of the constants: its tangent is those
//     coefficients applied to the tangents plus their tangents applied to
//     the values (convertTangents), the vertex's block of hvp;
//   - the tangents of a triangle's 90 terms, each times W's coordinate of
//     its corner, sum to the second derivatives of its contributions along
//     W; the curvatures are the tangents of the conversion of one column,
//     the raw sums' derivatives along W with those second derivatives as
//     tangents: the second derivative of props along W.
// Every part of a Dual operation is a fixed sequence of double operations,
// and the value part is exactly the double operation: the terms' values
// are the bits of the first-order passes, and every path, lane for lane,
// gives the bits of the straightforward one.
//
// Internal linkage on purpose, as for formulas.h: each path's file
// instantiates its own copy, compiled for its own instruction set.
#ifndef SOLIDPROPS_CORE_HESSIAN_PASSES_H
#define SOLIDPROPS_CORE_HESSIAN_PASSES_H

#include "core/face_sources.h"
#include "core/formulas.h"
#include "core/pipeline.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {
namespace {
namespace second_order {

// The projection below must be inlined into the pass that formed the terms,
// or its registers go through memory.
#if defined(__GNUC__)
#define SOLIDPROPS_DUAL_INLINE inline __attribute__((always_inline))
#else
#define SOLIDPROPS_DUAL_INLINE inline
#endif

template <class F> struct Dual { F v, t; };

template <class A, class B>
inline auto operator+(const Dual<A> &a, const Dual<B> &b)
    -> Dual<decltype(a.v + b.v)> {
  return {a.v + b.v, a.t + b.t};
}
template <class A, class B>
inline auto operator-(const Dual<A> &a, const Dual<B> &b)
    -> Dual<decltype(a.v - b.v)> {
  return {a.v - b.v, a.t - b.t};
}
template <class A, class B>
inline auto operator*(const Dual<A> &a, const Dual<B> &b)
    -> Dual<decltype(a.v * b.v)> {
  return {a.v * b.v, a.t * b.v + a.v * b.t};
}
// (a / b)' = (a' - (a / b) b') / b.
template <class A, class B>
inline auto operator/(const Dual<A> &a, const Dual<B> &b)
    -> Dual<decltype(a.v / b.v)> {
  const auto q = a.v / b.v;
  return {q, (a.t - q * b.t) / b.v};
}
template <class F> inline Dual<F> operator*(double c, const Dual<F> &a) {
  return {c * a.v, c * a.t};
}
template <class F> inline Dual<F> operator*(const Dual<F> &a, double c) {
  return {a.v * c, a.t * c};
}

/// A path's division by the constants, applied to both parts.
template <class Base> struct PartsDivide {
  template <class F> static Dual<F> by6(const Dual<F> &x) {
    return {Base::by6(x.v), Base::by6(x.t)};
  }
  template <class F> static Dual<F> by24(const Dual<F> &x) {
    return {Base::by24(x.v), Base::by24(x.t)};
  }
  template <class F> static Dual<F> by60(const Dual<F> &x) {
    return {Base::by60(x.v), Base::by60(x.t)};
  }
  template <class F> static Dual<F> by120(const Dual<F> &x) {
    return {Base::by120(x.v), Base::by120(x.t)};
  }
};

// One lane of a path's register, or the double itself.
inline double laneOf(double x, int) { return x; }
inline void setLane(double &x, int, double value) { x = value; }
template <class F> inline double laneOf(const F &x, int l) { return x[l]; }
template <class F> inline void setLane(F &x, int l, double value) {
  x[l] = value;
}

/// Adds the tangents of a triangle's gradient terms g[k][E] from E on
/// (E = 10 c + r of corner k's block), each times W's coordinate c of
/// corner k, to second[r], in the order E, then k. Written out term by
/// term, so that the ten sums stay in registers and each direction is a
/// register of p rather than an element looked up at run time.
template <int E, class F>
SOLIDPROPS_DUAL_INLINE void addProjections(const formulas::Corners<Dual<F>> &p,
                                           const Dual<F> g[3][30],
                                           F second[10]) {
  if constexpr (E < 30) {
    constexpr int r = E % 10, c = E / 10;
    const F &w1 = c == 0 ? p.x1.t : c == 1 ? p.y1.t : p.z1.t;
    const F &w2 = c == 0 ? p.x2.t : c == 1 ? p.y2.t : p.z2.t;
    const F &w3 = c == 0 ? p.x3.t : c == 1 ? p.y3.t : p.z3.t;
    second[r] = second[r] + w1 * g[0][E].t;
    second[r] = second[r] + w2 * g[1][E].t;
    second[r] = second[r] + w3 * g[2][E].t;
    addProjections<E + 1>(p, g, second);
  }
}

/// Sets second[r] to the sum from +0.0 of the 90 projections of
/// addProjections: the second derivative of the triangle's contribution r
/// along W. The sums start in registers, not as a cleared array in memory.
template <class F>
SOLIDPROPS_DUAL_INLINE void projectTerms(const formulas::Corners<Dual<F>> &p,
                                         const Dual<F> g[3][30], F second[10]) {
  F sums[10] = {F{}, F{}, F{}, F{}, F{}, F{}, F{}, F{}, F{}, F{}};
  addProjections<0>(p, g, sums);
  for (int r = 0; r < 10; ++r)
    second[r] = sums[r];
}

/// The running sums of the contributions, their tangents and their second
/// derivatives along W.
template <class Moments> struct SecondOrderMoments {
  Moments value, tangent, second;
};

/// The conversion's tangent as a linear map: converted row r of a column g
/// of Duals has the tangent sum over s of c[r][s].v g[s].t + c[r][s].t
/// g[s].v, where c[r][s] is row r of the conversion of the s-th unit column
/// with the Dual constants (the derivative of prop r by raw sum s, with its
/// derivative along W). Only the raw sums that row r reads, kReads[r], are
/// nonzero; the volume row is the volume's derivative itself.
struct ConversionTangents {
  Dual<double> c[10][10];
};

constexpr int kReadCount[10] = {1, 2, 2, 2, 5, 5, 5, 4, 4, 4};
constexpr int kReads[10][5] = {{0},
                               {1, 0},
                               {2, 0},
                               {3, 0},
                               {5, 6, 2, 3, 0},
                               {4, 6, 1, 3, 0},
                               {4, 5, 1, 2, 0},
                               {7, 1, 2, 0},
                               {8, 2, 3, 0},
                               {9, 3, 1, 0}};

inline ConversionTangents
prepareTangents(const formulas::BasicConversionConstants<Dual<double>> &k) {
  ConversionTangents m;
  for (int s = 0; s < 10; ++s) {
    Dual<double> e[10];
    for (int r = 0; r < 10; ++r)
      e[r] = {r == s ? 1.0 : 0.0, 0.0};
    formulas::convertColumn(k, e);
    for (int r = 0; r < 10; ++r)
      m.c[r][s] = e[r];
  }
  return m;
}

/// Row r's sum from its read j on: sum + c[s].v g[s].t + c[s].t g[s].v for
/// each raw sum s that it reads, in the order of kReads.
template <int r, int j, class F>
SOLIDPROPS_DUAL_INLINE F addReads(const Dual<double> *c, const Dual<F> g[10],
                                  F sum) {
  if constexpr (j < kReadCount[r]) {
    constexpr int s = kReads[r][j];
    return addReads<r, j + 1>(c, g, (sum + c[s].v * g[s].t) + c[s].t * g[s].v);
  } else {
    return sum;
  }
}

/// Rows r .. 9 of convertTangents, written out row by row and read by read:
/// as loops over kReads the compiler keeps them loops, with their indices
/// looked up at run time.
template <int r, class F>
SOLIDPROPS_DUAL_INLINE void convertTangentRows(const ConversionTangents &m,
                                               const Dual<F> g[10], F out[10]) {
  if constexpr (r < 10) {
    constexpr int s = kReads[r][0];
    const Dual<double> *c = m.c[r];
    out[r] = addReads<r, 1>(c, g, c[s].v * g[s].t + c[s].t * g[s].v);
    convertTangentRows<r + 1>(m, g, out);
  }
}

/// The tangents of the converted column g (ten Duals) into out, in the
/// order of kReads.
template <class F>
SOLIDPROPS_DUAL_INLINE void convertTangents(const ConversionTangents &m,
                                            const Dual<F> g[10], F out[10]) {
  out[0] = g[0].t;
  convertTangentRows<1>(m, g, out);
}

inline void addTo(RawMoments &raw, const double w[10]) {
  formulas::addContribution(raw, w);
}
inline void addTo(detail::CompensatedMoments &sums, const double w[10]) {
  formulas::addContribution(sums.sum, sums.error, w);
}

// The most lanes of a path, the room of the rows of a step.
constexpr int kMaxLanes = 4;

/// The lane moves of a path that has no faster ones: one element at a time.
template <int L> struct ElementMoves {
  /// The corners of faces i .. i + L - 1 with W's rows of them as
  /// tangents, and the rows they come from.
  template <class F, class Faces>
  static formulas::Corners<Dual<F>>
  load(const detail::IndexedCorners<Faces> &S, const ConstColumnMatrix &W,
       std::ptrdiff_t i, std::ptrdiff_t rows[3][kMaxLanes]) {
    const ConstVertexList &X = S.X;
    Dual<F> c[9];
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < L; ++l)
        rows[k][l] = S.F.row(i + l, k);
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) {
        F x{}, w{};
        for (int l = 0; l < L; ++l) {
          const std::ptrdiff_t r = rows[k][l];
          const double q = X.data[r * X.rowStep + a * X.columnStep];
          setLane(x, l, S.shift ? q - S.O[a] : q);
          setLane(w, l, W.data[r + a * W.rows]);
        }
        c[3 * k + a] = {x, w};
      }
    return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]};
  }

  /// The 90 gradient terms of L triangles, projected on W into second and,
  /// with value (raw blocks), added to them and their tangents to tangent:
  /// one triangle after the other in row order and, within a triangle,
  /// corner by corner (each element sees its additions in that order, which
  /// is all that shared vertices and rows such as (2, 2, 5) can observe).
  template <class Divide, class F>
  static void differentiate(const formulas::Corners<Dual<F>> &p,
                            const formulas::TriangleSums<Dual<F>> &s,
                            const std::ptrdiff_t rows[3][kMaxLanes],
                            double *value, double *tangent, F second[10]) {
    Dual<F> g[3][30];
    formulas::differentiateTriangle<PartsDivide<Divide>>(p, s, g[0], g[1],
                                                         g[2]);
    projectTerms(p, g, second);
    if (value == nullptr)
      return;
    for (int l = 0; l < L; ++l)
      for (int c = 0; c < 3; ++c) {
        double *bv = value + detail::blockOffsetOfRow(rows[c][l]);
        double *bt = tangent + detail::blockOffsetOfRow(rows[c][l]);
        for (int j = 0; j < 30; ++j) {
          bv[j] = bv[j] + laneOf(g[c][j].v, l);
          bt[j] = bt[j] + laneOf(g[c][j].t, l);
        }
      }
  }

  /// Converts the blocks of vertices v .. v + L - 1: value holds their raw
  /// blocks, tangent their tangents, which become their blocks of hvp.
  template <class F>
  static void convert(const ConversionTangents &m, const double *value,
                      double *tangent, std::ptrdiff_t v) {
    Dual<F> e[30];
    for (int j = 0; j < 30; ++j) {
      F a{}, b{};
      for (int l = 0; l < L; ++l) {
        setLane(a, l, value[30 * (v + l) + j]);
        setLane(b, l, tangent[30 * (v + l) + j]);
      }
      e[j] = {a, b};
    }
    F out[30];
    for (int a = 0; a < 3; ++a)
      convertTangents(m, e + 10 * a, out + 10 * a);
    for (int l = 0; l < L; ++l)
      for (int j = 0; j < 30; ++j)
        tangent[30 * (v + l) + j] = laneOf(out[j], l);
  }

  /// Adds the contributions w of L triangles to the sums, one triangle
  /// after the other.
  template <class F, class Moments>
  static void add(Moments &sums, const F w[10]) {
    for (int l = 0; l < L; ++l) {
      double wl[10];
      for (int r = 0; r < 10; ++r)
        wl[r] = laneOf(w[r], l);
      addTo(sums, wl);
    }
  }
};

/// One lane of doubles, the hardware division.
struct DoubleLanes : ElementMoves<1> {
  using Lane = double;
  static constexpr int kLanes = 1;
  template <class P, class Fn> static void divide(const P &, Fn fn) {
    fn(formulas::TrueDivide{});
  }
};

/// The contributions of L triangles, their tangents and their second
/// derivatives along W added to the sums, and with value the gradient terms
/// and their tangents to the raw blocks (Lanes::differentiate).
template <class Lanes, class Divide, class F, class Moments>
inline void addDualTriangles(const formulas::Corners<Dual<F>> &p,
                             const std::ptrdiff_t rows[3][kMaxLanes],
                             SecondOrderMoments<Moments> &sums, double *value,
                             double *tangent) {
  const formulas::TriangleSums<Dual<F>> s = formulas::sumTriangle(p);
  Dual<F> w[10];
  formulas::contributeMoments<PartsDivide<Divide>>(s, w);
  F v[10], t[10], second[10];
  for (int r = 0; r < 10; ++r) {
    v[r] = w[r].v;
    t[r] = w[r].t;
  }
  Lanes::template differentiate<Divide>(p, s, rows, value, tangent, second);
  Lanes::add(sums.value, v);
  Lanes::add(sums.tangent, t);
  Lanes::add(sums.second, second);
}

inline double element(const RawMoments &m, int r) {
  const double e[10] = {m.Vol, m.Mx,  m.My,  m.Mz,  m.Mxx,
                        m.Myy, m.Mzz, m.Mxy, m.Myz, m.Mxz};
  return e[r];
}

/// Clears the raw blocks and the tangents of the vertices a little ahead of
/// the first face that reaches them, instead of all of them before the
/// first face: a block cleared long before is out of the caches when its
/// first term comes, and the pass reads it again from memory. Every block
/// is still +0.0 before its first addition (no face reaches a row beyond
/// those cleared), so the sums are the same.
struct BlockClearing {
  /// Rows cleared beyond the one a face reaches: with the faces in the order
  /// of a grid, the next row of the grid is cleared a little before the
  /// faces reach it, and 2 x 256 blocks (120 kB) stay in cache meanwhile.
  static constexpr std::ptrdiff_t kAhead = 256;
  double *value, *tangent;
  std::ptrdiff_t nv, cleared;

  void clearTo(std::ptrdiff_t end) {
    const auto count = static_cast<std::int32_t>(end - cleared);
    detail::clearMatrix({30, count, value + detail::blockOffsetOfRow(cleared)});
    detail::clearMatrix(
        {30, count, tangent + detail::blockOffsetOfRow(cleared)});
    cleared = end;
  }
  /// Clears through row r of the faces of a step (rows[3][kMaxLanes], the
  /// first L of each corner's).
  template <int L> void reach(const std::ptrdiff_t rows[3][kMaxLanes]) {
    std::ptrdiff_t r = rows[0][0];
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < L; ++l)
        r = rows[k][l] > r ? rows[k][l] : r;
    if (r >= cleared)
      clearTo(r + kAhead < nv ? r + 1 + kAhead : nv);
  }
  /// The blocks of rows that no face reached.
  void finish() {
    if (cleared < nv)
      clearTo(nv);
  }
};

/// The whole second-order run on a path whose registers hold Lanes::kLanes
/// lanes of type Lanes::Lane. Lanes::divide(p, fn) calls fn with the
/// division that the path may use on corners p (and their tangents), as an
/// empty object; Lanes::load, differentiate, add and convert move the lanes
/// as ElementMoves does.
template <class Lanes, class Moments, class Faces>
void runDuals(const detail::HessianRun &run,
              const detail::IndexedCorners<Faces> &S) {
  using F = typename Lanes::Lane;
  constexpr int L = Lanes::kLanes;
  static_assert(L <= kMaxLanes, "a step has room for kMaxLanes rows");
  const std::ptrdiff_t nv = run.X.rows, N = S.F.rows();
  double *value = run.hvp.data != nullptr ? run.rawBlocks : nullptr;
  double *tangent = run.hvp.data;
  BlockClearing clearing{value, tangent, nv, 0};
  SecondOrderMoments<Moments> sums;
  detail::clearMoments(sums.value);
  detail::clearMoments(sums.tangent);
  detail::clearMoments(sums.second);
  std::ptrdiff_t i = 0;
  for (; i + L <= N; i += L) {
    std::ptrdiff_t rows[3][kMaxLanes];
    const formulas::Corners<Dual<F>> p =
        Lanes::template load<F>(S, run.W, i, rows);
    if (value != nullptr)
      clearing.reach<L>(rows);
    Lanes::divide(p, [&](auto divide) {
      addDualTriangles<Lanes, decltype(divide)>(p, rows, sums, value, tangent);
    });
  }
  for (; i < N; ++i) {
    std::ptrdiff_t rows[3][kMaxLanes];
    const formulas::Corners<Dual<double>> p =
        DoubleLanes::load<double>(S, run.W, i, rows);
    if (value != nullptr)
      clearing.reach<1>(rows);
    addDualTriangles<DoubleLanes, formulas::TrueDivide>(p, rows, sums, value,
                                                        tangent);
  }
  const RawMoments v = detail::finishedMoments(sums.value);
  const RawMoments t = detail::finishedMoments(sums.tangent);
  const formulas::BasicConversionConstants<Dual<double>> k =
      formulas::prepareConversion(
          Dual<double>{v.Vol, t.Vol}, Dual<double>{v.Mx, t.Mx},
          Dual<double>{v.My, t.My}, Dual<double>{v.Mz, t.Mz});
  if (value != nullptr) {
    clearing.finish();
    const ConversionTangents m = prepareTangents(k);
    std::ptrdiff_t u = 0;
    for (; u + L <= nv; u += L)
      Lanes::template convert<F>(m, value, tangent, u);
    for (; u < nv; ++u)
      DoubleLanes::convert<double>(m, value, tangent, u);
  }
  if (run.curvatures != nullptr) {
    // The conversion's derivative of the sums' derivatives along W.
    const RawMoments s = detail::finishedMoments(sums.second);
    Dual<double> c[10];
    for (int r = 0; r < 10; ++r)
      c[r] = {element(t, r), element(s, r)};
    formulas::convertColumn(k, c);
    for (int r = 0; r < 10; ++r)
      run.curvatures[r] = c[r].t;
  }
}

template <class Lanes> void runHessianOn(const detail::HessianRun &run) {
  detail::withFaces(run.F, [&](const auto &faces) {
    const auto S = detail::meshCornersOf(run.X, faces, run.O);
    if (run.summation == Summation::accurate)
      runDuals<Lanes, detail::CompensatedMoments>(run, S);
    else
      runDuals<Lanes, RawMoments>(run, S);
  });
}

} // namespace second_order
} // namespace
} // namespace solidprops

#undef SOLIDPROPS_DUAL_INLINE

#endif // SOLIDPROPS_CORE_HESSIAN_PASSES_H
