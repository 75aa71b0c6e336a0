// The benchmarks' meshes: closed, outward-wound torus grids from the tests'
// mesh builder, with V = nu * nv vertices and N = 2 * nu * nv triangles,
// expanded to the corner and vertex-number matrices that the core reads.
#ifndef SOLIDPROPS_BENCH_TORUS_MESH_H
#define SOLIDPROPS_BENCH_TORUS_MESH_H

#include "tests/support/meshes.h"
#include "tests/support/random.h"

#include <cmath>
#include <cstdint>

namespace solidprops::bench {

using CornerMesh = support::CornerMatrices;

/// A closed torus of exactly `triangles` triangles (an even count) on half
/// as many vertices, its grid as square as the count allows; directions
/// from a fixed seed.
inline CornerMesh makeTorusOfTriangles(std::int32_t triangles) {
  const std::int32_t cells = triangles / 2;
  std::int32_t nv = static_cast<std::int32_t>(std::sqrt(cells / 2.0));
  while (nv > 1 && cells % nv != 0)
    --nv;
  const support::Mesh m = support::makeTorus(cells / nv, nv, 3.0, 1.0);
  support::Random random(0xbe7c4u);
  return support::expand(m, support::randomDirections(m.V(), random));
}

} // namespace solidprops::bench

#endif // SOLIDPROPS_BENCH_TORUS_MESH_H
