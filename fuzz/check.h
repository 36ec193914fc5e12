#pragma once
// What a fuzz target does when a property fails: says which and aborts, so libFuzzer keeps the
// input.

#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(cond)                                                             \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)
