/*
 * Runs the Hessian gateway over every accepted mesh, with and without two extra option arguments
 * and at several result counts, and compares the results bit for bit with those expected of the
 * core. The cube's outcome is taken first and kept, because each refused call at the end is
 * followed by that same good call. Outcomes go to the transcript and mismatches to the failures,
 * whose count decides the return value.
 */
#include "tests/windows/host_case_runner.h"

#include "tests/support/bits.h"
#include "tests/support/host_calls.h"
#include "tests/support/mesh_calls.h"
#include "tests/support/refused_calls.h"
#include "tests/windows/failures.h"
#include "tests/windows/gateway_call.h"
#include "tests/windows/transcript.h"

#include <cstdio>
#include <string>
#include <vector>

namespace solidprops::hostcases {

int runHessianHostCases(standin::Gateway gateway,
                        const std::string &transcriptPath) {
  Failures failures;
  Transcript transcript(transcriptPath);
  if (!transcript.ok()) {
    failures.add(transcriptPath, "cannot be written");
    return 1;
  }
  const std::vector<support::MeshInputs> meshes = support::acceptedMeshInputs();
  support::HostCase reference;
  reference.name = "cube";
  reference.nout = 2;
  // The first mesh must be the cube with a D: its 8 vertices give the 3 * 8 = 24 columns that
  // cubeShapes states.
  reference.args = support::meshArgs(meshes.front());
  const std::vector<Shape> cubeShapes = {{10, 24}, {10, 1}};
  const Outcome referenceOutcome =
      callOnce(gateway, reference, failures, &cubeShapes);

  int accepted = 0, refused = 0;
  for (const support::MeshInputs &m : meshes) {
    const bool dense = m.D.empty();
    const auto n = static_cast<mwSize>(3 * m.nv);
    // Without D the first result is n x 10n, so 24 x 240 for 8 vertices; with D it is 10 x n and a
    // 10 x 1 result follows. The last {0, 0} is the empty report.
    const std::vector<Shape> shapes =
        dense ? std::vector<Shape>{{n, 10 * n}, {0, 0}}
              : std::vector<Shape>{{10, n}, {10, 1}, {0, 0}};
    for (bool sequential : {false, true}) {
      const support::HessianResults want =
          support::expectedHessianResults(m, sequential);
      support::HostCase c;
      c.args = support::meshArgs(m);
      // checkClosure 0 and summation 1: the report, empty, after the
      // results.
      if (sequential) {
        c.args.push_back(support::doubleArg(1, 1, {0.0}));
        c.args.push_back(support::doubleArg(1, 1, {1.0}));
      }
      for (int nout :
           dense ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2}) {
        c.name = m.name + (sequential ? ", sequential" : "");
        c = support::withResultCount(c, nout);
        // Set after withResultCount, which was given the count without the report. A sequential
        // call with nout 2 thus asks for 3 results, while nout 0 stays 0.
        c.nout = nout + (sequential && nout > 0 ? 1 : 0);
        std::vector<Shape> asked(shapes.begin(), shapes.begin() + nout);
        if (c.nout > nout)
          asked.push_back({0, 0});
        const Outcome o =
            callOnce(gateway, c, failures, nout == 0 ? &shapes : &asked);
        transcript.line("case " + c.name);
        transcript.outcome(o);
        ++accepted;
        if (o.failed) {
          failures.add(c.name,
                       "refused with " + o.error.id + ": " + o.error.message);
          continue;
        }
        // Compared for nout 0 as well: an accepted call has to leave its first result even when
        // none is asked for.
        if (!support::sameBits(o.values[0], want.first))
          failures.add(c.name, "the first result differs from the core's");
        if (nout == 2 && !support::sameBits(o.values[1], want.curvatures))
          failures.add(c.name, "curv differs from the core's");
      }
    }
  }

  for (const support::HostCase &table : support::hessianRefusedCases())
    for (int nout : support::resultCountsToRun(table)) {
      runRefused(gateway, support::withResultCount(table, nout), reference,
                 referenceOutcome, transcript, failures, &cubeShapes);
      ++refused;
    }

  std::printf("solidpropsHessianMex: %d accepted and %d refused calls\n",
              accepted, refused);
  std::printf("%d checks failed\n", failures.count());
  return failures.count() == 0 ? 0 : 1;
}

} // namespace solidprops::hostcases
