/*
 * Drives the gateway through a fixed list of accepted and refused calls, then through generated
 * meshes. The cube heads the list, and its outcome, taken before the loop, is what the good call
 * after each refusal must reproduce. For a generated mesh the three-result call comes first, since
 * the calls with fewer results and the core's own evaluation paths are both measured against its
 * bits.
 */
#include "tests/windows/host_case_runner.h"

#include "tests/support/bits.h"
#include "tests/support/evaluations.h"
#include "tests/support/host_calls.h"
#include "tests/support/random.h"
#include "tests/support/refused_calls.h"
#include "tests/windows/failures.h"
#include "tests/windows/gateway_call.h"
#include "tests/windows/host_meshes.h"
#include "tests/windows/result_checks.h"
#include "tests/windows/transcript.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace solidprops::hostcases {
namespace {

using support::HostCase;

HostCase accepted(std::string name, int nout, const support::CornerMatrices &m,
                  std::vector<double> props) {
  HostCase c;
  c.name = std::move(name);
  c.nout = nout;
  c.args = support::callArgs(m);
  c.props = std::move(props);
  return c;
}

// The calls that must be accepted, the cube first: it is the good call run
// after every refused one. Then every refused call of the shared table at
// each of its result counts, and the vertex count at its limit, where the
// host runs out of memory for grads after props was stored.
std::vector<HostCase> hostCases() {
  const std::vector<double> cubeProps = {1,       0.5,     0.5, 0.5, 1.0 / 6,
                                         1.0 / 6, 1.0 / 6, 0,   0,   0};
  // These are the volume, the centroid, the moments of inertia about the centroid and the negated
  // products. For the moments, the integral of x^2 is 1/60 about the origin and 1/60 - 1/6 * 1/16
  // = 1/160 about the centroid, and two such terms make 1/80. For the products, 1/120 - 1/96 =
  // -1/480, stored with its sign turned.
  const std::vector<double> tetraProps = {
      1.0 / 6,  0.25,     0.25,      0.25,      1.0 / 80,
      1.0 / 80, 1.0 / 80, 1.0 / 480, 1.0 / 480, 1.0 / 480};
  const support::CornerMatrices cube = support::hostCube();
  // D is V x 3, so 10 rows need 30 numbers. The props expected stay the cube's, as the added rows
  // belong to no triangle.
  support::CornerMatrices moreRows = cube;
  moreRows.V = 10;
  moreRows.D.assign(30, 1.0);
  support::CornerMatrices twoVertices;
  twoVertices.V = 2;
  twoVertices.D.assign(6, 1.0);

  std::vector<HostCase> cases = {
      accepted("cube", 3, cube, cubeProps),
      accepted("tetra", 3, support::hostTetra(), tetraProps),
      accepted("cube, one result", 1, cube, cubeProps),
      accepted("cube, two results", 2, cube, cubeProps),
      accepted("cube, no result asked for", 0, cube, cubeProps),
      accepted("D with more rows than vertices in T", 3, moreRows, cubeProps),
      accepted("no triangles, no vertices", 3, support::CornerMatrices{}, {}),
      accepted("no triangles, two vertices", 3, twoVertices, {}),
  };
  for (const HostCase &c : support::refusedCases())
    for (int nout : support::resultCountsToRun(c))
      cases.push_back(support::withResultCount(c, nout));

  HostCase limit = accepted("71582788 vertices, no triangles", 3,
                            support::CornerMatrices{}, {});
  // The gradients take 30 numbers a vertex, and 30 * 71582788 = 2147483640 still fits a signed
  // 32-bit integer; one vertex more would give 2147483670, which does not. At 8 bytes each that is
  // about 17 GB, hence the out-of-memory error expected below.
  limit.args[4] = support::unbackedArg(71582788, 3);
  limit.refused = true;
  limit.id = "standin:outOfMemory";
  limit.message = "out of memory";
  limit.mayStoreBeforeError = true;
  cases.push_back(std::move(limit));
  return cases;
}

} // namespace

int runHostCases(standin::Gateway gateway, const std::string &transcriptPath) {
  Failures failures;
  support::testSeed();
  const std::vector<HostCase> cases = hostCases();
  // Refers into cases, so the vector must not grow or be reordered while the loops below run.
  const HostCase &reference = cases.front();

  Transcript transcript(transcriptPath);
  if (!transcript.ok()) {
    failures.add(transcriptPath, "cannot be written");
    return 1;
  }
  const Outcome referenceOutcome = callOnce(gateway, reference, failures);

  int refused = 0, acceptedCount = 0;
  for (const HostCase &c : cases) {
    const Outcome o = callOnce(gateway, c, failures);
    checkCase(c, o, failures);
    transcript.line("case " + c.name);
    transcript.outcome(o);
    if (!c.refused) {
      ++acceptedCount;
      continue;
    }
    ++refused;
    // A refused call must leave nothing behind that changes the next good one, so the cube is run
    // again at once, before another case can hide the effect.
    checkNextGoodCall(gateway, reference, referenceOutcome, c.name, failures);
  }

  const std::vector<support::CornerMatrices> meshes = generatedMeshes();
  for (const support::CornerMatrices &m : meshes) {
    HostCase c;
    c.name = m.name;
    c.args = support::callArgs(m);
    const Outcome full = callOnce(gateway, c, failures);
    transcript.line("mesh " + m.name);
    transcript.outcome(full);
    // Both comparisons below need all three results, so a call that gave fewer is reported and
    // skipped.
    if (full.failed || full.values.size() != 3) {
      failures.add(m.name, "refused with " + full.error.id);
      continue;
    }
    compareFewerResults(gateway, m, full, failures);
    compareWithPaths(m, full, failures);
  }

  std::string paths;
  for (support::EvaluationPath path : support::availablePaths())
    paths += std::string(" ") + support::pathName(path);
  std::printf("%d accepted and %d refused calls, %d generated meshes; "
              "evaluation paths compared:%s; dispatched: %s\n",
              acceptedCount, refused, static_cast<int>(meshes.size()),
              paths.c_str(), support::pathName(detectEvaluationPath()));
  std::printf("%d checks failed\n", failures.count());
  return failures.count() == 0 ? 0 : 1;
}

} // namespace solidprops::hostcases
