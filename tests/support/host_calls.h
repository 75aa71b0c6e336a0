// Gateway calls described as data: the arguments as a host would hand them
// over, the result count, and what must come of it. One description serves
// the stand-in host (tests/host), the Windows runner, the gateway fuzzer and,
// written out as an .m file, the Octave tests.
#ifndef SOLIDPROPS_TESTS_SUPPORT_HOST_CALLS_H
#define SOLIDPROPS_TESTS_SUPPORT_HOST_CALLS_H

#include "host/mex_api.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/meshes.h"

#include <string>
#include <vector>

namespace solidprops::support {

/// One argument.
struct ArgSpec {
  std::string arrayClass = "double"; ///< the host's class name
  mwSize rows = 0, cols = 0;
  bool complex = false;
  double imaginary = 1.0; ///< of every element, when complex
  bool sparse = false;
  bool unbacked = false; ///< reports its size, holds no data
  /// Column-major, rows * cols of them unless unbacked; for another class
  /// than double, the values it is converted from.
  std::vector<double> values;
};

ArgSpec doubleArg(mwSize rows, mwSize cols, std::vector<double> values);
/// A double matrix of any size that holds no data: counts no host can hold.
ArgSpec unbackedArg(mwSize rows, mwSize cols);
/// P1, P2, P3, T and D.
std::vector<ArgSpec> callArgs(const CornerMatrices &c);

struct HostCase {
  std::string name;
  int nout = 3;
  /// The most results the call form gives: 3, or 1 for the closure check.
  int maxResults = 3;
  std::vector<ArgSpec> args;
  bool refused = false;
  std::string id, message; ///< when refused: exactly these
  /// Refused by the host itself (out of memory) after the gateway stored a
  /// result.
  bool mayStoreBeforeError = false;
  /// props to the rounding tier, for the fixtures.
  std::vector<double> props;
};

/// Whether a host's own arrays can hold every argument (none is unbacked).
bool hostCanHold(const HostCase &c);

/// The argument as a stand-in host array; known is false when the stand-in
/// has no such class.
mxArray *makeArgument(const ArgSpec &a, bool &known);

/// The cube with directions that differ from vertex to vertex (the Octave
/// tests' host_test_mesh('cube')), and the tetrahedron O, E1, E2, E3 with
/// D = 0 but for D(4, :) = (1, 1, 1).
CornerMatrices hostCube();
CornerMatrices hostTetra();

} // namespace solidprops::support

#endif // SOLIDPROPS_TESTS_SUPPORT_HOST_CALLS_H
