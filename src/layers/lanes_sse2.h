// The SSE2 lane type of the per-instruction-set files (see blend_lanes.h).
// Only *_sse2.cpp files include this header; the type lives in each file's own
// anonymous namespace, so every instance made with it stays in that file.
#pragma once

#include <emmintrin.h>
#include <cstdint>

namespace vel {
namespace {

struct Sse2 {
    static constexpr int kLanes = 4;
    typedef float F __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(16)));
    typedef uint32_t U __attribute__((vector_size(16)));
    typedef double DH __attribute__((vector_size(16)));
    static F sqrt(F x) { return reinterpret_cast<F>(_mm_sqrt_ps(reinterpret_cast<__m128>(x))); }
    // Half the lanes as doubles, exactly for any uint32 (the conversion
    // reads signed integers: the top bit is flipped there and 2^31 added
    // back), and two halves below 2^31 truncated back.
    static DH lo(U x) { return _mm_cvtepi32_pd(reinterpret_cast<__m128i>(x ^ 0x80000000u)) + 2147483648.0; }
    static DH hi(U x) {
        return _mm_cvtepi32_pd(_mm_srli_si128(reinterpret_cast<__m128i>(x ^ 0x80000000u), 8)) + 2147483648.0;
    }
    static U join(DH l, DH h) {
        return reinterpret_cast<U>(_mm_unpacklo_epi64(_mm_cvttpd_epi32(l), _mm_cvttpd_epi32(h)));
    }
    // The products of values below 2^16, as 32-bit lanes: the high halves of
    // both operands are zero, so the 16-bit multiplies give the low and high
    // words of each product.
    static U mul16(U a, U b) {
        const __m128i x = reinterpret_cast<__m128i>(a), y = reinterpret_cast<__m128i>(b);
        return reinterpret_cast<U>(
            _mm_or_si128(_mm_mullo_epi16(x, y), _mm_slli_epi32(_mm_mulhi_epu16(x, y), 16)));
    }
    // kLanes 16-bit values, each widened to its lane.
    static U load16(const uint16_t* p) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return reinterpret_cast<U>(_mm_unpacklo_epi16(x, _mm_setzero_si128()));
    }
    // kLanes bytes, each widened to its lane.
    static U load8(const uint8_t* p) {
        int32_t w;
        __builtin_memcpy(&w, p, 4);
        const __m128i x = _mm_unpacklo_epi8(_mm_cvtsi32_si128(w), _mm_setzero_si128());
        return reinterpret_cast<U>(_mm_unpacklo_epi16(x, _mm_setzero_si128()));
    }
    static int bits(I m) { return _mm_movemask_ps(reinterpret_cast<__m128>(m)); }
    static void leave() {}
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

}  // namespace
}  // namespace vel
