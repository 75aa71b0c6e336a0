// Exact evaluation of the raw moments, their vertex gradients, the mass
// properties and their gradients for surfaces with integer corners, derived
// independently of the core:
//   - a triangle's contribution is obtained by substituting the barycentric
//     parametrisation p = l1 p1 + l2 p2 + l3 p3 into the field, expanding
//     symbolically and integrating each monomial l^a with
//     int l1^a1 l2^a2 l3^a3 dA = 2A a1! a2! a3! / (|a| + 2)!;
//   - gradients are symbolic derivatives of those polynomials;
//   - mass properties and their derivatives are the textbook expanded forms
//     in exact rationals, not the common-denominator forms of the core.
#ifndef SOLIDPROPS_TESTS_CORE_EXACT_MOMENTS_H
#define SOLIDPROPS_TESTS_CORE_EXACT_MOMENTS_H

#include "tests/core/fixtures.h"

#include <array>
#include <vector>

namespace solidprops {
namespace test {

__extension__ typedef __int128 Int;

/// A rational with overflow-checked 128-bit parts, kept in lowest terms with
/// a positive denominator. Overflow throws std::overflow_error.
struct Rational {
  Int num = 0;
  Int den = 1;
};

Rational makeRational(Int num, Int den = 1);
Rational operator+(Rational a, Rational b);
Rational operator-(Rational a, Rational b);
Rational operator*(Rational a, Rational b);
Rational operator/(Rational a, Rational b);
double toDouble(Rational a);

/// The divisor of each raw moment's contribution: 6, 24 (x3), 60 (x3),
/// 120 (x3).
extern const double kRawDivisor[10];

/// One triangle's contributions times their divisors, as exact integers:
/// w[r] = d_r * contribution r, dw[r][k][c] = d_r * its derivative by
/// coordinate c of corner k.
struct ExactTriangle {
  Int w[10];
  Int dw[10][3][3];
};

ExactTriangle exactTriangle(const std::array<std::array<long long, 3>, 3> &p);

/// Exact raw sums and raw gradient blocks (30 V, grads layout) of a surface
/// whose corner coordinates are integers (checked: throws otherwise).
struct ExactMesh {
  std::vector<ExactTriangle> triangles; // in row order
  std::array<Rational, 10> raw;
  std::vector<Rational> rawGrads;
};

ExactMesh exactMesh(const CornerMatrices &c, int V);

/// The exact Hessians of the ten MassProperties of a surface whose corner
/// coordinates are integers: second derivatives of each triangle's
/// polynomial contributions, combined by the textbook second derivatives of
/// the quotients of the props. Hessian q's entry (j, k), with column
/// 3v + c for coordinate c of vertex v (0-based), is element
/// (q * 3V + j) * 3V + k.
std::vector<Rational> exactHessians(const CornerMatrices &c, int V);

/// MassProperties of exact raw sums.
std::array<Rational, 10> exactProps(const std::array<Rational, 10> &raw);

/// The derivatives of the ten MassProperties by one coordinate, given the
/// derivatives d of the ten raw sums by it.
std::array<Rational, 10> exactConverted(const std::array<Rational, 10> &raw,
                                        const std::array<Rational, 10> &d);

} // namespace test
} // namespace solidprops

#endif // SOLIDPROPS_TESTS_CORE_EXACT_MOMENTS_H
