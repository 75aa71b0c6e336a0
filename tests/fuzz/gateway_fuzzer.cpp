// Fuzz target: the gateway mexFunction through the stand-in host, with any
// argument count (0 to 7), result count (0 to 5), class, complexity,
// storage, shape (empty, mismatched, and row and column counts up to 2^64 - 1,
// reported by arrays that hold no data) and values (fuzz_input.h), including
// invalid vertex numbers.
//
// The target predicts each call's outcome from its own model of the
// gateway's tests, in their documented order, and requires:
//   - a refused call raises the predicted identifier and message, writes no
//     result slot, creates no matrix, fetches no data before the class test
//     passes and makes no host call at all before the counts pass;
//   - an accepted call creates the first max(nlhs, 1) of 10 x 1, 10 x 3V
//     and 10 x V, stores them in their slots, creates nothing else, and its
//     results are bit for bit those of the straightforward evaluation on the
//     same inputs;
//   - the inputs are never changed and the host records no misuse.
// Huge arrays are never allocated: the stand-in refuses to create more than
// kElementLimit elements, as a host out of memory does, and an input that a
// real host would hold but the stand-in cannot (more than kBackedRows rows
// that the gateway would read) is skipped.
#include "core/evaluation_paths.h"
#include "core/mass_properties.h"
#include "host/mex_api.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/guarded_buffer.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/evaluations.h"
#include "tests/support/refused_calls.h"

#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace solidprops::fuzz {
namespace {

using standin::ArrayClass;
using standin::CallRecord;
using standin::GatewayOutcome;
using standin::HostCall;

/// The stand-in refuses to create larger matrices: 30 V elements fit for V
/// up to 8738, so D with more rows (which holds no data) reaches the core
/// only in a call for props alone, which reads no D.
constexpr std::int64_t kElementLimit = std::int64_t{1} << 18;

/// Largest row or column count of an input that holds data; larger inputs
/// report their size only.
constexpr mwSize kBackedRows = 8738;
constexpr mwSize kBackedElements = 3 * kBackedRows;

// Counts from one tag byte: 0 to 39, or one of the counts at and around the
// limits of the 32-bit arithmetic (tags 224 and up).
mwSize countFromTag(int tag) {
  if (tag < 224)
    return static_cast<mwSize>(tag % 40);
  const mwSize two31 = mwSize{1} << 31, two32 = mwSize{1} << 32;
  const mwSize maxV = static_cast<mwSize>(kMaxVertexCount);
  const mwSize counts[32] = {4096,
                             kBackedRows,
                             kBackedRows + 1,
                             65536,
                             maxV - 1,
                             maxV,
                             maxV + 1,
                             3 * maxV,     // 3V at the limit: 214748364
                             3 * maxV + 1, // 10 x that passes 2^31 - 1
                             715827882,    // 3 x that is 2^31 - 2
                             715827883,    // 3 x that passes 2^31 - 1
                             two31 - 2,
                             two31 - 1,
                             two31,
                             two31 + 1,
                             two32 - 1,
                             two32,
                             two32 + 1,
                             two32 + 3,
                             two32 + 8,
                             two32 + 12,
                             two32 + maxV,
                             2 * two32 + 3,
                             mwSize{1} << 53,
                             mwSize{1} << 62,
                             (mwSize{1} << 63) - 1,
                             mwSize{1} << 63,
                             std::numeric_limits<mwSize>::max() - 1,
                             std::numeric_limits<mwSize>::max(),
                             two32 + two31,
                             1431655765, // 3 x that is 2^32 - 1
                             two32 + 4096};
  return counts[tag - 224];
}

struct Arg {
  ArrayClass arrayClass = ArrayClass::Double;
  bool complex = false;
  bool sparse = false;
  mwSize rows = 0, cols = 0;
  bool backed = false;
  std::vector<double> values;
  mxArray *array = nullptr;

  bool realFullDouble() const {
    return arrayClass == ArrayClass::Double && !complex && !sparse;
  }
};

struct Call {
  int nrhs = 0, nlhs = 0;
  mwSize N = 0, V = 0;
  std::vector<Arg> args;
};

Call decode(ByteReader &in) {
  Call c;
  const int counts = in.byte();
  c.nrhs = kArgumentCounts[counts & 15];
  c.nlhs = kResultCounts[(counts >> 4) & 7];
  const bool allowInvalid = (in.byte() & 1) != 0;
  c.N = countFromTag(in.byte());
  c.V = countFromTag(in.byte());

  c.args.resize(static_cast<std::size_t>(c.nrhs));
  for (int k = 0; k < c.nrhs; ++k) {
    Arg &a = c.args[static_cast<std::size_t>(k)];
    const int desc = in.byte();
    const int kind = desc & 15, shape = desc >> 4;
    const mwSize rows = k == 4 ? c.V : c.N;
    a.rows = rows;
    a.cols = 3;
    switch (static_cast<ArgShape>(shape)) {
    case ArgShape::colsTag:
      a.cols = countFromTag(in.byte());
      break;
    case ArgShape::rowsTag:
      a.rows = countFromTag(in.byte());
      break;
    case ArgShape::bothTags:
      a.rows = countFromTag(in.byte());
      a.cols = countFromTag(in.byte());
      break;
    case ArgShape::oneRowMore:
      a.rows = rows + 1;
      break;
    case ArgShape::picked: {
      const mwSize picked[4][2] = {{0, 0}, {rows, 2}, {rows, 4}, {0, 3}};
      const int which = in.byte() % 4;
      a.rows = picked[which][0];
      a.cols = picked[which][1];
      break;
    }
    default:
      break;
    }
    const ArrayClass others[8] = {
        ArrayClass::Single,  ArrayClass::Int32,         ArrayClass::Uint8,
        ArrayClass::Logical, ArrayClass::Char,          ArrayClass::Cell,
        ArrayClass::Struct,  ArrayClass::FunctionHandle};
    switch (static_cast<ArgKind>(kind)) {
    case ArgKind::complexDouble:
      a.complex = true;
      break;
    case ArgKind::sparseDouble:
      a.sparse = true;
      break;
    case ArgKind::otherClass:
      a.arrayClass = others[in.byte() % 8];
      break;
    default:
      break;
    }
    // The class test comes before any size is looked at; the stand-in
    // allocates the refused numeric arrays, so they stay small.
    if (!a.realFullDouble()) {
      a.rows %= 17;
      a.cols %= 17;
    }
    a.backed = a.realFullDouble() && a.rows <= kBackedRows &&
               a.cols <= kBackedRows && a.rows * a.cols <= kBackedElements;
  }

  // Values, in argument order; T's are vertex numbers for D's row count.
  std::int32_t V = 0;
  if (c.nrhs > 4 && c.args[4].rows <= static_cast<mwSize>(kMaxVertexCount))
    V = static_cast<std::int32_t>(c.args[4].rows);
  for (int k = 0; k < c.nrhs; ++k) {
    Arg &a = c.args[static_cast<std::size_t>(k)];
    if (!a.backed)
      continue;
    a.values.resize(a.rows * a.cols);
    for (double &v : a.values)
      v = k == 3 ? in.vertexNumber(V, allowInvalid) : in.coordinate();
  }
  return c;
}

// ---------------------------------------------------------------------------
// What the gateway must do with a call.

struct Expected {
  bool refused = false;
  bool skip = false; // not representable in the stand-in
  std::string id;
  std::string message; // empty: checked by checkVertexNumberMessage
  InvalidVertexNumber bad{false, -1, -1, 0.0};
  std::int32_t V = 0;
};

Expected refuse(std::string id, std::string message) {
  Expected e;
  e.refused = true;
  e.id = std::move(id);
  e.message = std::move(message);
  return e;
}

Expected predict(const Call &c) {
  static const char *const names[5] = {"P1", "P2", "P3", "T", "D"};
  if (c.nrhs != 5)
    return refuse("solidprops:inputCount", support::inputCountMessage());
  if (c.nlhs > 3)
    return refuse("solidprops:outputCount", support::outputCountMessage());
  for (int k = 0; k < 5; ++k)
    if (!c.args[static_cast<std::size_t>(k)].realFullDouble())
      return refuse("solidprops:inputType",
                    support::inputTypeMessage(names[k]));
  const Arg &P1 = c.args[0], &T = c.args[3], &D = c.args[4];
  for (int k = 0; k < 5; ++k)
    if (c.args[static_cast<std::size_t>(k)].cols != 3)
      return refuse("MATLAB:matchdims", support::columnsMessage());
  for (int k = 1; k < 4; ++k)
    if (c.args[static_cast<std::size_t>(k)].rows != P1.rows)
      return refuse("MATLAB:matchdims", support::dimensionsMessage());
  if (P1.rows > static_cast<mwSize>(kMaxTriangleCount))
    return refuse("solidprops:tooManyTriangles",
                  support::tooManyTrianglesMessage(P1.rows));
  if (D.rows > static_cast<mwSize>(kMaxVertexCount))
    return refuse("solidprops:tooManyVertices",
                  support::tooManyVerticesMessage(D.rows));
  const std::int32_t V = static_cast<std::int32_t>(D.rows);
  if (P1.rows > 0 && !T.backed) {
    Expected e;
    e.skip = true;
    return e;
  }
  const std::size_t N = static_cast<std::size_t>(P1.rows);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      const double t = T.values[i + k * N];
      if (!(std::floor(t) == t && t >= 1.0 && t <= static_cast<double>(V))) {
        Expected e = refuse("solidprops:vertexNumber", "");
        e.bad = {true, static_cast<std::int32_t>(i),
                 static_cast<std::int32_t>(k), t};
        e.V = V;
        return e;
      }
    }
  // grads (10 x 3V) is created only when it is asked for.
  if (c.nlhs >= 2 && std::int64_t{kQuantityCount} * 3 * V > kElementLimit) {
    Expected e = refuse("standin:outOfMemory", "out of memory");
    e.V = V;
    return e;
  }
  Expected e;
  e.V = V;
  return e;
}

// "T(r,c) is X; ..." or "T(r,c) is X, but ...", where X must read back as
// the offending number.
void checkVertexNumberMessage(const std::string &message, const Expected &e) {
  // The message with an empty value splits into the text before and after
  // the value.
  const std::string frame =
      e.V == 0 ? support::noVertexMessage(e.bad.row + 1, e.bad.corner + 1, "")
               : support::vertexNumberMessage(e.bad.row + 1, e.bad.corner + 1,
                                              "", e.V);
  const std::size_t start = frame.find(" is ") + 4;
  const std::string head = frame.substr(0, start), tail = frame.substr(start);
  require(message.compare(0, head.size(), head) == 0,
          "vertex number message does not name the place:", message.c_str());
  require(
      message.size() > head.size() + tail.size() &&
          message.compare(message.size() - tail.size(), tail.size(), tail) == 0,
      "vertex number message has the wrong end:", message.c_str());
  const std::string shown =
      message.substr(start, message.size() - start - tail.size());
  const double t = e.bad.value;
  bool readsBack;
  if (std::isnan(t))
    readsBack = shown == "NaN";
  else if (std::isinf(t))
    readsBack = shown == (t < 0 ? "-Inf" : "Inf");
  else {
    char *end = nullptr;
    const double back = std::strtod(shown.c_str(), &end);
    readsBack = end == shown.c_str() + shown.size() &&
                bitsOf(back) == bitsOf(t) &&
                shown.find('%') == std::string::npos;
  }
  require(readsBack,
          "vertex number message shows another value:", message.c_str());
}

// ---------------------------------------------------------------------------

void checkRefused(const Expected &e, const GatewayOutcome &outcome,
                  mxArray *const *slots, std::size_t slotCount,
                  const mxArray *unwritten) {
  require(outcome.failed, "accepted a call that must be refused with",
          e.id.c_str());
  if (e.id == "standin:outOfMemory") {
    // The host, not the gateway, refused: props was made and stored before
    // grads could not be.
    const std::vector<mxArray *> created = standin::createdArrays();
    require(outcome.error.id == e.id, "wrong identifier, expected",
            (e.id + ", got " + outcome.error.id).c_str());
    require(created.size() == 1 && slots[0] == created[0],
            "out of memory: props not created and stored first");
    for (std::size_t s = 1; s < slotCount; ++s)
      require(slots[s] == unwritten, "out of memory: a later slot written");
    const std::vector<CallRecord> &log = standin::callLog();
    require(!log.empty() && log.back().call == HostCall::CreateDoubleMatrix &&
                log.back().rows == kQuantityCount &&
                log.back().cols == 3 * std::int64_t{e.V},
            "out of memory: the last host call was not creating 10 x 3V");
    return;
  }
  support::HostCase c;
  c.refused = true;
  c.id = e.id;
  c.message = e.message;
  if (e.message.empty() && outcome.error.id == e.id) {
    checkVertexNumberMessage(outcome.error.message, e);
    c.message = outcome.error.message;
  }
  // The inputs are checked by the caller, which knows their values.
  const std::vector<std::string> faults =
      support::refusalFaults(c, outcome, slots, slotCount, unwritten, {});
  if (!faults.empty())
    fail("a refused call:", faults.front().c_str());
}

void checkAccepted(const Call &c, const Expected &e,
                   const GatewayOutcome &outcome, mxArray *const *slots) {
  if (outcome.failed)
    fail("refused a valid call:",
         (outcome.error.id + ": " + outcome.error.message).c_str());
  const std::int32_t V = e.V;
  const std::int32_t N = static_cast<std::int32_t>(c.args[0].rows);
  const std::vector<mxArray *> created = standin::createdArrays();
  const int stored = c.nlhs < 1 ? 1 : c.nlhs;
  require(created.size() == static_cast<std::size_t>(stored),
          "an accepted call created other results than those asked for");
  const mwSize cols[3] = {1, 3 * static_cast<mwSize>(V),
                          static_cast<mwSize>(V)};
  for (int k = 0; k < stored; ++k) {
    const mxArray *r = created[static_cast<std::size_t>(k)];
    require(r->rows == 10 && r->cols == cols[k], "a result has the wrong size");
    require(!r->destroyed, "a stored result was destroyed");
    require(slots[k] == r, "a result slot does not hold its result");
  }

  // The straightforward evaluation on the same values. A call for props
  // alone may name up to kMaxVertexCount vertices, too many for its grads,
  // but its props come from the raw sums alone, as the full call's do.
  std::vector<double> P[5];
  for (int k = 0; k < 5; ++k)
    P[k] = c.args[static_cast<std::size_t>(k)].values;
  const ColumnMatrix P1{N, 3, P[0].data()}, P2{N, 3, P[1].data()},
      P3{N, 3, P[2].data()};
  std::vector<double> props(10), grads, dirDerivs;
  if (stored == 1) {
    RawMoments raw = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    sumTrianglesWith(support::EvaluationPath::straightforward, P1, P2, P3, raw);
    massPropertiesFromRaw(raw, {10, 1, props.data()});
  } else {
    grads.resize(30 * static_cast<std::size_t>(V));
    dirDerivs.resize(10 * static_cast<std::size_t>(V));
    const support::Evaluation straightforward{
        false, support::EvaluationPath::straightforward,
        support::Operation::propsGradsAndDirDerivs};
    straightforward.run({P1, P2, P3, {N, 3, P[3].data()}, {V, 3, P[4].data()}},
                        {{10, 1, props.data()},
                         {10, 3 * V, grads.data()},
                         {10, V, dirDerivs.data()}});
  }
  const std::vector<double> *want[3] = {&props, &grads, &dirDerivs};
  for (int k = 0; k < stored; ++k) {
    const std::vector<double> &got = created[static_cast<std::size_t>(k)]->real;
    require(got.size() == want[k]->size(), "result size differs");
    for (std::size_t j = 0; j < got.size(); ++j)
      if (!sameValue(got[j], (*want[k])[j])) {
        char detail[128];
        std::snprintf(detail, sizeof detail,
                      "result %d element %zu: %.17g, "
                      "straightforward %.17g",
                      k, j, got[j], (*want[k])[j]);
        fail("gateway result differs from the straightforward evaluation:",
             detail);
      }
  }
}

// How many inputs ended in each way, printed when the run ends.
std::map<std::string, long long> &outcomes() {
  static std::map<std::string, long long> counts;
  return counts;
}

void printOutcomes() {
  std::fprintf(stderr, "gateway outcomes:");
  for (const auto &[name, count] : outcomes())
    std::fprintf(stderr, " %s %lld;", name.c_str(), count);
  std::fprintf(stderr, "\n");
}

void tallyOutcome(const char *name) {
  if (outcomes().empty())
    std::atexit(printOutcomes);
  ++outcomes()[name];
}

} // namespace
} // namespace solidprops::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace solidprops::fuzz;
  namespace standin = solidprops::standin;
  ByteReader in(data, size);
  Call c = decode(in);
  const Expected e = predict(c);
  const char *expected = e.skip      ? "skipped"
                         : e.refused ? e.id.c_str()
                                     : "accepted";
  tallyOutcome(expected);
  // SOLIDPROPS_FUZZ_SHOW=1 prints what each input is expected to do.
  static const bool show = std::getenv("SOLIDPROPS_FUZZ_SHOW") != nullptr;
  if (show)
    std::printf("nrhs %d nlhs %d: %s\n", c.nrhs, c.nlhs, expected);
  if (e.skip)
    return 0;

  standin::resetHost();
  standin::setElementLimit(kElementLimit);
  for (Arg &a : c.args) {
    if (!a.realFullDouble())
      a.array =
          standin::makeArray(a.arrayClass, a.rows, a.cols, a.complex, a.sparse);
    else if (a.backed)
      a.array = standin::makeDouble(a.rows, a.cols, a.values);
    else
      a.array = standin::makeUnbacked(a.rows, a.cols);
  }

  // Exactly as many argument and result entries as the counts say, on the
  // heap, so that AddressSanitizer sees any access past them.
  const std::size_t slotCount =
      static_cast<std::size_t>(c.nlhs < 1 ? 1 : c.nlhs);
  static mxArray unwrittenSlot{};
  std::unique_ptr<mxArray *[]> plhs(new mxArray *[slotCount]);
  for (std::size_t s = 0; s < slotCount; ++s)
    plhs[s] = &unwrittenSlot;
  std::unique_ptr<const mxArray *[]> prhs(
      new const mxArray *[static_cast<std::size_t>(c.nrhs)]);
  for (int k = 0; k < c.nrhs; ++k)
    prhs[static_cast<std::size_t>(k)] =
        c.args[static_cast<std::size_t>(k)].array;

  const GatewayOutcome outcome =
      standin::callGateway(mexFunction, c.nlhs, plhs.get(), c.nrhs, prhs.get());

  if (!standin::hostFaults().empty())
    fail("host misuse:", standin::hostFaults().front().c_str());
  for (const Arg &a : c.args)
    if (a.backed)
      require(a.array->real.size() == a.values.size() &&
                  (a.values.empty() ||
                   std::memcmp(a.array->real.data(), a.values.data(),
                               a.values.size() * sizeof(double)) == 0),
              "the gateway changed an input");
  if (e.refused)
    checkRefused(e, outcome, plhs.get(), slotCount, &unwrittenSlot);
  else
    checkAccepted(c, e, outcome, plhs.get());
  standin::resetHost();
  return 0;
}
