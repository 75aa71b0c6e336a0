// Binary STL read from disk chunk by chunk: every chunk size gives the bits,
// the numbering and the messages of the same bytes read from memory, and the
// fuzzer's seeds read from files agree with their reading from memory.
#include "mesh_files/read_mesh.h"
#include "mesh_files/reader.h"
#include "tests/mesh_files/on_disk.h"
#include "tests/mesh_files/writers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

using namespace solidprops::mesh_files;
using namespace solidprops::mesh_bytes;

using ChunkedFile = MeshFileOnDisk;

void expectSame(const MeshFile &file, const MeshFile &memory) {
  EXPECT_EQ(file.status, memory.status);
  EXPECT_EQ(file.message, memory.message);
  EXPECT_EQ(bitsOf(file.vertices), bitsOf(memory.vertices));
  EXPECT_EQ(file.faces, memory.faces);
  EXPECT_EQ(file.format, memory.format);
  EXPECT_EQ(file.encoding, memory.encoding);
  EXPECT_EQ(file.fileFaces, memory.fileFaces);
}

// 45 triangles: the cube's, then the cube moved by -0 and by float steps,
// so that corners seen in one chunk come back in later ones, some of them
// -0 against +0.
std::vector<Triangle> soup() {
  std::vector<Triangle> t = cubeTriangles();
  const std::vector<Triangle> cube = t;
  for (const Corner shift : {Corner{-0.0, -0.0, 0}, Corner{0.5, 0, 0.25},
                             Corner{0, std::nextafter(1.0f, 2.0f) - 1.0, 0}})
    for (Triangle tri : cube) {
      for (Corner &c : tri)
        for (int a = 0; a < 3; ++a)
          c[a] = c[a] == 0 && std::signbit(shift[a]) ? -0.0 : c[a] + shift[a];
      t.push_back(tri);
    }
  t.resize(45);
  return t;
}

TEST_F(ChunkedFile, EveryChunkSizeReadsAsTheBuffer) {
  const std::string bytes = binaryStl(soup(), "solid header of a binary file");
  const std::string path = write("soup.stl", bytes);
  for (const Weld weld : {Weld::Default, Weld::Never, Weld::Always})
    for (const double scale : {1.0, -2.0, 1.7e308})
      for (const std::size_t chunk : {1, 2, 20, 21, 22, 44, 45, 46, 21000}) {
        SCOPED_TRACE("weld " + std::to_string(static_cast<int>(weld)) +
                     ", scale " + std::to_string(scale) + ", chunk " +
                     std::to_string(chunk));
        ReadOptions options;
        options.weld = weld;
        options.scale = scale;
        const MeshFile memory =
            readMeshBuffer(bytes.data(), bytes.size(), options, path);
        ASSERT_EQ(memory.ok(), scale != 1.7e308) << memory.message;
        expectSame(detail::readMeshFileInChunks(path, options, chunk), memory);
      }
  const MeshFile m = readMeshFile(path);
  EXPECT_EQ(m.faceCount(), 45);
  EXPECT_EQ(m.encoding, MeshEncoding::BinaryLittleEndian);
}

std::string withFloat(std::string s, std::size_t at, float f) {
  std::string bits;
  appendFloat(bits, f);
  return s.replace(at, 4, bits);
}

TEST_F(ChunkedFile, RefusalsNameTheByteWhateverTheChunk) {
  const std::string bytes = binaryStl(soup());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::string last = withFloat(bytes, 84 + 50 * 44 + 12 + 32, nan);
  const struct {
    const char *name;
    std::string bytes;
    ReadStatus status;
    std::string message;
    double scale;
  } cases[] = {
      {"nan_last.stl", last, ReadStatus::NonFinite,
       "byte 2328: coordinate is NaN", 1.0},
      // The first refusal counts, in the file's order, not the chunks'.
      {"inf_first.stl", withFloat(last, 84 + 50 * 21 + 12, -inf),
       ReadStatus::NonFinite, "byte 1146: coordinate is infinite", 1.0},
      {"short.stl", bytes.substr(0, bytes.size() - 1), ReadStatus::Truncated,
       "byte 80: binary STL declares 45 triangles (2334 bytes) but the file "
       "has 2333 bytes",
       1.0},
      {"long.stl", bytes + '\0', ReadStatus::Malformed,
       "byte 80: binary STL declares 45 triangles (2334 bytes) but the file "
       "has 2335 bytes",
       1.0},
      {"header.stl", bytes.substr(0, 83), ReadStatus::Truncated,
       "byte 83: binary STL of 83 bytes ends inside its 84-byte header", 1.0},
      {"scale.stl", bytes, ReadStatus::InvalidOption,
       "the scale must be finite and not zero", 0.0},
      {"overflow.stl", bytes, ReadStatus::NonFinite,
       "vertex 10 is not finite once scaled", 1.7e308},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.scale = c.scale;
    const std::string path = write(c.name, c.bytes);
    for (const std::size_t chunk : {1, 21, 22, 21000}) {
      const MeshFile m = detail::readMeshFileInChunks(path, options, chunk);
      EXPECT_EQ(m.status, c.status);
      EXPECT_EQ(m.message, path + ": " + c.message);
      EXPECT_TRUE(m.vertices.empty() && m.faces.empty());
    }
  }
}

// The fuzzer reads from memory; its seeds, read from files in small chunks
// (named without an extension, and as .stl), must give the same outcome.
TEST_F(ChunkedFile, FuzzSeedsFromFilesAsFromMemory) {
  const std::filesystem::path corpus = SOLIDPROPS_MESH_FILES_CORPUS;
  int seeds = 0;
  for (const auto &entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    ASSERT_FALSE(seed.empty());
    const std::string bytes = seed.substr(1); // past the fuzzer's options
    for (const auto &[name, format] :
         {std::pair<const char *, MeshFormat>{"seed", MeshFormat::Detect},
          {"seed.stl", MeshFormat::Stl}}) {
      const std::string path = write(name, bytes);
      ReadOptions options;
      options.format = format;
      const MeshFile memory =
          readMeshBuffer(bytes.data(), bytes.size(), options, path);
      for (const std::size_t chunk : {1, 3})
        expectSame(detail::readMeshFileInChunks(path, {}, chunk), memory);
    }
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

} // namespace
