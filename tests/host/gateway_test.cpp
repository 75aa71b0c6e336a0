// The gateway run through the stand-in host: the order of its host calls,
// every error it raises (and that none leaves a result behind), the result
// slots it fills, and the limits of its 32-bit counts.
#include "host/mex_api.h"
#include "tests/host/stand_in_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace solidprops::standin;

// Triangles and vertex numbers, expanded to the five inputs.
struct Mesh {
  int N = 0, V = 0;
  std::vector<double> P1, P2, P3, T, D;
};

Mesh expand(const std::vector<std::vector<double>> &vertices,
            const std::vector<std::vector<int>> &faces) {
  Mesh m;
  m.N = static_cast<int>(faces.size());
  m.V = static_cast<int>(vertices.size());
  std::vector<double> *P[3] = {&m.P1, &m.P2, &m.P3};
  for (auto *p : P)
    p->assign(3 * m.N, 0.0);
  m.T.assign(3 * m.N, 0.0);
  for (int i = 0; i < m.N; ++i)
    for (int k = 0; k < 3; ++k) {
      const int v = faces[i][k];
      m.T[i + k * m.N] = v;
      for (int c = 0; c < 3; ++c)
        (*P[k])[i + c * m.N] = vertices[v - 1][c];
    }
  // Direction vectors that differ from vertex to vertex and axis to axis.
  m.D.resize(3 * m.V);
  for (int j = 0; j < 3 * m.V; ++j)
    m.D[j] = 0.25 + 0.125 * (j % 7);
  return m;
}

// The unit cube [0, 1]^3 as twelve outward triangles.
Mesh makeCube() {
  return expand({{0, 0, 0},
                 {1, 0, 0},
                 {0, 1, 0},
                 {1, 1, 0},
                 {0, 0, 1},
                 {1, 0, 1},
                 {0, 1, 1},
                 {1, 1, 1}},
                {{1, 3, 4},
                 {1, 4, 2},
                 {5, 6, 8},
                 {5, 8, 7},
                 {1, 2, 6},
                 {1, 6, 5},
                 {3, 7, 8},
                 {3, 8, 4},
                 {1, 5, 7},
                 {1, 7, 3},
                 {2, 4, 8},
                 {2, 8, 6}});
}

// The tetrahedron O, E1, E2, E3, outward.
Mesh makeTetra() {
  return expand({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                {{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}});
}

using Args = std::vector<const mxArray *>;

Args hostInputs(const Mesh &m) {
  const mwSize N = static_cast<mwSize>(m.N), V = static_cast<mwSize>(m.V);
  return {makeDouble(N, 3, m.P1), makeDouble(N, 3, m.P2),
          makeDouble(N, 3, m.P3), makeDouble(N, 3, m.T), makeDouble(V, 3, m.D)};
}

// Stands in every result slot before a call, so a written slot shows.
mxArray sentinelArray{};
mxArray *const kSentinel = &sentinelArray;

struct Slots {
  mxArray *plhs[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
};

GatewayOutcome run(int nlhs, Slots &slots, Args args) {
  return callGateway(mexFunction, nlhs, slots.plhs,
                     static_cast<int>(args.size()), args.data());
}

class GatewayTest : public ::testing::Test {
protected:
  void SetUp() override { resetHost(); }
  void TearDown() override {
    EXPECT_TRUE(hostFaults().empty()) << hostFaults().front();
    resetHost();
  }
};

std::vector<double> values(const mxArray *a) { return a->real; }

bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() &&
         (a.empty() ||
          std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void expectNear(const std::vector<double> &got,
                const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t r = 0; r < want.size(); ++r)
    EXPECT_NEAR(got[r], want[r], 1e-14) << "row " << r; // rounding tier
}

// ---------------------------------------------------------------------------
// Successful calls.

TEST_F(GatewayTest, CubeFetchesTestsCreatesAndCallsInTheDocumentedOrder) {
  const Args args = hostInputs(makeCube());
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
  ASSERT_FALSE(run(3, slots, hostInputs(makeTetra())).failed);
  expectNear(values(slots.plhs[0]),
             {1.0 / 6, 0.25, 0.25, 0.25, 1.0 / 80, 1.0 / 80, 1.0 / 80,
              1.0 / 480, 1.0 / 480, 1.0 / 480});
  EXPECT_EQ(slots.plhs[1]->cols, 12u);
  EXPECT_EQ(slots.plhs[2]->cols, 4u);
}

TEST_F(GatewayTest, DirectionRowsNeedNotMatchTheTriangles) {
  Mesh cube = makeCube();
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
  ASSERT_FALSE(run(3, slots, hostInputs(Mesh{})).failed);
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
  Mesh m;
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
  const Args args = hostInputs(makeCube());
  Slots full;
  ASSERT_FALSE(run(3, full, args).failed);
  std::vector<double> reference[3];
  for (int k = 0; k < 3; ++k)
    reference[k] = values(full.plhs[k]);
  resetHost();

  const int nlhs = GetParam();
  const int stored = nlhs < 1 ? 1 : nlhs;
  const Args again = hostInputs(makeCube());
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
// Refused calls.

struct Call {
  int nlhs = 3;
  Args args;
};

struct RefusedCase {
  std::string name;
  std::function<Call()> make;
  std::string id;
  std::string message;
};

const char *const kColumns = "All matrices must have 3 columns.";
const char *const kSizes = "Dimensions of matices do not match.";
const char *const kNames[5] = {"P1", "P2", "P3", "T", "D"};

Call cubeCall() { return {3, hostInputs(makeCube())}; }

// The cube with argument k replaced by a double matrix of another shape.
Call cubeWithShape(int k, mwSize rows, mwSize cols) {
  Call c = cubeCall();
  c.args[k] = makeArray(ArrayClass::Double, rows, cols);
  return c;
}

// The cube with P1, P2, P3 and T reporting rows triangles, holding no data.
Call cubeWithTriangleRows(mwSize rows) {
  Call c = cubeCall();
  for (int k = 0; k < 4; ++k)
    c.args[k] = makeUnbacked(rows, 3);
  return c;
}

Call cubeWithVertexNumber(int row, int corner, double t) {
  Mesh m = makeCube();
  m.T[row + corner * m.N] = t;
  return {3, hostInputs(m)};
}

std::vector<RefusedCase> refusedCases() {
  std::vector<RefusedCase> cases;
  auto add = [&](std::string name, std::function<Call()> make, std::string id,
                 std::string message) {
    cases.push_back(
        {std::move(name), std::move(make), std::move(id), std::move(message)});
  };

  const std::string inputCount =
      "Expected five inputs: solidprops(P1, P2, P3, T, D).";
  for (int nrhs : {0, 4, 6})
    add(
        "nrhs" + std::to_string(nrhs),
        [nrhs] {
          Call c = cubeCall();
          c.args.resize(static_cast<std::size_t>(nrhs), c.args[0]);
          return c;
        },
        "solidprops:inputCount", inputCount);
  add(
      "nlhs4",
      [] {
        Call c = cubeCall();
        c.nlhs = 4;
        return c;
      },
      "solidprops:outputCount",
      "Expected at most three outputs: "
      "[props, grads, dirDerivs] = solidprops(P1, P2, P3, T, D).");

  struct Kind {
    const char *name;
    ArrayClass arrayClass;
    bool complex, sparse;
  };
  const Kind refusedKinds[] = {
      {"single", ArrayClass::Single, false, false},
      {"int32", ArrayClass::Int32, false, false},
      {"uint8", ArrayClass::Uint8, false, false},
      {"logical", ArrayClass::Logical, false, false},
      {"char", ArrayClass::Char, false, false},
      {"cell", ArrayClass::Cell, false, false},
      {"struct", ArrayClass::Struct, false, false},
      {"function", ArrayClass::FunctionHandle, false, false},
      {"complex", ArrayClass::Double, true, false},
      {"sparse", ArrayClass::Double, false, true},
  };
  for (int k = 0; k < 5; ++k)
    for (const Kind &kind : refusedKinds)
      add(
          std::string(kNames[k]) + "_" + kind.name,
          [k, kind] {
            Call c = cubeCall();
            const mwSize rows = k == 4 ? 8 : 12;
            c.args[k] =
                makeArray(kind.arrayClass, rows, 3, kind.complex, kind.sparse);
            return c;
          },
          "solidprops:inputType",
          std::string(kNames[k]) + " must be a real, full double matrix.");
  // A refused class is reported before a shape error of an earlier argument.
  add(
      "classBeforeShape",
      [] {
        Call c = cubeWithShape(0, 12, 4);
        c.args[3] = makeArray(ArrayClass::Int32, 12, 3);
        return c;
      },
      "solidprops:inputType", "T must be a real, full double matrix.");

  // Column test, then size test, comparing the full 64-bit counts.
  add(
      "P1_4cols", [] { return cubeWithShape(0, 12, 4); }, "MATLAB:matchdims",
      kColumns);
  add(
      "P2_2cols", [] { return cubeWithShape(1, 12, 2); }, "MATLAB:matchdims",
      kColumns);
  add(
      "P3_4cols", [] { return cubeWithShape(2, 12, 4); }, "MATLAB:matchdims",
      kColumns);
  add(
      "T_4cols", [] { return cubeWithShape(3, 12, 4); }, "MATLAB:matchdims",
      kColumns);
  add(
      "D_2cols", [] { return cubeWithShape(4, 8, 2); }, "MATLAB:matchdims",
      kColumns);
  add(
      "P2_2pow32plus3cols",
      [] {
        Call c = cubeCall();
        c.args[1] = makeUnbacked(12, (mwSize{1} << 32) + 3);
        return c;
      },
      "MATLAB:matchdims", kColumns);
  add(
      "all_4cols",
      [] {
        Call c = cubeCall();
        for (int k = 0; k < 5; ++k)
          c.args[k] = makeArray(ArrayClass::Double, 12, 4);
        return c;
      },
      "MATLAB:matchdims", kColumns);
  add(
      "P2_4cols_and_13rows", [] { return cubeWithShape(1, 13, 4); },
      "MATLAB:matchdims", kColumns);
  add(
      "P2_13rows", [] { return cubeWithShape(1, 13, 3); }, "MATLAB:matchdims",
      kSizes);
  add(
      "P3_13rows", [] { return cubeWithShape(2, 13, 3); }, "MATLAB:matchdims",
      kSizes);
  add(
      "T_13rows", [] { return cubeWithShape(3, 13, 3); }, "MATLAB:matchdims",
      kSizes);
  add(
      "T_2pow32plus12rows",
      [] {
        Call c = cubeCall();
        c.args[3] = makeUnbacked((mwSize{1} << 32) + 12, 3);
        return c;
      },
      "MATLAB:matchdims", kSizes);

  // Counts that do not fit the core's 32-bit counts.
  add(
      "triangles_2pow31", [] { return cubeWithTriangleRows(mwSize{1} << 31); },
      "solidprops:tooManyTriangles",
      "P1, P2, P3 and T have 2147483648 rows; at most 2147483647 triangles "
      "are supported.");
  add(
      "triangles_2pow32plus12",
      [] { return cubeWithTriangleRows((mwSize{1} << 32) + 12); },
      "solidprops:tooManyTriangles",
      "P1, P2, P3 and T have 4294967308 rows; at most 2147483647 triangles "
      "are supported.");
  const std::string vertexLimit =
      " rows; at most 71582788 vertices are supported, so that grads "
      "(10 x 3V) has fewer than 2^31 elements.";
  add(
      "vertices_71582789",
      [] {
        Call c = cubeCall();
        c.args[4] = makeUnbacked(71582789, 3);
        return c;
      },
      "solidprops:tooManyVertices", "D has 71582789" + vertexLimit);
  add(
      "vertices_2pow32plus8",
      [] {
        Call c = cubeCall();
        c.args[4] = makeUnbacked((mwSize{1} << 32) + 8, 3);
        return c;
      },
      "solidprops:tooManyVertices", "D has 4294967304" + vertexLimit);

  // Vertex numbers, named by 1-based row and column and by value.
  struct Bad {
    const char *name;
    int row, corner;
    double t;
    const char *shown;
  };
  const double inf = HUGE_VAL;
  const Bad bad[] = {
      {"zero", 0, 0, 0.0, "0"},
      {"aboveV", 11, 2, 9.0, "9"},
      {"fraction", 4, 1, 2.5, "2.5"},
      {"nan", 6, 0, std::nan(""), "NaN"},
      {"inf", 2, 2, inf, "Inf"},
      {"minusInf", 3, 1, -inf, "-Inf"},
      {"minusZero", 9, 0, -0.0, "-0"},
      {"huge", 1, 1, 1e300, "1e+300"},
      {"aboveTwoPow32", 7, 2, 4294967297.0, "4294967297"},
      {"tenth", 8, 1, 0.1, "0.1"},
  };
  for (const Bad &b : bad)
    add(
        std::string("T_") + b.name,
        [b] { return cubeWithVertexNumber(b.row, b.corner, b.t); },
        "solidprops:vertexNumber",
        "T(" + std::to_string(b.row + 1) + "," + std::to_string(b.corner + 1) +
            ") is " + b.shown +
            "; vertex numbers must be whole numbers from 1 to 8, the row "
            "count of D.");
  add(
      "T_noVertices",
      [] {
        Call c = cubeCall();
        c.args[4] = makeDouble(0, 3, {});
        return c;
      },
      "solidprops:vertexNumber",
      "T(1,1) is 1, but D has no rows, so there is no vertex for T to name.");
  return cases;
}

class RefusedTest : public GatewayTest,
                    public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTest, RaisesItsErrorBeforeAnyResultExists) {
  const RefusedCase &c = GetParam();
  const Call call = c.make();
  Slots slots;
  const GatewayOutcome outcome = run(call.nlhs, slots, call.args);
  ASSERT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.error.id, c.id);
  EXPECT_EQ(outcome.error.message, c.message);
  for (mxArray *slot : slots.plhs)
    EXPECT_EQ(slot, kSentinel);
  EXPECT_TRUE(createdArrays().empty());
  ASSERT_FALSE(callLog().empty());
  EXPECT_EQ(callLog().back().call, HostCall::ErrMsgIdAndTxt);

  bool fetched = false;
  for (const CallRecord &r : callLog())
    fetched = fetched || r.call == HostCall::GetPr;
  // Counts and classes are refused before any data pointer is fetched, and
  // counts before any input is asked about at all.
  if (c.id == "solidprops:inputCount" || c.id == "solidprops:outputCount") {
    EXPECT_EQ(callLog().size(), 1u);
  }
  if (c.id == "solidprops:inputType") {
    EXPECT_FALSE(fetched);
  }
}

std::string caseName(const ::testing::TestParamInfo<RefusedCase> &param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTest,
                         ::testing::ValuesIn(refusedCases()), caseName);

// V = kMaxVertexCount passes the count check, and 3V is formed correctly:
// the stand-in then refuses to allocate the 17 GB grads.
TEST_F(GatewayTest, VertexCountAtTheLimitReachesResultCreation) {
  Args args = hostInputs(Mesh{});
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
