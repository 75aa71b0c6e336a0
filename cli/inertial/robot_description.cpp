// TEMPORARY STAND-IN: the interface only, to be replaced.
#include "cli/inertial/robot_description.h"

#include "cli/exit_codes.h"

namespace solidprops {
namespace cli {

DescriptionOutcome fillDescriptionInertials(const std::string &path,
                                            const DescriptionOptions &) {
  DescriptionOutcome o;
  o.exitCode = kExitDescription;
  o.error = path + ": robot descriptions are not supported yet";
  return o;
}

} // namespace cli
} // namespace solidprops
