#include "tests/windows/host_meshes.h"

#include "tests/support/bits.h"
#include "tests/support/random.h"

#include <string>

namespace solidprops::hostcases {
namespace {

using support::CornerMatrices;
using support::Random;

CornerMatrices randomSoup(int N, int V, std::uint64_t salt) {
  Random random = support::seededRandom(salt);
  return support::randomSoup(N, V, random);
}

// The surface of [0, k]^3, every vertex moved by up to a tenth, then scaled
// and shifted; vertices numbered in a scrambled order so that neighbouring
// triangles hit scattered blocks.
CornerMatrices subdividedCube(int k, double scale, support::Vec3 shift,
                              std::uint64_t salt) {
  Random random = support::seededRandom(salt);
  support::Mesh m =
      support::jittered(support::makeSubdividedCube(k), 0.1, random);
  m = support::shifted(support::scaled(m, scale / k), shift);
  m = support::renumbered(m, random);
  return support::expand(m, support::randomDirections(m.V(), random),
                         "cube k=" + std::to_string(k));
}

} // namespace

std::vector<CornerMatrices> generatedMeshes() {
  std::vector<CornerMatrices> meshes;
  // Every lane position of two- and four-wide vectors and the remainders.
  for (int N = 0; N <= 9; ++N)
    for (int V : {1, 4, 5})
      meshes.push_back(randomSoup(N, V, 100u + 10u * N + V));
  meshes.push_back(randomSoup(37, 13, 8));
  meshes.push_back(randomSoup(101, 2, 9)); // nearly every corner shared

  meshes.push_back(subdividedCube(1, 1.0, {0, 0, 0}, 1));
  meshes.push_back(subdividedCube(3, 1.0, {0.5, -0.25, 2.0}, 2));
  meshes.push_back(subdividedCube(5, 2.0, {0.5, -0.25, 2.0}, 3));
  meshes.push_back(subdividedCube(3, 1.0, {1300, -1300, 1300}, 4));
  // Quotients that are subnormal, underflow or overflow, and the edges of
  // the range of exact division by FMA.
  const struct {
    double value;
    const char *label;
  } scales[] = {{1e-62, "1e-62"},     {1e-70, "1e-70"},     {1e-200, "1e-200"},
                {0x1p-139, "2^-139"}, {0x1p-141, "2^-141"}, {1e62, "1e62"},
                {0x1p149, "2^149"},   {0x1p151, "2^151"},   {1e200, "1e200"}};
  for (const auto &scale : scales) {
    meshes.push_back(subdividedCube(2, scale.value, {0, 0, 0}, 5));
    meshes.back().name += std::string(", scale ") + scale.label;
  }

  // Host data hold one NaN encoding only: with two in one call, which one a
  // NaN result carries is left open.
  const CornerMatrices base = randomSoup(13, 9, 77);
  for (const support::SpecialValue &s : support::specialValues())
    if (s.inHostData)
      for (int i : {0, 3, 5, 12})
        meshes.push_back(support::withCoordinate(base, i, i % 3, (i / 3) % 3,
                                                 s.value, s.label));

  // Rows that name one vertex two or three times, at every lane position.
  for (int shift = 0; shift < 4; ++shift)
    meshes.push_back(support::withRepeatedNumbers(
        randomSoup(9 + shift, 5, 40u + shift), shift));
  return meshes;
}

} // namespace solidprops::hostcases
