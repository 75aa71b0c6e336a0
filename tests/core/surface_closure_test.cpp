// checkSurfaceClosure: the edge counts and the first edge of each class on
// surfaces with known defects, and against a plain map of edges on shuffled
// meshes and random face soups; the quick balance test of each path, its
// field arithmetic against plain residues, and faces that cancelled the sum
// it replaced.
#include "core/edge_balance.h"
#include "tests/core/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace solidprops {
namespace test {
namespace {

// Fisher-Yates with the tests' own generator, the same on every standard
// library (std::shuffle's use of a generator is not specified).
template <class It> void shuffleInPlace(It first, It last, Random &rng) {
  for (auto n = last - first; n > 1; --n)
    std::swap(first[n - 1], first[rng.below(static_cast<int>(n))]);
}

constexpr FaceEdge kNoEdge = {-1, -1, -1, -1};
constexpr SurfaceClosure kClosed = {0, 0, 0, 0, kNoEdge, kNoEdge, kNoEdge, -1};

// F laid out as the host hands it.
std::vector<double> faceMatrix(const std::vector<Face> &faces) {
  const std::size_t N = faces.size();
  std::vector<double> F(3 * N);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t k = 0; k < 3; ++k)
      F[i + k * N] = faces[i][k];
  return F;
}

// Runs the check on a copy of F, in scratch that starts `offset` bytes past
// an allocation of exactly the size asked for, filled with junk, so that an
// unaligned start, a read of stale contents or a write past the end shows.
SurfaceClosure check(const std::vector<Face> &faces, int nv, int offset = 1) {
  const int N = static_cast<int>(faces.size());
  const std::vector<double> F = faceMatrix(faces);
  std::vector<unsigned char> scratch(surfaceClosureScratchSize(N, nv) + offset,
                                     0xA5);
  return checkSurfaceClosure(ConstColumnMatrix{N, 3, F.data()}, nv,
                             scratch.data() + offset);
}

// hasBalancedEdges, after checking that the screened props pass on every
// path, which forms the same sum its own way, agrees.
bool balanced(const std::vector<Face> &faces, int nv) {
  const int N = static_cast<int>(faces.size());
  const std::vector<double> F = faceMatrix(faces);
  const ConstColumnMatrix Fv{N, 3, F.data()};
  const bool sum = hasBalancedEdges(Fv);
  std::vector<double> X(3 * static_cast<std::size_t>(nv));
  for (std::size_t j = 0; j < X.size(); ++j)
    X[j] = static_cast<double>(j % 5);
  const double O[3] = {0.0, 0.0, 0.0};
  for (const ScreenedRun &r :
       screenOnEveryPath(ConstColumnMatrix{nv, 3, X.data()}, Fv, O, true)) {
    EXPECT_TRUE(r.screen.validNumbers) << r.where;
    EXPECT_EQ(r.screen.balancedEdges, sum) << r.where;
  }
  return sum;
}

// Every edge used as often one way as the other, counted with a map; the
// edges of degenerate faces count too (t -> t, and t -> u with u -> t).
bool referenceBalanced(const std::vector<Face> &faces) {
  std::map<std::pair<int, int>, int> net;
  for (const Face &f : faces)
    for (int k = 0; k < 3; ++k) {
      const int a = f[k], b = f[(k + 1) % 3];
      net[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : (a > b ? -1 : 0);
    }
  for (const auto &edge : net)
    if (edge.second != 0)
      return false;
  return true;
}

// The definitions, spelled out with a map from each edge to its uses.
SurfaceClosure referenceClosure(const std::vector<Face> &faces) {
  struct Use {
    std::int64_t place; // 3 * row + corner
    bool upward;        // from the lower vertex number to the higher
  };
  std::map<std::pair<int, int>, std::vector<Use>> edges;
  SurfaceClosure r = kClosed;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const Face &f = faces[i];
    if (f[0] == f[1] || f[1] == f[2] || f[2] == f[0]) {
      if (r.degenerateFaces++ == 0)
        r.firstDegenerateFace = static_cast<std::int32_t>(i);
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const int a = f[k], b = f[(k + 1) % 3];
      edges[{std::min(a, b), std::max(a, b)}].push_back(
          {static_cast<std::int64_t>(3 * i + k), a < b});
    }
  }
  const auto note = [&](std::int64_t place, FaceEdge &first) {
    const int row = static_cast<int>(place / 3),
              k = static_cast<int>(place % 3);
    if (first.face < 0 || place < 3 * first.face + first.corner)
      first = {row, k, faces[row][k], faces[row][(k + 1) % 3]};
  };
  for (const auto &edge : edges) {
    const std::vector<Use> &uses = edge.second;
    const auto upward =
        std::count_if(uses.begin(), uses.end(), [](Use u) { return u.upward; });
    std::int64_t place = uses[0].place;
    for (const Use &u : uses)
      place = std::min(place, u.place);
    if (uses.size() == 1) {
      ++r.boundaryEdges;
      note(place, r.firstBoundaryEdge);
    } else if (uses.size() == 2 && upward != 1) {
      ++r.sameWoundPairs;
      note(place, r.firstSameWoundPair);
    } else if (uses.size() > 2) {
      ++r.overSharedEdges;
      note(place, r.firstOverSharedEdge);
    }
  }
  return r;
}

std::string describe(const FaceEdge &e) {
  std::ostringstream s;
  s << "(row " << e.face << ", corner " << e.corner << ": " << e.from << "->"
    << e.to << ")";
  return s.str();
}

// Every field, in one line, so that a mismatch shows all of them.
std::string describe(const SurfaceClosure &c) {
  std::ostringstream s;
  s << "boundary " << c.boundaryEdges << " " << describe(c.firstBoundaryEdge)
    << ", over-shared " << c.overSharedEdges << " "
    << describe(c.firstOverSharedEdge) << ", same-wound " << c.sameWoundPairs
    << " " << describe(c.firstSameWoundPair) << ", degenerate "
    << c.degenerateFaces << " (row " << c.firstDegenerateFace << ")";
  return s.str();
}

// The unit cube's outward faces in a fixed order, which the expected first
// edges below follow.
std::vector<Face> cubeFaces() {
  return {{1, 5, 7}, {1, 7, 3}, {2, 4, 8}, {2, 8, 6}, {1, 2, 6}, {1, 6, 5},
          {3, 7, 8}, {3, 8, 4}, {1, 3, 4}, {1, 4, 2}, {5, 6, 8}, {5, 8, 7}};
}

std::vector<Face> cubeWith(std::vector<Face> extra) {
  std::vector<Face> faces = cubeFaces();
  faces.insert(faces.end(), extra.begin(), extra.end());
  return faces;
}

std::vector<Face> cubeWithout(std::vector<int> rows) {
  std::vector<Face> faces = cubeFaces();
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows)
    faces.erase(faces.begin() + row);
  return faces;
}

// Two tetrahedra on the edge 1-2, so that it is used twice each way.
std::vector<Face> tetrahedraOnOneEdge() {
  std::vector<Face> faces = makeTetra().faces;
  for (Face f : makeTetra().faces) {
    for (int &v : f)
      v = v <= 2 ? v : v + 2;
    faces.push_back(f);
  }
  return faces;
}

std::vector<Face> renumbered(std::vector<Face> faces, int by) {
  for (Face &f : faces)
    for (int &v : f)
      v += by;
  return faces;
}

struct ClosureCase {
  const char *name;
  std::vector<Face> faces;
  int nv;
  SurfaceClosure expected;
};

std::vector<ClosureCase> closureCases() {
  const FaceEdge none = kNoEdge;
  std::vector<Face> reversed = cubeFaces();
  reversed[6] = {3, 8, 7};
  std::vector<Face> degenerateFirst = cubeWithout({11});
  degenerateFirst.insert(degenerateFirst.begin(), {4, 4, 4});
  return {
      {"tetrahedron", makeTetra().faces, 4, kClosed},
      {"cube", cubeFaces(), 8, kClosed},
      // The rim of (5 8 7) is first met at the second edge of row 0.
      {"cube less a triangle",
       cubeWithout({11}),
       8,
       {3, 0, 0, 0, {0, 1, 5, 7}, none, none, -1}},
      // The diagonal 5-8 goes with both triangles of the side.
      {"cube less a side",
       cubeWithout({10, 11}),
       8,
       {4, 0, 0, 0, {0, 1, 5, 7}, none, none, -1}},
      // Row 1 (1 7 3) runs 7 -> 3 as the reversed row 6 (3 8 7) does.
      {"cube with a triangle reversed",
       reversed,
       8,
       {0, 0, 3, 0, none, none, {1, 1, 7, 3}, -1}},
      {"cube with a fin on edge 1-5",
       cubeWith({{1, 5, 9}}),
       9,
       {2, 1, 0, 0, {12, 1, 5, 9}, {0, 0, 1, 5}, none, -1}},
      {"two tetrahedra on one edge",
       tetrahedraOnOneEdge(),
       6,
       {0, 1, 0, 0, none, {0, 2, 2, 1}, none, -1}},
      // (1 5 1) would make 1-5 over-shared were its edges counted.
      {"cube with degenerate faces",
       cubeWith({{1, 5, 1}, {3, 3, 3}, {7, 6, 6}}),
       8,
       {0, 0, 0, 3, none, none, none, 12}},
      {"degenerate first",
       degenerateFirst,
       8,
       {3, 0, 0, 1, {1, 1, 5, 7}, none, none, 0}},
      {"two faces back to back", {{1, 2, 3}, {1, 3, 2}}, 3, kClosed},
      {"unused vertices", renumbered(cubeFaces(), 3), 15, kClosed},
      {"no faces", {}, 0, kClosed},
      {"no faces, some vertices", {}, 5, kClosed},
  };
}

TEST(SurfaceClosure, CountsAndFindsTheFirstOfEachDefect) {
  for (const ClosureCase &c : closureCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(check(c.faces, c.nv)), describe(c.expected));
    EXPECT_EQ(describe(referenceClosure(c.faces)), describe(c.expected));
    EXPECT_EQ(balanced(c.faces, c.nv), referenceBalanced(c.faces));
  }
}

// Renumbering the vertices, reordering the faces and turning each face's
// corners round keep a closed surface closed, whatever the order in which
// the buckets then fill. Then reversed and dropped faces open it.
TEST(SurfaceClosure, ShuffledTorusMatchesTheMapOfEdges) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(1201);
  const Mesh torus = makeTorus(240, 150, 3.0, 1.0);
  const int unused = 7, nv = torus.V() + unused;
  std::vector<int> number(nv);
  std::iota(number.begin(), number.end(), 1);
  shuffleInPlace(number.begin(), number.end(), rng);
  std::vector<Face> faces = torus.faces;
  shuffleInPlace(faces.begin(), faces.end(), rng);
  for (Face &f : faces) {
    std::rotate(f.begin(), f.begin() + rng.between(0, 2), f.end());
    for (int &v : f)
      v = number[v - 1];
  }
  EXPECT_EQ(describe(check(faces, nv)), describe(kClosed));
  EXPECT_TRUE(balanced(faces, nv));

  for (int j = 0; j < 40; ++j) {
    Face &f = faces[rng.between(0, static_cast<int>(faces.size()) - 1)];
    std::swap(f[1], f[2]);
  }
  for (int j = 0; j < 25; ++j)
    faces.erase(faces.begin() +
                rng.between(0, static_cast<int>(faces.size()) - 1));
  const SurfaceClosure opened = check(faces, nv);
  EXPECT_GT(opened.boundaryEdges, 0);
  EXPECT_GT(opened.sameWoundPairs, 0);
  EXPECT_EQ(describe(opened), describe(referenceClosure(faces)));
  EXPECT_FALSE(balanced(faces, nv));
}

// Two hubs, each in thousands of faces: the longest lists of uses, of one
// vertex and of one block of vertex numbers, are sorted and grouped in
// other ways than short ones.
TEST(SurfaceClosure, BipyramidMatchesTheMapOfEdges) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(1203);
  constexpr int kRing = 3000, nv = kRing + 2;
  std::vector<Face> faces;
  for (int i = 0; i < kRing; ++i) {
    const int r = 3 + i, next = 3 + (i + 1) % kRing;
    faces.push_back({1, r, next});
    faces.push_back({2, next, r});
  }
  shuffleInPlace(faces.begin(), faces.end(), rng);
  EXPECT_EQ(describe(check(faces, nv)), describe(kClosed));
  EXPECT_TRUE(balanced(faces, nv));

  std::swap(faces[7][0], faces[7][1]);
  EXPECT_FALSE(balanced(faces, nv));
  faces.erase(faces.begin() + 100);
  faces.push_back(faces[200]);
  EXPECT_EQ(describe(check(faces, nv)), describe(referenceClosure(faces)));
}

// Few vertices and many faces: long buckets, edges used many times in both
// directions, degenerate faces, and every start of the scratch within a word.
TEST(SurfaceClosure, RandomFaceSoupsMatchTheMapOfEdges) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(1202);
  for (int round = 0; round < 400; ++round) {
    const int nv = rng.between(1, 12), N = rng.between(0, 80);
    std::vector<Face> faces(N);
    for (Face &f : faces)
      for (int &v : f)
        v = rng.between(1, nv);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(describe(check(faces, nv, round % 8)),
              describe(referenceClosure(faces)));
    EXPECT_EQ(balanced(faces, nv), referenceBalanced(faces));
  }
}

// The first defect of each class among the uses of a vertex in thousands of
// faces, whose block is sorted in place: the uses from the part of the
// block beyond its first vertex's share are moved in front, so that an
// edge's later rows come before its lowest. Rows: 100 faces of hub 2, the
// faces of hub 1 with (1 6 7) and (1 14 15) first and (1 7 8) and the
// reversed (1 16 15) last, the rest of hub 2, then a fin on edge 1-7.
TEST(SurfaceClosure, NamesTheFirstDefectAmongManyUses) {
  constexpr int kRing = 1100, nv = kRing + 3; // > 4096 uses in block 0
  const auto ring = [](int i) { return 3 + (i + kRing) % kRing; };
  std::vector<Face> hub1, hub2;
  for (int i = 0; i < kRing; ++i) {
    hub1.push_back({1, ring(i), ring(i + 1)});
    hub2.push_back({2, ring(i + 1), ring(i)});
  }
  const auto moveTo = [&](Face f, std::size_t place) {
    hub1.erase(std::find(hub1.begin(), hub1.end(), f));
    hub1.insert(hub1.begin() + static_cast<std::ptrdiff_t>(place), f);
  };
  moveTo({1, 6, 7}, 0);
  moveTo({1, 14, 15}, 1);
  moveTo({1, 7, 8}, hub1.size() - 1);
  moveTo({1, 15, 16}, hub1.size() - 1);
  hub1.back() = {1, 16, 15};
  std::vector<Face> faces(hub2.begin(), hub2.begin() + 100);
  faces.insert(faces.end(), hub1.begin(), hub1.end());
  faces.insert(faces.end(), hub2.begin() + 100, hub2.end());
  faces.push_back({1, 7, nv});
  const SurfaceClosure c = check(faces, nv);
  EXPECT_EQ(describe(c), describe(referenceClosure(faces)));
  // (1 6 7) in row 100 holds 7 -> 1 at its third corner; (2 16 15) in row
  // 12 holds 16 -> 15, as the reversed (1 16 15) does.
  EXPECT_EQ(describe(c.firstOverSharedEdge), describe(FaceEdge{100, 2, 7, 1}));
  EXPECT_EQ(describe(c.firstSameWoundPair), describe(FaceEdge{12, 1, 16, 15}));
  EXPECT_EQ(describe(c.firstBoundaryEdge),
            describe(FaceEdge{2 * kRing, 1, 7, nv}));
}

// Where the uses of a block sorted in place arrive out of row order, so
// that an edge is met first at a later row than its lowest. Row 0 is
// (5 3 2), then a cone of hub 1 on the ring 33 .. 2082, then the fin
// (1 34 40) and (40 2 5): block 0 (vertices 1 to 32) holds the hub's 4102
// uses and 6 others. The sort into place carries 5 -> 3 from position 0 to
// the start of vertex 3's share, whose use there, 2 -> 5 of the last row,
// goes to the start of vertex 2's share; the hub's uses that end the block,
// the fin's among them, fill positions 0 to 2 before the hub's others. So
// the hub's over-shared edge 1-34 is met first in row 2051, not row 1, and
// vertex 2's same-wound pair 2-5 (few uses) in row 2052, not row 0.
TEST(SurfaceClosure, NamesTheLowestRowOfAnEdgeMetLateInItsBlock) {
  constexpr int kRing = 2050, nv = 32 + kRing;
  std::vector<Face> faces = {{5, 3, 2}};
  for (int i = 0; i < kRing; ++i)
    faces.push_back({1, 33 + i, 33 + (i + 1) % kRing});
  faces.push_back({1, 34, 40});
  faces.push_back({40, 2, 5});
  const SurfaceClosure c = check(faces, nv);
  EXPECT_EQ(describe(c), describe(referenceClosure(faces)));
  EXPECT_EQ(describe(c.firstOverSharedEdge), describe(FaceEdge{1, 2, 34, 1}));
  EXPECT_EQ(describe(c.firstSameWoundPair), describe(FaceEdge{0, 2, 2, 5}));
}

// Plain residues: each factor reduced with %, each product in 128 bits.
std::uint64_t residueProduct(const std::vector<Face> &faces, std::uint64_t z,
                             bool reversed) {
  constexpr unsigned __int128 p = detail::kBalancePrime;
  unsigned __int128 product = 1;
  for (const Face &f : faces)
    for (int k = 0; k < 3; ++k) {
      const std::uint64_t t = static_cast<std::uint64_t>(f[k]),
                          u = static_cast<std::uint64_t>(f[(k + 1) % 3]);
      const std::uint64_t from = reversed ? u : t, to = reversed ? t : u;
      product = product * ((z + from * (1u << 27) + to) % p) % p;
    }
  return static_cast<std::uint64_t>(product);
}

// The lazily reduced products are the residues, at the ends of the range of
// the point and with the largest vertex numbers, where a fold that lets a
// value grow past its bound would wrap.
TEST(EdgeBalance, ProductsAreThePlainResidues) {
  SCOPED_TRACE(seedNote());
  Random rng = seededRandom(1205);
  const int top = static_cast<int>(kMaxVertexCount);
  for (std::uint64_t z :
       {std::uint64_t{0}, std::uint64_t{1}, detail::kBalancePointBound - 1,
        detail::drawEntropyWord() >> 5}) {
    std::vector<Face> faces;
    for (int i = 0; i < 300; ++i)
      faces.push_back({rng.between(top - 3, top), rng.between(1, top),
                       rng.between(top - 3, top)});
    detail::EdgeBalance b = {z, 1, 1}, other = {z, 1, 1};
    for (std::size_t i = 0; i < faces.size(); ++i)
      (i % 3 == 0 ? other : b)
          .addFace(static_cast<std::uint64_t>(faces[i][0]),
                   static_cast<std::uint64_t>(faces[i][1]),
                   static_cast<std::uint64_t>(faces[i][2]));
    b.merge(other);
    EXPECT_EQ(detail::reduceBalance(b.up), residueProduct(faces, z, false));
    EXPECT_EQ(detail::reduceBalance(b.down), residueProduct(faces, z, true));
  }
}

// Faces whose codes agreed in their low 22 bits added nothing to the sum
// modulo 2^64 that the quick test used to be, whatever the rest of the list.
TEST(EdgeBalance, FacesThatCancelledTheOldSumAreUnbalanced) {
  std::vector<Face> torus = makeTorus(240, 300, 3.0, 1.0).faces; // 72,000
  ASSERT_TRUE(balanced(torus, 72000));
  torus.push_back({46232, 49815, 70841});
  EXPECT_FALSE(balanced(torus, 72000));
  EXPECT_EQ(check(torus, 72000).boundaryEdges, 3);

  // A tetrahedron on 3153, 20547, 46261 and 1 without (3153 20547 46261).
  const std::vector<Face> open = {
      {3153, 1, 20547}, {20547, 1, 46261}, {46261, 1, 3153}};
  EXPECT_FALSE(balanced(open, 46261));
  std::vector<Face> closed = open;
  closed.push_back({3153, 20547, 46261});
  EXPECT_TRUE(balanced(closed, 46261));
}

} // namespace
} // namespace test
} // namespace solidprops
