# solidprops_core_sources(<out-var> [ABSOLUTE])
#
# Sets <out-var> to the core library's sources as core/sources.txt lists
# them: relative to core/, as add_library in core/CMakeLists.txt takes them,
# or with ABSOLUTE as full paths for targets elsewhere. The same file is read
# by toolbox/build_solidprops.m, so the CMake build and the MATLAB/Octave
# build compile the same files. An edit of the list reconfigures the build.
function(solidprops_core_sources out_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ABSOLUTE" "" "")
  set(core_dir ${PROJECT_SOURCE_DIR}/core)
  set(list_file ${core_dir}/sources.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines)
  set(sources)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(arg_ABSOLUTE)
      set(line ${core_dir}/${line})
    endif()
    list(APPEND sources ${line})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${list_file} lists no sources")
  endif()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
