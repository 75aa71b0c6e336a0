// The host test cases in this program, with the gateway and the stand-in
// host linked in: the Linux transcript that the Windows harness must match.
// Built once per gateway: with SOLIDPROPS_MESH_CASES for solidpropsMeshMex,
// SOLIDPROPS_READ_CASES for solidpropsReadMex, SOLIDPROPS_HESSIAN_CASES for
// solidpropsHessianMex.
#include "host/mex_api.h"
#include "tests/windows/host_case_runner.h"

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TRANSCRIPT\n", argv[0]);
    return 2;
  }
#if defined(SOLIDPROPS_MESH_CASES)
  return solidprops::hostcases::runMeshHostCases(mexFunction, argv[1]);
#elif defined(SOLIDPROPS_READ_CASES)
  return solidprops::hostcases::runReadHostCases(mexFunction, argv[1]);
#elif defined(SOLIDPROPS_HESSIAN_CASES)
  return solidprops::hostcases::runHessianHostCases(mexFunction, argv[1]);
#else
  return solidprops::hostcases::runHostCases(mexFunction, argv[1]);
#endif
}
