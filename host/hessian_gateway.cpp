// The MEX gateway of solidpropsHessianMex, the compiled half of
// solidpropsHessian; the gateway itself is host::runSolidpropsHessian
// (hessian_gateway.h), shared with Octave's native entry point.
#include "host/hessian_gateway.h"
#include "host/mex_host.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  solidprops::host::MexHost host{nlhs, plhs, nrhs, prhs};
  solidprops::host::runSolidpropsHessian(host);
}
