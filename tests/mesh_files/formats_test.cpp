// Every format and variant on exact fixtures: the cube in each, decimals
// read correctly rounded, OBJ's numbering, fans.
#include "mesh_files/read_mesh.h"
#include "tests/mesh_files/writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace solidprops::mesh_files;
using namespace solidprops::mesh_bytes;

// Passing data and size together lets binary fixtures with zero bytes inside reach the reader
// whole. The name "test" stands in for a path.
MeshFile read(const std::string &bytes, const ReadOptions &options = {}) {
  return readMeshBuffer(bytes.data(), bytes.size(), options, "test");
}

// One fixture with the format and encoding the reader must report for it; the label reaches
// failure output through SCOPED_TRACE.
struct CubeFile {
  const char *label;
  std::string bytes;
  MeshFormat format;
  MeshEncoding encoding;
};

// Builds each entry from the same cube: the STL files from its 12 triangles, the others from its 8
// vertices and 6 quads. The test's two sets of expectations follow from that split.
std::vector<CubeFile> cubeFiles() {
  const auto V = cubeVertices();
  const auto P = cubeQuads();
  const auto T = cubeTriangles();
  // Opens with the word that also starts an ASCII STL, so that word alone must not decide the
  // encoding.
  std::string solidHeader = "solid cube, but binary";
  const PlyLayout asciiPly;
  const PlyLayout asciiExtras{PlyEncoding::Ascii, "double", "uchar", "int",
                              true};
  const PlyLayout littlePly{PlyEncoding::Little, "float"};
  const PlyLayout bigFloatPly{PlyEncoding::Big, "float"};
  const PlyLayout bigDoublePly{PlyEncoding::Big, "double", "uint", "uint",
                               true};
  const auto A = MeshEncoding::Ascii;
  const auto L = MeshEncoding::BinaryLittleEndian;
  const auto B = MeshEncoding::BinaryBigEndian;
  // asciiStl(T, 4) puts 4 triangles in each solid, so the 12 triangles fill 3 solids, which must
  // still come back as one mesh.
  return {
      {"binary STL", binaryStl(T), MeshFormat::Stl, L},
      {"binary STL, header solid", binaryStl(T, solidHeader), MeshFormat::Stl,
       L},
      {"ASCII STL", asciiStl(T), MeshFormat::Stl, A},
      {"ASCII STL, 3 solids", asciiStl(T, 4), MeshFormat::Stl, A},
      {"OBJ", objFile(V, P), MeshFormat::Obj, A},
      {"OFF", offFile(V, P), MeshFormat::Off, A},
      {"ASCII PLY", plyFile(V, P, asciiPly), MeshFormat::Ply, A},
      {"ASCII PLY, extras", plyFile(V, P, asciiExtras), MeshFormat::Ply, A},
      {"PLY little-endian float", plyFile(V, P, littlePly), MeshFormat::Ply, L},
      {"PLY big-endian float, uchar/int", plyFile(V, P, bigFloatPly),
       MeshFormat::Ply, B},
      {"PLY big-endian double, uint/uint, extras", plyFile(V, P, bigDoublePly),
       MeshFormat::Ply, B},
  };
}

TEST(MeshFormats, EveryFormatGivesTheCube) {
  std::vector<double> weldedV;
  std::vector<std::int32_t> weldedF;
  // STL repeats its corners in every triangle, so the expected mesh is the welded one. Coordinates
  // 0 and 1 are exact in float32, which lets the binary and ASCII files share this one
  // expectation.
  weldModel(cubeTriangles(), weldedV, weldedF);
  for (const CubeFile &c : cubeFiles()) {
    SCOPED_TRACE(c.label);
    const bool stl = c.format == MeshFormat::Stl;
    // Each file is read twice, once with the format left to detection and once with it named; both
    // must give the same result.
    for (MeshFormat asked : {MeshFormat::Detect, c.format}) {
      ReadOptions options;
      options.format = asked;
      const MeshFile m = read(c.bytes, options);
      ASSERT_TRUE(m.ok()) << m.message;
      EXPECT_EQ(m.message, "");
      EXPECT_EQ(m.format, c.format);
      EXPECT_EQ(m.encoding, c.encoding);
      // fileFaces counts the faces as the file lists them, before fanning: 6 quads for the indexed
      // formats, though faces then holds 12 triangles.
      EXPECT_EQ(m.fileFaces, stl ? 12 : 6);
      EXPECT_EQ(bitsOf(m.vertices),
                bitsOf(stl ? weldedV : flat(cubeVertices())));
      EXPECT_EQ(m.faces, stl ? weldedF : fans(cubeQuads()));
    }
  }
}

// Only PLY has its byte order spelled out; binary STL is described without one, and OFF without
// any encoding.
TEST(MeshFormats, DescribesEachEncoding) {
  EXPECT_EQ(describeFormat(MeshFormat::Stl, MeshEncoding::BinaryLittleEndian),
            "binary STL");
  EXPECT_EQ(describeFormat(MeshFormat::Stl, MeshEncoding::Ascii), "ASCII STL");
  EXPECT_EQ(describeFormat(MeshFormat::Ply, MeshEncoding::BinaryBigEndian),
            "big-endian binary PLY");
  EXPECT_EQ(describeFormat(MeshFormat::Ply, MeshEncoding::BinaryLittleEndian),
            "little-endian binary PLY");
  EXPECT_EQ(describeFormat(MeshFormat::Off, MeshEncoding::Ascii), "OFF");
}

// Doubles of every magnitude and their shortest and 17-digit decimals: each
// text format must give back the bits (glibc's printf and scanf, which wrote
// them, are correctly rounded).
TEST(MeshFormats, DecimalsAreReadCorrectlyRounded) {
  // A fixed seed, and the standard fixes this engine's sequence, so a failure can be repeated.
  std::mt19937_64 random(20261221);
  std::vector<Corner> V;
  for (int k = 0; k < 300; ++k) {
    Corner c;
    for (double &x : c) {
      // Random bits taken as a double spread the exponents over the whole range, subnormals
      // included, where a uniform distribution would hardly leave one magnitude.
      std::uint64_t u = random();
      std::memcpy(&x, &u, 8);
      // An exponent field of all ones means infinity or NaN; 1.5 replaces it so that each
      // coordinate is finite.
      if (!std::isfinite(x))
        x = 1.5;
    }
    V.push_back(c);
  }
  std::vector<Polygon> P;
  // 100 triangles that use the 300 vertices once each and in order, so the STL soup lists its
  // corners in the order of V.
  for (int k = 0; k + 2 < 300; k += 3)
    P.push_back({k, k + 1, k + 2});
  std::string seventeen = "";
  for (const Corner &c : V) {
    char line[100];
    // The third coordinate takes exponent form with 18 significant digits, one more than %.17g
    // gives. The longest line is under 80 characters, so the buffer doesn't cut it.
    std::snprintf(line, sizeof line, "v %.17g %.17g %.17e\n", c[0], c[1], c[2]);
    seventeen += line;
  }
  ReadOptions never;
  // Keeps one vertex for each STL corner in file order, so the result can be compared with V
  // position by position.
  never.weld = Weld::Never;
  // The 17-digit OBJ has a single face over 300 vertices, and the comparison below still expects
  // all 300: vertices that no face uses must be kept.
  const std::vector<std::pair<const char *, MeshFile>> files = {
      {"OBJ", read(objFile(V, P))},
      {"OBJ, 17 digits", read(seventeen + "f 1 2 3\n")},
      {"OFF", read(offFile(V, P))},
      {"PLY", read(plyFile(V, P, PlyLayout{}))},
      {"ASCII STL", read(asciiStl(triangleSoup(V, fans(P))), never)}};
  for (const auto &[label, m] : files) {
    SCOPED_TRACE(label);
    ASSERT_TRUE(m.ok()) << m.message;
    EXPECT_EQ(bitsOf(m.vertices), bitsOf(flat(V)));
  }
}

TEST(MeshFormats, DecimalEdgeCases) {
  struct Case {
    const char *text;
    double value;
  };
  // The last case needs digits and exponent taken together: e-280 alone is well within range, but
  // the zeros before the 1 push the value below half the least subnormal.
  const Case cases[] = {
      {"0.1", 0.1},
      {"+2.5", 2.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1E3", 1000.0},
      {"-0", -0.0},
      {"1e-400", 0.0}, // below half the least subnormal: zero
      {"-1e-400", -0.0},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"2.4703282292062328e-324", 4.9406564584124654e-324}, // above half
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0.000000000000000000000000000000000000000000001e-280", 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The text becomes the x of the first vertex; the other coordinates only complete a readable
    // one-triangle file.
    const std::string obj =
        std::string("v ") + c.text + " 0 0\nv 0 1 0\n" + "v 0 0 1\nf 1 2 3\n";
    const MeshFile m = read(obj);
    ASSERT_TRUE(m.ok()) << m.message;
    // Compared through bitsOf because == on doubles takes -0 and +0 as equal, which would hide a
    // lost sign.
    EXPECT_EQ(bitsOf({m.vertices[0]}), bitsOf({c.value}));
  }
}

TEST(ObjFiles, NumberingAcrossObjectsWithEveryCornerForm) {
  // Two tetrahedra as two objects; the second names its corners relative to
  // the end, one face names a vertex defined after it, another is a quad.
  const std::string obj = "mtllib x.mtl\n"
                          "o first\n"
                          "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                          "vt 0 0\nvn 0 0 1\n"
                          "f 1/1 3/1 2/1\n"
                          "f 1//1 2//1 4//1\n"
                          "f 1/1/1 4/1/1 3/1/1\n"
                          "f 2 3 4   # a comment\n"
                          "o second\n"
                          "g g1\n"
                          "usemtl m\n"
                          "s off\n"
                          "v 5 0 0\nv 6 0 0\nv 5 1 0\n"
                          "f -3 -1 -2\n"
                          "f -3 -2 8\n"
                          "f 5 8 7 6\n"
                          "v 5 0 1\n";
  const MeshFile m = read(obj);
  ASSERT_TRUE(m.ok()) << m.message;
  EXPECT_EQ(m.vertexCount(), 8);
  // The quad counts once here but gives two triangles, so 7 faces in the file become 8 in the
  // mesh.
  EXPECT_EQ(m.fileFaces, 7);
  // Seven vertices are defined when "f -3 -1 -2" is met, so it names vertices 5, 7 and 6, which is
  // 4, 6, 5 counted from 0. The 8 in "f -3 -2 8" is defined only at the end of the file, so its
  // range can't be judged at that line.
  const std::vector<std::int32_t> faces = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3,
                                           4, 6, 5, 4, 5, 7, 4, 7, 6, 4, 6, 5};
  EXPECT_EQ(m.faces, faces);
}

TEST(MeshFormats, PolygonsAreFannedFromTheirFirstVertex) {
  const std::vector<Corner> V = {{0, 0, 0}, {2, 0, 0},  {3, 1, 0},
                                 {1, 2, 0}, {-1, 1, 0}, {0, 0, 5}};
  const std::vector<Polygon> P = {{0, 1, 2, 3, 4}, {5, 1, 0}};
  // Five corners give three triangles, each starting at corner 0. The triangle {5, 1, 0} must keep
  // its order, neither sorted nor rotated.
  const std::vector<std::int32_t> expected = {0, 1, 2, 0, 2, 3,
                                              0, 3, 4, 5, 1, 0};
  for (const std::string &bytes :
       {objFile(V, P), offFile(V, P), plyFile(V, P, PlyLayout{})}) {
    const MeshFile m = read(bytes);
    ASSERT_TRUE(m.ok()) << m.message;
    EXPECT_EQ(m.faces, expected);
    EXPECT_EQ(m.fileFaces, 2);
  }
}

TEST(OffFiles, CommentsCountsOnTheKeywordLineAndColours) {
  // Blank and comment lines may come before the keyword and between vertices, and one line ends in
  // CRLF. Colours follow the coordinates or the corners, as whole numbers or decimals, and some
  // faces have none.
  const std::string off = "# a tetrahedron\n"
                          "\n"
                          "COFF 4 4 6 # counts here\n"
                          "0 0 0 255 0 0 255\n"
                          "# between vertices\n"
                          "1 0 0 0 255 0 255\n"
                          "0 1 0 0 0 255 255\n"
                          "0 0 1 9 9 9 9\r\n"
                          "3 0 2 1 0.5 0.5 0.5\n"
                          "3 0 1 3\n"
                          "3 0 3 2\n"
                          "3 1 2 3\n";
  const MeshFile m = read(off);
  ASSERT_TRUE(m.ok()) << m.message;
  EXPECT_EQ(m.format, MeshFormat::Off);
  // Only the first three numbers of each vertex line come through; the four colour values after
  // them are dropped.
  EXPECT_EQ(bitsOf(m.vertices), bitsOf({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(m.faces,
            (std::vector<std::int32_t>{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}));
}

TEST(StlFiles, AsciiKeywordsInAnyCaseAndLayout) {
  // Line breaks carry no meaning here: FACET and OUTER LOOP share a line, as do two vertices. The
  // file ends right after ENDSOLID, with no name or newline.
  const std::string stl = "SOLID shouting\r\n"
                          "FACET NORMAL 0 0 -1 OUTER LOOP\r\n"
                          "VERTEX 0 0 0 VERTEX 0 1 0\r\n"
                          "VERTEX 1 0 0\r\n"
                          "ENDLOOP ENDFACET\r\n"
                          "ENDSOLID";
  const MeshFile m = read(stl);
  ASSERT_TRUE(m.ok()) << m.message;
  // Vertices follow the file's order, so (0, 1, 0) comes before (1, 0, 0) and the face is simply
  // 0, 1, 2.
  EXPECT_EQ(bitsOf(m.vertices), bitsOf({0, 0, 0, 0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(m.faces, (std::vector<std::int32_t>{0, 1, 2}));
}

} // namespace
