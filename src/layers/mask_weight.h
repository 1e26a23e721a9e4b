// The mask-and-texture weight: how much of a load reaches each canvas pixel,
// 0..65535, from the texture map and the enabled selection mask. Loads into
// layers and the mask-and-texture adjustment of RGBA32 buffers share it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

struct Engine;

struct MaskTextureWeight {
    const uint8_t* texture = nullptr;  // canvas-sized texture map, or null
    const uint16_t* mask = nullptr;    // canvas-sized mask when it is enabled, or null

    // False when neither input takes part: every weight would be 65535.
    bool active() const { return texture || mask; }

    // The weight at canvas pixel index (row * canvas width + column).
    uint32_t at(std::size_t index) const {
        uint32_t w = 65535u;
        if (texture) {
            const uint32_t t = texture[index];
            if (t < 128u) w = (t * 131070u) >> 8;
        }
        if (mask) {
            const uint32_t m = mask[index];
            if (m < 65535u) w = (w * m) >> 16;
        }
        return w;
    }
};

// The weight inputs of the current document.
MaskTextureWeight mask_texture_weight(const Engine& e);

// An 8-bit source value s laid into a 16-bit value d with weight w.
inline uint32_t weighted_blend(uint32_t s, uint32_t d, uint32_t w) {
    return ((s * w) + ((d * (65535u - w)) >> 8)) >> 8;
}

}  // namespace vel
