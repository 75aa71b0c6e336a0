#include "tests/support/refused_calls.h"

#include "tests/support/bits.h"

#include <cmath>
#include <limits>
#include <utility>

namespace solidprops::support {

namespace {

const char *const kArgumentNames[5] = {"P1", "P2", "P3", "T", "D"};

// The cube's arguments with argument k replaced.
HostCase cubeCase(std::string name, std::string id, std::string message) {
  HostCase c;
  c.name = std::move(name);
  c.args = callArgs(hostCube());
  c.refused = true;
  c.id = std::move(id);
  c.message = std::move(message);
  return c;
}

// A double matrix of the given shape holding the cube argument's first
// values, repeated.
ArgSpec reshapedArg(const ArgSpec &from, mwSize rows, mwSize cols) {
  std::vector<double> values(rows * cols);
  for (std::size_t j = 0; j < values.size(); ++j)
    values[j] = from.values[j % from.values.size()];
  return doubleArg(rows, cols, std::move(values));
}

void addClassCases(std::vector<HostCase> &cases) {
  struct Kind {
    const char *name;
    const char *arrayClass;
    bool complex;
    double imaginary;
    bool sparse;
  };
  const Kind kinds[] = {
      {"single", "single", false, 0, false},
      {"int32", "int32", false, 0, false},
      {"uint8", "uint8", false, 0, false},
      {"logical", "logical", false, 0, false},
      {"char", "char", false, 0, false},
      {"cell", "cell", false, 0, false},
      {"struct", "struct", false, 0, false},
      {"function handle", "function_handle", false, 0, false},
      {"complex", "double", true, 1, false},
      {"complex zero imaginary", "double", true, 0, false},
      {"sparse", "double", false, 0, true},
  };
  for (int k = 0; k < 5; ++k)
    for (const Kind &kind : kinds) {
      HostCase c =
          cubeCase(std::string(kArgumentNames[k]) + " " + kind.name,
                   "solidprops:inputType", inputTypeMessage(kArgumentNames[k]));
      ArgSpec &a = c.args[static_cast<std::size_t>(k)];
      a.arrayClass = kind.arrayClass;
      a.complex = kind.complex;
      a.imaginary = kind.imaginary;
      a.sparse = kind.sparse;
      cases.push_back(std::move(c));
    }
  // A refused class is reported before a shape error of an earlier argument.
  HostCase c = cubeCase("class before shape", "solidprops:inputType",
                        inputTypeMessage("T"));
  c.args[0] = reshapedArg(c.args[0], 12, 4);
  c.args[3].arrayClass = "int32";
  cases.push_back(std::move(c));
}

void addShapeCases(std::vector<HostCase> &cases) {
  // Column test first, then size test, comparing the full 64-bit counts.
  const struct {
    const char *name;
    int k;
    mwSize rows, cols;
    bool columns;
  } shapes[] = {
      {"P1 with 4 columns", 0, 12, 4, true},
      {"P2 with 2 columns", 1, 12, 2, true},
      {"P3 with 4 columns", 2, 12, 4, true},
      {"T with 4 columns", 3, 12, 4, true},
      {"D with 2 columns", 4, 8, 2, true},
      {"P2 with 4 columns and 13 rows", 1, 13, 4, true},
      {"empty P1", 0, 0, 0, true},
      {"P2 with 13 rows", 1, 13, 3, false},
      {"P3 with 13 rows", 2, 13, 3, false},
      {"T with 13 rows", 3, 13, 3, false},
      {"P2 with 11 rows", 1, 11, 3, false},
  };
  for (const auto &s : shapes) {
    HostCase c = cubeCase(s.name, "MATLAB:matchdims",
                          s.columns ? columnsMessage() : dimensionsMessage());
    ArgSpec &a = c.args[static_cast<std::size_t>(s.k)];
    a = reshapedArg(a, s.rows, s.cols);
    cases.push_back(std::move(c));
  }
  HostCase all =
      cubeCase("all five with 4 columns", "MATLAB:matchdims", columnsMessage());
  for (ArgSpec &a : all.args)
    a = reshapedArg(a, a.rows, 4);
  cases.push_back(std::move(all));

  // Counts that no host can hold the data of.
  const mwSize two31 = mwSize{1} << 31, two32 = mwSize{1} << 32;
  HostCase wide = cubeCase("P2 with 2^32 + 3 columns", "MATLAB:matchdims",
                           columnsMessage());
  wide.args[1] = unbackedArg(12, two32 + 3);
  cases.push_back(std::move(wide));
  HostCase tall = cubeCase("T with 2^32 + 12 rows", "MATLAB:matchdims",
                           dimensionsMessage());
  tall.args[3] = unbackedArg(two32 + 12, 3);
  cases.push_back(std::move(tall));
  for (mwSize rows : {two31, two32 + 12}) {
    HostCase c =
        cubeCase(std::to_string(rows) + " triangles",
                 "solidprops:tooManyTriangles", tooManyTrianglesMessage(rows));
    for (std::size_t k = 0; k < 4; ++k)
      c.args[k] = unbackedArg(rows, 3);
    cases.push_back(std::move(c));
  }
  for (mwSize rows : {mwSize{71582789}, two32 + 8}) {
    HostCase c =
        cubeCase(std::to_string(rows) + " vertices",
                 "solidprops:tooManyVertices", tooManyVerticesMessage(rows));
    c.args[4] = unbackedArg(rows, 3);
    cases.push_back(std::move(c));
  }
}

void addVertexNumberCases(std::vector<HostCase> &cases) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char *name;
    int row, corner; // 0-based
    double t;
    const char *shown;
  } bad[] = {
      {"zero", 0, 0, 0.0, "0"},
      {"above V", 11, 2, 9.0, "9"},
      {"fraction", 4, 1, 2.5, "2.5"},
      {"NaN", 6, 0, std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {"Inf", 2, 2, inf, "Inf"},
      {"-Inf", 3, 1, -inf, "-Inf"},
      {"minus zero", 9, 0, -0.0, "-0"},
      {"huge", 1, 1, 1e300, "1e+300"},
      {"2^32 + 1", 7, 2, 4294967297.0, "4294967297"},
      {"tenth", 8, 1, 0.1, "0.1"},
  };
  for (const auto &b : bad) {
    HostCase c =
        cubeCase(std::string("T ") + b.name, "solidprops:vertexNumber",
                 vertexNumberMessage(b.row + 1, b.corner + 1, b.shown, 8));
    c.args[3].values[static_cast<std::size_t>(b.row + 12 * b.corner)] = b.t;
    cases.push_back(std::move(c));
  }
  HostCase none = cubeCase("T with no vertices", "solidprops:vertexNumber",
                           noVertexMessage(1, 1, "1"));
  none.args[4] = doubleArg(0, 3, {});
  cases.push_back(std::move(none));
  // The first invalid number in row order, then corner order, is reported.
  HostCase first =
      cubeCase("T first invalid in row order", "solidprops:vertexNumber",
               vertexNumberMessage(5, 3, "30", 8));
  first.args[3].values[5] = 20;          // T(6,1)
  first.args[3].values[4 + 2 * 12] = 30; // T(5,3)
  cases.push_back(std::move(first));
}

int countOf(const std::vector<standin::CallRecord> &log, standin::HostCall c) {
  int n = 0;
  for (const standin::CallRecord &r : log)
    n += r.call == c;
  return n;
}

} // namespace

std::string inputCountMessage() {
  return "Expected five inputs: solidprops(P1, P2, P3, T, D).";
}

std::string outputCountMessage() {
  return "Expected at most three outputs: "
         "[props, grads, dirDerivs] = solidprops(P1, P2, P3, T, D).";
}

std::string inputTypeMessage(const char *argument) {
  return std::string(argument) + " must be a real, full double matrix.";
}

std::string columnsMessage() { return "All matrices must have 3 columns."; }

std::string dimensionsMessage() {
  return "Dimensions of matices do not match.";
}

std::string tooManyTrianglesMessage(std::uint64_t rows) {
  return "P1, P2, P3 and T have " + std::to_string(rows) +
         " rows; at most 2147483647 triangles are supported.";
}

std::string tooManyVerticesMessage(std::uint64_t rows) {
  return "D has " + std::to_string(rows) +
         " rows; at most 71582788 vertices are supported, so that grads "
         "(10 x 3V) has fewer than 2^31 elements.";
}

std::string vertexNumberMessage(int row, int corner, const std::string &shown,
                                std::int64_t V) {
  return "T(" + std::to_string(row) + "," + std::to_string(corner) + ") is " +
         shown + "; vertex numbers must be whole numbers from 1 to " +
         std::to_string(V) + ", the row count of D.";
}

std::string noVertexMessage(int row, int corner, const std::string &shown) {
  return "T(" + std::to_string(row) + "," + std::to_string(corner) + ") is " +
         shown + ", but D has no rows, so there is no vertex for T to name.";
}

std::vector<HostCase> refusedCases() {
  std::vector<HostCase> cases;
  const std::vector<ArgSpec> cube = callArgs(hostCube());
  const struct {
    const char *name;
    std::size_t count;
  } inputCounts[] = {{"no inputs", 0}, {"four inputs", 4}, {"six inputs", 6}};
  for (const auto &n : inputCounts) {
    HostCase c = cubeCase(n.name, "solidprops:inputCount", inputCountMessage());
    c.args.resize(n.count, doubleArg(1, 1, {1.0}));
    cases.push_back(std::move(c));
  }
  HostCase outputs =
      cubeCase("four outputs", "solidprops:outputCount", outputCountMessage());
  outputs.nout = 4;
  cases.push_back(std::move(outputs));
  addClassCases(cases);
  addShapeCases(cases);
  addVertexNumberCases(cases);
  return cases;
}

std::vector<int> resultCountsToRun(const HostCase &c) {
  if (c.id == "solidprops:outputCount")
    return {c.nout};
  return {0, 1, 3};
}

HostCase withResultCount(HostCase c, int nout) {
  c.nout = nout;
  c.name += ", " + std::to_string(nout) + (nout == 1 ? " output" : " outputs");
  return c;
}

std::vector<std::string>
refusalFaults(const HostCase &c, const standin::GatewayOutcome &outcome,
              mxArray *const *slots, std::size_t slotCount,
              const mxArray *unwritten,
              const std::vector<const mxArray *> &inputs) {
  using standin::HostCall;
  std::vector<std::string> faults;
  if (!outcome.failed) {
    faults.push_back("was accepted");
    return faults;
  }
  if (outcome.error.id != c.id)
    faults.push_back("identifier " + outcome.error.id + ", expected " + c.id);
  if (outcome.error.message != c.message)
    faults.push_back("message \"" + outcome.error.message + "\", expected \"" +
                     c.message + "\"");
  const std::vector<standin::CallRecord> &log = standin::callLog();
  if (log.empty() || log.back().call != HostCall::ErrMsgIdAndTxt)
    faults.push_back("the error did not come from the host's error call");
  if (!standin::createdArrays().empty())
    faults.push_back("a result was created before the error");
  for (std::size_t s = 0; s < slotCount; ++s)
    if (slots[s] != unwritten)
      faults.push_back("result slot " + std::to_string(s) +
                       " was written before the error");
  for (std::size_t k = 0; k < inputs.size() && k < c.args.size(); ++k) {
    const ArgSpec &a = c.args[k];
    const bool realDouble = a.arrayClass == "double" && !a.complex && !a.sparse;
    if (realDouble && !a.unbacked && !sameBits(inputs[k]->real, a.values))
      faults.push_back("input " + std::to_string(k + 1) + " was changed");
  }
  if ((c.id == "solidprops:inputCount" || c.id == "solidprops:outputCount") &&
      log.size() != 1)
    faults.push_back("the counts were not tested before any other host call");
  if (c.id == "solidprops:inputType" && countOf(log, HostCall::GetPr) != 0)
    faults.push_back("data was fetched before the class test passed");
  for (const std::string &fault : standin::hostFaults())
    faults.push_back("host fault: " + fault);
  return faults;
}

} // namespace solidprops::support
