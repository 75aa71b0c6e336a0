// The host test cases in this program, with the gateway and the stand-in
// host linked in: the Linux transcript that the Windows harness must match.
#include "host/mex_api.h"
#include "tests/windows/host_case_runner.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TRANSCRIPT CASE_FILE...\n", argv[0]);
    return 2;
  }
  return solidprops::hostcases::runHostCases(
      mexFunction, argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
