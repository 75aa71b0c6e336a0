// The .oct entry point solidprops(P1, P2, P3, T, D): host::runSolidprops
// (gateways.h), the gateway of the MEX library, over Octave's native
// interface.
#include "host/gateways.h"
#include "host/octave_host.h"
// The help of toolbox/solidprops.m (cmake/WriteOctaveHelp.cmake).
#include "solidprops_help.h"

SOLIDPROPS_OCTAVE_ENTRY_POINT(solidprops, solidprops::host::runSolidprops)
