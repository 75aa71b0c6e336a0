# solidprops.mexw64, cross-built with mingw-w64 by a second configuration of
# this project (cmake/MingwToolchain.cmake, SOLIDPROPS_WINDOWS_CROSS_BUILD)
# into <build>/windows, together with the Windows test host; and the tools
# that the Windows tests (tests/windows) need.
#
# Defines the target solidprops_windows when the compiler is found, and the
# cache variables SOLIDPROPS_WINDOWS_DIR (the products), SOLIDPROPS_WINDOWS_CACHE
# (the initial cache of the Windows configuration) and the tool paths.

# Opt-in (the ci preset turns it on): a cross-build is a second
# configuration of the whole project, which a C++ user building the library
# does not expect. The Windows build takes no sanitizer flags either.
option(SOLIDPROPS_WINDOWS
  "Cross-build solidprops.mexw64 and its tests when mingw-w64 is found" OFF)
option(SOLIDPROPS_REQUIRE_WINDOWS
  "Fail the configuration unless the Windows library and all its tests can be built and run"
  OFF)
# The Windows build runs as one job of the main build, beside its others.
set(SOLIDPROPS_WINDOWS_JOBS 1 CACHE STRING
  "Parallel jobs of the Windows build, within the main build's")

if(NOT SOLIDPROPS_WINDOWS AND NOT SOLIDPROPS_REQUIRE_WINDOWS)
  return()
endif()

find_program(SOLIDPROPS_MINGW_CXX
  NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++)
find_program(SOLIDPROPS_MINGW_DLLTOOL x86_64-w64-mingw32-dlltool)
find_program(SOLIDPROPS_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
find_program(SOLIDPROPS_MINGW_NM x86_64-w64-mingw32-nm)
# Debian's wine64 package puts the loader here, off the PATH.
find_program(SOLIDPROPS_WINE wine64 HINTS /usr/lib/wine)
find_program(SOLIDPROPS_WINESERVER wineserver HINTS /usr/lib/wine)

set(missing)
foreach(tool IN ITEMS MINGW_CXX MINGW_DLLTOOL MINGW_OBJDUMP MINGW_NM WINE
                      WINESERVER)
  if(NOT SOLIDPROPS_${tool})
    list(APPEND missing SOLIDPROPS_${tool})
  endif()
endforeach()
if(missing AND SOLIDPROPS_REQUIRE_WINDOWS)
  message(FATAL_ERROR "The Windows library and its tests are required, but "
    "these tools were not found: ${missing}. scripts/install-deps test "
    "installs them (g++-mingw-w64-x86-64, binutils-mingw-w64-x86-64, wine64).")
endif()
if(NOT SOLIDPROPS_MINGW_CXX OR NOT SOLIDPROPS_MINGW_DLLTOOL)
  message(STATUS "Windows library: not built, not found: ${missing}")
  return()
elseif(missing)
  message(STATUS "Windows library: built; tests that need ${missing} skipped")
endif()

include(ExternalProject)
set(SOLIDPROPS_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows CACHE INTERNAL
  "The Windows library and test host")
set(SOLIDPROPS_WINDOWS_CACHE ${SOLIDPROPS_WINDOWS_DIR}/cross-cache.cmake
  CACHE INTERNAL "Initial cache of the Windows configuration")

# Everything that decides the bits of the library, in one file, so that the
# reproducibility test configures a second build exactly like this one.
# No debug information, which would hold the build's paths; the optimisation
# level is fp_flags.txt's, which CompilerFlags.cmake adds after this one.
file(CONFIGURE OUTPUT ${SOLIDPROPS_WINDOWS_CACHE} @ONLY CONTENT
"set(CMAKE_TOOLCHAIN_FILE \"@PROJECT_SOURCE_DIR@/cmake/MingwToolchain.cmake\" CACHE FILEPATH \"\" FORCE)
set(CMAKE_CXX_COMPILER \"@SOLIDPROPS_MINGW_CXX@\" CACHE FILEPATH \"\" FORCE)
set(CMAKE_BUILD_TYPE Release CACHE STRING \"\" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE \"-O2 -DNDEBUG\" CACHE STRING \"\" FORCE)
set(SOLIDPROPS_WINDOWS_CROSS_BUILD ON CACHE BOOL \"\" FORCE)
set(SOLIDPROPS_BUILD_TESTS @SOLIDPROPS_BUILD_TESTS@ CACHE BOOL \"\" FORCE)
set(SOLIDPROPS_BUILD_BENCH OFF CACHE BOOL \"\" FORCE)
set(SOLIDPROPS_SANITIZE OFF CACHE BOOL \"\" FORCE)
set(SOLIDPROPS_STRICT @SOLIDPROPS_STRICT@ CACHE BOOL \"\" FORCE)
")

# The Windows build decides itself what is out of date, so it runs on every
# build; it is quick when nothing changed.
ExternalProject_Add(solidprops_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${SOLIDPROPS_WINDOWS_DIR}/cross
  PREFIX ${SOLIDPROPS_WINDOWS_DIR}/ep
  CMAKE_ARGS -C ${SOLIDPROPS_WINDOWS_CACHE}
    -DSOLIDPROPS_WINDOWS_OUTPUT_DIR=${SOLIDPROPS_WINDOWS_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
    -j ${SOLIDPROPS_WINDOWS_JOBS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${SOLIDPROPS_WINDOWS_DIR}/solidprops.mexw64
    ${SOLIDPROPS_WINDOWS_DIR}/solidpropsMeshMex.mexw64
    ${SOLIDPROPS_WINDOWS_DIR}/solidpropsReadMex.mexw64
    ${SOLIDPROPS_WINDOWS_DIR}/solidpropsHessianMex.mexw64)
ExternalProject_Add_StepDependencies(solidprops_windows configure
  ${SOLIDPROPS_WINDOWS_CACHE})
