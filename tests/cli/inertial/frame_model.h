// The tests' own frame arithmetic, written from the URDF conventions and
// independent of the inertial library: rotations, and the inertial of a link
// made of unit-density parts placed by origins.
#ifndef SOLIDPROPS_TESTS_CLI_INERTIAL_FRAME_MODEL_H
#define SOLIDPROPS_TESTS_CLI_INERTIAL_FRAME_MODEL_H

#include "cli/inertial/inertial.h"

#include <array>
#include <cmath>
#include <vector>

namespace solidprops::test {

using cli::Matrix3;

/// Rz(yaw) Ry(pitch) Rx(roll) written out entry by entry.
inline Matrix3 urdfRotation(double r, double p, double y) {
  const double cr = std::cos(r), sr = std::sin(r), cp = std::cos(p),
               sp = std::sin(p), cy = std::cos(y), sy = std::sin(y);
  return {{{cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr},
           {sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr},
           {-sp, cp * sr, cp * cr}}};
}

/// The rotation of a unit quaternion (w, x, y, z).
inline Matrix3 quaternionRotation(double w, double x, double y, double z) {
  return {
      {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
       {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
       {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

/// R diag(d) R^T.
inline Matrix3 fromPrincipal(const Matrix3 &R, const double d[3]) {
  Matrix3 J{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        J[i][j] += R[i][k] * d[k] * R[j][k];
  return J;
}

/// Ixx, Iyy, Izz, Ixy, Iyz, Ixz as the symmetric tensor.
inline Matrix3 tensorOf(const double I[6]) {
  return {{{I[0], I[3], I[5]}, {I[3], I[1], I[4]}, {I[5], I[4], I[2]}}};
}

/// A unit-density part: the ten props (Vol, centroid, six inertia values)
/// in its own frame, and the origin that places it in the link.
struct PlacedPart {
  std::array<double, 10> props;
  double xyz[3], rpy[3];
};

/// The link's inertial (mass, com, Ixx Iyy Izz Ixy Iyz Ixz about the com in
/// the link's axes) of the parts at one density, the whole of the given
/// mass.
inline cli::BodyInertial linkModel(const std::vector<PlacedPart> &parts,
                                   double mass) {
  double volume = 0, moment[3] = {0, 0, 0};
  std::vector<std::array<double, 3>> centres;
  std::vector<Matrix3> tensors;
  for (const PlacedPart &p : parts) {
    const Matrix3 R = urdfRotation(p.rpy[0], p.rpy[1], p.rpy[2]);
    std::array<double, 3> c{};
    for (int i = 0; i < 3; ++i)
      c[i] = R[i][0] * p.props[1] + R[i][1] * p.props[2] +
             R[i][2] * p.props[3] + p.xyz[i];
    const double I[6] = {p.props[4], p.props[5], p.props[6],
                         p.props[7], p.props[8], p.props[9]};
    const Matrix3 J = tensorOf(I);
    Matrix3 moved{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l)
            moved[i][j] += R[i][k] * J[k][l] * R[j][l];
    volume += p.props[0];
    for (int i = 0; i < 3; ++i)
      moment[i] += p.props[0] * c[i];
    centres.push_back(c);
    tensors.push_back(moved);
  }
  cli::BodyInertial b{mass, {}, {}};
  for (int i = 0; i < 3; ++i)
    b.com[i] = moment[i] / volume;
  Matrix3 J{};
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const double d[3] = {centres[n][0] - b.com[0], centres[n][1] - b.com[1],
                         centres[n][2] - b.com[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        J[i][j] += tensors[n][i][j] +
                   parts[n].props[0] * ((i == j ? dd : 0.0) - d[i] * d[j]);
  }
  const double density = mass / volume;
  const double entries[6] = {J[0][0], J[1][1], J[2][2],
                             J[0][1], J[1][2], J[0][2]};
  for (int k = 0; k < 6; ++k)
    b.inertia[k] = density * entries[k];
  return b;
}

} // namespace solidprops::test

#endif // SOLIDPROPS_TESTS_CLI_INERTIAL_FRAME_MODEL_H
