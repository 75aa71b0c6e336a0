"""Exact rational arithmetic for the tests: the divergence-theorem sums of
a mesh in Fractions, over numbers that carry derivatives along two
directions (the derivatives of the core's formulas are not used)."""

from fractions import Fraction


class Jet:
    """a + b1 e1 + b2 e2 + c e1 e2 with e1^2 = e2^2 = 0, over Fractions:
    the value of a function at X + e1 u + e2 w gives its derivatives along
    u (b1) and w (b2), and u^T H w (c)."""

    def __init__(self, a, b1=0, b2=0, c=0):
        self.a, self.b1, self.b2, self.c = map(Fraction, (a, b1, b2, c))

    def __add__(self, o):
        o = o if isinstance(o, Jet) else Jet(o)
        return Jet(self.a + o.a, self.b1 + o.b1, self.b2 + o.b2,
                   self.c + o.c)

    __radd__ = __add__

    def __sub__(self, o):
        return self + (-1) * o

    def __mul__(self, o):
        o = o if isinstance(o, Jet) else Jet(o)
        return Jet(self.a * o.a, self.a * o.b1 + self.b1 * o.a,
                   self.a * o.b2 + self.b2 * o.a,
                   self.a * o.c + self.c * o.a + self.b1 * o.b2 +
                   self.b2 * o.b1)

    __rmul__ = __mul__

    def __truediv__(self, o):
        a = o.a
        inverse = Jet(1 / a, -o.b1 / a ** 2, -o.b2 / a ** 2,
                      -o.c / a ** 2 + 2 * o.b1 * o.b2 / a ** 3)
        return self * inverse


def exact_props(P, F):
    """The ten props of the points P (rows of three numbers, any type with
    + - * / and Fractions) and 0-based faces F."""
    zero = P[0][0] * 0
    raw = [zero for _ in range(10)]
    pairs = [(0, 0), (1, 1), (2, 2), (0, 1), (1, 2), (0, 2)]
    for f in F:
        p = [P[v] for v in f]
        det = (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1])
               - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0])
               + p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]))
        s = [p[0][i] + p[1][i] + p[2][i] for i in range(3)]
        raw[0] = raw[0] + det * Fraction(1, 6)
        for i in range(3):
            raw[1 + i] = raw[1 + i] + det * s[i] * Fraction(1, 24)
        for k, (i, j) in enumerate(pairs):
            # Over the tetrahedron (0, p1, p2, p3).
            m = sum((q[i] * q[j] for q in p), zero) + s[i] * s[j]
            raw[4 + k] = raw[4 + k] + det * m * Fraction(1, 120)
    vol = raw[0]
    c = [raw[1 + i] / vol for i in range(3)]
    sq = [raw[4 + i] - vol * c[i] * c[i] for i in range(3)]
    inertia = [sq[1] + sq[2], sq[0] + sq[2], sq[0] + sq[1]]
    products = [(-1) * (raw[7 + k] - vol * c[i] * c[j])
                for k, (i, j) in enumerate(pairs[3:])]
    return [vol] + c + inertia + products
