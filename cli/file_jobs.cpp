/*
 * Runs a counted list of tasks on threads that draw indices from one atomic counter, while a
 * second counter of finished tasks feeds the progress line on stderr.
 */
#include "cli/file_jobs.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace solidprops {
namespace cli {

unsigned machineThreads() {
  // hardware_concurrency may return 0 when the number of threads is not known.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

void runFileJobs(std::size_t count, unsigned jobs,
                 const std::function<void(std::size_t)> &task, bool progress) {
  std::atomic<std::size_t> next{0}, done{0};
  auto work = [&] {
    // fetch_add hands out each index once, and a worker stops at its first index not below count.
    // With 3 files and 2 workers, next ends at 5.
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      task(i);
      done.fetch_add(1);
    }
  };
  auto show = [&](std::size_t finished) {
    std::fprintf(stderr, "\rsolidprops: %zu of %zu files", finished, count);
    std::fflush(stderr);
  };
  const std::size_t threadCount = jobs < count ? jobs : count;
  std::vector<std::thread> threads;
  if (threadCount > 1 || progress) {
    // The caller's thread only watches, so that the progress line moves
    // while every worker is inside a file.
    const std::size_t workers = threadCount > 1 ? threadCount : 1;
    for (std::size_t t = 0; t < workers; ++t)
      threads.emplace_back(work);
    if (progress)
      for (std::size_t seen = done.load(); seen < count; seen = done.load()) {
        show(seen);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    for (std::thread &t : threads)
      t.join();
  } else {
    work();
  }
  // The loop above can end without having shown the full count.
  if (progress) {
    show(count);
    std::fputc('\n', stderr);
  }
}

} // namespace cli
} // namespace solidprops
