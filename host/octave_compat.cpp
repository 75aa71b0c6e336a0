// GNU Octave has no 32-bit compatibility names: its creation calls take
// 64-bit counts. Only the creation call differs; every other call of
// host/mex_api.h is exported by Octave under the same name and with the same
// arguments.
#include "host/mex_api.h"

#include <cstdint>

extern "C" {

// Octave's own declaration takes its mwSize (int64_t) counts, and its class
// and complexity enumerations, which are passed as ints.
mxArray *mxCreateUninitNumericMatrix(std::int64_t rows, std::int64_t cols,
                                     int classId, int complexity);

// mxDOUBLE_CLASS of Octave's mxClassID: mxUNKNOWN_CLASS, mxCELL_CLASS,
// mxSTRUCT_CLASS, mxLOGICAL_CLASS, mxCHAR_CLASS, mxVOID_CLASS come first.
constexpr int kOctaveDoubleClass = 6;

// The core writes every element of every result it is given (grads is
// cleared before the triangles add into it), so a zero-filled result would
// only touch each page once more.
mxArray *mxCreateDoubleMatrix_700(std::int32_t rows, std::int32_t cols,
                                  int complexity) {
  return mxCreateUninitNumericMatrix(rows, cols, kOctaveDoubleClass,
                                     complexity);
}

} // extern "C"
