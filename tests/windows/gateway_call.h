// One gateway call on a fresh stand-in host, and what came of it: the host
// calls in order, the error or every stored result.
#ifndef SOLIDPROPS_TESTS_WINDOWS_GATEWAY_CALL_H
#define SOLIDPROPS_TESTS_WINDOWS_GATEWAY_CALL_H

#include "tests/host/stand_in_host.h"
#include "tests/support/host_calls.h"
#include "tests/windows/failures.h"

#include <string>
#include <vector>

namespace solidprops::hostcases {

struct Outcome {
  bool failed = false;
  standin::HostError error;
  std::string calls;                       ///< the host calls, in order
  std::vector<std::vector<double>> values; ///< of each stored slot
  std::vector<mwSize> rows, cols;
};

/// The size of a result.
struct Shape {
  mwSize rows, cols;
};

/// Calls the gateway with every check that holds for any call: the host saw
/// no misuse; a refused call keeps every invariant of refusalFaults (unless
/// the host itself refused after a result was stored); an accepted call
/// stores the slots asked for (always the first) and nothing else, each of
/// its size (that of solidprops' results, or slot k shapes[k] where shapes
/// are given), and every matrix it created is stored.
Outcome callOnce(standin::Gateway gateway, const support::HostCase &c,
                 Failures &failures,
                 const std::vector<Shape> *shapes = nullptr);

/// The host goes on after an error: the next good call, reference, still
/// gives the bits of want (its results of the sizes shapes, as for
/// callOnce).
void checkNextGoodCall(standin::Gateway gateway,
                       const support::HostCase &reference, const Outcome &want,
                       const std::string &after, Failures &failures,
                       const std::vector<Shape> *shapes = nullptr);

} // namespace solidprops::hostcases

#endif // SOLIDPROPS_TESTS_WINDOWS_GATEWAY_CALL_H
