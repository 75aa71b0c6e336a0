// Reading a binary STL of a closed torus (10k or 1M triangles, in grid order
// or shuffled): the bytes alone (fopen and fread from the page cache, as
// readMeshFile does), the parse without welding (Weld::Never), the parse
// with welding (the default), and readMeshFile whole. Times are per
// triangle; the table at the end takes the least of the repetitions.
//
// Usage: mesh_files_bench [--benchmark_filter=REGEX] [other Google Benchmark
// flags]
#include "mesh_files/read_mesh.h"
#include "tests/mesh_files/mesh_bytes.h"
#include "tests/support/meshes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace solidprops;

// The files written, removed at the end.
std::vector<std::string> written;

struct StlFile {
  std::int32_t triangles = 0;
  std::string bytes;
  std::string path;
};

/// The torus of `triangles` triangles as a binary STL, in memory and in the
/// temporary folder.
const StlFile &stlFile(std::int32_t triangles, bool shuffled) {
  static std::map<std::pair<std::int32_t, bool>, std::unique_ptr<StlFile>>
      files;
  auto &file = files[{triangles, shuffled}];
  if (file)
    return *file;
  const int cells = triangles / 2;
  int nv = static_cast<int>(std::sqrt(cells / 2.0));
  while (nv > 1 && cells % nv != 0)
    --nv;
  const support::Mesh m = support::makeTorus(cells / nv, nv, 3.0, 1.0);
  std::vector<mesh_bytes::Triangle> soup;
  soup.reserve(m.faces.size());
  for (const support::Face &f : m.faces) {
    mesh_bytes::Triangle t;
    for (int k = 0; k < 3; ++k)
      t[static_cast<std::size_t>(k)] =
          m.verts[static_cast<std::size_t>(f[static_cast<std::size_t>(k)] - 1)];
    soup.push_back(t);
  }
  if (shuffled) {
    std::mt19937_64 random(0x57a1u);
    std::shuffle(soup.begin(), soup.end(), random);
  }
  file = std::make_unique<StlFile>();
  file->triangles = static_cast<std::int32_t>(soup.size());
  file->bytes = mesh_bytes::binaryStl(soup);
  file->path = (std::filesystem::temp_directory_path() /
                ("solidprops_bench_" + std::to_string(triangles) +
                 (shuffled ? "_shuffled" : "") + ".stl"))
                   .string();
  std::ofstream(file->path, std::ios::binary) << file->bytes;
  written.push_back(file->path);
  return *file;
}

void perTriangle(benchmark::State &state, std::int32_t triangles) {
  state.counters["ns_per_triangle"] =
      benchmark::Counter(static_cast<double>(triangles) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
}

void readBytes(benchmark::State &state, std::int32_t n, bool shuffled) {
  const StlFile &f = stlFile(n, shuffled);
  for (auto _ : state) {
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(
        std::fopen(f.path.c_str(), "rb"), std::fclose);
    std::string bytes(std::filesystem::file_size(f.path), '\0');
    const std::size_t got =
        std::fread(bytes.data(), 1, bytes.size(), file.get());
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(bytes.data());
  }
  perTriangle(state, f.triangles);
}

void parse(benchmark::State &state, std::int32_t n, bool shuffled,
           mesh_files::Weld weld) {
  const StlFile &f = stlFile(n, shuffled);
  mesh_files::ReadOptions options;
  options.weld = weld;
  for (auto _ : state) {
    const mesh_files::MeshFile m =
        mesh_files::readMeshBuffer(f.bytes.data(), f.bytes.size(), options);
    if (!m.ok())
      state.SkipWithError(m.message.c_str());
    benchmark::DoNotOptimize(m.vertices.data());
  }
  perTriangle(state, f.triangles);
}

void readFile(benchmark::State &state, std::int32_t n, bool shuffled) {
  const StlFile &f = stlFile(n, shuffled);
  for (auto _ : state) {
    const mesh_files::MeshFile m = mesh_files::readMeshFile(f.path);
    if (!m.ok())
      state.SkipWithError(m.message.c_str());
    benchmark::DoNotOptimize(m.vertices.data());
  }
  perTriangle(state, f.triangles);
}

void registerAll() {
  using mesh_files::Weld;
  for (const auto &[label, n] :
       {std::pair<const char *, std::int32_t>{"10k", 10000}, {"1M", 1000000}})
    for (bool shuffled : {false, true}) {
      const std::string suffix =
          std::string(shuffled ? "shuffled/" : "grid/") + label;
      benchmark::RegisterBenchmark(("read_bytes/" + suffix).c_str(), readBytes,
                                   n, shuffled)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("parse/" + suffix).c_str(), parse, n,
                                   shuffled, Weld::Never)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("parse_weld/" + suffix).c_str(), parse, n,
                                   shuffled, Weld::Default)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("read_file/" + suffix).c_str(), readFile, n,
                                   shuffled)
          ->Unit(benchmark::kMillisecond);
    }
}

/// The console report, then each benchmark's least time per triangle over
/// the repetitions (on a shared machine other processes only ever add
/// time), with the ratios the reader is held to.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      const auto c = run.counters.find("ns_per_triangle");
      if (run.error_occurred || run.run_type != Run::RT_Iteration ||
          c == run.counters.end())
        continue;
      const std::string name = run.benchmark_name();
      const auto it = least_.find(name);
      if (it == least_.end() || c->second.value < it->second)
        least_[name] = c->second.value;
    }
  }

  void printTable() const {
    std::printf("\nns per triangle, least of the repetitions\n");
    for (const char *order : {"grid/", "shuffled/"})
      for (const char *size : {"10k", "1M"}) {
        const std::string suffix = std::string(order) + size;
        const double bytes = find("read_bytes/" + suffix),
                     parsed = find("parse/" + suffix),
                     welded = find("parse_weld/" + suffix),
                     file = find("read_file/" + suffix);
        if (bytes <= 0 || parsed <= 0 || welded <= 0)
          continue;
        std::printf("%-14s read bytes %7.2f  parse %7.2f (%.2fx the bytes)  "
                    "parse+weld %7.2f (%.1fM triangles/s)  file %7.2f\n",
                    suffix.c_str(), bytes, parsed, parsed / bytes, welded,
                    1e3 / welded, file);
      }
  }

private:
  double find(const std::string &name) const {
    const auto it = least_.find(name);
    return it == least_.end() ? -1 : it->second;
  }
  std::map<std::string, double> least_;
};

} // namespace

int main(int argc, char **argv) {
  // Unless told otherwise: five repetitions in random order, so that a busy
  // spell of the machine does not fall on one benchmark.
  std::vector<char *> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {repetitions, interleave});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;
  registerAll();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printTable();
  benchmark::Shutdown();
  for (const std::string &path : written)
    std::filesystem::remove(path);
  return 0;
}
