// The face sources that every path reads, each a small type over one
// numbering of ConstFaceList, and the one place that turns a ConstFaceList
// into the type of its numbering (withFaces). A new numbering is a type here
// and a case of withFaces; the paths, the pipeline and the checks are
// written over the types' common members:
//   rows()               the face count
//   isVertex(i, k, nv)   whether entry (i, k) names a vertex of nv
//   row(i, k)            the 0-based row of X it names, when it does
//   anyRow(i, k, nv)     that row when the entry names a vertex of nv, row 0
//                        otherwise: for reading ahead, whatever the entry
//   value(i, k)          the entry as a double, for the messages
#ifndef SOLIDPROPS_CORE_FACE_SOURCES_H
#define SOLIDPROPS_CORE_FACE_SOURCES_H

#include "core/records.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace solidprops {
namespace detail {

/// The definition of a stored vertex number: a whole number from 1 to nv.
/// Written so that NaN fails the range test. Every vector form of the test
/// (input_checks.cpp, the AVX2 path) gives its answers.
inline bool isVertexNumber(double t, std::int32_t nv) {
  return t >= 1.0 && t <= static_cast<double>(nv) && std::trunc(t) == t;
}

/// The definition of a vertex index: 0 to nv - 1.
inline bool isVertexIndex(std::int64_t t, std::int32_t nv) {
  return t >= 0 && t < nv;
}

/// The extension's faces: column-major 1-based doubles.
struct OneBasedDoubleFaces {
  const double *data;
  std::ptrdiff_t count;

  std::ptrdiff_t rows() const { return count; }
  double value(std::ptrdiff_t i, std::ptrdiff_t k) const {
    return data[i + k * count];
  }
  bool isVertex(std::ptrdiff_t i, std::ptrdiff_t k, std::int32_t nv) const {
    return isVertexNumber(value(i, k), nv);
  }
  std::int32_t row(std::ptrdiff_t i, std::ptrdiff_t k) const {
    return static_cast<std::int32_t>(value(i, k)) - 1;
  }
  std::int32_t anyRow(std::ptrdiff_t i, std::ptrdiff_t k,
                      std::int32_t nv) const {
    const double t = value(i, k);
    return t >= 1.0 && t <= static_cast<double>(nv)
               ? static_cast<std::int32_t>(t) - 1
               : 0;
  }
};

/// 0-based integer faces, at any steps.
template <class Int> struct ZeroBasedFaces {
  const Int *data;
  std::ptrdiff_t count, rowStep, cornerStep;

  std::ptrdiff_t rows() const { return count; }
  Int entry(std::ptrdiff_t i, std::ptrdiff_t k) const {
    return data[i * rowStep + k * cornerStep];
  }
  double value(std::ptrdiff_t i, std::ptrdiff_t k) const {
    return static_cast<double>(entry(i, k));
  }
  bool isVertex(std::ptrdiff_t i, std::ptrdiff_t k, std::int32_t nv) const {
    return isVertexIndex(entry(i, k), nv);
  }
  std::int32_t row(std::ptrdiff_t i, std::ptrdiff_t k) const {
    return static_cast<std::int32_t>(entry(i, k));
  }
  std::int32_t anyRow(std::ptrdiff_t i, std::ptrdiff_t k,
                      std::int32_t nv) const {
    const Int t = entry(i, k);
    return t >= 0 && t < nv ? static_cast<std::int32_t>(t) : 0;
  }
};

/// fn(faces) with faces of the type of F's numbering.
template <class Fn> decltype(auto) withFaces(const ConstFaceList &F, Fn &&fn) {
  switch (F.numbering) {
  case FaceNumbering::zeroBasedInt32:
    return fn(
        ZeroBasedFaces<std::int32_t>{static_cast<const std::int32_t *>(F.data),
                                     F.rows, F.rowStep, F.cornerStep});
  case FaceNumbering::zeroBasedInt64:
    return fn(
        ZeroBasedFaces<std::int64_t>{static_cast<const std::int64_t *>(F.data),
                                     F.rows, F.rowStep, F.cornerStep});
  case FaceNumbering::oneBasedDouble:
    break;
  }
  return fn(OneBasedDoubleFaces{static_cast<const double *>(F.data), F.rows});
}

} // namespace detail
} // namespace solidprops

#endif // SOLIDPROPS_CORE_FACE_SOURCES_H
