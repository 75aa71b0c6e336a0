// The second-order passes: the formulas of formulas.h instantiated over
// numbers that carry their derivatives along the direction field W, written
// once over the lane type and the lane count of a path.
//
// A Dual (v, t) is a value and its derivative along W; a Jet (v, t, s) adds
// the second derivative along W. Corner coordinates enter as (x, w, 0), w
// being W's row of the corner's vertex. Then:
//   - each triangle's contributions are Jets: their three parts summed over
//     the triangles are the raw sums, their derivatives along W and their
//     second derivatives along W;
//   - each gradient term is a Dual: its tangent is the term's derivative
//     along W, so the raw blocks' tangents are the raw second derivatives
//     applied to W;
//   - the conversion, run over Duals whose constants carry the tangents of
//     Vol, Mx, My and Mz, differentiates its quotients by the same rules:
//     the tangent of a converted block is that vertex's block of hvp;
//   - the curvatures are the tangents of the conversion of one column, the
//     raw sums' derivatives along W with their second derivatives as
//     tangents: the second derivative of props along W, with no block.
// Every part of a Dual or Jet operation is a fixed sequence of double
// operations, and the value part is exactly the double operation, so the
// values are the bits of the first-order passes and every path, lane for
// lane, gives the bits of the straightforward one.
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

template <class F> struct Jet { F v, t, s; };

template <class F> inline Jet<F> operator+(const Jet<F> &a, const Jet<F> &b) {
  return {a.v + b.v, a.t + b.t, a.s + b.s};
}
template <class F> inline Jet<F> operator-(const Jet<F> &a, const Jet<F> &b) {
  return {a.v - b.v, a.t - b.t, a.s - b.s};
}
// (a b)'' = a'' b + 2 a' b' + a b''; the tangent as Dual's.
template <class F> inline Jet<F> operator*(const Jet<F> &a, const Jet<F> &b) {
  return {a.v * b.v, a.t * b.v + a.v * b.t,
          (a.s * b.v + 2.0 * (a.t * b.t)) + a.v * b.s};
}
template <class F> inline Jet<F> operator*(double c, const Jet<F> &a) {
  return {c * a.v, c * a.t, c * a.s};
}

/// A path's division by the constants, applied to every part.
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
  template <class F> static Jet<F> by6(const Jet<F> &x) {
    return {Base::by6(x.v), Base::by6(x.t), Base::by6(x.s)};
  }
  template <class F> static Jet<F> by24(const Jet<F> &x) {
    return {Base::by24(x.v), Base::by24(x.t), Base::by24(x.s)};
  }
  template <class F> static Jet<F> by60(const Jet<F> &x) {
    return {Base::by60(x.v), Base::by60(x.t), Base::by60(x.s)};
  }
  template <class F> static Jet<F> by120(const Jet<F> &x) {
    return {Base::by120(x.v), Base::by120(x.t), Base::by120(x.s)};
  }
};

// One lane of a path's register, or the double itself.
inline double laneOf(double x, int) { return x; }
inline void setLane(double &x, int, double value) { x = value; }
template <class F> inline double laneOf(const F &x, int l) { return x[l]; }
template <class F> inline void setLane(F &x, int l, double value) {
  x[l] = value;
}

template <class F> inline Dual<F> dualOf(const Jet<F> &a) { return {a.v, a.t}; }

template <class F>
inline formulas::TriangleSums<Dual<F>>
dualOf(const formulas::TriangleSums<Jet<F>> &s) {
  return {dualOf(s.S1x),    dualOf(s.S2x),   dualOf(s.S2y),    dualOf(s.S2z),
          dualOf(s.S3x),    dualOf(s.S3y),   dualOf(s.S3z),    dualOf(s.S21xy),
          dualOf(s.S21yz),  dualOf(s.S21zx), dualOf(s.nxEdge), dualOf(s.nyEdge),
          dualOf(s.nzEdge), dualOf(s.nx),    dualOf(s.ny),     dualOf(s.nz)};
}

template <class F>
inline formulas::Corners<Dual<F>> dualOf(const formulas::Corners<Jet<F>> &p) {
  return {dualOf(p.x1), dualOf(p.y1), dualOf(p.z1), dualOf(p.x2), dualOf(p.y2),
          dualOf(p.z2), dualOf(p.x3), dualOf(p.y3), dualOf(p.z3)};
}

/// The running sums of the contributions' three parts.
template <class Moments> struct JetMoments { Moments value, tangent, second; };

inline void addTo(RawMoments &raw, const double w[10]) {
  formulas::addContribution(raw, w);
}
inline void addTo(detail::CompensatedMoments &sums, const double w[10]) {
  formulas::addContribution(sums.sum, sums.error, w);
}

// The most lanes of a path, the room of the rows of a step.
constexpr int kMaxLanes = 4;

/// The corners of faces i .. i + L - 1 and W's rows of them as Jets, and
/// the rows they come from.
template <int L, class F, class Faces>
inline formulas::Corners<Jet<F>>
loadJetCorners(const detail::IndexedCorners<Faces> &S,
               const ConstColumnMatrix &W, std::ptrdiff_t i,
               std::ptrdiff_t rows[3][kMaxLanes]) {
  const ConstVertexList &X = S.X;
  Jet<F> c[9];
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < L; ++l)
      rows[k][l] = S.F.row(i + l, k);
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 3; ++a) {
      F x{}, w{};
      for (int l = 0; l < L; ++l) {
        const std::ptrdiff_t r = rows[k][l];
        const double p = X.data[r * X.rowStep + a * X.columnStep];
        setLane(x, l, S.shift ? p - S.O[a] : p);
        setLane(w, l, W.data[r + a * W.rows]);
      }
      c[3 * k + a] = {x, w, F{}};
    }
  return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]};
}

/// Adds the contributions of L triangles, and with value (raw blocks) their
/// gradient terms and with tangent the terms' tangents, one triangle after
/// the other in row order and, within a triangle, corner by corner.
template <int L, class Divide, class F, class Moments>
inline void addJetTriangles(const formulas::Corners<Jet<F>> &p,
                            const std::ptrdiff_t rows[3][kMaxLanes],
                            JetMoments<Moments> &sums, double *value,
                            double *tangent) {
  using D = PartsDivide<Divide>;
  const formulas::TriangleSums<Jet<F>> s = formulas::sumTriangle(p);
  Jet<F> w[10];
  formulas::contributeMoments<D>(s, w);
  if (value != nullptr) {
    const formulas::TriangleSums<Dual<F>> ds = dualOf(s);
    const formulas::Corners<Dual<F>> dp = dualOf(p);
    Dual<F> g[3][30];
    formulas::differentiateTriangle<D>(dp, ds, g[0], g[1], g[2]);
    for (int l = 0; l < L; ++l)
      for (int k = 0; k < 3; ++k) {
        double *bv = value + detail::blockOffsetOfRow(rows[k][l]);
        double *bt = tangent + detail::blockOffsetOfRow(rows[k][l]);
        for (int j = 0; j < 30; ++j) {
          bv[j] = bv[j] + laneOf(g[k][j].v, l);
          bt[j] = bt[j] + laneOf(g[k][j].t, l);
        }
      }
  }
  for (int l = 0; l < L; ++l) {
    double wv[10], wt[10], ws[10];
    for (int r = 0; r < 10; ++r) {
      wv[r] = laneOf(w[r].v, l);
      wt[r] = laneOf(w[r].t, l);
      ws[r] = laneOf(w[r].s, l);
    }
    addTo(sums.value, wv);
    addTo(sums.tangent, wt);
    addTo(sums.second, ws);
  }
}

/// Converts the blocks of vertices v .. v + L - 1: value holds their raw
/// blocks, tangent their tangents, which become hvp's blocks.
template <int L, class F>
inline void
convertJetBlocks(const formulas::BasicConversionConstants<Dual<double>> &k,
                 const double *value, double *tangent, std::ptrdiff_t v) {
  Dual<F> e[30];
  for (int j = 0; j < 30; ++j) {
    F a{}, b{};
    for (int l = 0; l < L; ++l) {
      setLane(a, l, value[30 * (v + l) + j]);
      setLane(b, l, tangent[30 * (v + l) + j]);
    }
    e[j] = {a, b};
  }
  formulas::convertBlock(k, e);
  for (int l = 0; l < L; ++l)
    for (int j = 0; j < 30; ++j)
      tangent[30 * (v + l) + j] = laneOf(e[j].t, l);
}

inline double element(const RawMoments &m, int r) {
  const double e[10] = {m.Vol, m.Mx,  m.My,  m.Mz,  m.Mxx,
                        m.Myy, m.Mzz, m.Mxy, m.Myz, m.Mxz};
  return e[r];
}

/// The whole second-order run on a path whose registers hold L lanes of
/// type F. Lanes::divide(p, fn) calls fn with the division that the path
/// may use on corners p (and their tangents), as an empty object.
template <class Lanes, class Moments, class Faces>
void runJets(const detail::HessianRun &run,
             const detail::IndexedCorners<Faces> &S) {
  using F = typename Lanes::Lane;
  constexpr int L = Lanes::kLanes;
  static_assert(L <= kMaxLanes, "a step has room for kMaxLanes rows");
  const std::ptrdiff_t nv = run.X.rows, N = S.F.rows();
  double *value = run.hvp.data != nullptr ? run.rawBlocks : nullptr;
  double *tangent = run.hvp.data;
  if (value != nullptr) {
    detail::clearMatrix({10, run.hvp.cols, value});
    detail::clearMatrix(run.hvp);
  }
  JetMoments<Moments> sums;
  detail::clearMoments(sums.value);
  detail::clearMoments(sums.tangent);
  detail::clearMoments(sums.second);
  std::ptrdiff_t i = 0;
  for (; i + L <= N; i += L) {
    std::ptrdiff_t rows[3][kMaxLanes];
    const formulas::Corners<Jet<F>> p = loadJetCorners<L, F>(S, run.W, i, rows);
    Lanes::divide(p, [&](auto divide) {
      addJetTriangles<L, decltype(divide)>(p, rows, sums, value, tangent);
    });
  }
  for (; i < N; ++i) {
    std::ptrdiff_t rows[3][kMaxLanes];
    const formulas::Corners<Jet<double>> p =
        loadJetCorners<1, double>(S, run.W, i, rows);
    addJetTriangles<1, formulas::TrueDivide>(p, rows, sums, value, tangent);
  }
  const RawMoments v = detail::finishedMoments(sums.value);
  const RawMoments t = detail::finishedMoments(sums.tangent);
  const RawMoments s = detail::finishedMoments(sums.second);
  const formulas::BasicConversionConstants<Dual<double>> k =
      formulas::prepareConversion(
          Dual<double>{v.Vol, t.Vol}, Dual<double>{v.Mx, t.Mx},
          Dual<double>{v.My, t.My}, Dual<double>{v.Mz, t.Mz});
  if (value != nullptr) {
    std::ptrdiff_t u = 0;
    for (; u + L <= nv; u += L)
      convertJetBlocks<L, F>(k, value, tangent, u);
    for (; u < nv; ++u)
      convertJetBlocks<1, double>(k, value, tangent, u);
  }
  if (run.curvatures != nullptr) {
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
      runJets<Lanes, detail::CompensatedMoments>(run, S);
    else
      runJets<Lanes, RawMoments>(run, S);
  });
}

/// One lane of doubles, the hardware division.
struct DoubleLanes {
  using Lane = double;
  static constexpr int kLanes = 1;
  template <class P, class Fn> static void divide(const P &, Fn fn) {
    fn(formulas::TrueDivide{});
  }
};

} // namespace second_order
} // namespace
} // namespace solidprops

#endif // SOLIDPROPS_CORE_HESSIAN_PASSES_H
