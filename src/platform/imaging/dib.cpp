/*
 * Converts between packed RGBA pixels and device-independent bitmaps held in memory. Both reading
 * functions run the same parse step, which checks the header against the block's size and fills a
 * Layout that points into the block. A caller asks dib_size first, allocates width * height * 4
 * bytes, then calls dib_to_rgba, which parses again because no state is kept between calls. In the
 * other direction dib_bytes gives the block size that rgba_to_dib requires.
 */
#include "platform/imaging/dib.h"

#include <cstring>

#include "platform/imaging/codecs.h"

namespace vel::imaging {
namespace {

// Built byte by byte, low byte first, so it works at any alignment and on any host byte order.
// Widening before the shift keeps the top byte out of a signed int's sign bit.
uint32_t u32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Values of the header's compression field: plain rows, and rows whose channels are described by
// three masks.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;

// The pointers refer to the caller's block and own nothing, so a Layout is usable only while that
// block lives. `height` is positive once parsed, with the sign moved to `top_down`. The default
// masks fit bytes B, G, R, A read by u32, which puts red in bits 16 to 23.
struct Layout {
    int32_t width = 0;
    int32_t height = 0;
    bool top_down = false;
    uint16_t bits = 0;
    uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    const uint8_t* palette = nullptr;
    uint32_t colours = 0;
    const uint8_t* rows = nullptr;
    std::size_t stride = 0;
};

// On failure the Layout may be partly filled, so callers must not use it.
bool parse(const uint8_t* dib, std::size_t size, Layout& l) {
    if (!dib || size < kDibHeaderBytes) return false;
    const uint32_t header = u32(dib);
    // With the header inside the block, the `size - offset` subtractions below start from a value
    // that cannot wrap.
    if (header < kDibHeaderBytes || header > size) return false;
    const int32_t w = static_cast<int32_t>(u32(dib + 4));
    const int32_t h = static_cast<int32_t>(u32(dib + 8));
    l.bits = u16(dib + 14);
    const uint32_t compression = u32(dib + 16);
    // INT32_MIN has no positive counterpart, so it must be refused before the negation below.
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    l.width = w;
    l.height = h < 0 ? -h : h;
    l.top_down = h < 0;
    if (!acceptable_size(l.width, l.height)) return false;
    std::size_t offset = header;
    if (l.bits == 8) {
        if (compression != kRgb) return false;
        l.colours = u32(dib + 32);
        // A count of 0 stands for the full table of 256 entries.
        if (l.colours == 0 || l.colours > 256) l.colours = 256;
        if (size - offset < std::size_t{l.colours} * 4) return false;
        l.palette = dib + offset;
        offset += std::size_t{l.colours} * 4;
    } else if (l.bits == 24) {
        if (compression != kRgb) return false;
    } else if (l.bits == 32) {
        if (compression == kBitFields) {
            // The masks follow a 40-byte header and sit inside a larger one.
            if (header == kDibHeaderBytes) {
                if (size - offset < 12) return false;
                // The rows then start at byte 52, after the 40-byte header and three 4-byte masks.
                offset += 12;
            }
            for (int i = 0; i < 3; ++i) l.masks[i] = u32(dib + 40 + 4 * i);
        } else if (compression != kRgb) {
            return false;
        }
    } else {
        return false;
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes for 15 bytes of pixels.
    l.stride = ((static_cast<std::size_t>(l.width) * l.bits + 31) / 32) * 4;
    const std::size_t need = l.stride * static_cast<std::size_t>(l.height);
    if (offset > size || size - offset < need) return false;
    l.rows = dib + offset;
    return true;
}

}  // namespace

// Finds the lowest run of set bits and moves it down to bit 0. With mask 0x7C00 a pixel of 0x4000
// gives shift 10, width 5 and v = 16, scaled to 16 * 255 / 31 = 131.
uint8_t masked_channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    int width = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++width;
    }
    // Shifting a 32-bit one by 32 is undefined, hence the separate case for a full-width mask.
    const uint32_t v = (pixel >> shift) & ((width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1u));
    // Wide channels keep their top 8 bits; narrow ones are stretched so that all bits set gives
    // 255.
    return width >= 8 ? static_cast<uint8_t>(v >> (width - 8))
                      : static_cast<uint8_t>(v * 255u / ((1u << width) - 1u));
}

// Four-byte pixels already end on a 4-byte boundary, so no row padding is counted.
std::size_t dib_bytes(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || !acceptable_size(width, height)) return 0;
    return kDibHeaderBytes + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

bool rgba_to_dib(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* block, std::size_t capacity) {
    const std::size_t bytes = dib_bytes(width, height);
    if (!rgba || !block || bytes == 0 || capacity < bytes) return false;
    // Clears the header fields not set below, among them the colour counts.
    std::memset(block, 0, kDibHeaderBytes);
    put32(block, kDibHeaderBytes);
    put32(block + 4, static_cast<uint32_t>(width));
    put32(block + 8, static_cast<uint32_t>(height));
    put16(block + 12, 1);
    put16(block + 14, 32);
    put32(block + 16, kRgb);
    put32(block + 20, static_cast<uint32_t>(bytes - kDibHeaderBytes));
    put32(block + 24, 3780);  // 96 dots per inch, in pixels per metre
    put32(block + 28, 3780);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        // The positive height written above promises bottom-up rows, so with height 3 the first
        // row stored is source row 2.
        const uint8_t* s = rgba + static_cast<std::size_t>(height - 1 - y) * row;
        uint8_t* d = block + kDibHeaderBytes + static_cast<std::size_t>(y) * row;
        for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    return true;
}

bool dib_size(const uint8_t* dib, std::size_t size, int32_t& width, int32_t& height) {
    Layout l;
    width = height = 0;
    if (!parse(dib, size, l)) return false;
    width = l.width;
    height = l.height;
    return true;
}

// The capacity of `rgba` is not passed in, so the caller must size it from dib_size.
bool dib_to_rgba(const uint8_t* dib, std::size_t size, int32_t alpha, uint8_t* rgba) {
    Layout l;
    if (!rgba || !parse(dib, size, l)) return false;
    for (int32_t y = 0; y < l.height; ++y) {
        const int32_t src_row = l.top_down ? y : l.height - 1 - y;
        const uint8_t* s = l.rows + static_cast<std::size_t>(src_row) * l.stride;
        uint8_t* d = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(l.width) * 4;
        for (int32_t x = 0; x < l.width; ++x, d += 4) {
            if (l.bits == 8) {
                // An index past a short colour table takes entry 0, which keeps the read inside
                // the table.
                const uint32_t i = s[x] < l.colours ? s[x] : 0;
                const uint8_t* c = l.palette + 4 * i;
                d[0] = c[2];
                d[1] = c[1];
                d[2] = c[0];
            } else if (l.bits == 24) {
                const uint8_t* p = s + 3 * static_cast<std::size_t>(x);
                d[0] = p[2];
                d[1] = p[1];
                d[2] = p[0];
            } else {
                const uint32_t v = u32(s + 4 * static_cast<std::size_t>(x));
                d[0] = masked_channel(v, l.masks[0]);
                d[1] = masked_channel(v, l.masks[1]);
                d[2] = masked_channel(v, l.masks[2]);
            }
            // Values other than kKeepDibAlpha are cut to their low byte.
            if (alpha != kKeepDibAlpha)
                d[3] = static_cast<uint8_t>(alpha);
            else
                d[3] = l.bits == 32 ? s[4 * static_cast<std::size_t>(x) + 3] : 255;
        }
    }
    return true;
}

}  // namespace vel::imaging
