# cmake -DCXX=<compiler> -DROOT=<sources> -P check_fast_math_refused.cmake
#
# The core refuses to compile where the compiler would change its results'
# bits. Every source of the core that evaluates formulas (each evaluation
# path, and whatever else includes core/fp_guard.h) must compile without
# fast-math and fail at the guard with each way of turning it on.
file(STRINGS ${ROOT}/core/sources.txt lines REGEX "^[^#].*\\.cpp$")
set(guarded)
foreach(source IN LISTS lines)
  string(STRIP "${source}" source)
  execute_process(COMMAND ${CXX} -std=c++17 -MM -I${ROOT} ${ROOT}/core/${source}
    OUTPUT_VARIABLE depends RESULT_VARIABLE status ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "core/${source} does not compile:\n${out}")
  endif()
  if(depends MATCHES "core/fp_guard\\.h")
    list(APPEND guarded ${source})
  elseif(source MATCHES "^paths/")
    message(SEND_ERROR "core/${source}, an evaluation path, does not include core/fp_guard.h")
  endif()
endforeach()
message(STATUS "guarded: ${guarded}")

foreach(source IN LISTS guarded)
  foreach(flags IN ITEMS "-ffast-math" "-Ofast" "-O2;-ffast-math")
    execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${ROOT} ${flags}
        ${ROOT}/core/${source}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(status EQUAL 0)
      message(SEND_ERROR "core/${source} compiles with ${flags}")
    elseif(NOT out MATCHES "must not be built with -ffast-math")
      message(SEND_ERROR "core/${source} fails with ${flags}, but not at the guard:\n${out}")
    endif()
  endforeach()
endforeach()
