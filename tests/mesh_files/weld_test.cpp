// Welding (bitwise equality, -0 as +0, first-seen order) and the scale.
#include "mesh_files/read_mesh.h"
#include "tests/mesh_files/writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace solidprops::mesh_files;
using namespace solidprops::mesh_bytes;

// The name "test" opens the messages that the scale tests compare word for word.
MeshFile read(const std::string &bytes, const ReadOptions &options = {}) {
  return readMeshBuffer(bytes.data(), bytes.size(), options, "test");
}

constexpr double kPi = 3.14159265358979323846;

ReadOptions welding(Weld weld) {
  ReadOptions o;
  o.weld = weld;
  return o;
}

TEST(Welding, MinusZeroIsPlusZeroAndTheFirstBitsStay) {
  // The second triangle repeats the first with the zeros' signs changed, so a weld on raw bits
  // would give more than 3 vertices.
  const std::vector<Triangle> t = {
      {{{-0.0, 0, 0}, {1, 0, 0}, {0, 1, -0.0}}},
      {{{0, -0.0, 0}, {1, -0.0, 0}, {-0.0, 1, 0}}},
  };
  for (const std::string &bytes : {binaryStl(t), asciiStl(t)}) {
    const MeshFile m = read(bytes);
    ASSERT_TRUE(m.ok()) << m.message;
    // The signs are those of the first triangle: vertex 0 keeps its -0 in x although (0, -0, 0)
    // merges into it later.
    EXPECT_EQ(bitsOf(m.vertices), bitsOf({-0.0, 0, 0, 1, 0, 0, 0, 1, -0.0}));
    EXPECT_EQ(m.faces, (std::vector<std::int32_t>{0, 1, 2, 0, 1, 2}));
  }
}

TEST(Welding, NeighbouringValuesStayApart) {
  // One unit in the last place, in float (binary) and double (ASCII).
  const float f = 0.3f, g = std::nextafter(f, 1.0f);
  // These two doubles round to the same float, so the ASCII case also fails if the text is read in
  // single precision.
  const double d = 0.3, e = std::nextafter(d, 1.0);
  const MeshFile binary =
      read(binaryStl({{{{f, 0, 0}, {g, 0, 0}, {f, 0, 0}}}}));
  const MeshFile text = read(asciiStl({{{{d, 0, 0}, {e, 0, 0}, {d, 0, 0}}}}));
  for (const MeshFile *m : {&binary, &text}) {
    ASSERT_TRUE(m->ok()) << m->message;
    EXPECT_EQ(m->vertexCount(), 2);
    // Corners 0 and 2 merge, and the triangle they flatten must stay in the list.
    EXPECT_EQ(m->faces, (std::vector<std::int32_t>{0, 1, 0}));
  }
  EXPECT_EQ(bitsOf(text.vertices), bitsOf({d, 0, 0, e, 0, 0}));
}

// A closed torus grid, its triangles shuffled, and a soup of triangles that
// share nothing, large enough for the table to grow; against the model.
TEST(Welding, FirstSeenOrderOnLargeSoups) {
  // 40 * 25 = 1000 vertices and twice as many triangles, so the soup holds 6000 corners.
  const int nu = 40, nv = 25;
  std::vector<Corner> grid;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j)
      grid.push_back(
          {std::cos(2 * kPi * i / nu) * (3 + std::cos(2 * kPi * j / nv)),
           std::sin(2 * kPi * i / nu) * (3 + std::cos(2 * kPi * j / nv)),
           std::sin(2 * kPi * j / nv)});
  std::vector<std::int32_t> f;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      // Vertex (i, j) has number i * nv + j. The remainders join the last row and column to the
      // first, which closes the grid, and both triangles share the diagonal from a to c.
      const int a = i * nv + j, b = ((i + 1) % nu) * nv + j,
                c = ((i + 1) % nu) * nv + (j + 1) % nv,
                d = i * nv + (j + 1) % nv;
      f.insert(f.end(), {a, b, c, a, c, d});
    }
  std::vector<Triangle> torus = triangleSoup(grid, f);
  std::mt19937 random(7);
  // The standard leaves the resulting order to the library, so the expected mesh is computed from
  // the shuffled soup, not listed.
  std::shuffle(torus.begin(), torus.end(), random);
  std::vector<Triangle> apart;
  std::uniform_real_distribution<double> uniform(-1, 1);
  for (int k = 0; k < 3000; ++k) {
    Triangle t;
    for (Corner &c : t)
      for (double &x : c)
        x = static_cast<float>(uniform(random));
    apart.push_back(t);
  }
  for (int which = 0; which < 2; ++which) {
    const std::vector<Triangle> &soup = which == 0 ? torus : apart;
    // Rounds as binaryStl does when it writes, so the model welds the same values that the reader
    // finds in the file.
    std::vector<Triangle> asFloats = soup;
    for (Triangle &t : asFloats)
      for (Corner &c : t)
        for (double &x : c)
          x = static_cast<float>(x);
    std::vector<double> V;
    std::vector<std::int32_t> F;
    weldModel(asFloats, V, F);
    const MeshFile m = read(binaryStl(soup));
    ASSERT_TRUE(m.ok()) << m.message;
    EXPECT_EQ(bitsOf(m.vertices), bitsOf(V));
    EXPECT_EQ(m.faces, F);
    // Rounding to float must not join torus points, which leaves 1000; in the second soup 3000 * 3
    // corners all stay distinct.
    EXPECT_EQ(m.vertexCount(), which == 0 ? nu * nv : 9000);
  }
}

TEST(Welding, NeverKeepsEveryCornerAlwaysMergesListedVertices) {
  const MeshFile soup = read(binaryStl(cubeTriangles()), welding(Weld::Never));
  ASSERT_TRUE(soup.ok()) << soup.message;
  // 12 triangles of 3 corners: unwelded, corner k is vertex k.
  std::vector<std::int32_t> corners(36);
  for (int k = 0; k < 36; ++k)
    corners[k] = k;
  EXPECT_EQ(soup.faces, corners);
  std::vector<double> expected;
  for (const Triangle &t : cubeTriangles())
    for (const Corner &c : t)
      expected.insert(expected.end(), c.begin(), c.end());
  EXPECT_EQ(bitsOf(soup.vertices), bitsOf(expected));

  // The cube's vertex list twice over, each quad naming either copy.
  std::vector<Corner> V = cubeVertices();
  V.insert(V.end(), V.begin(), V.end());
  V[8][0] = -0.0; // the copy of (0, 0, 0) as (-0, 0, 0)
  std::vector<Polygon> P = cubeQuads();
  // Alternates the copies along each quad: the first, {0, 3, 2, 1}, becomes {0, 11, 2, 9}.
  for (std::size_t i = 0; i < P.size(); ++i)
    for (std::size_t k = 0; k < P[i].size(); ++k)
      P[i][k] += 8 * static_cast<int>((i + k) % 2);
  for (const std::string &bytes : {objFile(V, P), offFile(V, P)}) {
    const MeshFile kept = read(bytes);
    // By default listed vertices are kept as they are, duplicates included.
    EXPECT_EQ(kept.vertexCount(), 16);
    const MeshFile welded = read(bytes, welding(Weld::Always));
    ASSERT_TRUE(welded.ok()) << welded.message;
    // The copies come second in the list, so welding returns the original eight in their order,
    // and the -0 set above disappears with its copy.
    EXPECT_EQ(bitsOf(welded.vertices), bitsOf(flat(cubeVertices())));
    EXPECT_EQ(welded.faces, fans(cubeQuads()));
  }
}

TEST(Scale, MultipliesEachCoordinateOnceAfterWelding) {
  const std::vector<Triangle> t = {
      {{{1.1, 2.2, 3.3}, {1e-3, 7, 9}, {1.1, 2.2, 3.3}}}};
  ReadOptions mm;
  mm.scale = 1e-3;
  const MeshFile m = read(asciiStl(t), mm);
  ASSERT_TRUE(m.ok()) << m.message;
  // Each expected value is a single product in double, so scaling in another way, such as dividing
  // by 1000, could differ in the last bit.
  EXPECT_EQ(bitsOf(m.vertices), bitsOf({1.1 * 1e-3, 2.2 * 1e-3, 3.3 * 1e-3,
                                        1e-3 * 1e-3, 7 * 1e-3, 9 * 1e-3}));
  EXPECT_EQ(m.faces, (std::vector<std::int32_t>{0, 1, 0}));
  // Binary floats are widened first, then scaled in double.
  const MeshFile b = read(binaryStl(t), mm);
  ASSERT_TRUE(b.ok()) << b.message;
  EXPECT_EQ(bitsOf({b.vertices[0]}),
            bitsOf({static_cast<double>(1.1f) * 1e-3}));
}

TEST(Scale, RefusesZeroAndNonFiniteAndOverflow) {
  const std::string cube = objFile(cubeVertices(), cubeQuads());
  // -0.0 is listed apart from 0.0 because both signs of zero must be refused.
  for (double s : {0.0, -0.0, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    ReadOptions o;
    o.scale = s;
    const MeshFile m = read(cube, o);
    EXPECT_EQ(m.status, ReadStatus::InvalidOption);
    EXPECT_EQ(m.message, "test: the scale must be finite and not zero");
  }
  ReadOptions huge;
  // The scale itself is finite and passes the first check; 10 * 1e308 then overflows. The message
  // counts vertices from 0, so vertex 1 is the second line.
  huge.scale = 1e308;
  const MeshFile m = read("v 0 0 0\nv 10 0 0\nv 0 1 0\nf 1 2 3\n", huge);
  EXPECT_EQ(m.status, ReadStatus::NonFinite);
  EXPECT_EQ(m.message, "test: vertex 1 is not finite once scaled");
  // A failed read must not hand back a partly scaled mesh.
  EXPECT_TRUE(m.vertices.empty() && m.faces.empty());
  ReadOptions mirror;
  mirror.scale = -2;
  // Negative scales are accepted. Entry 3 is the x of vertex 1, (1, 0, 0), which becomes -2.
  EXPECT_EQ(bitsOf(read(cube, mirror).vertices)[3], bitsOf({-2.0})[0]);
}

} // namespace
