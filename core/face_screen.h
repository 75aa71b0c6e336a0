// The screen of a face list that the mesh sums can run in the same pass as
// they read the corners: whether every vertex number is valid, the bounding
// box of the vertices used, and the products of hasBalancedEdges
// (edge_balance.h). Every path calls the same addFace for each face; the
// verdict of the products and the box's extremes do not depend on the order.
#ifndef SOLIDPROPS_CORE_FACE_SCREEN_H
#define SOLIDPROPS_CORE_FACE_SCREEN_H

#include "core/edge_balance.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {
namespace detail {

/// The running findings of a screened pass: the edge products, the bounding box
/// of the vertices read, and whether a number was invalid. A face whose
/// numbers are not all valid is read as if it named row 0 three times, so
/// that the pass never reads outside the vertex list (its sums are then not
/// returned).
struct FaceScreen {
  bool testEdges; ///< whether to form the edge products at all
  EdgeBalance edges;
  bool invalid;
  double lo[3], hi[3];

  /// The checked rows (0-based) of one face.
  void addFace(std::int32_t r1, std::int32_t r2, std::int32_t r3) {
    if (testEdges)
      edges.addFace(static_cast<std::uint64_t>(r1),
                    static_cast<std::uint64_t>(r2),
                    static_cast<std::uint64_t>(r3));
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
