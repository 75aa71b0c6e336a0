// The gateway run through the stand-in host: the order of its host calls,
// every error it raises (and that none leaves a result behind), the result
// slots it fills, and the limits of its 32-bit counts.
#include "host/mex_api.h"
#include "tests/host/host_test_support.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/bits.h"
#include "tests/support/host_calls.h"
#include "tests/support/refused_calls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace solidprops::standin;
using namespace solidprops::hosttest;

using solidprops::support::CornerMatrices;
using solidprops::support::HostCase;
using solidprops::support::hostCube;
using solidprops::support::hostTetra;

Args hostInputs(const CornerMatrices &m) {
  return solidprops::hosttest::hostInputs(solidprops::support::callArgs(m));
}
using solidprops::hosttest::hostInputs;

mxArray *const kSentinel = sentinel();

std::vector<double> values(const mxArray *a) { return a->real; }

using solidprops::support::sameBits;

void expectNear(const std::vector<double> &got,
                const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t r = 0; r < want.size(); ++r)
    EXPECT_NEAR(got[r], want[r], 1e-14) << "row " << r; // rounding tier
}

// ---------------------------------------------------------------------------
// Successful calls.

TEST_F(GatewayTest, CubeFetchesTestsCreatesAndCallsInTheDocumentedOrder) {
  const Args args = hostInputs(hostCube());
  Slots slots;
  ASSERT_FALSE(run(3, slots, args).failed);

  const std::vector<mxArray *> created = createdArrays();
  ASSERT_EQ(created.size(), 3u);
  struct Expected {
    HostCall call;
    const mxArray *array;
    std::int64_t rows, cols;
  };
  std::vector<Expected> want;
  for (int k = 0; k < 5; ++k)
    want.push_back({HostCall::GetPr, args[k], 0, 0});
  for (int k = 0; k < 5; ++k) {
    want.push_back({HostCall::GetM, args[k], 0, 0});
    want.push_back({HostCall::GetN, args[k], 0, 0});
  }
  want.push_back({HostCall::CreateDoubleMatrix, created[0], 10, 1});
  want.push_back({HostCall::CreateDoubleMatrix, created[1], 10, 24});
  want.push_back({HostCall::CreateDoubleMatrix, created[2], 10, 8});
  for (int k = 0; k < 3; ++k)
    want.push_back({HostCall::GetPr, created[k], 0, 0});

  // The class tests come first; from the first data pointer on, the calls
  // are exactly the documented steps.
  std::vector<CallRecord> log = callLog();
  std::size_t first = 0;
  while (first < log.size() && log[first].call != HostCall::GetPr)
    ++first;
  ASSERT_EQ(log.size() - first, want.size());
  for (std::size_t j = 0; j < want.size(); ++j) {
    SCOPED_TRACE(::testing::Message() << "host call " << j);
    const CallRecord &got = log[first + j];
    EXPECT_EQ(got.call, want[j].call);
    EXPECT_EQ(got.array, want[j].array);
    EXPECT_EQ(got.rows, want[j].rows);
    EXPECT_EQ(got.cols, want[j].cols);
  }

  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(slots.plhs[k], created[k]);
  EXPECT_EQ(slots.plhs[3], kSentinel);
  expectNear(values(created[0]),
             {1, 0.5, 0.5, 0.5, 1.0 / 6, 1.0 / 6, 1.0 / 6, 0, 0, 0});
  // The host filled the new matrices with NaN: every element was written.
  for (const mxArray *result : created)
    for (double x : result->real)
      ASSERT_FALSE(std::isnan(x));
}

TEST_F(GatewayTest, TetrahedronProps) {
  Slots slots;
  ASSERT_FALSE(run(3, slots, hostInputs(hostTetra())).failed);
  expectNear(values(slots.plhs[0]),
             {1.0 / 6, 0.25, 0.25, 0.25, 1.0 / 80, 1.0 / 80, 1.0 / 80,
              1.0 / 480, 1.0 / 480, 1.0 / 480});
  EXPECT_EQ(slots.plhs[1]->cols, 12u);
  EXPECT_EQ(slots.plhs[2]->cols, 4u);
}

TEST_F(GatewayTest, DirectionRowsNeedNotMatchTheTriangles) {
  CornerMatrices cube = hostCube();
  cube.V = 10; // vertices 9 and 10 belong to no triangle
  cube.D.assign(30, 1.0);
  Slots slots;
  ASSERT_FALSE(run(3, slots, hostInputs(cube)).failed);
  EXPECT_EQ(slots.plhs[1]->rows, 10u);
  EXPECT_EQ(slots.plhs[1]->cols, 30u);
  EXPECT_EQ(slots.plhs[2]->cols, 10u);
}

TEST_F(GatewayTest, NoTrianglesAndNoVertices) {
  Slots slots;
  ASSERT_FALSE(run(3, slots, hostInputs(CornerMatrices{})).failed);
  // The host gives no data pointer for the empty inputs and results.
  const std::vector<double> props = values(slots.plhs[0]);
  ASSERT_EQ(props.size(), 10u);
  EXPECT_EQ(props[0], 0.0);
  EXPECT_FALSE(std::signbit(props[0]));
  for (int r = 1; r < 10; ++r)
    EXPECT_TRUE(std::isnan(props[r])) << "row " << r;
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(slots.plhs[k]->rows, 10u);
    EXPECT_EQ(slots.plhs[k]->cols, 0u);
  }
}

TEST_F(GatewayTest, NoTrianglesWithVertices) {
  CornerMatrices m;
  m.V = 2;
  m.D.assign(6, 1.0);
  Slots slots;
  ASSERT_FALSE(run(3, slots, hostInputs(m)).failed);
  const std::vector<double> grads = values(slots.plhs[1]);
  ASSERT_EQ(grads.size(), 60u);
  for (std::size_t j = 0; j < grads.size(); ++j) {
    if (j % 10 == 0)
      EXPECT_TRUE(grads[j] == 0.0 && !std::signbit(grads[j])) << j;
    else
      EXPECT_TRUE(std::isnan(grads[j])) << j;
  }
}

// Fewer results than three: only the slots asked for (and always the first)
// are created and written, with the bits of the full call.
class ResultCountTest : public GatewayTest,
                        public ::testing::WithParamInterface<int> {};

TEST_P(ResultCountTest, StoresOnlyTheSlotsAskedForWithTheFullCallsBits) {
  const Args args = hostInputs(hostCube());
  Slots full;
  ASSERT_FALSE(run(3, full, args).failed);
  std::vector<double> reference[3];
  for (int k = 0; k < 3; ++k)
    reference[k] = values(full.plhs[k]);
  resetHost();

  const int nlhs = GetParam();
  const int stored = nlhs < 1 ? 1 : nlhs;
  const Args again = hostInputs(hostCube());
  Slots slots;
  ASSERT_FALSE(run(nlhs, slots, again).failed);
  const std::vector<mxArray *> created = createdArrays();
  ASSERT_EQ(created.size(), static_cast<std::size_t>(stored));
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(::testing::Message() << "slot " << k);
    if (k < stored) {
      ASSERT_EQ(slots.plhs[k], created[k]);
      EXPECT_FALSE(created[k]->destroyed);
      EXPECT_TRUE(sameBits(values(slots.plhs[k]), reference[k]));
    } else {
      EXPECT_EQ(slots.plhs[k], kSentinel);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Nlhs, ResultCountTest, ::testing::Values(0, 1, 2, 3));

// ---------------------------------------------------------------------------
// Refused calls: the shared table, each case at every result count of
// resultCountsToRun, each keeping every invariant of refusalFaults.

class RefusedTest : public GatewayTest,
                    public ::testing::WithParamInterface<HostCase> {};

TEST_P(RefusedTest, RaisesItsErrorBeforeAnyResultExists) {
  expectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTest,
                         ::testing::ValuesIn(atEveryResultCount(
                             solidprops::support::refusedCases())),
                         caseName<HostCase>);

// V = kMaxVertexCount passes the count check, and 3V is formed correctly:
// the stand-in then refuses to allocate the 17 GB grads.
TEST_F(GatewayTest, VertexCountAtTheLimitReachesResultCreation) {
  Args args = hostInputs(CornerMatrices{});
  args[4] = makeUnbacked(71582788, 3);
  Slots slots;
  const GatewayOutcome outcome = run(3, slots, args);
  ASSERT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.error.id, "standin:outOfMemory");
  std::vector<std::int64_t> cols;
  for (const CallRecord &r : callLog())
    if (r.call == HostCall::CreateDoubleMatrix) {
      EXPECT_EQ(r.rows, 10);
      cols.push_back(r.cols);
    }
  EXPECT_EQ(cols, (std::vector<std::int64_t>{1, 214748364}));
}

} // namespace
