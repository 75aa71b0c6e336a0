// Wavefront OBJ: "v x y z [...]" and "f a b c ..." lines, each corner a
// vertex number with optional /texture/normal parts, counted from 1, or
// from the end of the vertices so far when negative. Every other line
// (vt, vn, o, g, s, usemtl, comments) is skipped; objects and groups share
// one vertex list, so several of them come out as one mesh.
#include "mesh_files/reader.h"

#include <cmath>

namespace solidprops::mesh_files::detail {

namespace {

bool vertexLine(Reader &read, TextCursor &text) {
  double c[3];
  for (double &x : c) {
    const TextCursor::Number got = text.number(x, false, '#');
    if (got != TextCursor::Number::Ok)
      return read.failAtLine(
          got == TextCursor::Number::OutOfRange ? ReadStatus::NonFinite
                                                : ReadStatus::Malformed,
          text.line(), numberProblem(text, got, "a coordinate"));
    if (!std::isfinite(x))
      return read.failAtLine(ReadStatus::NonFinite, text.line(),
                             "coordinate is not finite");
  }
  return read.addVertex(c);
}

// A forward reference is checked once every vertex is known: the largest
// vertex number and its line.
struct LargestNumber {
  std::int64_t index = -1;
  std::size_t line = 0;
};

bool faceLine(Reader &read, TextCursor &text, LargestNumber &largest) {
  const std::int64_t V = read.out.vertexCount();
  Fan fan(read);
  for (;;) {
    text.skipBlanks();
    if (text.atLineEnd('#'))
      break;
    std::int64_t number;
    const TextCursor::Number got = text.integer(number, false, '/');
    if (got != TextCursor::Number::Ok)
      return read.failAtLine(
          got == TextCursor::Number::OutOfRange ? ReadStatus::InvalidIndex
                                                : ReadStatus::Malformed,
          text.line(), numberProblem(text, got, "a vertex number"));
    text.skipToken(); // the texture and normal numbers
    const std::int64_t index = number > 0 ? number - 1 : V + number;
    if (number == 0 || index < 0 || index >= kMaxVertices)
      return read.failAtLine(ReadStatus::InvalidIndex, text.line(),
                             "vertex number " + std::to_string(number) +
                                 (number == 0
                                      ? " (OBJ counts from 1)"
                                      : " out of range (" + std::to_string(V) +
                                            " vertices so far)"));
    if (index > largest.index)
      largest = {index, text.line()};
    if (!fan.add(static_cast<std::int32_t>(index)))
      return false;
  }
  if (fan.corners() < 3)
    return read.failAtLine(ReadStatus::InvalidFace, text.line(),
                           "a face of " + std::to_string(fan.corners()) +
                               " vertices");
  ++read.out.fileFaces;
  return true;
}

} // namespace

bool readObj(Reader &read) {
  read.out.encoding = MeshEncoding::Ascii;
  TextCursor text(read.data, read.data + read.size);
  LargestNumber largest;
  while (!text.atEnd()) {
    text.skipBlanks();
    const std::string_view word = text.token();
    if (word == "v") {
      if (!vertexLine(read, text))
        return false;
    } else if (word == "f") {
      if (!faceLine(read, text, largest))
        return false;
    }
    text.nextLine();
  }
  if (largest.index >= read.out.vertexCount())
    return read.failAtLine(
        ReadStatus::InvalidIndex, largest.line,
        "vertex number " + std::to_string(largest.index + 1) +
            " out of range (" + std::to_string(read.out.vertexCount()) +
            " vertices in the file)");
  return true;
}

} // namespace solidprops::mesh_files::detail
