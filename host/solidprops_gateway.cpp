// The MEX gateway of solidprops(P1, P2, P3, T, D); the gateway itself is
// host::runSolidprops (gateways.h), shared with Octave's native entry point.
#include "host/gateways.h"
#include "host/mex_host.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  solidprops::host::MexHost host{nlhs, plhs, nrhs, prhs};
  solidprops::host::runSolidprops(host);
}
