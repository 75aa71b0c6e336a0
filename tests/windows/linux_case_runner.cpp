// The host test cases in this program, with the gateway and the stand-in
// host linked in: the Linux transcript that the Windows harness must match.
#include "host/mex_api.h"
#include "tests/windows/host_case_runner.h"

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TRANSCRIPT\n", argv[0]);
    return 2;
  }
  return solidprops::hostcases::runHostCases(mexFunction, argv[1]);
}
