// What the format readers share: the outcome they fill in, the text cursor
// with its line count, number parsing, and the welder.
#ifndef SOLIDPROPS_MESH_FILES_READER_H
#define SOLIDPROPS_MESH_FILES_READER_H

#include "mesh_files/read_mesh.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace solidprops::mesh_files::detail {

/// The bytes of one file and the result being built. The fail functions set
/// the first error only and return false, so that a reader ends with
/// `return read.failAt...(...)`.
struct Reader {
  const char *data;
  std::size_t size;
  std::string_view name;
  const ReadOptions &options;
  MeshFile &out;

  bool fail(ReadStatus status, const std::string &text);
  bool failAtLine(ReadStatus status, std::size_t line, const std::string &text);
  bool failAtByte(ReadStatus status, std::size_t offset,
                  const std::string &text);

  /// Appends a vertex; false (with the message) past kMaxVertices.
  bool addVertex(const double xyz[3]);
  /// Appends the triangle (a, b, c); false past kMaxFaces.
  bool addTriangle(std::int32_t a, std::int32_t b, std::int32_t c);
};

/// A polygon's fan from its first vertex, (v0, v[i-1], v[i]) for each
/// corner v[i] after the second, as the corners come.
class Fan {
public:
  explicit Fan(Reader &read) : read_(read) {}
  /// False past kMaxFaces.
  bool add(std::int32_t v) {
    if (corners_ == 0)
      first_ = v;
    else if (corners_ >= 2 && !read_.addTriangle(first_, previous_, v))
      return false;
    previous_ = v;
    ++corners_;
    return true;
  }
  int corners() const { return corners_; }

private:
  Reader &read_;
  std::int32_t first_ = 0, previous_ = 0;
  int corners_ = 0;
};

/// An unsigned integer of `bytes` bytes (1 to 8) stored at p.
inline std::uint64_t loadUnsigned(const char *p, int bytes, bool bigEndian) {
  std::uint64_t u = 0;
  for (int k = 0; k < bytes; ++k) {
    const auto byte =
        static_cast<unsigned char>(p[bigEndian ? k : bytes - 1 - k]);
    u = u << 8 | byte;
  }
  return u;
}

/// loadUnsigned(p, 4, false) written out, which compilers make one load.
inline std::uint32_t loadLittle32(const char *p) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  return static_cast<std::uint32_t>(u[0]) |
         static_cast<std::uint32_t>(u[1]) << 8 |
         static_cast<std::uint32_t>(u[2]) << 16 |
         static_cast<std::uint32_t>(u[3]) << 24;
}

/// Reserves room for `count` elements, at most `bytes / bytesEach` of them:
/// what the bytes present can hold, never a declared count alone.
template <class T>
void reserveFor(std::vector<T> &v, std::uint64_t count, std::size_t bytes,
                std::size_t bytesEach) {
  const std::uint64_t fit = bytes / bytesEach;
  v.reserve(static_cast<std::size_t>(count < fit ? count : fit));
}

/// A position in text: the next unread byte and its 1-based line.
class TextCursor {
public:
  TextCursor(const char *begin, const char *end)
      : begin_(begin), p_(begin), end_(end) {}

  const char *position() const { return p_; }
  /// At the end of text that ends with a newline: the last line, not the
  /// empty one after it.
  std::size_t line() const {
    return p_ == end_ && p_ != begin_ && p_[-1] == '\n' ? line_ - 1 : line_;
  }
  bool atEnd() const { return p_ == end_; }
  /// End of data, a newline, or a comment start `comment` (0: none).
  bool atLineEnd(char comment = 0) const {
    return p_ == end_ || *p_ == '\n' || (comment != 0 && *p_ == comment);
  }

  /// Skips spaces, tabs, carriage returns and the like, not newlines.
  void skipBlanks();
  /// Skips all whitespace, newlines included.
  void skipWhitespace();
  /// Past the next newline (or to the end).
  void nextLine();
  /// The run of non-whitespace bytes here (empty at a line end).
  std::string_view token();
  /// A double at the next token, after blanks (`acrossLines`: after any
  /// whitespace). The number must end at whitespace, the end, or `stop`.
  enum class Number { Ok, Missing, Malformed, OutOfRange };
  Number number(double &value, bool acrossLines, char stop = 0);
  Number integer(std::int64_t &value, bool acrossLines, char stop = 0);
  /// Moves past the rest of the current token.
  void skipToken();

private:
  const char *begin_;
  const char *p_;
  const char *end_;
  std::size_t line_ = 1;
};

bool isBlank(char c);
/// Case-insensitive equality with a lower-case word.
bool equalsWord(std::string_view token, std::string_view lowerWord);
std::string quoted(std::string_view token);

/// Why the number at `text` was refused, for messages ("expected a
/// coordinate, found ..."); `what` names it with its article.
std::string numberProblem(const TextCursor &text, TextCursor::Number problem,
                          std::string_view what);

/// Merges bitwise-equal vertices (-0 taken as +0), numbering them in the
/// order they are first added; the vertices go to the reader's output. An
/// open-addressing table over the coordinates' 24 bytes, kept at most half
/// full. A slot holds a vertex number and 32 bits of its hash, so that a
/// lookup reads the vertex list only where the hashes agree; at 8 bytes a
/// slot, the table of a closed surface of N triangles takes 8 N bytes.
class Welder {
public:
  /// Sized for about `expectedVertices`; the table grows when needed.
  Welder(Reader &read, std::size_t expectedVertices);
  /// The vertex number of (x, y, z), added if new; -1 past kMaxVertices
  /// (with the reader's message set).
  std::int32_t add(const double xyz[3]);
  /// add() for `count` (at most kBlock) corners at xyz, into numbers; their
  /// slots are fetched ahead, so that the cache misses overlap. False past
  /// kMaxVertices.
  static constexpr std::size_t kBlock = 64;
  bool addBlock(const double *xyz, std::size_t count, std::int32_t *numbers);

private:
  struct Slot {
    std::int32_t number; // -1: empty
    std::uint32_t tag;   // the hash's low half; slots come from its high bits
  };
  std::int32_t addHashed(const std::uint64_t key[3], std::uint64_t hash,
                         const double xyz[3]);
  void grow();
  std::size_t slotOf(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> shift_);
  }
  Reader &read_;
  std::vector<Slot> slots_;
  int shift_ = 0; // the table has 2^(64 - shift_) slots
  std::size_t count_ = 0;
};

/// Binary STL's 84-byte header checked against the file's size (read.size):
/// its triangle count, the encoding and fileFaces set.
bool readBinaryStlHeader(Reader &read, const char *header,
                         std::size_t &triangles);

/// The triangle records of a binary STL whose header has passed, taken in
/// file order in pieces of whole records: the file reader's chunks or a
/// buffer's all at once give the same result and the same messages.
class BinaryStlRecords {
public:
  BinaryStlRecords(Reader &read, std::size_t triangles);
  /// The next `count` records, 50 bytes each, at `records`.
  bool add(const char *records, std::size_t count);

private:
  Reader &read_;
  bool weld_;
  Welder welder_;
  std::size_t next_ = 0; // records taken so far
};

/// readMeshFile with binary STL read in chunks of `chunkTriangles` records
/// (readMeshFile's own: kChunkTriangles).
constexpr std::size_t kChunkTriangles = 21000; // about 1 MiB
MeshFile readMeshFileInChunks(const std::string &path,
                              const ReadOptions &options,
                              std::size_t chunkTriangles);

/// Welds the output's vertex list in place and renumbers its faces.
bool weldVertexList(Reader &read);

bool readStl(Reader &read);
bool readObj(Reader &read);
bool readPly(Reader &read);
bool readOff(Reader &read);

} // namespace solidprops::mesh_files::detail

#endif // SOLIDPROPS_MESH_FILES_READER_H
