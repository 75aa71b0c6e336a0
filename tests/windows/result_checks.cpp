/*
 * Judges what a gateway call gave and records each mismatch in the caller's Failures instead of
 * stopping. Table cases are held to their expected error or, within rounding, to their expected
 * props. Generated meshes have no stored answers, so their three-result outcome is compared bit
 * for bit with calls asking for fewer results and with the core's own evaluations.
 */
#include "tests/windows/result_checks.h"

#include "tests/support/bits.h"
#include "tests/support/evaluations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace solidprops::hostcases {
namespace {

// The tolerance is absolute up to magnitude 1 and relative above it: 1e-14 for 0.5, 1e-11 for
// 1000. A NaN makes the comparison false, so it counts as a mismatch.
bool nearFixture(double got, double want) {
  // Rounding tier.
  return std::fabs(got - want) <=
         1e-14 * std::max({1.0, std::fabs(got), std::fabs(want)});
}

} // namespace

void checkCase(const support::HostCase &c, const Outcome &o,
               Failures &failures) {
  if (c.refused) {
    if (!o.failed) {
      failures.add(c.name, "was accepted");
      return;
    }
    if (o.error.id != c.id)
      failures.add(c.name, "identifier " + o.error.id + ", expected " + c.id);
    if (o.error.message != c.message)
      failures.add(c.name, "message \"" + o.error.message + "\", expected \"" +
                               c.message + "\"");
    return;
  }
  if (o.failed) {
    failures.add(c.name, "refused with " + o.error.id + ": " + o.error.message);
    return;
  }
  // Without expected props the case only had to be accepted; its values, finite or not, go
  // unchecked.
  if (c.props.empty() || o.values.empty())
    return;
  for (std::size_t r = 0; r < 10 && r < o.values[0].size(); ++r)
    if (!nearFixture(o.values[0][r], c.props[r])) {
      // Two %.17g numbers take at most 24 characters each, so the text needs about 70 bytes.
      char detail[96];
      std::snprintf(detail, sizeof detail, "props row %d is %.17g, not %.17g",
                    static_cast<int>(r), o.values[0][r], c.props[r]);
      failures.add(c.name, detail);
    }
  // A closed fixture has only finite results: a NaN left is an element the
  // gateway never wrote into the host's NaN-filled matrix.
  for (const std::vector<double> &v : o.values)
    for (double x : v)
      if (!std::isfinite(x)) {
        failures.add(c.name, "a result element is not finite");
        return;
      }
}

// full must come from a successful three-result call on the same mesh, since its slots are indexed
// unchecked.
void compareFewerResults(standin::Gateway gateway,
                         const support::CornerMatrices &m, const Outcome &full,
                         Failures &failures) {
  for (int nout : {0, 1, 2}) {
    support::HostCase c;
    c.name = m.name;
    c.nout = nout;
    c.args = support::callArgs(m);
    const Outcome o = callOnce(gateway, c, failures);
    const std::string where =
        m.name + " (" + std::to_string(nout) + " results)";
    if (o.failed) {
      failures.add(where, "refused with " + o.error.id);
      continue;
    }
    for (std::size_t k = 0; k < o.values.size(); ++k)
      if (!support::sameBits(o.values[k], full.values[k]))
        failures.add(where, "slot " + std::to_string(k) +
                                " differs from the three-result call");
  }
}

void compareWithPaths(const support::CornerMatrices &m, const Outcome &full,
                      Failures &failures) {
  // Needs all three slots of full, so a refused call must not get here.
  const support::Results gateway{full.values[0], full.values[1],
                                 full.values[2]};
  for (const std::string &difference :
       support::compareEveryEvaluation(m, gateway))
    failures.add(m.name, difference + ", not the gateway's");
}

} // namespace solidprops::hostcases
