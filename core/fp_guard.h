// Stops a build whose compiler flags would change the results' bits. GCC and
// Clang define __FAST_MATH__ under -ffast-math (or -Ofast), which reorders,
// contracts and drops IEEE special cases in the formulas; cmake/fp_flags.txt
// holds the flags every build must use instead.
#ifndef SOLIDPROPS_CORE_FP_GUARD_H
#define SOLIDPROPS_CORE_FP_GUARD_H

#if defined(__FAST_MATH__)
#error "solidprops must not be built with -ffast-math: see cmake/fp_flags.txt"
#endif

#endif // SOLIDPROPS_CORE_FP_GUARD_H
