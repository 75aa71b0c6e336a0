#include "core/mass_properties.h"
#include "core/kernel_paths.h"

#include <cstddef>

namespace solidprops {

void massPropertiesFromRaw(const RawMoments &raw, const ColumnMatrix &props) {
  const double Vol = raw.Vol;
  const double cx = raw.Mx / Vol;
  const double cy = raw.My / Vol;
  const double cz = raw.Mz / Vol;
  // Parallel-axis relations about the centroid: for instance the integral of
  // (y - cy)^2 + (z - cz)^2 is Myy + Mzz - (cy^2 + cz^2) Vol.
  const double Ixx = (raw.Myy + raw.Mzz) - ((cy * cy + cz * cz) * Vol);
  const double Iyy = (raw.Mxx + raw.Mzz) - ((cx * cx + cz * cz) * Vol);
  const double Izz = (raw.Mxx + raw.Myy) - ((cx * cx + cy * cy) * Vol);
  // The tensor's off-diagonal entries are the products of inertia negated;
  // negating last makes an exactly zero difference -0.
  const double Ixy = -(raw.Mxy - ((cx * Vol) * cy));
  const double Iyz = -(raw.Myz - ((cy * Vol) * cz));
  const double Ixz = -(raw.Mxz - ((cz * Vol) * cx));

  double *out = props.data;
  out[0] = Vol;
  out[1] = cx;
  out[2] = cy;
  out[3] = cz;
  out[4] = Ixx;
  out[5] = Iyy;
  out[6] = Izz;
  out[7] = Ixy;
  out[8] = Iyz;
  out[9] = Ixz;
}

namespace {

void clear(const ColumnMatrix &m) {
  const std::ptrdiff_t count = std::ptrdiff_t{m.rows} * m.cols;
  for (std::ptrdiff_t j = 0; j < count; ++j)
    m.data[j] = 0.0;
}

} // namespace

// The straightforward evaluation, kept as the reference that every faster
// path must match bit for bit.
void computeMassPropertiesReference(
    const ColumnMatrix &P1, const ColumnMatrix &P2, const ColumnMatrix &P3,
    const ColumnMatrix &T, const ColumnMatrix &D, const ColumnMatrix &props,
    const ColumnMatrix &grads, const ColumnMatrix &dirDerivs) {
  // Phase 0: nothing relies on the caller's buffers being zero.
  clear(props);
  clear(grads);
  clear(dirDerivs);
  RawMoments raw = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

  // Phase 1: the triangle pass, in row order.
  detail::accumulateTrianglesReference(P1, P2, P3, T, raw, grads);

  // Phases 2 and 3 read the raw sums as the triangle pass left them.
  convertVertexGradients(raw, grads);
  projectVertexGradients(grads, D, dirDerivs);

  // Phase 4.
  massPropertiesFromRaw(raw, props);
}

namespace detail {

namespace {

// Row i of the three corner matrices, as the per-triangle operations take it.
void readCorners(const ColumnMatrix &P1, const ColumnMatrix &P2,
                 const ColumnMatrix &P3, std::ptrdiff_t i, double p1[3],
                 double p2[3], double p3[3]) {
  const std::ptrdiff_t N = P1.rows;
  for (std::ptrdiff_t c = 0; c < 3; ++c) {
    p1[c] = P1.data[i + c * N];
    p2[c] = P2.data[i + c * N];
    p3[c] = P3.data[i + c * N];
  }
}

} // namespace

void sumTrianglesReference(const ColumnMatrix &P1, const ColumnMatrix &P2,
                           const ColumnMatrix &P3, RawMoments &raw) {
  const std::ptrdiff_t N = P1.rows;
  for (std::ptrdiff_t i = 0; i < N; ++i) {
    double p1[3], p2[3], p3[3];
    readCorners(P1, P2, P3, i, p1, p2, p3);
    addTriangleMoments(p1, p2, p3, raw);
  }
}

void accumulateTrianglesReference(const ColumnMatrix &P1,
                                  const ColumnMatrix &P2,
                                  const ColumnMatrix &P3, const ColumnMatrix &T,
                                  RawMoments &raw, const ColumnMatrix &grads) {
  const std::ptrdiff_t N = P1.rows;
  for (std::ptrdiff_t i = 0; i < N; ++i) {
    double p1[3], p2[3], p3[3];
    readCorners(P1, P2, P3, i, p1, p2, p3);
    addTriangleMoments(p1, p2, p3, raw);
    scatterTriangleGradients(p1, p2, p3, T.data[i], T.data[i + N],
                             T.data[i + 2 * N], grads);
  }
}

} // namespace detail
} // namespace solidprops
