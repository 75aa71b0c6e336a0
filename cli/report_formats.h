// The file reports as text: a table for people, one JSON document, or CSV
// with a row per file. docs/command_line.md gives the JSON schema and the
// CSV columns.
#ifndef SOLIDPROPS_CLI_REPORT_FORMATS_H
#define SOLIDPROPS_CLI_REPORT_FORMATS_H

#include "cli/part_report.h"

#include <cstdio>
#include <string>
#include <vector>

namespace solidprops {
namespace cli {

enum class ReportFormat { table, json, csv };

/// What the reports share, for the headers and the units.
struct ReportSettings {
  bool weighted = false; ///< a density or a mass was given
  bool hasAbout = false;
  bool originFrame = false;
  Summation summation = Summation::accurate;
};

/// The shortest text that reads back as the same double ("%.17g" at most).
std::string formatNumber(double x);

/// One file's share of the output, failed or not: its table block (empty
/// when it failed: the failure is on stderr), its JSON object (in files or
/// errors) or its CSV row. Formatted on the thread that read the file.
std::string formatPart(const PartReport &report, const ReportSettings &settings,
                       ReportFormat format);

/// Writes the whole output from every file's part, in the order given.
void writeReports(std::FILE *out, const std::vector<PartReport> &reports,
                  const std::vector<std::string> &parts,
                  const ReportSettings &settings, ReportFormat format);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_REPORT_FORMATS_H
