// The MEX gateway of solidpropsReadMex, the compiled half of solidpropsRead;
// the gateway itself is host::runSolidpropsRead (read_gateway.h), shared
// with Octave's native entry point.
#include "host/read_gateway.h"
#include "host/mex_host.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  solidprops::host::MexHost host{nlhs, plhs, nrhs, prhs};
  solidprops::host::runSolidpropsRead(host);
}
