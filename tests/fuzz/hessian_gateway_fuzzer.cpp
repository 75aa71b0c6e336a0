// Fuzz target: solidpropsHessianMex's mexFunction through the stand-in host,
// with the inputs of the solidpropsMeshMex target (mesh_form_model.h): any
// argument and result count, class, shape and values, W in the place of D.
//
// The target predicts each call's outcome from its own model of the
// gateway's tests, in their order: the argument count (4 to 6: the gateway
// has no closure form), the mesh form's counts, classes and shapes, then for
// W = [] (0 x 0) one result and at most kDenseVertices vertices, then the
// values. It requires:
//   - a refused call raises the identifier and message of the refused-call
//     table's message functions and keeps every invariant of refusalFaults;
//   - an accepted call creates hvp (10 x 3nv) and curv (10 x 1), as many as
//     asked for, or H (3nv x 30nv) for W = [], and with checkClosure and
//     one output more the report of the model's exact edge count
//     (mesh_calls.h), and writes every element;
//   - the Hessian of Vol is zero in the rows and columns of the vertices
//     that no face uses (Vol does not depend on them) wherever it is finite
//     on the others;
//   - H along a unit direction e_j, its column j in each block, has the
//     bits of hvp of a second call with W = e_j, for the first and the last
//     j;
//   - the inputs are never changed and the host records no misuse.
// Inputs that the stand-in cannot hold are skipped, as in the mesh target.
#include "host/mex_api.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/gateway_args.h"
#include "tests/fuzz/mesh_form_model.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/mesh_calls.h"
#include "tests/support/refused_calls.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace solidprops::fuzz {
namespace {

using standin::GatewayOutcome;

/// The most vertices of a dense request.
constexpr mwSize kDenseVertices = 2000;

bool isDense(const Call &c) { return c.nrhs >= 3 && isEmpty(c.args[2]); }

Expected predict(const Call &c) {
  if (c.nrhs < 4 || c.nrhs > 6)
    return refuse("solidprops:inputCount", support::hessianInputCountMessage());
  const MeshWords words = {"W", 2, support::hessianOutputCountMessage(),
                           support::checkedHessianOutputCountMessage()};
  const Expected e = predictMeshShapes(c, words);
  if (e.refused)
    return e;
  if (isDense(c)) {
    if (meshResultCount(c) > 1)
      return refuse("solidprops:denseOutputCount",
                    support::denseOutputCountMessage());
    if (c.args[0].rows > kDenseVertices)
      return refuse(
          "solidprops:denseHessianSize",
          support::denseHessianSizeMessage(static_cast<int>(c.args[0].rows)));
  }
  return predictMeshValues(c);
}

// ---------------------------------------------------------------------------

std::vector<bool> usedVertices(const Arg &F, std::int32_t nv) {
  std::vector<bool> used(static_cast<std::size_t>(nv), false);
  for (double t : F.values)
    used[static_cast<std::size_t>(t) - 1] = true;
  return used;
}

// hvp of a second call, with W = e_j and the other arguments of c.
std::vector<double> unitProducts(const Call &c, std::int32_t nv,
                                 std::int32_t j) {
  std::vector<Arg> args = c.args;
  Arg &W = args[2];
  W.rows = static_cast<mwSize>(nv);
  W.cols = 3;
  W.backed = true;
  W.values.assign(3 * static_cast<std::size_t>(nv), 0.0);
  // hvp's columns run vertex by vertex, W's values column by column.
  W.values[static_cast<std::size_t>(j / 3 + (j % 3) * nv)] = 1.0;
  GatewayCall call(args, 1);
  const GatewayOutcome outcome = call.run(mexFunction, args);
  if (outcome.failed)
    fail("refused W = e_j of an accepted dense call:",
         (outcome.error.id + ": " + outcome.error.message).c_str());
  return call.checkCreated({10}, {3 * std::int64_t{nv}})[0]->real;
}

void checkAccepted(const Call &c, const Expected &e,
                   const GatewayOutcome &outcome, const GatewayCall &call) {
  if (outcome.failed)
    fail("refused a valid call:",
         (outcome.error.id + ": " + outcome.error.message).c_str());
  const std::int32_t nv = e.vertices;
  const std::int64_t n = 3 * std::int64_t{nv};
  const bool dense = isDense(c);
  std::vector<std::int64_t> rows, cols;
  if (dense) {
    rows = {n};
    cols = {10 * n};
  } else {
    rows = {10, 10};
    cols = {n, 1};
    rows.resize(static_cast<std::size_t>(std::max(meshResultCount(c), 1)));
    cols.resize(rows.size());
  }
  const std::size_t stored = rows.size();
  const bool withReport = c.nrhs >= 5 && c.nlhs >= 2;
  std::vector<double> report;
  if (withReport) {
    if (c.args[4].values[0] == 1.0)
      report = support::expectedClosureReport(
          c.args[1].values, static_cast<int>(c.args[1].rows), nv, true);
    rows.push_back(report.empty() ? 0 : 1);
    cols.push_back(static_cast<std::int64_t>(report.size()));
  }
  const std::vector<const mxArray *> created = call.checkCreated(rows, cols);
  if (withReport)
    requireSameValues(created[stored]->real, report, static_cast<int>(stored));

  // Vol's row of hvp, or its block of H: rows and columns of an unused
  // vertex are zero, unless the corners in the frame of O overflow (a
  // vertex far from O): then an unused vertex's zero tangent meets Inf.
  // A copy: the second calls below reset the host.
  const std::vector<double> first = created[0]->real;
  const std::vector<bool> used = usedVertices(c.args[1], nv);
  const std::size_t width = static_cast<std::size_t>(n);
  bool finite = true;
  for (std::size_t i = 0; i < width; ++i)
    for (std::size_t k = 0; k < (dense ? width : 1); ++k)
      if (used[i / 3] && (!dense || used[k / 3]))
        finite = finite && std::isfinite(first[dense ? k + i * width : 10 * i]);
  for (std::size_t i = 0; i < width && finite; ++i) {
    if (used[i / 3])
      continue;
    if (!dense) {
      require(first[10 * i] == 0.0,
              "hvp of Vol is not zero at an unused vertex");
      continue;
    }
    for (std::size_t k = 0; k < width; ++k)
      require(first[i + k * width] == 0.0 && first[k + i * width] == 0.0,
              "the Hessian of Vol is not zero at an unused vertex");
  }
  if (!dense || nv == 0)
    return;
  for (std::int32_t j : {std::int32_t{0}, 3 * nv - 1}) {
    const std::vector<double> hvp = unitProducts(c, nv, j);
    std::vector<double> column(10 * width);
    for (std::size_t q = 0; q < 10; ++q)
      for (std::size_t i = 0; i < width; ++i)
        column[q + 10 * i] =
            first[i + (q * width + static_cast<std::size_t>(j)) * width];
    requireSameValues(hvp, column, 0);
  }
}

} // namespace
} // namespace solidprops::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace solidprops::fuzz;
  return fuzzOneInput(
      data, size, decode, predict,
      [](const Call &, const Expected &e) {
        return std::string("hessian ") + outcomeLabel(e);
      },
      checkRefused, checkAccepted);
}
