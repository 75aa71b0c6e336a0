// The MEX interface as a host of the gateways of gateways.h: MATLAB,
// Octave's MEX interface and the stand-in host of the tests.
#ifndef SOLIDPROPS_HOST_MEX_HOST_H
#define SOLIDPROPS_HOST_MEX_HOST_H

#include "host/gateway_checks.h"
#include "host/mex_api.h"

#include <cstdlib>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace solidprops::host {

// The counts the MEX calls return go to the checks unconverted.
static_assert(std::is_same_v<mwSize, HostSize>);

struct MexHost {
  int nlhs;
  mxArray **plhs;
  int nrhs;
  const mxArray **prhs;

  int argumentCount() const { return nrhs; }
  int resultCount() const { return nlhs; }
  // A real, full (not sparse) matrix of class double: the only kind whose
  // mxGetPr data is the column-major doubles the core reads. Asks the host
  // about the class only, never for the data.
  bool isRealFullDouble(int k) const {
    const mxArray *a = prhs[k];
    return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
  }
  const double *data(int k) const { return mxGetPr(prhs[k]); }
  mwSize rows(int k) const { return mxGetM(prhs[k]); }
  mwSize cols(int k) const { return mxGetN(prhs[k]); }
  // Each handle is stored in its slot before the next result is created.
  void createResult(int k, std::int32_t rows, std::int32_t cols) {
    plhs[k] = mxCreateDoubleMatrix_700(rows, cols, 0);
  }
  double *resultData(int k) { return mxGetPr(plhs[k]); }
  // The host formats its message: a file name may hold a '%'.
  [[noreturn]] void fail(const char *id, const char *message) {
    mexErrMsgIdAndTxt(id, "%s", message);
  }
  // The host's own memory, which it frees after the call whichever way the
  // call ends, so no error path owns it.
  void *allocateScratch(std::size_t bytes) {
    return mxMalloc(bytes == 0 ? 1 : bytes);
  }
  // Memory the call can do without: null where there is none, where
  // mxMalloc would end the call. Given back with releaseScratch before
  // anything can fail, since no error path frees it.
  void *tryAllocateScratch(std::size_t bytes) {
    return std::malloc(bytes == 0 ? 1 : bytes);
  }
  void releaseScratch(void *scratch) { std::free(scratch); }
};

} // namespace solidprops::host

#endif // SOLIDPROPS_HOST_MEX_HOST_H
