// The corner polynomials of one triangle and their derivatives, shared by the
// raw moments and their gradients so that both evaluate them identically.
// Squares are a*a and cubes a*(a*a); the monomials are summed left to right.
#ifndef SOLIDPROPS_CORE_CORNER_POLYNOMIALS_H
#define SOLIDPROPS_CORE_CORNER_POLYNOMIALS_H

namespace solidprops {
namespace detail {

// S1(a) = a1 + a2 + a3.
inline double cornerS1(double a1, double a2, double a3) {
  return (a1 + a2) + a3;
}

// S2(a): the six quadratic monomials, each with coefficient 1.
inline double cornerS2(double a1, double a2, double a3) {
  return a1 * a1 + a2 * a2 + a3 * a3 + a1 * a2 + a1 * a3 + a2 * a3;
}

// S3(a): the ten cubic monomials, each with coefficient 1.
inline double cornerS3(double a1, double a2, double a3) {
  const double s1 = a1 * a1;
  const double s2 = a2 * a2;
  const double s3 = a3 * a3;
  return a1 * s1 + a2 * s2 + a3 * s3 + s1 * a2 + s1 * a3 + s2 * a1 + s2 * a3 +
         s3 * a1 + s3 * a2 + (a1 * a2) * a3;
}

// S21(a, b): each a_k^2 weighted by 3 b_k plus the other two b, each a_j a_k
// (j before k) by 2 b_j + 2 b_k plus the third b.
inline double cornerS21(double a1, double a2, double a3, double b1, double b2,
                        double b3) {
  return (a1 * a1) * (3.0 * b1 + b2 + b3) + (a2 * a2) * (b1 + 3.0 * b2 + b3) +
         (a3 * a3) * (b1 + b2 + 3.0 * b3) +
         (a1 * a2) * (2.0 * b1 + 2.0 * b2 + b3) +
         (a1 * a3) * (2.0 * b1 + b2 + 2.0 * b3) +
         (a2 * a3) * (b1 + 2.0 * b2 + 2.0 * b3);
}

// In the derivatives below corner k is followed cyclically by k1 and k2:
// (k, k1, k2) is (1, 2, 3), (2, 3, 1) or (3, 1, 2).

// dS2(a)/da_k = 2 a_k + a_k1 + a_k2.
inline double cornerDS2(double ak, double ak1, double ak2) {
  return 2.0 * ak + ak1 + ak2;
}

// dS3(a)/da_k = 3 a_k^2 + 2 a_k (a_k1 + a_k2) + a_k1^2 + a_k1 a_k2 + a_k2^2;
// also dS21(a, b)/db_k, since S21(a, b) = sum over j of b_j dS3(a)/da_j.
inline double cornerDS3(double ak, double ak1, double ak2) {
  return 3.0 * (ak * ak) + (2.0 * ak) * (ak1 + ak2) + ak1 * ak1 + ak1 * ak2 +
         ak2 * ak2;
}

// dS21(a, b)/da_k = 2 a_k (3 b_k + b_k1 + b_k2) + a_k1 (2 b_k + 2 b_k1 + b_k2)
//                 + a_k2 (2 b_k + 2 b_k2 + b_k1).
inline double cornerDS21(double ak, double ak1, double ak2, double bk,
                         double bk1, double bk2) {
  return (2.0 * ak) * (3.0 * bk + bk1 + bk2) +
         ak1 * (2.0 * bk + 2.0 * bk1 + bk2) +
         ak2 * (2.0 * bk + 2.0 * bk2 + bk1);
}

} // namespace detail
} // namespace solidprops

#endif // SOLIDPROPS_CORE_CORNER_POLYNOMIALS_H
