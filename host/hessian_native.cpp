// The .oct entry point solidpropsHessianMex, the compiled half of
// solidpropsHessian: host::runSolidpropsHessian (hessian_gateway.h) over
// Octave's native interface.
#include "host/hessian_gateway.h"
#include "host/octave_host.h"
// The help of toolbox/solidpropsHessianMex.m (cmake/WriteOctaveHelp.cmake).
#include "solidpropsHessianMex_help.h"

SOLIDPROPS_OCTAVE_ENTRY_POINT(solidpropsHessianMex,
                              solidprops::host::runSolidpropsHessian)
