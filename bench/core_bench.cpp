// Triangles per second of the whole core on closed torus meshes.
#include "bench/torus_mesh.h"
#include "core/mass_properties.h"

#include <benchmark/benchmark.h>

namespace {

using namespace solidprops;

void fullPipeline(benchmark::State &state) {
  const auto nu = static_cast<std::int32_t>(state.range(0));
  bench::CornerMesh m = bench::makeTorus(nu, nu / 2);
  std::vector<double> props(10), grads(30 * static_cast<std::size_t>(m.V)),
      dirDerivs(10 * static_cast<std::size_t>(m.V));
  const ColumnMatrix P1{m.N, 3, m.P1.data()}, P2{m.N, 3, m.P2.data()},
      P3{m.N, 3, m.P3.data()}, T{m.N, 3, m.T.data()}, D{m.V, 3, m.D.data()};
  for (auto _ : state) {
    computeMassProperties(P1, P2, P3, T, D, {10, 1, props.data()},
                          {10, 3 * m.V, grads.data()},
                          {10, m.V, dirDerivs.data()});
    benchmark::DoNotOptimize(props.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * m.N);
  // Seconds per triangle, printed with an SI prefix (n = nanoseconds).
  state.counters["s/tri"] = benchmark::Counter(
      static_cast<double>(m.N), benchmark::Counter::kIsIterationInvariantRate |
                                    benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(fullPipeline)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
