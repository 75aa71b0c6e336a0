# Cross build for 64-bit Windows with Debian's mingw-w64 (the win32-thread
# compiler, whose programs need no threading runtime DLL). Used by the
# Windows build that the main build starts (cmake/WindowsCrossBuild.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SOLIDPROPS_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER
  NAMES ${SOLIDPROPS_MINGW_TRIPLE}-g++-win32 ${SOLIDPROPS_MINGW_TRIPLE}-g++
  REQUIRED)
find_program(SOLIDPROPS_DLLTOOL ${SOLIDPROPS_MINGW_TRIPLE}-dlltool REQUIRED)

# Libraries and headers come from the Windows tree only; programs (the build
# tool, dlltool) from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SOLIDPROPS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
