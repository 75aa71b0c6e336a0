// Closed meshes written by the tests (box, cylinder prism, icosahedron), the
// files they live in, and the mass properties the library computes of a
// mesh file, for the inertial library's tests.
#ifndef SOLIDPROPS_TESTS_CLI_INERTIAL_TEST_MESHES_H
#define SOLIDPROPS_TESTS_CLI_INERTIAL_TEST_MESHES_H

#include "tests/mesh_files/mesh_bytes.h"

#include <tinyxml2.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace solidprops::test {

using mesh_bytes::Corner;
using mesh_bytes::Polygon;

struct TestMesh {
  std::vector<Corner> vertices;
  std::vector<Polygon> faces; // outward, 0-based
};

/// The box [lo, hi], faces wound outward.
TestMesh boxMesh(const Corner &lo, const Corner &hi);

/// The prism over the regular n-gon of circumradius r about the z axis,
/// from z = 0 to z = h, its caps fans from their centres.
TestMesh prismMesh(int n, double r, double h);

/// The regular icosahedron of corners the cyclic permutations of
/// (0, +-s, +-s phi): edge 2 s, centred at the origin.
TestMesh icosahedronMesh(double s);

/// The mesh's triangles (its polygons' fans) as an ASCII STL.
std::string stlText(const TestMesh &mesh);

void writeFile(const std::filesystem::path &path, const std::string &bytes);

/// The ten props of the mesh file (read with the given uniform scale)
/// through the checked mesh operation, as the library computes them.
std::array<double, 10> meshFileProps(const std::string &path,
                                     double scale = 1.0);

/// The numbers of a text separated by white space.
std::vector<double> numbers(const char *text);

/// What a URDF <inertial> holds: xyz, rpy (zeros without an origin), mass,
/// ixx iyy izz ixy iyz ixz (NaN without an <inertia>).
struct UrdfInertial {
  std::vector<double> xyz, rpy;
  double mass;
  double inertia[6];
};

UrdfInertial parseUrdfInertial(const tinyxml2::XMLElement *inertial);

/// A fresh folder under the system's temporary folder.
std::filesystem::path freshFolder(const std::string &name);

} // namespace solidprops::test

#endif // SOLIDPROPS_TESTS_CLI_INERTIAL_TEST_MESHES_H
