// The compositor's rows in AVX2, eight pixels a group, chosen at run time
// where the processor has it.
#include "layers/composite_job.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "layers/composite_lanes.h"

// Wide vectors pass between this file's own functions only (all of them have
// internal linkage), so the calling convention's note about them is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel {
namespace {

struct Avx2 {
    static constexpr int kLanes = 8;
    typedef float F __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(32)));
    typedef uint32_t U __attribute__((vector_size(32)));
    typedef double D __attribute__((vector_size(64)));
    typedef int64_t DI __attribute__((vector_size(64)));
    static F sqrt(F x) { return reinterpret_cast<F>(_mm256_sqrt_ps(reinterpret_cast<__m256>(x))); }
    static int bits(I m) { return _mm256_movemask_ps(reinterpret_cast<__m256>(m)); }
    static bool none(I m) { return bits(m) == 0; }
    static bool all(I m) { return bits(m) == 0xFF; }

    // Eight pixels as 32-bit words: the even words hold R | G << 16, the odd
    // ones B | A << 16. The lanes hold pixels 0, 1, 4, 5, 2, 3, 6, 7.
    static void load(const uint16_t* p, U c[4]) {
        const __m256 x0 = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
        const __m256 x1 = _mm256_loadu_ps(reinterpret_cast<const float*>(p + 16));
        const U rg = reinterpret_cast<U>(_mm256_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0)));
        const U ba = reinterpret_cast<U>(_mm256_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1)));
        c[0] = rg & 0xFFFFu;
        c[1] = rg >> 16;
        c[2] = ba & 0xFFFFu;
        c[3] = ba >> 16;
    }
    // Each value's low 16 bits, as a cast to uint16_t keeps them.
    static void store(uint16_t* p, const U c[4]) {
        const __m256i rg = reinterpret_cast<__m256i>((c[0] & 0xFFFFu) | (c[1] << 16));
        const __m256i ba = reinterpret_cast<__m256i>((c[2] & 0xFFFFu) | (c[3] << 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_unpacklo_epi32(rg, ba));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm256_unpackhi_epi32(rg, ba));
    }
};

constexpr auto kRows =
    lanes::make_row_table<Avx2>(std::make_integer_sequence<int32_t, kLuminanceAlphaInvert + 1>{});

}  // namespace

CompositeRowsFn composite_rows_avx2(int32_t code) {
    return kRows.fn[code];
}

}  // namespace vel

#else

namespace vel {
CompositeRowsFn composite_rows_avx2(int32_t) {
    return nullptr;
}
}  // namespace vel

#endif
