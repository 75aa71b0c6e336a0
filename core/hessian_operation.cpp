// TEMPORARY STAND-IN, to be replaced by the exact implementation: central
// differences of grads, so that front ends can be built against the
// interface. It allocates, which the real operation will not.
#include "core/hessian_operation.h"

#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"

#include <cmath>
#include <vector>

namespace solidprops {
namespace {

std::vector<double> gradsAt(const MeshPlan &plan, const double *W, double s) {
  const MeshRequest &r = plan.request;
  const std::int32_t nv = r.vertices.rows;
  std::vector<double> X(3 * static_cast<std::size_t>(nv));
  for (std::int32_t v = 0; v < nv; ++v)
    for (int c = 0; c < 3; ++c) {
      const double x =
          r.vertices.data[v * r.vertices.rowStep + c * r.vertices.columnStep];
      X[3 * v + c] = x + s * W[3 * v + c];
    }
  MeshRequest q = r;
  q.vertices = rowMajorVertices(nv, X.data());
  q.directions = {0, 3, nullptr};
  q.hasOrigin = true;
  for (int c = 0; c < 3; ++c)
    q.origin[c] = plan.referencePoint[c];
  q.checkClosure = false;
  q.wanted = WantedResults::propsAndGradients;
  std::vector<unsigned char> scratch(meshScratchSize(q) + 8);
  const MeshPlan p = planMeshMassProperties(q, scratch.data());
  std::vector<double> props(10), grads(30 * static_cast<std::size_t>(nv));
  computeMeshMassProperties(
      p, {{10, 1, props.data()}, {10, 3 * nv, grads.data()}, {0, 0, nullptr}},
      scratch.data());
  return grads;
}

void differences(const MeshPlan &plan, const double *W, double *hvp,
                 double *curvatures) {
  const std::int32_t nv = plan.request.vertices.rows;
  const double h = 1e-5;
  const std::vector<double> a = gradsAt(plan, W, h), b = gradsAt(plan, W, -h);
  for (std::size_t k = 0; k < a.size(); ++k)
    hvp[k] = (a[k] - b[k]) / (2 * h);
  if (curvatures)
    for (int q = 0; q < 10; ++q) {
      double s = 0;
      for (std::int32_t j = 0; j < 3 * nv; ++j)
        s += hvp[q + 10 * j] * W[j];
      curvatures[q] = s;
    }
}

} // namespace

std::size_t meshHessianScratchSize(const MeshRequest &request) {
  return meshScratchSize(request);
}

std::size_t meshDenseHessianScratchSize(const MeshRequest &request) {
  return meshScratchSize(request);
}

void computeMeshHessianVectorProducts(const MeshPlan &plan,
                                      const MeshHessianResults &out, void *) {
  const MeshRequest &r = plan.request;
  const std::int32_t nv = r.vertices.rows;
  std::vector<double> W(3 * static_cast<std::size_t>(nv), 0.0);
  if (r.directions.rows == nv)
    for (std::int32_t v = 0; v < nv; ++v)
      for (int c = 0; c < 3; ++c)
        W[3 * v + c] = r.directions.data[v + c * nv];
  std::vector<double> hvp(30 * static_cast<std::size_t>(nv));
  double curv[10];
  differences(plan, W.data(), hvp.data(), curv);
  if (out.hvp.data)
    for (std::size_t k = 0; k < hvp.size(); ++k)
      out.hvp.data[k] = hvp[k];
  if (out.curvatures.data)
    for (int q = 0; q < 10; ++q)
      out.curvatures.data[q] = curv[q];
}

void computeMeshDenseHessians(const MeshPlan &plan, const ColumnMatrix &out,
                              void *) {
  const std::int32_t n = 3 * plan.request.vertices.rows;
  std::vector<double> W(n, 0.0), hvp(10 * static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) {
    W[k] = 1.0;
    differences(plan, W.data(), hvp.data(), nullptr);
    W[k] = 0.0;
    for (int q = 0; q < 10; ++q)
      for (std::int32_t j = 0; j < n; ++j)
        out.data[j + static_cast<std::size_t>(n) *
                         (k + static_cast<std::size_t>(n) * q)] =
            hvp[q + 10 * static_cast<std::size_t>(j)];
  }
}

} // namespace solidprops
