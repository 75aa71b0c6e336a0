// Triangle meshes from STL, OBJ, PLY and OFF files, for every front end.
//
// One call reads a whole file (or a buffer that holds one) into a vertex list
// and a face list in the layout the front ends hand to the core:
//   vertices: V x 3 doubles, row-major (x0 y0 z0 x1 y1 z1 ...);
//   faces:    N x 3 int32, row-major, 0-based vertex numbers.
//
// Numbers are read in double precision, correctly rounded whatever the locale
// (std::from_chars); binary floats are widened exactly. Polygons are split
// into the fan of triangles (v0, v[i], v[i+1]) from their first vertex.
// STL triangles are welded into a vertex list: corners whose coordinates are
// bitwise equal (with -0 taken as +0) become one vertex, numbered in the order
// the corners are first seen; the other formats keep the file's own vertex
// list and numbering unless welding is asked for.
//
// Nothing throws: every outcome, out of memory included, is a status with a
// one-line message that names the file and the line (text) or byte offset
// (binary) where reading stopped. No allocation is larger than the bytes of
// the file can justify: declared counts are checked against the bytes present
// before anything is reserved for them. docs/mesh_files.md has the details.
#ifndef SOLIDPROPS_MESH_FILES_READ_MESH_H
#define SOLIDPROPS_MESH_FILES_READ_MESH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace solidprops::mesh_files {

/// The core's limits: fewer than 2^31 faces, at most 71,582,788 vertices
/// (a 10 x 3V gradient matrix stays within 2^31 - 1 elements).
constexpr std::int64_t kMaxFaces = 2147483647;
constexpr std::int64_t kMaxVertices = 71582788;

enum class MeshFormat { Detect, Stl, Obj, Ply, Off };

enum class MeshEncoding { Ascii, BinaryLittleEndian, BinaryBigEndian };

enum class Weld {
  Default, // STL welded, the other formats as numbered in the file
  Always,  // every format: bitwise-equal vertices merged, first seen first
  Never    // STL: three vertices per triangle, in file order
};

enum class ReadStatus {
  Ok,
  CannotOpen,    // missing, unreadable, or not a regular file
  Empty,         // a file of no bytes
  UnknownFormat, // not recognisably STL, OBJ, PLY or OFF
  Malformed,     // a syntax error, or a header that is inconsistent
  Truncated,     // the data ends before what the file declares
  NonFinite,     // a NaN or infinite coordinate, or one out of range
  InvalidIndex,  // a vertex number out of range
  InvalidFace,   // a face of fewer than three vertices
  TooLarge,      // more faces or vertices than the core takes
  InvalidOption, // a scale that is zero or not finite
  OutOfMemory
};

struct ReadOptions {
  /// Detect: from the path's extension (.stl, .obj, .ply, .off, any case),
  /// else from the bytes.
  MeshFormat format = MeshFormat::Detect;
  Weld weld = Weld::Default;
  /// Multiplies every coordinate after parsing and welding: one rounding per
  /// coordinate (1.0 leaves the bits alone). Welding compares the values as
  /// read, before the scale.
  double scale = 1.0;
};

struct MeshFile {
  std::vector<double> vertices;           // V x 3, row-major
  std::vector<std::int32_t> faces;        // N x 3, row-major, 0-based
  MeshFormat format = MeshFormat::Detect; // as read; Detect if not known
  MeshEncoding encoding = MeshEncoding::Ascii;
  std::int64_t fileFaces = 0; // facets or polygons in the file, before fans
  ReadStatus status = ReadStatus::Ok;
  std::string message; // empty when ok()

  bool ok() const { return status == ReadStatus::Ok; }
  std::int32_t vertexCount() const {
    return static_cast<std::int32_t>(vertices.size() / 3);
  }
  std::int32_t faceCount() const {
    return static_cast<std::int32_t>(faces.size() / 3);
  }
};

/// Reads the file at `path` and parses it; messages name the path as given.
/// A binary STL is parsed in chunks as it is read, so that no file-sized
/// buffer is filled; other files are read into memory once. Either way the
/// result and the messages are those of readMeshBuffer on the file's bytes.
MeshFile readMeshFile(const std::string &path, const ReadOptions &options = {});

/// Parses `size` bytes at `data`; messages name `name`. With
/// MeshFormat::Detect the format comes from the bytes alone.
MeshFile readMeshBuffer(const void *data, std::size_t size,
                        const ReadOptions &options = {},
                        std::string_view name = "buffer");

/// "binary STL", "ASCII PLY", ... for messages and reports.
std::string describeFormat(MeshFormat format, MeshEncoding encoding);

} // namespace solidprops::mesh_files

#endif // SOLIDPROPS_MESH_FILES_READ_MESH_H
