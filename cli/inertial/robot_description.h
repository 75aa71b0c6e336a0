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

DescriptionOutcome fillDescriptionInertials(const std::string &path,
                                            const DescriptionOptions &options);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_INERTIAL_ROBOT_DESCRIPTION_H
