// GNU Octave has no 32-bit compatibility names: its creation call takes
// 64-bit counts. Only the creation call differs; every other call of
// host/mex_api.h is exported by Octave under the same name and with the same
// arguments.
#include "host/mex_api.h"

#include <cstdint>

extern "C" {

// Octave's own declaration takes its mwSize (int64_t) counts and its
// complexity enumeration, which is passed as an int.
mxArray *mxCreateDoubleMatrix(std::int64_t rows, std::int64_t cols,
                              int complexity);

mxArray *mxCreateDoubleMatrix_700(std::int32_t rows, std::int32_t cols,
                                  int complexity) {
  return mxCreateDoubleMatrix(rows, cols, complexity);
}

} // extern "C"
