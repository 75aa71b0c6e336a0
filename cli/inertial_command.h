// The program's `inertial` command: the inertial block of one mesh file, or
// a robot description with the inertials of its links filled in. The work
// is the inertial library's; this only wires the command line to it.
#ifndef SOLIDPROPS_CLI_INERTIAL_COMMAND_H
#define SOLIDPROPS_CLI_INERTIAL_COMMAND_H

#include "cli/inertial/inertial.h"
#include "cli/inertial/robot_description.h"
#include "cli/part_report.h"

#include <string>

namespace solidprops {
namespace cli {

struct InertialCommand {
  std::string input;
  /// Where to write; stdout when empty.
  std::string output;
  /// For a mesh file.
  PartOptions part;
  DescriptionFormat format = DescriptionFormat::urdf;
  /// For a robot description.
  DescriptionOptions description;
};

/// Whether the file is a robot description (.urdf, .sdf, .xml, .mjcf)
/// rather than a mesh.
bool isDescriptionFile(const std::string &path);

/// Runs the command; returns the exit code.
int runInertialCommand(const InertialCommand &command);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_INERTIAL_COMMAND_H
