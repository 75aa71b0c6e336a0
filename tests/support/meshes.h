// Test meshes, built in one place for every harness: the core tests, the
// fuzzers' seeds, the stand-in host tests, the Windows runner, the
// benchmarks and the golden bits.
//
// Everything here is integer arithmetic and correctly rounded double
// operations (the trigonometry too: no function of the math library, whose
// last bits differ between C runtimes), so a mesh has the same bits on every
// platform and build.
#ifndef SOLIDPROPS_TESTS_SUPPORT_MESHES_H
#define SOLIDPROPS_TESTS_SUPPORT_MESHES_H

#include "tests/support/random.h"

#include <array>
#include <string>
#include <vector>

namespace solidprops::support {

using Vec3 = std::array<double, 3>;
using Face = std::array<int, 3>; // 1-based vertex numbers of corners 1, 2, 3

/// A triangle surface as a vertex list and faces; the core sees it only
/// through expand(), which copies each face's vertex coordinates into the
/// corner matrices, so moving a vertex moves it in every triangle naming it.
struct Mesh {
  std::vector<Vec3> verts;
  std::vector<Face> faces;
  int V() const { return static_cast<int>(verts.size()); }
  int N() const { return static_cast<int>(faces.size()); }
};

/// The five inputs of one call, column-major as the host hands them: P1,
/// P2, P3 and T are N x 3, D is V x 3.
struct CornerMatrices {
  std::string name;
  int N = 0, V = 0;
  std::vector<double> P1, P2, P3, T, D;
  Vec3 corner(int i, int k) const; // k = 0, 1, 2
  double vertexNumber(int i, int k) const;
};

// Fixed solids. All closed ones are outward (positive volume).
Mesh makeTetra();        // O, E1, E2, E3 numbered 1..4
Mesh makeCube();         // [0, 1]^3, 12 triangles on 8 vertices, as the
                         // Octave tests' host_test_mesh('cube')
Mesh makeOpenTriangle(); // (1,0,0), (1,1,0), (1,0,1)
Mesh makeBox(Vec3 lo, Vec3 hi);
Mesh makeTorus(int nu, int nv, double R, double r);
Mesh makeSphereGrid(int nLat, int nLon, double radius);
Mesh makeOctahedron(Vec3 plus, Vec3 minus); // vertex distances along +-axes
/// The surface of [0, k]^3 as 2 k^2 outward triangles per face.
Mesh makeSubdividedCube(int k);
/// The boundary of a union of unit cubes with integer corners: cell (i, j, k)
/// of an n^3 grid, offset by `origin`, is filled where filled[i + n (j + n k)].
Mesh makeVoxelSolid(int n, const std::vector<bool> &filled, Vec3 origin);

// Transformations; only renumbered() changes the numbering.
Mesh scaled(Mesh m, double s);
Mesh shifted(Mesh m, Vec3 t);
Mesh rotated(Mesh m, Vec3 axis, double angle);
Mesh flipped(Mesh m); // corners 2 and 3 swapped in every face
/// b's vertices numbered after a's.
Mesh merged(Mesh a, const Mesh &b);
Mesh jittered(Mesh m, double amount, Random &random);
/// The vertices in a random order, so that neighbouring triangles name
/// scattered vertex blocks.
Mesh renumbered(Mesh m, Random &random);
/// Reverses every face when the signed-tetrahedron volume is negative.
Mesh orientedOutward(Mesh m);
/// Sum over faces of det(p1, p2, p3) / 6; a witness independent of the core.
double tetraVolume(const Mesh &m);
/// Largest |coordinate|.
double meshSize(const Mesh &m);

/// cos and sin of 2 pi k / n from correctly rounded operations only.
double turnCos(int k, int n);
double turnSin(int k, int n);

/// The corner matrices of a mesh, with D given (V x 3, one row per vertex).
CornerMatrices expand(const Mesh &m, const std::vector<Vec3> &D,
                      std::string name = "");
/// Triangles given corner by corner, with their vertex numbers; D is V x 3
/// of zeros.
CornerMatrices fromCorners(const std::vector<std::array<Vec3, 3>> &corners,
                           const std::vector<Face> &numbers, int V,
                           std::string name = "");
/// D(v, a) = 0.25 + 0.125 ((v + V a) mod 7): directions that differ from
/// vertex to vertex and axis to axis, the Octave tests' host_test_mesh.
std::vector<Vec3> patternDirections(int V);
std::vector<Vec3> randomDirections(int V, Random &random);

/// N triangles with unrelated corners in [-2, 2]^3 and random vertex
/// numbers from 1 to V, so that corners of one triangle and neighbouring
/// triangles often share a vertex; random directions.
CornerMatrices randomSoup(int N, int V, Random &random);
/// One coordinate of one corner of triangle i replaced by value.
CornerMatrices withCoordinate(CornerMatrices c, int i, int corner, int axis,
                              double value, const char *label);
/// Vertex numbers (of V = 5 vertices) from rows that name one vertex two or
/// three times, such as (2, 2, 5) and (3, 3, 3), starting at row `shift` of
/// that table, so that such rows reach every lane of a vector.
CornerMatrices withRepeatedNumbers(CornerMatrices c, int shift);

} // namespace solidprops::support

#endif // SOLIDPROPS_TESTS_SUPPORT_MESHES_H
