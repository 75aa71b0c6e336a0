#include "core/mass_properties.h"

#include <cstddef>

namespace solidprops {

double quotientDerivative(double A, double W, double dA, double dW) {
  // d(A / W) = (W dA - A dW) / W^2.
  const double p = W * dA;
  const double q = A * dW;
  const double s = W * W;
  return (p - q) / s;
}

double axialInertiaDerivative(double A, double B, double W, double dM1,
                              double dM2, double dA, double dB, double dW) {
  // d(M1 + M2 - (A^2 + B^2) / W)
  //   = ((A^2 + B^2) dW - 2W A dA - 2W B dB + (dM1 + dM2) W^2) / W^2.
  double n = (A * A) * dW;
  n = n + (B * B) * dW;
  n = n - ((W * 2.0) * A) * dA;
  n = n - ((W * 2.0) * B) * dB;
  n = n + (dM1 + dM2) * (W * W);
  return n / (W * W);
}

double productInertiaDerivative(double A, double B, double W, double dM,
                                double dA, double dB, double dW) {
  // d(A B / W - M) = ((B dA - W dM) W + (W dB - B dW) A) / W^2.
  const double u1 = (B * dA - W * dM) * W;
  const double u2 = (W * dB - B * dW) * A;
  return (u1 + u2) / (W * W);
}

void convertVertexGradients(const RawMoments &raw, const ColumnMatrix &grads) {
  const double W = raw.Vol, Mx = raw.Mx, My = raw.My, Mz = raw.Mz;
  const std::int32_t V = grads.cols / 3;
  for (std::int32_t v = 0; v < V; ++v) {
    double *block = grads.data + std::ptrdiff_t{30} * v;
    for (int c = 0; c < 3; ++c) {
      double *g = block + 10 * c;
      // Every new value comes from the raw derivatives as they stood; the
      // volume row is the same quantity before and after.
      const double dVol = g[0], dMx = g[1], dMy = g[2], dMz = g[3];
      const double dMxx = g[4], dMyy = g[5], dMzz = g[6];
      const double dMxy = g[7], dMyz = g[8], dMxz = g[9];
      g[1] = quotientDerivative(Mx, W, dMx, dVol);
      g[2] = quotientDerivative(My, W, dMy, dVol);
      g[3] = quotientDerivative(Mz, W, dMz, dVol);
      g[4] = axialInertiaDerivative(My, Mz, W, dMyy, dMzz, dMy, dMz, dVol);
      g[5] = axialInertiaDerivative(Mx, Mz, W, dMxx, dMzz, dMx, dMz, dVol);
      g[6] = axialInertiaDerivative(Mx, My, W, dMxx, dMyy, dMx, dMy, dVol);
      g[7] = productInertiaDerivative(Mx, My, W, dMxy, dMx, dMy, dVol);
      g[8] = productInertiaDerivative(My, Mz, W, dMyz, dMy, dMz, dVol);
      g[9] = productInertiaDerivative(Mz, Mx, W, dMxz, dMz, dMx, dVol);
    }
  }
}

void projectVertexGradients(const ColumnMatrix &grads, const ColumnMatrix &D,
                            const ColumnMatrix &dirDerivs) {
  const std::int32_t V = D.rows;
  const double *dx = D.data;
  const double *dy = D.data + std::ptrdiff_t{1} * V;
  const double *dz = D.data + std::ptrdiff_t{2} * V;
  for (std::int32_t v = 0; v < V; ++v) {
    const double *block = grads.data + std::ptrdiff_t{30} * v;
    double *out = dirDerivs.data + std::ptrdiff_t{10} * v;
    for (int r = 0; r < 10; ++r) {
      // Starting from +0.0 turns a sum of negative zeros into +0.0.
      double acc = +0.0;
      acc = acc + block[r] * dx[v];
      acc = acc + block[10 + r] * dy[v];
      acc = acc + block[20 + r] * dz[v];
      out[r] = acc;
    }
  }
}

} // namespace solidprops
