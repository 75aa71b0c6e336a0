// A closed, outward-wound torus grid with V = nu * nv vertices and
// N = 2 * nu * nv triangles, expanded to the corner and vertex-number
// matrices that the core reads.
#ifndef SOLIDPROPS_BENCH_TORUS_MESH_H
#define SOLIDPROPS_BENCH_TORUS_MESH_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace solidprops::bench {

struct CornerMesh {
  std::int32_t N = 0, V = 0;
  std::vector<double> P1, P2, P3, T, D;
};

inline CornerMesh makeTorus(std::int32_t nu, std::int32_t nv, double R = 3.0,
                            double r = 1.0) {
  const double pi = 3.14159265358979323846;
  std::vector<double> vx, vy, vz;
  for (std::int32_t i = 0; i < nu; ++i)
    for (std::int32_t j = 0; j < nv; ++j) {
      const double u = 2.0 * pi * i / nu, v = 2.0 * pi * j / nv;
      vx.push_back((R + r * std::cos(v)) * std::cos(u));
      vy.push_back((R + r * std::cos(v)) * std::sin(u));
      vz.push_back(r * std::sin(v));
    }
  CornerMesh m;
  m.V = nu * nv;
  m.N = 2 * m.V;
  const std::size_t N = static_cast<std::size_t>(m.N);
  m.P1.resize(3 * N);
  m.P2.resize(3 * N);
  m.P3.resize(3 * N);
  m.T.resize(3 * N);
  m.D.assign(3 * static_cast<std::size_t>(m.V), 0.0);
  for (std::size_t k = 0; k < m.D.size(); ++k)
    m.D[k] = 0.25 + 0.5 * std::sin(0.37 * static_cast<double>(k));
  auto id = [&](std::int32_t i, std::int32_t j) {
    return ((i + nu) % nu) * nv + (j + nv) % nv;
  };
  std::size_t row = 0;
  auto put = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int32_t corners[3] = {a, b, c};
    std::vector<double> *P[3] = {&m.P1, &m.P2, &m.P3};
    for (int k = 0; k < 3; ++k) {
      const std::size_t q = static_cast<std::size_t>(corners[k]);
      (*P[k])[row] = vx[q];
      (*P[k])[row + N] = vy[q];
      (*P[k])[row + 2 * N] = vz[q];
      m.T[row + static_cast<std::size_t>(k) * N] = corners[k] + 1.0;
    }
    ++row;
  };
  for (std::int32_t i = 0; i < nu; ++i)
    for (std::int32_t j = 0; j < nv; ++j) {
      put(id(i, j), id(i + 1, j), id(i + 1, j + 1));
      put(id(i, j), id(i + 1, j + 1), id(i, j + 1));
    }
  return m;
}

/// A closed torus of exactly `triangles` triangles (an even count) on half
/// as many vertices, its grid as square as the count allows.
inline CornerMesh makeTorusOfTriangles(std::int32_t triangles) {
  const std::int32_t cells = triangles / 2;
  std::int32_t nv = static_cast<std::int32_t>(std::sqrt(cells / 2.0));
  while (nv > 1 && cells % nv != 0)
    --nv;
  return makeTorus(cells / nv, nv);
}

} // namespace solidprops::bench

#endif // SOLIDPROPS_BENCH_TORUS_MESH_H
