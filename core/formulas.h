// Every formula of the core, written once over a lane type F: double, or a
// vector of doubles in which every lane holds its own triangle or vertex.
// The straightforward evaluation instantiates them at double, one triangle
// or vertex at a time; the vector paths instantiate them at their register
// types and differ from it only in how they load, gather, transpose and
// scatter lanes. So every lane gets exactly the bits of the straightforward
// evaluation, by construction. Reusing a value instead of computing it
// twice, or computing once per call a product of call constants, changes no
// bit.
//
// Each formula is a fixed sequence of IEEE double operations in the grouping
// written here; squares are a*a and cubes a*(a*a). Changing a grouping
// changes shipped results (the golden-bits test says so).
//
// Divisions by the constants 6, 24, 60 and 120 go through a Divide policy
// (Divide::by6(x) and so on) so that a path may use a correctly rounded
// replacement for the hardware division; a policy must return exactly x / d.
//
// Everything here has internal linkage on purpose: every path's translation
// unit instantiates its own copy, compiled for its own instruction set, so
// the linker can never merge an AVX2 instantiation into another path.
#ifndef SOLIDPROPS_CORE_FORMULAS_H
#define SOLIDPROPS_CORE_FORMULAS_H

#include "core/fp_guard.h"
#include "core/mass_properties.h"

#include <cstddef>
#include <cstdint>

// Each formula must be inlined into its loop: called out of line, it would
// pass its vector arguments and results through memory.
#if defined(__GNUC__)
#define SOLIDPROPS_FORMULA inline __attribute__((always_inline))
#else
#define SOLIDPROPS_FORMULA inline
#endif

namespace solidprops {
namespace {
namespace formulas {

/// The hardware division, x / d for the double d, lane by lane.
struct TrueDivide {
  template <class F> static F by6(F x) { return x / 6.0; }
  template <class F> static F by24(F x) { return x / 24.0; }
  template <class F> static F by60(F x) { return x / 60.0; }
  template <class F> static F by120(F x) { return x / 120.0; }
};

/// The nine corner coordinates of the triangles in the lanes.
template <class F> struct Corners { F x1, y1, z1, x2, y2, z2, x3, y3, z3; };

SOLIDPROPS_FORMULA Corners<double>
cornersOf(const double p1[3], const double p2[3], const double p3[3]) {
  return {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2]};
}

/// The first column of grads of the vertex with stored number t,
/// (t - 1.0) * 3.0 truncated toward zero: 3 (t - 1) for a whole number t
/// from 1 to V. Other numbers are not representable or address columns
/// outside the vertex's block, which is why the front ends check them.
SOLIDPROPS_FORMULA std::int32_t blockColumn(double t) {
  return static_cast<std::int32_t>((t - 1.0) * 3.0);
}

/// The row of the vertex list that the stored vertex number t names.
SOLIDPROPS_FORMULA std::ptrdiff_t vertexRow(double t) {
  return static_cast<std::int32_t>(t) - 1;
}

/// The element offset in grads of that block: 10 columns of 10 rows.
SOLIDPROPS_FORMULA std::ptrdiff_t blockOffset(double t) {
  return std::ptrdiff_t{kQuantityCount} * blockColumn(t);
}

// The corner polynomials of one triangle and their derivatives. For
// coordinate letters a and b with corner values a1, a2, a3:
// S1(a) = a1 + a2 + a3; S2(a) the six quadratic monomials and S3(a) the ten
// cubic ones, each with coefficient 1; S21(a, b) weights each a_k^2 by
// 3 b_k plus the other two b, each a_j a_k (j before k) by 2 b_j + 2 b_k plus
// the third b. In the derivatives corner k is followed cyclically by k1 and
// k2: (k, k1, k2) is (1, 2, 3), (2, 3, 1) or (3, 1, 2).

template <class F> SOLIDPROPS_FORMULA F cornerS1(F a1, F a2, F a3) {
  return (a1 + a2) + a3;
}

template <class F> SOLIDPROPS_FORMULA F cornerS2(F a1, F a2, F a3) {
  return a1 * a1 + a2 * a2 + a3 * a3 + a1 * a2 + a1 * a3 + a2 * a3;
}

template <class F> SOLIDPROPS_FORMULA F cornerS3(F a1, F a2, F a3) {
  const F s1 = a1 * a1;
  const F s2 = a2 * a2;
  const F s3 = a3 * a3;
  return a1 * s1 + a2 * s2 + a3 * s3 + s1 * a2 + s1 * a3 + s2 * a1 + s2 * a3 +
         s3 * a1 + s3 * a2 + (a1 * a2) * a3;
}

template <class F>
SOLIDPROPS_FORMULA F cornerS21(F a1, F a2, F a3, F b1, F b2, F b3) {
  return (a1 * a1) * (3.0 * b1 + b2 + b3) + (a2 * a2) * (b1 + 3.0 * b2 + b3) +
         (a3 * a3) * (b1 + b2 + 3.0 * b3) +
         (a1 * a2) * (2.0 * b1 + 2.0 * b2 + b3) +
         (a1 * a3) * (2.0 * b1 + b2 + 2.0 * b3) +
         (a2 * a3) * (b1 + 2.0 * b2 + 2.0 * b3);
}

template <class F> SOLIDPROPS_FORMULA F cornerDS2(F ak, F ak1, F ak2) {
  return 2.0 * ak + ak1 + ak2;
}

// dS3(a)/da_k, which is also dS21(a, b)/db_k, since S21(a, b) is the sum
// over j of b_j dS3(a)/da_j.
template <class F> SOLIDPROPS_FORMULA F cornerDS3(F ak, F ak1, F ak2) {
  return 3.0 * (ak * ak) + (2.0 * ak) * (ak1 + ak2) + ak1 * ak1 + ak1 * ak2 +
         ak2 * ak2;
}

template <class F>
SOLIDPROPS_FORMULA F cornerDS21(F ak, F ak1, F ak2, F bk, F bk1, F bk2) {
  return (2.0 * ak) * (3.0 * bk + bk1 + bk2) +
         ak1 * (2.0 * bk + 2.0 * bk1 + bk2) +
         ak2 * (2.0 * bk + 2.0 * bk2 + bk1);
}

/// The corner polynomials and both forms of the normal of one triangle,
/// shared by its contributions and by the terms of its three corners.
template <class F> struct TriangleSums {
  F S1x, S2x, S2y, S2z, S3x, S3y, S3z, S21xy, S21yz, S21zx;
  F nxEdge, nyEdge, nzEdge, nx, ny, nz;
};

template <class F>
SOLIDPROPS_FORMULA TriangleSums<F> sumTriangle(const Corners<F> &p) {
  const F x1 = p.x1, y1 = p.y1, z1 = p.z1;
  const F x2 = p.x2, y2 = p.y2, z2 = p.z2;
  const F x3 = p.x3, y3 = p.y3, z3 = p.z3;
  TriangleSums<F> s;
  s.S1x = cornerS1(x1, x2, x3);
  s.S2x = cornerS2(x1, x2, x3);
  s.S2y = cornerS2(y1, y2, y3);
  s.S2z = cornerS2(z1, z2, z3);
  s.S3x = cornerS3(x1, x2, x3);
  s.S3y = cornerS3(y1, y2, y3);
  s.S3z = cornerS3(z1, z2, z3);
  s.S21xy = cornerS21(x1, x2, x3, y1, y2, y3);
  s.S21yz = cornerS21(y1, y2, y3, z1, z2, z3);
  s.S21zx = cornerS21(z1, z2, z3, x1, x2, x3);
  // n = (p2 - p1) x (p3 - p1): the edge form feeds the first-order
  // contributions, the vertex form the others and every gradient term.
  s.nxEdge = (y2 - y1) * (z3 - z1) - (z2 - z1) * (y3 - y1);
  s.nyEdge = (z2 - z1) * (x3 - x1) - (x2 - x1) * (z3 - z1);
  s.nzEdge = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
  s.nx = (y3 * (z1 - z2) + y1 * (z2 - z3)) + y2 * (z3 - z1);
  s.ny = (x3 * (z2 - z1) + x2 * (z1 - z3)) + x1 * (z3 - z2);
  s.nz = (x3 * (y1 - y2) + x1 * (y2 - y3)) + x2 * (y3 - y1);
  return s;
}

/// The ten raw-moment contributions of the triangles, in RawMoments order.
/// Each raw moment is the flux, through the closed surface, of an
/// axis-aligned field whose divergence is its integrand (divergence
/// theorem). Over a flat triangle of area A the integral of l1^a l2^b l3^c is
/// 2A a! b! c! / (a + b + c + 2)! and the unit normal is n / 2A, hence the
/// constants 6, 24, 60 and 120; each quotient is the last operation.
template <class Divide, class F>
SOLIDPROPS_FORMULA void contributeMoments(const TriangleSums<F> &s, F w[10]) {
  w[0] = Divide::by6(s.S1x * s.nxEdge);
  w[1] = Divide::by24(s.S2x * s.nxEdge);
  w[2] = Divide::by24(s.S2y * s.nyEdge);
  w[3] = Divide::by24(s.S2z * s.nzEdge);
  w[4] = Divide::by60(s.S3x * s.nx);
  w[5] = Divide::by60(s.S3y * s.ny);
  w[6] = Divide::by60(s.S3z * s.nz);
  w[7] = Divide::by120(s.S21xy * s.nx);
  w[8] = Divide::by120(s.S21yz * s.ny);
  w[9] = Divide::by120(s.S21zx * s.nz);
}

/// Corner k of the triangles, followed cyclically by corners k1 and k2.
template <class F> struct CornerView {
  F xk, yk, zk, xk1, yk1, zk1, xk2, yk2, zk2;
};

template <class F>
SOLIDPROPS_FORMULA CornerView<F> cornerView(const Corners<F> &p, int k) {
  if (k == 0)
    return {p.x1, p.y1, p.z1, p.x2, p.y2, p.z2, p.x3, p.y3, p.z3};
  if (k == 1)
    return {p.x2, p.y2, p.z2, p.x3, p.y3, p.z3, p.x1, p.y1, p.z1};
  return {p.x3, p.y3, p.z3, p.x1, p.y1, p.z1, p.x2, p.y2, p.z2};
}

/// Element E of the block of corner k (element 10 c + r: the derivative of
/// contribution r by coordinate c of the corner). Each term is
/// (dQ/dq n_a + Q dn_a/dq) / d with the identically vanishing product left
/// out; d n / d (coordinate c of corner k) = e_c x (p_k1 - p_k2). Shared
/// factors are written out in every term that uses them: evaluating one
/// twice gives the same bits, and an optimising compiler forms it once.
template <class Divide, int E, class F>
SOLIDPROPS_FORMULA F cornerTerm(const TriangleSums<F> &s,
                                const CornerView<F> &c) {
  const F dnxDy = c.zk1 - c.zk2, dnxDz = c.yk2 - c.yk1;
  const F dnyDx = c.zk2 - c.zk1, dnyDz = c.xk1 - c.xk2;
  const F dnzDx = c.yk1 - c.yk2, dnzDy = c.xk2 - c.xk1;
  if constexpr (E == 0)
    return Divide::by6(s.nx);
  else if constexpr (E == 10)
    return Divide::by6(s.S1x * dnxDy);
  else if constexpr (E == 20)
    return Divide::by6(s.S1x * dnxDz);
  else if constexpr (E == 1)
    return Divide::by24(cornerDS2(c.xk, c.xk1, c.xk2) * s.nx);
  else if constexpr (E == 11)
    return Divide::by24(s.S2x * dnxDy);
  else if constexpr (E == 21)
    return Divide::by24(s.S2x * dnxDz);
  else if constexpr (E == 2)
    return Divide::by24(s.S2y * dnyDx);
  else if constexpr (E == 12)
    return Divide::by24(cornerDS2(c.yk, c.yk1, c.yk2) * s.ny);
  else if constexpr (E == 22)
    return Divide::by24(s.S2y * dnyDz);
  else if constexpr (E == 3)
    return Divide::by24(s.S2z * dnzDx);
  else if constexpr (E == 13)
    return Divide::by24(s.S2z * dnzDy);
  else if constexpr (E == 23)
    return Divide::by24(cornerDS2(c.zk, c.zk1, c.zk2) * s.nz);
  else if constexpr (E == 4)
    return Divide::by60(cornerDS3(c.xk, c.xk1, c.xk2) * s.nx);
  else if constexpr (E == 14)
    return Divide::by60(s.S3x * dnxDy);
  else if constexpr (E == 24)
    return Divide::by60(s.S3x * dnxDz);
  else if constexpr (E == 5)
    return Divide::by60(s.S3y * dnyDx);
  else if constexpr (E == 15)
    return Divide::by60(cornerDS3(c.yk, c.yk1, c.yk2) * s.ny);
  else if constexpr (E == 25)
    return Divide::by60(s.S3y * dnyDz);
  else if constexpr (E == 6)
    return Divide::by60(s.S3z * dnzDx);
  else if constexpr (E == 16)
    return Divide::by60(s.S3z * dnzDy);
  else if constexpr (E == 26)
    return Divide::by60(cornerDS3(c.zk, c.zk1, c.zk2) * s.nz);
  // dS21(a, b)/db_k = dS3(a)/da_k: the product moments get a second product
  // where their linear letter is the coordinate.
  else if constexpr (E == 7)
    return Divide::by120(cornerDS21(c.xk, c.xk1, c.xk2, c.yk, c.yk1, c.yk2) *
                         s.nx);
  else if constexpr (E == 17)
    return Divide::by120(cornerDS3(c.xk, c.xk1, c.xk2) * s.nx +
                         s.S21xy * dnxDy);
  else if constexpr (E == 27)
    return Divide::by120(s.S21xy * dnxDz);
  else if constexpr (E == 8)
    return Divide::by120(s.S21yz * dnyDx);
  else if constexpr (E == 18)
    return Divide::by120(cornerDS21(c.yk, c.yk1, c.yk2, c.zk, c.zk1, c.zk2) *
                         s.ny);
  else if constexpr (E == 28)
    return Divide::by120(cornerDS3(c.yk, c.yk1, c.yk2) * s.ny +
                         s.S21yz * dnyDz);
  else if constexpr (E == 9)
    return Divide::by120(cornerDS3(c.zk, c.zk1, c.zk2) * s.nz +
                         s.S21zx * dnzDx);
  else if constexpr (E == 19)
    return Divide::by120(s.S21zx * dnzDy);
  else
    return Divide::by120(cornerDS21(c.zk, c.zk1, c.zk2, c.xk, c.xk1, c.xk2) *
                         s.nz);
}

/// Elements First .. First + Count - 1 of the block of corner c, in order.
template <class Divide, int First, int Count, class F>
SOLIDPROPS_FORMULA void cornerTerms(const TriangleSums<F> &s,
                                    const CornerView<F> &c, F *out) {
  if constexpr (Count > 0) {
    static_assert(First >= 0 && First + Count <= 30, "a block has 30 terms");
    out[0] = cornerTerm<Divide, First>(s, c);
    cornerTerms<Divide, First + 1, Count - 1>(s, c, out + 1);
  }
}

/// The 90 gradient terms of the triangles, corner by corner, in block order.
template <class Divide, class F>
SOLIDPROPS_FORMULA void differentiateTriangle(const Corners<F> &p,
                                              const TriangleSums<F> &s,
                                              F g1[30], F g2[30], F g3[30]) {
  cornerTerms<Divide, 0, 30>(s, cornerView(p, 0), g1);
  cornerTerms<Divide, 0, 30>(s, cornerView(p, 1), g2);
  cornerTerms<Divide, 0, 30>(s, cornerView(p, 2), g3);
}

/// The finished Vol, Mx, My, Mz and the products of them that every
/// conversion formula forms; computing them once per call gives the same
/// bits as forming them in every formula. C is double, or the dual numbers
/// of the second-order passes (hessian_passes.h), whose tangents make the
/// same formulas give the derivatives of the conversion itself.
template <class C> struct BasicConversionConstants {
  C W, Mx, My, Mz;
  C WW, W2x, W2y, W2z, xx, yy, zz;
};
using ConversionConstants = BasicConversionConstants<double>;

template <class C>
SOLIDPROPS_FORMULA BasicConversionConstants<C> prepareConversion(C W, C Mx,
                                                                 C My, C Mz) {
  BasicConversionConstants<C> k;
  k.W = W;
  k.Mx = Mx;
  k.My = My;
  k.Mz = Mz;
  k.WW = W * W;
  k.W2x = (W * 2.0) * Mx;
  k.W2y = (W * 2.0) * My;
  k.W2z = (W * 2.0) * Mz;
  k.xx = Mx * Mx;
  k.yy = My * My;
  k.zz = Mz * Mz;
  return k;
}

// d(A / W) = (W dA - A dW) / W^2, by the quotient rule.
template <class C, class F>
SOLIDPROPS_FORMULA F quotientDerivative(const BasicConversionConstants<C> &k,
                                        C A, F dA, F dW) {
  return (k.W * dA - A * dW) / k.WW;
}

// d(M1 + M2 - (A^2 + B^2) / W)
//   = ((A^2 + B^2) dW - 2W A dA - 2W B dB + (dM1 + dM2) W^2) / W^2,
// an axial moment of inertia about the centroid written in raw sums, with
// AA = A A and W2A = (W 2) A.
template <class C, class F>
SOLIDPROPS_FORMULA F
axialInertiaDerivative(const BasicConversionConstants<C> &k, C AA, C BB, C W2A,
                       C W2B, F dM1, F dM2, F dA, F dB, F dW) {
  F n = AA * dW;
  n = n + BB * dW;
  n = n - W2A * dA;
  n = n - W2B * dB;
  n = n + (dM1 + dM2) * k.WW;
  return n / k.WW;
}

// d(A B / W - M) = ((B dA - W dM) W + (W dB - B dW) A) / W^2, an
// off-diagonal inertia entry written in raw sums.
template <class C, class F>
SOLIDPROPS_FORMULA F productInertiaDerivative(
    const BasicConversionConstants<C> &k, C A, C B, F dM, F dA, F dB, F dW) {
  const F u1 = (B * dA - k.W * dM) * k.W;
  const F u2 = (k.W * dB - B * dW) * A;
  return (u1 + u2) / k.WW;
}

/// Converts one coordinate column of a vertex block (ten raw-moment
/// derivatives, RawMoments order) to mass-property derivatives in place;
/// element 0, the volume row, is the same quantity before and after.
template <class C, class F>
SOLIDPROPS_FORMULA void convertColumn(const BasicConversionConstants<C> &k,
                                      F g[10]) {
  const F dVol = g[0], dMx = g[1], dMy = g[2], dMz = g[3];
  const F dMxx = g[4], dMyy = g[5], dMzz = g[6];
  const F dMxy = g[7], dMyz = g[8], dMxz = g[9];
  g[1] = quotientDerivative(k, k.Mx, dMx, dVol);
  g[2] = quotientDerivative(k, k.My, dMy, dVol);
  g[3] = quotientDerivative(k, k.Mz, dMz, dVol);
  g[4] = axialInertiaDerivative(k, k.yy, k.zz, k.W2y, k.W2z, dMyy, dMzz, dMy,
                                dMz, dVol);
  g[5] = axialInertiaDerivative(k, k.xx, k.zz, k.W2x, k.W2z, dMxx, dMzz, dMx,
                                dMz, dVol);
  g[6] = axialInertiaDerivative(k, k.xx, k.yy, k.W2x, k.W2y, dMxx, dMyy, dMx,
                                dMy, dVol);
  g[7] = productInertiaDerivative(k, k.Mx, k.My, dMxy, dMx, dMy, dVol);
  g[8] = productInertiaDerivative(k, k.My, k.Mz, dMyz, dMy, dMz, dVol);
  g[9] = productInertiaDerivative(k, k.Mz, k.Mx, dMxz, dMz, dMx, dVol);
}

/// Converts the three coordinate columns of a vertex block in place.
template <class C, class F>
SOLIDPROPS_FORMULA void convertBlock(const BasicConversionConstants<C> &k,
                                     F g[30]) {
  convertColumn(k, g);
  convertColumn(k, g + 10);
  convertColumn(k, g + 20);
}

/// One directional derivative per row: +0.0 + Gx D_x + Gy D_y + Gz D_z, in
/// this order, so that a column of negative zeros gives +0.0.
template <class F>
SOLIDPROPS_FORMULA void projectBlock(const F g[30], F dx, F dy, F dz,
                                     F out[10]) {
  for (int r = 0; r < 10; ++r)
    out[r] = ((0.0 + g[r] * dx) + g[10 + r] * dy) + g[20 + r] * dz;
}

/// The ten MassProperties of the finished raw sums. Parallel-axis relations
/// about the centroid: for instance the integral of (y - cy)^2 + (z - cz)^2
/// is Myy + Mzz - (cy^2 + cz^2) Vol. The off-diagonal entries are the
/// products of inertia negated; negating last makes an exactly zero
/// difference -0.
SOLIDPROPS_FORMULA MassProperties massPropertiesOf(const RawMoments &raw) {
  const double Vol = raw.Vol;
  const double cx = raw.Mx / Vol;
  const double cy = raw.My / Vol;
  const double cz = raw.Mz / Vol;
  const double Ixx = (raw.Myy + raw.Mzz) - ((cy * cy + cz * cz) * Vol);
  const double Iyy = (raw.Mxx + raw.Mzz) - ((cx * cx + cz * cz) * Vol);
  const double Izz = (raw.Mxx + raw.Myy) - ((cx * cx + cy * cy) * Vol);
  const double Ixy = -(raw.Mxy - ((cx * Vol) * cy));
  const double Iyz = -(raw.Myz - ((cy * Vol) * cz));
  const double Ixz = -(raw.Mxz - ((cz * Vol) * cx));
  return {Vol, cx, cy, cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz};
}

/// Adds one triangle's contributions w (RawMoments order) to the running
/// sums: every sum takes the triangles one at a time, in row order.
SOLIDPROPS_FORMULA void addContribution(RawMoments &raw, const double w[10]) {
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

/// Adds x to the running sum s and the rounding error of that addition to
/// the running error e (Knuth's two-sum: s + x = t + (s - (t - z)) + (x - z)
/// exactly in round-to-nearest, whatever the magnitudes, barring overflow).
/// Six additions, no branch and no fused operation, so that every lane of
/// every path gives the same bits.
template <class F> SOLIDPROPS_FORMULA void twoSum(F &s, F &e, F x) {
  const F t = s + x;
  const F z = t - s;
  e = e + ((s - (t - z)) + (x - z));
  s = t;
}

/// addContribution with the error of every addition kept in error.
///
/// Why the error no longer grows with the triangle count N: for the computed
/// terms x_1 .. x_N of one sum, the two-sums give s_N + sum(e_k) = sum(x_k)
/// exactly, and the errors e_k are added in floating point. With the final
/// rounding of s_N + e (finishedMoments), Ogita, Rump and Oishi (Accurate
/// sum and dot product, 2005, Proposition 4.5) bound the result r by
///   |r - sum(x_k)| <= u |sum(x_k)| + gamma(N - 1)^2 sum(|x_k|),
/// u = 2^-53, gamma(n) = n u / (1 - n u). For N <= 2^26 the second term is
/// below (u / 2) sum(|x_k|), so the sum is as good as one rounding of the
/// exact sum of the terms, times the condition number sum(|x_k|) / |sum(x_k)|
/// (a few units for the volume and the moments in the centred frame). The
/// sequential sum's bound is (N - 1) u sum(|x_k|). The terms themselves carry
/// the rounding of their formulas, a relative error of a few u each, which
/// adds at most that relative error of sum(|x_k|) whatever N is.
SOLIDPROPS_FORMULA void addContribution(RawMoments &sum, RawMoments &error,
                                        const double w[10]) {
  twoSum(sum.Vol, error.Vol, w[0]);
  twoSum(sum.Mx, error.Mx, w[1]);
  twoSum(sum.My, error.My, w[2]);
  twoSum(sum.Mz, error.Mz, w[3]);
  twoSum(sum.Mxx, error.Mxx, w[4]);
  twoSum(sum.Myy, error.Myy, w[5]);
  twoSum(sum.Mzz, error.Mzz, w[6]);
  twoSum(sum.Mxy, error.Mxy, w[7]);
  twoSum(sum.Myz, error.Myz, w[8]);
  twoSum(sum.Mxz, error.Mxz, w[9]);
}

/// Adds one corner's 30 terms to the block of its vertex.
SOLIDPROPS_FORMULA void addToBlock(double *block, const double g[30]) {
  for (int j = 0; j < 30; ++j)
    block[j] = block[j] + g[j];
}

} // namespace formulas
} // namespace
} // namespace solidprops

#undef SOLIDPROPS_FORMULA

#endif // SOLIDPROPS_CORE_FORMULAS_H
