/*
 * Defines FUZZ_CHECK, which writes the failed condition to stderr and then aborts.
 */
#pragma once

// A fuzzer's own assertion: a broken property aborts, so libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

// #cond prints the condition as written, and __LINE__ is the line where the macro is used. The
// do/while(0) wrapper makes the macro one statement that takes its semicolon, so it fits after an
// unbraced if.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__);                                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
