// The program's main command: the reports of many mesh files, computed in
// parallel and printed in the order given.
#ifndef SOLIDPROPS_CLI_FILE_COMMAND_H
#define SOLIDPROPS_CLI_FILE_COMMAND_H

#include "cli/part_report.h"
#include "cli/report_formats.h"

#include <string>
#include <vector>

namespace solidprops {
namespace cli {

struct FileCommand {
  /// Files and folders, as given; a folder stands for its mesh files.
  std::vector<std::string> paths;
  PartOptions part;
  ReportFormat format = ReportFormat::table;
  unsigned jobs = 1;
};

/// Prints the reports on stdout, a line per warning and per failed file on
/// stderr, and returns the exit code: 0, or that of the first file (in the
/// order given) that failed.
int runFileCommand(const FileCommand &command);

/// The mesh files of a folder (.stl, .obj, .ply, .off in any case), sorted
/// by name, not recursing.
std::vector<std::string> listMeshFiles(const std::string &folder);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_FILE_COMMAND_H
