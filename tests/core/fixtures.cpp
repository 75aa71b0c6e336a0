#include "tests/core/fixtures.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>

namespace solidprops {
namespace test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends the two triangles of the quad c0 c1 c2 c3 (counter-clockwise seen
// from the side its normal points to).
void addQuad(Mesh &m, int c0, int c1, int c2, int c3) {
  m.faces.push_back({c0, c1, c2});
  m.faces.push_back({c0, c2, c3});
}

// The outward quad of a unit cell's face normal to axis a, on side `plus`,
// with corners from lattice points: u and w follow a cyclically, so
// e_u x e_w = e_a.
template <typename VertexOf>
void addCellFace(Mesh &m, const std::array<int, 3> &cell, int a, bool plus,
                 VertexOf vertexOf) {
  const int u = (a + 1) % 3, w = (a + 2) % 3;
  std::array<int, 3> base = cell;
  if (plus)
    base[a] += 1;
  std::array<int, 3> p1 = base, p2 = base, p3 = base;
  p1[u] += 1;
  p2[u] += 1;
  p2[w] += 1;
  p3[w] += 1;
  const int c0 = vertexOf(base), c1 = vertexOf(p1), c2 = vertexOf(p2),
            c3 = vertexOf(p3);
  if (plus)
    addQuad(m, c0, c1, c2, c3);
  else
    addQuad(m, c0, c3, c2, c1);
}

double det3(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) -
         a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

ColumnMatrix view(std::vector<double> &data, int rows, int cols) {
  return ColumnMatrix{rows, cols, data.data()};
}

} // namespace

Vec3 CornerMatrices::corner(int i, int k) const {
  const std::vector<double> &P = k == 0 ? P1 : (k == 1 ? P2 : P3);
  return {P[i], P[i + N], P[i + 2 * N]};
}

Mesh makeTetra() {
  Mesh m;
  m.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  m.faces = {{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};
  return m;
}

Mesh makeBox(Vec3 lo, Vec3 hi) {
  // Vertex 1 + bx + 2 by + 4 bz sits at lo or hi in each coordinate.
  Mesh m;
  for (int b = 0; b < 8; ++b)
    m.verts.push_back({(b & 1) ? hi[0] : lo[0], (b & 2) ? hi[1] : lo[1],
                       (b & 4) ? hi[2] : lo[2]});
  const auto vertexOf = [](const std::array<int, 3> &p) {
    return 1 + p[0] + 2 * p[1] + 4 * p[2];
  };
  for (int a = 0; a < 3; ++a) {
    addCellFace(m, {0, 0, 0}, a, false, vertexOf);
    addCellFace(m, {0, 0, 0}, a, true, vertexOf);
  }
  return m;
}

Mesh makeCube() { return makeBox({0, 0, 0}, {1, 1, 1}); }

Mesh makeOpenTriangle() {
  Mesh m;
  m.verts = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}};
  m.faces = {{1, 2, 3}};
  return m;
}

Mesh makeTorus(int nu, int nv, double R, double r) {
  Mesh m;
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      const double u = 2.0 * kPi * i / nu, v = 2.0 * kPi * j / nv;
      m.verts.push_back({(R + r * std::cos(v)) * std::cos(u),
                         (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)});
    }
  }
  const auto id = [&](int i, int j) { return 1 + (i % nu) * nv + (j % nv); };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j)
      addQuad(m, id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1));
  return orientedOutward(m);
}

Mesh makeSphereGrid(int nLat, int nLon, double radius) {
  Mesh m;
  m.verts.push_back({0, 0, radius});
  for (int i = 1; i <= nLat; ++i) {
    const double theta = kPi * i / (nLat + 1);
    for (int j = 0; j < nLon; ++j) {
      const double phi = 2.0 * kPi * j / nLon;
      m.verts.push_back({radius * std::sin(theta) * std::cos(phi),
                         radius * std::sin(theta) * std::sin(phi),
                         radius * std::cos(theta)});
    }
  }
  m.verts.push_back({0, 0, -radius});
  const int south = m.V();
  const auto ring = [&](int i, int j) { return 2 + (i - 1) * nLon + j % nLon; };
  for (int j = 0; j < nLon; ++j) {
    m.faces.push_back({1, ring(1, j), ring(1, j + 1)});
    m.faces.push_back({south, ring(nLat, j + 1), ring(nLat, j)});
    for (int i = 1; i < nLat; ++i)
      addQuad(m, ring(i, j), ring(i + 1, j), ring(i + 1, j + 1),
              ring(i, j + 1));
  }
  return orientedOutward(m);
}

Mesh makeOctahedron(Vec3 plus, Vec3 minus) {
  Mesh m;
  for (int a = 0; a < 3; ++a) {
    Vec3 p{0, 0, 0}, q{0, 0, 0};
    p[a] = plus[a];
    q[a] = -minus[a];
    m.verts.push_back(p); // vertex 2a + 1
    m.verts.push_back(q); // vertex 2a + 2
  }
  for (int s = 0; s < 8; ++s) {
    const int x = 1 + (s & 1), y = 3 + ((s >> 1) & 1), z = 5 + ((s >> 2) & 1);
    // An odd number of negative axes reverses the winding of (x, y, z).
    const int minusCount = (s & 1) + ((s >> 1) & 1) + ((s >> 2) & 1);
    if (minusCount % 2 == 0)
      m.faces.push_back({x, y, z});
    else
      m.faces.push_back({x, z, y});
  }
  return m;
}

Mesh makeVoxelSolid(int n, const std::vector<bool> &filled, Vec3 origin) {
  Mesh m;
  std::map<std::array<int, 3>, int> number;
  const auto vertexOf = [&](const std::array<int, 3> &p) {
    auto it = number.find(p);
    if (it != number.end())
      return it->second;
    m.verts.push_back({origin[0] + p[0], origin[1] + p[1], origin[2] + p[2]});
    number[p] = m.V();
    return m.V();
  };
  const auto full = [&](int i, int j, int k) {
    return i >= 0 && j >= 0 && k >= 0 && i < n && j < n && k < n &&
           filled[i + n * (j + n * k)];
  };
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if (!full(i, j, k))
          continue;
        const std::array<int, 3> cell{i, j, k};
        for (int a = 0; a < 3; ++a)
          for (int side = -1; side <= 1; side += 2) {
            std::array<int, 3> nb = cell;
            nb[a] += side;
            if (!full(nb[0], nb[1], nb[2]))
              addCellFace(m, cell, a, side > 0, vertexOf);
          }
      }
  return m;
}

Mesh scaled(Mesh m, double s) {
  for (Vec3 &p : m.verts)
    for (double &x : p)
      x = x * s;
  return m;
}

Mesh shifted(Mesh m, Vec3 t) {
  for (Vec3 &p : m.verts)
    for (int c = 0; c < 3; ++c)
      p[c] = p[c] + t[c];
  return m;
}

Mesh rotated(Mesh m, Vec3 axis, double angle) {
  // Rodrigues' rotation formula about the normalised axis.
  const double len =
      std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const Vec3 k{axis[0] / len, axis[1] / len, axis[2] / len};
  const double c = std::cos(angle), s = std::sin(angle);
  for (Vec3 &p : m.verts) {
    const double kp = k[0] * p[0] + k[1] * p[1] + k[2] * p[2];
    const Vec3 cross{k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2],
                     k[0] * p[1] - k[1] * p[0]};
    Vec3 q;
    for (int i = 0; i < 3; ++i)
      q[i] = p[i] * c + cross[i] * s + k[i] * kp * (1.0 - c);
    p = q;
  }
  return m;
}

Mesh flipped(Mesh m) {
  for (Face &f : m.faces)
    std::swap(f[1], f[2]);
  return m;
}

Mesh merged(Mesh a, const Mesh &b) {
  const int offset = a.V();
  a.verts.insert(a.verts.end(), b.verts.begin(), b.verts.end());
  for (const Face &f : b.faces)
    a.faces.push_back({f[0] + offset, f[1] + offset, f[2] + offset});
  return a;
}

Mesh jittered(Mesh m, double amount, std::mt19937_64 &rng) {
  for (Vec3 &p : m.verts)
    for (double &x : p)
      x = x + uniform(rng, -amount, amount);
  return m;
}

double tetraVolume(const Mesh &m) {
  double sum = 0.0;
  for (const Face &f : m.faces)
    sum += det3(m.verts[f[0] - 1], m.verts[f[1] - 1], m.verts[f[2] - 1]);
  return sum / 6.0;
}

Mesh orientedOutward(Mesh m) { return tetraVolume(m) < 0 ? flipped(m) : m; }

double meshSize(const Mesh &m) {
  double L = 0.0;
  for (const Vec3 &p : m.verts)
    for (double x : p)
      L = std::max(L, std::fabs(x));
  return L;
}

CornerMatrices expand(const Mesh &m) {
  CornerMatrices c;
  c.N = m.N();
  const int N = c.N;
  c.P1.resize(3 * N);
  c.P2.resize(3 * N);
  c.P3.resize(3 * N);
  c.T.resize(3 * N);
  std::vector<double> *P[3] = {&c.P1, &c.P2, &c.P3};
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 3; ++k) {
      const int v = m.faces[i][k];
      c.T[i + k * N] = v;
      for (int a = 0; a < 3; ++a)
        (*P[k])[i + a * N] = m.verts[v - 1][a];
    }
  return c;
}

CoreResult runCore(const CornerMatrices &c, const std::vector<Vec3> &D) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int N = c.N, V = static_cast<int>(D.size());
  std::vector<double> P1 = c.P1, P2 = c.P2, P3 = c.P3, T = c.T;
  std::vector<double> Dm(3 * V);
  for (int v = 0; v < V; ++v)
    for (int a = 0; a < 3; ++a)
      Dm[v + a * V] = D[v][a];
  CoreResult r;
  r.V = V;
  r.props.assign(10, nan);
  r.grads.assign(30 * V, nan);
  r.dirDerivs.assign(10 * V, nan);
  computeMassProperties(view(P1, N, 3), view(P2, N, 3), view(P3, N, 3),
                        view(T, N, 3), view(Dm, V, 3), view(r.props, 10, 1),
                        view(r.grads, 10, 3 * V), view(r.dirDerivs, 10, V));
  return r;
}

CoreResult runCore(const Mesh &m, const std::vector<Vec3> &D) {
  return runCore(expand(m), D);
}

CoreResult runCore(const Mesh &m) {
  return runCore(m, std::vector<Vec3>(m.V(), Vec3{1.0, -2.0, 0.5}));
}

RawMoments rawSums(const CornerMatrices &c) {
  RawMoments raw{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < c.N; ++i) {
    const Vec3 p1 = c.corner(i, 0), p2 = c.corner(i, 1), p3 = c.corner(i, 2);
    addTriangleMoments(p1.data(), p2.data(), p3.data(), raw);
  }
  return raw;
}

std::vector<double> rawGradients(const CornerMatrices &c, int V) {
  std::vector<double> grads(30 * V, 0.0);
  const ColumnMatrix g = view(grads, 10, 3 * V);
  for (int i = 0; i < c.N; ++i) {
    const Vec3 p1 = c.corner(i, 0), p2 = c.corner(i, 1), p3 = c.corner(i, 2);
    scatterTriangleGradients(p1.data(), p2.data(), p3.data(),
                             c.vertexNumber(i, 0), c.vertexNumber(i, 1),
                             c.vertexNumber(i, 2), g);
  }
  return grads;
}

double element(const RawMoments &raw, int r) {
  const double all[10] = {raw.Vol, raw.Mx,  raw.My,  raw.Mz,  raw.Mxx,
                          raw.Myy, raw.Mzz, raw.Mxy, raw.Myz, raw.Mxz};
  return all[r];
}

RawMoments rawFromArray(const std::array<double, 10> &a) {
  return RawMoments{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]};
}

std::uint64_t testSeed() {
  static const std::uint64_t seed = [] {
    std::uint64_t s = 20240611;
    if (const char *env = std::getenv("SOLIDPROPS_SEED"))
      s = std::strtoull(env, nullptr, 0);
    std::printf("[   seed   ] SOLIDPROPS_SEED=%" PRIu64 "\n", s);
    return s;
  }();
  return seed;
}

std::mt19937_64 seededRng(std::uint64_t salt) {
  return std::mt19937_64(testSeed() ^ (salt * 0x9E3779B97F4A7C15ULL));
}

double uniform(std::mt19937_64 &rng, double lo, double hi) {
  // 53 random bits: std::uniform_real_distribution differs between
  // standard libraries, this does not.
  const double u = static_cast<double>(rng() >> 11) * 0x1p-53;
  return lo + (hi - lo) * u;
}

int uniformInt(std::mt19937_64 &rng, int lo, int hi) {
  const std::uint64_t span = static_cast<std::uint64_t>(hi - lo + 1);
  return lo + static_cast<int>(rng() % span);
}

std::string seedNote() {
  return "SOLIDPROPS_SEED=" + std::to_string(testSeed());
}

Mesh randomSphere(std::uint64_t salt) {
  std::mt19937_64 rng = seededRng(salt);
  Mesh m = jittered(makeSphereGrid(5, 8, 1.0), 0.05, rng);
  return shifted(m, {uniform(rng, -0.5, 0.5), uniform(rng, -0.5, 0.5),
                     uniform(rng, -0.5, 0.5)});
}

Mesh randomTorus(std::uint64_t salt) {
  std::mt19937_64 rng = seededRng(salt);
  Mesh m = makeTorus(10, 6, 1.5, 0.6);
  m = rotated(m,
              {uniform(rng, -1, 1), uniform(rng, -1, 1), uniform(rng, 0.1, 1)},
              uniform(rng, 0.2, 1.2));
  m = jittered(m, 0.03, rng);
  return shifted(m, {uniform(rng, -0.5, 0.5), uniform(rng, -0.5, 0.5),
                     uniform(rng, -0.5, 0.5)});
}

std::vector<bool> randomVoxelCells(std::uint64_t salt, int n) {
  std::mt19937_64 rng = seededRng(salt);
  std::vector<bool> filled(n * n * n);
  bool any = false;
  for (std::size_t j = 0; j < filled.size(); ++j) {
    filled[j] = uniform(rng, 0, 1) < 0.6;
    any = any || filled[j];
  }
  if (!any)
    filled[0] = true;
  return filled;
}

Mesh tiltedTorus() {
  return rotated(makeTorus(8, 6, 2.0, 0.75), {1.0, 2.0, 3.0}, 0.7);
}

int propDegree(int r) { return r == 0 ? 3 : (r <= 3 ? 1 : 5); }

int rawDegree(int r) { return r == 0 ? 3 : (r <= 3 ? 4 : 5); }

double ipow(double x, int k) {
  double p = 1.0;
  for (int i = 0; i < k; ++i)
    p = p * x;
  return p;
}

bool sameBits(double a, double b) {
  std::uint64_t ua, ub;
  std::memcpy(&ua, &a, sizeof ua);
  std::memcpy(&ub, &b, sizeof ub);
  return ua == ub;
}

::testing::AssertionResult isNear(double actual, double expected, double scale,
                                  double rel) {
  const double size = std::max({scale, std::fabs(actual), std::fabs(expected)});
  const double err = std::fabs(actual - expected);
  if (err <= rel * size)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::setprecision(17) << "actual " << actual << ", expected "
         << expected << ": |diff| " << err << " is " << err / size << " of "
         << size << ", tier " << rel;
}

::testing::AssertionResult isSameBits(double actual, double expected) {
  if (sameBits(actual, expected))
    return ::testing::AssertionSuccess();
  std::uint64_t ua, ue;
  std::memcpy(&ua, &actual, sizeof ua);
  std::memcpy(&ue, &expected, sizeof ue);
  return ::testing::AssertionFailure()
         << std::setprecision(17) << "actual " << actual << " (0x" << std::hex
         << ua << "), expected " << std::dec << expected << " (0x" << std::hex
         << ue << ")";
}

::testing::AssertionResult isSameBitsOrNaN(double actual, double expected) {
  if (!std::isnan(expected))
    return isSameBits(actual, expected);
  if (std::isnan(actual))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected NaN, got " << actual;
}

} // namespace test
} // namespace solidprops
