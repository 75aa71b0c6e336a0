// STL: binary (80-byte header, uint32 count, 50 bytes a triangle) or ASCII
// (solid ... facet normal ... outer loop, vertex x y z three times ...).
// A binary header may itself begin with "solid"; the size decides, as
// 84 + 50 N bytes is a binary file of N triangles.
#include "mesh_files/reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace solidprops::mesh_files::detail {

namespace {

// Also gives the offset where record number `triangles` starts, since the records before it fill
// the file up to there: record 2 starts at byte 184. The arithmetic is 64-bit, so any uint32 count
// fits in it.
std::size_t binaryStlSize(std::uint64_t triangles) {
  return static_cast<std::size_t>(84 + 50 * triangles);
}

// The whole buffer goes to the record reader as one piece. The header check must pass first: it
// proves that all n records lie within read.data.
bool readBinaryStl(Reader &read) {
  std::size_t n = 0;
  if (!readBinaryStlHeader(read, read.data, n))
    return false;
  return BinaryStlRecords(read, n).add(read.data + 84, n);
}

class AsciiStl {
public:
  explicit AsciiStl(Reader &read)
      : read_(read), text_(read.data, read.data + read.size) {}
  bool read();

private:
  bool expect(std::string_view word);
  bool facet(Welder &welder);
  bool fail(ReadStatus status, const std::string &message) {
    return read_.failAtLine(status, text_.line(), message);
  }
  Reader &read_;
  TextCursor text_;
};

// Newlines count as whitespace here, so keywords may be spread over lines in any layout. The end
// of the file is tested before the token is taken, which keeps Truncated apart from Malformed.
bool AsciiStl::expect(std::string_view word) {
  text_.skipWhitespace();
  if (text_.atEnd())
    return fail(ReadStatus::Truncated,
                "file ends where \"" + std::string(word) + "\" belongs");
  const std::string_view found = text_.token();
  if (!equalsWord(found, word))
    return fail(ReadStatus::Malformed, "expected \"" + std::string(word) +
                                           "\", found " + quoted(found));
  return true;
}

bool AsciiStl::facet(Welder &welder) {
  if (!expect("normal"))
    return false;
  // The normal must be present and numeric but is never stored, so a component outside double's
  // range is accepted.
  for (int k = 0; k < 3; ++k) {
    double ignored;
    const TextCursor::Number got = text_.number(ignored, true);
    if (got == TextCursor::Number::Missing && text_.atEnd())
      return fail(ReadStatus::Truncated, "file ends inside a facet");
    if (got != TextCursor::Number::Ok && got != TextCursor::Number::OutOfRange)
      return fail(ReadStatus::Malformed, numberProblem(text_, got, "a normal"));
  }
  if (!expect("outer") || !expect("loop"))
    return false;
  std::int32_t v[3];
  int corners = 0;
  for (;;) {
    text_.skipWhitespace();
    if (text_.atEnd())
      return fail(ReadStatus::Truncated, "file ends inside a facet");
    // Taken before the coordinates are read, for the same-line test after them.
    const std::size_t line = text_.line();
    const std::string_view word = text_.token();
    if (equalsWord(word, "endloop"))
      break;
    if (!equalsWord(word, "vertex"))
      return fail(ReadStatus::Malformed,
                  "expected \"vertex\" or \"endloop\", found " + quoted(word));
    // Tested before the coordinates are parsed, and it also keeps v[corners] inside its three
    // elements.
    if (corners == 3)
      return fail(ReadStatus::Malformed,
                  "a facet of more than 3 vertices (STL facets are triangles)");
    double c[3];
    // Reading runs across newlines, so a vertex split over two lines is first parsed in full and
    // then refused by the line comparison below, with a message that names the real problem.
    for (double &x : c) {
      const TextCursor::Number got = text_.number(x, true);
      if (got == TextCursor::Number::Missing && text_.atEnd())
        return fail(ReadStatus::Truncated, "file ends inside a facet");
      if (got != TextCursor::Number::Ok)
        return fail(got == TextCursor::Number::OutOfRange
                        ? ReadStatus::NonFinite
                        : ReadStatus::Malformed,
                    numberProblem(text_, got, "a coordinate"));
      if (!std::isfinite(x))
        return fail(ReadStatus::NonFinite, "coordinate is not finite");
    }
    if (text_.line() != line)
      return fail(ReadStatus::Malformed, "a vertex across lines");
    // Without welding each corner becomes a new vertex, numbered by its place at the end of the
    // list. Both branches give -1 past the vertex limit with the message already set, so the test
    // below returns without calling fail.
    v[corners] = read_.options.weld != Weld::Never
                     ? welder.add(c)
                     : (read_.addVertex(c) ? read_.out.vertexCount() - 1 : -1);
    if (v[corners] < 0)
      return false;
    ++corners;
  }
  // Reached when "endloop" comes early, for example after two vertices. The words are all valid,
  // so the status is InvalidFace, not Malformed.
  if (corners < 3)
    return fail(ReadStatus::InvalidFace,
                "a facet of " + std::to_string(corners) + " vertices");
  ++read_.out.fileFaces;
  return expect("endfacet") && read_.addTriangle(v[0], v[1], v[2]);
}

// Alternates between being inside and outside a solid. A file may hold several solids one after
// another; they share one welder, so equal vertices of different solids merge too.
bool AsciiStl::read() {
  // About 250 bytes a facet in the usual layout, and half as many vertices.
  Welder welder(read_,
                read_.options.weld != Weld::Never ? read_.size / 500 : 0);
  bool inSolid = false;
  for (;;) {
    text_.skipWhitespace();
    if (text_.atEnd())
      break;
    const std::string_view word = text_.token();
    if (equalsWord(word, "solid")) {
      if (inSolid)
        return fail(ReadStatus::Malformed, "\"solid\" before \"endsolid\"");
      inSolid = true;
      // A name may contain spaces or even keywords, so the rest of the line is dropped unread.
      text_.nextLine(); // the name
    } else if (equalsWord(word, "endsolid")) {
      if (!inSolid)
        return fail(ReadStatus::Malformed, "\"endsolid\" outside a solid");
      inSolid = false;
      text_.nextLine();
    } else if (equalsWord(word, "facet") && inSolid) {
      if (!facet(welder))
        return false;
    } else {
      return fail(ReadStatus::Malformed,
                  std::string(inSolid ? "expected \"facet\" or \"endsolid\""
                                      : "expected \"solid\"") +
                      ", found " + quoted(word));
    }
  }
  if (inSolid)
    return fail(ReadStatus::Truncated, "file ends before \"endsolid\"");
  return true;
}

} // namespace

// Only read.size and the 84 bytes at `header` are used, not read.data, so the caller may hold just
// the header in memory. `triangles` is set only on success.
bool readBinaryStlHeader(Reader &read, const char *header,
                         std::size_t &triangles) {
  MeshFile &out = read.out;
  out.encoding = MeshEncoding::BinaryLittleEndian;
  if (read.size < 84)
    return read.failAtByte(ReadStatus::Truncated, read.size,
                           "binary STL of " + std::to_string(read.size) +
                               " bytes ends inside its 84-byte header");
  const std::uint64_t n = loadUnsigned(header + 80, 4, false);
  // Two triangles need 184 bytes: a file of 150 is Truncated, one of 200 is Malformed.
  if (84 + 50 * n != read.size)
    return read.failAtByte(
        84 + 50 * n > read.size ? ReadStatus::Truncated : ReadStatus::Malformed,
        80,
        "binary STL declares " + std::to_string(n) + " triangles (" +
            std::to_string(84 + 50 * n) + " bytes) but the file has " +
            std::to_string(read.size) + " bytes");
  if (n > static_cast<std::uint64_t>(kMaxFaces))
    return read.failAtByte(ReadStatus::TooLarge, 80,
                           std::to_string(n) + " triangles, more than " +
                               std::to_string(kMaxFaces));
  // Unwelded, the vertex count is known now to be 3 n, so the limit is applied before any record
  // is read. This also keeps the corner numbers made in add() within int32.
  if (read.options.weld == Weld::Never &&
      3 * n > static_cast<std::uint64_t>(kMaxVertices))
    return read.failAtByte(ReadStatus::TooLarge, 80,
                           std::to_string(3 * n) + " corners, more than " +
                               std::to_string(kMaxVertices) + " vertices");
  triangles = static_cast<std::size_t>(n);
  out.fileFaces = static_cast<std::int64_t>(n);
  return true;
}

// A closed surface has about N / 2 vertices; the list grows if not.
BinaryStlRecords::BinaryStlRecords(Reader &read, std::size_t triangles)
    : read_(read), weld_(read.options.weld != Weld::Never),
      welder_(read, weld_ ? triangles / 2 + 4 : 0) {
  // Both lists are flat, three entries to a face or vertex. For a cube of 12 triangles the welded
  // reserve is 30 doubles, room for 10 vertices where 8 are needed; unwelded it is 108.
  read.out.faces.reserve(3 * triangles);
  read.out.vertices.reserve(weld_ ? 3 * (triangles / 2 + 4) : 9 * triangles);
}

bool BinaryStlRecords::add(const char *records, std::size_t count) {
  MeshFile &out = read_.out;
  // Blocks of triangles, so that the welder fetches a block's slots at once.
  constexpr std::size_t kTriangles = Welder::kBlock / 3;
  double c[9 * kTriangles];
  std::int32_t v[3 * kTriangles];
  // A block is 21 triangles, or 63 corners, and the last may be shorter: 50 records go as 21, 21
  // and 8.
  for (std::size_t done = 0; done < count; done += kTriangles) {
    const std::size_t block = std::min(kTriangles, count - done);
    for (std::size_t i = 0; i < block; ++i) {
      const char *corners = records + 50 * (done + i) + 12; // past the normal
      for (std::size_t k = 0; k < 9; ++k) {
        const std::uint32_t bits = loadLittle32(corners + 4 * k);
        // All exponent bits set means infinity or NaN, told apart by the mantissa. The reported
        // offset counts from the start of the file, whatever the piece: value 4 of record 2 is at
        // 184 + 12 + 16 = 212.
        if ((bits & 0x7f800000u) == 0x7f800000u)
          return read_.failAtByte(ReadStatus::NonFinite,
                                  binaryStlSize(next_ + done + i) + 12 + 4 * k,
                                  (bits & 0x007fffffu) != 0
                                      ? "coordinate is NaN"
                                      : "coordinate is infinite");
        float f;
        std::memcpy(&f, &bits, sizeof f);
        c[9 * i + k] = f;
      }
    }
    if (weld_) {
      if (!welder_.addBlock(c, 3 * block, v))
        return false;
    } else {
      out.vertices.insert(out.vertices.end(), c, c + 9 * block);
      // Corners are numbered in file order across pieces: with 21000 records already taken, the
      // second block starts at 3 * 21021 = 63063.
      for (std::size_t k = 0; k < 3 * block; ++k)
        v[k] = static_cast<std::int32_t>(3 * (next_ + done) + k);
    }
    out.faces.insert(out.faces.end(), v, v + 3 * block);
  }
  // Advanced only after the loop, because offsets and corner numbers inside it are formed from
  // next_ + done.
  next_ += count;
  return true;
}

bool readStl(Reader &read) {
  const bool sizeFits =
      read.size >= 84 &&
      binaryStlSize(loadUnsigned(read.data + 80, 4, false)) == read.size;
  std::size_t at = 0;
  // Leading blank lines do not stop a file from being taken as ASCII.
  while (at < read.size && (isBlank(read.data[at]) || read.data[at] == '\n'))
    ++at;
  // A zero byte anywhere rules out text, so a cut-off binary file whose header begins with "solid"
  // gets the binary size message instead of a parse error. An empty file fails the length test and
  // is reported as a truncated binary.
  const bool text = read.size - at >= 5 &&
                    equalsWord({read.data + at, 5}, "solid") &&
                    std::memchr(read.data, 0, read.size) == nullptr;
  if (sizeFits || !text)
    return readBinaryStl(read);
  read.out.encoding = MeshEncoding::Ascii;
  return AsciiStl(read).read();
}

} // namespace solidprops::mesh_files::detail
