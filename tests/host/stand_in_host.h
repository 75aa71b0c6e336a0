// A stand-in for the host's array and extension libraries: our own
// implementation of every call in host/mex_api.h, over arrays of our own, so
// that the gateway runs inside ordinary test programs (and under the
// sanitizers) without MATLAB or Octave.
//
// It is stricter than a real host where that shows faults:
//   - matrices created by mxCreateDoubleMatrix_700 are filled with NaN, so
//     any element the gateway leaves unwritten shows;
//   - it can make arrays of every class the gateway must refuse, and arrays
//     that report any size (2^31 rows and more) without holding data;
//   - every host call is logged with its array, so tests can check which
//     calls were made, on what and in which order;
//   - mexErrMsgIdAndTxt throws HostError, which unwinds the gateway without
//     it returning; callGateway catches it (everything is C++ with
//     exceptions, so unwinding through the extern "C" frames is defined);
//   - misuse of an array (data of a destroyed or refused array, destroying
//     twice or what it did not create) is recorded in hostFaults();
//   - mxMalloc fills its blocks with a pattern, guards the bytes after each,
//     refuses more than the element limit's bytes as the host's own error,
//     and frees every block when callGateway returns, as a host frees them
//     when the call ends; a write past a block is a fault.
// Arrays live until resetHost(), destroyed ones too (flagged), so that tests
// can still look at a pointer the gateway destroyed.
//
// Single-threaded, with one global state: one gateway call at a time.
#ifndef SOLIDPROPS_TESTS_HOST_STAND_IN_HOST_H
#define SOLIDPROPS_TESTS_HOST_STAND_IN_HOST_H

#include "host/mex_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace solidprops::standin {

/// The classes a host array can have.
enum class ArrayClass {
  Double,
  Single,
  Int32,
  Uint8,
  Logical,
  Char,
  Cell,
  Struct,
  FunctionHandle,
};

/// The host calls, as logged.
enum class HostCall {
  GetPr,
  GetM,
  GetN,
  CreateDoubleMatrix,
  DestroyArray,
  IsDouble,
  IsComplex,
  IsSparse,
  ErrMsgIdAndTxt,
};

/// One logged call: the array it was about (null for ErrMsgIdAndTxt; the new
/// array for CreateDoubleMatrix, with the counts it was asked for).
struct CallRecord {
  HostCall call;
  const mxArray *array;
  std::int64_t rows;
  std::int64_t cols;
};

/// What mexErrMsgIdAndTxt throws: the identifier and the message as given.
struct HostError {
  std::string id;
  std::string message;
};

/// The outcome of one gateway call through callGateway.
struct GatewayOutcome {
  bool failed;     ///< the gateway raised a host error
  HostError error; ///< that error, when failed
};

using Gateway = void (*)(int nlhs, mxArray *plhs[], int nrhs,
                         const mxArray *prhs[]);

} // namespace solidprops::standin

/// The stand-in's host array.
struct mxArray {
  solidprops::standin::ArrayClass arrayClass;
  bool complex;
  bool sparse;
  mwSize rows;
  mwSize cols;
  bool backed;              ///< holds rows * cols real doubles
  std::vector<double> real; ///< column-major, when backed
  bool created;             ///< by mxCreateDoubleMatrix_700
  bool destroyed;           ///< by mxDestroyArray
};

namespace solidprops::standin {

/// Frees every array and clears the log, the faults, the element limit and
/// the fill of new matrices.
void resetHost();

/// A real, full double matrix holding values (column-major, rows * cols of
/// them).
mxArray *makeDouble(mwSize rows, mwSize cols, std::vector<double> values);

/// A matrix of any class, complexity and storage; a double one holds NaNs.
/// Holds rows * cols real values when the class is numeric or logical.
mxArray *makeArray(ArrayClass arrayClass, mwSize rows, mwSize cols,
                   bool complex = false, bool sparse = false);

/// A real, full double matrix that reports rows x cols but holds no data:
/// mxGetPr gives null. For sizes that cannot be allocated.
mxArray *makeUnbacked(mwSize rows, mwSize cols);

/// mxCreateDoubleMatrix_700 refuses matrices of more elements, raising
/// "standin:outOfMemory" as a host does when memory runs out. Default: 2^28.
void setElementLimit(std::int64_t elements);

/// What mxCreateDoubleMatrix_700 fills new matrices with; resetHost brings
/// back the default, the host's NaN. A fuzzer sets a signalling NaN, which
/// no arithmetic delivers, so that an element left unwritten is told from a
/// NaN result.
void setResultFill(double value);

/// Runs the gateway once, catching the host error that ends it.
GatewayOutcome callGateway(Gateway gateway, int nlhs, mxArray *plhs[], int nrhs,
                           const mxArray *prhs[]);

/// Every host call since resetHost, in order.
const std::vector<CallRecord> &callLog();

/// Every misuse of the host's arrays since resetHost, described.
const std::vector<std::string> &hostFaults();

/// The matrices mxCreateDoubleMatrix_700 made since resetHost, in order.
std::vector<mxArray *> createdArrays();

} // namespace solidprops::standin

#endif // SOLIDPROPS_TESTS_HOST_STAND_IN_HOST_H
