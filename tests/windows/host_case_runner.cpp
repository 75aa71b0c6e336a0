#include "tests/windows/host_case_runner.h"

#include "core/evaluation_paths.h"
#include "core/mass_properties.h"
#include "host/mex_api.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace solidprops::hostcases {
namespace {

using namespace solidprops::standin;

// Copying the bytes is the defined way to read a double's representation, and it keeps what a
// numeric conversion would lose: the sign of zero and the payload of a NaN.
std::uint64_t bitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double fromBits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Compares bytes, not numbers, so a NaN equals the same NaN and 0 differs from -0. The empty case
// is settled first because data() of an empty vector may be null, which memcmp must not be given.
bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() &&
         (a.empty() ||
          std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// ---------------------------------------------------------------------------
// The cases.

/// One argument as the host would hand it over.
struct ArgSpec {
  std::string arrayClass; ///< the host's class name: double, int32, cell, ...
  mwSize rows = 0, cols = 0;
  bool complex = false, sparse = false;
  bool unbacked = false;      ///< reports its size, holds no data
  std::vector<double> values; ///< column-major, for a real, full double
};

// By default an accepted call for three results. id and message count only when refused is set,
// and props only when hasProps is set.
struct HostCase {
  std::string name;
  int nout = 3;
  std::vector<ArgSpec> args;
  bool refused = false;
  std::string id, message; ///< when refused
  /// Refused by the host itself, after the gateway stored a result.
  bool mayStoreBeforeError = false;
  bool hasProps = false; ///< props of a fixture, to the rounding tier
  std::vector<double> props;
};

// Prints a failure at once, so the output survives a later crash as far as it was flushed, and
// counts it; the count decides the result of runHostCases.
class Failures {
public:
  void add(const std::string &where, const std::string &what) {
    std::printf("FAIL %s: %s\n", where.c_str(), what.c_str());
    ++count_;
  }
  int count() const { return count_; }

private:
  int count_ = 0;
};

// Takes exactly 16 hex digits, so 3ff0000000000000 gives 1.0. The end pointer has to reach the end
// of the token, which turns down a token with a stray letter in it. x is left alone on failure.
bool parseHex(const std::string &token, double &x) {
  if (token.size() != 16)
    return false;
  char *end = nullptr;
  const unsigned long long b = std::strtoull(token.c_str(), &end, 16);
  if (end != token.c_str() + token.size())
    return false;
  x = fromBits(b);
  return true;
}

// The format of export_host_cases.m: one keyword per line, "end" after each
// case; numbers as 16 hex digits of their bits.
bool readCases(const std::string &path, std::vector<HostCase> &cases,
               Failures &failures) {
  // Binary mode gives the same bytes on every platform; a carriage return before the line feed is
  // taken off below.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    failures.add(path, "cannot be read");
    return false;
  }
  HostCase c;
  std::string line;
  int lineNumber = 0;
  // Reports the file and line and gives the false that readCases returns. Cases already closed by
  // "end" stay in the list, and the reported failure makes the whole run fail.
  auto bad = [&](const std::string &why) {
    failures.add(path + ":" + std::to_string(lineNumber), why);
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Only the first space separates, so case names and messages may contain spaces. For a line
    // without one, find gives npos and substr takes the whole line as the key, as for "end".
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string rest =
        space == std::string::npos ? std::string() : line.substr(space + 1);
    std::istringstream words(rest);
    if (key.empty() || key[0] == '#') {
      continue;
    } else if (key == "case") {
      // Starts from the defaults, so a case without a nout line asks for three results.
      c = HostCase{};
      c.name = rest;
    } else if (key == "nout") {
      if (!(words >> c.nout))
        return bad("bad nout");
    } else if (key == "arg") {
      ArgSpec a;
      int complex = 0, sparse = 0;
      unsigned long long rows = 0, cols = 0;
      std::string data;
      // Six fields are required: class, rows, columns, the complex and sparse flags, and either
      // "values" or "-". A real 1 x 3 row would begin "double 1 3 0 0 values" and go on with three
      // 16-digit numbers.
      if (!(words >> a.arrayClass >> rows >> cols >> complex >> sparse >> data))
        return bad("bad arg");
      a.rows = static_cast<mwSize>(rows);
      a.cols = static_cast<mwSize>(cols);
      a.complex = complex != 0;
      a.sparse = sparse != 0;
      if (data == "values") {
        std::string token;
        while (words >> token) {
          double x;
          if (!parseHex(token, x))
            return bad("bad value " + token);
          a.values.push_back(x);
        }
        // The product of the sizes must match, so a 12 x 3 argument needs 36 values. A cut-off
        // line is caught here and not later as a wrong result.
        if (a.values.size() != rows * cols)
          return bad("wrong number of values");
      } else if (data != "-") {
        return bad("bad arg data " + data);
      }
      c.args.push_back(std::move(a));
    } else if (key == "error") {
      c.refused = true;
      c.id = rest;
    } else if (key == "message") {
      c.message = rest;
    } else if (key == "props") {
      // The tokens are appended to c.props, and exactly 10 must be there afterwards, because
      // checkCase indexes all ten rows when hasProps is set.
      std::string token;
      while (words >> token) {
        double x;
        if (!parseHex(token, x))
          return bad("bad props value " + token);
        c.props.push_back(x);
      }
      if (c.props.size() != 10)
        return bad("props needs 10 values");
      c.hasProps = true;
    } else if (key == "end") {
      cases.push_back(std::move(c));
      // A moved-from case has unspecified contents, so it is replaced before more lines are read
      // into it.
      c = HostCase{};
    } else {
      return bad("unknown keyword " + key);
    }
  }
  return true;
}

// values must be column-major with rows x cols entries; nothing here checks that.
ArgSpec doubleArg(mwSize rows, mwSize cols, std::vector<double> values) {
  ArgSpec a;
  a.arrayClass = "double";
  a.rows = rows;
  a.cols = cols;
  a.values = std::move(values);
  return a;
}

// Has a size but no values, so callOnce builds it with makeUnbacked and billions of rows cost no
// memory.
ArgSpec unbackedArg(mwSize rows, mwSize cols) {
  ArgSpec a;
  a.arrayClass = "double";
  a.rows = rows;
  a.cols = cols;
  a.unbacked = true;
  return a;
}

// Counts that no host can hold the data of: arrays that only report their
// size. The identifiers and messages are those of the gateway's own tests.
std::vector<HostCase> countLimitCases(const HostCase &cube) {
  // checkCase compares whole strings, so these texts must agree with the gateway's letter for
  // letter.
  const char *const kColumns = "All matrices must have 3 columns.";
  const char *const kSizes = "Dimensions of matices do not match.";
  const mwSize two31 = mwSize{1} << 31, two32 = mwSize{1} << 32;
  std::vector<HostCase> cases;
  // Adds a case that must be refused and leaves nout at 3, so the gateway is asked for all its
  // results.
  auto refuse = [&](std::string name, std::vector<ArgSpec> args, std::string id,
                    std::string message) {
    HostCase c;
    c.name = std::move(name);
    c.args = std::move(args);
    c.refused = true;
    c.id = std::move(id);
    c.message = std::move(message);
    cases.push_back(std::move(c));
  };
  // Replaces one argument in a copy of the cube's list, where 0, 1 and 2 are P1, P2 and P3, 3 is T
  // and 4 is D. The other four stay valid, so the refusal can only be about the replaced one.
  auto cubeWith = [&](int k, ArgSpec a) {
    std::vector<ArgSpec> args = cube.args;
    args[static_cast<std::size_t>(k)] = std::move(a);
    return args;
  };
  // Changes P1, P2, P3 and T together. Their row counts then agree, which leaves the number of
  // triangles as the reason to refuse.
  auto triangleRows = [&](mwSize rows) {
    std::vector<ArgSpec> args = cube.args;
    for (int k = 0; k < 4; ++k)
      args[static_cast<std::size_t>(k)] = unbackedArg(rows, 3);
    return args;
  };
  // The low 32 bits of 2^32 + 3 are 3, so a column count cut to 32 bits would look right. The next
  // case does the same with rows: 2^32 + 12 would be cut to 12, the row count of the other
  // arguments.
  refuse("P2 with 2^32 + 3 columns", cubeWith(1, unbackedArg(12, two32 + 3)),
         "MATLAB:matchdims", kColumns);
  refuse("T with 2^32 + 12 rows", cubeWith(3, unbackedArg(two32 + 12, 3)),
         "MATLAB:matchdims", kSizes);
  // 2147483648 is one more than the largest 32-bit signed integer, the first count over the limit.
  // The case after it would look like a harmless 12 if cut to 32 bits.
  refuse("2^31 triangles", triangleRows(two31), "solidprops:tooManyTriangles",
         "P1, P2, P3 and T have 2147483648 rows; at most 2147483647 "
         "triangles are supported.");
  refuse("2^32 + 12 triangles", triangleRows(two32 + 12),
         "solidprops:tooManyTriangles",
         "P1, P2, P3 and T have 4294967308 rows; at most 2147483647 "
         "triangles are supported.");
  // grads has 10 x 3V elements. V = 71582788 gives 2147483640, just below 2^31 = 2147483648, while
  // one vertex more gives 2147483670.
  const std::string vertexLimit =
      " rows; at most 71582788 vertices are supported, so that grads "
      "(10 x 3V) has fewer than 2^31 elements.";
  refuse("71582789 vertices", cubeWith(4, unbackedArg(71582789, 3)),
         "solidprops:tooManyVertices", "D has 71582789" + vertexLimit);
  refuse("2^32 + 8 vertices", cubeWith(4, unbackedArg(two32 + 8, 3)),
         "solidprops:tooManyVertices", "D has 4294967304" + vertexLimit);
  // At the limit the counts pass and 3V is formed right; the stand-in host
  // then refuses the 17 GB of grads, as a host out of memory does.
  std::vector<ArgSpec> none(4, doubleArg(0, 3, {}));
  none.push_back(unbackedArg(71582788, 3));
  refuse("71582788 vertices, no triangles", none, "standin:outOfMemory",
         "out of memory");
  // Applies to the case just added, so it must directly follow that refuse call. Without it
  // callOnce would report the result created before the host ran out of memory.
  cases.back().mayStoreBeforeError = true;
  return cases;
}

// ---------------------------------------------------------------------------
// Calls.

mxArray sentinelArray{};
// Only the address matters: a slot that still equals it was not written. A null could not serve,
// since a gateway might store one.
mxArray *const kSentinel = &sentinelArray;

// An unknown name clears known and falls back to Double, so callOnce can report it and still go
// through with the call.
ArrayClass classNamed(const std::string &name, bool &known) {
  known = true;
  if (name == "double")
    return ArrayClass::Double;
  if (name == "single")
    return ArrayClass::Single;
  if (name == "int32")
    return ArrayClass::Int32;
  if (name == "uint8")
    return ArrayClass::Uint8;
  if (name == "logical")
    return ArrayClass::Logical;
  if (name == "char")
    return ArrayClass::Char;
  if (name == "cell")
    return ArrayClass::Cell;
  if (name == "struct")
    return ArrayClass::Struct;
  if (name == "function_handle")
    return ArrayClass::FunctionHandle;
  known = false;
  return ArrayClass::Double;
}

struct Outcome {
  bool failed = false;
  HostError error;
  std::string calls;                       ///< the host calls, in order
  std::vector<std::vector<double>> values; ///< of each stored slot
  std::vector<mwSize> rows, cols;
};

// The switch has no default, so a compiler that checks enumerations can point out a missing name.
// The final "?" covers a value outside the enumeration.
const char *callName(HostCall call) {
  switch (call) {
  case HostCall::GetPr:
    return "GetPr";
  case HostCall::GetM:
    return "GetM";
  case HostCall::GetN:
    return "GetN";
  case HostCall::CreateDoubleMatrix:
    return "Create";
  case HostCall::DestroyArray:
    return "Destroy";
  case HostCall::IsDouble:
    return "IsDouble";
  case HostCall::IsComplex:
    return "IsComplex";
  case HostCall::IsSparse:
    return "IsSparse";
  case HostCall::ErrMsgIdAndTxt:
    return "Error";
  }
  return "?";
}

// The host calls as text, each array named by its role: a0 to a4 the
// arguments, r0, r1, ... the created matrices in creation order.
std::string describeCalls(const std::vector<const mxArray *> &inputs) {
  const std::vector<mxArray *> created = createdArrays();
  // Looks among the arguments first and then among the created matrices, giving "GetN a4" for a
  // query on the fifth argument. As no address gets into the text, transcripts of different runs
  // can be compared.
  auto label = [&](const mxArray *a) -> std::string {
    if (a == nullptr)
      return "";
    for (std::size_t k = 0; k < inputs.size(); ++k)
      if (inputs[k] == a)
        return " a" + std::to_string(k);
    for (std::size_t k = 0; k < created.size(); ++k)
      if (created[k] == a)
        return " r" + std::to_string(k);
    return " ?";
  };
  std::string text;
  for (const CallRecord &r : callLog()) {
    if (!text.empty())
      text += ",";
    text += callName(r.call);
    text += label(r.array);
    // Sizes are added for creations only, so a result of the wrong shape shows in the log even if
    // the call fails later.
    if (r.call == HostCall::CreateDoubleMatrix)
      text += " " + std::to_string(r.rows) + "x" + std::to_string(r.cols);
  }
  return text;
}

// One gateway call on a fresh host, with every check that holds for any
// call: the host saw no misuse; a refused call ends in the error call and
// leaves every slot as it was; an accepted call stores the slots asked for
// (always the first), and every matrix it created is either stored or
// handed back.
Outcome callOnce(Gateway gateway, const HostCase &c, Failures &failures) {
  resetHost();
  std::vector<const mxArray *> inputs;
  for (const ArgSpec &a : c.args) {
    bool known = true;
    const ArrayClass arrayClass = classNamed(a.arrayClass, known);
    if (!known)
      failures.add(c.name, "no stand-in for class " + a.arrayClass);
    // Order matters: an unbacked argument is also a plain double and must not reach makeDouble
    // without its data. Only real, full doubles carry values; the others get just a class, a size
    // and flags.
    if (a.unbacked)
      inputs.push_back(makeUnbacked(a.rows, a.cols));
    else if (arrayClass == ArrayClass::Double && !a.complex && !a.sparse)
      inputs.push_back(makeDouble(a.rows, a.cols, a.values));
    else
      inputs.push_back(
          makeArray(arrayClass, a.rows, a.cols, a.complex, a.sparse));
  }
  // One slot beyond those that may be written, all filled with the marker. nout = 0 allows one
  // result and gets two slots, nout = 3 gets four, so a write one past the end is seen.
  std::vector<mxArray *> slots(
      static_cast<std::size_t>(std::max(c.nout, 1)) + 1, kSentinel);
  const GatewayOutcome g =
      callGateway(gateway, c.nout, slots.data(),
                  static_cast<int>(c.args.size()), inputs.data());

  Outcome out;
  out.failed = g.failed;
  out.error = g.error;
  // Read straight after the call, while the log holds this call's records; the next resetHost
  // starts over.
  out.calls = describeCalls(inputs);
  for (const std::string &fault : hostFaults())
    failures.add(c.name, "host fault: " + fault);

  const std::vector<mxArray *> created = createdArrays();
  if (g.failed) {
    // The error call must be the last record, so nothing was asked of the host after it. The three
    // checks are skipped where the host itself refuses midway, since a result may then exist
    // already.
    if (!c.mayStoreBeforeError) {
      if (callLog().empty() ||
          callLog().back().call != HostCall::ErrMsgIdAndTxt)
        failures.add(c.name, "the error did not come from the error call");
      if (!created.empty())
        failures.add(c.name, "a result was created before the error");
      for (mxArray *slot : slots)
        if (slot != kSentinel)
          failures.add(c.name, "a result slot was written before the error");
    }
    return out;
  }

  const int stored = std::max(c.nout, 1);
  const mwSize V = c.args.size() == 5 ? c.args[4].rows : 0;
  // A cube with V = 8 gives 10 x 1, 10 x 24 and 10 x 8. Without five arguments V is 0.
  const mwSize wantCols[3] = {1, 3 * V, V};
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const std::string slot = "slot " + std::to_string(k);
    if (static_cast<int>(k) >= stored) {
      if (slots[k] != kSentinel)
        failures.add(c.name, slot + " was written, not asked for");
      continue;
    }
    mxArray *a = slots[k];
    // Comes before a is dereferenced. The marker, a null or an input handed back is not among the
    // created matrices, and the return keeps the code below from reading through it; the outcome
    // then holds fewer values than asked for.
    if (std::find(created.begin(), created.end(), a) == created.end()) {
      failures.add(c.name, slot + " does not hold a new matrix");
      return out;
    }
    if (a->destroyed)
      failures.add(c.name, slot + " holds a destroyed matrix");
    // k < 3 guards wantCols, which has three entries.
    if (k < 3 && (a->rows != 10 || a->cols != wantCols[k]))
      failures.add(c.name, slot + " has the wrong size");
    // Copies the elements, so the outcome can still be compared after later calls have reset the
    // host.
    out.values.push_back(a->real);
    out.rows.push_back(a->rows);
    out.cols.push_back(a->cols);
  }
  // Compares by address over all slots, so a temporary matrix the gateway made and did not store
  // is reported.
  for (mxArray *a : created)
    if (std::find(slots.begin(), slots.end(), a) == slots.end())
      failures.add(c.name, "a matrix was created that no slot holds");
  return out;
}

// ---------------------------------------------------------------------------
// The transcript.

class Transcript {
public:
  // Binary mode keeps a line feed as one byte on Windows too, so transcripts from different
  // platforms can be compared byte for byte. If the file cannot be opened file_ is null, and ok()
  // must be asked before anything is written.
  explicit Transcript(const std::string &path)
      : file_(std::fopen(path.c_str(), "wb")) {}
  ~Transcript() {
    if (file_ != nullptr)
      std::fclose(file_);
  }
  // Two copies would close the same file twice.
  Transcript(const Transcript &) = delete;
  Transcript &operator=(const Transcript &) = delete;

  bool ok() const { return file_ != nullptr; }

  void line(const std::string &text) {
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
  }

  // One line per column, each element as the 16 hex digits of its bits.
  void matrix(const std::string &label, mwSize rows, mwSize cols,
              const std::vector<double> &values) {
    // The casts match %llu whatever the width of mwSize.
    std::fprintf(file_, "%s %llu %llu\n", label.c_str(),
                 static_cast<unsigned long long>(rows),
                 static_cast<unsigned long long>(cols));
    for (mwSize c = 0; c < cols; ++c) {
      // Column-major: element (r, c) is at r + c * rows. A matrix without rows gives an empty line
      // per column, and one without columns only its header.
      for (mwSize r = 0; r < rows; ++r)
        std::fprintf(
            file_, r == 0 ? "%016llx" : " %016llx",
            static_cast<unsigned long long>(bitsOf(values[r + c * rows])));
      std::fputc('\n', file_);
    }
  }

  // A failed call is recorded by its identifier and message alone; any result stored before the
  // error is left out.
  void outcome(const Outcome &o) {
    line("calls " + o.calls);
    if (o.failed) {
      line("error " + o.error.id);
      line("message " + o.error.message);
      return;
    }
    for (std::size_t k = 0; k < o.values.size(); ++k)
      matrix("result" + std::to_string(k), o.rows[k], o.cols[k], o.values[k]);
  }

private:
  std::FILE *file_;
};

// Relative above magnitude 1 and absolute below it: near 250 a difference of 2.5e-12 passes, near
// 0 one of 1e-14. With a NaN on either side the comparison is false, so it counts as different.
bool nearFixture(double got, double want) {
  // Rounding tier.
  return std::fabs(got - want) <=
         1e-14 * std::max({1.0, std::fabs(got), std::fabs(want)});
}

// Checks what callOnce cannot know, namely whether this case should be refused and with which
// words. Identifier and message are compared separately, so both can be reported.
void checkCase(const HostCase &c, const Outcome &o, Failures &failures) {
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
  // Without props an accepted case needs only to be accepted; its results still go to the
  // transcript.
  if (!c.hasProps || o.values.empty())
    return;
  for (std::size_t r = 0; r < 10 && r < o.values[0].size(); ++r)
    if (!nearFixture(o.values[0][r], c.props[r])) {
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
        // Stops at the first such element, since one unwritten block could otherwise print
        // thousands of lines.
        failures.add(c.name, "a result element is not finite");
        return;
      }
}

// ---------------------------------------------------------------------------
// Generated meshes, from integer arithmetic and correctly rounded double
// operations only (no functions of the math library, whose last bits differ
// between C runtimes), so that every platform makes the same inputs.

struct Mesh {
  // N triangles over V vertices. P1, P2 and P3 hold the corners and T the vertex numbers as N x 3,
  // D is V x 3, all column-major. The numbers in T are 1-based and stored as doubles.
  std::string name;
  int N = 0, V = 0;
  std::vector<double> P1, P2, P3, T, D;
};

// The same seed gives the same sequence everywhere, since unsigned arithmetic wraps by definition.
// The order of draws is part of each mesh: one draw more or less changes what follows, and so the
// transcript.
class Random {
public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() { // splitmix64
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  double uniform(double lo, double hi) {
    // The top 53 bits fit a double exactly, and multiplying by 2^-53 is exact too, giving a
    // fraction from 0 to just under 1. A fraction of 0.5 between -1 and 1 gives 0.
    return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
  }
  // Gives 0 to n - 1; n must be positive, as a remainder by 0 is undefined.
  int below(int n) {
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
  }

private:
  std::uint64_t state_;
};

// m.V must be set before. The meshes call it last, so their corners and numbers do not depend on
// these draws.
void randomDirections(Mesh &m, Random &random) {
  m.D.resize(static_cast<std::size_t>(3 * m.V));
  for (double &d : m.D)
    d = random.uniform(-1.0, 1.0);
}

// Triangles with unrelated corners and random vertex numbers.
Mesh randomSoup(int N, int V, std::uint64_t seed) {
  Random random(seed);
  Mesh m;
  m.name = "soup N=" + std::to_string(N) + " V=" + std::to_string(V);
  m.N = N;
  m.V = V;
  // N = 0 leaves the arrays empty, which is the call without triangles. V must still be at least 1
  // once there are triangles, because below(V) needs it.
  for (std::vector<double> *P : {&m.P1, &m.P2, &m.P3}) {
    P->resize(static_cast<std::size_t>(3 * N));
    for (double &x : *P)
      x = random.uniform(-2.0, 2.0);
  }
  m.T.resize(static_cast<std::size_t>(3 * N));
  // below gives 0 to V - 1, so the numbers run from 1 to V and are valid vertex numbers.
  for (double &t : m.T)
    t = 1.0 + random.below(V);
  randomDirections(m, random);
  return m;
}

// The surface of [0, k]^3 as 2 k^2 outward triangles per face, every vertex
// moved by up to a tenth, then scaled and shifted; vertices numbered in a
// scrambled order so that neighbouring triangles hit scattered blocks.
Mesh subdividedCube(int k, double scale, const double shift[3],
                    std::uint64_t seed) {
  Random random(seed);
  Mesh m;
  m.name = "cube k=" + std::to_string(k);
  // Maps a grid point to its 1-based vertex number, with 0 for a point not met yet. Points inside
  // the cube are never asked for and get no number.
  std::vector<int> number((k + 1) * (k + 1) * (k + 1), 0);
  std::vector<int> grid; // x, y, z of each vertex, in numbering order
  // Numbers a point when it is first met and returns the same number afterwards. Squares and faces
  // that meet therefore share vertices, which closes the surface: k = 1 gives 8 vertices, k = 3
  // gives 56.
  auto vertex = [&](int x, int y, int z) {
    int &n = number[(x * (k + 1) + y) * (k + 1) + z];
    if (n == 0) {
      grid.insert(grid.end(), {x, y, z});
      n = static_cast<int>(grid.size() / 3);
    }
    return n;
  };
  std::vector<int> faces;
  for (int a = 0; a < 3; ++a)
    for (int side = 0; side < 2; ++side) {
      // e_u x e_v = e_a: outward on the far side; swapped on the near one.
      int u = (a + 1) % 3, v = (a + 2) % 3;
      // For a = 0 the axes are u = y and v = z, and y x z points to +x, outward at x = k. At x = 0
      // the swap reverses the turn, so the normal points to -x.
      if (side == 0)
        std::swap(u, v);
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
          int corner[4];
          // The four corners go round the square in one direction: (0,0), (1,0), (1,1), (0,1).
          // Cutting along the diagonal from 0 to 2 gives triangles 0-1-2 and 0-2-3 with the same
          // orientation.
          const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
          for (int q = 0; q < 4; ++q) {
            int p[3];
            p[a] = side * k;
            p[u] = i + du[q];
            p[v] = j + dv[q];
            corner[q] = vertex(p[0], p[1], p[2]);
          }
          faces.insert(faces.end(), {corner[0], corner[1], corner[2], corner[0],
                                     corner[2], corner[3]});
        }
    }
  m.V = static_cast<int>(grid.size() / 3);
  m.N = static_cast<int>(faces.size() / 3);
  // Ends as a permutation of 1 to V: going down from the last entry, each is swapped with one at
  // or before its own place, so no number is lost or doubled.
  std::vector<int> order(static_cast<std::size_t>(m.V)); // Fisher-Yates
  for (int v = 0; v < m.V; ++v)
    order[v] = v + 1;
  for (int v = m.V - 1; v > 0; --v)
    std::swap(order[v], order[random.below(v + 1)]);
  // Moves each vertex once, before the corners are copied out, so triangles that share it get
  // identical coordinates and the surface stays closed. The shift of up to 0.1 is in grid steps:
  // for k = 5 and scale 2 it comes to at most 0.04.
  std::vector<double> position(grid.size());
  for (std::size_t j = 0; j < grid.size(); ++j)
    position[j] =
        (grid[j] + random.uniform(-0.1, 0.1)) / k * scale + shift[j % 3];
  const int N = m.N;
  std::vector<double> *P[3] = {&m.P1, &m.P2, &m.P3};
  for (std::vector<double> *p : P)
    p->resize(static_cast<std::size_t>(3 * N));
  m.T.resize(static_cast<std::size_t>(3 * N));
  for (int i = 0; i < N; ++i)
    for (int c = 0; c < 3; ++c) {
      // faces counts from 1 and the arrays from 0. P takes the coordinates of v while T takes its
      // scrambled number, the same one wherever v occurs.
      const int v = faces[3 * i + c] - 1;
      m.T[i + c * N] = order[v];
      for (int axis = 0; axis < 3; ++axis)
        (*P[c])[i + axis * N] = position[3 * v + axis];
    }
  randomDirections(m, random);
  return m;
}

// One coordinate of one corner of triangle i replaced by value.
Mesh withCoordinate(Mesh m, int i, int corner, int axis, double value,
                    const char *label) {
  // Works on its own copy of the mesh. T is unchanged and other triangles with the same vertex
  // number keep their coordinates, so the value enters through a single element.
  std::vector<double> *P[3] = {&m.P1, &m.P2, &m.P3};
  (*P[corner])[i + axis * m.N] = value;
  m.name += std::string(", ") + label + " at row " + std::to_string(i + 1);
  return m;
}

std::vector<Mesh> generatedMeshes() {
  std::vector<Mesh> meshes;
  // Every lane position of two- and four-wide vectors and the remainders.
  for (int N = 0; N <= 9; ++N)
    for (int V : {1, 4, 5})
      meshes.push_back(randomSoup(N, V, 100u + 10u * N + V));
  meshes.push_back(randomSoup(37, 13, 8));
  meshes.push_back(randomSoup(101, 2, 9)); // nearly every corner shared

  // far puts a cube of unit size 1300 out along each axis, with mixed signs, so the coordinates
  // are large against the edges.
  const double origin[3] = {0, 0, 0}, near[3] = {0.5, -0.25, 2.0},
               far[3] = {1300, -1300, 1300};
  meshes.push_back(subdividedCube(1, 1.0, origin, 1));
  meshes.push_back(subdividedCube(3, 1.0, near, 2));
  meshes.push_back(subdividedCube(5, 2.0, near, 3));
  meshes.push_back(subdividedCube(3, 1.0, far, 4));
  // Quotients that are subnormal, underflow or overflow, and the edges of
  // the range of exact division by FMA.
  const struct {
    double value;
    const char *label;
  } scales[] = {{1e-62, "1e-62"},     {1e-70, "1e-70"},     {1e-200, "1e-200"},
                {0x1p-139, "2^-139"}, {0x1p-141, "2^-141"}, {1e62, "1e62"},
                {0x1p149, "2^149"},   {0x1p151, "2^151"},   {1e200, "1e200"}};
  for (const auto &scale : scales) {
    // The seed is the same for each scale, so the shape is the same and only its size changes.
    meshes.push_back(subdividedCube(2, scale.value, origin, 5));
    meshes.back().name += std::string(", scale ") + scale.label;
  }

  // The host's NaN only (what x86 makes of Inf - Inf): with two NaN
  // encodings in one call, which one a NaN result carries is left open.
  struct Special {
    double value;
    const char *label;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Special specials[] = {
      {fromBits(0xfff8000000000000u), "NaN"},
      {inf, "+Inf"},
      {-inf, "-Inf"},
      {std::numeric_limits<double>::denorm_min(), "least subnormal"},
      {-1e-310, "-1e-310"},
      {0x1p-140, "2^-140"},
      {std::nextafter(0x1p-140, 0.0), "below 2^-140"},
      {0x1p150, "2^150"},
      {std::nextafter(0x1p150, inf), "above 2^150"},
      {1e300, "1e300"},
      {-0.0, "-0"},
  };
  // One soup serves all special values. Of its 13 rows, indices 0, 3 and 5 fall in different
  // places of a group of four and 12 is the one left over, so both vector code and remainder code
  // meet each value.
  const Mesh base = randomSoup(13, 9, 77);
  for (const Special &s : specials)
    for (int i : {0, 3, 5, 12})
      meshes.push_back(
          withCoordinate(base, i, i % 3, (i / 3) % 3, s.value, s.label));

  // Rows that name one vertex two or three times, at every lane position.
  const int rows[9][3] = {{2, 2, 5}, {3, 3, 3}, {1, 4, 1}, {5, 2, 5}, {2, 2, 5},
                          {4, 3, 4}, {1, 1, 2}, {3, 5, 3}, {2, 4, 2}};
  for (int shift = 0; shift < 4; ++shift) {
    // The corners stay random and only the numbers are replaced, all at most V = 5. The shift
    // moves the pattern along: the row 3, 3, 3 is the second triangle for shift 0 and the first
    // for shift 1.
    Mesh m = randomSoup(9 + shift, 5, 40u + shift);
    for (int i = 0; i < m.N; ++i)
      for (int c = 0; c < 3; ++c)
        m.T[i + c * m.N] = rows[(i + shift) % 9][c];
    m.name = "repeated numbers, shift " + std::to_string(shift);
    meshes.push_back(m);
  }
  return meshes;
}

// The order P1, P2, P3, T, D is the gateway's. The case has no expected props, so callOnce checks
// only sizes, slots and host faults, and the numbers are compared elsewhere.
HostCase caseOf(const Mesh &m, int nout) {
  HostCase c;
  c.name = m.name;
  c.nout = nout;
  const mwSize N = static_cast<mwSize>(m.N), V = static_cast<mwSize>(m.V);
  c.args = {doubleArg(N, 3, m.P1), doubleArg(N, 3, m.P2), doubleArg(N, 3, m.P3),
            doubleArg(N, 3, m.T), doubleArg(V, 3, m.D)};
  return c;
}

// The names go into failure messages and the closing summary, where the straightforward path
// appears as the reference.
const char *pathName(EvaluationPath path) {
  switch (path) {
  case EvaluationPath::straightforward:
    return "reference";
  case EvaluationPath::portable:
    return "portable";
  case EvaluationPath::avx2:
    return "avx2";
  }
  return "?";
}

// The results of each evaluation path of the core in this program, every
// buffer NaN-filled first, against the gateway's.
void compareWithPaths(const Mesh &m, const Outcome &full, Failures &failures) {
  const double nan = fromBits(0x7ff4000000000001u); // a NaN no path makes
  // m is const, so copies supply the writable pointers the matrix views are built from. They must
  // outlive the views, which hold pointers into them.
  std::vector<double> P1 = m.P1, P2 = m.P2, P3 = m.P3, T = m.T, D = m.D;
  const ColumnMatrix cP1{m.N, 3, P1.data()}, cP2{m.N, 3, P2.data()},
      cP3{m.N, 3, P3.data()}, cT{m.N, 3, T.data()}, cD{m.V, 3, D.data()};
  for (EvaluationPath path :
       {EvaluationPath::straightforward, EvaluationPath::portable, EvaluationPath::avx2}) {
    // A processor without the needed instructions is no failure; the summary lists which paths
    // were compared.
    if (!isEvaluationPathAvailable(path))
      continue;
    const std::string where = m.name + " (" + pathName(path) + " path)";
    // 30 V is 10 x 3V. A path that leaves an element unwritten keeps the fill pattern there and so
    // differs from the gateway's bits.
    std::vector<double> props(10, nan), grads(30 * m.V, nan),
        dirDerivs(10 * m.V, nan);
    computeMassPropertiesWith(
        path, cP1, cP2, cP3, cT, cD, {10, 1, props.data()},
        {10, 3 * m.V, grads.data()}, {10, m.V, dirDerivs.data()});
    // Reads three results of full, so the caller must have made sure that there are three.
    if (!sameBits(props, full.values[0]) || !sameBits(grads, full.values[1]) ||
        !sameBits(dirDerivs, full.values[2]))
      failures.add(where, "three results differ from the gateway's");

    // The calls for fewer results are separate entry points of the core, and a fresh buffer keeps
    // them from passing on values left by the full call.
    std::vector<double> one(10, nan);
    computeMassPropertiesOnlyWith(path, cP1, cP2, cP3, {10, 1, one.data()});
    if (!sameBits(one, full.values[0]))
      failures.add(where, "props alone differ from the gateway's");

    std::vector<double> two(10, nan), twoGrads(30 * m.V, nan);
    computeMassPropertiesAndGradientsWith(path, cP1, cP2, cP3, cT,
                                          {10, 1, two.data()},
                                          {10, 3 * m.V, twoGrads.data()});
    if (!sameBits(two, full.values[0]) || !sameBits(twoGrads, full.values[1]))
      failures.add(where, "props and grads differ from the gateway's");
  }
}

// Fewer results than three: the slots asked for, with the full call's bits.
void compareFewerResults(Gateway gateway, const Mesh &m, const Outcome &full,
                         Failures &failures) {
  // 0 and 1 both give one slot, 2 gives two. full has three, so the index k below stays in range.
  for (int nout : {0, 1, 2}) {
    const Outcome o = callOnce(gateway, caseOf(m, nout), failures);
    const std::string where =
        m.name + " (" + std::to_string(nout) + " results)";
    if (o.failed) {
      failures.add(where, "refused with " + o.error.id);
      continue;
    }
    for (std::size_t k = 0; k < o.values.size(); ++k)
      if (!sameBits(o.values[k], full.values[k]))
        failures.add(where, "slot " + std::to_string(k) +
                                " differs from the three-result call");
  }
}

} // namespace

int runHostCases(Gateway gateway, const std::string &transcriptPath,
                 const std::vector<std::string> &caseFiles) {
  Failures failures;
  std::vector<HostCase> cases;
  for (const std::string &file : caseFiles)
    readCases(file, cases, failures);
  // The first accepted case serves as the reference, both for the count-limit cases and for the
  // call after each refusal, so it must have the five arguments that cubeWith indexes.
  const auto good = std::find_if(cases.begin(), cases.end(),
                                 [](const HostCase &c) { return !c.refused; });
  if (good == cases.end() || good->args.size() != 5) {
    failures.add("case files", "no accepted call of five arguments");
    return 1;
  }
  // A copy, because push_back below may move the vector's storage and leave good dangling.
  const HostCase reference = *good;
  for (HostCase &c : countLimitCases(reference))
    cases.push_back(std::move(c));

  Transcript transcript(transcriptPath);
  if (!transcript.ok()) {
    failures.add(transcriptPath, "cannot be written");
    return 1;
  }
  // Taken before any refused call, so it shows the gateway's results while no error has been
  // raised in this run.
  const Outcome referenceOutcome = callOnce(gateway, reference, failures);

  int refused = 0, accepted = 0;
  for (const HostCase &c : cases) {
    const Outcome o = callOnce(gateway, c, failures);
    checkCase(c, o, failures);
    transcript.line("case " + c.name);
    transcript.outcome(o);
    if (!c.refused) {
      ++accepted;
      continue;
    }
    ++refused;
    // The host goes on after an error: the next good call is still right.
    const Outcome next = callOnce(gateway, reference, failures);
    // The sizes are compared first and same stops the loop, so a failed or shorter call is
    // reported once and not indexed.
    bool same =
        !next.failed && next.values.size() == referenceOutcome.values.size();
    for (std::size_t k = 0; same && k < next.values.size(); ++k)
      same = sameBits(next.values[k], referenceOutcome.values[k]);
    if (!same)
      failures.add(c.name, "the next good call gave other results");
  }

  const std::vector<Mesh> meshes = generatedMeshes();
  for (const Mesh &m : meshes) {
    const HostCase c = caseOf(m, 3);
    const Outcome full = callOnce(gateway, c, failures);
    transcript.line("mesh " + m.name);
    transcript.outcome(full);
    // The comparisons below read results 0, 1 and 2. The transcript line is written before this,
    // so a refused mesh still shows there with its error.
    if (full.failed || full.values.size() != 3) {
      failures.add(m.name, "refused with " + full.error.id);
      continue;
    }
    compareFewerResults(gateway, m, full, failures);
    compareWithPaths(m, full, failures);
  }

  std::string paths;
  // Asks again which paths exist, so the summary shows what was really compared on this machine,
  // next to the path that the core would choose itself.
  for (EvaluationPath path :
       {EvaluationPath::straightforward, EvaluationPath::portable, EvaluationPath::avx2})
    if (isEvaluationPathAvailable(path))
      paths += std::string(" ") + pathName(path);
  std::printf("%d accepted and %d refused calls, %d generated meshes; "
              "evaluation paths compared:%s; dispatched: %s\n",
              accepted, refused, static_cast<int>(meshes.size()), paths.c_str(),
              pathName(detectEvaluationPath()));
  std::printf("%d checks failed\n", failures.count());
  return failures.count() == 0 ? 0 : 1;
}

} // namespace solidprops::hostcases
