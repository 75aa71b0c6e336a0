// The few calls of the host's array and extension libraries that the gateway
// makes, declared by us with C linkage, so that the gateway builds without
// any host's own headers. Every host that runs the extension (MATLAB through
// its 32-bit compatibility API, GNU Octave through host/octave_compat.cpp,
// the stand-in host of the tests) supplies these symbols.
#ifndef SOLIDPROPS_HOST_MEX_API_H
#define SOLIDPROPS_HOST_MEX_API_H

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define SOLIDPROPS_MEX_EXPORT __declspec(dllexport)
#else
#define SOLIDPROPS_MEX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

/// A host array. Only the host knows what is inside; we hold pointers.
typedef struct mxArray mxArray;

/// What the host reports row and column counts in: size_t, 64 bits on the
/// 64-bit hosts, even under the 32-bit compatibility API.
typedef std::size_t mwSize;

/// The real double data of an array, column-major. Only valid for a real,
/// full double array; may be null when the array is empty.
double *mxGetPr(const mxArray *array);

/// Row count.
mwSize mxGetM(const mxArray *array);

/// Column count (for an array of more dimensions, the product of all but the
/// first).
mwSize mxGetN(const mxArray *array);

/// A new rows x cols double matrix; complexity 0 asks for a real one. The
/// counts are signed 32-bit (the compatibility API). A host that cannot
/// allocate reports its own error and does not return.
mxArray *mxCreateDoubleMatrix_700(std::int32_t rows, std::int32_t cols,
                                  int complexity);

/// Memory that the host frees when the call ends, returned or raised an
/// error; a host that cannot allocate reports its own error and does not
/// return. mxFree gives it back before.
void *mxMalloc(std::size_t bytes);
void mxFree(void *pointer);

/// Class tests: double class (refuses single, integers, logical, char, cell,
/// struct and function handles), an imaginary part, sparse storage.
bool mxIsDouble(const mxArray *array);
bool mxIsComplex(const mxArray *array);
bool mxIsSparse(const mxArray *array);

/// Hands an error to the host, which ends the call: this does not return.
/// The host treats msg as a printf format; we pass "%s" and the message.
[[noreturn]] void mexErrMsgIdAndTxt(const char *id, const char *msg, ...);

/// The gateway, called once per host call of the extension function.
SOLIDPROPS_MEX_EXPORT void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                                       const mxArray *prhs[]);

} // extern "C"

#endif // SOLIDPROPS_HOST_MEX_API_H
