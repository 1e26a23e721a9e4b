// The processor's instruction sets, detected once. Hot loops keep a scalar
// reference and variants for wider instruction sets (files named *_sse2.cpp,
// *_avx2.cpp, ...); they ask `isa_level()` which one to run. Every variant
// gives its reference's bits, so the choice changes speed only.
#pragma once

#include <cstdint>

namespace vel::platform {

// Ordered: a level implies every level below it.
enum class Isa : int32_t {
    kScalar = 0,
    kSse2 = 1,
    kSse41 = 2,
    kAvx2 = 3,
};

// What the processor and the operating system support (AVX2 only where the
// system saves the wide registers). Detected on the first call.
Isa detected_isa();

// The level the engine uses: the detected one, or lower while a test limits it.
Isa isa_level();

// Test hook: runs the engine at `limit` or the detected level, whichever is
// lower (kScalar forces the references). `clear_isa_limit` lifts the limit.
void limit_isa(Isa limit);
void clear_isa_limit();

// The name of a level ("scalar", "sse2", "sse4.1", "avx2"), for test output.
const char* isa_name(Isa level);

}  // namespace vel::platform
