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
//   - the inputs are never changed and the host records no misuse;
//   - every element of a created result is written: the host fills new
//     matrices with a signalling NaN, which no arithmetic delivers.
// Huge arrays are never allocated: the stand-in refuses to create more than
// kElementLimit elements, as a host out of memory does, and an input that a
// real host would hold but the stand-in cannot (more than kBackedRows rows
// that the gateway would read) is skipped.
#include "core/mass_properties.h"
#include "core/testing/evaluation_paths.h"
#include "host/mex_api.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/gateway_args.h"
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
  for (int k = 0; k < c.nrhs; ++k)
    c.args[static_cast<std::size_t>(k)] = decodeArg(in, k == 4 ? c.V : c.N, 3);

  // Values, in argument order; T's are vertex numbers for D's row count.
  std::int32_t V = 0;
  if (c.nrhs > 4 && c.args[4].rows <= static_cast<mwSize>(kMaxVertexCount))
    V = static_cast<std::int32_t>(c.args[4].rows);
  for (int k = 0; k < c.nrhs; ++k) {
    Arg &a = c.args[static_cast<std::size_t>(k)];
    for (double &v : a.values)
      v = k == 3 ? in.vertexNumber(V, allowInvalid) : in.coordinate();
  }
  return c;
}

// ---------------------------------------------------------------------------
// What the gateway must do with a call.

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
  const Expected bad = findInvalidNumber(T, V, "solidprops:vertexNumber");
  if (bad.refused)
    return bad;
  // grads (10 x 3V) is created only when it is asked for.
  if (c.nlhs >= 2 && std::int64_t{kQuantityCount} * 3 * V > kElementLimit) {
    Expected e = refuse("standin:outOfMemory", "out of memory");
    e.vertices = V;
    return e;
  }
  Expected e;
  e.vertices = V;
  return e;
}

// ---------------------------------------------------------------------------

void checkRefused(const Expected &e, const GatewayOutcome &outcome,
                  const GatewayCall &call) {
  require(outcome.failed, "accepted a call that must be refused with",
          e.id.c_str());
  mxArray *const *slots = call.slots();
  if (e.id == "standin:outOfMemory") {
    // The host, not the gateway, refused: props was made and stored before
    // grads could not be.
    const std::vector<mxArray *> created = standin::createdArrays();
    require(outcome.error.id == e.id, "wrong identifier, expected",
            (e.id + ", got " + outcome.error.id).c_str());
    require(created.size() == 1 && slots[0] == created[0],
            "out of memory: props not created and stored first");
    for (std::size_t s = 1; s < call.slotCount(); ++s)
      require(slots[s] == GatewayCall::unwritten(),
              "out of memory: a later slot written");
    const std::vector<CallRecord> &log = standin::callLog();
    require(!log.empty() &&
                log.back().call == standin::HostCall::CreateDoubleMatrix &&
                log.back().rows == kQuantityCount &&
                log.back().cols == 3 * std::int64_t{e.vertices},
            "out of memory: the last host call was not creating 10 x 3V");
    return;
  }
  // "T(r,c) is X; ..." or "T(r,c) is X, but ...", X the offending number.
  const std::string frame =
      e.vertices == 0
          ? support::noVertexMessage(e.bad.row + 1, e.bad.corner + 1, "")
          : support::vertexNumberMessage(e.bad.row + 1, e.bad.corner + 1, "",
                                         e.vertices);
  call.checkRefused(e, outcome, frame, " is ");
}

void checkAccepted(const Call &c, const Expected &e,
                   const GatewayOutcome &outcome, const GatewayCall &call) {
  if (outcome.failed)
    fail("refused a valid call:",
         (outcome.error.id + ": " + outcome.error.message).c_str());
  const std::int32_t V = e.vertices;
  const std::int32_t N = static_cast<std::int32_t>(c.args[0].rows);
  const std::vector<const mxArray *> created =
      call.checkCreated({10, 10, 10}, {1, 3 * std::int64_t{V}, V});
  const int stored = static_cast<int>(created.size());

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
  for (int k = 0; k < stored; ++k)
    requireSameValues(created[static_cast<std::size_t>(k)]->real, *want[k], k);
}

} // namespace
} // namespace solidprops::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  using namespace solidprops::fuzz;
  return fuzzOneInput(
      data, size, decode, predict,
      [](const Call &, const Expected &e) { return outcomeLabel(e); },
      checkRefused, checkAccepted);
}
