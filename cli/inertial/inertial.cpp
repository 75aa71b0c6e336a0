/*
 * Computes with rigid bodies held as a mass, a centre of mass and six tensor entries, and writes
 * them as text for robot formats. Bodies come from mesh properties or from the formulas of simple
 * solids, are moved between frames, and are merged by shifting each tensor to the common centre of
 * mass. For rotations and for the Jacobi iteration the six entries are expanded to a full matrix.
 * Both the physical check and the output in principal axes rest on that iteration. The functions
 * share no state: each works on its arguments and returns a new value.
 */
#include "cli/inertial/inertial.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace solidprops {
namespace cli {

namespace {

// BodyInertial::inertia positions of the tensor's entries.
constexpr int kEntry[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};

Matrix3 multiply(const Matrix3 &a, const Matrix3 &b) {
  Matrix3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c[i][j] = (a[i][0] * b[0][j] + a[i][1] * b[1][j]) + a[i][2] * b[2][j];
  return c;
}

Matrix3 transpose(const Matrix3 &a) {
  Matrix3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t[i][j] = a[j][i];
  return t;
}

// Packs a full matrix into the order xx, yy, zz, xy, yz, xz, the reverse of inertiaTensor. The
// mass and com of body are left alone.
void setTensor(BodyInertial &body, const Matrix3 &J) {
  // The mean of the two mirrored entries keeps the tensor symmetric whatever
  // the rounding of the products that formed it.
  body.inertia[0] = J[0][0];
  body.inertia[1] = J[1][1];
  body.inertia[2] = J[2][2];
  body.inertia[3] = 0.5 * (J[0][1] + J[1][0]);
  body.inertia[4] = 0.5 * (J[1][2] + J[2][1]);
  body.inertia[5] = 0.5 * (J[0][2] + J[2][0]);
}

std::string triple(double a, double b, double c) {
  return roundTripNumber(a) + " " + roundTripNumber(b) + " " +
         roundTripNumber(c);
}

std::string quoted(const std::string &name, double x) {
  return name + "=\"" + roundTripNumber(x) + "\"";
}

} // namespace

// The props are those of a solid of density 1, so mass over volume scales the tensor: a volume of
// 2 and a mass of 6 multiply the six entries by 3. The volume must not be zero. The com does not
// depend on the density.
BodyInertial bodyWithMass(const double props[10], double mass) {
  const double density = mass / props[0];
  BodyInertial b{mass, {props[1], props[2], props[3]}, {}};
  for (int k = 0; k < 6; ++k)
    b.inertia[k] = density * props[4 + k];
  return b;
}

// kEntry sends both [0][1] and [1][0] to slot 3, and so on, which makes the result exactly
// symmetric.
Matrix3 inertiaTensor(const BodyInertial &body) {
  Matrix3 J{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      J[i][j] = body.inertia[kEntry[i][j]];
  return J;
}

Matrix3 rotationFromRpy(const double rpy[3]) {
  const double cr = std::cos(rpy[0]), sr = std::sin(rpy[0]);
  const double cp = std::cos(rpy[1]), sp = std::sin(rpy[1]);
  const double cy = std::cos(rpy[2]), sy = std::sin(rpy[2]);
  const Matrix3 Rx = {{{1, 0, 0}, {0, cr, -sr}, {0, sr, cr}}};
  const Matrix3 Ry = {{{cp, 0, sp}, {0, 1, 0}, {-sp, 0, cp}}};
  const Matrix3 Rz = {{{cy, -sy, 0}, {sy, cy, 0}, {0, 0, 1}}};
  // The rightmost factor acts on a vector first, so the roll comes before the pitch and the yaw.
  return multiply(Rz, multiply(Ry, Rx));
}

// In the product that rotationFromRpy forms, the last row is -sin(pitch), cos(pitch) sin(roll),
// cos(pitch) cos(roll), and the first column starts with cos(pitch) cos(yaw), cos(pitch) sin(yaw).
// Each atan2 therefore cancels the common factor cos(pitch), which hypot gives as a value not
// below zero.
std::array<double, 3> rpyFromRotation(const Matrix3 &R) {
  const double cosPitch = std::hypot(R[0][0], R[1][0]);
  const double pitch = std::atan2(-R[2][0], cosPitch);
  // Below this the roll and the yaw turn about nearly the same axis and only
  // their sum (or difference) is determined.
  if (cosPitch > 1e-12)
    return {std::atan2(R[2][1], R[2][2]), pitch, std::atan2(R[1][0], R[0][0])};
  // With the roll taken as 0, R[0][1] is -sin(yaw) and R[1][1] is cos(yaw).
  return {0.0, pitch, std::atan2(-R[0][1], R[1][1])};
}

std::array<double, 4> quaternionFromRotation(const Matrix3 &R) {
  // Shepperd's choice: divide by the largest of the four candidates, so that
  // no square root of a near-zero difference decides the result.
  const double t = R[0][0] + R[1][1] + R[2][2];
  std::array<double, 4> q;
  // With t the trace, 4w^2 is 1 + t and 4x^2 is 1 + 2 R[0][0] - t, so comparing t with the
  // diagonal entries finds the largest component. In each branch s is four times that component,
  // and the others are sums or differences of mirrored entries over s. A half turn about z has the
  // diagonal -1, -1, 1, takes the last branch with s = 4 and gives 0, 0, 0, 1.
  if (t >= R[0][0] && t >= R[1][1] && t >= R[2][2]) {
    const double s = 2.0 * std::sqrt(1.0 + t);
    q = {0.25 * s, (R[2][1] - R[1][2]) / s, (R[0][2] - R[2][0]) / s,
         (R[1][0] - R[0][1]) / s};
  } else if (R[0][0] >= R[1][1] && R[0][0] >= R[2][2]) {
    const double s = 2.0 * std::sqrt(1.0 + R[0][0] - R[1][1] - R[2][2]);
    q = {(R[2][1] - R[1][2]) / s, 0.25 * s, (R[0][1] + R[1][0]) / s,
         (R[0][2] + R[2][0]) / s};
  } else if (R[1][1] >= R[2][2]) {
    const double s = 2.0 * std::sqrt(1.0 + R[1][1] - R[0][0] - R[2][2]);
    q = {(R[0][2] - R[2][0]) / s, (R[0][1] + R[1][0]) / s, 0.25 * s,
         (R[1][2] + R[2][1]) / s};
  } else {
    const double s = 2.0 * std::sqrt(1.0 + R[2][2] - R[0][0] - R[1][1]);
    q = {(R[1][0] - R[0][1]) / s, (R[0][2] + R[2][0]) / s,
         (R[1][2] + R[2][1]) / s, 0.25 * s};
  }
  // q and -q are the same rotation, so the sign can be chosen freely.
  if (q[0] < 0)
    for (double &x : q)
      x = -x;
  return q;
}

BodyInertial moveBody(const BodyInertial &body, const Matrix3 &R,
                      const double xyz[3]) {
  BodyInertial moved = body;
  for (int i = 0; i < 3; ++i)
    moved.com[i] = ((R[i][0] * body.com[0] + R[i][1] * body.com[1]) +
                    R[i][2] * body.com[2]) +
                   xyz[i];
  // The tensor is about the com, which moves along with the body, so xyz has no part in it and
  // only the rotation counts.
  setTensor(moved, multiply(multiply(R, inertiaTensor(body)), transpose(R)));
  return moved;
}

BodyInertial moveBody(const BodyInertial &body, const double xyz[3],
                      const double rpy[3]) {
  return moveBody(body, rotationFromRpy(rpy), xyz);
}

// Holds because body.inertia is about the com; a tensor about another point could not be shifted
// this way. A mass of 2 at r = (1, 0, 0) adds 2 to Iyy and Izz and nothing to the rest.
std::array<double, 6> inertiaAboutPoint(const BodyInertial &body,
                                        const double p[3]) {
  const double r[3] = {body.com[0] - p[0], body.com[1] - p[1],
                       body.com[2] - p[2]};
  const double m = body.mass;
  const double *J = body.inertia;
  return {J[0] + m * (r[1] * r[1] + r[2] * r[2]),
          J[1] + m * (r[0] * r[0] + r[2] * r[2]),
          J[2] + m * (r[0] * r[0] + r[1] * r[1]),
          J[3] - m * (r[0] * r[1]),
          J[4] - m * (r[1] * r[2]),
          J[5] - m * (r[0] * r[2])};
}

BodyInertial combineBodies(const std::vector<BodyInertial> &bodies) {
  // One body is returned as it is: the weighted mean would round its com.
  if (bodies.size() == 1)
    return bodies[0];
  BodyInertial sum{0.0, {0.0, 0.0, 0.0}, {0, 0, 0, 0, 0, 0}};
  double moment[3] = {0.0, 0.0, 0.0};
  for (const BodyInertial &b : bodies) {
    sum.mass += b.mass;
    for (int c = 0; c < 3; ++c)
      moment[c] += b.mass * b.com[c];
  }
  // Without a total mass there is no weighted mean; returning here avoids the division and leaves
  // com and tensor zero.
  if (sum.mass == 0.0)
    return sum;
  for (int c = 0; c < 3; ++c)
    sum.com[c] = moment[c] / sum.mass;
  // A second pass, because the shift needs the final com. Masses 1 and 3 at x = 0 and x = 4 have
  // their com at x = 3, and Iyy and Izz each gain 1 * 9 + 3 * 1 = 12.
  for (const BodyInertial &b : bodies) {
    const std::array<double, 6> J = inertiaAboutPoint(b, sum.com);
    for (std::size_t k = 0; k < 6; ++k)
      sum.inertia[k] += J[k];
  }
  return sum;
}

// Each moment takes the two edges across its axis: a mass of 12 with edges 1, 2, 3 gives 13, 10,
// 5.
BodyInertial boxBody(double mass, const double size[3]) {
  const double x2 = size[0] * size[0], y2 = size[1] * size[1],
               z2 = size[2] * size[2];
  return {mass,
          {0.0, 0.0, 0.0},
          {mass * (y2 + z2) / 12.0, mass * (x2 + z2) / 12.0,
           mass * (x2 + y2) / 12.0, 0.0, 0.0, 0.0}};
}

BodyInertial cylinderBody(double mass, double radius, double length) {
  const double r2 = radius * radius;
  // The moment about x and about y, equal by symmetry. A mass of 12 with radius 1 and length 3
  // gives 12 here and 6 about z.
  const double transverse = mass * (3.0 * r2 + length * length) / 12.0;
  return {mass,
          {0.0, 0.0, 0.0},
          {transverse, transverse, mass * r2 / 2.0, 0.0, 0.0, 0.0}};
}

BodyInertial sphereBody(double mass, double radius) {
  const double I = 0.4 * mass * (radius * radius);
  return {mass, {0.0, 0.0, 0.0}, {I, I, I, 0.0, 0.0, 0.0}};
}

// Each rotation zeroes one off-diagonal pair of a and is also applied to v. When a has become
// diagonal, column k of v is the axis that belongs to a[k][k]. Later rotations can fill an earlier
// zero again, hence the repeated sweeps.
PrincipalInertia principalInertia(const BodyInertial &body) {
  Matrix3 a = inertiaTensor(body);
  Matrix3 v = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    if (a[0][1] == 0.0 && a[0][2] == 0.0 && a[1][2] == 0.0)
      break;
    for (const auto &pair : kPairs) {
      const int p = pair[0], q = pair[1];
      const double apq = a[p][q];
      if (apq == 0.0)
        continue;
      // An entry too small to change either diagonal entry is rounding.
      if (std::fabs(a[p][p]) + 100.0 * std::fabs(apq) == std::fabs(a[p][p]) &&
          std::fabs(a[q][q]) + 100.0 * std::fabs(apq) == std::fabs(a[q][q])) {
        a[p][q] = a[q][p] = 0.0;
        continue;
      }
      // t is the tangent of the rotation angle that zeroes a[p][q], the smaller root of t^2 + 2
      // theta t - 1 = 0, so the angle is at most 45 degrees. Where theta squared overflows, the
      // root is 1 / (2 theta). Two diagonal entries of 2 with apq = 1 give theta 0 and t 1, and
      // the diagonal becomes 1 and 3.
      const double theta = (a[q][q] - a[p][p]) / (2.0 * apq);
      const double t =
          std::isinf(theta * theta)
              ? 0.5 / theta
              : std::copysign(1.0, theta) /
                    (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
      const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
      // The diagonal entries as app - t apq and aqq + t apq, one rounding
      // each, rather than through c and s.
      a[p][p] = a[p][p] - t * apq;
      a[q][q] = a[q][q] + t * apq;
      a[p][q] = a[q][p] = 0.0;
      // The three indices add up to 3, so this is the one outside the pair.
      const int r = 3 - p - q;
      const double arp = a[r][p], arq = a[r][q];
      a[r][p] = a[p][r] = c * arp - s * arq;
      a[r][q] = a[q][r] = s * arp + c * arq;
      for (int k = 0; k < 3; ++k) {
        const double vkp = v[k][p], vkq = v[k][q];
        v[k][p] = c * vkp - s * vkq;
        v[k][q] = s * vkp + c * vkq;
      }
    }
  }
  int order[3] = {0, 1, 2};
  // Sorts indices and not the moments themselves, so that each moment keeps its column of v.
  std::sort(order, order + 3, [&](int i, int j) { return a[i][i] < a[j][j]; });
  PrincipalInertia out{};
  for (int k = 0; k < 3; ++k) {
    out.moments[k] = a[order[k]][order[k]];
    for (int r = 0; r < 3; ++r)
      out.axes[r][k] = v[r][order[k]];
  }
  // The sign of an axis is arbitrary; this settles it for the first two, and the third follows
  // from them.
  for (int k = 0; k < 2; ++k) {
    int big = 0;
    for (int r = 1; r < 3; ++r)
      if (std::fabs(out.axes[r][k]) > std::fabs(out.axes[big][k]))
        big = r;
    if (out.axes[big][k] < 0)
      for (int r = 0; r < 3; ++r)
        out.axes[r][k] = -out.axes[r][k];
  }
  // x refers to the matrix being written. That works because the cross product reads columns 0 and
  // 1 and writes column 2.
  const Matrix3 &x = out.axes;
  out.axes[0][2] = x[1][0] * x[2][1] - x[2][0] * x[1][1];
  out.axes[1][2] = x[2][0] * x[0][1] - x[0][0] * x[2][1];
  out.axes[2][2] = x[0][0] * x[1][1] - x[1][0] * x[0][1];
  return out;
}

std::string roundTripNumber(double x) {
  char text[64];
  // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
  // The shortest form of a double fits well within the 64 characters.
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, x);
  return std::string(text, r.ptr);
}

std::string formatInertialBlock(const BodyInertial &body,
                                DescriptionFormat format) {
  return formatInertialBlock(body, format, InertialFrame::com);
}

std::string formatInertialBlock(const BodyInertial &body,
                                DescriptionFormat format, InertialFrame frame) {
  // The principal frame: the rotation from it to the body's axes, and the
  // diagonal tensor in it.
  const bool principal = frame == InertialFrame::principal;
  std::array<double, 3> rpy = {0.0, 0.0, 0.0};
  double J[6];
  // A copy in the stored order, so that the principal moments can replace it while body stays as
  // it is.
  std::copy(body.inertia, body.inertia + 6, J);
  PrincipalInertia p{};
  if (principal) {
    p = principalInertia(body);
    rpy = rpyFromRotation(p.axes);
    J[0] = p.moments[0];
    J[1] = p.moments[1];
    J[2] = p.moments[2];
    J[3] = J[4] = J[5] = 0.0;
  }
  const double *c = body.com;
  std::string s;
  switch (format) {
  case DescriptionFormat::urdf:
    s = "<inertial>\n  <origin xyz=\"" + triple(c[0], c[1], c[2]) +
        "\" rpy=\"" + triple(rpy[0], rpy[1], rpy[2]) + "\"/>\n  <mass " +
        quoted("value", body.mass) + "/>\n  <inertia " + quoted("ixx", J[0]) +
        " " + quoted("ixy", J[3]) + " " + quoted("ixz", J[5]) + " " +
        quoted("iyy", J[1]) + " " + quoted("iyz", J[4]) + " " +
        quoted("izz", J[2]) + "/>\n</inertial>\n";
    break;
  case DescriptionFormat::sdf: {
    s = "<inertial>\n  <pose>" + triple(c[0], c[1], c[2]) + " " +
        triple(rpy[0], rpy[1], rpy[2]) + "</pose>\n  <mass>" +
        roundTripNumber(body.mass) + "</mass>\n  <inertia>\n";
    const char *names[6] = {"ixx", "ixy", "ixz", "iyy", "iyz", "izz"};
    // Positions in J for the names above: the stored order is xx, yy, zz, xy, yz, xz, but the
    // names go row by row.
    const int at[6] = {0, 3, 5, 1, 4, 2};
    for (int k = 0; k < 6; ++k)
      s += std::string("    <") + names[k] + ">" + roundTripNumber(J[at[k]]) +
           "</" + names[k] + ">\n";
    s += "  </inertia>\n</inertial>\n";
    break;
  }
  case DescriptionFormat::mjcf:
    s = "<inertial pos=\"" + triple(c[0], c[1], c[2]) + "\"";
    if (principal) {
      const std::array<double, 4> q = quaternionFromRotation(p.axes);
      s += " quat=\"" + roundTripNumber(q[0]) + " " + triple(q[1], q[2], q[3]) +
           "\" " + quoted("mass", body.mass) + " diaginertia=\"" +
           triple(J[0], J[1], J[2]) + "\"/>\n";
    } else {
      // MuJoCo's order: the diagonal, then xy, xz, yz.
      s += " " + quoted("mass", body.mass) + " fullinertia=\"" +
           triple(J[0], J[1], J[2]) + " " + triple(J[3], J[5], J[4]) + "\"/>\n";
    }
    break;
  }
  return s;
}

// Mass, tensor and com are tested before principalInertia runs, so the iteration starts from
// finite entries. An early return leaves both flags false, meaning not established.
PhysicalCheck checkPhysicalSense(const BodyInertial &body) {
  PhysicalCheck check{false, false, {}};
  if (!(std::isfinite(body.mass) && body.mass > 0.0)) {
    check.problem = "the mass " + roundTripNumber(body.mass) +
                    " is not a positive, finite number";
    return check;
  }
  for (double x : body.inertia)
    if (!std::isfinite(x)) {
      check.problem = "the inertia tensor has an entry that is not finite";
      return check;
    }
  for (double x : body.com)
    if (!std::isfinite(x)) {
      check.problem = "the centre of mass is not finite";
      return check;
    }
  const PrincipalInertia principal = principalInertia(body);
  const double *m = principal.moments;
  const std::string moments = roundTripNumber(m[0]) + ", " +
                              roundTripNumber(m[1]) + ", " +
                              roundTripNumber(m[2]);
  // The smallest moment decides for all three.
  check.positiveDefinite = m[0] > 0.0;
  // m is ascending, so only the largest can exceed the sum of the others.
  const double total = (m[0] + m[1]) + m[2];
  // Moments 1, 2, 3 pass, as equality is allowed; 1, 2, 4 fail because 4 exceeds 3 by far more
  // than the tolerance.
  check.triangleInequality =
      m[2] <= (m[0] + m[1]) + kTriangleTolerance * std::fabs(total);
  if (!check.positiveDefinite)
    check.problem =
        "the inertia tensor is not positive definite: principal moments " +
        moments;
  else if (!check.triangleInequality)
    check.problem = "the principal moments " + moments +
                    " break the triangle inequality: " + roundTripNumber(m[2]) +
                    " > " + roundTripNumber(m[0]) + " + " +
                    roundTripNumber(m[1]);
  return check;
}

} // namespace cli
} // namespace solidprops
