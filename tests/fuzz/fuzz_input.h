// The byte formats of the fuzz targets: how a fuzzer's input becomes counts,
// coordinates and vertex numbers, and the matching encoder that writes the
// seed corpus. Decoding never fails: a short input reads as if it repeated
// from its start, so every byte string is some call.
//
// Coordinates are drawn so that the fuzzer reaches the values that matter
// with a single byte: signed zeros, NaN, infinities, subnormals, the largest
// doubles, and both sides of the magnitudes 2^-140 and 2^150 at which the
// vector path leaves its exact FMA division.
#ifndef SOLIDPROPS_TESTS_FUZZ_FUZZ_INPUT_H
#define SOLIDPROPS_TESTS_FUZZ_FUZZ_INPUT_H

#include "tests/support/bits.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace solidprops::fuzz {

using support::bitsOf;
using support::fromBits;
using support::kUnwrittenBits;
using support::sameValue;

// ---------------------------------------------------------------------------
// Coordinates. One tag byte:
//   0..31     kSpecialValues[tag]
//   32..159   (tag - 96) / 2: the integers and halves from -32 to 31.5
//   160..191  m * 2^(2e), m and e the next two bytes as signed 8-bit
//             integers: short significands from 2^-256 to 2^254
//   192..223  a full significand at 2^(4e): e the next byte as a signed
//             8-bit integer, the significand's top 48 bits the six bytes
//             after it and its low 4 bits those of the tag; bit 4 of the
//             tag is the sign. Magnitudes from 2^-512 to 2^509, where
//             products round and quotients may be subnormal
//   224..255  the next eight bytes as the double's bits, little-endian

constexpr int kSpecialCount = 32;
constexpr int kGridFirst = 32;
constexpr int kScaledFirst = 160;
constexpr int kFullFirst = 192;
constexpr int kRawFirst = 224;

inline const double *specialValues() {
  static const double values[kSpecialCount] = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      2.0,
      0.5,
      3.0,
      1.0 / 3.0,
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::min(),
      -std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      std::nextafter(std::numeric_limits<double>::min(), 0.0),
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      1e308,
      -1e308,
      1e-308,
      0x1p-140,
      std::nextafter(0x1p-140, 0.0),
      0x1p150,
      std::nextafter(0x1p150, HUGE_VAL),
      -0x1p150,
      1e154,
      1e-160,
      1e100,
      1300.0,
      1.0 + 0x1p-52,
  };
  return values;
}

// ---------------------------------------------------------------------------
// Vertex numbers. One tag byte; with V rows of D:
//   tag below kInvalidFirst, or invalid numbers not allowed:
//             1 + tag mod V (1 when V = 0)
//   kInvalidFirst and up, invalid numbers allowed:
//             kInvalidNumbers[tag - kInvalidFirst] for V
constexpr int kInvalidFirst = 240;
constexpr int kInvalidCount = 16;

inline double invalidVertexNumber(int which, std::int32_t V) {
  const double last = static_cast<double>(V);
  switch (which) {
  case 0:
    return 0.0;
  case 1:
    return last + 1.0;
  case 2:
    return 2.5;
  case 3:
    return std::numeric_limits<double>::quiet_NaN();
  case 4:
    return -0.0;
  case 5:
    return std::numeric_limits<double>::infinity();
  case 6:
    return -std::numeric_limits<double>::infinity();
  case 7:
    return 1e300;
  case 8:
    return 4294967297.0; // 2^32 + 1: its low 32 bits name vertex 1
  case 9:
    return 0.1;
  case 10:
    return last + 0.5;
  case 11:
    return -1.0;
  case 12:
    return std::nextafter(last, HUGE_VAL);
  case 13:
    return std::nextafter(1.0, 0.0);
  case 14:
    return 2147483648.0; // 2^31: (t - 1) * 3 leaves the 32-bit range
  default:
    return -2147483647.0;
  }
}

// ---------------------------------------------------------------------------
// Gateway calls. The counts byte: argument count kArgumentCounts[b & 15],
// result count kResultCounts[(b >> 4) & 7]; mostly the five and at most
// three that the call is defined for. Each argument's descriptor byte: kind
// (low nibble) 0..12 real full double, 13 complex, 14 sparse, 15 another
// class (the next byte picks one of eight); shape (high nibble) 0..10 the
// expected one, 11 columns from a count tag, 12 rows from a count tag, 13
// both, 14 one row more, 15 the next byte picks 0 x 0, 2 columns, 4 columns
// or 0 rows.
constexpr int kArgumentCounts[16] = {5, 5, 5, 5, 5, 5, 5, 5,
                                     5, 5, 5, 0, 1, 4, 6, 7};
constexpr int kResultCounts[8] = {3, 3, 3, 2, 1, 0, 4, 5};

enum class ArgKind {
  realDouble = 0,
  complexDouble = 13,
  sparseDouble = 14,
  otherClass = 15
};
enum class ArgShape {
  expected = 0,
  colsTag = 11,
  rowsTag = 12,
  bothTags = 13,
  oneRowMore = 14,
  picked = 15
};

/// The counts byte for an argument and a result count that the tables hold.
inline int countsByte(int nrhs, int nlhs) {
  int low = 0, high = 0;
  for (int k = 15; k >= 0; --k)
    if (kArgumentCounts[k] == nrhs)
      low = k;
  for (int k = 7; k >= 0; --k)
    if (kResultCounts[k] == nlhs)
      high = k;
  return low | (high << 4);
}

// solidpropsMeshMex calls. The counts byte: argument count
// kMeshArgumentCounts[b & 15] (4 the mesh form, 5 with checkClosure, 6 with
// summation too, 2 and 3 the closure check), result count kResultCounts[(b >>
// 4) & 7], or for the closure check kClosureResultCounts[(b >> 4) & 7]. The
// flags byte: kMeshInvalidFaces allows invalid face numbers, kMeshNoDirections
// makes D = [], the two kMeshOriginShift bits give O = [] (0 and 3), 1 x 3 (1)
// or 3 x 1 (2); kMeshRawCount reads nv of the closure check as a coordinate
// instead of the nv tag's count, kMeshRawQuick quick or checkClosure as a
// coordinate instead of 0 or 1, and so summation. Then the nv and N tags, one
// descriptor per argument as above, and the values of every argument that
// holds data, in argument order.
constexpr int kMeshArgumentCounts[16] = {4, 4, 4, 4, 4, 4, 4, 5,
                                         5, 2, 2, 3, 3, 0, 1, 6};
constexpr int kClosureResultCounts[8] = {1, 1, 0, 1, 0, 1, 2, 3};
constexpr int kMeshInvalidFaces = 1;
constexpr int kMeshNoDirections = 2;
constexpr int kMeshOriginShift = 2;
constexpr int kMeshRawCount = 16;
constexpr int kMeshRawQuick = 32;

/// The counts byte of a solidpropsMeshMex call.
inline int meshCountsByte(int nrhs, int nlhs) {
  const bool closure = nrhs == 2 || nrhs == 3;
  int low = 0, high = 0;
  for (int k = 15; k >= 0; --k)
    if (kMeshArgumentCounts[k] == nrhs)
      low = k;
  for (int k = 7; k >= 0; --k)
    if ((closure ? kClosureResultCounts[k] : kResultCounts[k]) == nlhs)
      high = k;
  return low | (high << 4);
}

/// Reads a fuzzer's bytes front to back; past the end it starts over, and an
/// empty input reads as zeros.
class ByteReader {
public:
  ByteReader(const std::uint8_t *data, std::size_t size)
      : data_(data), size_(size) {}

  std::uint8_t byte() {
    if (size_ == 0)
      return 0;
    const std::uint8_t b = data_[pos_ % size_];
    ++pos_;
    return b;
  }

  std::int8_t signedByte() {
    const std::uint8_t b = byte();
    return static_cast<std::int8_t>(b < 128 ? b : b - 256);
  }

  std::uint64_t word64() {
    std::uint64_t w = 0;
    for (int k = 0; k < 8; ++k)
      w |= std::uint64_t{byte()} << (8 * k);
    return w;
  }

  /// Whether every byte has been read at least once.
  bool exhausted() const { return pos_ >= size_; }

  double coordinate() {
    const int tag = byte();
    double value;
    if (tag < kGridFirst)
      value = specialValues()[tag];
    else if (tag < kScaledFirst)
      value = (tag - 96) / 2.0;
    else if (tag < kFullFirst) {
      const int m = signedByte();
      const int e = signedByte();
      value = std::ldexp(static_cast<double>(m), 2 * e);
    } else if (tag < kRawFirst) {
      const int e = signedByte();
      std::uint64_t fraction = 0;
      for (int k = 0; k < 6; ++k)
        fraction = (fraction << 8) | byte();
      fraction = (fraction << 4) | static_cast<std::uint64_t>(tag & 15);
      value = std::ldexp(1.0 + static_cast<double>(fraction) * 0x1p-52, 4 * e);
      if ((tag & 16) != 0)
        value = -value;
    } else
      value = fromBits(word64());
    if (bitsOf(value) == kUnwrittenBits)
      value = std::numeric_limits<double>::quiet_NaN();
    return value;
  }

  double vertexNumber(std::int32_t V, bool allowInvalid) {
    const int tag = byte();
    if (allowInvalid && tag >= kInvalidFirst)
      return invalidVertexNumber(tag - kInvalidFirst, V);
    if (V <= 0)
      return 1.0;
    return 1.0 + tag % V;
  }

private:
  const std::uint8_t *data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

/// Writes bytes that ByteReader reads back as the given values.
class ByteWriter {
public:
  void byte(int b) { bytes_.push_back(static_cast<std::uint8_t>(b)); }

  void word64(std::uint64_t w) {
    for (int k = 0; k < 8; ++k)
      byte(static_cast<int>((w >> (8 * k)) & 0xFF));
  }

  /// The shortest tag that reads back as exactly this value.
  void coordinate(double value) {
    for (int k = 0; k < kSpecialCount; ++k)
      if (bitsOf(specialValues()[k]) == bitsOf(value)) {
        byte(k);
        return;
      }
    const double twice = 2.0 * value;
    if (twice >= -64.0 && twice <= 63.0 && twice == std::floor(twice) &&
        bitsOf(value) != bitsOf(-0.0)) {
      byte(96 + static_cast<int>(twice));
      return;
    }
    byte(kRawFirst);
    word64(bitsOf(value));
  }

  /// A valid number v of 1 to V, as its tag.
  void vertexNumber(int v) { byte(v - 1); }

  /// The invalid number kInvalidNumbers[which].
  void invalidVertexNumber(int which) { byte(kInvalidFirst + which); }

  const std::vector<std::uint8_t> &bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

} // namespace solidprops::fuzz

#endif // SOLIDPROPS_TESTS_FUZZ_FUZZ_INPUT_H
