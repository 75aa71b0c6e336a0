// Time per triangle of the core on closed torus meshes of 10k, 100k, 1M and
// 4M triangles (V = N/2), in one run: the whole pipeline on every path, the
// one- and two-result operations, and each pass on its own. The table at the
// end puts the paths side by side, with the ratio of the straightforward
// evaluation to the one the extension runs.
//
// Usage: core_bench [--benchmark_filter=REGEX] [other Google Benchmark flags]
// The table takes, for every row, the least time of the repetitions.
#include "bench/torus_mesh.h"
#include "core/front_end_hooks.h"
#include "core/hessian_operation.h"
#include "core/mass_properties.h"
#include "core/mesh_operation.h"
#include "core/testing/evaluation_paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace solidprops;

struct MeshSize {
  const char *label;
  std::int32_t triangles;
};

const MeshSize kSizes[] = {
    {"10k", 10000}, {"100k", 100000}, {"1M", 1000000}, {"4M", 4000000}};

/// One mesh with its result buffers. Every size stays built for the whole
/// run (about 1.9 GB in all), so that repetitions of different benchmarks
/// can be interleaved.
struct Fixture {
  bench::CornerMesh m;
  std::vector<double> props, grads, dirDerivs;
  std::vector<double> rawGrads; // grads after the triangle pass, on demand
  RawMoments raw{};
  // For the closure check, on demand: its scratch, and T with the faces
  // and the vertex numbers in a random order.
  std::vector<std::uint64_t> closureScratch;
  std::vector<double> shuffledT;

  ColumnMatrix P1() { return {m.N, 3, m.P1.data()}; }
  ColumnMatrix P2() { return {m.N, 3, m.P2.data()}; }
  ColumnMatrix P3() { return {m.N, 3, m.P3.data()}; }
  ColumnMatrix T() { return {m.N, 3, m.T.data()}; }
  ColumnMatrix D() { return {m.V, 3, m.D.data()}; }
  ColumnMatrix Props() { return {10, 1, props.data()}; }
  ColumnMatrix Grads() { return {10, 3 * m.V, grads.data()}; }
  ColumnMatrix DirDerivs() { return {10, m.V, dirDerivs.data()}; }

  void prepareClosureCheck() {
    if (closureScratch.empty())
      closureScratch.resize(surfaceClosureScratchSize(m.N, m.V) / 8 + 1);
    if (shuffledT.empty()) {
      std::mt19937_64 rng(12);
      std::vector<double> number(static_cast<std::size_t>(m.V));
      std::iota(number.begin(), number.end(), 1.0);
      std::shuffle(number.begin(), number.end(), rng);
      std::vector<std::size_t> row(static_cast<std::size_t>(m.N));
      std::iota(row.begin(), row.end(), std::size_t{0});
      std::shuffle(row.begin(), row.end(), rng);
      shuffledT.resize(m.T.size());
      for (std::size_t k = 0; k < m.T.size(); ++k) {
        const std::size_t i = k % row.size(), c = k - i;
        shuffledT[k] = number[static_cast<std::size_t>(m.T[row[i] + c]) - 1];
      }
    }
  }
  // The vertex list of the corners, for the mesh rows, on demand.
  std::vector<double> X;
  std::vector<std::uint64_t> used;
  void prepareVertexList() {
    if (!X.empty())
      return;
    const std::size_t V = static_cast<std::size_t>(m.V);
    const std::size_t N = static_cast<std::size_t>(m.N);
    X.resize(3 * V);
    const std::vector<double> *P[3] = {&m.P1, &m.P2, &m.P3};
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t k = 0; k < 3; ++k) {
        const auto v = static_cast<std::size_t>(m.T[i + k * N]) - 1;
        for (std::size_t a = 0; a < 3; ++a)
          X[v + a * V] = (*P[k])[i + a * N];
      }
    used.resize(usedRowsWordCount(m.V) + 1);
  }
  ColumnMatrix Xv() { return {m.V, 3, X.data()}; }
  /// What the mesh gateway runs for one result: the vertex scan, then the
  /// props at the centre with the faces checked on the way.
  void meshPropsOnly(bool testEdges) {
    const VertexListScan scan = scanVertexList(Xv());
    double O[3] = {scan.centre[0], scan.centre[1], scan.centre[2]};
    const FaceListScreen screen = computeUncheckedMeshMassPropertiesOnly(
        Xv(), T(), false, O, Props(), testEdges, used.data());
    props[0] += screen.balancedEdges ? 0.0 : 1.0;
  }

  /// The checked mesh operation as the mesh gateway runs it, without the
  /// closure test: plan, then the results asked for.
  std::vector<unsigned char> scratch;
  void meshOperation(WantedResults wanted, Summation summation) {
    const MeshRequest request = {
        Xv(), columnMajorFaces(T()), D(), false, {}, false, wanted, summation};
    scratch.resize(meshScratchSize(request));
    const MeshPlan plan = planMeshMassProperties(request, scratch.data());
    computeMeshMassProperties(plan, {Props(), Grads(), DirDerivs()},
                              scratch.data());
  }

  /// The Hessian-vector products along D with their curvatures, as a
  /// gateway runs them: plan, then the products. The buffers are made (and
  /// their pages touched) by prepareHessian, outside the timing, as grads is
  /// for the other rows.
  std::vector<double> hvp, curvatures;
  MeshRequest hessianRequest() {
    return {Xv(),  columnMajorFaces(T()), D(), false, {},
            false, WantedResults::all};
  }
  void prepareHessian() {
    prepareVertexList();
    scratch.resize(meshHessianScratchSize(hessianRequest()));
    hvp.resize(grads.size());
    curvatures.resize(10);
  }
  void hessianVectorProducts() {
    const MeshRequest request = hessianRequest();
    scratch.resize(meshHessianScratchSize(request));
    const MeshPlan plan = planMeshMassProperties(request, scratch.data());
    computeMeshHessianVectorProducts(
        plan, {{10, 3 * m.V, hvp.data()}, {10, 1, curvatures.data()}},
        scratch.data());
  }

  SurfaceClosure checkClosure(const std::vector<double> &F) {
    return checkSurfaceClosure({m.N, 3, F.data()}, m.V, closureScratch.data());
  }

  /// Puts the raw-moment derivatives, as the triangle pass leaves them,
  /// back into grads, for the passes that convert them in place.
  void restoreRawGradients() {
    if (rawGrads.empty()) {
      clearMatrix(Grads());
      raw = {};
      accumulateTrianglesWith(EvaluationPath::portable, P1(), P2(), P3(), T(),
                              raw, Grads());
      rawGrads = grads;
    }
    std::memcpy(grads.data(), rawGrads.data(), grads.size() * sizeof(double));
  }
};

Fixture &fixtureFor(std::int32_t triangles) {
  static std::map<std::int32_t, std::unique_ptr<Fixture>> built;
  std::unique_ptr<Fixture> &f = built[triangles];
  if (!f) {
    f = std::make_unique<Fixture>();
    f->m = bench::makeTorusOfTriangles(triangles);
    const auto V = static_cast<std::size_t>(f->m.V);
    f->props.assign(10, 0.0);
    f->grads.assign(30 * V, 0.0);
    f->dirDerivs.assign(10 * V, 0.0);
  }
  return *f;
}

void countTriangles(benchmark::State &state, const Fixture &f) {
  state.SetItemsProcessed(state.iterations() * f.m.N);
  // Seconds per triangle, printed with an SI prefix (n = nanoseconds).
  state.counters["s/tri"] =
      benchmark::Counter(static_cast<double>(f.m.N),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
}

/// A benchmark whose every iteration runs `work` once on the fixture, after
/// `prepare` has run on it outside the timing.
template <class Prepare, class Work>
auto timedAfter(std::int32_t triangles, Prepare prepare, Work work) {
  return [triangles, prepare, work](benchmark::State &state) {
    Fixture &f = fixtureFor(triangles);
    prepare(f);
    for (auto _ : state) {
      work(f);
      benchmark::DoNotOptimize(f.props.data());
      benchmark::ClobberMemory();
    }
    countTriangles(state, f);
  };
}

template <class Work> auto timed(std::int32_t triangles, Work work) {
  return timedAfter(
      triangles, [](Fixture &) {}, work);
}

/// As timed, but the raw-moment derivatives are put back into grads before
/// every iteration, outside the timing, for the passes that convert them.
template <class Work>
auto timedOnRawGradients(std::int32_t triangles, Work work) {
  return [triangles, work](benchmark::State &state) {
    Fixture &f = fixtureFor(triangles);
    f.restoreRawGradients();
    for (auto _ : state) {
      state.PauseTiming();
      f.restoreRawGradients();
      state.ResumeTiming();
      work(f);
      benchmark::ClobberMemory();
    }
    countTriangles(state, f);
  };
}

struct PathName {
  EvaluationPath path;
  const char *name;
};

std::vector<PathName> pathsHere() {
  std::vector<PathName> paths;
  for (EvaluationPath path : {EvaluationPath::straightforward,
                              EvaluationPath::portable, EvaluationPath::avx2})
    if (isEvaluationPathAvailable(path))
      paths.push_back({path, evaluationPathName(path)});
  return paths;
}

void registerAll() {
  for (const MeshSize &size : kSizes) {
    const std::int32_t n = size.triangles;
    auto add = [&](const std::string &name, auto fn) {
      benchmark::RegisterBenchmark((name + "/" + size.label).c_str(), fn)
          ->Unit(benchmark::kMillisecond);
    };
    // What the extension runs for three, one and two results.
    add("solidprops/3 results", timed(n, [](Fixture &f) {
          computeMassProperties(f.P1(), f.P2(), f.P3(), f.T(), f.D(), f.Props(),
                                f.Grads(), f.DirDerivs());
        }));
    add("solidprops/1 result", timed(n, [](Fixture &f) {
          computeMassPropertiesOnly(f.P1(), f.P2(), f.P3(), f.Props());
        }));
    add("solidprops/2 results", timed(n, [](Fixture &f) {
          computeMassPropertiesAndGradients(f.P1(), f.P2(), f.P3(), f.T(),
                                            f.Props(), f.Grads());
        }));
    // What the gateway adds before any of them: the vertex-number check.
    add("check vertex numbers", timed(n, [](Fixture &f) {
          const InvalidVertexNumber bad = findInvalidVertexNumber(f.T(), f.m.V);
          f.props[0] = bad.value;
        }));
    // The mesh gateway for one result, and its parts.
    const auto vertexList = [](Fixture &f) { f.prepareVertexList(); };
    add("solidpropsMesh/1 result",
        timedAfter(n, vertexList, [](Fixture &f) { f.meshPropsOnly(true); }));
    add("solidpropsMesh/1 result, no closure test",
        timedAfter(n, vertexList, [](Fixture &f) { f.meshPropsOnly(false); }));
    // Both summations of the mesh operation, for one and three results.
    for (const Summation summation :
         {Summation::sequential, Summation::accurate}) {
      const std::string how =
          summation == Summation::accurate ? ", accurate" : ", sequential";
      add("mesh operation/1 result" + how,
          timedAfter(n, vertexList, [summation](Fixture &f) {
            f.meshOperation(WantedResults::props, summation);
          }));
      add("mesh operation/3 results" + how,
          timedAfter(n, vertexList, [summation](Fixture &f) {
            f.meshOperation(WantedResults::all, summation);
          }));
    }
    // Beside the three results it differentiates once more.
    add("hessian-vector product",
        timedAfter(
            n, [](Fixture &f) { f.prepareHessian(); },
            [](Fixture &f) { f.hessianVectorProducts(); }));
    add("mesh: scan vertex list", timedAfter(n, vertexList, [](Fixture &f) {
          f.props[0] = scanVertexList(f.Xv()).centre[0];
        }));
    add("mesh: props, faces checked before",
        timedAfter(n, vertexList, [](Fixture &f) {
          const double O[3] = {0.5, 0.25, 0.125};
          computeMeshMassPropertiesOnly(f.Xv(), f.T(), O, f.Props());
        }));
    add("mesh: quick closure test alone", timed(n, [](Fixture &f) {
          f.props[0] = hasBalancedEdges(f.T()) ? 1.0 : 0.0;
        }));
    // The topological closure check, on the torus as numbered and shuffled.
    const auto prepare = [](Fixture &f) { f.prepareClosureCheck(); };
    add("closure check", timedAfter(n, prepare, [](Fixture &f) {
          f.props[0] = static_cast<double>(f.checkClosure(f.m.T).boundaryEdges);
        }));
    add("closure check, shuffled", timedAfter(n, prepare, [](Fixture &f) {
          f.props[0] =
              static_cast<double>(f.checkClosure(f.shuffledT).boundaryEdges);
        }));
    for (const PathName &p : pathsHere()) {
      const EvaluationPath path = p.path;
      const std::string at = std::string("/") + p.name;
      add("full" + at, timed(n, [path](Fixture &f) {
            computeMassPropertiesWith(path, f.P1(), f.P2(), f.P3(), f.T(),
                                      f.D(), f.Props(), f.Grads(),
                                      f.DirDerivs());
          }));
      add("1 result" + at, timed(n, [path](Fixture &f) {
            computeMassPropertiesOnlyWith(path, f.P1(), f.P2(), f.P3(),
                                          f.Props());
          }));
      add("2 results" + at, timed(n, [path](Fixture &f) {
            computeMassPropertiesAndGradientsWith(path, f.P1(), f.P2(), f.P3(),
                                                  f.T(), f.Props(), f.Grads());
          }));
      // The passes one by one.
      if (path == EvaluationPath::straightforward)
        add("0 clear" + at, timed(n, [](Fixture &f) {
              clearMatrix(f.Props());
              clearMatrix(f.Grads());
              clearMatrix(f.DirDerivs());
            }));
      else
        add("0 clear" + at,
            timed(n, [](Fixture &f) { clearMatrix(f.Grads()); }));
      add("1 triangles" + at, timed(n, [path](Fixture &f) {
            RawMoments raw{};
            accumulateTrianglesWith(path, f.P1(), f.P2(), f.P3(), f.T(), raw,
                                    f.Grads());
            f.props[0] = raw.Vol;
          }));
      add("1 triangles, sums only" + at, timed(n, [path](Fixture &f) {
            RawMoments raw{};
            sumTrianglesWith(path, f.P1(), f.P2(), f.P3(), raw);
            f.props[0] = raw.Vol;
          }));
      add("2 convert" + at, timedOnRawGradients(n, [path](Fixture &f) {
            convertGradientsWith(path, f.raw, f.Grads());
          }));
      if (path == EvaluationPath::straightforward)
        add("3 project" + at, timed(n, [](Fixture &f) {
              projectVertexGradients(f.Grads(), f.D(), f.DirDerivs());
            }));
      else
        add("2+3 convert and project" + at,
            timedOnRawGradients(n, [path](Fixture &f) {
              convertAndProjectGradientsWith(path, f.raw, f.Grads(), f.D(),
                                             f.DirDerivs());
            }));
      add("4 result" + at, timed(n, [](Fixture &f) {
            massPropertiesFromRaw(f.raw, f.Props());
          }));
    }
  }
}

/// The console report, plus every run's time per triangle for the table.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      const auto c = run.counters.find("s/tri");
      if (run.error_occurred || run.run_type != Run::RT_Iteration ||
          c == run.counters.end())
        continue;
      // The least of the repetitions: on a shared machine every other
      // process only ever adds time.
      const double ns = c->second.value * 1e9;
      const auto it = nsPerTriangle_.find(run.benchmark_name());
      if (it == nsPerTriangle_.end() || ns < it->second)
        nsPerTriangle_[run.benchmark_name()] = ns;
    }
  }

  void printTable() const {
    std::vector<std::string> rows;
    for (const auto &entry : nsPerTriangle_) {
      const std::string &name = entry.first;
      const std::string row = name.substr(0, name.rfind('/'));
      bool seen = false;
      for (const std::string &r : rows)
        seen = seen || r == row;
      if (!seen)
        rows.push_back(row);
    }
    std::printf("\nns per triangle (least of the repetitions), closed torus "
                "meshes with V = N/2, one core;\nthe extension runs "
                "solidprops/*\n");
    std::printf("%-42s", "");
    for (const MeshSize &s : kSizes)
      std::printf("%10s", s.label);
    std::printf("\n");
    for (const std::string &row : orderedRows(rows)) {
      std::printf("%-42s", row.c_str());
      for (const MeshSize &s : kSizes) {
        const auto it = nsPerTriangle_.find(row + "/" + s.label);
        if (it == nsPerTriangle_.end())
          std::printf("%10s", "-");
        else
          std::printf("%10.2f", it->second);
      }
      std::printf("\n");
    }
    std::printf("%-42s", "full/straightforward : solidprops/3");
    for (const MeshSize &s : kSizes) {
      const auto ref =
          nsPerTriangle_.find(std::string("full/straightforward/") + s.label);
      const auto fast =
          nsPerTriangle_.find(std::string("solidprops/3 results/") + s.label);
      if (ref == nsPerTriangle_.end() || fast == nsPerTriangle_.end())
        std::printf("%10s", "-");
      else
        std::printf("%9.2fx", ref->second / fast->second);
    }
    std::printf("\n");
  }

private:
  // The extension's rows first, then path by path in pipeline order.
  static std::vector<std::string>
  orderedRows(const std::vector<std::string> &rows) {
    std::vector<std::string> ordered;
    const char *const prefixes[] = {"solidprops/",
                                    "check vertex numbers",
                                    "solidpropsMesh/",
                                    "mesh operation/",
                                    "hessian-vector product",
                                    "mesh: ",
                                    "closure check",
                                    "full/",
                                    "1 result/",
                                    "2 results/",
                                    "0 clear/",
                                    "1 triangles/",
                                    "1 triangles, sums only/",
                                    "2 convert/",
                                    "2+3 convert and project/",
                                    "3 project/",
                                    "4 result/"};
    for (const char *prefix : prefixes)
      for (const std::string &r : rows)
        if (r.rfind(prefix, 0) == 0)
          ordered.push_back(r);
    return ordered;
  }

  std::map<std::string, double> nsPerTriangle_;
};

} // namespace

int main(int argc, char **argv) {
  // Unless told otherwise: three repetitions of everything, in random
  // order, so that a busy spell of the machine does not fall on one path.
  std::vector<char *> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=3";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {repetitions, interleave});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;
  if (!isEvaluationPathAvailable(EvaluationPath::avx2))
    std::printf("This processor has no AVX2 and FMA: no avx2 rows.\n");
  registerAll();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printTable();
  benchmark::Shutdown();
  return 0;
}
