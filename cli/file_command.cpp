#include "cli/file_command.h"

#include "cli/exit_codes.h"
#include "cli/file_jobs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace solidprops {
namespace cli {

namespace {

// Fewer files finish before a person would look at a progress line.
constexpr std::size_t kProgressFiles = 20;

bool isMeshName(const std::filesystem::path &path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  return ext == ".stl" || ext == ".obj" || ext == ".ply" || ext == ".off";
}

} // namespace

std::vector<std::string> listMeshFiles(const std::string &folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec))
    if (isMeshName(it->path()) && it->is_regular_file(ec))
      files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

int runFileCommand(const FileCommand &command) {
  // A folder's files take its place; an empty folder is a failed input of
  // its own, so that a mistyped folder is not a silent success.
  std::vector<std::string> files;
  std::vector<PartReport> reports;
  std::vector<std::size_t> toRead;
  for (const std::string &path : command.paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      const std::vector<std::string> inside = listMeshFiles(path);
      if (inside.empty()) {
        PartReport empty;
        empty.file = path;
        empty.exitCode = kExitInput;
        empty.error = path + ": a folder without mesh files (.stl, .obj, "
                             ".ply, .off)";
        reports.push_back(empty);
      }
      for (const std::string &file : inside) {
        toRead.push_back(reports.size());
        reports.emplace_back();
        reports.back().file = file;
      }
    } else {
      toRead.push_back(reports.size());
      reports.emplace_back();
      reports.back().file = path;
    }
  }

  ReportSettings settings;
  settings.weighted = command.part.hasDensity || command.part.hasMass;
  settings.hasAbout = command.part.hasAbout;
  settings.originFrame = command.part.originFrame;
  settings.summation = command.part.summation;
  std::vector<std::string> parts(reports.size());
  const bool progress =
      toRead.size() > kProgressFiles && ::isatty(STDERR_FILENO) == 1;
  runFileJobs(
      toRead.size(), command.jobs,
      [&](std::size_t i) {
        PartReport &slot = reports[toRead[i]];
        // The reader reports its own lack of memory; this catches the
        // report's, so that one file cannot end the others' thread.
        try {
          slot = reportPart(slot.file, command.part);
          parts[toRead[i]] = formatPart(slot, settings, command.format);
        } catch (const std::exception &) {
          slot.exitCode = kExitInput;
          slot.error = slot.file + ": out of memory";
          parts[toRead[i]].clear();
        }
      },
      progress);
  for (std::size_t k = 0; k < reports.size(); ++k)
    if (!reports[k].ok() && parts[k].empty())
      parts[k] = formatPart(reports[k], settings, command.format);
  writeReports(stdout, reports, parts, settings, command.format);
  std::fflush(stdout);

  int code = kExitOk;
  for (const PartReport &p : reports) {
    for (const std::string &w : p.warnings)
      std::fprintf(stderr, "solidprops: %s\n", w.c_str());
    if (!p.ok()) {
      std::fprintf(stderr, "solidprops: %s\n", p.error.c_str());
      if (code == kExitOk)
        code = p.exitCode;
    }
  }
  return code;
}

} // namespace cli
} // namespace solidprops
