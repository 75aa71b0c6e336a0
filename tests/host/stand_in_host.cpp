/*
 * Keeps the host's whole memory in one static state and answers the gateway's mx and mex calls
 * from it. A test builds inputs with the make functions, which hand ownership to that state, and
 * passes them to callGateway; the gateway's calls then land in the extern "C" functions below.
 * Misuse is noted as a fault and the run goes on, while a refusal throws HostError, which unwinds
 * to callGateway. Log, faults and arrays outlive the call for the test to inspect, and carry over
 * into the next one until resetHost.
 */
#include "tests/host/stand_in_host.h"

#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace solidprops::standin {
namespace {

// 2^28 doubles take 2^31 bytes, so the same limit stops mxMalloc above 2 GiB.
constexpr std::int64_t kDefaultElementLimit = std::int64_t{1} << 28;

// Bytes after each block of mxMalloc that the gateway must not write, and
// the pattern that fills a new block and its guard.
constexpr std::size_t kScratchGuard = 64;
constexpr unsigned char kScratchFill = 0xa5;

// The allocation holds size + kScratchGuard bytes, and size counts only those asked for. For 10
// bytes, 74 are allocated and the guard is bytes[10] to bytes[73].
struct ScratchBlock {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size;
};

struct HostState {
  // Held by pointer because the tests, the gateway and the log keep raw mxArray addresses, which
  // must not move when the vector grows.
  std::vector<std::unique_ptr<mxArray>> arrays;
  std::vector<ScratchBlock> scratch;
  std::vector<CallRecord> log;
  std::vector<std::string> faults;
  std::int64_t elementLimit = kDefaultElementLimit;
  double resultFill = std::numeric_limits<double>::quiet_NaN();
};

// Built on first use, so it is ready even for a call made during static initialisation.
HostState &state() {
  static HostState host;
  return host;
}

void logCall(HostCall call, const mxArray *array, std::int64_t rows = 0,
             std::int64_t cols = 0) {
  state().log.push_back({call, array, rows, cols});
}

void fault(std::string what) { state().faults.push_back(std::move(what)); }

// Compares addresses without reading through the pointer, so an unknown pointer can be asked
// about. A destroyed array still counts as ours.
bool isOurs(const mxArray *array) {
  for (const auto &owned : state().arrays)
    if (owned.get() == array)
      return true;
  return false;
}

// Every query but mxDestroyArray goes through here: the gateway may only ask
// about live arrays that this host handed it.
void checkLive(const mxArray *array, const char *call) {
  // The order matters: the destroyed flag is read only once the pointer is known to be ours.
  if (array == nullptr || !isOurs(array))
    fault(std::string(call) + " on an array the host does not know");
  else if (array->destroyed)
    fault(std::string(call) + " on a destroyed array");
}

// Frees every block of mxMalloc, as a host does when the call ends, and
// records a write past the end of one.
void freeScratch() {
  for (const ScratchBlock &block : state().scratch)
    for (std::size_t b = 0; b < kScratchGuard; ++b)
      if (block.bytes[block.size + b] != kScratchFill) {
        fault("scratch of mxMalloc written past its end");
        // One fault for each overrun block, however many guard bytes changed.
        break;
      }
  state().scratch.clear();
}

// The array moves to the heap, values included, and the returned pointer stays valid until
// resetHost. Appending keeps creation order, which createdArrays relies on.
mxArray *adopt(mxArray array) {
  state().arrays.push_back(std::make_unique<mxArray>(std::move(array)));
  return state().arrays.back().get();
}

bool holdsNumbers(ArrayClass arrayClass) {
  switch (arrayClass) {
  case ArrayClass::Double:
  case ArrayClass::Single:
  case ArrayClass::Int32:
  case ArrayClass::Uint8:
  case ArrayClass::Logical:
    return true;
  default:
    return false;
  }
}

} // namespace

// Every array pointer handed out so far dangles after this, so inputs must be made anew. The
// values restored here must match the initialisers in HostState.
void resetHost() {
  HostState &host = state();
  host.arrays.clear();
  host.scratch.clear();
  host.log.clear();
  host.faults.clear();
  host.elementLimit = kDefaultElementLimit;
  host.resultFill = std::numeric_limits<double>::quiet_NaN();
}

mxArray *makeDouble(mwSize rows, mwSize cols, std::vector<double> values) {
  // A mismatch is only recorded; the array is still made, and the test sees it in hostFaults().
  if (values.size() != rows * cols)
    fault("makeDouble given the wrong number of values");
  return adopt({ArrayClass::Double, false, false, rows, cols, true,
                std::move(values), false, false});
}

mxArray *makeArray(ArrayClass arrayClass, mwSize rows, mwSize cols,
                   bool complex, bool sparse) {
  const bool backed = holdsNumbers(arrayClass);
  std::vector<double> real;
  // Values are stored as doubles whatever the class. This really allocates rows * cols of them, so
  // huge sizes belong in makeUnbacked.
  if (backed)
    real.assign(rows * cols, std::numeric_limits<double>::quiet_NaN());
  return adopt({arrayClass, complex, sparse, rows, cols, backed,
                std::move(real), false, false});
}

mxArray *makeUnbacked(mwSize rows, mwSize cols) {
  return adopt(
      {ArrayClass::Double, false, false, rows, cols, false, {}, false, false});
}

void setElementLimit(std::int64_t elements) { state().elementLimit = elements; }

void setResultFill(double value) { state().resultFill = value; }

GatewayOutcome callGateway(Gateway gateway, int nlhs, mxArray *plhs[], int nrhs,
                           const mxArray *prhs[]) {
  try {
    gateway(nlhs, plhs, nrhs, prhs);
  } catch (const HostError &error) {
    // Scratch is checked and freed on the error path too, since a gateway that raises an error
    // never reaches its own mxFree calls.
    freeScratch();
    return {true, error};
  }
  freeScratch();
  return {false, {}};
}

const std::vector<CallRecord> &callLog() { return state().log; }

const std::vector<std::string> &hostFaults() { return state().faults; }

// Destroyed matrices are included, so a test can check what became of each one. Inputs from the
// make functions have created false and stay out.
std::vector<mxArray *> createdArrays() {
  std::vector<mxArray *> created;
  for (const auto &owned : state().arrays)
    if (owned->created)
      created.push_back(owned.get());
  return created;
}

} // namespace solidprops::standin

using solidprops::standin::ArrayClass;
using solidprops::standin::HostCall;
using solidprops::standin::HostError;

extern "C" {

double *mxGetPr(const mxArray *array) {
  // Logged before the check, so that a call with a bad array shows in the log as well as in the
  // faults.
  solidprops::standin::logCall(HostCall::GetPr, array);
  solidprops::standin::checkLive(array, "mxGetPr");
  if (array == nullptr)
    return nullptr;
  if (array->arrayClass != ArrayClass::Double || array->complex ||
      array->sparse)
    solidprops::standin::fault(
        "mxGetPr on an array that is not a real, full double matrix");
  // Like MATLAB, no data pointer for an empty array.
  if (!array->backed || array->real.empty())
    return nullptr;
  // The signature takes a const array, yet the gateway fills its results through this pointer. No
  // array here is itself const, so such writes are defined.
  return const_cast<double *>(array->real.data());
}

mwSize mxGetM(const mxArray *array) {
  solidprops::standin::logCall(HostCall::GetM, array);
  solidprops::standin::checkLive(array, "mxGetM");
  return array == nullptr ? 0 : array->rows;
}

mwSize mxGetN(const mxArray *array) {
  solidprops::standin::logCall(HostCall::GetN, array);
  solidprops::standin::checkLive(array, "mxGetN");
  return array == nullptr ? 0 : array->cols;
}

mxArray *mxCreateDoubleMatrix_700(std::int32_t rows, std::int32_t cols,
                                  int complexity) {
  using namespace solidprops::standin;
  // Tested before the casts to mwSize below. A negative size is both a fault and an error, whereas
  // running out of memory is only an error.
  if (rows < 0 || cols < 0) {
    logCall(HostCall::CreateDoubleMatrix, nullptr, rows, cols);
    fault("mxCreateDoubleMatrix_700 asked for a negative size");
    throw HostError{"standin:negativeSize", "negative matrix size"};
  }
  if (complexity != 0)
    fault("mxCreateDoubleMatrix_700 asked for a complex matrix");
  // The product is taken in 64 bits: 65536 x 65536 is 2^32, which 32 bits cannot hold. Two int32
  // counts cannot overflow it.
  if (std::int64_t{rows} * cols > state().elementLimit) {
    logCall(HostCall::CreateDoubleMatrix, nullptr, rows, cols);
    throw HostError{"standin:outOfMemory", "out of memory"};
  }
  const mwSize m = static_cast<mwSize>(rows);
  const mwSize n = static_cast<mwSize>(cols);
  mxArray *array =
      adopt({ArrayClass::Double, false, false, m, n, true,
             std::vector<double>(m * n, state().resultFill), true, false});
  // Logged after adopt so that the record carries the new pointer; the refusals above log null.
  logCall(HostCall::CreateDoubleMatrix, array, rows, cols);
  return array;
}

// Only sets the flag. The memory stays, which is how a second destroy or a later query can be
// recognised.
void mxDestroyArray(mxArray *array) {
  using namespace solidprops::standin;
  logCall(HostCall::DestroyArray, array);
  if (array == nullptr || !isOurs(array))
    fault("mxDestroyArray on an array the host does not know");
  else if (array->destroyed)
    fault("mxDestroyArray on a destroyed array");
  else
    array->destroyed = true;
}

// Not logged. A request for 0 bytes still gives a non-null pointer, to a block that is all guard.
void *mxMalloc(std::size_t bytes) {
  using namespace solidprops::standin;
  if (bytes > static_cast<std::size_t>(state().elementLimit) * sizeof(double))
    throw HostError{"standin:outOfMemory", "out of memory"};
  // Filled, so that a read of what the gateway never wrote shows.
  ScratchBlock block{std::make_unique<unsigned char[]>(bytes + kScratchGuard),
                     bytes};
  std::memset(block.bytes.get(), kScratchFill, bytes + kScratchGuard);
  state().scratch.push_back(std::move(block));
  // Read back from the vector, because the move has left block.bytes null.
  return state().scratch.back().bytes.get();
}

void mxFree(void *pointer) {
  using namespace solidprops::standin;
  auto &blocks = state().scratch;
  for (auto it = blocks.begin(); it != blocks.end(); ++it)
    if (it->bytes.get() == pointer) {
      // Erasing frees the bytes and invalidates the iterator, hence the return at once.
      blocks.erase(it);
      return;
    }
  if (pointer != nullptr)
    fault("mxFree of memory the host did not give");
}

bool mxIsDouble(const mxArray *array) {
  solidprops::standin::logCall(HostCall::IsDouble, array);
  solidprops::standin::checkLive(array, "mxIsDouble");
  // True for complex and sparse doubles too, so a gateway needs all three queries to know that
  // mxGetPr fits.
  return array != nullptr && array->arrayClass == ArrayClass::Double;
}

bool mxIsComplex(const mxArray *array) {
  solidprops::standin::logCall(HostCall::IsComplex, array);
  solidprops::standin::checkLive(array, "mxIsComplex");
  return array != nullptr && array->complex;
}

bool mxIsSparse(const mxArray *array) {
  solidprops::standin::logCall(HostCall::IsSparse, array);
  solidprops::standin::checkLive(array, "mxIsSparse");
  return array != nullptr && array->sparse;
}

void mexErrMsgIdAndTxt(const char *id, const char *msg, ...) {
  using namespace solidprops::standin;
  logCall(HostCall::ErrMsgIdAndTxt, nullptr);
  // The host formats msg; the gateways pass "%s" and the message, and any
  // other directive would read arguments never passed.
  if (std::strcmp(msg, "%s") != 0)
    fault(std::string("error message not passed through %s: ") + msg);
  std::va_list args;
  va_start(args, msg);
  // Copied into a string before the throw, because unwinding may destroy the gateway's buffer that
  // the pointer refers to.
  std::string text = va_arg(args, const char *);
  va_end(args);
  throw HostError{id, std::move(text)};
}

} // extern "C"
