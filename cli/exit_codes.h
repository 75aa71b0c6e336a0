// The exit codes of the solidprops program, documented in its --help and in
// docs/command_line.md.
#ifndef SOLIDPROPS_CLI_EXIT_CODES_H
#define SOLIDPROPS_CLI_EXIT_CODES_H

namespace solidprops {
namespace cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitUsage = 2,       ///< bad command line (unknown option, bad --about)
  kExitInput = 3,       ///< a file is missing, unreadable or not a mesh
  kExitMesh = 4,        ///< a mesh is open, has zero volume or NaN (strict)
  kExitPhysical = 5,    ///< an inertial fails the physical checks (strict)
  kExitDescription = 6, ///< a description is not XML, has no links, or a
                        ///< mesh reference cannot be resolved
  kExitOutput = 7,      ///< the output file cannot be written
};

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_EXIT_CODES_H
