// The screen of a face list that the mesh sums can run in the same pass as
// they read the corners: whether every vertex number is valid, the bounding
// box of the vertices used, and the sum of hasBalancedEdges. Every path
// calls the same addFace for each face; the sum, taken modulo 2^64, and the
// box's extremes do not depend on the order.
#ifndef SOLIDPROPS_CORE_FACE_SCREEN_H
#define SOLIDPROPS_CORE_FACE_SCREEN_H

#include <cstddef>
#include <cstdint>

namespace solidprops {
namespace detail {

// A non-linear code of a vertex number (multiply by an odd constant, then
// fold the high bits down: both steps are one-to-one, so distinct numbers
// get distinct codes).
inline std::uint64_t edgeCode(std::uint64_t t) {
  const std::uint64_t x = t * 0x9e3779b97f4a7c15u;
  return x ^ (x >> 29);
}

/// What face (a, b, c), by vertex numbers, adds to the sum over its
/// directed edges t -> u of A(t) A(u)^2 - A(t)^2 A(u), modulo 2^64, with
/// A = edgeCode: (A(a) - A(b)) (A(b) - A(c)) (A(c) - A(a)), by the identity
/// x y^2 - x^2 y + y z^2 - y^2 z + z x^2 - z^2 x = (x - y)(y - z)(z - x).
/// An edge used once each way cancels exactly, in any order, and a face
/// that names a vertex twice adds nothing. Otherwise the sum is a
/// polynomial in the codes whose monomials A(t) A(u)^2 differ for every
/// ordered pair of distinct numbers, so no numbering can make an unbalanced
/// set of edges cancel but by chance.
inline std::uint64_t edgeSumOfFace(std::uint64_t a, std::uint64_t b,
                                   std::uint64_t c) {
  const std::uint64_t Aa = edgeCode(a), Ab = edgeCode(b), Ac = edgeCode(c);
  return (Aa - Ab) * (Ab - Ac) * (Ac - Aa);
}

/// The running findings of a screened pass: the edge sum, the bounding box
/// of the vertices read, and whether a number was invalid. A face whose
/// numbers are not all valid is read as if it named row 0 three times, so
/// that the pass never reads outside the vertex list (its sums are then not
/// returned).
struct FaceScreen {
  bool sumEdges; ///< whether to form the edge sum at all
  std::uint64_t edgeSum;
  bool invalid;
  double lo[3], hi[3];

  /// The checked rows (0-based) of one face.
  void addFace(std::int32_t r1, std::int32_t r2, std::int32_t r3) {
    if (sumEdges)
      edgeSum += edgeSumOfFace(static_cast<std::uint64_t>(r1) + 1,
                               static_cast<std::uint64_t>(r2) + 1,
                               static_cast<std::uint64_t>(r3) + 1);
  }

  /// Widens the box to the point p; between -0 and +0 either may stay.
  void addPoint(const double p[3]) {
    for (int c = 0; c < 3; ++c) {
      lo[c] = p[c] < lo[c] ? p[c] : lo[c];
      hi[c] = p[c] > hi[c] ? p[c] : hi[c];
    }
  }
};

} // namespace detail
} // namespace solidprops

#endif // SOLIDPROPS_CORE_FACE_SCREEN_H
