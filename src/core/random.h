// The shared pseudo-random generator and the cached random byte tables.
#pragma once

#include <cstdint>

#include "platform/heap.h"

namespace vel {

// One 32-bit state shared by seeding, table making, tool selection, dabs and
// the scripting runtime's random functions, so that their draws interleave.
struct Rng {
    uint32_t state = 1;  // 1 until the first seeding

    void seed(uint32_t value) { state = value; }
    // state = state * 214013 + 2531011 (mod 2^32); bits 16..30 of it.
    int32_t next() {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFFu);
    }
};

// A table of random bytes with the parameters that made it, so that it is
// made again only when they change.
struct RandByteArray {
    HeapBuffer<uint8_t> data;
    int32_t modulus = 0;
    int32_t seed = 0;
    int32_t length = 0;
};

// Makes `table` from a fresh seeding with the current random seed unless it
// already has that seed, modulus and length. Records "MakeRandArrayByte Excpt"
// (leaving the parameter fields as they were) when the bytes cannot be made.
void MakeRandArrayByte(RandByteArray& table, int32_t modulus, int32_t length);

}  // namespace vel
