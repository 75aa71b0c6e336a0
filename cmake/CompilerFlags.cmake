# Floating-point semantics are part of the results: the flags that keep them
# are in fp_flags.txt, which the builds outside CMake read too.
set(SOLIDPROPS_FP_FLAGS_FILE ${CMAKE_CURRENT_LIST_DIR}/fp_flags.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${SOLIDPROPS_FP_FLAGS_FILE})
file(STRINGS ${SOLIDPROPS_FP_FLAGS_FILE} fp_lines REGEX "^[a-z_0-9]+ *=")
foreach(line IN LISTS fp_lines)
  string(REGEX MATCH "^([a-z_0-9]+) *= *(.*)$" _ "${line}")
  string(STRIP "${CMAKE_MATCH_2}" value)
  separate_arguments(fp_${CMAKE_MATCH_1} UNIX_COMMAND "${value}")
endforeach()
foreach(key IN ITEMS gnu gnu_x86 msvc optimize)
  if(NOT DEFINED fp_${key})
    message(FATAL_ERROR "${SOLIDPROPS_FP_FLAGS_FILE} has no line ${key} = ...")
  endif()
endforeach()

if(MSVC)
  set(SOLIDPROPS_FP_FLAGS ${fp_msvc})
else()
  set(SOLIDPROPS_FP_FLAGS ${fp_gnu})
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
    list(APPEND SOLIDPROPS_FP_FLAGS ${fp_gnu_x86})
  endif()
  # After the build type's own level, which it overrides. A sanitizer build
  # keeps the build type's: GCC 12 at -O3 with UndefinedBehaviorSanitizer
  # warns of null snprintf destinations that cannot be null.
  set(SOLIDPROPS_OPTIMIZE_FLAGS ${fp_optimize})
  if(NOT SOLIDPROPS_SANITIZE)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${SOLIDPROPS_OPTIMIZE_FLAGS}>")
  endif()
endif()
add_compile_options(${SOLIDPROPS_FP_FLAGS})

# Warnings are errors in the project's own builds (the presets turn this on);
# a packager's compiler may warn where ours does not.
option(SOLIDPROPS_STRICT "Treat warnings as errors" OFF)
if(NOT MSVC)
  add_compile_options(-Wall -Wextra -Wconversion -Wsign-conversion -Wshadow)
  if(SOLIDPROPS_STRICT)
    add_compile_options(-Werror)
  endif()
endif()
