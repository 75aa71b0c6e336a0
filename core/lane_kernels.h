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

/// The 30 derivatives of the contributions by the coordinates of corner k,
/// followed cyclically by corners k1 and k2, in block order (element
/// 10 c + r: moment r, coordinate c).
template <class Divide, class F>
SOLIDPROPS_LANE_INLINE void differentiateCorner(const TriangleSums<F> &s, F xk,
                                                F yk, F zk, F xk1, F yk1, F zk1,
                                                F xk2, F yk2, F zk2, F g[30]) {
  // d n / d (coordinate c of corner k) = e_c x (p_k1 - p_k2).
  const F dnxDy = zk1 - zk2, dnxDz = yk2 - yk1;
  const F dnyDx = zk2 - zk1, dnyDz = xk1 - xk2;
  const F dnzDx = yk1 - yk2, dnzDy = xk2 - xk1;

  const F dS3x = cornerDS3(xk, xk1, xk2);
  const F dS3y = cornerDS3(yk, yk1, yk2);
  const F dS3z = cornerDS3(zk, zk1, zk2);

  F *gx = g;
  F *gy = g + 10;
  F *gz = g + 20;

  gx[0] = Divide::by6(s.nx);
  gy[0] = Divide::by6(s.S1x * dnxDy);
  gz[0] = Divide::by6(s.S1x * dnxDz);

  gx[1] = Divide::by24(cornerDS2(xk, xk1, xk2) * s.nx);
  gy[1] = Divide::by24(s.S2x * dnxDy);
  gz[1] = Divide::by24(s.S2x * dnxDz);

  gx[2] = Divide::by24(s.S2y * dnyDx);
  gy[2] = Divide::by24(cornerDS2(yk, yk1, yk2) * s.ny);
  gz[2] = Divide::by24(s.S2y * dnyDz);

  gx[3] = Divide::by24(s.S2z * dnzDx);
  gy[3] = Divide::by24(s.S2z * dnzDy);
  gz[3] = Divide::by24(cornerDS2(zk, zk1, zk2) * s.nz);

  gx[4] = Divide::by60(dS3x * s.nx);
  gy[4] = Divide::by60(s.S3x * dnxDy);
  gz[4] = Divide::by60(s.S3x * dnxDz);

  gx[5] = Divide::by60(s.S3y * dnyDx);
  gy[5] = Divide::by60(dS3y * s.ny);
  gz[5] = Divide::by60(s.S3y * dnyDz);

  gx[6] = Divide::by60(s.S3z * dnzDx);
  gy[6] = Divide::by60(s.S3z * dnzDy);
  gz[6] = Divide::by60(dS3z * s.nz);

  // dS21(a, b)/db_k = dS3(a)/da_k: the product moments get a second product
  // where their linear letter is the coordinate.
  gx[7] = Divide::by120(cornerDS21(xk, xk1, xk2, yk, yk1, yk2) * s.nx);
  gy[7] = Divide::by120(dS3x * s.nx + s.S21xy * dnxDy);
  gz[7] = Divide::by120(s.S21xy * dnxDz);

  gx[8] = Divide::by120(s.S21yz * dnyDx);
  gy[8] = Divide::by120(cornerDS21(yk, yk1, yk2, zk, zk1, zk2) * s.ny);
  gz[8] = Divide::by120(dS3y * s.ny + s.S21yz * dnyDz);

  gx[9] = Divide::by120(dS3z * s.nz + s.S21zx * dnzDx);
  gy[9] = Divide::by120(s.S21zx * dnzDy);
  gz[9] = Divide::by120(cornerDS21(zk, zk1, zk2, xk, xk1, xk2) * s.nz);
}

/// The 90 gradient terms of the triangles, corner by corner.
template <class Divide, class F>
SOLIDPROPS_LANE_INLINE void
differentiateTriangle(const Corners<F> &p, const TriangleSums<F> &s, F g1[30],
                      F g2[30], F g3[30]) {
  differentiateCorner<Divide>(s, p.x1, p.y1, p.z1, p.x2, p.y2, p.z2, p.x3, p.y3,
                              p.z3, g1);
  differentiateCorner<Divide>(s, p.x2, p.y2, p.z2, p.x3, p.y3, p.z3, p.x1, p.y1,
                              p.z1, g2);
  differentiateCorner<Divide>(s, p.x3, p.y3, p.z3, p.x1, p.y1, p.z1, p.x2, p.y2,
                              p.z2, g3);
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
