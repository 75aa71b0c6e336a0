// The runner that calls the core the way the host does, the randomised
// meshes and the comparison tiers of the core tests; the meshes themselves
// come from tests/support.
#ifndef SOLIDPROPS_TESTS_CORE_FIXTURES_H
#define SOLIDPROPS_TESTS_CORE_FIXTURES_H

#include "core/front_end_hooks.h"
#include "core/mass_properties.h"
#include "core/mass_properties_internal.h"
#include "tests/support/bits.h"
#include "tests/support/meshes.h"
#include "tests/support/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace solidprops {
namespace test {

using support::CornerMatrices;
using support::Face;
using support::Mesh;
using support::Random;
using support::Vec3;

using support::flipped;
using support::jittered;
using support::makeBox;
using support::makeCube;
using support::makeOctahedron;
using support::makeOpenTriangle;
using support::makeSphereGrid;
using support::makeTetra;
using support::makeTorus;
using support::makeVoxelSolid;
using support::merged;
using support::meshSize;
using support::orientedOutward;
using support::rotated;
using support::scaled;
using support::seededRandom;
using support::seedNote;
using support::shifted;
using support::tetraVolume;

/// The three results of one computeMassProperties call.
struct CoreResult {
  int V = 0;
  std::vector<double> props, grads, dirDerivs;
  double grad(int r, int col) const { return grads[r + 10 * col]; }
  double dir(int r, int v) const { return dirDerivs[r + 10 * v]; }
};

/// The corner matrices with no D (V = 0): for the calls that take D
/// separately.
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

// Randomised closed meshes (outward), drawn from testSeed() and the salt.
Mesh randomSphere(std::uint64_t salt);
Mesh randomTorus(std::uint64_t salt);
/// Cells of an n^3 grid, each filled with probability 0.6 (at least one).
std::vector<bool> randomVoxelCells(std::uint64_t salt, int n);
Mesh tiltedTorus();

/// One run of computeScreenedMeshMassPropertiesOnly and its props.
struct ScreenedRun {
  std::string where; ///< the path, or "dispatched"
  FaceListScreen screen;
  std::vector<double> props;
};
/// The screened props pass on every available path, straightforward first,
/// and then dispatched; props start as kUnwrittenBits.
std::vector<ScreenedRun> screenOnEveryPath(const ConstVertexList &X,
                                           const ConstColumnMatrix &F,
                                           const double O[3], bool testEdges);

/// Length degree of MassProperties row r (Vol 3, centroid 1, inertia 5) and
/// of RawMoments row r (3, 4, 4, 4, 5, ...).
int propDegree(int r);
int rawDegree(int r);
double ipow(double x, int k);

/// A mesh of a parameterised test, made on demand (so that a failing one
/// shows its seed).
struct NamedMesh {
  const char *name;
  Mesh (*make)();
};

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

using support::sameBits;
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
