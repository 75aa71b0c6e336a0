/*
 * Builds the ten moment contributions of a triangle once, as integer polynomials in its nine
 * corner coordinates, and keeps them with their first and second derivatives. exactTriangle
 * evaluates them at integer corners; exactMesh divides the results by kRawDivisor and adds them up
 * as Rationals over the surface. exactProps and exactConverted work from those sums and their
 * derivatives, while exactHessians runs exactMesh itself and adds the second derivatives. Row
 * order (volume, three first moments, three squares, then xy, yz, xz) is shared by the fields, the
 * divisors and the conversions, so a change to one must be made in all.
 */
#include "tests/core/exact_moments.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace solidprops {
namespace test {

namespace {

// The builtin reports whether the product wrapped, so an overflow ends in an exception and not in
// a wrong reference value.
Int checkedMul(Int a, Int b) {
  Int r;
  if (__builtin_mul_overflow(a, b, &r))
    throw std::overflow_error("exact oracle: 128-bit product overflows");
  return r;
}

Int checkedAdd(Int a, Int b) {
  Int r;
  if (__builtin_add_overflow(a, b, &r))
    throw std::overflow_error("exact oracle: 128-bit sum overflows");
  return r;
}

Int absInt(Int a) { return a < 0 ? -a : a; }

// Euclid's algorithm on magnitudes. A zero argument gives the other's magnitude, which is what
// lets makeRational reduce 0/7 to 0/1.
Int gcdInt(Int a, Int b) {
  a = absInt(a);
  b = absInt(b);
  while (b != 0) {
    const Int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Polynomials with integer coefficients in the nine corner coordinates
// (variable 3k + c is coordinate c of corner k) and the three barycentric
// coordinates (variables 9, 10, 11).
constexpr int kVarCount = 12;
using Monomial = std::array<int, kVarCount>;
using Poly = std::map<Monomial, Int>;

Poly variable(int i) {
  Monomial m{};
  m[i] = 1;
  return Poly{{m, 1}};
}

// Gives a + sign * b. The result starts as a copy of a, so erasing from it cannot disturb the loop
// over b, and terms that cancel are dropped to keep zero coefficients out of the map.
Poly plus(const Poly &a, const Poly &b, Int sign = 1) {
  Poly r = a;
  for (const auto &[m, c] : b) {
    r[m] = checkedAdd(r[m], checkedMul(sign, c));
    if (r[m] == 0)
      r.erase(m);
  }
  return r;
}

Poly times(const Poly &a, const Poly &b) {
  Poly r;
  for (const auto &[ma, ca] : a)
    for (const auto &[mb, cb] : b) {
      Monomial m;
      for (int i = 0; i < kVarCount; ++i)
        m[i] = ma[i] + mb[i];
      r[m] = checkedAdd(r[m], checkedMul(ca, cb));
    }
  // Cancelled terms are removed only after all products are in, since a coefficient can pass
  // through zero and be added to again.
  for (auto it = r.begin(); it != r.end();)
    it = it->second == 0 ? r.erase(it) : std::next(it);
  return r;
}

Int factorial(int n) { return n <= 1 ? 1 : n * factorial(n - 1); }

// Replaces every l1^a1 l2^a2 l3^a3 by a1! a2! a3!: the integral over the
// triangle times (|a| + 2)! / 2A, the same factor for all monomials of one
// degree.
Poly integrateBarycentric(const Poly &p) {
  // In x^2, for example, l1^2 x1^2 becomes 2 x1^2 and 2 l1 l2 x1 x2 becomes 2 x1 x2. The result no
  // longer holds variables 9 to 11, as evaluate requires.
  Poly r;
  for (const auto &[m, c] : p) {
    Monomial q = m;
    Int f = 1;
    for (int i = 9; i < kVarCount; ++i) {
      f = checkedMul(f, factorial(q[i]));
      q[i] = 0;
    }
    r[q] = checkedAdd(r[q], checkedMul(c, f));
  }
  return r;
}

Poly divideExactly(const Poly &p, Int d) {
  Poly r;
  for (const auto &[m, c] : p) {
    // A remainder would mean that the field's k does not fit its integral. For x^2 every
    // coefficient is 2 after integration, so k = 2 leaves 1; for x^3 every one is 6.
    if (c % d != 0)
      throw std::logic_error("exact oracle: coefficient not divisible");
    r[m] = c / d;
  }
  return r;
}

Poly derivative(const Poly &p, int var) {
  Poly r;
  for (const auto &[m, c] : p) {
    if (m[var] == 0)
      continue;
    Monomial q = m;
    q[var] -= 1;
    r[q] = checkedAdd(r[q], checkedMul(c, m[var]));
  }
  return r;
}

// Reads only the exponents of the nine corner coordinates, so the barycentric variables must have
// been integrated out first. The empty polynomial gives 0.
Int evaluate(const Poly &p, const Int x[9]) {
  Int sum = 0;
  for (const auto &[m, c] : p) {
    Int term = c;
    for (int i = 0; i < 9; ++i)
      for (int e = 0; e < m[i]; ++e)
        term = checkedMul(term, x[i]);
    sum = checkedAdd(sum, term);
  }
  return sum;
}

// The contributions times their divisors, by row. Derivative index 3k + c means coordinate c of
// corner k, the numbering of the polynomial variables.
struct MomentPolys {
  Poly w[10];
  Poly dw[10][9];
  Poly d2w[10][9][9];
};

MomentPolys buildMomentPolys() {
  // The point p(l) = l1 p1 + l2 p2 + l3 p3 of the triangle, per axis.
  Poly axis[3];
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k)
      axis[c] = plus(axis[c], times(variable(9 + k), variable(3 * k + c)));
  // n = (p2 - p1) x (p3 - p1).
  Poly e1[3], e2[3];
  for (int c = 0; c < 3; ++c) {
    e1[c] = plus(variable(3 + c), variable(c), -1);
    e2[c] = plus(variable(6 + c), variable(c), -1);
  }
  // The normal is left unnormalised: its length is twice the area, which supplies the 2A of the
  // barycentric integral. Swapping two corners flips its sign and that of every contribution.
  Poly n[3];
  for (int c = 0; c < 3; ++c) {
    const int u = (c + 1) % 3, w = (c + 2) % 3;
    n[c] = plus(times(e1[u], e2[w]), times(e1[w], e2[u]), -1);
  }
  const Poly &X = axis[0], &Y = axis[1], &Z = axis[2];
  // Each raw moment is the flux of a field g e_a with div = its integrand;
  // its contribution times d_r is n_a * sum(coef * a!) / k with
  //   Vol: g = x            (d = 6 = 3!,        k = 1)
  //   Mx:  g = x^2 / 2      (d = 24 = 4!,       k = 2)
  //   Mxx: g = x^3 / 3      (d = 60 = 5! / 2,   k = 6)
  //   Mxy: g = x^2 y / 2    (d = 120 = 5!,      k = 2)
  struct Field {
    Poly g;
    // The coordinate direction of the field, which picks the component of n to multiply by.
    int axis;
    // Joins the field's own denominator with the part of the factorial missing from d: for Mxx, 3
    // * 5! = 360 = 60 * 6.
    Int k;
  };
  const Field fields[10] = {
      {X, 0, 1},
      {times(X, X), 0, 2},
      {times(Y, Y), 1, 2},
      {times(Z, Z), 2, 2},
      {times(X, times(X, X)), 0, 6},
      {times(Y, times(Y, Y)), 1, 6},
      {times(Z, times(Z, Z)), 2, 6},
      {times(times(X, X), Y), 0, 2},
      {times(times(Y, Y), Z), 1, 2},
      {times(times(Z, Z), X), 2, 2},
  };
  MomentPolys p;
  for (int r = 0; r < 10; ++r) {
    const Poly q =
        divideExactly(integrateBarycentric(fields[r].g), fields[r].k);
    // For corners (1,0,0), (0,1,0), (0,0,1), n is (1,1,1) and row 0 gives 1 * (1 + 0 + 0) = 1, so
    // the contribution is 1/6, the volume of the tetrahedron to the origin.
    p.w[r] = times(q, n[fields[r].axis]);
    for (int v = 0; v < 9; ++v)
      p.dw[r][v] = derivative(p.w[r], v);
    for (int v = 0; v < 9; ++v)
      for (int u = 0; u < 9; ++u)
        p.d2w[r][v][u] = derivative(p.dw[r][v], u);
  }
  return p;
}

const MomentPolys &momentPolys() {
  // Built at the first call and shared read-only afterwards, so the symbolic expansion is paid for
  // once per process.
  static const MomentPolys polys = buildMomentPolys();
  return polys;
}

long long integerCoordinate(double x) {
  // The negated comparison also refuses NaN. At the bound a product of five coordinates, the
  // highest degree here, is at most 1e30, below the 1.7e38 an Int can hold.
  if (!(std::fabs(x) <= 1e6) || std::trunc(x) != x)
    throw std::invalid_argument("exact oracle: corner is not a small integer");
  return static_cast<long long>(x);
}

} // namespace

const double kRawDivisor[10] = {6.0,  24.0, 24.0,  24.0,  60.0,
                                60.0, 60.0, 120.0, 120.0, 120.0};

// Each value gets one representation, so equality can be tested on num and den separately: 4/-6
// becomes -4/6 and then -2/3.
Rational makeRational(Int num, Int den) {
  if (den == 0)
    throw std::domain_error("exact oracle: division by zero");
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const Int g = gcdInt(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  return Rational{num, den};
}

Rational operator+(Rational a, Rational b) {
  // Uses the least common denominator to keep the intermediates small: 1/6 + 1/24 has g = 6 and bd
  // = 4, giving (4 + 1)/24.
  const Int g = gcdInt(a.den, b.den);
  const Int bd = b.den / g;
  return makeRational(
      checkedAdd(checkedMul(a.num, bd), checkedMul(b.num, a.den / g)),
      checkedMul(a.den, bd));
}

Rational operator-(Rational a, Rational b) {
  return a + Rational{-b.num, b.den};
}

Rational operator*(Rational a, Rational b) {
  // Common factors are cancelled crosswise before multiplying, so that products overflow later:
  // 3/4 * 2/9 becomes (1 * 1)/(2 * 3) = 1/6.
  const Int g1 = gcdInt(a.num, b.den), g2 = gcdInt(b.num, a.den);
  const Int d1 = g1 == 0 ? 1 : g1, d2 = g2 == 0 ? 1 : g2;
  return makeRational(checkedMul(a.num / d1, b.num / d2),
                      checkedMul(a.den / d2, b.den / d1));
}

Rational operator/(Rational a, Rational b) {
  // A zero divisor reaches makeRational as a denominator and throws std::domain_error; a negative
  // one has its sign moved to the numerator.
  return a * makeRational(b.den, b.num);
}

double toDouble(Rational a) {
  // Both parts and the quotient may be rounded, so the result can differ slightly from the
  // correctly rounded value.
  return static_cast<double>(static_cast<long double>(a.num) /
                             static_cast<long double>(a.den));
}

ExactTriangle exactTriangle(const std::array<std::array<long long, 3>, 3> &p) {
  const MomentPolys &polys = momentPolys();
  Int x[9];
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c)
      x[3 * k + c] = p[k][c];
  ExactTriangle t;
  for (int r = 0; r < 10; ++r) {
    t.w[r] = evaluate(polys.w[r], x);
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c)
        t.dw[r][k][c] = evaluate(polys.dw[r][3 * k + c], x);
  }
  return t;
}

ExactMesh exactMesh(const CornerMatrices &c, int V) {
  ExactMesh e;
  e.rawGrads.assign(30 * V, Rational{});
  for (int i = 0; i < c.N; ++i) {
    std::array<std::array<long long, 3>, 3> p;
    for (int k = 0; k < 3; ++k) {
      const Vec3 q = c.corner(i, k);
      for (int a = 0; a < 3; ++a)
        p[k][a] = integerCoordinate(q[a]);
    }
    const ExactTriangle t = exactTriangle(p);
    e.triangles.push_back(t);
    for (int r = 0; r < 10; ++r) {
      const Int d = static_cast<Int>(kRawDivisor[r]);
      e.raw[r] = e.raw[r] + makeRational(t.w[r], d);
      for (int k = 0; k < 3; ++k) {
        // Vertex numbers count from 1, the gradient blocks from 0. Triangles sharing a vertex add
        // into the same block.
        const int v = static_cast<int>(c.vertexNumber(i, k)) - 1;
        for (int a = 0; a < 3; ++a) {
          Rational &g = e.rawGrads[30 * v + 10 * a + r];
          g = g + makeRational(t.dw[r][k][a], d);
        }
      }
    }
  }
  return e;
}

namespace {

// The second derivative by coordinates j and k of N / W, from the values,
// first and second derivatives of N and W:
//   N_jk / W - (N_j W_k + N_k W_j) / W^2 - N W_jk / W^2 + 2 N W_j W_k / W^3.
struct Parts {
  Rational f, dj, dk, djk;
};

// Throws std::domain_error when W is zero. With N = x^2 and W = x at x = 2, both derivatives by x,
// it gives 2/2 - 8/4 - 0 + 8/8 = 0, as it must for N / W = x.
Rational secondOfQuotient(const Parts &N, const Parts &W) {
  const Rational W2 = W.f * W.f, W3 = W2 * W.f, two = makeRational(2);
  return N.djk / W.f - (N.dj * W.dk + N.dk * W.dj) / W2 - N.f * W.djk / W2 +
         two * N.f * W.dj * W.dk / W3;
}

// (A B)'s parts from A's and B's.
Parts product(const Parts &A, const Parts &B) {
  return {A.f * B.f, A.dj * B.f + A.f * B.dj, A.dk * B.f + A.f * B.dk,
          A.djk * B.f + A.dj * B.dk + A.dk * B.dj + A.f * B.djk};
}

} // namespace

std::vector<Rational> exactHessians(const CornerMatrices &c, int V) {
  const MomentPolys &polys = momentPolys();
  const int n = 3 * V;
  const ExactMesh e = exactMesh(c, V);
  // The raw Hessians, by triangle and pair of corners.
  std::vector<Rational> rawH(static_cast<std::size_t>(10 * n * n));
  for (int i = 0; i < c.N; ++i) {
    Int x[9];
    int col[9];
    for (int k = 0; k < 3; ++k) {
      const Vec3 q = c.corner(i, k);
      const int v = static_cast<int>(c.vertexNumber(i, k)) - 1;
      for (int a = 0; a < 3; ++a) {
        x[3 * k + a] = integerCoordinate(q[a]);
        // Maps the triangle's nine local coordinates to the surface's 3V columns, so that pairs of
        // corners from different triangles add into the same entry.
        col[3 * k + a] = 3 * v + a;
      }
    }
    for (int r = 0; r < 10; ++r) {
      const Int d = static_cast<Int>(kRawDivisor[r]);
      for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b) {
          Rational &h =
              rawH[static_cast<std::size_t>((r * n + col[a]) * n + col[b])];
          h = h + makeRational(evaluate(polys.d2w[r][a][b], x), d);
        }
    }
  }
  std::vector<Rational> H(static_cast<std::size_t>(10 * n * n));
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) {
      // Raw sum r's parts at (j, k); rawGrads is in the grads layout.
      const auto raw = [&](int r) {
        // Since j = 3v + a, the offset 10 j + r equals 30 v + 10 a + r, the layout exactMesh
        // fills.
        return Parts{e.raw[r], e.rawGrads[10 * j + r], e.rawGrads[10 * k + r],
                     rawH[static_cast<std::size_t>((r * n + j) * n + k)]};
      };
      const Parts W = raw(0);
      const auto quotient = [&](const Parts &N) {
        return secondOfQuotient(N, W);
      };
      // The second derivative of the squared raw sum r over the volume, the term that moves a
      // moment to the centroid.
      const auto square = [&](int r) {
        return quotient(product(raw(r), raw(r)));
      };
      const auto pair = [&](int r, int s) {
        return quotient(product(raw(r), raw(s)));
      };
      const Rational h[10] = {W.djk,
                              quotient(raw(1)),
                              quotient(raw(2)),
                              quotient(raw(3)),
                              raw(5).djk + raw(6).djk - square(2) - square(3),
                              raw(4).djk + raw(6).djk - square(1) - square(3),
                              raw(4).djk + raw(5).djk - square(1) - square(2),
                              pair(1, 2) - raw(7).djk,
                              pair(2, 3) - raw(8).djk,
                              pair(3, 1) - raw(9).djk};
      for (int q = 0; q < 10; ++q)
        H[static_cast<std::size_t>((q * n + j) * n + k)] = h[q];
    }
  return H;
}

// The volume must not be zero, or the division throws. The unit cube with a corner at the origin
// has Mx = 1/2, Mxx = 1/3 and Mxy = 1/4, giving moments 2/3 - 1/2 = 1/6 and products 1/4 - 1/4 =
// 0.
std::array<Rational, 10> exactProps(const std::array<Rational, 10> &raw) {
  const Rational &Vol = raw[0], &Mx = raw[1], &My = raw[2], &Mz = raw[3];
  const Rational &Mxx = raw[4], &Myy = raw[5], &Mzz = raw[6];
  const Rational &Mxy = raw[7], &Myz = raw[8], &Mxz = raw[9];
  return {Vol,
          Mx / Vol,
          My / Vol,
          Mz / Vol,
          Myy + Mzz - (My * My + Mz * Mz) / Vol,
          Mxx + Mzz - (Mx * Mx + Mz * Mz) / Vol,
          Mxx + Myy - (Mx * Mx + My * My) / Vol,
          Mx * My / Vol - Mxy,
          My * Mz / Vol - Myz,
          Mz * Mx / Vol - Mxz};
}

// The result is linear in d, so derivatives along a direction are the coordinate ones weighted by
// its components. The volume in raw must not be zero.
std::array<Rational, 10> exactConverted(const std::array<Rational, 10> &raw,
                                        const std::array<Rational, 10> &d) {
  // Term by term: d(A/W) = dA/W - A dW/W^2, d(A^2/W) = 2A dA/W - A^2 dW/W^2,
  // d(AB/W) = (dA B + A dB)/W - AB dW/W^2.
  const Rational &W = raw[0], &Mx = raw[1], &My = raw[2], &Mz = raw[3];
  const Rational W2 = W * W;
  const Rational two = makeRational(2);
  const auto sq = [&](const Rational &A, const Rational &dA) {
    return two * A * dA / W - A * A * d[0] / W2;
  };
  const auto prod = [&](const Rational &A, const Rational &dA,
                        const Rational &B, const Rational &dB) {
    return (dA * B + A * dB) / W - A * B * d[0] / W2;
  };
  return {d[0],
          d[1] / W - Mx * d[0] / W2,
          d[2] / W - My * d[0] / W2,
          d[3] / W - Mz * d[0] / W2,
          d[5] + d[6] - sq(My, d[2]) - sq(Mz, d[3]),
          d[4] + d[6] - sq(Mx, d[1]) - sq(Mz, d[3]),
          d[4] + d[5] - sq(Mx, d[1]) - sq(My, d[2]),
          prod(Mx, d[1], My, d[2]) - d[7],
          prod(My, d[2], Mz, d[3]) - d[8],
          prod(Mz, d[3], Mx, d[1]) - d[9]};
}

} // namespace test
} // namespace solidprops
