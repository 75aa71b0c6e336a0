// Files processed in parallel, one file per task: a few threads, each
// taking the next file's index from a shared counter, so that a slow file
// holds up one thread and not a whole share of the list.
#ifndef SOLIDPROPS_CLI_FILE_JOBS_H
#define SOLIDPROPS_CLI_FILE_JOBS_H

#include <cstddef>
#include <functional>

namespace solidprops {
namespace cli {

/// Calls task(i) once for every i below count, on `jobs` threads (the
/// caller's alone for 1), and returns when all have returned. task must not
/// throw. With progress, a line on stderr shows how many are done.
void runFileJobs(std::size_t count, unsigned jobs,
                 const std::function<void(std::size_t)> &task, bool progress);

/// The threads of this machine, at least 1.
unsigned machineThreads();

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_FILE_JOBS_H
