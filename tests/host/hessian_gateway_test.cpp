// solidpropsHessianMex through the stand-in host: every refused call of its
// table, and accepted calls against the core's Hessian operation called
// directly on the same arrays, bit for bit, in both forms.
#include "host/mex_api.h"
#include "tests/host/host_test_support.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/bits.h"
#include "tests/support/mesh_calls.h"
#include "tests/support/refused_calls.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace solidprops::support {
inline void PrintTo(const MeshInputs &m, std::ostream *os) { *os << m.name; }
} // namespace solidprops::support

namespace {

using namespace solidprops::standin;
using namespace solidprops::hosttest;
using solidprops::support::ArgSpec;
using solidprops::support::HostCase;
using solidprops::support::MeshInputs;
using solidprops::support::sameBits;

class HessianRefusedTest : public GatewayTest,
                           public ::testing::WithParamInterface<HostCase> {};

TEST_P(HessianRefusedTest, RaisesItsErrorBeforeAnyResultExists) {
  expectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, HessianRefusedTest,
                         ::testing::ValuesIn(atEveryResultCount(
                             solidprops::support::hessianRefusedCases())),
                         caseName<HostCase>);

// Runs an accepted call and checks that exactly the slots asked for were
// created and the inputs are unchanged.
std::vector<mxArray *> runAccepted(const std::vector<ArgSpec> &specs,
                                   int nlhs) {
  resetHost();
  const Args args = hostInputs(specs);
  Slots slots;
  const GatewayOutcome outcome = run(nlhs, slots, args);
  EXPECT_FALSE(outcome.failed)
      << outcome.error.id << ": " << outcome.error.message;
  std::vector<mxArray *> results;
  for (int k = 0; k < (nlhs < 1 ? 1 : nlhs); ++k)
    results.push_back(slots.plhs[k]);
  EXPECT_EQ(createdArrays(), results);
  for (int k = nlhs < 1 ? 1 : nlhs; k < 4; ++k)
    EXPECT_EQ(slots.plhs[k], sentinel()) << "slot " << k;
  for (std::size_t k = 0; k < specs.size(); ++k)
    EXPECT_TRUE(sameBits(args[k]->real, specs[k].values)) << "input " << k;
  return results;
}

class HessianAcceptedTest : public GatewayTest,
                            public ::testing::WithParamInterface<MeshInputs> {};

// hvp and curv (W given) or the dense Hessians (W = []) are the core's, at
// every result count and with both summations.
TEST_P(HessianAcceptedTest, GivesTheCoreOperationsBits) {
  const MeshInputs &m = GetParam();
  const std::size_t n = 3 * static_cast<std::size_t>(m.nv);
  const bool dense = m.D.empty();
  for (bool sequential : {false, true}) {
    SCOPED_TRACE(sequential ? "sequential" : "accurate");
    const solidprops::support::HessianResults want =
        solidprops::support::expectedHessianResults(m, sequential);
    std::vector<ArgSpec> args = solidprops::support::meshArgs(m);
    if (sequential) {
      args.push_back(solidprops::support::doubleArg(1, 1, {0.0}));
      args.push_back(solidprops::support::doubleArg(1, 1, {1.0}));
    }
    // With the fifth argument the report takes the slot after the results.
    const int reportSlots = sequential ? 1 : 0;
    for (int nlhs :
         dense ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << nlhs << " results");
      const int asked = nlhs + (nlhs > 0 ? reportSlots : 0);
      const std::vector<mxArray *> got = runAccepted(args, asked);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got[0]->rows, dense ? n : 10u);
      EXPECT_EQ(got[0]->cols, dense ? 10 * n : n);
      EXPECT_TRUE(sameBits(got[0]->real, want.first));
      if (nlhs == 2) {
        EXPECT_EQ(got[1]->rows, 10u);
        EXPECT_EQ(got[1]->cols, 1u);
        EXPECT_TRUE(sameBits(got[1]->real, want.curvatures));
      }
      if (asked > nlhs) {
        EXPECT_EQ(got.back()->rows, 0u) << "checkClosure 0 gives no report";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, HessianAcceptedTest,
    ::testing::ValuesIn(solidprops::support::acceptedMeshInputs()),
    caseName<MeshInputs>);

// Column k of H_q is row q of hvp along the k-th unit vector, bit for bit,
// through the gateway: the two forms read W and lay out their results alike.
TEST_F(GatewayTest, DenseColumnsAreTheProductsAlongUnitVectors) {
  const std::vector<MeshInputs> all = solidprops::support::acceptedMeshInputs();
  for (const MeshInputs &m : {all[1], all[6]}) { // cube, O given; unused rows
    SCOPED_TRACE(m.name);
    MeshInputs denseCall = m;
    denseCall.D.clear();
    const std::vector<double> H =
        runAccepted(solidprops::support::meshArgs(denseCall), 1)[0]->real;
    const std::size_t n = 3 * static_cast<std::size_t>(m.nv);
    for (std::size_t k = 0; k < n; ++k) {
      MeshInputs unit = m;
      unit.D.assign(n, 0.0);
      // D is nv x 3 column-major; column k of grads is vertex k / 3,
      // coordinate k % 3.
      unit.D[k / 3 + (k % 3) * static_cast<std::size_t>(m.nv)] = 1.0;
      const std::vector<double> hvp =
          runAccepted(solidprops::support::meshArgs(unit), 1)[0]->real;
      std::vector<double> row(10 * n), column(10 * n);
      for (std::size_t q = 0; q < 10; ++q)
        for (std::size_t j = 0; j < n; ++j) {
          row[q * n + j] = hvp[q + 10 * j];
          column[q * n + j] = H[j + n * (k + n * q)];
        }
      EXPECT_TRUE(sameBits(row, column)) << "column " << k;
    }
  }
}

} // namespace
