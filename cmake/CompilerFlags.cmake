# Floating-point semantics are part of the results: every formula must be the
# same sequence of IEEE double operations on every compiler and target.
#  - no contraction of a*b+c into a fused multiply-add (GCC and Clang contract
#    by default wherever the target has FMA, e.g. arm64 or -mfma);
#  - SSE2 arithmetic on x86 (the x86-64 default; x87 rounds through 80 bits);
#  - never fast-math or native code generation.
set(SOLIDPROPS_FP_FLAGS -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  list(APPEND SOLIDPROPS_FP_FLAGS -msse2 -mfpmath=sse)
endif()
if(MSVC)
  set(SOLIDPROPS_FP_FLAGS /fp:precise)
endif()
add_compile_options(${SOLIDPROPS_FP_FLAGS})

option(SOLIDPROPS_STRICT "Treat warnings as errors" ON)
if(NOT MSVC)
  add_compile_options(-Wall -Wextra -Wconversion -Wsign-conversion -Wshadow)
  if(SOLIDPROPS_STRICT)
    add_compile_options(-Werror)
  endif()
endif()
