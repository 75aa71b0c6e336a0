// Files written by other programs: OpenSCAD's STL exports (ASCII and
// binary) of its examples and of a solid with a hole, and meshio's OBJ, PLY
// and OFF. Each case skips when its program is absent.
#include "mesh_files/read_mesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <iterator>
#include <map>
#include <unistd.h>
#include <utility>

namespace {

using namespace solidprops::mesh_files;
namespace fs = std::filesystem;

class RoundTrip : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("solidprops_round_trip_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static bool run(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  static std::string bytesOf(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

/// Sum of det(p1, p2, p3) / 6, the tests' own volume.
double volume(const MeshFile &m) {
  double sum = 0;
  for (std::size_t i = 0; i < m.faces.size(); i += 3) {
    const double *a = &m.vertices[3 * static_cast<std::size_t>(m.faces[i])];
    const double *b = &m.vertices[3 * static_cast<std::size_t>(m.faces[i + 1])];
    const double *c = &m.vertices[3 * static_cast<std::size_t>(m.faces[i + 2])];
    sum += a[0] * (b[1] * c[2] - b[2] * c[1]) -
           a[1] * (b[0] * c[2] - b[2] * c[0]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return sum / 6;
}

/// Every directed edge once and its reverse once: closed and consistently
/// wound, which needs the corners welded exactly.
bool isClosed(const MeshFile &m) {
  std::map<std::pair<int, int>, int> edges;
  for (std::size_t i = 0; i < m.faces.size(); i += 3)
    for (int k = 0; k < 3; ++k)
      ++edges[{m.faces[i + k], m.faces[i + (k + 1) % 3]}];
  for (const auto &[edge, count] : edges)
    if (count != 1 || edges.count({edge.second, edge.first}) == 0)
      return false;
  return true;
}

TEST_F(RoundTrip, OpenScadStl) {
  const std::string openscad = SOLIDPROPS_OPENSCAD;
  if (openscad.empty() || openscad.find("NOTFOUND") != std::string::npos)
    GTEST_SKIP() << "openscad is not installed";
  const fs::path holed = dir_ / "holed.scad";
  std::ofstream(holed) << "difference() { cube(10, center = true); "
                          "sphere(4, $fn = 24); }\n";
  std::vector<fs::path> sources = {holed};
  for (const char *example :
       {"Basics/CSG.scad", "Basics/logo.scad", "Basics/rotate_extrude.scad"}) {
    const fs::path p = fs::path("/usr/share/openscad/examples") / example;
    if (fs::exists(p))
      sources.push_back(p);
  }
  for (const fs::path &source : sources) {
    SCOPED_TRACE(source.string());
    const fs::path ascii = dir_ / "ascii.stl", binary = dir_ / "binary.stl";
    ASSERT_TRUE(
        run(openscad + " -o " + ascii.string() + " " + source.string()));
    const MeshFile a = readMeshFile(ascii.string());
    ASSERT_TRUE(a.ok()) << a.message;
    EXPECT_EQ(a.encoding, MeshEncoding::Ascii);
    EXPECT_GT(volume(a), 0);
    if (source == holed) {
      EXPECT_TRUE(isClosed(a));
      EXPECT_LT(volume(a), 1000);
    }
    if (!run(openscad + " --export-format binstl -o " + binary.string() + " " +
             source.string()))
      continue; // an OpenSCAD without binary STL export
    const MeshFile b = readMeshFile(binary.string());
    ASSERT_TRUE(b.ok()) << b.message;
    EXPECT_EQ(b.encoding, MeshEncoding::BinaryLittleEndian);
    EXPECT_NEAR(volume(b), volume(a), 1e-5 * volume(a));
    // OpenSCAD rounds the binary export's corners to float32 and may drop
    // the facets that rounding flattens, so only our own part, which has
    // none, must keep every facet.
    if (source == holed) {
      EXPECT_EQ(b.faceCount(), a.faceCount());
      EXPECT_TRUE(isClosed(b));
    }
  }
}

// meshio writes a mesh in each format and reads it back itself; its points
// (float64) and triangles (int32) must be ours bit for bit.
TEST_F(RoundTrip, MeshioObjPlyOff) {
  const std::string python = SOLIDPROPS_PYTHON3;
  if (!run(python + " -c 'import meshio'"))
    GTEST_SKIP() << "python3-meshio is not installed";
  const fs::path script = dir_ / "write.py";
  std::ofstream(script) << R"(import sys, numpy as np, meshio
out = sys.argv[1]
rng = np.random.default_rng(5)
points = rng.uniform(-2, 2, (40, 3))
triangles = np.array([[i, (i + 1) % 40, (i + 7) % 40] for i in range(40)])
mesh = meshio.Mesh(points, [("triangle", triangles)])
for name, options in [("mesh.obj", {}), ("mesh.off", {}),
                      ("ascii.ply", {"binary": False}),
                      ("binary.ply", {"binary": True})]:
    path = out + "/" + name
    meshio.write(path, mesh, **options)
    back = meshio.read(path)
    back.points.astype("<f8").tofile(path + ".points")
    back.cells_dict["triangle"].astype("<i4").tofile(path + ".faces")
)";
  ASSERT_TRUE(run(python + " " + script.string() + " " + dir_.string()));
  for (const char *name : {"mesh.obj", "mesh.off", "ascii.ply", "binary.ply"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir_ / name;
    const MeshFile m = readMeshFile(path.string());
    ASSERT_TRUE(m.ok()) << m.message;
    const std::string points = bytesOf(path.string() + ".points");
    const std::string faces = bytesOf(path.string() + ".faces");
    ASSERT_EQ(points.size(), 8 * m.vertices.size());
    ASSERT_EQ(faces.size(), 4 * m.faces.size());
    EXPECT_EQ(std::memcmp(points.data(), m.vertices.data(), points.size()), 0);
    EXPECT_EQ(std::memcmp(faces.data(), m.faces.data(), faces.size()), 0);
  }
}

} // namespace
