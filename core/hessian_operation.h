// Second derivatives of the ten mass properties of a mesh with respect to
// its vertex coordinates: Hessian-vector products along a direction field W
// for meshes of any size, and the dense Hessians for small ones. The
// requests, checks and reference point are those of the mesh operation
// (mesh_operation.h); the reference point is held constant, as for grads.
// Nothing here allocates, throws, keeps state or starts a thread.
#ifndef SOLIDPROPS_CORE_HESSIAN_OPERATION_H
#define SOLIDPROPS_CORE_HESSIAN_OPERATION_H

#include "core/mesh_operation.h"

#include <cstddef>
#include <cstdint>

namespace solidprops {

/// The results of a Hessian-vector request: hvp 10 x 3nv, row q = H_q w in
/// the column layout of grads (column 3v + c: coordinate c of vertex v,
/// 0-based), and curvatures 10 x 1, entry q = w^T H_q w. A result with null
/// data is not written.
struct MeshHessianResults {
  ColumnMatrix hvp, curvatures;
};

/// Bytes of scratch for planMeshMassProperties followed by
/// computeMeshHessianVectorProducts.
std::size_t meshHessianScratchSize(const MeshRequest &request);

/// request.directions is W (nv x 3, nv rows), request.wanted is
/// WantedResults::all; the plan comes from planMeshMassProperties(request,
/// scratch) with the same scratch, and its fault is MeshFault::none.
void computeMeshHessianVectorProducts(const MeshPlan &plan,
                                      const MeshHessianResults &out,
                                      void *scratch);

/// The largest vertex count of the dense form: its result takes
/// 10 (3nv)^2 doubles, 2.8 GiB at this limit.
constexpr std::int32_t kMaxDenseHessianVertices = 2000;

/// Bytes of scratch for planMeshMassProperties followed by
/// computeMeshDenseHessians.
std::size_t meshDenseHessianScratchSize(const MeshRequest &request);

/// The ten Hessians, out 3nv x 30nv column-major: Hessian q is the q-th
/// 3nv x 3nv block of columns. Column k of H_q is, bit for bit, row q of
/// hvp for W = the k-th unit vector. nv <= kMaxDenseHessianVertices; the
/// request's directions are not read.
void computeMeshDenseHessians(const MeshPlan &plan, const ColumnMatrix &out,
                              void *scratch);

} // namespace solidprops

#endif // SOLIDPROPS_CORE_HESSIAN_OPERATION_H
