# Run by ctest (see CMakeLists.txt here): installs the build BUILD_DIR into
# WORK_DIR/prefix, copies the example project EXAMPLES_DIR to WORK_DIR/src,
# away from the sources, and configures, builds and runs it against the
# prefix alone.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
  message(STATUS "${what}: ok")
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})

# The files a user gets; of the core's headers only the public ones.
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
string(REPLACE ";" "\n  " listing "${installed}")
message(STATUS "installed:\n  ${listing}")
foreach(pattern
    "^include/solidprops/core/hessian_operation\\.h$"
    "^include/solidprops/core/mass_properties\\.h$"
    "^include/solidprops/core/mesh_operation\\.h$"
    "^include/solidprops/core/records\\.h$"
    "^include/solidprops/core/surface_closure\\.h$"
    "^lib[^/]*/libsolidprops_core\\.a$"
    "^lib[^/]*/cmake/solidprops/solidpropsConfig\\.cmake$"
    "^lib[^/]*/cmake/solidprops/solidpropsConfigVersion\\.cmake$"
    "^lib[^/]*/cmake/solidprops/solidpropsTargets\\.cmake$")
  set(found FALSE)
  foreach(file IN LISTS installed)
    if(file MATCHES "${pattern}")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "nothing installed matches ${pattern}")
  endif()
endforeach()
foreach(file IN LISTS installed)
  if(file MATCHES "\\.h$" AND NOT file MATCHES
     "^include/solidprops/core/(hessian_operation|mass_properties|mesh_operation|records|surface_closure)\\.h$")
    message(FATAL_ERROR "an internal header was installed: ${file}")
  endif()
endforeach()

file(COPY ${EXAMPLES_DIR}/CMakeLists.txt ${EXAMPLES_DIR}/core_example.cpp
     DESTINATION ${WORK_DIR}/src)
run("configure the example" ${CMAKE_COMMAND} -S ${WORK_DIR}/src -B ${WORK_DIR}/build
    -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run("build the example" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run("run the example" ${WORK_DIR}/build/core_example)
message(STATUS "core_example printed:\n${last_output}")
