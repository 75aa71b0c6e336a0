// Fuzz target: solidpropsMeshMex's mexFunction through the stand-in host, in
// its forms, the mesh form (V, F, D, O[, checkClosure[, summation]]) and the
// closure check (F, nv[, quick]), with any argument and result count, class,
// shape (counts up to 2^64 - 1 that hold no data) and values
// (fuzz_input.h): non-finite vertices, invalid face numbers, counts that are
// not counts.
//
// The target predicts each call's outcome from its own model of the
// gateway's tests, in their order, and requires:
//   - a refused call raises the identifier and message of the refused-call
//     table's message functions and keeps every invariant of refusalFaults;
//   - an accepted mesh call creates the first max(nlhs, 1) of 10 x 1,
//     10 x 3nv and 10 x nv (with checkClosure and nlhs >= 2, nlhs - 1 of
//     them and the report), writes every element, and gives the bits of the
//     model of mesh_calls.h on the corners of V - O with O added back to the
//     centroid: accurate sums, or with summation 1 the straightforward
//     corner form; an accepted closure check, and the
//     report, give the report of the core's checkSurfaceClosure, or 0 x 0
//     for quick = 1 (checkClosure = 0 or 1) on balanced edges, which the
//     model counts exactly by sorting the edges (mesh_calls.h), not with
//     the gateway's quick test;
//   - the inputs are never changed and the host records no misuse.
// Inputs that a real host would hold but the stand-in cannot (vertex or face
// lists longer than kBackedRows that the gateway reads) are skipped, and so
// are closure checks of more than kLargestClosureCount vertices, whose
// scratch would take most of the time.
#include "core/mass_properties.h"
#include "host/mex_api.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/gateway_args.h"
#include "tests/fuzz/guarded_buffer.h"
#include "tests/fuzz/mesh_form_model.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/mesh_calls.h"
#include "tests/support/refused_calls.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace solidprops::fuzz {
namespace {

using standin::GatewayOutcome;

constexpr double kLargestClosureCount = 65536;

bool isCount(double x) {
  return x >= 0.0 && x <= static_cast<double>(kMaxVertexCount) &&
         std::floor(x) == x;
}

Expected predictClosure(const Call &c) {
  static const char *const names[3] = {"F", "nv", "quick"};
  if (c.nlhs > 1)
    return refuse("solidprops:outputCount",
                  support::closureOutputCountMessage());
  for (int k = 0; k < c.nrhs; ++k)
    if (!c.args[static_cast<std::size_t>(k)].realFullDouble())
      return refuse("solidprops:inputType",
                    support::inputTypeMessage(names[k]));
  const Arg &F = c.args[0], &nv = c.args[1];
  if (F.cols != 3)
    return refuse("solidprops:meshFaces",
                  support::meshFacesMessage(F.rows, F.cols));
  if (nv.rows != 1 || nv.cols != 1 || !isCount(nv.values[0]))
    return refuse("solidprops:vertexCount", support::vertexCountMessage());
  if (F.rows > static_cast<mwSize>(kMaxTriangleCount))
    return refuse("solidprops:tooManyTriangles",
                  support::faceCountMessage(F.rows));
  if (c.nrhs == 3) {
    const Arg &quick = c.args[2];
    if (quick.rows != 1 || quick.cols != 1 ||
        !(quick.values[0] == 0.0 || quick.values[0] == 1.0))
      return refuse("solidprops:closureFlag", support::closureFlagMessage());
  }
  if (!F.backed)
    return skip();
  const Expected e = findBadFace(F, static_cast<std::int32_t>(nv.values[0]));
  if (!e.refused && nv.values[0] > kLargestClosureCount)
    return skip();
  return e;
}

Expected predict(const Call &c) {
  if (c.nrhs < 2 || c.nrhs > 6)
    return refuse("solidprops:inputCount", support::meshInputCountMessage());
  if (c.closure)
    return predictClosure(c);
  const MeshWords words = {"D", 3, support::meshOutputCountMessage(),
                           support::checkedMeshOutputCountMessage()};
  const Expected e = predictMeshShapes(c, words);
  return e.refused ? e : predictMeshValues(c);
}

// ---------------------------------------------------------------------------

void checkAccepted(const Call &c, const Expected &e,
                   const GatewayOutcome &outcome, const GatewayCall &call) {
  if (outcome.failed)
    fail("refused a valid call:",
         (outcome.error.id + ": " + outcome.error.message).c_str());
  if (c.closure) {
    const Arg &F = c.args[0];
    const std::vector<double> want = support::expectedClosureReport(
        F.values, static_cast<int>(F.rows), e.vertices,
        c.nrhs == 3 && c.args[2].values[0] == 1.0);
    const std::int64_t rows = want.empty() ? 0 : 1;
    const std::int64_t cols = static_cast<std::int64_t>(want.size());
    requireSameValues(call.checkCreated({rows}, {cols})[0]->real, want, 0);
    return;
  }
  support::MeshInputs in;
  in.nv = e.vertices;
  in.N = static_cast<int>(c.args[1].rows);
  in.V = c.args[0].values;
  in.F = c.args[1].values;
  in.D = c.args[2].values;
  in.O = c.args[3].values;
  const support::Results want = support::expectedMeshResults(
      in, c.nrhs == 6 && c.args[5].values[0] == 1.0);
  const std::int64_t nv = e.vertices;
  std::vector<std::int64_t> rows = {10, 10, 10}, cols = {1, 3 * nv, nv};
  const std::size_t stored =
      static_cast<std::size_t>(std::max(meshResultCount(c), 1));
  rows.resize(stored);
  cols.resize(stored);
  std::vector<double> report;
  const bool withReport = c.nrhs >= 5 && c.nlhs >= 2;
  if (withReport) {
    if (c.args[4].values[0] == 1.0)
      report = support::expectedClosureReport(in.F, in.N, e.vertices, true);
    rows.push_back(report.empty() ? 0 : 1);
    cols.push_back(static_cast<std::int64_t>(report.size()));
  }
  const std::vector<const mxArray *> created = call.checkCreated(rows, cols);
  const std::vector<double> *results[3] = {&want.props, &want.grads,
                                           &want.dirDerivs};
  for (std::size_t k = 0; k < stored; ++k)
    requireSameValues(created[k]->real, *results[k], static_cast<int>(k));
  if (withReport)
    requireSameValues(created[stored]->real, report, static_cast<int>(stored));
}

} // namespace
} // namespace solidprops::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace solidprops::fuzz;
  return fuzzOneInput(
      data, size, decode, predict,
      [](const Call &c, const Expected &e) {
        return std::string(c.closure ? "closure " : "mesh ") + outcomeLabel(e);
      },
      checkRefused, checkAccepted);
}
