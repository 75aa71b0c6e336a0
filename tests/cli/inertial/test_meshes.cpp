/*
 * Builds small closed meshes as vertices and polygon faces, turns them into file bytes, and reads
 * results back for comparison. A mesh usually goes through stlText and writeFile to disk, where
 * both the code under test and meshFileProps can read it. meshFileProps uses the project's own
 * mesh reader and integration, so a test that relies on it checks placement, scale and mass rather
 * than the integration itself. Helpers that meet bad input or a failed write throw, which ends the
 * test at once.
 */
#include "tests/cli/inertial/test_meshes.h"

#include "core/mesh_operation.h"
#include "mesh_files/read_mesh.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace solidprops::test {

// Each zero coordinate of the cube picks lo and any other picks hi. lo has to be below hi on every
// axis, because swapping the two on one axis mirrors the box and turns its winding inside out.
TestMesh boxMesh(const Corner &lo, const Corner &hi) {
  TestMesh m;
  for (const Corner &c : mesh_bytes::cubeVertices())
    m.vertices.push_back({c[0] == 0 ? lo[0] : hi[0], c[1] == 0 ? lo[1] : hi[1],
                          c[2] == 0 ? lo[2] : hi[2]});
  m.faces = mesh_bytes::cubeQuads();
  return m;
}

TestMesh prismMesh(int n, double r, double h) {
  const double pi = 3.14159265358979323846;
  TestMesh m;
  m.vertices.push_back({0, 0, 0});
  m.vertices.push_back({0, 0, h});
  for (int k = 0; k < n; ++k) {
    const double a = 2 * pi * k / n;
    m.vertices.push_back({r * std::cos(a), r * std::sin(a), 0});
    m.vertices.push_back({r * std::cos(a), r * std::sin(a), h});
  }
  // Vertices 0 and 1 are the cap centres, and step k of the ring has its bottom at 2 + 2k and its
  // top at 3 + 2k. The modulo closes the ring: with n = 16, step 15 joins 32 and 33 to 2 and 3.
  // The bottom triangles run the opposite way round to the top ones so that both caps face
  // outwards.
  for (int k = 0; k < n; ++k) {
    const int b = 2 + 2 * k, t = b + 1;
    const int b1 = 2 + 2 * ((k + 1) % n), t1 = b1 + 1;
    m.faces.push_back({0, b1, b});
    m.faces.push_back({1, t, t1});
    m.faces.push_back({b, b1, t1, t});
  }
  return m;
}

// The twelve vertices are the cyclic permutations of (0, ±s, ±s * phi), which puts the centre at
// the origin and makes each edge 2 * s long.
TestMesh icosahedronMesh(double s) {
  const double phi = (1 + std::sqrt(5.0)) / 2;
  TestMesh m;
  for (int a : {-1, 1})
    for (int b : {-1, 1}) {
      m.vertices.push_back({0, a * s, b * s * phi});
      m.vertices.push_back({a * s, b * s * phi, 0});
      m.vertices.push_back({b * s * phi, 0, a * s});
    }
  const int n = static_cast<int>(m.vertices.size());
  auto d2 = [&](int i, int j) {
    double t = 0;
    for (int c = 0; c < 3; ++c)
      t += (m.vertices[i][c] - m.vertices[j][c]) *
           (m.vertices[i][c] - m.vertices[j][c]);
    return t;
  };
  // Neighbours are 4 * s * s apart in squared distance and the next nearest vertices about 10.5 *
  // s * s, so the small tolerance, scaled with s, can't confuse them.
  auto edge = [&](int i, int j) {
    return std::fabs(d2(i, j) - 4 * s * s) < 1e-9 * s * s;
  };
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k)
        if (edge(i, j) && edge(j, k) && edge(i, k)) {
          const Corner &p = m.vertices[i], &q = m.vertices[j],
                       &r = m.vertices[k];
          const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
          const double v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
          const double nrm[3] = {u[1] * v[2] - u[2] * v[1],
                                 u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
          // The body is centred at the origin, so a normal points outwards when its dot product
          // with the sum of the corners is positive. Otherwise two corners are swapped.
          const double out = nrm[0] * (p[0] + q[0] + r[0]) +
                             nrm[1] * (p[1] + q[1] + r[1]) +
                             nrm[2] * (p[2] + q[2] + r[2]);
          m.faces.push_back(out > 0 ? Polygon{i, j, k} : Polygon{i, k, j});
        }
  if (m.faces.size() != 20)
    throw std::logic_error("the icosahedron has no 20 faces");
  return m;
}

std::string stlText(const TestMesh &mesh) {
  return mesh_bytes::asciiStl(
      mesh_bytes::triangleSoup(mesh.vertices, mesh_bytes::fans(mesh.faces)));
}

void writeFile(const std::filesystem::path &path, const std::string &bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

std::array<double, 10> meshFileProps(const std::string &path, double scale) {
  mesh_files::ReadOptions options;
  options.scale = scale;
  const mesh_files::MeshFile f = mesh_files::readMeshFile(path, options);
  if (!f.ok())
    throw std::runtime_error(f.message);
  MeshRequest request{rowMajorVertices(f.vertexCount(), f.vertices.data()),
                      rowMajorFaces(f.faceCount(), f.faces.data()),
                      {0, 3, nullptr},
                      false,
                      {0, 0, 0},
                      false,
                      WantedResults::props,
                      Summation::accurate};
  // Dividing by 8 and adding one rounds up to whole 64-bit words, so 20 bytes get 3 words. The
  // plan and the computation are given the same buffer, so it has to outlive both calls.
  std::vector<std::uint64_t> scratch(meshScratchSize(request) / 8 + 1);
  const MeshPlan plan = planMeshMassProperties(request, scratch.data());
  if (plan.fault != MeshFault::none)
    throw std::runtime_error("bad mesh " + path);
  std::array<double, 10> props;
  computeMeshMassProperties(plan, {{10, 1, props.data()}, {}, {}},
                            scratch.data());
  return props;
}

std::vector<double> numbers(const char *text) {
  std::vector<double> v;
  std::istringstream in(text ? text : "");
  for (std::string word; in >> word;)
    v.push_back(std::strtod(word.c_str(), nullptr));
  return v;
}

UrdfInertial parseUrdfInertial(const tinyxml2::XMLElement *e) {
  UrdfInertial u{};
  const auto *origin = e->FirstChildElement("origin");
  const auto *inertia = e->FirstChildElement("inertia");
  if (!e->FirstChildElement("mass"))
    throw std::runtime_error("an <inertial> without a mass");
  // A missing <origin> reads as zeros, but an <origin> without the attribute gives an empty
  // vector, on which the callers' at() throws.
  u.xyz = origin ? numbers(origin->Attribute("xyz")) : std::vector<double>(3);
  u.rpy = origin ? numbers(origin->Attribute("rpy")) : std::vector<double>(3);
  u.mass = e->FirstChildElement("mass")->DoubleAttribute("value");
  const char *names[6] = {"ixx", "iyy", "izz", "ixy", "iyz", "ixz"};
  // A missing <inertia> gives NaN for all six values, while an <inertia> that lacks one attribute
  // throws from at(0).
  for (int k = 0; k < 6; ++k)
    u.inertia[k] =
        inertia ? numbers(inertia->Attribute(names[k])).at(0) : std::nan("");
  return u;
}

std::filesystem::path freshFolder(const std::string &name) {
  // The process id keeps test programs running at the same time apart, and clearing the folder
  // removes leftovers of an earlier run.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("solidprops_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

} // namespace solidprops::test
