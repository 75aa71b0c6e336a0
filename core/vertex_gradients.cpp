#include "core/corner_polynomials.h"
#include "core/mass_properties.h"

namespace solidprops {

using namespace detail;

std::int32_t vertexBlockColumn(double t) {
  return static_cast<std::int32_t>((t - 1.0) * 3.0);
}

namespace {

// The corner polynomials and the vertex-form normal of one triangle, shared
// by the terms of its three corners.
struct TriangleTerms {
  double S1x, S2x, S2y, S2z, S3x, S3y, S3z, S21xy, S21yz, S21zx;
  double nx, ny, nz;
};

// The 30 derivatives of the ten raw-moment contributions with respect to the
// coordinates of corner k, followed cyclically by corners k1 and k2, in block
// order (element 10 c + r: moment r, coordinate c). Each term is
// (dQ/dq * n_a + Q * dn_a/dq) / d with the identically vanishing product left
// out; the derivative of n by coordinate c of corner k is e_c x (p_k1 - p_k2).
void cornerGradient(const TriangleTerms &s, const double pk[3],
                    const double pk1[3], const double pk2[3], double g[30]) {
  const double xk = pk[0], yk = pk[1], zk = pk[2];
  const double xk1 = pk1[0], yk1 = pk1[1], zk1 = pk1[2];
  const double xk2 = pk2[0], yk2 = pk2[1], zk2 = pk2[2];

  const double dnxDy = zk1 - zk2, dnxDz = yk2 - yk1;
  const double dnyDx = zk2 - zk1, dnyDz = xk1 - xk2;
  const double dnzDx = yk1 - yk2, dnzDy = xk2 - xk1;

  const double dS3x = cornerDS3(xk, xk1, xk2);
  const double dS3y = cornerDS3(yk, yk1, yk2);
  const double dS3z = cornerDS3(zk, zk1, zk2);

  double *gx = g;
  double *gy = g + 10;
  double *gz = g + 20;

  gx[0] = s.nx / 6.0;
  gy[0] = (s.S1x * dnxDy) / 6.0;
  gz[0] = (s.S1x * dnxDz) / 6.0;

  gx[1] = (cornerDS2(xk, xk1, xk2) * s.nx) / 24.0;
  gy[1] = (s.S2x * dnxDy) / 24.0;
  gz[1] = (s.S2x * dnxDz) / 24.0;

  gx[2] = (s.S2y * dnyDx) / 24.0;
  gy[2] = (cornerDS2(yk, yk1, yk2) * s.ny) / 24.0;
  gz[2] = (s.S2y * dnyDz) / 24.0;

  gx[3] = (s.S2z * dnzDx) / 24.0;
  gy[3] = (s.S2z * dnzDy) / 24.0;
  gz[3] = (cornerDS2(zk, zk1, zk2) * s.nz) / 24.0;

  gx[4] = (dS3x * s.nx) / 60.0;
  gy[4] = (s.S3x * dnxDy) / 60.0;
  gz[4] = (s.S3x * dnxDz) / 60.0;

  gx[5] = (s.S3y * dnyDx) / 60.0;
  gy[5] = (dS3y * s.ny) / 60.0;
  gz[5] = (s.S3y * dnyDz) / 60.0;

  gx[6] = (s.S3z * dnzDx) / 60.0;
  gy[6] = (s.S3z * dnzDy) / 60.0;
  gz[6] = (dS3z * s.nz) / 60.0;

  // The product moments depend on both letters of their pair: dS21/db_k is
  // dS3(a)/da_k, and there the normal's derivative adds a second product.
  gx[7] = (cornerDS21(xk, xk1, xk2, yk, yk1, yk2) * s.nx) / 120.0;
  gy[7] = (dS3x * s.nx + s.S21xy * dnxDy) / 120.0;
  gz[7] = (s.S21xy * dnxDz) / 120.0;

  gx[8] = (s.S21yz * dnyDx) / 120.0;
  gy[8] = (cornerDS21(yk, yk1, yk2, zk, zk1, zk2) * s.ny) / 120.0;
  gz[8] = (dS3y * s.ny + s.S21yz * dnyDz) / 120.0;

  gx[9] = (dS3z * s.nz + s.S21zx * dnzDx) / 120.0;
  gy[9] = (s.S21zx * dnzDy) / 120.0;
  gz[9] = (cornerDS21(zk, zk1, zk2, xk, xk1, xk2) * s.nz) / 120.0;
}

void addToBlock(double *block, const double g[30]) {
  for (int j = 0; j < 30; ++j)
    block[j] = block[j] + g[j];
}

} // namespace

void scatterTriangleGradients(const double p1[3], const double p2[3],
                              const double p3[3], double t1, double t2,
                              double t3, const ColumnMatrix &grads) {
  const double x1 = p1[0], y1 = p1[1], z1 = p1[2];
  const double x2 = p2[0], y2 = p2[1], z2 = p2[2];
  const double x3 = p3[0], y3 = p3[1], z3 = p3[2];

  TriangleTerms s;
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
  s.nx = (y3 * (z1 - z2) + y1 * (z2 - z3)) + y2 * (z3 - z1);
  s.ny = (x3 * (z2 - z1) + x2 * (z1 - z3)) + x1 * (z3 - z2);
  s.nz = (x3 * (y1 - y2) + x1 * (y2 - y3)) + x2 * (y3 - y1);

  double g1[30], g2[30], g3[30];
  cornerGradient(s, p1, p2, p3, g1);
  cornerGradient(s, p2, p3, p1, g2);
  cornerGradient(s, p3, p1, p2, g3);

  // A block occupies 30 consecutive doubles. Adding corner by corner keeps,
  // for every element, the additions in corner order 1, 2, 3, which is all
  // that a row such as (2, 2, 5) can observe.
  const std::int64_t rows = kQuantityCount;
  addToBlock(grads.data + rows * vertexBlockColumn(t1), g1);
  addToBlock(grads.data + rows * vertexBlockColumn(t2), g2);
  addToBlock(grads.data + rows * vertexBlockColumn(t3), g3);
}

} // namespace solidprops
