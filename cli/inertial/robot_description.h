// Fills in or replaces the <inertial> of every link of a robot description
// from the link's collision (or visual) geometry, leaving the rest of the
// file as it was.
#ifndef SOLIDPROPS_CLI_INERTIAL_ROBOT_DESCRIPTION_H
#define SOLIDPROPS_CLI_INERTIAL_ROBOT_DESCRIPTION_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace solidprops {
namespace cli {

struct DescriptionOptions {
  bool fromVisual = false;
  /// package name -> folder, from --package-path NAME=DIR and then the
  /// environment (ROS_PACKAGE_PATH).
  std::vector<std::pair<std::string, std::string>> packagePaths;
  /// Uniform density (kg/m^3); when absent, the link's mass comes from
  /// linkMasses or is kept from its existing <mass>.
  bool hasDensity = false;
  double density = 0.0;
  std::map<std::string, double> linkMasses;
  bool strict = false;
};

/// What filling a description gives: on success the whole new file;
/// otherwise one-line error naming the file and link. Warnings name link and
/// file. exitCode is one of cli/exit_codes.h.
struct DescriptionOutcome {
  int exitCode = 0;
  std::string output;
  std::vector<std::string> warnings;
  std::string error;
};

/// Reads the URDF at path and gives it back with the <inertial> of every
/// link that has geometry recomputed: in the link frame, origin at the com,
/// rpy 0. The new blocks are spliced into the original bytes, which are
/// otherwise kept as they are. The mass comes from the density, else from
/// linkMasses, else from the link's own <mass value>. Open or inward-wound
/// meshes (kExitMesh), inertials that fail checkPhysicalSense
/// (kExitPhysical) and links without a mass (kExitDescription) are warnings,
/// errors with strict. Errors: the file cannot be read or a mesh file
/// cannot be read as a mesh (kExitInput); not XML, no <robot> root, no
/// links, a mesh reference that cannot be resolved, a bad number
/// (kExitDescription). docs/robot_formats.md has the details.
DescriptionOutcome fillDescriptionInertials(const std::string &path,
                                            const DescriptionOptions &options);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_INERTIAL_ROBOT_DESCRIPTION_H
