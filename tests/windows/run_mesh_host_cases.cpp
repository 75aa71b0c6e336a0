/*
 * Checks the mesh gateway in two ways: against the expected results of the support code at every
 * result count, and against the core linked into this program on each evaluation path it can run.
 * Closure reports go through the same gateway but are compared with their expected report alone.
 * The cube's outcome is recorded before anything else, as the refused calls at the end are each
 * followed by a repeat of it.
 */
#include "tests/windows/host_case_runner.h"

#include "core/testing/evaluation_paths.h"
#include "tests/support/bits.h"
#include "tests/support/evaluations.h"
#include "tests/support/host_calls.h"
#include "tests/support/mesh_calls.h"
#include "tests/support/refused_calls.h"
#include "tests/windows/failures.h"
#include "tests/windows/gateway_call.h"
#include "tests/windows/transcript.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace solidprops::hostcases {
namespace {

using support::HostCase;

HostCase accepted(std::string name, int nout,
                  std::vector<support::ArgSpec> args) {
  HostCase c;
  c.name = std::move(name);
  c.nout = nout;
  c.args = std::move(args);
  return c;
}

// Compares as many results as both lists hold, so one list of three expected results serves calls
// that ask for fewer. A refusal is itself a failure here, and ends the comparison because there
// are no results to read.
void compareWithModel(const std::string &where, const Outcome &o,
                      const std::vector<const std::vector<double> *> &want,
                      Failures &failures) {
  if (o.failed) {
    failures.add(where, "refused with " + o.error.id + ": " + o.error.message);
    return;
  }
  for (std::size_t k = 0; k < o.values.size() && k < want.size(); ++k)
    if (!support::sameBits(o.values[k], *want[k]))
      failures.add(where, "result " + std::to_string(k) +
                              " differs from the model at element " +
                              std::to_string(support::firstDifference(
                                  o.values[k], *want[k])));
}

// The mesh operations of the core linked into this program, on every path
// it can run, against the library's three results.
void compareWithPaths(const support::MeshInputs &m, const Outcome &full,
                      Failures &failures) {
  const std::array<double, 3> O = support::referencePoint(m);
  const std::size_t nv = static_cast<std::size_t>(m.nv);
  // Stands in for an absent D, giving the core a full nv x 3 matrix of zero directions. It is
  // declared before the views because D may point into it for the whole function.
  const std::vector<double> zeros(3 * nv, 0.0);
  const ConstColumnMatrix X{m.nv, 3, m.V.data()}, F{m.N, 3, m.F.data()},
      D{m.nv, 3, m.D.empty() ? zeros.data() : m.D.data()};
  for (support::EvaluationPath path : support::availablePaths()) {
    // Ten props, ten rows by 3 * nv gradient columns and ten rows by nv directional derivatives:
    // 10, 240 and 80 numbers for a mesh of 8 vertices.
    std::vector<double> r[3] = {std::vector<double>(10),
                                std::vector<double>(30 * nv),
                                std::vector<double>(10 * nv)};
    const ColumnMatrix props{10, 1, r[0].data()},
        grads{10, 3 * m.nv, r[1].data()}, dirDerivs{10, m.nv, r[2].data()};
    const std::string where = m.name + ", " + support::pathName(path);
    // The gateway's default summation, the accurate one.
    const auto run = [&](WantedResults wanted) {
      computeMeshWith(path, X, columnMajorFaces(F), D, O.data(), wanted,
                      {props, grads, dirDerivs}, Summation::accurate);
    };
    run(WantedResults::all);
    for (std::size_t k = 0; k < 3; ++k)
      if (!support::sameBits(r[k], full.values[k]))
        failures.add(where, "result " + std::to_string(k) +
                                " differs from the library's");
    // Both runs write into the buffers the full run filled, and these are not cleared in between.
    // The check after them therefore asks that neither run changed a bit of the props or
    // gradients. The third result was compared above and is not looked at again.
    run(WantedResults::propsAndGradients);
    run(WantedResults::props);
    if (!support::sameBits(r[0], full.values[0]) ||
        !support::sameBits(r[1], full.values[1]))
      failures.add(where, "the one- or two-result operation differs");
  }
}

} // namespace

int runMeshHostCases(standin::Gateway gateway,
                     const std::string &transcriptPath) {
  Failures failures;
  Transcript transcript(transcriptPath);
  if (!transcript.ok()) {
    failures.add(transcriptPath, "cannot be written");
    return 1;
  }
  const std::vector<support::MeshInputs> meshes = support::acceptedMeshInputs();
  const HostCase reference =
      accepted("cube", 3, support::meshArgs(meshes.front()));
  const Outcome referenceOutcome = callOnce(gateway, reference, failures);

  int acceptedCount = 0, refused = 0;
  for (const support::MeshInputs &m : meshes) {
    const support::Results want = support::expectedMeshResults(m);
    Outcome full;
    // The count 3 must come last: full keeps the outcome of the final pass, and compareWithPaths
    // reads three results from it.
    for (int nout : {0, 1, 2, 3}) {
      const HostCase c = support::withResultCount(
          accepted(m.name, nout, support::meshArgs(m)), nout);
      const Outcome o = callOnce(gateway, c, failures);
      transcript.line("case " + c.name);
      transcript.outcome(o);
      compareWithModel(c.name, o, {&want.props, &want.grads, &want.dirDerivs},
                       failures);
      ++acceptedCount;
      full = o;
    }
    // Guards the indexing of full.values in compareWithPaths; a refusal has already been reported
    // by compareWithModel.
    if (!full.failed && full.values.size() == 3)
      compareWithPaths(m, full, failures);
  }
  for (const support::ClosureInputs &k : support::acceptedClosureInputs()) {
    const std::vector<double> want =
        support::expectedClosureReport(k.F, k.N, k.nv, k.quick == 1);
    for (int nout : {0, 1}) {
      HostCase c = support::withResultCount(
          accepted(k.name, nout, support::closureArgs(k)), nout);
      // A closure call has a single report to give, unlike the mesh calls above with up to three
      // results.
      c.maxResults = 1;
      const Outcome o = callOnce(gateway, c, failures);
      transcript.line("case " + c.name);
      transcript.outcome(o);
      compareWithModel(c.name, o, {&want}, failures);
      ++acceptedCount;
    }
  }

  for (const HostCase &table : support::meshRefusedCases())
    for (int nout : support::resultCountsToRun(table)) {
      // Each refusal is followed by the cube call, which must still match referenceOutcome, so
      // state left by one bad call is caught under that call's name.
      runRefused(gateway, support::withResultCount(table, nout), reference,
                 referenceOutcome, transcript, failures);
      ++refused;
    }

  std::printf("solidpropsMeshMex: %d accepted and %d refused calls; "
              "dispatched: %s\n",
              acceptedCount, refused,
              support::pathName(detectEvaluationPath()));
  std::printf("%d checks failed\n", failures.count());
  return failures.count() == 0 ? 0 : 1;
}

} // namespace solidprops::hostcases
