// solidpropsHessianMex, the compiled half of solidpropsHessian, written once
// over a host (gateways.h): the mesh form's counts, classes and shapes
// (readMeshRequest) with W in the place of D, then one core operation of
// core/hessian_operation.h.
#ifndef SOLIDPROPS_HOST_HESSIAN_GATEWAY_H
#define SOLIDPROPS_HOST_HESSIAN_GATEWAY_H

#include "core/hessian_operation.h"
#include "host/gateways.h"

#include <cstdint>
#include <cstdio>

namespace solidprops::host {

/// hvp and curv.
constexpr int kHessianResultCount = 2;

/// solidpropsHessianMex's words.
inline const MeshForm &meshHessianForm() {
  static const char *const inputTypeMessages[kSummedMeshArgumentCount] = {
      "V must be a real, full double matrix.",
      "F must be a real, full double matrix.",
      "W must be a real, full double matrix.",
      "O must be a real, full double matrix.",
      "checkClosure must be a real, full double matrix.",
      "summation must be a real, full double matrix."};
  static const MeshForm form = {
      "Expected solidpropsHessianMex(V, F, W, O), solidpropsHessianMex(V, F, "
      "W, O, checkClosure) or solidpropsHessianMex(V, F, W, O, checkClosure, "
      "summation).",
      "Expected at most two outputs: "
      "[hvp, curv] = solidpropsHessianMex(V, F, W, O).",
      "Expected at most three outputs: [hvp, curv, report] = "
      "solidpropsHessianMex(V, F, W, O, checkClosure).",
      kHessianResultCount,
      inputTypeMessages,
      "W"};
  return form;
}

/// The message for a dense request on more vertices than
/// kMaxDenseHessianVertices: the limit and the memory the result would take.
inline void formatDenseHessianSizeMessage(std::int32_t nv, char *text,
                                          std::size_t size) {
  const auto gibibytes = [](double n) {
    return 10.0 * (3.0 * n) * (3.0 * n) * 8.0 / (1024.0 * 1024.0 * 1024.0);
  };
  std::snprintf(text, size,
                "V has %d rows; the dense Hessians (W = []) are given for at "
                "most %d vertices: they take 10 (3 nv)^2 doubles, %.2f GiB at "
                "%d and %.2f GiB here. Give directions W for Hessian-vector "
                "products.",
                static_cast<int>(nv),
                static_cast<int>(kMaxDenseHessianVertices),
                gibibytes(kMaxDenseHessianVertices),
                static_cast<int>(kMaxDenseHessianVertices), gibibytes(nv));
}

/// [hvp, curv] = solidpropsHessianMex(V, F, W, O): row q of hvp (10 x 3nv,
/// the columns of grads) is H_q w, curv(q) = w' H_q w, for the directions W
/// (nv x 3, w = W' flattened vertex by vertex). H = solidpropsHessianMex(V,
/// F, [], O): the ten Hessians, 3nv x 30nv, H_q the q-th block of 3nv
/// columns, for nv <= kMaxDenseHessianVertices. checkClosure and summation,
/// and the report after the results, as for solidpropsMeshMex.
template <class Host> void runSolidpropsHessian(Host &host) {
  const MeshCall call = readMeshRequest(host, meshHessianForm());
  MeshRequest request = call.request;
  request.wanted = WantedResults::all;
  const std::int32_t nv = request.vertices.rows;
  const bool dense = !call.directionsGiven;
  const int resultCount =
      call.reportSlot >= 0 ? call.reportSlot : host.resultCount();
  if (dense) {
    require(host, resultCount <= 1, "solidprops:denseOutputCount",
            "With W = [] there is one output: H = solidpropsHessianMex(V, F, "
            "[], O).");
    if (nv > kMaxDenseHessianVertices) {
      char message[kMessageSize];
      formatDenseHessianSizeMessage(nv, message, sizeof message);
      host.fail("solidprops:denseHessianSize", message);
    }
  }
  void *scratch = scratchOf(host,
                            dense ? meshDenseHessianScratchSize(request)
                                  : meshHessianScratchSize(request),
                            "Out of memory for the reference point of the "
                            "mesh.");
  const MeshPlan plan = planMeshMassProperties(request, scratch);
  if (plan.fault != MeshFault::none)
    failOnMesh(host, plan, nv);
  double report[kClosureReportLength];
  const int reportLength = findRequestedClosureReport(host, plan, report);

  if (dense) {
    host.createResult(0, 3 * nv, 30 * nv);
    computeMeshDenseHessians(plan, {3 * nv, 30 * nv, host.resultData(0)},
                             scratch);
  } else {
    const int stored = storedResultCount(resultCount);
    const std::int32_t cols[kHessianResultCount] = {3 * nv, 1};
    double *output[kHessianResultCount] = {nullptr, nullptr};
    for (int k = 0; k < stored; ++k)
      host.createResult(k, kQuantityCount, cols[k]);
    for (int k = 0; k < stored; ++k)
      output[k] = host.resultData(k);
    computeMeshHessianVectorProducts(
        plan,
        {{kQuantityCount, 3 * nv, output[0]}, {kQuantityCount, 1, output[1]}},
        scratch);
  }
  if (call.reportSlot >= 0)
    createReport(host, call.reportSlot, report, reportLength);
}

} // namespace solidprops::host

#endif // SOLIDPROPS_HOST_HESSIAN_GATEWAY_H
