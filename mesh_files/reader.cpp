#include "mesh_files/reader.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace solidprops::mesh_files::detail {

bool Reader::fail(ReadStatus status, const std::string &text) {
  if (out.status == ReadStatus::Ok) {
    out.status = status;
    out.message = std::string(name) + ": " + text;
  }
  return false;
}

bool Reader::failAtLine(ReadStatus status, std::size_t line,
                        const std::string &text) {
  return fail(status, "line " + std::to_string(line) + ": " + text);
}

bool Reader::failAtByte(ReadStatus status, std::size_t offset,
                        const std::string &text) {
  return fail(status, "byte " + std::to_string(offset) + ": " + text);
}

bool Reader::addVertex(const double xyz[3]) {
  if (out.vertices.size() >= 3 * static_cast<std::size_t>(kMaxVertices))
    return fail(ReadStatus::TooLarge,
                "more than " + std::to_string(kMaxVertices) + " vertices");
  out.vertices.insert(out.vertices.end(), xyz, xyz + 3);
  return true;
}

bool Reader::addTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (out.faces.size() >= 3 * static_cast<std::size_t>(kMaxFaces))
    return fail(ReadStatus::TooLarge,
                "more than " + std::to_string(kMaxFaces) + " triangles");
  out.faces.push_back(a);
  out.faces.push_back(b);
  out.faces.push_back(c);
  return true;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool equalsWord(std::string_view token, std::string_view lowerWord) {
  if (token.size() != lowerWord.size())
    return false;
  for (std::size_t k = 0; k < token.size(); ++k) {
    char c = token[k];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[k])
      return false;
  }
  return true;
}

std::string quoted(std::string_view token) {
  // Long or binary tokens would make the message unreadable.
  std::string s = "\"";
  for (std::size_t k = 0; k < token.size() && k < 40; ++k) {
    const unsigned char c = static_cast<unsigned char>(token[k]);
    s += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  if (token.size() > 40)
    s += "...";
  return s + "\"";
}

std::string numberProblem(const TextCursor &text, TextCursor::Number problem,
                          std::string_view what) {
  TextCursor at = text; // at the refused token
  at.skipBlanks();
  const std::string token = quoted(at.token());
  switch (problem) {
  case TextCursor::Number::Missing:
    return "expected " + std::string(what) + ", found the end of the line";
  case TextCursor::Number::OutOfRange:
    return std::string(what) + " out of range: " + token;
  default:
    return "expected " + std::string(what) + ", found " + token;
  }
}

void TextCursor::skipBlanks() {
  while (p_ != end_ && isBlank(*p_))
    ++p_;
}

void TextCursor::skipWhitespace() {
  while (p_ != end_ && (isBlank(*p_) || *p_ == '\n')) {
    if (*p_ == '\n')
      ++line_;
    ++p_;
  }
}

void TextCursor::nextLine() {
  const void *newline =
      std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
  if (newline == nullptr) {
    p_ = end_;
    return;
  }
  p_ = static_cast<const char *>(newline) + 1;
  ++line_;
}

std::string_view TextCursor::token() {
  const char *start = p_;
  skipToken();
  return {start, static_cast<std::size_t>(p_ - start)};
}

void TextCursor::skipToken() {
  while (p_ != end_ && !isBlank(*p_) && *p_ != '\n')
    ++p_;
}

namespace {

bool endsNumber(const char *p, const char *end, char stop) {
  return p == end || isBlank(*p) || *p == '\n' || (stop != 0 && *p == stop);
}

// from_chars reports both overflow and underflow to zero as out of range.
// A decimal number underflows when its first significant digit lies below
// the units: the exponent of that digit is then negative (overflow needs it
// at 308 or more).
bool isTiny(const char *p, const char *end) {
  if (p != end && (*p == '-' || *p == '+'))
    ++p;
  std::int64_t digitExponent = 0; // of the first significant digit
  bool significant = false, afterPoint = false;
  for (; p != end && ((*p >= '0' && *p <= '9') || *p == '.'); ++p) {
    if (*p == '.') {
      afterPoint = true;
    } else if (!significant) {
      if (afterPoint)
        --digitExponent;
      if (*p != '0') {
        significant = true;
        if (!afterPoint)
          digitExponent = 0;
      }
    } else if (!afterPoint) {
      ++digitExponent;
    }
  }
  std::int64_t exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
      ++p;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
      if (exponent < 1000000000)
        exponent = 10 * exponent + (*p - '0');
    if (negative)
      exponent = -exponent;
  }
  return digitExponent + exponent < 0;
}

} // namespace

TextCursor::Number TextCursor::number(double &value, bool acrossLines,
                                      char stop) {
  acrossLines ? skipWhitespace() : skipBlanks();
  if (atLineEnd())
    return Number::Missing;
  const char *start = p_;
  if (*start == '+') { // from_chars takes no plus sign
    ++start;
    if (start != end_ && (*start == '+' || *start == '-'))
      return Number::Malformed;
  }
  const auto [ptr, ec] =
      std::from_chars(start, end_, value, std::chars_format::general);
  if (ec == std::errc::invalid_argument || !endsNumber(ptr, end_, stop))
    return Number::Malformed;
  if (ec == std::errc::result_out_of_range) {
    if (!isTiny(start, ptr))
      return Number::OutOfRange;
    value = *start == '-' ? -0.0 : 0.0;
  }
  p_ = ptr;
  return Number::Ok;
}

TextCursor::Number TextCursor::integer(std::int64_t &value, bool acrossLines,
                                       char stop) {
  acrossLines ? skipWhitespace() : skipBlanks();
  if (atLineEnd())
    return Number::Missing;
  const char *start = p_;
  if (*start == '+') {
    ++start;
    if (start != end_ && (*start == '+' || *start == '-'))
      return Number::Malformed;
  }
  const auto [ptr, ec] = std::from_chars(start, end_, value);
  if (ec == std::errc::invalid_argument || !endsNumber(ptr, end_, stop))
    return Number::Malformed;
  if (ec == std::errc::result_out_of_range)
    return Number::OutOfRange;
  p_ = ptr;
  return Number::Ok;
}

namespace {

std::uint64_t foldedBits(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return (u << 1) == 0 ? 0 : u; // -0 as +0
}

std::size_t hashCorner(const std::uint64_t k[3]) {
  // Floats widened to double leave the low 29 bits zero: multiply so that
  // every bit reaches the high half, then fold the halves together.
  std::uint64_t h = k[0] * 0x9e3779b97f4a7c15u;
  h ^= (k[1] * 0xc2b2ae3d27d4eb4fu) >> 17 | (k[1] * 0xc2b2ae3d27d4eb4fu) << 47;
  h ^= (k[2] * 0x165667b19e3779f9u) >> 34 | (k[2] * 0x165667b19e3779f9u) << 30;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}

std::size_t tableSizeFor(std::size_t vertices) {
  std::size_t size = 16;
  while (size < 2 * vertices)
    size *= 2;
  return size;
}

} // namespace

Welder::Welder(Reader &read, std::size_t expectedVertices)
    : read_(read), slots_(tableSizeFor(expectedVertices), -1),
      mask_(slots_.size() - 1) {}

std::int32_t Welder::add(const double xyz[3]) {
  const std::uint64_t key[3] = {foldedBits(xyz[0]), foldedBits(xyz[1]),
                                foldedBits(xyz[2])};
  const std::vector<double> &v = read_.out.vertices;
  std::size_t s = hashCorner(key) & mask_;
  for (; slots_[s] >= 0; s = (s + 1) & mask_) {
    const double *w = v.data() + 3 * static_cast<std::size_t>(slots_[s]);
    if (foldedBits(w[0]) == key[0] && foldedBits(w[1]) == key[1] &&
        foldedBits(w[2]) == key[2])
      return slots_[s];
  }
  if (!read_.addVertex(xyz))
    return -1;
  const auto index = static_cast<std::int32_t>(count_++);
  if (2 * count_ > slots_.size())
    grow(); // places the new vertex too
  else
    slots_[s] = index;
  return index;
}

void Welder::grow() {
  slots_.assign(2 * slots_.size(), -1);
  mask_ = slots_.size() - 1;
  const double *v = read_.out.vertices.data();
  for (std::size_t k = 0; k < count_; ++k) {
    const std::uint64_t key[3] = {foldedBits(v[3 * k]),
                                  foldedBits(v[3 * k + 1]),
                                  foldedBits(v[3 * k + 2])};
    std::size_t s = hashCorner(key) & mask_;
    while (slots_[s] >= 0)
      s = (s + 1) & mask_;
    slots_[s] = static_cast<std::int32_t>(k);
  }
}

bool weldVertexList(Reader &read) {
  std::vector<double> listed;
  listed.swap(read.out.vertices);
  const std::size_t V = listed.size() / 3;
  read.out.vertices.reserve(listed.size());
  std::vector<std::int32_t> renumbered(V);
  Welder welder(read, V);
  for (std::size_t k = 0; k < V; ++k)
    renumbered[k] = welder.add(&listed[3 * k]); // never past the limit
  for (std::int32_t &f : read.out.faces)
    f = renumbered[static_cast<std::size_t>(f)];
  return true;
}

} // namespace solidprops::mesh_files::detail
