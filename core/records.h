// The views and records that every operation of the core takes and
// returns, and the limits on their counts. Standard library only.
#ifndef SOLIDPROPS_CORE_RECORDS_H
#define SOLIDPROPS_CORE_RECORDS_H

#include <cstddef>
#include <cstdint>

namespace solidprops {

/// A read-only view of a column-major matrix of doubles: element (r, c),
/// counted from 0, lies at data[r + c * rows]. The view owns nothing. Every
/// input is one, so the core cannot write to an input.
struct ConstColumnMatrix {
  std::int32_t rows;
  std::int32_t cols;
  const double *data;
};

/// A writable view of a column-major matrix of doubles, laid out as
/// ConstColumnMatrix: every result is one. It converts to a read-only view.
struct ColumnMatrix {
  std::int32_t rows;
  std::int32_t cols;
  double *data;

  operator ConstColumnMatrix() const { return {rows, cols, data}; }
};

/// A read-only view of a list of `rows` points (x, y, z): coordinate c of
/// point v, counted from 0, lies at data[v * rowStep + c * columnStep]. A
/// column-major rows x 3 matrix (MATLAB, Octave, Fortran-ordered NumPy) has
/// steps 1 and rows, and converts to one; a row-major list (C-ordered NumPy,
/// an array of points) has steps 3 and 1 (rowMajorVertices). The view owns
/// nothing.
struct ConstVertexList {
  std::int32_t rows;
  const double *data;
  std::ptrdiff_t rowStep, columnStep;

  ConstVertexList(std::int32_t count, const double *points,
                  std::ptrdiff_t pointStep, std::ptrdiff_t coordinateStep)
      : rows(count), data(points), rowStep(pointStep),
        columnStep(coordinateStep) {}
  ConstVertexList(const ConstColumnMatrix &X)
      : ConstVertexList(X.rows, X.data, 1, X.rows) {}
  ConstVertexList(const ColumnMatrix &X)
      : ConstVertexList(X.rows, X.data, 1, X.rows) {}
};

/// The row-major list of `count` points, x, y, z of each in turn.
inline ConstVertexList rowMajorVertices(std::int32_t count,
                                        const double *points) {
  return {count, points, 3, 1};
}

/// How a face list numbers the vertices it names.
enum class FaceNumbering : std::int8_t {
  /// Whole numbers from 1 to nv stored as doubles (MATLAB, Octave).
  oneBasedDouble,
  /// Row indices from 0 to nv - 1 (NumPy, C).
  zeroBasedInt32,
  zeroBasedInt64,
};

/// A read-only view of a list of `rows` faces: the vertex of corner k
/// (0, 1, 2) of face i lies at element i * rowStep + k * cornerStep of data,
/// whose element type the numbering gives. The view owns nothing.
struct ConstFaceList {
  std::int32_t rows;
  FaceNumbering numbering;
  const void *data;
  std::ptrdiff_t rowStep, cornerStep;
};

/// The extension's face list: N x 3 column-major, 1-based doubles. Every
/// path reads this form column by column; other steps are not supported for
/// doubles.
inline ConstFaceList columnMajorFaces(const ConstColumnMatrix &F) {
  return {F.rows, FaceNumbering::oneBasedDouble, F.data, 1, F.rows};
}

/// `count` faces of three 0-based indices each, one face after the other
/// (a C-ordered NumPy array); other layouts set the steps themselves.
inline ConstFaceList rowMajorFaces(std::int32_t count,
                                   const std::int32_t *faces) {
  return {count, FaceNumbering::zeroBasedInt32, faces, 3, 1};
}
inline ConstFaceList rowMajorFaces(std::int32_t count,
                                   const std::int64_t *faces) {
  return {count, FaceNumbering::zeroBasedInt64, faces, 3, 1};
}

/// The ten raw volume moments: integrals over the solid of 1, x, y, z, x^2,
/// y^2, z^2, xy, yz, xz, about the coordinate origin. Vol is signed: positive
/// when the triangle normals point out of the solid.
struct RawMoments {
  double Vol, Mx, My, Mz, Mxx, Myy, Mzz, Mxy, Myz, Mxz;
};

/// The ten mass properties, in the row order of every result: volume,
/// centroid, moments of inertia about the centroid and the off-diagonal
/// entries of the central inertia tensor (products of inertia with their sign
/// changed), so that the tensor reads (Ixx Ixy Ixz; Ixy Iyy Iyz; Ixz Iyz Izz).
struct MassProperties {
  double Vol, cx, cy, cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz;
};

/// Number of quantities in RawMoments and MassProperties, and the row count of
/// every result.
constexpr std::int32_t kQuantityCount = 10;

/// Largest supported vertex count: 30 * V, the element count of grads, must
/// fit a signed 32-bit integer.
constexpr std::int64_t kMaxVertexCount = 71582788;

/// Largest supported triangle count: a signed 32-bit row count.
constexpr std::int64_t kMaxTriangleCount = 2147483647;

// What the input checks report.

/// Where a vertex number is not a whole number from 1 to V.
struct InvalidVertexNumber {
  bool found;          ///< false when every number is valid
  std::int32_t row;    ///< 0-based row of T
  std::int32_t corner; ///< 0-based column of T (corner 1, 2 or 3 is 0, 1, 2)
  double value;        ///< the offending number as stored
};

/// The rows of a vertex list that hold an infinity or a NaN.
struct NonFiniteVertices {
  std::int32_t count;   ///< how many rows; 0 when every vertex is finite
  std::int32_t rows[5]; ///< the first min(count, 5) of them, 0-based
};

} // namespace solidprops

#endif // SOLIDPROPS_CORE_RECORDS_H
