// What the results of the host cases must be: the fixtures' known props,
// the full call's bits with fewer results, and every evaluation path of the
// core linked into this program.
#ifndef SOLIDPROPS_TESTS_WINDOWS_RESULT_CHECKS_H
#define SOLIDPROPS_TESTS_WINDOWS_RESULT_CHECKS_H

#include "tests/support/host_calls.h"
#include "tests/windows/failures.h"
#include "tests/windows/gateway_call.h"

namespace solidprops::hostcases {

/// Refused as the case says, or accepted with its props (to the rounding
/// tier) and only finite results.
void checkCase(const support::HostCase &c, const Outcome &o,
               Failures &failures);

/// With 0, 1 and 2 results: the slots asked for, with the full call's bits.
void compareFewerResults(standin::Gateway gateway,
                         const support::CornerMatrices &m, const Outcome &full,
                         Failures &failures);

/// Every evaluation of the core in this program against the gateway's bits.
void compareWithPaths(const support::CornerMatrices &m, const Outcome &full,
                      Failures &failures);

} // namespace solidprops::hostcases

#endif // SOLIDPROPS_TESTS_WINDOWS_RESULT_CHECKS_H
