// OFF: the keyword OFF (or COFF, NOFF, STOFF, ... whose vertex lines carry
// colours, normals or texture coordinates after x y z), the counts
// "V F [E]" on the same line or the next, V vertex lines, then F face lines
// "k i1 ... ik [colour]" with 0-based vertex numbers. One vertex or face a
// line; numbers after the ones read are ignored; # starts a comment.
#include "mesh_files/reader.h"

#include <cmath>

namespace solidprops::mesh_files::detail {

namespace {

// Walks the text once with a single cursor: the header, then V vertex lines, then F face lines, in
// that order, because faces are checked against V as they come. Each step records its failure in
// the Reader and returns false, so callers simply pass the false on.
class Off {
public:
  explicit Off(Reader &read)
      : read_(read), text_(read.data, read.data + read.size) {}
  bool read();

private:
  /// To the next line with content; false at the end of the file.
  bool contentLine() {
    // Stays put while the current line still has content, so whoever finishes a line must call
    // nextLine() first. Lines holding just blanks or a comment are passed over.
    for (;;) {
      text_.skipBlanks();
      if (!text_.atLineEnd('#'))
        return true;
      if (text_.atEnd())
        return false;
      text_.nextLine();
    }
  }
  bool fail(ReadStatus status, const std::string &message) {
    return read_.failAtLine(status, text_.line(), message);
  }
  // A count that does not parse, is out of range or is negative gets the same message. read()
  // relies on n >= 0 when it converts the counts to unsigned.
  bool count(std::int64_t &n, const char *what) {
    const TextCursor::Number got = text_.integer(n, false, '#');
    if (got != TextCursor::Number::Ok || n < 0)
      return fail(ReadStatus::Malformed,
                  std::string("expected the count of ") + what);
    return true;
  }
  bool header(std::int64_t &V, std::int64_t &F);
  bool vertex(std::int64_t i, std::int64_t V);
  bool face(std::int64_t i, std::int64_t F, std::int64_t V);

  Reader &read_;
  TextCursor text_;
};

bool Off::header(std::int64_t &V, std::int64_t &F) {
  if (!contentLine())
    return fail(ReadStatus::Malformed, "no OFF keyword");
  const std::string_view word = text_.token();
  // What stands before OFF: "COFF" gives "C", "STOFF" gives "ST" and plain "OFF" an empty prefix,
  // which passes the test below. A word without that ending becomes "?", which is none of the
  // accepted letters.
  const std::string_view prefix =
      word.size() >= 3 && word.substr(word.size() - 3) == "OFF"
          ? word.substr(0, word.size() - 3)
          : "?";
  if (prefix.find_first_not_of("STCN") != std::string_view::npos)
    return fail(ReadStatus::Malformed,
                prefix.find_first_of("4n") != std::string_view::npos
                    ? "only three-dimensional OFF is read, not " + quoted(word)
                    : "expected \"OFF\", found " + quoted(word));
  text_.skipBlanks();
  // A copy looks at the next word, so that text_ still stands before the vertex count when the
  // word is not "binary".
  TextCursor next = text_;
  if (equalsWord(next.token(), "binary"))
    return fail(ReadStatus::Malformed, "binary OFF is not read");
  if (text_.atLineEnd('#')) { // else the counts follow on this line
    text_.nextLine();
    if (!contentLine())
      return fail(ReadStatus::Truncated, "file ends before the counts");
  }
  // An edge count after F is left unread; read() drops it with the rest of the line.
  return count(V, "vertices") && count(F, "faces");
}

bool Off::vertex(std::int64_t i, std::int64_t V) {
  if (!contentLine())
    return fail(ReadStatus::Truncated, "file ends after " + std::to_string(i) +
                                           " of " + std::to_string(V) +
                                           " vertices");
  double c[3];
  for (double &x : c) {
    const TextCursor::Number got = text_.number(x, false, '#');
    if (got != TextCursor::Number::Ok)
      return fail(got == TextCursor::Number::OutOfRange ? ReadStatus::NonFinite
                                                        : ReadStatus::Malformed,
                  numberProblem(text_, got, "a coordinate"));
    if (!std::isfinite(x))
      return fail(ReadStatus::NonFinite, "coordinate is not finite");
  }
  // Colours or normals after z are dropped here; otherwise contentLine() would stop at them and
  // the next vertex would start with them.
  text_.nextLine();
  return read_.addVertex(c);
}

bool Off::face(std::int64_t i, std::int64_t F, std::int64_t V) {
  if (!contentLine())
    return fail(ReadStatus::Truncated, "file ends after " + std::to_string(i) +
                                           " of " + std::to_string(F) +
                                           " faces");
  std::int64_t n;
  TextCursor::Number got = text_.integer(n, false, '#');
  if (got != TextCursor::Number::Ok)
    return fail(ReadStatus::Malformed,
                numberProblem(text_, got, "a face's vertex count"));
  if (n < 3)
    return fail(ReadStatus::InvalidFace,
                "a face of " + std::to_string(n) + " vertices");
  Fan fan(read_);
  // n only bounds the loop and nothing is reserved from it, so an exaggerated count ends at the
  // first number that cannot be read.
  for (std::int64_t k = 0; k < n; ++k) {
    std::int64_t index;
    got = text_.integer(index, false, '#');
    if (got != TextCursor::Number::Ok)
      return fail(got == TextCursor::Number::OutOfRange
                      ? ReadStatus::InvalidIndex
                      : ReadStatus::Malformed,
                  numberProblem(text_, got, "a vertex number"));
    // All vertices precede the faces, so V is final here. It is also at most kMaxVertices, checked
    // in read() before any index is narrowed to 32 bits.
    if (index < 0 || index >= V)
      return fail(ReadStatus::InvalidIndex,
                  "vertex number " + std::to_string(index) + " out of range (" +
                      std::to_string(V) + " vertices)");
    if (!fan.add(static_cast<std::int32_t>(index)))
      return false;
  }
  text_.nextLine();
  return true;
}

bool Off::read() {
  std::int64_t V, F;
  if (!header(V, F))
    return false;
  // Kept before nextLine(), so that complaints about the counts name their own line.
  const std::size_t countsLine = text_.line();
  text_.nextLine();
  // "0 0 0\n" and "3 0 1 2\n" are the shortest lines; the last may lack its
  // newline.
  const auto left = static_cast<std::uint64_t>(read_.size) -
                    static_cast<std::uint64_t>(text_.position() - read_.data);
  // The two single bounds come first because they keep the products in the third from overflowing.
  // The third is needed as well: with 12 bytes left, V = 1 and F = 1 each pass (13 / 6 = 2, 13 / 8
  // = 1), but together they need 14 against 13.
  if (static_cast<std::uint64_t>(V) > (left + 1) / 6 ||
      static_cast<std::uint64_t>(F) > (left + 1) / 8 ||
      6 * static_cast<std::uint64_t>(V) + 8 * static_cast<std::uint64_t>(F) >
          left + 1)
    return read_.failAtLine(ReadStatus::Truncated, countsLine,
                            "declares " + std::to_string(V) + " vertices and " +
                                std::to_string(F) + " faces, more than the " +
                                std::to_string(left) +
                                " bytes that follow can hold");
  if (V > kMaxVertices)
    return read_.failAtLine(ReadStatus::TooLarge, countsLine,
                            std::to_string(V) + " vertices, more than " +
                                std::to_string(kMaxVertices));
  read_.out.vertices.reserve(3 * static_cast<std::size_t>(V));
  reserveFor(read_.out.faces, 3 * static_cast<std::uint64_t>(F), left, 8);
  for (std::int64_t i = 0; i < V; ++i)
    if (!vertex(i, V))
      return false;
  for (std::int64_t i = 0; i < F; ++i)
    if (!face(i, F, V))
      return false;
  read_.out.fileFaces = F;
  return true;
}

} // namespace

bool readOff(Reader &read) {
  read.out.encoding = MeshEncoding::Ascii;
  return Off(read).read();
}

} // namespace solidprops::mesh_files::detail
