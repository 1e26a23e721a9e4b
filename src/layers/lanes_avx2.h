// The AVX2 lane type of the per-instruction-set files (see blend_lanes.h).
// Only *_avx2.cpp files include this header; the type lives in each file's own
// anonymous namespace, so every instance made with it stays in that file.
#pragma once

#include <immintrin.h>
#include <cstdint>

namespace vel {
namespace {

struct Avx2 {
    static constexpr int kLanes = 8;
    typedef float F __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(32)));
    typedef uint32_t U __attribute__((vector_size(32)));
    typedef double DH __attribute__((vector_size(32)));
    static F sqrt(F x) { return reinterpret_cast<F>(_mm256_sqrt_ps(reinterpret_cast<__m256>(x))); }
    // Half the lanes as doubles, exactly for any uint32 (the conversion
    // reads signed integers: the top bit is flipped there and 2^31 added
    // back), and two halves below 2^31 truncated back.
    static DH lo(U x) {
        return _mm256_cvtepi32_pd(_mm256_castsi256_si128(reinterpret_cast<__m256i>(x ^ 0x80000000u))) +
               2147483648.0;
    }
    static DH hi(U x) {
        return _mm256_cvtepi32_pd(_mm256_extracti128_si256(reinterpret_cast<__m256i>(x ^ 0x80000000u), 1)) +
               2147483648.0;
    }
    static U join(DH l, DH h) {
        return reinterpret_cast<U>(_mm256_set_m128i(_mm256_cvttpd_epi32(h), _mm256_cvttpd_epi32(l)));
    }
    // The products of values below 2^16, as 32-bit lanes.
    static U mul16(U a, U b) { return a * b; }
    // kLanes 16-bit values, each widened to its lane.
    static U load16(const uint16_t* p) {
        return reinterpret_cast<U>(
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    }
    // kLanes bytes, each widened to its lane.
    static U load8(const uint8_t* p) {
        return reinterpret_cast<U>(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static int bits(I m) { return _mm256_movemask_ps(reinterpret_cast<__m256>(m)); }
    // Clears the wide registers' upper halves before returning to code built
    // for SSE: the compiler does not always, and code that runs with them
    // dirty (in other libraries too) pays on every SSE instruction.
    static void leave() { _mm256_zeroupper(); }
    static bool none(I m) { return bits(m) == 0; }
    static bool all(I m) { return bits(m) == 0xFF; }

    // The in-lane shuffles leave pixel pairs in the order 0, 2, 1, 3; the
    // lanes hold the pixels in order, which an accumulator in memory needs.
    static U in_order(__m256 x) {
        return reinterpret_cast<U>(
            _mm256_permute4x64_epi64(reinterpret_cast<__m256i>(x), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    static __m256i as_shuffled(U x) {
        return _mm256_permute4x64_epi64(reinterpret_cast<__m256i>(x), _MM_SHUFFLE(3, 1, 2, 0));
    }

    // Eight pixels as 32-bit words: the even words hold R | G << 16, the odd
    // ones B | A << 16.
    static void load(const uint16_t* p, U c[4]) {
        const __m256 x0 = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
        const __m256 x1 = _mm256_loadu_ps(reinterpret_cast<const float*>(p + 16));
        const U rg = in_order(_mm256_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0)));
        const U ba = in_order(_mm256_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1)));
        c[0] = rg & 0xFFFFu;
        c[1] = rg >> 16;
        c[2] = ba & 0xFFFFu;
        c[3] = ba >> 16;
    }
    // Each value's low 16 bits, as a cast to uint16_t keeps them.
    static void store(uint16_t* p, const U c[4]) {
        const __m256i rg = as_shuffled((c[0] & 0xFFFFu) | (c[1] << 16));
        const __m256i ba = as_shuffled((c[2] & 0xFFFFu) | (c[3] << 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_unpacklo_epi32(rg, ba));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm256_unpackhi_epi32(rg, ba));
    }
};

}  // namespace
}  // namespace vel
