// What the stand-in host tests of both gateways share: host arrays from
// argument descriptions, result slots that show a write, the fixture that
// requires a host without misuse, and the refused-call tables expanded to
// every result count they run at.
#ifndef SOLIDPROPS_TESTS_HOST_HOST_TEST_SUPPORT_H
#define SOLIDPROPS_TESTS_HOST_HOST_TEST_SUPPORT_H

#include "host/mex_api.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/host_calls.h"
#include "tests/support/refused_calls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace solidprops::support {
// Names a case in gtest's messages instead of dumping its bytes.
inline void PrintTo(const HostCase &c, std::ostream *os) { *os << c.name; }
} // namespace solidprops::support

namespace solidprops::hosttest {

using Args = std::vector<const mxArray *>;

inline Args hostInputs(const std::vector<support::ArgSpec> &specs) {
  Args args;
  for (const support::ArgSpec &a : specs) {
    bool known = true;
    args.push_back(support::makeArgument(a, known));
    EXPECT_TRUE(known) << a.arrayClass;
  }
  return args;
}

// Stands in every result slot before a call, so a written slot shows.
inline mxArray *sentinel() {
  static mxArray array{};
  return &array;
}

struct Slots {
  mxArray *plhs[4] = {sentinel(), sentinel(), sentinel(), sentinel()};
};

inline standin::GatewayOutcome run(int nlhs, Slots &slots, Args args) {
  return standin::callGateway(mexFunction, nlhs, slots.plhs,
                              static_cast<int>(args.size()), args.data());
}

class GatewayTest : public ::testing::Test {
protected:
  void SetUp() override { standin::resetHost(); }
  void TearDown() override {
    EXPECT_TRUE(standin::hostFaults().empty()) << standin::hostFaults().front();
    standin::resetHost();
  }
};

/// Every case of a table at each result count of resultCountsToRun.
inline std::vector<support::HostCase>
atEveryResultCount(const std::vector<support::HostCase> &table) {
  std::vector<support::HostCase> calls;
  for (const support::HostCase &c : table)
    for (int nout : support::resultCountsToRun(c))
      calls.push_back(support::withResultCount(c, nout));
  return calls;
}

/// Runs a refused case and reports every broken invariant.
inline void expectRefusal(const support::HostCase &c) {
  const Args args = hostInputs(c.args);
  Slots slots;
  const standin::GatewayOutcome outcome = run(c.nout, slots, args);
  for (const std::string &fault :
       support::refusalFaults(c, outcome, slots.plhs, 4, sentinel(), args))
    ADD_FAILURE() << fault;
}

/// A test name from a case's name (any type with a name).
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case> &param) {
  std::string name;
  for (char ch : param.param.name)
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

} // namespace solidprops::hosttest

#endif // SOLIDPROPS_TESTS_HOST_HOST_TEST_SUPPORT_H
