// A rigid body's inertial description for robot formats (URDF, SDF, MJCF):
// mass properties scaled to a mass, moved between frames, checked for
// physical sense, combined, and written in each format's conventions.
#ifndef SOLIDPROPS_CLI_INERTIAL_INERTIAL_H
#define SOLIDPROPS_CLI_INERTIAL_INERTIAL_H

#include <string>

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

/// The body of uniform density with the library's ten props (Vol, cx, cy,
/// cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz) and the given mass.
BodyInertial bodyWithMass(const double props[10], double mass);

enum class DescriptionFormat { urdf, sdf, mjcf };

/// The format's inertial element, one body, as text with its own
/// indentation (URDF <inertial>, SDF <inertial>, MJCF <inertial .../>).
std::string formatInertialBlock(const BodyInertial &body,
                                DescriptionFormat format);

/// What a check of a body's physical sense finds; empty problem when none.
struct PhysicalCheck {
  bool positiveDefinite;
  bool triangleInequality;
  std::string problem;
};

PhysicalCheck checkPhysicalSense(const BodyInertial &body);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_INERTIAL_INERTIAL_H
