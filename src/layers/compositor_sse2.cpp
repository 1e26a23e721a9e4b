// The compositor's rows in SSE2, four pixels a group: the baseline of both
// targets.
#include "layers/composite_job.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "layers/composite_lanes.h"

// Wide vectors pass between this file's own functions only (all of them have
// internal linkage), so the calling convention's note about them is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel {
namespace {

struct Sse2 {
    static constexpr int kLanes = 4;
    typedef float F __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(16)));
    typedef uint32_t U __attribute__((vector_size(16)));
    typedef double D __attribute__((vector_size(32)));
    typedef int64_t DI __attribute__((vector_size(32)));
    static F sqrt(F x) { return reinterpret_cast<F>(_mm_sqrt_ps(reinterpret_cast<__m128>(x))); }
    static int bits(I m) { return _mm_movemask_ps(reinterpret_cast<__m128>(m)); }
    static bool none(I m) { return bits(m) == 0; }
    static bool all(I m) { return bits(m) == 0xF; }

    // Four pixels as 32-bit words: the even words hold R | G << 16, the odd
    // ones B | A << 16.
    static void load(const uint16_t* p, U c[4]) {
        const __m128 x0 = _mm_loadu_ps(reinterpret_cast<const float*>(p));
        const __m128 x1 = _mm_loadu_ps(reinterpret_cast<const float*>(p + 8));
        const U rg = reinterpret_cast<U>(_mm_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0)));
        const U ba = reinterpret_cast<U>(_mm_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1)));
        c[0] = rg & 0xFFFFu;
        c[1] = rg >> 16;
        c[2] = ba & 0xFFFFu;
        c[3] = ba >> 16;
    }
    // Each value's low 16 bits, as a cast to uint16_t keeps them.
    static void store(uint16_t* p, const U c[4]) {
        const __m128i rg = reinterpret_cast<__m128i>((c[0] & 0xFFFFu) | (c[1] << 16));
        const __m128i ba = reinterpret_cast<__m128i>((c[2] & 0xFFFFu) | (c[3] << 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi32(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi32(rg, ba));
    }
};

constexpr auto kRows =
    lanes::make_row_table<Sse2>(std::make_integer_sequence<int32_t, kLuminanceAlphaInvert + 1>{});

}  // namespace

CompositeRowsFn composite_rows_sse2(int32_t code) {
    return kRows.fn[code];
}

}  // namespace vel

#else

namespace vel {
CompositeRowsFn composite_rows_sse2(int32_t) {
    return nullptr;
}
}  // namespace vel

#endif
