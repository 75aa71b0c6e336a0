// solidpropsMeshMex through the stand-in host: every refused call of its
// table, and accepted calls of both forms against models that share no code
// with the mesh operations: the corner form on the corners of V - O, and
// the core's closure check.
#include "host/mex_api.h"
#include "tests/host/host_test_support.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/bits.h"
#include "tests/support/mesh_calls.h"
#include "tests/support/refused_calls.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace solidprops::support {
inline void PrintTo(const MeshInputs &m, std::ostream *os) { *os << m.name; }
inline void PrintTo(const ClosureInputs &c, std::ostream *os) { *os << c.name; }
} // namespace solidprops::support

namespace {

using namespace solidprops::standin;
using namespace solidprops::hosttest;
using solidprops::support::ClosureInputs;
using solidprops::support::HostCase;
using solidprops::support::MeshInputs;
using solidprops::support::sameBits;

class MeshRefusedTest : public GatewayTest,
                        public ::testing::WithParamInterface<HostCase> {};

TEST_P(MeshRefusedTest, RaisesItsErrorBeforeAnyResultExists) {
  expectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshRefusedTest,
                         ::testing::ValuesIn(atEveryResultCount(
                             solidprops::support::meshRefusedCases())),
                         caseName<HostCase>);

// An accepted call: only the slots asked for are created, each rows x
// cols[k] with the model's bits, and the inputs are left as they were.
void expectAccepted(const std::vector<solidprops::support::ArgSpec> &specs,
                    int nlhs, std::size_t rows,
                    const std::vector<std::size_t> &cols,
                    const std::vector<const std::vector<double> *> &want) {
  SCOPED_TRACE(::testing::Message() << nlhs << " outputs");
  resetHost();
  const Args args = hostInputs(specs);
  Slots slots;
  const GatewayOutcome outcome = run(nlhs, slots, args);
  ASSERT_FALSE(outcome.failed)
      << outcome.error.id << ": " << outcome.error.message;
  const int stored = nlhs < 1 ? 1 : nlhs;
  const std::vector<mxArray *> created = createdArrays();
  ASSERT_EQ(created.size(), static_cast<std::size_t>(stored));
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(::testing::Message() << "slot " << k);
    if (k >= static_cast<std::size_t>(stored)) {
      EXPECT_EQ(slots.plhs[k], sentinel());
      continue;
    }
    ASSERT_EQ(slots.plhs[k], created[k]);
    EXPECT_EQ(slots.plhs[k]->rows, rows);
    EXPECT_EQ(slots.plhs[k]->cols, cols[k]);
    EXPECT_TRUE(sameBits(slots.plhs[k]->real, *want[k]))
        << "differs from the model";
  }
  for (std::size_t k = 0; k < specs.size(); ++k)
    EXPECT_TRUE(sameBits(args[k]->real, specs[k].values)) << "input " << k;
}

// O reporting 5 x 0x6666666666666667: no host can hold it, but the product
// of its counts is 3 modulo 2^64. The shape test must not take it for a
// point, or the gateway reads three elements through a null pointer. Run in
// a child process, so that a crash fails this test alone.
TEST(MeshOriginShape, CountsWhoseProductWrapsToThreeAreRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        resetHost();
        std::vector<solidprops::support::ArgSpec> args =
            solidprops::support::meshArgs(
                solidprops::support::acceptedMeshInputs().front());
        args[3] = solidprops::support::unbackedArg(5, 0x6666666666666667u);
        Slots slots;
        const GatewayOutcome outcome = run(3, slots, hostInputs(args));
        std::exit(outcome.failed &&
                          outcome.error.id == "solidprops:meshOrigin" &&
                          outcome.error.message ==
                              solidprops::support::meshOriginMessage()
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

class MeshAcceptedTest : public GatewayTest,
                         public ::testing::WithParamInterface<MeshInputs> {};

// solidpropsMeshMex(V, F, D, O) is solidprops on the corners of V - O, with
// O added back to the centroid, at every result count.
TEST_P(MeshAcceptedTest, GivesTheCornerFormsBitsOnTheShiftedCorners) {
  const MeshInputs &m = GetParam();
  const solidprops::support::Results want =
      solidprops::support::expectedMeshResults(m);
  const std::size_t nv = static_cast<std::size_t>(m.nv);
  for (int nlhs : {0, 1, 2, 3})
    expectAccepted(solidprops::support::meshArgs(m), nlhs, 10, {1, 3 * nv, nv},
                   {&want.props, &want.grads, &want.dirDerivs});
  // summation 1 (sequential) gives solidprops' own bits; with one result
  // there is no report slot.
  const solidprops::support::Results sequential =
      solidprops::support::expectedMeshResults(m, true);
  std::vector<solidprops::support::ArgSpec> args =
      solidprops::support::meshArgs(m);
  args.push_back(solidprops::support::doubleArg(1, 1, {0.0}));
  args.push_back(solidprops::support::doubleArg(1, 1, {1.0}));
  for (int nlhs : {0, 1})
    expectAccepted(args, nlhs, 10, {1}, {&sequential.props});
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, MeshAcceptedTest,
    ::testing::ValuesIn(solidprops::support::acceptedMeshInputs()),
    caseName<MeshInputs>);

class ClosureAcceptedTest
    : public GatewayTest,
      public ::testing::WithParamInterface<ClosureInputs> {};

TEST_P(ClosureAcceptedTest, GivesTheCoreClosureReport) {
  const ClosureInputs &c = GetParam();
  const std::vector<double> want =
      solidprops::support::expectedClosureReport(c.F, c.N, c.nv, c.quick == 1);
  for (int nlhs : {0, 1})
    expectAccepted(solidprops::support::closureArgs(c), nlhs,
                   want.empty() ? 0 : 1, {want.size()}, {&want});
}

INSTANTIATE_TEST_SUITE_P(
    Faces, ClosureAcceptedTest,
    ::testing::ValuesIn(solidprops::support::acceptedClosureInputs()),
    caseName<ClosureInputs>);

// The model's report, read by hand for one open and one reversed cube: the
// counts and the first offender of each kind, 1-based.
TEST(ClosureModel, ReadsTheCountsAndFirstOffenders) {
  const std::vector<ClosureInputs> all =
      solidprops::support::acceptedClosureInputs();
  const std::vector<double> closed =
      solidprops::support::expectedClosureReport(all[0].F, all[0].N, 8, false);
  EXPECT_EQ(closed, std::vector<double>(14, 0.0));
  const std::vector<double> open =
      solidprops::support::expectedClosureReport(all[3].F, all[3].N, 8, false);
  ASSERT_EQ(open.size(), 14u);
  EXPECT_EQ(open[0], 3.0);
  EXPECT_EQ(open[1] + open[2] + open[3], 0.0);
  EXPECT_TRUE(
      solidprops::support::expectedClosureReport(all[0].F, all[0].N, 8, true)
          .empty());
}

} // namespace
