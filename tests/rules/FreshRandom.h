// FreshRandom.h — puts the C library's 48-bit generator (lrand48) back into the state of a
// process that never seeded it, for tools and tests that play several "fresh launches" in
// one process.
//
// glibc starts an unseeded generator from X = 0 with the standard multiplier 0x5DEECE66D
// and increment 0xB, so the first lrand48() of a fresh process is 0 and the second 2116118.
// seed48 with three zero words sets exactly that (it restores the multiplier and increment
// too). srand48 cannot: it always puts 0x330E into the low 16 bits of X.
#pragma once

#include <cstdlib>

inline void restoreFreshRandom() {
    unsigned short fresh[3] = {0, 0, 0};
    seed48(fresh);
}
