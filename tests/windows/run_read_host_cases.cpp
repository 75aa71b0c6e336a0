/*
 * Writes a small OFF mesh beside the transcript, has the read gateway load it at two scales and
 * several result counts, and compares vertices and faces bit for bit with tables held here. Two
 * calls with bad arguments must then be refused with exact messages. The mesh file has to exist
 * until the last call, because the good call repeated after each refusal reads it again.
 */
#include "tests/windows/host_case_runner.h"

#include "tests/support/bits.h"
#include "tests/support/host_calls.h"
#include "tests/support/refused_calls.h"
#include "tests/windows/failures.h"
#include "tests/windows/gateway_call.h"
#include "tests/windows/transcript.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace solidprops::hostcases {
namespace {

using support::HostCase;

// A tetrahedron whose coordinates have no short binary form, so that the
// library's reading of decimals must round as the Linux build's does.
const char kTetraOff[] = "OFF\n"
                         "4 4 0\n"
                         "0.1 -2.5e10 0.30000000000000004\n"
                         "1 0 0\n"
                         "0 1e-3 0\n"
                         "0 0 7.25\n"
                         "3 0 2 1\n"
                         "3 0 1 3\n"
                         "3 0 3 2\n"
                         "3 1 2 3\n";

// V (4 x 3) and F (4 x 3, 1-based), column-major, as the file says.
std::vector<double> tetraVertices(double scale) {
  // The same decimals as in kTetraOff, so a change to one must be made in the other. Each is
  // rounded to a double first and then multiplied once by scale; another order of rounding could
  // change the last bit.
  const double rows[4][3] = {{0.1, -2.5e10, 0.30000000000000004},
                             {1, 0, 0},
                             {0, 1e-3, 0},
                             {0, 0, 7.25}};
  std::vector<double> V(12);
  // Column-major with 4 rows: the last vertex's z, at i = 3 and j = 2, lands at 3 + 4 * 2 = 11.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      V[static_cast<std::size_t>(i + 4 * j)] = rows[i][j] * scale;
  return V;
}

// The file's indices count from 0, these from 1. Its faces 0 2 1, 0 1 3, 0 3 2 and 1 2 3 become 1
// 3 2, 1 2 4, 1 4 3 and 2 3 4, and are then listed by column: first corners 1 1 1 2, and so on.
const std::vector<double> kTetraFaces = {1, 1, 1, 2, 3, 2, 4, 3, 2, 4, 3, 4};

support::ArgSpec nameArg(const std::string &path) {
  std::vector<double> bytes;
  // Through unsigned char, so that a byte such as 0xE9 becomes 233 and not -23 where char is
  // signed.
  for (char ch : path)
    bytes.push_back(static_cast<double>(static_cast<unsigned char>(ch)));
  // Read before the call, since the order in which arguments are evaluated is not fixed and the
  // move could empty bytes first.
  const auto count = static_cast<mwSize>(bytes.size());
  return support::doubleArg(1, count, std::move(bytes));
}

HostCase readCase(std::string name, int nout, const std::string &path,
                  double scale) {
  HostCase c;
  c.name = std::move(name);
  c.nout = nout;
  c.maxResults = 2;
  c.args = {nameArg(path), support::doubleArg(1, 1, {scale})};
  return c;
}

} // namespace

int runReadHostCases(standin::Gateway gateway,
                     const std::string &transcriptPath) {
  Failures failures;
  Transcript transcript(transcriptPath);
  const std::string path = transcriptPath + ".off";
  std::FILE *file = std::fopen(path.c_str(), "wb");
  // Closing is part of the check: buffered text may fail to reach the disk only then, and the
  // gateway must find the file complete.
  if (!transcript.ok() || file == nullptr || std::fputs(kTetraOff, file) < 0 ||
      std::fclose(file) != 0) {
    failures.add(transcriptPath, "the transcript or the mesh file beside it "
                                 "cannot be written");
    return 1;
  }
  const std::vector<Shape> shapes = {{4, 3}, {4, 3}};
  const HostCase reference = readCase("tetra", 2, path, 1.0);
  const Outcome referenceOutcome =
      callOnce(gateway, reference, failures, &shapes);

  int accepted = 0, refused = 0;
  for (double scale : {1.0, 2.5}) {
    const std::vector<double> V = tetraVertices(scale);
    for (int nout : {0, 1, 2}) {
      const HostCase c = support::withResultCount(
          readCase("tetra, scale " + std::to_string(scale), nout, path, scale),
          nout);
      const Outcome o = callOnce(gateway, c, failures, &shapes);
      transcript.line("case " + c.name);
      transcript.outcome(o);
      ++accepted;
      if (o.failed) {
        failures.add(c.name,
                     "refused with " + o.error.id + ": " + o.error.message);
        continue;
      }
      if (!support::sameBits(o.values[0], V))
        failures.add(c.name, "V differs from the file's");
      // The faces are compared only when a second result came back, while V is compared even for
      // nout 0.
      if (o.values.size() > 1 && !support::sameBits(o.values[1], kTetraFaces))
        failures.add(c.name, "F differs from the file's");
    }
  }

  // Refused before any data is read: neither message names the file, whose
  // path differs from host to host.
  HostCase count = readCase("three inputs", 2, path, 1.0);
  count.args.push_back(support::doubleArg(1, 1, {1.0}));
  count.id = "solidprops:inputCount";
  count.message = "Expected solidpropsReadMex(name, scale).";
  HostCase single = readCase("name single", 2, path, 1.0);
  // Only the class is changed; the name's values and size stay good, so the type alone is the
  // reason to refuse.
  single.args[0].arrayClass = "single";
  single.id = "solidprops:inputType";
  single.message = "name must be the doubles of the file name's bytes.";
  count.refused = single.refused = true;
  for (const HostCase *c : {&count, &single}) {
    runRefused(gateway, *c, reference, referenceOutcome, transcript, failures,
               &shapes);
    ++refused;
  }

  // Only after the last runRefused, whose closing good call still opens the file.
  std::remove(path.c_str());
  std::printf("solidpropsReadMex: %d accepted and %d refused calls\n", accepted,
              refused);
  std::printf("%d checks failed\n", failures.count());
  return failures.count() == 0 ? 0 : 1;
}

} // namespace solidprops::hostcases
