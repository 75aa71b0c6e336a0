// PLY: a text header of elements and their properties, then the data in
// ASCII or binary of either byte order. The vertex element gives x, y, z (of
// any numeric type); the face element a list vertex_indices (or
// vertex_index) of any integer types. Every other property and element is
// read past by its declared type.
#include "mesh_files/reader.h"

#include <cmath>
#include <cstring>

namespace solidprops::mesh_files::detail {

namespace {

// The order is that of the table in sizeOf(), which is indexed by the enumerator, so a new type
// must go in at the same place in both.
enum class Type { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

struct TypeName {
  const char *name;
  Type type;
};

// Each type has two accepted spellings, matched exactly and with regard to case by typeNamed().
const TypeName kTypeNames[] = {
    {"char", Type::Int8},      {"int8", Type::Int8},
    {"uchar", Type::UInt8},    {"uint8", Type::UInt8},
    {"short", Type::Int16},    {"int16", Type::Int16},
    {"ushort", Type::UInt16},  {"uint16", Type::UInt16},
    {"int", Type::Int32},      {"int32", Type::Int32},
    {"uint", Type::UInt32},    {"uint32", Type::UInt32},
    {"float", Type::Float32},  {"float32", Type::Float32},
    {"double", Type::Float64}, {"float64", Type::Float64}};

int sizeOf(Type t) {
  const int sizes[] = {1, 1, 2, 2, 4, 4, 4, 8};
  return sizes[static_cast<int>(t)];
}

bool isInteger(Type t) { return t != Type::Float32 && t != Type::Float64; }

// The name is a view into the file's bytes, so a Property is valid only while the Reader's data
// is. countType has a meaning only when list is set.
struct Property {
  std::string_view name;
  Type type = Type::Float32; // of the items, for a list
  bool list = false;
  Type countType = Type::UInt8;
};

// The properties keep their header order, which is the order of the values in each record. line is
// the element's header line, named when the declaration itself is at fault.
struct Element {
  std::string_view name;
  std::uint64_t count = 0;
  std::size_t line = 0;
  std::vector<Property> properties;
};

// The result shared by both value sources. The binary one returns only Ok or End, since any bit
// pattern is a value; text can also be malformed or out of range.
enum class Got { Ok, End, Malformed, OutOfRange };

/// A value of any numeric type as a double (integers of up to 32 bits are
/// exact): Values::integer for the integer types, Values::floating for the
/// others.
template <class Values> Got readReal(Values &values, Type t, double &value) {
  if (!isInteger(t))
    return values.floating(t, value);
  std::int64_t i;
  const Got got = values.integer(t, i);
  value = static_cast<double>(i);
  return got;
}

// The data as values of declared types, in ASCII or binary; positions are
// lines or byte offsets.
class AsciiValues {
public:
  AsciiValues(Reader &read, const char *begin)
      : read_(read), text_(begin, read.data + read.size) {}
  void startAtLine(std::size_t line) { line0_ = line - 1; }
  /// The line of the next value.
  std::size_t here() {
    // Skipping first matters: the cursor may still stand at the end of the previous value's line,
    // and an error would then name that line.
    text_.skipWhitespace();
    return line0_ + text_.line();
  }
  bool failAt(ReadStatus status, std::size_t at, const std::string &text) {
    return read_.failAtLine(status, at, text);
  }
  std::size_t bytesLeft() const {
    return static_cast<std::size_t>(read_.data + read_.size - text_.position());
  }
  std::size_t leastBytes(const Element &e) const {
    // A list counts as one value, its length, because it may be empty. Three scalars need at least
    // 6 bytes, as in "1 2 3" and a newline.
    return 2 * e.properties.size(); // a digit and a separator each
  }
  Got floating(Type, double &value) {
    return convert(text_.number(value, true));
  }
  Got integer(Type, std::int64_t &value) {
    return convert(text_.integer(value, true));
  }
  // The value is parsed although it is dropped, so malformed text in an ignored property still
  // fails the read.
  Got skip(Type t) {
    double ignored;
    return readReal(*this, t, ignored);
  }
  /// Past `count` instances of e, which has scalars only.
  Got skipRecords(std::uint64_t count, const Element &e) {
    // Text has no fixed record size, so each value has to be parsed to find where the next one
    // starts.
    for (std::uint64_t i = 0; i < count; ++i)
      for (const Property &p : e.properties) {
        const Got got = skip(p.type);
        if (got != Got::Ok)
          return got;
      }
    return Got::Ok;
  }

private:
  Got convert(TextCursor::Number n) {
    switch (n) {
    case TextCursor::Number::Ok:
      return Got::Ok;
    case TextCursor::Number::Missing:
      // A missing number means a truncated file only if the cursor is at the end; anything else in
      // its place is malformed text.
      return text_.atEnd() ? Got::End : Got::Malformed;
    case TextCursor::Number::OutOfRange:
      return Got::OutOfRange;
    default:
      return Got::Malformed;
    }
  }
  Reader &read_;
  TextCursor text_;
  std::size_t line0_ = 0;
};

// Keeps p_ between the start of the data and end_: both load() and skipRecords() compare with the
// bytes left before they move it. Positions are offsets from the start of the file, header
// included.
class BinaryValues {
public:
  BinaryValues(Reader &read, const char *begin, bool bigEndian)
      : read_(read), p_(begin), end_(read.data + read.size),
        bigEndian_(bigEndian) {}
  std::size_t here() const { return static_cast<std::size_t>(p_ - read_.data); }
  bool failAt(ReadStatus status, std::size_t at, const std::string &text) {
    return read_.failAtByte(status, at, text);
  }
  std::size_t bytesLeft() const { return static_cast<std::size_t>(end_ - p_); }
  std::size_t leastBytes(const Element &e) const {
    std::size_t bytes = 0;
    // A list adds just its count field, the size it has when empty. Three Float32 and one list
    // counted by UInt8 give 13 bytes.
    for (const Property &p : e.properties)
      bytes += static_cast<std::size_t>(sizeOf(p.list ? p.countType : p.type));
    return bytes;
  }
  // For the two floating types only, which readReal() ensures; whatever is not Float32 is taken as
  // eight bytes. load() has already dealt with byte order, so copying the bits gives the value.
  Got floating(Type t, double &value) {
    std::uint64_t u;
    if (!load(t, u))
      return Got::End;
    if (t == Type::Float32) {
      const auto bits = static_cast<std::uint32_t>(u);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      value = f;
    } else {
      std::memcpy(&value, &u, sizeof value);
    }
    return Got::Ok;
  }
  Got integer(Type t, std::int64_t &value) {
    std::uint64_t u;
    if (!load(t, u))
      return Got::End;
    const int bits = 8 * sizeOf(t);
    const bool isSigned =
        t == Type::Int8 || t == Type::Int16 || t == Type::Int32;
    // Two's complement by hand: the Int8 byte 0xFF loads as 255, has the sign bit 128 set and
    // becomes 255 - 256 = -1, while 0x7F stays 127. With at most 32 bits, sign << 1 fits easily.
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    value = isSigned && (u & sign) != 0
                ? static_cast<std::int64_t>(u) -
                      static_cast<std::int64_t>(sign << 1)
                : static_cast<std::int64_t>(u);
    return Got::Ok;
  }
  Got skip(Type t) {
    std::uint64_t ignored;
    return load(t, ignored) ? Got::Ok : Got::End;
  }
  Got skipRecords(std::uint64_t count, const Element &e) {
    // Scalars only: the records have one size (checked against the bytes).
    const std::uint64_t bytes = count * leastBytes(e);
    // PlyData::read() has bounded the count, so the product cannot overflow, but its bound allows
    // one byte extra for text. One 12-byte record with 11 bytes left passes there (12 / 12 = 1)
    // and is stopped here.
    if (bytes > bytesLeft())
      return Got::End;
    p_ += bytes;
    return Got::Ok;
  }

private:
  bool load(Type t, std::uint64_t &u) {
    const int n = sizeOf(t);
    // Compares the distance to the end, so no pointer past the buffer is formed. A failed load
    // leaves p_ and u unchanged.
    if (end_ - p_ < n)
      return false;
    u = loadUnsigned(p_, n, bigEndian_);
    p_ += n;
    return true;
  }
  Reader &read_;
  const char *p_;
  const char *end_;
  bool bigEndian_;
};

struct Header {
  MeshEncoding encoding = MeshEncoding::Ascii;
  std::vector<Element> elements;
  const char *data = nullptr; // the first byte after end_header's line
  std::size_t dataLine = 0;
};

bool typeNamed(std::string_view word, Type &type) {
  for (const TypeName &t : kTypeNames)
    if (word == t.name) {
      type = t.type;
      return true;
    }
  return false;
}

// Reads line by line up to end_header, collecting elements in file order. Each property line
// belongs to the latest element line, and whatever follows the words read on a line is dropped by
// nextLine().
bool readHeader(Reader &read, Header &h) {
  TextCursor text(read.data, read.data + read.size);
  text.nextLine(); // "ply", checked by the caller
  bool formatSeen = false;
  for (;;) {
    text.skipBlanks();
    if (text.atEnd())
      return read.failAtLine(ReadStatus::Truncated, text.line(),
                             "file ends inside the PLY header");
    // Taken before the words are read, so that bad() names the line on which the statement began.
    const std::size_t line = text.line();
    const std::string_view word = text.token();
    auto bad = [&](const std::string &message) {
      return read.failAtLine(ReadStatus::Malformed, line, message);
    };
    if (word == "end_header") {
      if (!formatSeen)
        return bad("no format line");
      text.nextLine();
      // Position and line are taken after nextLine(): binary data starts at the very next byte, so
      // neither blanks nor line ends may be skipped here.
      h.data = text.position();
      h.dataLine = text.line();
      return true;
    }
    if (word == "format") {
      text.skipBlanks();
      const std::string_view encoding = text.token();
      if (encoding == "ascii")
        h.encoding = MeshEncoding::Ascii;
      else if (encoding == "binary_little_endian")
        h.encoding = MeshEncoding::BinaryLittleEndian;
      else if (encoding == "binary_big_endian")
        h.encoding = MeshEncoding::BinaryBigEndian;
      else
        return bad("unknown format " + quoted(encoding));
      text.skipBlanks();
      if (text.token() != "1.0")
        return bad("PLY version other than 1.0");
      formatSeen = true;
    } else if (word == "element") {
      Element e;
      text.skipBlanks();
      e.name = text.token();
      e.line = line;
      std::int64_t count;
      const TextCursor::Number got = text.integer(count, false);
      if (e.name.empty() || got != TextCursor::Number::Ok || count < 0)
        return bad("expected \"element <name> <count>\"");
      e.count = static_cast<std::uint64_t>(count);
      h.elements.push_back(e);
    } else if (word == "property") {
      // Without an element, back() below would be called on an empty vector.
      if (h.elements.empty())
        return bad("a property before any element");
      Property p;
      text.skipBlanks();
      std::string_view type = text.token();
      // In "property list uchar int vertex_indices" the first type is that of the count, and the
      // word after it replaces "list" as the item type. A scalar's type word is used as it stands.
      if (type == "list") {
        p.list = true;
        text.skipBlanks();
        if (!typeNamed(text.token(), p.countType) || !isInteger(p.countType))
          return bad("a list count type must be an integer type");
        text.skipBlanks();
        type = text.token();
      }
      if (!typeNamed(type, p.type))
        return bad("unknown property type " + quoted(type));
      text.skipBlanks();
      p.name = text.token();
      if (p.name.empty())
        return bad("a property without a name");
      h.elements.back().properties.push_back(p);
    } else if (word != "comment" && word != "obj_info" && !word.empty()) {
      return bad("unknown header line " + quoted(word));
    }
    text.nextLine();
  }
}

// For OutOfRange and Malformed only; problem() handles End before it calls this.
const char *describe(Got got) {
  return got == Got::OutOfRange ? "a value out of range" : "a malformed value";
}

// The face element's list and the vertex element's coordinates, by
// property position; -1 where absent.
int propertyIndex(const Element &e, std::string_view name, bool list) {
  // The first match wins. The list flag must agree too, so a scalar called vertex_indices is not
  // mistaken for the list.
  for (std::size_t k = 0; k < e.properties.size(); ++k)
    if (e.properties[k].name == name && e.properties[k].list == list)
      return static_cast<int>(k);
  return -1;
}

// Takes the elements in header order from either value source, which share one set of member
// functions, so the walk is written once for text and binary. Elements without a use are still
// consumed, since the next one starts where they end.
template <class Values> class PlyData {
public:
  PlyData(Reader &read, Values &values) : read_(read), values_(values) {}

  bool read(const std::vector<Element> &elements) {
    // The first element of each name is used. A second "vertex" or "face" fails the address
    // comparisons below and is skipped like any other element.
    const Element *vertexElement = nullptr, *faceElement = nullptr;
    for (const Element &e : elements) {
      if (e.name == "vertex" && vertexElement == nullptr)
        vertexElement = &e;
      else if (e.name == "face" && faceElement == nullptr)
        faceElement = &e;
    }
    if (vertexElement == nullptr)
      return read_.failAtLine(ReadStatus::Malformed, 1, "no vertex element");
    if (faceElement == nullptr)
      return read_.failAtLine(ReadStatus::Malformed, 1, "no face element");
    for (const Element &e : elements) {
      // What the bytes left can hold, before anything is reserved.
      const std::size_t least = values_.leastBytes(e);
      // An element without properties has least == 0 and would divide by zero. The + 1 is for a
      // last text value without a separator: "1 2 3" has 5 bytes, and (5 + 1) / 6 allows its one
      // record.
      if (least > 0 && e.count > (values_.bytesLeft() + 1) / least)
        return values_.failAt(
            ReadStatus::Truncated, values_.here(),
            "element " + std::string(e.name) + " declares " +
                std::to_string(e.count) + " items, more than the " +
                std::to_string(values_.bytesLeft()) + " bytes left can hold");
      bool ok;
      if (&e == vertexElement)
        ok = vertices(e);
      else if (&e == faceElement)
        ok = faces(e);
      else
        ok = skipElement(e);
      if (!ok)
        return false;
    }
    // Faces may come before vertices in the file, so indices are compared with the vertex count
    // only now. Checking the largest covers them all; without faces it is still -1 and passes,
    // even with no vertices.
    if (largest_ >= read_.out.vertexCount())
      return values_.failAt(
          ReadStatus::InvalidIndex, largestAt_,
          "vertex index " + std::to_string(largest_) + " out of range (" +
              std::to_string(read_.out.vertexCount()) + " vertices)");
    return true;
  }

private:
  bool problem(Got got, std::size_t at, const Element &e, std::uint64_t i) {
    const std::string where = std::string(e.name) + " " + std::to_string(i) +
                              " of " + std::to_string(e.count);
    if (got == Got::End)
      return values_.failAt(ReadStatus::Truncated, at,
                            "file ends inside " + where);
    return values_.failAt(got == Got::OutOfRange ? ReadStatus::NonFinite
                                                 : ReadStatus::Malformed,
                          at, std::string(describe(got)) + " in " + where);
  }

  // A negative length is malformed rather than empty. The loop stops at the first failure, and the
  // caller reports it at the position where the list began.
  Got skipList(const Property &p) {
    std::int64_t n;
    Got got = values_.integer(p.countType, n);
    if (got == Got::Ok && n < 0)
      got = Got::Malformed;
    for (std::int64_t k = 0; got == Got::Ok && k < n; ++k)
      got = values_.skip(p.type);
    return got;
  }

  bool skipElement(const Element &e) {
    if (e.properties.empty())
      return true; // nothing to read, however many
    bool scalars = true;
    for (const Property &p : e.properties)
      scalars = scalars && !p.list;
    // Without lists the whole element can be passed in one call, which in binary is a single jump.
    // That call does not tell which record failed, so the error names record 0.
    if (scalars) {
      const std::size_t at = values_.here();
      const Got got = values_.skipRecords(e.count, e);
      return got == Got::Ok || problem(got, at, e, 0);
    }
    for (std::uint64_t i = 0; i < e.count; ++i)
      for (const Property &p : e.properties) {
        const std::size_t at = values_.here();
        const Got got = p.list ? skipList(p) : values_.skip(p.type);
        if (got != Got::Ok)
          return problem(got, at, e, i);
      }
    return true;
  }

  bool vertices(const Element &e) {
    // Positions of x, y and z among the properties, which may come in any order: for "z x y" axis
    // is {1, 2, 0}, and property 0 is stored in c[2].
    const int axis[3] = {propertyIndex(e, "x", false),
                         propertyIndex(e, "y", false),
                         propertyIndex(e, "z", false)};
    for (int k = 0; k < 3; ++k)
      if (axis[k] < 0)
        return read_.failAtLine(ReadStatus::Malformed, e.line,
                                std::string("vertex element without ") +
                                    "xyz"[k] + " property");
    // Checked before the reserve, so an oversized count costs no memory.
    if (e.count > static_cast<std::uint64_t>(kMaxVertices))
      return read_.failAtLine(ReadStatus::TooLarge, e.line,
                              std::to_string(e.count) +
                                  " vertices, more than " +
                                  std::to_string(kMaxVertices));
    read_.out.vertices.reserve(3 * static_cast<std::size_t>(e.count));
    for (std::uint64_t i = 0; i < e.count; ++i) {
      double c[3] = {0, 0, 0};
      for (std::size_t k = 0; k < e.properties.size(); ++k) {
        const Property &p = e.properties[k];
        // Taken before the value is read, so that an error points at its start.
        const std::size_t at = values_.here();
        double value = 0;
        const Got got = p.list ? skipList(p) : readReal(values_, p.type, value);
        if (got != Got::Ok)
          return problem(got, at, e, i);
        // Only coordinates must be finite; a binary NaN in an ignored property passes. A list
        // never matches an axis, as these were looked up as scalars, so its placeholder 0 is not
        // stored.
        for (int a = 0; a < 3; ++a)
          if (axis[a] == static_cast<int>(k)) {
            if (!std::isfinite(value))
              return values_.failAt(ReadStatus::NonFinite, at,
                                    "coordinate is not finite");
            c[a] = value;
          }
      }
      if (!read_.addVertex(c))
        return false;
    }
    return true;
  }

  bool faces(const Element &e) {
    int list = propertyIndex(e, "vertex_indices", true);
    // vertex_index is tried only when vertex_indices is absent; if both exist, it is skipped like
    // any other property.
    if (list < 0)
      list = propertyIndex(e, "vertex_index", true);
    if (list < 0)
      return read_.failAtLine(ReadStatus::Malformed, e.line,
                              "face element without a vertex_indices list");
    const Property &indices = e.properties[static_cast<std::size_t>(list)];
    if (!isInteger(indices.type))
      return read_.failAtLine(ReadStatus::Malformed, e.line,
                              "vertex indices must be of an integer type");
    reserveFor(read_.out.faces, 3 * e.count, values_.bytesLeft(),
               static_cast<std::size_t>(sizeOf(indices.type)));
    for (std::uint64_t i = 0; i < e.count; ++i)
      for (std::size_t k = 0; k < e.properties.size(); ++k) {
        const Property &p = e.properties[k];
        const std::size_t at = values_.here();
        // Other properties have to be consumed in their place, before or after the list, or the
        // next value would be read from the wrong position.
        if (static_cast<int>(k) != list) {
          const Got got = p.list ? skipList(p) : values_.skip(p.type);
          if (got != Got::Ok)
            return problem(got, at, e, i);
        } else if (!polygon(p, e, i)) {
          return false;
        }
      }
    // Counts the file's polygons, reached only when all of them have been read.
    read_.out.fileFaces = static_cast<std::int64_t>(e.count);
    return true;
  }

  bool polygon(const Property &p, const Element &e, std::uint64_t i) {
    std::size_t at = values_.here();
    std::int64_t n;
    Got got = values_.integer(p.countType, n);
    if (got != Got::Ok)
      return problem(got, at, e, i);
    if (n < 3)
      return values_.failAt(ReadStatus::InvalidFace, at,
                            "a face of " + std::to_string(n) + " vertices");
    Fan fan(read_);
    for (std::int64_t k = 0; k < n; ++k) {
      // Moved on to each index, so that a bad one is reported at its own position and not at the
      // start of the face.
      at = values_.here();
      std::int64_t index;
      got = values_.integer(p.type, index);
      if (got != Got::Ok)
        return problem(got, at, e, i);
      // Only the fixed limit can be tested here, as the vertices may still be to come; it also
      // precedes the narrowing to 32 bits. read() makes the test against the real count.
      if (index < 0 || index >= kMaxVertices)
        return values_.failAt(ReadStatus::InvalidIndex, at,
                              "vertex index " + std::to_string(index) +
                                  " out of range");
      // The strict comparison keeps the first place where the largest index occurs, and the final
      // error points there.
      if (index > largest_) {
        largest_ = index;
        largestAt_ = at;
      }
      if (!fan.add(static_cast<std::int32_t>(index)))
        return false;
    }
    return true;
  }

  Reader &read_;
  Values &values_;
  std::int64_t largest_ = -1;
  std::size_t largestAt_ = 0;
};

} // namespace

bool readPly(Reader &read) {
  // The size test comes first because the others read four bytes. The fourth must end the line, so
  // a first word such as "plyx" is refused.
  if (read.size < 4 || std::memcmp(read.data, "ply", 3) != 0 ||
      (read.data[3] != '\n' && read.data[3] != '\r'))
    return read.failAtLine(ReadStatus::Malformed, 1,
                           "expected \"ply\" on the first line");
  Header h;
  if (!readHeader(read, h))
    return false;
  read.out.encoding = h.encoding;
  // The header is text in every encoding; only from h.data on does the format decide how values
  // are read. Text positions are lines, so that source also needs the line on which the data
  // starts.
  if (h.encoding == MeshEncoding::Ascii) {
    AsciiValues values(read, h.data);
    values.startAtLine(h.dataLine);
    return PlyData<AsciiValues>(read, values).read(h.elements);
  }
  BinaryValues values(read, h.data,
                      h.encoding == MeshEncoding::BinaryBigEndian);
  return PlyData<BinaryValues>(read, values).read(h.elements);
}

} // namespace solidprops::mesh_files::detail
