// Second derivatives of the ten mass properties of a mesh with respect to
// its vertex coordinates: Hessian-vector products along a direction field W
// for meshes of any size, and the dense Hessians for small ones. The
// requests, checks and reference point are those of the mesh operation
// (mesh_operation.h); the reference point is held constant, as for grads.
// The derivatives are exact: the formulas of grads differentiated once more
// along W (hessian_passes.h), not differences. Every evaluation path gives
// the same bits, with either summation, which applies to the sums'
// derivatives too. Nothing here allocates, throws, keeps state or starts a
// thread. docs/second_derivatives.md says more.
#ifndef SOLIDPROPS_CORE_HESSIAN_OPERATION_H
#define SOLIDPROPS_CORE_HESSIAN_OPERATION_H

#include "core/mesh_operation.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {

/// The results of a Hessian-vector request: hvp 10 x 3nv, row q = H_q w in
/// the column layout of grads (column 3v + c: coordinate c of vertex v,
/// 0-based), and curvatures 10 x 1, entry q = w^T H_q w. A result with null
/// data is not written. The curvatures are the second derivatives of props
/// along W, from the sums alone: equal to w . (hvp row q) to rounding, not
/// bit for bit, and the same bits with or without hvp.
struct MeshHessianResults {
  ColumnMatrix hvp, curvatures;
};

/// Bytes of scratch for planMeshMassProperties followed by
/// computeMeshHessianVectorProducts: the raw blocks of grads, 30 nv
/// doubles (grads' size), and for directions with no rows 3 nv zeros, or
/// the plan's, whichever is more.
std::size_t meshHessianScratchSize(const MeshRequest &request);

/// request.directions is W (nv x 3; with no rows, every direction is the
/// zero vector, as for dirDerivs), request.wanted is
/// WantedResults::all; the plan comes from planMeshMassProperties(request,
/// scratch) with the same scratch, and its fault is MeshFault::none. W is
/// not checked: a NaN or an infinity in a row of a vertex that a face uses
/// makes every curvature and every entry of hvp but the Vol row NaN (they
/// all depend on the sums' derivatives), and the Vol row NaN at the
/// vertices of that vertex's faces, as dirDerivs is NaN where D is; rows of
/// vertices that no face uses are not read.
void computeMeshHessianVectorProducts(const MeshPlan &plan,
                                      const MeshHessianResults &out,
                                      void *scratch);

/// The largest vertex count of the dense form: its result takes
/// 10 (3nv)^2 doubles, 10 (3nv)^2 8 bytes = 2.88 GB (2.7 GiB) at this
/// limit, and its time grows as nv times the triangle count (3nv products,
/// each a pass over the mesh): about 1.8 s for nv = 1000 and 7 s at the
/// limit for a closed mesh (N = 2 nv) on one core of the benchmark machine.
constexpr std::int32_t kMaxDenseHessianVertices = 2000;

/// Bytes of scratch for planMeshMassProperties followed by
/// computeMeshDenseHessians: the raw blocks, one hvp and one unit direction
/// field, 63 nv doubles, or the plan's, whichever is more.
std::size_t meshDenseHessianScratchSize(const MeshRequest &request);

/// The ten Hessians, out 3nv x 30nv column-major: Hessian q is the q-th
/// 3nv x 3nv block of columns. Column k of H_q is, bit for bit, row q of
/// hvp for W = the k-th unit vector. nv <= kMaxDenseHessianVertices; the
/// request's directions are not read.
void computeMeshDenseHessians(const MeshPlan &plan, const ColumnMatrix &out,
                              void *scratch);

} // namespace solidprops

#endif // SOLIDPROPS_CORE_HESSIAN_OPERATION_H
