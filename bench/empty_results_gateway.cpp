// empty_results(P1, P2, P3, T, D): creates the results that solidprops would
// return for these inputs, as many as the call asks for and at the same
// sizes, and returns them without computing anything. Its time is the host's
// own share of a solidprops call (creating, zero-filling and handing back up
// to 160 MB on a 1M-triangle mesh), which octave_bench prints beside the
// extension's.
#include "host/mex_api.h"

#include <cstdint>

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  if (nrhs != 5 || nlhs > 3)
    mexErrMsgIdAndTxt("empty_results:arguments",
                      "Expected [a, b, c] = empty_results(P1, P2, P3, T, D).");
  const mwSize rows = mxGetM(prhs[4]);
  if (rows > 0x7fffffff / 3)
    mexErrMsgIdAndTxt("empty_results:size", "D has too many rows.");
  const auto V = static_cast<std::int32_t>(rows);
  const std::int32_t cols[3] = {1, 3 * V, V};
  for (int k = 0; k < (nlhs > 1 ? nlhs : 1); ++k)
    plhs[k] = mxCreateDoubleMatrix_700(10, cols[k], 0);
}
