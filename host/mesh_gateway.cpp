// The MEX gateway of solidpropsMeshMex, the compiled half of solidpropsMesh;
// the gateway itself is host::runSolidpropsMesh (gateways.h), shared with
// Octave's native entry point.
#include "host/gateways.h"
#include "host/mex_host.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  solidprops::host::MexHost host{nlhs, plhs, nrhs, prhs};
  solidprops::host::runSolidpropsMesh(host);
}
