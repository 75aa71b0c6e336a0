/*
 * Gives the format parsers their common ground: text scanning, number reading, error reporting,
 * bounded output lists and the merging of equal vertices. A parser moves a TextCursor over the
 * bytes and passes what it reads to Reader, which appends to the output or records a failure.
 * Welder sits between corners and that output: its hash table holds vertex numbers and hash tags,
 * while the coordinates stay in the output's vertex list. While a Welder is in use, that list must
 * therefore start empty and grow through the Welder alone.
 */
#include "mesh_files/reader.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace solidprops::mesh_files::detail {

// The first failure wins: a later call changes neither status nor message. The result is false
// even then, so a caller can return this call directly.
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

// The limit is tested before the insertion, so a refused vertex leaves the list as it was, a
// multiple of three long.
bool Reader::addVertex(const double xyz[3]) {
  if (out.vertices.size() >= 3 * static_cast<std::size_t>(kMaxVertices))
    return fail(ReadStatus::TooLarge,
                "more than " + std::to_string(kMaxVertices) + " vertices");
  out.vertices.insert(out.vertices.end(), xyz, xyz + 3);
  return true;
}

// The vertex numbers are stored unchecked. The caller must have ranged them, since weldVertexList
// indexes with them.
bool Reader::addTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (out.faces.size() >= 3 * static_cast<std::size_t>(kMaxFaces))
    return fail(ReadStatus::TooLarge,
                "more than " + std::to_string(kMaxFaces) + " triangles");
  out.faces.push_back(a);
  out.faces.push_back(b);
  out.faces.push_back(c);
  return true;
}

// The newline is left out because it ends a line. '\r' counts as blank, so CRLF text reads like LF
// text.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Only `token` is folded, and only its ASCII letters, whatever the locale; `lowerWord` must
// already be in lower case.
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

// Relies on number() and integer() leaving the cursor before a token they refuse. The copy keeps
// the caller's position unchanged.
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

// A last line without a newline moves the cursor to the end and leaves the line count alone.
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

// The view points into the buffer, and is empty when the cursor stands on a blank or newline, so
// blanks must be skipped first.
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

// With stop '/', the 3 of "3/4" is a complete number; with stop 0 it is not.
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
  // "0.001e-400" gives -3 here and -403 with its exponent, so it is tiny; "1000e306" gives 3 and
  // 309, an overflow.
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
    // Digits past this bound are consumed but not added, so a very long exponent cannot overflow
    // the integer.
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
      if (exponent < 1000000000)
        exponent = 10 * exponent + (*p - '0');
    if (negative)
      exponent = -exponent;
  }
  return digitExponent + exponent < 0;
}

} // namespace

// Ok does not promise a finite value, as from_chars also accepts "inf" and "nan".
TextCursor::Number TextCursor::number(double &value, bool acrossLines,
                                      char stop) {
  acrossLines ? skipWhitespace() : skipBlanks();
  if (atLineEnd())
    return Number::Missing;
  const char *start = p_;
  if (*start == '+') { // from_chars takes no plus sign
    ++start;
    // Without this test "+-5" would pass as -5, since from_chars takes a minus sign.
    if (start != end_ && (*start == '+' || *start == '-'))
      return Number::Malformed;
  }
  const auto [ptr, ec] =
      std::from_chars(start, end_, value, std::chars_format::general);
  // Tested before the range, so "1e999x" is malformed rather than out of range.
  if (ec == std::errc::invalid_argument || !endsNumber(ptr, end_, stop))
    return Number::Malformed;
  if (ec == std::errc::result_out_of_range) {
    if (!isTiny(start, ptr))
      return Number::OutOfRange;
    // from_chars leaves `value` untouched when out of range, so the zero is set here with its
    // sign: "-1e-400" becomes -0.0.
    value = *start == '-' ? -0.0 : 0.0;
  }
  p_ = ptr;
  return Number::Ok;
}

// "1.0" is refused, because the point does not end an integer. With stop '/', "5/7" yields 5 and
// leaves the cursor on the slash.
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

void foldCorner(const double xyz[3], std::uint64_t key[3]) {
  for (int a = 0; a < 3; ++a)
    key[a] = foldedBits(xyz[a]);
}

// Floats widened to double leave the low 29 bits zero: the words are
// rotated apart before one multiplication carries every bit into the high
// half, from which the slot comes.
std::uint64_t hashCorner(const std::uint64_t key[3]) {
  // The differing rotations also keep equal coordinates from cancelling each other in the
  // exclusive or.
  const std::uint64_t x =
      key[0] ^ (key[1] >> 21 | key[1] << 43) ^ (key[2] >> 42 | key[2] << 22);
  const std::uint64_t h = (x ^ (x >> 31)) * 0x9e3779b97f4a7c15u;
  return h ^ (h >> 32);
}

void prefetch(const void *p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

bool sameKey(const std::uint64_t a[3], const std::uint64_t b[3]) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

// The slot count is a power of two, at least 16 and normally twice the expected vertices: 100
// expected gives 256 slots and a shift of 56. A number of -1 marks a free slot.
Welder::Welder(Reader &read, std::size_t expectedVertices) : read_(read) {
  int bits = 4;
  while ((std::size_t{1} << bits) < 2 * expectedVertices && bits < 40)
    ++bits;
  slots_.assign(std::size_t{1} << bits, Slot{-1, 0});
  shift_ = 64 - bits;
}

// Returns the number of the equal vertex already listed, or appends this one; -1 means the vertex
// limit was reached. The list keeps the first corner's own values, so a -0 seen first stays -0.
inline std::int32_t Welder::addHashed(const std::uint64_t key[3],
                                      std::uint64_t hash, const double xyz[3]) {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash);
  std::size_t s = slotOf(hash);
  // Linear probing ends because the table is kept at most half full. Differing tags spare a look
  // at the coordinates; equal tags prove nothing, so the full key decides.
  for (; slots_[s].number >= 0; s = (s + 1) & mask)
    if (slots_[s].tag == tag) {
      std::uint64_t listed[3];
      foldCorner(
          &read_.out.vertices[3 * static_cast<std::size_t>(slots_[s].number)],
          listed);
      if (sameKey(listed, key))
        return slots_[s].number;
    }
  if (!read_.addVertex(xyz))
    return -1;
  // The number is also the vertex's place in the list, which holds only if the list was empty at
  // the start.
  const auto number = static_cast<std::int32_t>(count_++);
  slots_[s] = Slot{number, tag};
  // With 16 slots the ninth vertex triggers growth to 32. The new slot is filled first, but grow()
  // rebuilds all slots from the list anyway.
  if (2 * count_ > slots_.size())
    grow();
  return number;
}

std::int32_t Welder::add(const double xyz[3]) {
  std::uint64_t key[3];
  foldCorner(xyz, key);
  return addHashed(key, hashCorner(key), xyz);
}

// `count` must not exceed kBlock, the size of the local arrays. The first two passes only fetch
// memory early, so the numbers are those of add() called corner by corner.
bool Welder::addBlock(const double *xyz, std::size_t count,
                      std::int32_t *numbers) {
  std::uint64_t keys[kBlock][3], hashes[kBlock];
  for (std::size_t k = 0; k < count; ++k) {
    foldCorner(xyz + 3 * k, keys[k]);
    hashes[k] = hashCorner(keys[k]);
    prefetch(&slots_[slotOf(hashes[k])]);
  }
  // Then the listed vertex that each first slot names, where the tags agree.
  const double *v = read_.out.vertices.data();
  for (std::size_t k = 0; k < count; ++k) {
    const Slot &slot = slots_[slotOf(hashes[k])];
    if (slot.number >= 0 && slot.tag == static_cast<std::uint32_t>(hashes[k]))
      prefetch(v + 3 * static_cast<std::size_t>(slot.number));
  }
  // Insertion may move the vertex list and the slots, so nothing found by the earlier passes is
  // reused except keys and hashes.
  for (std::size_t k = 0; k < count; ++k) {
    numbers[k] = addHashed(keys[k], hashes[k], xyz + 3 * k);
    if (numbers[k] < 0)
      return false;
  }
  return true;
}

// Hashes are computed afresh because a slot keeps only the low 32 bits. Listed vertices are
// distinct, so the first free slot will do without comparing keys.
void Welder::grow() {
  slots_.assign(2 * slots_.size(), Slot{-1, 0});
  --shift_;
  const std::size_t mask = slots_.size() - 1;
  const double *v = read_.out.vertices.data();
  for (std::size_t k = 0; k < count_; ++k) {
    std::uint64_t key[3];
    foldCorner(v + 3 * k, key);
    const std::uint64_t hash = hashCorner(key);
    std::size_t s = slotOf(hash);
    while (slots_[s].number >= 0)
      s = (s + 1) & mask;
    slots_[s] =
        Slot{static_cast<std::int32_t>(k), static_cast<std::uint32_t>(hash)};
  }
}

// Vertices A, B, A, C get the numbers 0, 1, 0, 2, and a face (1, 2, 3) becomes (1, 0, 2). Faces
// whose corners merge are kept, so the face count does not change.
bool weldVertexList(Reader &read) {
  std::vector<double> listed;
  // Emptying the output list first lets the welder number from zero while the old coordinates stay
  // readable.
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
