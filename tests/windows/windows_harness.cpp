// The Windows test host: loads solidprops.mexw64 (or with --mesh, --read or
// --hessian solidpropsMeshMex.mexw64, solidpropsReadMex.mexw64 or
// solidpropsHessianMex.mexw64) as a host does, finds its mexFunction and runs
// the host test cases of that library through it. Its host calls go to
// the stand-in host of tests/host, built as libmx.dll (every call but the
// error call) and libmex.dll (the error call, forwarded to libmx.dll); both
// lie beside this program, where the loader looks first for the library's
// imports.
//
// The error call ends the gateway by throwing the stand-in's C++ exception,
// which the stand-in's callGateway, in libmx.dll, catches. On 64-bit Windows
// a C++ exception of GCC is raised and unwound by the system's unwinder,
// frame by frame through the unwind tables of every module, as MATLAB's own
// exception is; so the throw crosses the library's frames on the path a real
// host takes, and checks that their unwind tables are sound. Unwinding runs
// no code of the gateway: it holds nothing that needs cleaning up.
#include "tests/windows/host_case_runner.h"

#include <windows.h>

#include <cstdio>

#include <cstring>
#include <string>

namespace {

using Runner = int (*)(solidprops::standin::Gateway, const std::string &);

// The cases of the library a flag names; solidprops' without one.
Runner runnerOf(const char *flag) {
  using namespace solidprops::hostcases;
  const struct {
    const char *flag;
    Runner run;
  } runners[] = {{"--mesh", runMeshHostCases},
                 {"--read", runReadHostCases},
                 {"--hessian", runHessianHostCases}};
  for (const auto &r : runners)
    if (std::strcmp(flag, r.flag) == 0)
      return r.run;
  return nullptr;
}

} // namespace

int main(int argc, char **argv) {
  Runner run = solidprops::hostcases::runHostCases;
  if (argc == 4) {
    run = runnerOf(argv[1]);
    --argc;
    ++argv;
  }
  if (argc != 3 || run == nullptr) {
    std::fprintf(stderr,
                 "usage: windows_host_harness [--mesh|--read|--hessian] "
                 "LIBRARY TRANSCRIPT\n");
    return 2;
  }
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", argv[1],
                 GetLastError());
    return 2;
  }
  // Through void (*)(): a function pointer of one type to another.
  const auto entry =
      reinterpret_cast<void (*)()>(GetProcAddress(library, "mexFunction"));
  if (entry == nullptr) {
    std::fprintf(stderr, "%s exports no mexFunction\n", argv[1]);
    return 2;
  }
  // The library must have found its host here, not some other copy.
  if (GetModuleHandleA("libmx.dll") == nullptr ||
      GetModuleHandleA("libmex.dll") == nullptr) {
    std::fprintf(stderr, "%s did not load libmx.dll and libmex.dll\n", argv[1]);
    return 2;
  }
  const auto gateway = reinterpret_cast<solidprops::standin::Gateway>(entry);
  const int status = run(gateway, argv[2]);
  FreeLibrary(library);
  return status;
}
