// Bad input: each refusal's status and whole message, and what the file
// reader adds (missing files, directories, extensions).
#include "mesh_files/read_mesh.h"
#include "tests/mesh_files/on_disk.h"
#include "tests/mesh_files/writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace solidprops::mesh_files;
using namespace solidprops::mesh_bytes;

// One row of the table: the bytes to read and the exact refusal they must give. The label appears
// only in the trace of a failing check.
struct BadInput {
  const char *label;
  std::string bytes;
  ReadStatus status;
  std::string message; // after "test: "
  // Last and defaulted, so that a row may stop after its message. Rows that set it send their
  // bytes to one format's reader, such as 40 zero bytes read as STL.
  MeshFormat format = MeshFormat::Detect;
};

// Swaps four bytes for four, so the length still matches the declared triangle count and the
// reader gets as far as the coordinate. In a binary STL the offset is 84 for header and count, 50
// for each earlier triangle, 12 for the normal, then 4 for each earlier coordinate.
std::string withFloat(std::string s, std::size_t at, float f) {
  std::string bits;
  appendFloat(bits, f);
  return s.replace(at, 4, bits);
}

const std::string kTetraObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n";

std::string plyHeader(const std::string &format, const std::string &elements) {
  return "ply\nformat " + format + " 1.0\n" + elements + "end_header\n";
}

// Three header lines, and 12 bytes for each vertex in a binary file.
const std::string kPlyVertex =
    "property float x\nproperty float y\nproperty float z\n";
// In a binary file a triangle takes 1 byte for its count and 3 * 4 for its indices, 13 in all.
const std::string kPlyFace = "property list uchar int vertex_indices\n";

std::string asciiPly(const std::string &data, int vertices = 3, int faces = 1) {
  return plyHeader("ascii", "element vertex " + std::to_string(vertices) +
                                "\n" + kPlyVertex + "element face " +
                                std::to_string(faces) + "\n" + kPlyFace) +
         data;
}

// Most cases are small valid files with one thing broken, so that the refusal can only come from
// that. The positions in the messages follow from the layouts built here: a line added to a header
// or a field resized shifts them.
std::vector<BadInput> badInputs() {
  // 84 bytes of header and count plus 12 * 50 for the triangles: the 684 bytes of the messages.
  const std::string cube = binaryStl(cubeTriangles());
  // Starts with the word that opens an ASCII STL. With its last byte cut off it must still be
  // refused as a binary file of the wrong size, not as bad text.
  const std::string solidCube = binaryStl(cubeTriangles(), "solid cube");
  std::string huge = binaryStl({cubeTriangles()[0]});
  // Bytes 80 to 83 are the triangle count, which becomes 4294967295 over a file of 134 bytes. The
  // size it implies, 84 + 50 * 4294967295 = 214748364834, does not fit in 32 bits, so the case
  // also catches a size computed too narrowly.
  huge.replace(80, 4, std::string(4, '\xff'));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::string facet = "facet normal 0 0 1\nouter loop\n";
  const std::string tri = "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
  const std::string plyLittle =
      plyHeader("binary_little_endian", "element vertex 3\n" + kPlyVertex +
                                            "element face 1\n" + kPlyFace);
  std::string plyData;
  // Three vertices of three floats fill bytes 0 to 35 of the data.
  for (float x : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
    appendFloat(plyData, x);
  plyData += '\x03';
  // The count is at byte 36 and the indices start at 37, 41 and 45, so the data is 49 bytes long.
  // Cut to 47, it ends inside the last index, and the refusal names byte 45, where that index
  // starts.
  for (int v : {0, 1, 2})
    appendUnsigned(plyData, static_cast<std::uint64_t>(v), 4);
  // Offsets in the messages count from the start of the file, so the header's length is added to
  // those within the data.
  const std::size_t dataAt = plyLittle.size();
  std::string plyNegative = plyLittle + plyData;
  // Overwrites the second index, at 37 + 4 = 41. Four 0xff bytes read as a signed int are -1.
  plyNegative.replace(dataAt + 37 + 4, 4, std::string(4, '\xff'));
  // Same layout as the little-endian file but with unsigned indices. The bad index has the same
  // bits as the -1 above, and the message must show it as 4294967295, so the declared type has to
  // decide how it is read.
  std::string plyBig =
      plyHeader("binary_big_endian",
                "element vertex 3\n" + kPlyVertex + "element face 1\n" +
                    "property list uchar uint vertex_indices\n");
  std::string bigData;
  for (float x : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
    appendFloat(bigData, x, true);
  // A single byte has no byte order, so the count is appended as it is, while floats and indices
  // ask for big-endian.
  bigData += '\x03';
  for (std::uint64_t v : {0ull, 4294967295ull, 2ull})
    appendUnsigned(bigData, v, 4, true);
  // Only the 49 bytes of plyData follow this header. The refusal names the byte where the header
  // ends, so it comes from weighing the count against the bytes left and not from reading vertices
  // until they run out.
  const std::string plyHuge = plyHeader(
      "binary_little_endian", "element vertex 4294967295\n" + kPlyVertex +
                                  "element face 1\n" + kPlyFace);
  const std::string padding = "# padding to make room for the counts\n";

  return {
      // Any format.
      {"empty", "", ReadStatus::Empty, "empty file"},
      {"empty STL", "", ReadStatus::Empty, "empty file", MeshFormat::Stl},
      {"unknown", "hello\nworld\n", ReadStatus::UnknownFormat,
       "not an STL, OBJ, PLY or OFF file"},

      // Binary STL.
      {"binary STL truncated", cube.substr(0, cube.size() - 10),
       ReadStatus::Truncated,
       "byte 80: binary STL declares 12 triangles (684 bytes) but the file "
       "has 674 bytes"},
      {"binary STL, header solid, truncated",
       solidCube.substr(0, solidCube.size() - 1), ReadStatus::Truncated,
       "byte 80: binary STL declares 12 triangles (684 bytes) but the file "
       "has 683 bytes"},
      {"binary STL with bytes after", cube + "x", ReadStatus::Malformed,
       "byte 80: binary STL declares 12 triangles (684 bytes) but the file "
       "has 685 bytes"},
      {"binary STL declaring 2^32 - 1", huge, ReadStatus::Truncated,
       "byte 80: binary STL declares 4294967295 triangles (214748364834 "
       "bytes) but the file has 134 bytes"},
      {"binary STL header cut", std::string(40, '\0'), ReadStatus::Truncated,
       "byte 40: binary STL of 40 bytes ends inside its 84-byte header",
       MeshFormat::Stl},
      {"binary STL NaN", withFloat(cube, 84 + 50 + 12 + 16, nan),
       ReadStatus::NonFinite, "byte 162: coordinate is NaN"},
      {"binary STL infinity", withFloat(cube, 84 + 12, -inf),
       ReadStatus::NonFinite, "byte 96: coordinate is infinite"},

      // ASCII STL.
      {"ASCII STL cut in a facet",
       "solid a\n" + facet + "vertex 0 0 0\nvertex 1 0", ReadStatus::Truncated,
       "line 5: file ends inside a facet"},
      {"ASCII STL cut before endloop", "solid a\n" + facet + tri,
       ReadStatus::Truncated, "line 6: file ends inside a facet"},
      {"ASCII STL without endsolid",
       "solid a\n" + facet + tri + "endloop\nendfacet\n", ReadStatus::Truncated,
       "line 8: file ends before \"endsolid\""},
      {"ASCII STL facet of 2",
       "solid a\n" + facet + "vertex 0 0 0\nvertex 1 0 0\nendloop\n",
       ReadStatus::InvalidFace, "line 6: a facet of 2 vertices"},
      {"ASCII STL facet of 4", "solid a\n" + facet + tri + "vertex 1 1 0\n",
       ReadStatus::Malformed,
       "line 7: a facet of more than 3 vertices (STL facets are triangles)"},
      {"ASCII STL NaN", "solid a\n" + facet + "vertex 0 NaN 0\n",
       ReadStatus::NonFinite, "line 4: coordinate is not finite"},
      {"ASCII STL overflow", "solid a\n" + facet + "vertex 0 0 -1e999\n",
       ReadStatus::NonFinite, "line 4: a coordinate out of range: \"-1e999\""},
      {"ASCII STL comma", "solid a\n" + facet + "vertex 0 0,5 0\n",
       ReadStatus::Malformed, "line 4: expected a coordinate, found \"0,5\""},
      {"ASCII STL misspelt", "solid a\n" + facet + "vertx 0 0 0\n",
       ReadStatus::Malformed,
       "line 4: expected \"vertex\" or \"endloop\", found \"vertx\""},

      // OBJ.
      {"OBJ forward reference past the end", kTetraObj + "f 1 2 5\nf 1 2 3\n",
       ReadStatus::InvalidIndex,
       "line 5: vertex number 5 out of range (4 vertices in the file)"},
      {"OBJ relative before the first", kTetraObj + "f -5 1 2\n",
       ReadStatus::InvalidIndex,
       "line 5: vertex number -5 out of range (4 vertices so far)"},
      {"OBJ zero", kTetraObj + "f 0 1 2\n", ReadStatus::InvalidIndex,
       "line 5: vertex number 0 (OBJ counts from 1)"},
      {"OBJ past the core's limit", kTetraObj + "f 1 2 71582789\n",
       ReadStatus::InvalidIndex,
       "line 5: vertex number 71582789 out of range (4 vertices so far)"},
      {"OBJ past int64", kTetraObj + "f 1 2 99999999999999999999/1\n",
       ReadStatus::InvalidIndex,
       "line 5: a vertex number out of range: \"99999999999999999999/1\""},
      {"OBJ face of 2", kTetraObj + "f 1 2\n", ReadStatus::InvalidFace,
       "line 5: a face of 2 vertices"},
      {"OBJ infinity", "v 0 inf 0\n", ReadStatus::NonFinite,
       "line 1: coordinate is not finite"},
      {"OBJ short vertex", "v 0 1\n", ReadStatus::Malformed,
       "line 1: expected a coordinate, found the end of the line"},
      {"OBJ bad number", kTetraObj + "f 1 2 3x\n", ReadStatus::Malformed,
       "line 5: expected a vertex number, found \"3x\""},

      // PLY.
      {"PLY header cut", "ply\nformat ascii 1.0\nelement vertex 3\n",
       ReadStatus::Truncated, "line 3: file ends inside the PLY header"},
      {"PLY unknown encoding", plyHeader("binary", ""), ReadStatus::Malformed,
       "line 2: unknown format \"binary\""},
      {"PLY declaring 2^32 - 1", plyHuge + plyData, ReadStatus::Truncated,
       "byte " + std::to_string(plyHuge.size()) +
           ": element vertex declares 4294967295 items, more than the 49 "
           "bytes left can hold"},
      {"PLY ASCII declaring more than it holds", asciiPly("0 0 0\n", 1000),
       ReadStatus::Truncated,
       "line 10: element vertex declares 1000 items, more than the 6 bytes "
       "left can hold"},
      {"PLY binary truncated", plyLittle + plyData.substr(0, 47),
       ReadStatus::Truncated,
       "byte " + std::to_string(dataAt + 45) +
           ": file ends inside face 0 of 1"},
      {"PLY ASCII truncated", asciiPly("0 0 0\n1 0 0\n0 1 0\n3 0 1"),
       ReadStatus::Truncated, "line 13: file ends inside face 0 of 1"},
      {"PLY negative index", plyNegative, ReadStatus::InvalidIndex,
       "byte " + std::to_string(dataAt + 41) +
           ": vertex index -1 out of range"},
      {"PLY uint index 2^32 - 1", plyBig + bigData, ReadStatus::InvalidIndex,
       "byte " + std::to_string(plyBig.size() + 41) +
           ": vertex index 4294967295 out of range"},
      {"PLY index past the vertices",
       asciiPly("0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n"), ReadStatus::InvalidIndex,
       "line 13: vertex index 3 out of range (3 vertices)"},
      {"PLY face of 2", asciiPly("0 0 0\n1 0 0\n0 1 0\n2 0 1\n"),
       ReadStatus::InvalidFace, "line 13: a face of 2 vertices"},
      {"PLY NaN", asciiPly("0 0 0\n1 nan 0\n0 1 0\n3 0 1 2\n"),
       ReadStatus::NonFinite, "line 11: coordinate is not finite"},
      {"PLY without faces",
       plyHeader("ascii", "element vertex 1\n" + kPlyVertex) + "0 0 0\n",
       ReadStatus::Malformed, "line 1: no face element"},
      {"PLY without z",
       plyHeader("ascii", "element vertex 1\nproperty float x\n"
                          "property float y\nelement face 0\n" +
                              kPlyFace) +
           "0 0\n",
       ReadStatus::Malformed, "line 3: vertex element without z property"},
      {"PLY float indices",
       plyHeader("ascii", "element vertex 0\n" + kPlyVertex +
                              "element face 0\n"
                              "property list uchar float vertex_indices\n"),
       ReadStatus::Malformed,
       "line 7: vertex indices must be of an integer type"},

      // OFF.
      {"OFF declaring 2^32 - 1", "OFF\n4294967295 1 0\n0 0 0\n",
       ReadStatus::Truncated,
       "line 2: declares 4294967295 vertices and 1 faces, more than the 6 "
       "bytes that follow can hold"},
      {"OFF truncated", "OFF\n3 1 0\n0 0 0\n1 0 0\n" + padding,
       ReadStatus::Truncated, "line 5: file ends after 2 of 3 vertices"},
      {"OFF faces truncated",
       "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n" + padding,
       ReadStatus::Truncated, "line 7: file ends after 1 of 2 faces"},
      {"OFF index out of range", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
       ReadStatus::InvalidIndex,
       "line 6: vertex number 3 out of range (3 vertices)"},
      {"OFF negative index", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n",
       ReadStatus::InvalidIndex,
       "line 6: vertex number -1 out of range (3 vertices)"},
      {"OFF face of 2", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2 0 1\n" + padding,
       ReadStatus::InvalidFace, "line 6: a face of 2 vertices"},
      {"OFF NaN", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 -nan 0\n3 0 1 2\n",
       ReadStatus::NonFinite, "line 5: coordinate is not finite"},
      {"OFF four-dimensional", "4OFF\n", ReadStatus::Malformed,
       "line 1: only three-dimensional OFF is read, not \"4OFF\""},
      {"OFF binary", "OFF BINARY\n", ReadStatus::Malformed,
       "line 1: binary OFF is not read"},
      {"OFF not OFF", "OFX\n3 1 0\n", ReadStatus::Malformed,
       "line 1: expected \"OFF\", found \"OFX\"", MeshFormat::Off},
  };
}

// Reads each row from memory under the name "test", which the reader must put in front of its
// message. Status and message are compared whole, so any rewording or shifted position fails here.
TEST(BadInput, EachRefusalNamesTheFileAndWhere) {
  for (const BadInput &b : badInputs()) {
    SCOPED_TRACE(b.label);
    ReadOptions options;
    options.format = b.format;
    const MeshFile m =
        readMeshBuffer(b.bytes.data(), b.bytes.size(), options, "test");
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(m.status, b.status);
    EXPECT_EQ(m.message, "test: " + b.message);
    // A refusal must leave no partial mesh, even where good vertices were read first, as with the
    // PLY face of 2.
    EXPECT_TRUE(m.vertices.empty() && m.faces.empty());
  }
}

// Reads each file from disk and the same bytes from memory, where neither name nor format is
// given, so the format found from the extension must agree with the one found from the bytes. The
// names mix upper and lower case because the extension's case must not matter, and the STL header
// says "solid" though the file is binary.
TEST_F(MeshFileOnDisk, ReadsAsFromMemoryWithTheFormatFromTheExtension) {
  const std::string obj = objFile(cubeVertices(), cubeQuads());
  for (const auto &[name, bytes] :
       std::vector<std::pair<std::string, std::string>>{
           {"cube.OBJ", obj},
           {"cube.stl", binaryStl(cubeTriangles(), "solid")},
           {"cube.mesh", binaryStl(cubeTriangles())}, // from the bytes
           {"cube.Off", offFile(cubeVertices(), cubeQuads())}}) {
    SCOPED_TRACE(name);
    const MeshFile file = readMeshFile(write(name, bytes));
    const MeshFile memory = readMeshBuffer(bytes.data(), bytes.size());
    // Stops at the first file that cannot be read, printing the reader's message, since comparing
    // an empty mesh would say nothing more.
    ASSERT_TRUE(file.ok()) << file.message;
    // Compared as bits, which tells -0 from +0 where comparing doubles would not.
    EXPECT_EQ(bitsOf(file.vertices), bitsOf(memory.vertices));
    EXPECT_EQ(file.faces, memory.faces);
    EXPECT_EQ(file.format, memory.format);
  }
  // The extension decides: an OBJ named .ply is read as PLY.
  const std::string path = write("cube.ply", obj);
  const MeshFile m = readMeshFile(path);
  // The same text was read without trouble as cube.OBJ above, so this refusal shows that there is
  // no falling back to the bytes once the extension has named a format.
  EXPECT_EQ(m.status, ReadStatus::Malformed);
  EXPECT_EQ(m.message, path + ": line 1: expected \"ply\" on the first line");
}

// Covers refusals that concern the file as a whole: their messages have the path and the reason
// but no line or byte.
TEST_F(MeshFileOnDisk, MissingEmptyAndDirectory) {
  // Only the path is formed and nothing is written there, so opening it must fail.
  const std::string missing = (dir_ / "missing.stl").string();
  const std::string empty = write("empty.stl", "");
  const std::string folder = (dir_ / "folder.stl").string();
  // The directory has an STL extension, so its name alone does not give it away and the reader has
  // to notice what it is.
  std::filesystem::create_directory(folder);
  const std::pair<std::string, std::string> cases[] = {
      {missing, ": cannot open: No such file or directory"},
      {empty, ": empty file"},
      {folder, ": is a directory"}};
  for (const auto &[path, message] : cases) {
    const MeshFile m = readMeshFile(path);
    EXPECT_FALSE(m.ok());
    EXPECT_EQ(m.message, path + message);
  }
  // Status is checked apart from the text so that callers can tell a file that cannot be opened
  // from one that opens but holds nothing.
  EXPECT_EQ(readMeshFile(missing).status, ReadStatus::CannotOpen);
  EXPECT_EQ(readMeshFile(empty).status, ReadStatus::Empty);
}

} // namespace
