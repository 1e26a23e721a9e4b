// The run-length line formats the host keeps in its documents. An RGBA32 line
// is a sequence of 5-byte records (n, R, G, B, A) and a G8 line of 2-byte
// records (n, value), n = 1..255, with no header or terminator; values are the
// high bytes of the 16-bit samples. Streams must reproduce byte for byte.
#pragma once

#include <cstdint>

namespace vel {

// Encodes `count` RGBA64 pixels (a count below 1 encodes the first pixel as
// one record); returns the bytes written. Reads no pixel past `count`.
int32_t rle_encode_rgba(const uint16_t* src, uint8_t* dst, int32_t count);
// Decodes until `count` pixels are written (never more), each channel << 8;
// records with n = 0 are skipped. Returns the address past the last pixel.
uint16_t* rle_decode_rgba(const uint8_t* src, uint16_t* dst, int32_t count);

// The same for one 16-bit sample per pixel and 2-byte records.
int32_t rle_encode_g8(const uint16_t* src, uint8_t* dst, int32_t count);
void rle_decode_g8(const uint8_t* src, uint16_t* dst, int32_t count);

}  // namespace vel
