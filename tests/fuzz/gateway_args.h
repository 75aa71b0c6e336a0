// What the fuzz targets of both gateways share: count tags, one argument's
// class, shape and storage from its descriptor byte (fuzz_input.h), the call
// through the stand-in host with exactly as many argument and result entries
// as the counts say, and the checks every call must pass whatever its form.
#ifndef SOLIDPROPS_TESTS_FUZZ_GATEWAY_ARGS_H
#define SOLIDPROPS_TESTS_FUZZ_GATEWAY_ARGS_H

#include "core/mass_properties.h"
#include "host/mex_api.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/guarded_buffer.h"
#include "tests/host/stand_in_host.h"
#include "tests/support/refused_calls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace solidprops::fuzz {

/// The stand-in refuses to create larger matrices: 30 V elements fit for V
/// up to 8738.
constexpr std::int64_t kElementLimit = std::int64_t{1} << 18;

/// Largest row or column count of an input that holds data; larger inputs
/// report their size only.
constexpr mwSize kBackedRows = 8738;
constexpr mwSize kBackedElements = 3 * kBackedRows;

/// Counts from one tag byte: 0 to 39, or one of the counts at and around the
/// limits of the 32-bit arithmetic (tags 224 and up).
inline mwSize countFromTag(int tag) {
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
  standin::ArrayClass arrayClass = standin::ArrayClass::Double;
  bool complex = false;
  bool sparse = false;
  mwSize rows = 0, cols = 0;
  bool backed = false;
  std::vector<double> values;
  mxArray *array = nullptr;

  bool realFullDouble() const {
    return arrayClass == standin::ArrayClass::Double && !complex && !sparse;
  }
};

/// One argument from its descriptor byte and the extra bytes it names,
/// expected to be rows x cols; its values are for the caller to read.
inline Arg decodeArg(ByteReader &in, mwSize rows, mwSize cols) {
  using standin::ArrayClass;
  Arg a;
  const int desc = in.byte();
  const int kind = desc & 15, shape = desc >> 4;
  a.rows = rows;
  a.cols = cols;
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
  const ArrayClass others[8] = {ArrayClass::Single, ArrayClass::Int32,
                                ArrayClass::Uint8,  ArrayClass::Logical,
                                ArrayClass::Char,   ArrayClass::Cell,
                                ArrayClass::Struct, ArrayClass::FunctionHandle};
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
  if (a.backed)
    a.values.resize(a.rows * a.cols);
  return a;
}

/// What the gateway must do with a call.
struct Expected {
  bool refused = false;
  bool skip = false; ///< not representable in the stand-in
  std::string id;
  std::string message; ///< empty: a vertex number, checked by its frame
  InvalidVertexNumber bad{false, -1, -1, 0.0};
  std::int32_t vertices = 0; ///< the vertex count the numbers are for
};

inline Expected refuse(std::string id, std::string message) {
  Expected e;
  e.refused = true;
  e.id = std::move(id);
  e.message = std::move(message);
  return e;
}

/// A message that shows a number: it must be frame with the number in
/// place of the text after `marker`, and the number must read back as
/// value, exactly (NaN, Inf and -Inf by name).
inline void requireShownNumber(const std::string &message,
                               const std::string &frame, const char *marker,
                               double value) {
  const std::size_t start = frame.find(marker) + std::strlen(marker);
  const std::string head = frame.substr(0, start), tail = frame.substr(start);
  require(message.compare(0, head.size(), head) == 0,
          "message does not name the place:", message.c_str());
  require(
      message.size() > head.size() + tail.size() &&
          message.compare(message.size() - tail.size(), tail.size(), tail) == 0,
      "message has the wrong end:", message.c_str());
  const std::string shown =
      message.substr(start, message.size() - start - tail.size());
  bool readsBack;
  if (std::isnan(value))
    readsBack = shown == "NaN";
  else if (std::isinf(value))
    readsBack = shown == (value < 0 ? "-Inf" : "Inf");
  else {
    char *end = nullptr;
    const double back = std::strtod(shown.c_str(), &end);
    readsBack = end == shown.c_str() + shown.size() &&
                bitsOf(back) == bitsOf(value) &&
                shown.find('%') == std::string::npos;
  }
  require(readsBack, "message shows another value:", message.c_str());
}

/// One call through the stand-in host, with exactly as many argument and
/// result entries as the counts say, on the heap, so that AddressSanitizer
/// sees any access past them; the host's arrays are exact-size heap blocks
/// too, and every new matrix starts as the signalling NaN kUnwrittenBits.
class GatewayCall {
public:
  GatewayCall(std::vector<Arg> &args, int nlhs)
      : nlhs_(nlhs), slotCount_(static_cast<std::size_t>(nlhs < 1 ? 1 : nlhs)),
        plhs_(new mxArray *[slotCount_]),
        prhs_(new const mxArray *[args.size()]) {
    standin::resetHost();
    standin::setElementLimit(kElementLimit);
    standin::setResultFill(fromBits(kUnwrittenBits));
    for (std::size_t k = 0; k < args.size(); ++k) {
      Arg &a = args[k];
      if (!a.realFullDouble())
        a.array = standin::makeArray(a.arrayClass, a.rows, a.cols, a.complex,
                                     a.sparse);
      else if (a.backed)
        a.array = standin::makeDouble(a.rows, a.cols, a.values);
      else
        a.array = standin::makeUnbacked(a.rows, a.cols);
      prhs_[k] = a.array;
    }
    for (std::size_t s = 0; s < slotCount_; ++s)
      plhs_[s] = unwritten();
    nrhs_ = static_cast<int>(args.size());
  }
  GatewayCall(const GatewayCall &) = delete;
  GatewayCall &operator=(const GatewayCall &) = delete;
  ~GatewayCall() { standin::resetHost(); }

  /// Calls the gateway, then requires a host without misuse and every input
  /// as it was.
  standin::GatewayOutcome run(standin::Gateway gateway,
                              const std::vector<Arg> &args) {
    const standin::GatewayOutcome outcome =
        standin::callGateway(gateway, nlhs_, plhs_.get(), nrhs_, prhs_.get());
    if (!standin::hostFaults().empty())
      fail("host misuse:", standin::hostFaults().front().c_str());
    for (const Arg &a : args)
      if (a.backed)
        require(a.array->real.size() == a.values.size() &&
                    (a.values.empty() ||
                     std::memcmp(a.array->real.data(), a.values.data(),
                                 a.values.size() * sizeof(double)) == 0),
                "the gateway changed an input");
    return outcome;
  }

  mxArray *const *slots() const { return plhs_.get(); }
  std::size_t slotCount() const { return slotCount_; }
  static mxArray *unwritten() {
    static mxArray slot{};
    return &slot;
  }

  /// A refused call keeps every invariant of refusalFaults.
  void checkRefused(const support::HostCase &c,
                    const standin::GatewayOutcome &outcome) const {
    // The inputs are checked by run, which knows their values.
    const std::vector<std::string> faults = support::refusalFaults(
        c, outcome, plhs_.get(), slotCount_, unwritten(), {});
    if (!faults.empty())
      fail("a refused call:", faults.front().c_str());
  }

  /// The same, with the message of an invalid vertex number e.bad matched
  /// against frame (the message with an empty number after marker).
  void checkRefused(const Expected &e, const standin::GatewayOutcome &outcome,
                    const std::string &frame, const char *marker) const {
    support::HostCase c;
    c.refused = true;
    c.id = e.id;
    c.message = e.message;
    if (e.message.empty() && outcome.error.id == e.id) {
      requireShownNumber(outcome.error.message, frame, marker, e.bad.value);
      c.message = outcome.error.message;
    }
    checkRefused(c, outcome);
  }

  /// An accepted call created the first max(nlhs, 1) results, each of its
  /// size, stored each in its slot, and wrote every element.
  std::vector<const mxArray *>
  checkCreated(const std::vector<std::int64_t> &rows,
               const std::vector<std::int64_t> &cols) const {
    const std::vector<mxArray *> created = standin::createdArrays();
    require(created.size() == slotCount_,
            "an accepted call created other results than those asked for");
    std::vector<const mxArray *> results;
    for (std::size_t k = 0; k < slotCount_; ++k) {
      const mxArray *r = created[k];
      require(r->rows == static_cast<mwSize>(rows[k]) &&
                  r->cols == static_cast<mwSize>(cols[k]),
              "a result has the wrong size");
      require(!r->destroyed, "a stored result was destroyed");
      require(plhs_[k] == r, "a result slot does not hold its result");
      for (double x : r->real)
        require(bitsOf(x) != kUnwrittenBits,
                "a result element was never written");
      results.push_back(r);
    }
    return results;
  }

private:
  int nlhs_, nrhs_ = 0;
  std::size_t slotCount_;
  std::unique_ptr<mxArray *[]> plhs_;
  std::unique_ptr<const mxArray *[]> prhs_;
};

/// The first number of a list of vertex numbers (rows x 3) that is not a
/// whole number from 1 to count, in row order and then corner order,
/// refused with id; accepted (for count vertices) when there is none.
inline Expected findInvalidNumber(const Arg &numbers, std::int32_t count,
                                  const char *id) {
  const std::size_t N = static_cast<std::size_t>(numbers.rows);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      const double t = numbers.values[i + k * N];
      if (!(std::floor(t) == t && t >= 1.0 &&
            t <= static_cast<double>(count))) {
        Expected e = refuse(id, "");
        e.bad = {true, static_cast<std::int32_t>(i),
                 static_cast<std::int32_t>(k), t};
        e.vertices = count;
        return e;
      }
    }
  Expected accepted;
  accepted.vertices = count;
  return accepted;
}

/// Runs the call unless it is skipped, and checks it as the model says.
template <class Call, class Refused, class Accepted>
void runAndCheck(Call &c, const Expected &e, Refused checkRefused,
                 Accepted checkAccepted) {
  if (e.skip)
    return;
  GatewayCall call(c.args, c.nlhs);
  const standin::GatewayOutcome outcome = call.run(mexFunction, c.args);
  if (e.refused)
    checkRefused(e, outcome, call);
  else
    checkAccepted(c, e, outcome, call);
}

/// What an input is expected to do, as announce tallies it.
inline std::string outcomeLabel(const Expected &e) {
  return e.skip ? "skipped" : e.refused ? e.id : "accepted";
}

inline void announce(const std::string &expected, int nrhs, int nlhs);

/// One input of a gateway's fuzz target: decoded to a call, predicted by
/// the model, tallied under label(call, expected), run and checked.
template <class Decode, class Predict, class Label, class Refused,
          class Accepted>
int fuzzOneInput(const std::uint8_t *data, std::size_t size, Decode decode,
                 Predict predict, Label label, Refused checkRefused,
                 Accepted checkAccepted) {
  ByteReader in(data, size);
  auto c = decode(in);
  const Expected e = predict(c);
  announce(label(c, e), c.nrhs, c.nlhs);
  runAndCheck(c, e, checkRefused, checkAccepted);
  return 0;
}

/// Results against the model's, any NaN for a NaN (inputs may mix NaNs of
/// both signs).
inline void requireSameValues(const std::vector<double> &got,
                              const std::vector<double> &want, int result) {
  require(got.size() == want.size(), "result size differs");
  for (std::size_t j = 0; j < got.size(); ++j)
    if (!sameValue(got[j], want[j])) {
      char detail[128];
      std::snprintf(detail, sizeof detail,
                    "result %d element %zu: %.17g, %.17g", result, j, got[j],
                    want[j]);
      fail("gateway result differs from the model:", detail);
    }
}

/// How many inputs ended in each way, printed when the run ends.
inline void tallyOutcome(const std::string &name);

/// Tallies what an input is expected to do and, with SOLIDPROPS_FUZZ_SHOW=1,
/// prints it.
inline void announce(const std::string &expected, int nrhs, int nlhs) {
  tallyOutcome(expected);
  static const bool show = std::getenv("SOLIDPROPS_FUZZ_SHOW") != nullptr;
  if (show)
    std::printf("nrhs %d nlhs %d: %s\n", nrhs, nlhs, expected.c_str());
}

inline void tallyOutcome(const std::string &name) {
  static std::map<std::string, long long> counts;
  if (counts.empty())
    std::atexit([] {
      std::fprintf(stderr, "gateway outcomes:");
      for (const auto &[outcome, count] : counts)
        std::fprintf(stderr, " %s %lld;", outcome.c_str(), count);
      std::fprintf(stderr, "\n");
    });
  ++counts[name];
}

} // namespace solidprops::fuzz

#endif // SOLIDPROPS_TESTS_FUZZ_GATEWAY_ARGS_H
