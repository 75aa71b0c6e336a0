// The arithmetic of the triangle pass and of the vertex passes, written once
// over a lane type F: double, or a vector of doubles in which every lane
// holds its own triangle or vertex. Each function performs, lane by lane, the
// same IEEE operations in the same order and grouping as the straightforward
// code (raw_moments.cpp, vertex_gradients.cpp, gradient_conversion.cpp,
// corner_polynomials.h), so every lane gets exactly the bits that code
// gives. Reusing a value that the straightforward code computes twice, or
// computing once per call a product of call constants, changes no bit.
//
// Divisions by the constants 6, 24, 60 and 120 go through a Divide policy
// (Divide::by6(x) and so on) so that a path may use a correctly rounded
// replacement for the hardware division; a policy must return exactly x / d.
//
// Everything here has internal linkage on purpose: every path's translation
// unit instantiates its own copy, compiled for its own instruction set, so
// the linker can never merge an AVX2 instantiation into the portable path.
#ifndef SOLIDPROPS_CORE_LANE_KERNELS_H
#define SOLIDPROPS_CORE_LANE_KERNELS_H

// Each kernel must be inlined into its loop: called out of line, it would
// pass its vector arguments and results through memory.
#if defined(__GNUC__)
#define SOLIDPROPS_LANE_INLINE inline __attribute__((always_inline))
#else
#define SOLIDPROPS_LANE_INLINE inline
#endif

namespace solidprops {
namespace {
namespace lanes {

/// The nine corner coordinates of the triangles in the lanes.
template <class F> struct Corners { F x1, y1, z1, x2, y2, z2, x3, y3, z3; };

// The corner polynomials, term for term as in corner_polynomials.h.

template <class F> SOLIDPROPS_LANE_INLINE F cornerS1(F a1, F a2, F a3) {
  return (a1 + a2) + a3;
}

template <class F> SOLIDPROPS_LANE_INLINE F cornerS2(F a1, F a2, F a3) {
  return a1 * a1 + a2 * a2 + a3 * a3 + a1 * a2 + a1 * a3 + a2 * a3;
}

template <class F> SOLIDPROPS_LANE_INLINE F cornerS3(F a1, F a2, F a3) {
  const F s1 = a1 * a1;
  const F s2 = a2 * a2;
  const F s3 = a3 * a3;
  return a1 * s1 + a2 * s2 + a3 * s3 + s1 * a2 + s1 * a3 + s2 * a1 + s2 * a3 +
         s3 * a1 + s3 * a2 + (a1 * a2) * a3;
}

template <class F>
SOLIDPROPS_LANE_INLINE F cornerS21(F a1, F a2, F a3, F b1, F b2, F b3) {
  return (a1 * a1) * (3.0 * b1 + b2 + b3) + (a2 * a2) * (b1 + 3.0 * b2 + b3) +
         (a3 * a3) * (b1 + b2 + 3.0 * b3) +
         (a1 * a2) * (2.0 * b1 + 2.0 * b2 + b3) +
         (a1 * a3) * (2.0 * b1 + b2 + 2.0 * b3) +
         (a2 * a3) * (b1 + 2.0 * b2 + 2.0 * b3);
}

template <class F> SOLIDPROPS_LANE_INLINE F cornerDS2(F ak, F ak1, F ak2) {
  return 2.0 * ak + ak1 + ak2;
}

template <class F> SOLIDPROPS_LANE_INLINE F cornerDS3(F ak, F ak1, F ak2) {
  return 3.0 * (ak * ak) + (2.0 * ak) * (ak1 + ak2) + ak1 * ak1 + ak1 * ak2 +
         ak2 * ak2;
}

template <class F>
SOLIDPROPS_LANE_INLINE F cornerDS21(F ak, F ak1, F ak2, F bk, F bk1, F bk2) {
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
SOLIDPROPS_LANE_INLINE TriangleSums<F> sumTriangle(const Corners<F> &p) {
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
template <class Divide, class F>
SOLIDPROPS_LANE_INLINE void contributeMoments(const TriangleSums<F> &s,
                                              F w[10]) {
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
SOLIDPROPS_LANE_INLINE CornerView<F> cornerView(const Corners<F> &p, int k) {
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
SOLIDPROPS_LANE_INLINE F cornerTerm(const TriangleSums<F> &s,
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
SOLIDPROPS_LANE_INLINE void cornerTerms(const TriangleSums<F> &s,
                                        const CornerView<F> &c, F *out) {
  if constexpr (Count > 0) {
    static_assert(First >= 0 && First + Count <= 30, "a block has 30 terms");
    out[0] = cornerTerm<Divide, First>(s, c);
    cornerTerms<Divide, First + 1, Count - 1>(s, c, out + 1);
  }
}

/// The 90 gradient terms of the triangles, corner by corner, in block order.
template <class Divide, class F>
SOLIDPROPS_LANE_INLINE void
differentiateTriangle(const Corners<F> &p, const TriangleSums<F> &s, F g1[30],
                      F g2[30], F g3[30]) {
  cornerTerms<Divide, 0, 30>(s, cornerView(p, 0), g1);
  cornerTerms<Divide, 0, 30>(s, cornerView(p, 1), g2);
  cornerTerms<Divide, 0, 30>(s, cornerView(p, 2), g3);
}

/// The finished Vol, Mx, My, Mz and the products of them that every
/// conversion formula forms; computing them once per call gives the same
/// bits as forming them in every formula.
struct ConversionConstants {
  double W, Mx, My, Mz;
  double WW, W2x, W2y, W2z, xx, yy, zz;
};

SOLIDPROPS_LANE_INLINE ConversionConstants prepareConversion(double W,
                                                             double Mx,
                                                             double My,
                                                             double Mz) {
  ConversionConstants k;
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

// quotientDerivative(A, W, dA, dW) = (W dA - A dW) / (W W).
template <class F>
SOLIDPROPS_LANE_INLINE F quotientTerm(const ConversionConstants &k, double A,
                                      F dA, F dW) {
  return (k.W * dA - A * dW) / k.WW;
}

// axialInertiaDerivative(A, B, W, dM1, dM2, dA, dB, dW), with AA = A A and
// W2A = (W 2) A.
template <class F>
SOLIDPROPS_LANE_INLINE F axialTerm(const ConversionConstants &k, double AA,
                                   double BB, double W2A, double W2B, F dM1,
                                   F dM2, F dA, F dB, F dW) {
  F n = AA * dW;
  n = n + BB * dW;
  n = n - W2A * dA;
  n = n - W2B * dB;
  n = n + (dM1 + dM2) * k.WW;
  return n / k.WW;
}

// productInertiaDerivative(A, B, W, dM, dA, dB, dW).
template <class F>
SOLIDPROPS_LANE_INLINE F productTerm(const ConversionConstants &k, double A,
                                     double B, F dM, F dA, F dB, F dW) {
  const F u1 = (B * dA - k.W * dM) * k.W;
  const F u2 = (k.W * dB - B * dW) * A;
  return (u1 + u2) / k.WW;
}

/// Converts one coordinate column of a vertex block (ten raw-moment
/// derivatives, RawMoments order) to mass-property derivatives in place;
/// element 0, the volume row, is the same quantity before and after.
template <class F>
SOLIDPROPS_LANE_INLINE void convertColumn(const ConversionConstants &k,
                                          F g[10]) {
  const F dVol = g[0], dMx = g[1], dMy = g[2], dMz = g[3];
  const F dMxx = g[4], dMyy = g[5], dMzz = g[6];
  const F dMxy = g[7], dMyz = g[8], dMxz = g[9];
  g[1] = quotientTerm(k, k.Mx, dMx, dVol);
  g[2] = quotientTerm(k, k.My, dMy, dVol);
  g[3] = quotientTerm(k, k.Mz, dMz, dVol);
  g[4] = axialTerm(k, k.yy, k.zz, k.W2y, k.W2z, dMyy, dMzz, dMy, dMz, dVol);
  g[5] = axialTerm(k, k.xx, k.zz, k.W2x, k.W2z, dMxx, dMzz, dMx, dMz, dVol);
  g[6] = axialTerm(k, k.xx, k.yy, k.W2x, k.W2y, dMxx, dMyy, dMx, dMy, dVol);
  g[7] = productTerm(k, k.Mx, k.My, dMxy, dMx, dMy, dVol);
  g[8] = productTerm(k, k.My, k.Mz, dMyz, dMy, dMz, dVol);
  g[9] = productTerm(k, k.Mz, k.Mx, dMxz, dMz, dMx, dVol);
}

/// One directional derivative per row: +0.0 + Gx D_x + Gy D_y + Gz D_z, in
/// this order, so that a column of negative zeros gives +0.0.
template <class F>
SOLIDPROPS_LANE_INLINE void projectBlock(const F g[30], F dx, F dy, F dz,
                                         F out[10]) {
  for (int r = 0; r < 10; ++r)
    out[r] = ((0.0 + g[r] * dx) + g[10 + r] * dy) + g[20 + r] * dz;
}

} // namespace lanes
} // namespace
} // namespace solidprops

#undef SOLIDPROPS_LANE_INLINE

#endif // SOLIDPROPS_CORE_LANE_KERNELS_H
