// Meshes built in code, the runner that calls the core the way the host does,
// and the comparison tiers shared by the core tests.
#ifndef SOLIDPROPS_TESTS_CORE_FIXTURES_H
#define SOLIDPROPS_TESTS_CORE_FIXTURES_H

#include "core/mass_properties.h"
#include "core/mass_properties_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace solidprops {
namespace test {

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

/// The four column-major N x 3 inputs P1, P2, P3, T as the host hands them.
struct CornerMatrices {
  int N = 0;
  std::vector<double> P1, P2, P3, T;
  Vec3 corner(int i, int k) const; // k = 0, 1, 2
  double vertexNumber(int i, int k) const { return T[i + k * N]; }
};

/// The three results of one computeMassProperties call.
struct CoreResult {
  int V = 0;
  std::vector<double> props, grads, dirDerivs;
  double grad(int r, int col) const { return grads[r + 10 * col]; }
  double dir(int r, int v) const { return dirDerivs[r + 10 * v]; }
};

// Fixed solids. All closed ones are outward (positive volume).
Mesh makeTetra();        // O, E1, E2, E3 numbered 1..4
Mesh makeCube();         // [0, 1]^3, 12 triangles on 8 vertices
Mesh makeOpenTriangle(); // (1,0,0), (1,1,0), (1,0,1)
Mesh makeBox(Vec3 lo, Vec3 hi);
Mesh makeTorus(int nu, int nv, double R, double r);
Mesh makeSphereGrid(int nLat, int nLon, double radius);
Mesh makeOctahedron(Vec3 plus, Vec3 minus); // vertex distances along +-axes
/// The boundary of a union of unit cubes with integer corners: cell (i, j, k)
/// of an n^3 grid, offset by `origin`, is filled where filled[i + n (j + n k)].
Mesh makeVoxelSolid(int n, const std::vector<bool> &filled, Vec3 origin);

// Transformations; none changes the numbering.
Mesh scaled(Mesh m, double s);
Mesh shifted(Mesh m, Vec3 t);
Mesh rotated(Mesh m, Vec3 axis, double angle);
Mesh flipped(Mesh m); // corners 2 and 3 swapped in every face
/// b's vertices numbered after a's.
Mesh merged(Mesh a, const Mesh &b);
Mesh jittered(Mesh m, double amount, std::mt19937_64 &rng);
/// Reverses every face when the signed-tetrahedron volume is negative.
Mesh orientedOutward(Mesh m);
/// Sum over faces of det(p1, p2, p3) / 6; a witness independent of the core.
double tetraVolume(const Mesh &m);
/// Largest |coordinate|: the length that normalises every tolerance, since
/// the moments are taken about the origin.
double meshSize(const Mesh &m);

CornerMatrices expand(const Mesh &m);

/// Runs computeMassProperties with every result buffer pre-filled with NaN.
CoreResult runCore(const CornerMatrices &c, const std::vector<Vec3> &D);
CoreResult runCore(const Mesh &m, const std::vector<Vec3> &D);
/// D(v) = (1, -2, 0.5) for every vertex.
CoreResult runCore(const Mesh &m);

/// The raw sums and raw gradient blocks (10 x 3V) straight from
/// addTriangleMoments and scatterTriangleGradients, in row order.
RawMoments rawSums(const CornerMatrices &c);
std::vector<double> rawGradients(const CornerMatrices &c, int V);
double element(const RawMoments &raw, int r);
RawMoments rawFromArray(const std::array<double, 10> &a);

// Seeded randomness: the seed is SOLIDPROPS_SEED or a fixed default, printed
// once per run; each use mixes in its own salt.
std::uint64_t testSeed();
std::mt19937_64 seededRng(std::uint64_t salt);
double uniform(std::mt19937_64 &rng, double lo, double hi);
int uniformInt(std::mt19937_64 &rng, int lo, int hi); // inclusive
std::string seedNote();

// Randomised closed meshes (outward), drawn from testSeed() and the salt.
Mesh randomSphere(std::uint64_t salt);
Mesh randomTorus(std::uint64_t salt);
/// Cells of an n^3 grid, each filled with probability 0.6 (at least one).
std::vector<bool> randomVoxelCells(std::uint64_t salt, int n);
Mesh tiltedTorus();

/// Length degree of MassProperties row r (Vol 3, centroid 1, inertia 5) and
/// of RawMoments row r (3, 4, 4, 4, 5, ...).
int propDegree(int r);
int rawDegree(int r);
double ipow(double x, int k);

/// Names each instance of a parameterised test by its parameter's `name`.
struct ByName {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P> &p) const {
    return p.param.name;
  }
};

// Comparison tiers.
constexpr double kRoundingTier = 1e-14;
constexpr double kFiniteDifferenceTier = 1e-6;

bool sameBits(double a, double b);
/// |a - b| <= rel * max(scale, |a|, |b|); the message gives the relative
/// error so that a failing tier shows how far off it was.
::testing::AssertionResult isNear(double actual, double expected, double scale,
                                  double rel);
::testing::AssertionResult isSameBits(double actual, double expected);
/// Same bits, except that any NaN matches an expected NaN (payloads are not
/// documented).
::testing::AssertionResult isSameBitsOrNaN(double actual, double expected);

} // namespace test
} // namespace solidprops

#endif // SOLIDPROPS_TESTS_CORE_FIXTURES_H
