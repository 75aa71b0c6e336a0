#include "tests/windows/gateway_call.h"

#include "tests/support/bits.h"
#include "tests/support/refused_calls.h"

#include <algorithm>
#include <cstddef>

namespace solidprops::hostcases {
namespace {

using namespace solidprops::standin;

// Stands in every result slot before a call, so that a written slot shows.
mxArray sentinelArray{};
mxArray *const kSentinel = &sentinelArray;

// In the order of HostCall.
const char *callName(HostCall call) {
  // The enumerator's value is the index, so the names must follow HostCall from zero without gaps.
  // A new enumerator needs its name at the same position.
  static const char *const names[] = {"GetPr",     "GetM",     "GetN",
                                      "Create",    "Destroy",  "IsDouble",
                                      "IsComplex", "IsSparse", "Error"};
  return names[static_cast<int>(call)];
}

// The host calls as text, each array named by its role: a0 to a4 the
// arguments, r0, r1, ... the created matrices in creation order.
std::string describeCalls(const std::vector<const mxArray *> &inputs) {
  const std::vector<mxArray *> created = createdArrays();
  // Roles replace addresses, which change from run to run, so two logs can be compared as text.
  // GetM on the first argument reads "GetM a0"; an array that is neither an argument nor a created
  // one shows as "?".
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
    if (r.call == HostCall::CreateDoubleMatrix)
      text += " " + std::to_string(r.rows) + "x" + std::to_string(r.cols);
  }
  return text;
}

} // namespace

Outcome callOnce(Gateway gateway, const support::HostCase &c,
                 Failures &failures, const std::vector<Shape> *shapes) {
  resetHost();
  std::vector<const mxArray *> inputs;
  for (const support::ArgSpec &a : c.args) {
    bool known = true;
    inputs.push_back(support::makeArgument(a, known));
    if (!known)
      failures.add(c.name, "no stand-in for class " + a.arrayClass);
  }
  // One slot more than may be written: nout = 0 still allows one result, so it gets two slots, and
  // nout = 3 gets four. The last one shows a write past the end.
  std::vector<mxArray *> slots(
      static_cast<std::size_t>(std::max(c.nout, 1)) + 1, kSentinel);
  const GatewayOutcome g =
      callGateway(gateway, c.nout, slots.data(),
                  static_cast<int>(c.args.size()), inputs.data());

  Outcome out;
  out.failed = g.failed;
  out.error = g.error;
  out.calls = describeCalls(inputs);
  const std::vector<mxArray *> created = createdArrays();
  // The full refusal rules apply only where a refusal was expected before any result. An
  // unexpected one gets just the host's own faults here, and out.failed tells the caller.
  if (g.failed) {
    if (c.refused && !c.mayStoreBeforeError)
      for (const std::string &fault : support::refusalFaults(
               c, g, slots.data(), slots.size(), kSentinel, inputs))
        failures.add(c.name, fault);
    else
      for (const std::string &fault : hostFaults())
        failures.add(c.name, "host fault: " + fault);
    return out;
  }
  for (const std::string &fault : hostFaults())
    failures.add(c.name, "host fault: " + fault);

  // 10 x 1, 10 x 3V and 10 x V, V the rows of D (solidprops) or of V
  // (solidpropsMeshMex); the closure check's report is the caller's to
  // compare.
  const int stored = std::max(c.nout, 1);
  const bool closure = c.maxResults == 1;
  const mwSize V = c.args.size() == 5   ? c.args[4].rows
                   : c.args.size() == 4 ? c.args[0].rows
                                        : 0;
  // With four or five arguments and V = 8 the sizes are 10 x 1, 10 x 24 and 10 x 8. Given shapes
  // replace these, and slots beyond the end of shapes have no size check.
  const mwSize wantCols[3] = {1, 3 * V, V};
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const std::string slot = "slot " + std::to_string(k);
    if (static_cast<int>(k) >= stored) {
      if (slots[k] != kSentinel)
        failures.add(c.name, slot + " was written, not asked for");
      continue;
    }
    mxArray *a = slots[k];
    // Must come before a is read: the slot may still hold the marker, a null or an input, and only
    // a pointer found among the created matrices is followed.
    if (std::find(created.begin(), created.end(), a) == created.end()) {
      failures.add(c.name, slot + " does not hold a new matrix");
      return out;
    }
    if (a->destroyed)
      failures.add(c.name, slot + " holds a destroyed matrix");
    const bool wrongSize =
        shapes != nullptr
            ? k < shapes->size() &&
                  (a->rows != (*shapes)[k].rows || a->cols != (*shapes)[k].cols)
            : !closure && k < 3 && (a->rows != 10 || a->cols != wantCols[k]);
    if (wrongSize)
      failures.add(c.name, slot + " has the wrong size");
    out.values.push_back(a->real);
    out.rows.push_back(a->rows);
    out.cols.push_back(a->cols);
  }
  for (mxArray *a : created)
    if (std::find(slots.begin(), slots.end(), a) == slots.end())
      failures.add(c.name, "a matrix was created that no slot holds");
  return out;
}

void checkNextGoodCall(Gateway gateway, const support::HostCase &reference,
                       const Outcome &want, const std::string &after,
                       Failures &failures, const std::vector<Shape> *shapes) {
  const Outcome next = callOnce(gateway, reference, failures, shapes);
  // The short circuit on same keeps the loop from indexing want when the call failed or the counts
  // differ.
  bool same = !next.failed && next.values.size() == want.values.size();
  for (std::size_t k = 0; same && k < next.values.size(); ++k)
    same = support::sameBits(next.values[k], want.values[k]);
  if (!same)
    failures.add(after, "the next good call gave other results");
}

} // namespace solidprops::hostcases
