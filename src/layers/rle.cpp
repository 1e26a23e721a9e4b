/*
 * Packs a line of 16-bit samples into run-length records and unpacks it again, with one pair of
 * functions for four-channel pixels and one for single samples. The encoders compare pixels after
 * reducing them to 8 bits, so samples that differ only in the dropped bits join one run. The
 * decoders stop on the pixel count alone, so the caller must pass the count that was encoded.
 */
#include "layers/rle.h"

#include <cstring>

#include "core/arith.h"

namespace vel {

namespace {
// The run length is stored in one byte, so longer runs are split: 600 equal pixels give records of
// 255, 255 and 90.
constexpr uint32_t kMaxRun = 255;
}

// With no two neighbours equal, each pixel costs a whole record, so dst needs room for 5 * count
// bytes.
int32_t rle_encode_rgba(const uint16_t* src, uint8_t* dst, int32_t count) {
    if (count < 1) count = 1;
    uint8_t run[4] = {to8(src[0]), to8(src[1]), to8(src[2]), to8(src[3])};
    uint32_t n = 1;
    int32_t bytes = 0;
    const auto put = [&] {
        dst[bytes] = static_cast<uint8_t>(n);
        std::memcpy(dst + bytes + 1, run, 4);
        bytes += 5;
    };
    for (int32_t i = 1; i < count; ++i) {
        const uint16_t* p = src + static_cast<std::size_t>(i) * 4;
        const uint8_t px[4] = {to8(p[0]), to8(p[1]), to8(p[2]), to8(p[3])};
        if (n < kMaxRun && std::memcmp(px, run, 4) == 0) {
            ++n;
            continue;
        }
        put();
        std::memcpy(run, px, 4);
        n = 1;
    }
    // The last run is still open when the loop ends, as a record is written only once a different
    // pixel or a full run closes it.
    put();
    return bytes;
}

uint16_t* rle_decode_rgba(const uint8_t* src, uint16_t* dst, int32_t count) {
    int32_t written = 0;
    while (written < count) {
        const int32_t n = src[0];
        const uint16_t px[4] = {to16(src[1]), to16(src[2]), to16(src[3]), to16(src[4])};
        src += 5;
        // Clips a run that reaches past the line: with 10 pixels left, a record of 255 writes 10
        // and the rest is dropped.
        const int32_t take = n < count - written ? n : count - written;
        for (int32_t k = 0; k < take; ++k, dst += 4) std::memcpy(dst, px, sizeof px);
        written += take;
    }
    return dst;
}

// The worst case is 2 bytes a sample, twice what the plain 8-bit line would take.
int32_t rle_encode_g8(const uint16_t* src, uint8_t* dst, int32_t count) {
    if (count < 1) count = 1;
    uint8_t value = to8(src[0]);
    uint32_t n = 1;
    int32_t bytes = 0;
    for (int32_t i = 1; i < count; ++i) {
        const uint8_t v = to8(src[i]);
        if (n < kMaxRun && v == value) {
            ++n;
            continue;
        }
        dst[bytes++] = static_cast<uint8_t>(n);
        dst[bytes++] = value;
        value = v;
        n = 1;
    }
    dst[bytes++] = static_cast<uint8_t>(n);
    dst[bytes++] = value;
    return bytes;
}

void rle_decode_g8(const uint8_t* src, uint16_t* dst, int32_t count) {
    int32_t written = 0;
    while (written < count) {
        const int32_t n = src[0];
        const uint16_t v = to16(src[1]);
        src += 2;
        const int32_t take = n < count - written ? n : count - written;
        for (int32_t k = 0; k < take; ++k) *dst++ = v;
        written += take;
    }
}

}  // namespace vel
