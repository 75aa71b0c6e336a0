/*
 * Takes one of two routes, chosen from the input's extension. A mesh is measured, given its mass
 * and written as a single block; a description comes back as a whole new file. Both routes print
 * warnings to stderr first and then end in emit or fail, whose return value is the exit code, so
 * stdout carries only the result.
 */
#include "cli/inertial_command.h"

#include "cli/exit_codes.h"
#include "cli/output_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace solidprops {
namespace cli {

namespace {

int fail(int code, const std::string &message) {
  std::fprintf(stderr, "solidprops: %s\n", message.c_str());
  return code;
}

int emit(const std::string &text, const std::string &output) {
  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  }
  std::string error;
  return writeFileAtomically(output, text, error) ? kExitOk
                                                  : fail(kExitOutput, error);
}

int runMesh(const InertialCommand &command) {
  PartReport report = reportPart(command.input, command.part);
  for (const std::string &w : report.warnings)
    std::fprintf(stderr, "solidprops: %s\n", w.c_str());
  if (!report.ok())
    return fail(report.exitCode, report.error);
  const BodyInertial body = bodyWithMass(report.props, report.mass);
  const PhysicalCheck check = checkPhysicalSense(body);
  // An empty problem means the body passed. Otherwise strict stops before any output, while the
  // default warns and still writes the block.
  if (!check.problem.empty()) {
    const std::string text = command.input + ": " + check.problem;
    if (command.part.strict)
      return fail(kExitPhysical, text);
    std::fprintf(stderr, "solidprops: %s: warning: %s\n", command.input.c_str(),
                 check.problem.c_str());
  }
  return emit(formatInertialBlock(body, command.format), command.output);
}

int runDescription(const InertialCommand &command) {
  const DescriptionOutcome outcome =
      fillDescriptionInertials(command.input, command.description);
  for (const std::string &w : outcome.warnings)
    std::fprintf(stderr, "solidprops: %s\n", w.c_str());
  // Either sign of failure is enough: an error text that comes with kExitOk is returned as
  // kExitDescription, and a bad code without a text still gets a message.
  if (outcome.exitCode != kExitOk || !outcome.error.empty())
    return fail(
        outcome.exitCode != kExitOk ? outcome.exitCode : kExitDescription,
        outcome.error.empty() ? command.input + ": failed" : outcome.error);
  return emit(outcome.output, command.output);
}

} // namespace

bool isDescriptionFile(const std::string &path) {
  // extension() keeps the dot, so Robot.URDF gives .urdf once lower-cased. The file itself is not
  // opened.
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  return ext == ".urdf" || ext == ".sdf" || ext == ".xml" || ext == ".mjcf";
}

int runInertialCommand(const InertialCommand &command) {
  return isDescriptionFile(command.input) ? runDescription(command)
                                          : runMesh(command);
}

} // namespace cli
} // namespace solidprops
