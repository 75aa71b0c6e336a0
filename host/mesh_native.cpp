// The .oct entry point solidpropsMeshMex, the compiled half of
// solidpropsMesh: host::runSolidpropsMesh (gateways.h), the gateway of the
// MEX library, over Octave's native interface.
#include "host/gateways.h"
#include "host/octave_host.h"
// The help of toolbox/solidpropsMeshMex.m (cmake/WriteOctaveHelp.cmake).
#include "solidpropsMeshMex_help.h"

SOLIDPROPS_OCTAVE_ENTRY_POINT(solidpropsMeshMex,
                              solidprops::host::runSolidpropsMesh)
