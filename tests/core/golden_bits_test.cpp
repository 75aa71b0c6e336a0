// The bits the library ships. Every result of a set of seeded meshes, through
// the public operations only, is hashed (FNV-1a 64 over the bytes of every
// element, per mesh and per operation) and compared with the hashes recorded
// from the release before it; a few small meshes are compared element by
// element. The exact oracle compares to a tolerance and the path tests
// compare the paths with one another, so a regrouping of a formula such as
// (cy * Vol) * cz into cy * (Vol * cz) is caught here only.
//
// The golden bits change only together with a line in CHANGELOG.md saying
// that results changed. To print the current bits in the form of
// golden_bits.inc: SOLIDPROPS_GOLDEN_PRINT=1 core_tests
// --gtest_filter='GoldenBits.*'.
#include "core/mass_properties.h"
#include "tests/support/bits.h"
#include "tests/support/meshes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace solidprops {
namespace {

using support::CornerMatrices;
using support::Random;

// One row of the recorded table, matched by position with the meshes of goldenMeshes. Each hash
// covers a different call: all takes props, grads and dirDerivs in that order, propsAndGrads only
// the first two.
struct GoldenHashes {
  const char *name;
  std::uint64_t all, propsOnly, propsAndGrads;
};

// The elements are kept as bit patterns, in the column-major order of the output buffers, so
// signed zeros and NaN payloads are recorded too.
struct GoldenFull {
  const char *name;
  std::vector<std::uint64_t> props, grads, dirDerivs;
};

#include "tests/core/golden_bits.inc"

// Successive add calls continue one hash, so the order of the calls matters. No lengths are mixed
// in: an empty vector leaves the hash as it was.
class Fnv1a {
public:
  void add(const std::vector<double> &values) {
    for (double x : values) {
      const std::uint64_t b = support::bitsOf(x);
      // Shifting the value, not reading its memory, fixes the byte order: 1.0 is
      // 0x3ff0000000000000 and enters as six zero bytes, then 0xf0, then 0x3f.
      for (int k = 0; k < 64; k += 8) // little-endian on every platform
        hash_ = (hash_ ^ ((b >> k) & 0xff)) * 0x100000001b3u;
    }
  }
  std::uint64_t value() const { return hash_; }

private:
  std::uint64_t hash_ = 0xcbf29ce484222325u;
};

struct Results {
  std::vector<double> props, grads, dirDerivs;
};

// The three public operations; every buffer starts as a NaN that no
// evaluation makes.
Results computeAll(CornerMatrices c) {
  // An element that the operation fails to write keeps this pattern and so changes the hash,
  // instead of passing as a plausible zero.
  const double unwritten = support::fromBits(0x7ff4dead0000beefu);
  const std::size_t V = static_cast<std::size_t>(c.V);
  // V is widened before the products, which are then taken in size_t. Four vertices give 120
  // elements of grads and 40 of dirDerivs.
  Results r{std::vector<double>(10, unwritten),
            std::vector<double>(30 * V, unwritten),
            std::vector<double>(10 * V, unwritten)};
  computeMassProperties(
      {c.N, 3, c.P1.data()}, {c.N, 3, c.P2.data()}, {c.N, 3, c.P3.data()},
      {c.N, 3, c.T.data()}, {c.V, 3, c.D.data()}, {10, 1, r.props.data()},
      {10, 3 * c.V, r.grads.data()}, {10, c.V, r.dirDerivs.data()});
  return r;
}

// Takes the corners alone, without T or D, so the vertex numbering cannot influence these ten
// values.
std::vector<double> computePropsOnly(CornerMatrices c) {
  std::vector<double> props(10, support::fromBits(0x7ff4dead0000beefu));
  computeMassPropertiesOnly({c.N, 3, c.P1.data()}, {c.N, 3, c.P2.data()},
                            {c.N, 3, c.P3.data()}, {10, 1, props.data()});
  return props;
}

Results computePropsAndGrads(CornerMatrices c) {
  const double unwritten = support::fromBits(0x7ff4dead0000beefu);
  // dirDerivs stays empty because this operation has no such output; the caller hashes props and
  // grads only.
  Results r{std::vector<double>(10, unwritten),
            std::vector<double>(30 * static_cast<std::size_t>(c.V), unwritten),
            {}};
  computeMassPropertiesAndGradients(
      {c.N, 3, c.P1.data()}, {c.N, 3, c.P2.data()}, {c.N, 3, c.P3.data()},
      {c.N, 3, c.T.data()}, {10, 1, r.props.data()},
      {10, 3 * c.V, r.grads.data()});
  return r;
}

// Fixed seeds, not SOLIDPROPS_SEED: these inputs must never change.
std::vector<CornerMatrices> goldenMeshes() {
  using support::expand;
  std::vector<CornerMatrices> meshes;
  // One generator feeds all the meshes in turn. Adding, removing or moving a mesh that draws from
  // it changes the inputs of those after it, and with them their recorded hashes; a new mesh
  // belongs at the end.
  Random random(0x601d0b175u);
  // The mesh argument is complete before the body draws its directions, so the random numbers go
  // to the mesh first and to D second.
  const auto add = [&](const support::Mesh &m, const std::string &name) {
    meshes.push_back(expand(m, support::randomDirections(m.V(), random), name));
  };
  const support::Mesh torus = support::makeTorus(40, 25, 3.0, 1.0);
  add(support::renumbered(support::jittered(torus, 0.02, random), random),
      "torus 40x25");
  add(support::shifted(
          support::jittered(support::makeTorus(12, 8, 2.0, 0.7), 0.02, random),
          {1300.0, -1300.0, 1300.0}),
      "torus 12x8 far from the origin");
  // The powers of two press on the exponent range. A first moment has degree 4 in length, so 2^151
  // scales it by 2^604 and its square by 2^1208, beyond the largest double; 2^-141 scales the
  // square by 2^-1128, below the smallest subnormal.
  const struct {
    double value;
    const char *label;
  } scales[] = {
      {1e-3, "1e-3"}, {1e3, "1e3"}, {0x1p-141, "2^-141"}, {0x1p151, "2^151"}};
  // Each pass draws fresh jitter and directions, so the four are different meshes, not scaled
  // copies of one.
  for (const auto &scale : scales)
    add(support::scaled(
            support::jittered(support::makeTorus(6, 5, 2.0, 0.7), 0.05, random),
            scale.value),
        "torus 6x5 scale " + std::string(scale.label));
  const support::Mesh cube = support::makeSubdividedCube(6);
  add(support::renumbered(support::jittered(cube, 0.1, random), random),
      "jittered cube k=6");
  // The jitter comes before the scaling and shrinks with the cube, from 0.1 to 0.025.
  add(support::shifted(
          support::scaled(
              support::jittered(support::makeSubdividedCube(3), 0.1, random),
              0.25),
          {0.5, -0.25, 2.0}),
      "jittered cube k=3 shifted");
  // Vertices that no triangle names: D has more rows than the cube needs.
  CornerMatrices unused = expand(
      support::jittered(support::makeCube(), 0.1, random),
      support::randomDirections(11, random), "cube with 3 unused vertices");
  meshes.push_back(unused);
  // Without triangles the converted rows are 0/0, so these two hashes also pin the sign and
  // payload of the NaNs.
  meshes.push_back(expand(support::Mesh{}, {}, "no triangles, no vertices"));
  meshes.push_back(expand(support::Mesh{}, support::randomDirections(3, random),
                          "no triangles, three vertices"));
  // For a loop that takes four triangles at a time, counts 1 to 3 are remainder only, 4 and 8 are
  // whole groups, and the others mix both.
  for (int N = 1; N <= 9; ++N)
    meshes.push_back(support::randomSoup(N, 5, random));
  for (int shift = 0; shift < 4; ++shift)
    meshes.push_back(support::withRepeatedNumbers(
        support::randomSoup(9 + shift, 5, random), shift));
  return meshes;
}

std::vector<CornerMatrices> smallMeshes() {
  Random random(0x5ea11u);
  // A braced list is evaluated left to right, so the tetrahedron's directions are drawn first and
  // the open triangle's last.
  return {support::expand(support::makeTetra(),
                          support::randomDirections(4, random), "tetra"),
          support::expand(support::makeCube(),
                          support::randomDirections(8, random), "cube"),
          support::expand(support::makeOpenTriangle(),
                          support::randomDirections(3, random),
                          "open triangle")};
}

// Only the presence of the variable counts: setting it to 0 also prints, and then nothing is
// compared.
bool printing() { return std::getenv("SOLIDPROPS_GOLDEN_PRINT") != nullptr; }

void printWords(const char *field, const std::vector<double> &values) {
  std::printf("     // %s\n     {", field);
  for (std::size_t j = 0; j < values.size(); ++j)
    std::printf("%s0x%016llxu", j == 0 ? "" : (j % 3 == 0 ? ",\n      " : ", "),
                static_cast<unsigned long long>(support::bitsOf(values[j])));
  std::printf("},\n");
}

TEST(GoldenBits, HashesOfEveryResultOfTheSeededMeshes) {
  const std::vector<CornerMatrices> meshes = goldenMeshes();
  if (printing())
    std::printf("const GoldenHashes kGoldenHashes[] = {\n");
  std::size_t k = 0;
  for (const CornerMatrices &c : meshes) {
    const Results all = computeAll(c);
    Fnv1a hAll, hOne, hTwo;
    hAll.add(all.props);
    hAll.add(all.grads);
    hAll.add(all.dirDerivs);
    hOne.add(computePropsOnly(c));
    const Results two = computePropsAndGrads(c);
    hTwo.add(two.props);
    hTwo.add(two.grads);
    if (printing()) {
      std::printf("    {\"%s\", 0x%016llxu, 0x%016llxu, 0x%016llxu},\n",
                  c.name.c_str(), static_cast<unsigned long long>(hAll.value()),
                  static_cast<unsigned long long>(hOne.value()),
                  static_cast<unsigned long long>(hTwo.value()));
      // Leaves before the table is touched, so new bits can be printed while the recorded table is
      // still too short or out of date.
      continue;
    }
    // Must come before the indexing: it ends the test rather than reading past the table.
    ASSERT_LT(k, std::size(kGoldenHashes)) << "more meshes than recorded";
    const GoldenHashes &want = kGoldenHashes[k++];
    SCOPED_TRACE(c.name);
    // A table in another order than the meshes shows up here as a wrong name, not just as
    // unexplained hashes.
    EXPECT_EQ(c.name, want.name);
    EXPECT_EQ(hAll.value(), want.all) << "computeMassProperties";
    EXPECT_EQ(hOne.value(), want.propsOnly) << "computeMassPropertiesOnly";
    EXPECT_EQ(hTwo.value(), want.propsAndGrads)
        << "computeMassPropertiesAndGradients";
  }
  // The loop never visits surplus table rows, so only this count reveals a mesh that was dropped.
  if (printing())
    std::printf("};\n");
  else
    EXPECT_EQ(k, std::size(kGoldenHashes)) << "fewer meshes than recorded";
}

void expectBits(const char *what, const std::vector<double> &got,
                const std::vector<std::uint64_t> &want) {
  // A failed size check leaves only this function, before want is indexed out of range; the caller
  // still compares the other fields.
  ASSERT_EQ(got.size(), want.size()) << what;
  // Comparing bits tells -0.0 from +0.0 and lets equal NaNs match. Each column has ten rows, so
  // element 47 is row 7 of column 4.
  for (std::size_t j = 0; j < got.size(); ++j)
    EXPECT_EQ(support::bitsOf(got[j]), want[j])
        << what << " element " << j << " (row " << j % 10 << ") is "
        << support::describeBits(got[j]);
}

// Where a hash says only that something changed, this names the element. Only
// computeMassProperties is run here.
TEST(GoldenBits, EveryElementOfTheSmallMeshes) {
  const std::vector<CornerMatrices> meshes = smallMeshes();
  if (printing())
    std::printf("const GoldenFull kGoldenFull[] = {\n");
  for (std::size_t k = 0; k < meshes.size(); ++k) {
    const Results all = computeAll(meshes[k]);
    if (printing()) {
      std::printf("    {\"%s\",\n", meshes[k].name.c_str());
      printWords("props", all.props);
      printWords("grads", all.grads);
      printWords("dirDerivs", all.dirDerivs);
      std::printf("    },\n");
      continue;
    }
    ASSERT_LT(k, std::size(kGoldenFull));
    SCOPED_TRACE(meshes[k].name);
    EXPECT_EQ(meshes[k].name, kGoldenFull[k].name);
    expectBits("props", all.props, kGoldenFull[k].props);
    expectBits("grads", all.grads, kGoldenFull[k].grads);
    expectBits("dirDerivs", all.dirDerivs, kGoldenFull[k].dirDerivs);
  }
  if (printing())
    std::printf("};\n");
}

} // namespace
} // namespace solidprops
