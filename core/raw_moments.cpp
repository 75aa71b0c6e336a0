#include "core/corner_polynomials.h"
#include "core/mass_properties.h"

namespace solidprops {

using namespace detail;

void addTriangleMoments(const double p1[3], const double p2[3],
                        const double p3[3], RawMoments &raw) {
  const double x1 = p1[0], y1 = p1[1], z1 = p1[2];
  const double x2 = p2[0], y2 = p2[1], z2 = p2[2];
  const double x3 = p3[0], y3 = p3[1], z3 = p3[2];

  // n = (p2 - p1) x (p3 - p1) in two forms, equal in exact arithmetic: the
  // edge form feeds the first-order moments, the vertex form the second-order
  // ones (and every gradient term).
  const double nxEdge = (y2 - y1) * (z3 - z1) - (z2 - z1) * (y3 - y1);
  const double nyEdge = (z2 - z1) * (x3 - x1) - (x2 - x1) * (z3 - z1);
  const double nzEdge = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
  const double nx = (y3 * (z1 - z2) + y1 * (z2 - z3)) + y2 * (z3 - z1);
  const double ny = (x3 * (z2 - z1) + x2 * (z1 - z3)) + x1 * (z3 - z2);
  const double nz = (x3 * (y1 - y2) + x1 * (y2 - y3)) + x2 * (y3 - y1);

  // Over a flat triangle of area A the integral of l1^a l2^b l3^c is
  // 2A a! b! c! / (a + b + c + 2)! and the unit normal is n / 2A, hence the
  // constants 6, 24, 60 and 120; each quotient is the last operation.
  raw.Vol = raw.Vol + (cornerS1(x1, x2, x3) * nxEdge) / 6.0;
  raw.Mx = raw.Mx + (cornerS2(x1, x2, x3) * nxEdge) / 24.0;
  raw.My = raw.My + (cornerS2(y1, y2, y3) * nyEdge) / 24.0;
  raw.Mz = raw.Mz + (cornerS2(z1, z2, z3) * nzEdge) / 24.0;
  raw.Mxx = raw.Mxx + (cornerS3(x1, x2, x3) * nx) / 60.0;
  raw.Myy = raw.Myy + (cornerS3(y1, y2, y3) * ny) / 60.0;
  raw.Mzz = raw.Mzz + (cornerS3(z1, z2, z3) * nz) / 60.0;
  raw.Mxy = raw.Mxy + (cornerS21(x1, x2, x3, y1, y2, y3) * nx) / 120.0;
  raw.Myz = raw.Myz + (cornerS21(y1, y2, y3, z1, z2, z3) * ny) / 120.0;
  raw.Mxz = raw.Mxz + (cornerS21(z1, z2, z3, x1, x2, x3) * nz) / 120.0;
}

} // namespace solidprops
