// The .oct entry point solidpropsReadMex, the compiled half of
// solidpropsRead: host::runSolidpropsRead (read_gateway.h) over Octave's
// native interface.
#include "host/octave_host.h"
#include "host/read_gateway.h"
// The help of toolbox/solidpropsReadMex.m (cmake/WriteOctaveHelp.cmake).
#include "solidpropsReadMex_help.h"

SOLIDPROPS_OCTAVE_ENTRY_POINT(solidpropsReadMex,
                              solidprops::host::runSolidpropsRead)
