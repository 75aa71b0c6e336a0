// A rigid body's inertial description for robot formats (URDF, SDF, MJCF):
// mass properties scaled to a mass, moved between frames, checked for
// physical sense, combined, and written in each format's conventions.
// docs/robot_formats.md has the conventions and worked examples.
#ifndef SOLIDPROPS_CLI_INERTIAL_INERTIAL_H
#define SOLIDPROPS_CLI_INERTIAL_INERTIAL_H

#include <array>
#include <string>
#include <vector>

namespace solidprops {
namespace cli {

/// Mass, centre of mass and inertia tensor about the centre of mass, all in
/// one frame's axes and units (SI in every description format). inertia
/// holds the tensor's entries Ixx, Iyy, Izz, Ixy, Iyz, Ixz, the products as
/// the tensor's off-diagonal entries (-sum m x y), as the library's props.
struct BodyInertial {
  double mass;
  double com[3];
  double inertia[6];
};

/// A 3 x 3 matrix, m[row][column].
struct Matrix3 {
  double m[3][3];
  double *operator[](int row) { return m[row]; }
  const double *operator[](int row) const { return m[row]; }
};

/// The body of uniform density with the library's ten props (Vol, cx, cy,
/// cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz) and the given mass.
BodyInertial bodyWithMass(const double props[10], double mass);

/// The inertia tensor of body (about its com) as a symmetric matrix.
Matrix3 inertiaTensor(const BodyInertial &body);

/// The rotation of a URDF/SDF rpy: fixed axes, roll about x first, then
/// pitch about y, then yaw about z, R = Rz(yaw) Ry(pitch) Rx(roll). It maps
/// the child frame's coordinates to the parent's.
Matrix3 rotationFromRpy(const double rpy[3]);

/// roll, pitch, yaw of a rotation, pitch in [-pi/2, pi/2]; at pitch +-pi/2
/// (gimbal lock) roll is 0 and the yaw carries the rest.
std::array<double, 3> rpyFromRotation(const Matrix3 &R);

/// The unit quaternion (w, x, y, z) of a rotation, w >= 0 (MuJoCo's order).
std::array<double, 4> quaternionFromRotation(const Matrix3 &R);

/// The body given in a child frame, expressed in the parent frame, where a
/// point p of the child is at R p + xyz in the parent: com' = R com + xyz,
/// J' = R J R^T. The mass does not change.
BodyInertial moveBody(const BodyInertial &body, const Matrix3 &R,
                      const double xyz[3]);

/// moveBody with the rotation of a URDF <origin xyz rpy>.
BodyInertial moveBody(const BodyInertial &body, const double xyz[3],
                      const double rpy[3]);

/// The tensor of body about the point p of its frame (parallel-axis
/// theorem): J + m (|r|^2 E - r r^T), r = com - p; entries in the order of
/// BodyInertial::inertia.
std::array<double, 6> inertiaAboutPoint(const BodyInertial &body,
                                        const double p[3]);

/// Several bodies in one frame as one: masses add, the com is the
/// mass-weighted mean, every tensor is moved to it by the parallel-axis
/// theorem. No bodies give the zero body.
BodyInertial combineBodies(const std::vector<BodyInertial> &bodies);

/// The uniform solids of the description formats, centred at the origin of
/// their frame: a box of edges size (x, y, z), a cylinder of its axis along
/// z, a sphere.
BodyInertial boxBody(double mass, const double size[3]);
BodyInertial cylinderBody(double mass, double radius, double length);
BodyInertial sphereBody(double mass, double radius);

/// Principal moments, ascending, and axes: column k of axes (axes[r][k]) is
/// the axis of moments[k]; J = axes diag(moments) axes^T. The first two axes
/// have their largest component positive, the third is their cross product,
/// so that axes is a right-handed rotation (det +1): the rotation from the
/// principal frame to the body's frame.
struct PrincipalInertia {
  double moments[3];
  Matrix3 axes;
};

/// By cyclic Jacobi rotations of the symmetric tensor, until every
/// off-diagonal entry is zero or too small to change the diagonal entries
/// beside it (at most 50 sweeps).
PrincipalInertia principalInertia(const BodyInertial &body);

enum class DescriptionFormat { urdf, sdf, mjcf };

/// The frame an inertial block is written in: the body's own axes with the
/// origin at the com (the tensor's entries as they are), or the principal
/// axes (a rotation and three moments; MJCF writes diaginertia and quat).
enum class InertialFrame { com, principal };

/// The format's inertial element, one body, as text with its own
/// indentation (URDF <inertial>, SDF <inertial>, MJCF <inertial .../>),
/// two spaces a level, lines ended by '\n', in the com frame.
std::string formatInertialBlock(const BodyInertial &body,
                                DescriptionFormat format);

std::string formatInertialBlock(const BodyInertial &body,
                                DescriptionFormat format, InertialFrame frame);

/// The shortest decimal that reads back as x (std::to_chars): "0.001",
/// "-0", "1e+300"; "nan" and "inf" as to_chars writes them.
std::string roundTripNumber(double x);

/// What a check of a body's physical sense finds; empty problem when none.
struct PhysicalCheck {
  bool positiveDefinite;
  bool triangleInequality;
  std::string problem;
};

/// The relative tolerance of the triangle inequalities: each principal
/// moment may exceed the sum of the other two by this much of the sum of
/// all three (a flat plate, where equality holds, passes with its rounding).
constexpr double kTriangleTolerance = 1e-12;

/// Checks that the mass is positive and finite, the tensor positive definite
/// (every principal moment > 0) and each principal moment at most the sum of
/// the other two (within kTriangleTolerance). problem names the first
/// failure with the values.
PhysicalCheck checkPhysicalSense(const BodyInertial &body);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_INERTIAL_INERTIAL_H
