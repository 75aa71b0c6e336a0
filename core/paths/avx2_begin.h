// Enables AVX2 and FMA for every function defined from here to the include
// of avx2_end.h, whatever flags the build gives the file. Include it after
// every header whose inline functions the rest of the program shares, so
// that no AVX2 copy of one can reach it. No include guard: each include
// opens one region.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))),              \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

#include <immintrin.h>
