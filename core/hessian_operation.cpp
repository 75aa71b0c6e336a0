// The second-order operation: the checks and the reference point are the
// plan's (mesh_operation.cpp); the passes are those of hessian_passes.h on
// the dispatched path.
#include "core/hessian_operation.h"
#include "core/pipeline.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace solidprops {
namespace {

std::size_t blockBytes(std::int32_t nv) {
  return 30 * static_cast<std::size_t>(nv) * sizeof(double);
}

std::size_t atLeast(std::size_t bytes, const MeshRequest &request) {
  // The plan's scratch is dead once it returns.
  const std::size_t plan = meshScratchSize(request);
  return plan > bytes ? plan : bytes;
}

void runHessian(const MeshPlan &plan, const ConstColumnMatrix &W,
                double *rawBlocks, const ColumnMatrix &hvp,
                double *curvatures) {
  const MeshRequest &request = plan.request;
  const double *O = plan.referencePoint;
  detail::dispatchedPasses().runHessian({request.vertices,
                                         request.faces,
                                         {O[0], O[1], O[2]},
                                         W,
                                         request.summation,
                                         rawBlocks,
                                         hvp,
                                         curvatures});
}

} // namespace

// Directions with no rows are zero vectors, as for dirDerivs: after the
// raw blocks, W's own size.
std::size_t meshHessianScratchSize(const MeshRequest &request) {
  const std::int32_t nv = request.vertices.rows;
  const std::size_t zeros =
      request.directions.rows == 0
          ? 3 * static_cast<std::size_t>(nv) * sizeof(double)
          : 0;
  return atLeast(blockBytes(nv) + zeros, request);
}

void computeMeshHessianVectorProducts(const MeshPlan &plan,
                                      const MeshHessianResults &out,
                                      void *scratch) {
  const std::int32_t nv = plan.request.vertices.rows;
  auto *rawBlocks = static_cast<double *>(scratch);
  ConstColumnMatrix W = plan.request.directions;
  if (W.rows == 0) {
    double *zeros = rawBlocks + 30 * static_cast<std::size_t>(nv);
    std::memset(zeros, 0, 3 * static_cast<std::size_t>(nv) * sizeof(double));
    W = {nv, 3, zeros};
  }
  runHessian(plan, W, rawBlocks, out.hvp, out.curvatures.data);
}

std::size_t meshDenseHessianScratchSize(const MeshRequest &request) {
  const std::int32_t nv = request.vertices.rows;
  // The raw blocks, one hvp and one unit direction field.
  return atLeast(2 * blockBytes(nv) +
                     3 * static_cast<std::size_t>(nv) * sizeof(double),
                 request);
}

void computeMeshDenseHessians(const MeshPlan &plan, const ColumnMatrix &out,
                              void *scratch) {
  const std::int32_t nv = plan.request.vertices.rows;
  const std::size_t n = 3 * static_cast<std::size_t>(nv);
  auto *rawBlocks = static_cast<double *>(scratch);
  double *hvp = rawBlocks + 10 * n;
  double *W = hvp + 10 * n;
  std::memset(W, 0, n * sizeof(double));
  // Column k of every Hessian is the product with the k-th unit vector, by
  // the very call that a caller would make for it: the same bits.
  for (std::size_t k = 0; k < n; ++k) {
    // Coordinate c of vertex v is W's element (v, c), column-major.
    const std::size_t at = k / 3 + (k % 3) * static_cast<std::size_t>(nv);
    W[at] = 1.0;
    runHessian(plan, {nv, 3, W}, rawBlocks,
               {10, static_cast<std::int32_t>(n), hvp}, nullptr);
    W[at] = 0.0;
    for (std::size_t q = 0; q < 10; ++q) {
      double *column = out.data + n * (k + n * q);
      for (std::size_t j = 0; j < n; ++j)
        column[j] = hvp[q + 10 * j];
    }
  }
}

} // namespace solidprops
