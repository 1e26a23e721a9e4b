// Golden checksums of named effects: each effect runs through the exported
// door on a small fixture layer, and the layer's 16-bit pixels afterwards are
// hashed. A later change that alters any pixel of any effect shows up as a
// changed checksum. One table per family of effects, in
// effects_<family>_golden_test.cpp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "support/document.h"

namespace vel::test {

// One run of one effect and the checksum it must give. Sliders are raw
// (0..1000); everything not given is 0, the path is empty.
struct GoldenCase {
    const char* name;
    int32_t s[6];
    uint64_t want;
    int32_t st1 = 0, st2 = 0;
    int32_t f[6] = {};
    int32_t seed = 1;
    int32_t rgb[3] = {200, 60, 30};
    const char* path = "";
};

class EffectGolden : public DocumentTest {
  protected:
    // The fixture: layer 2 of the 64 x 48 canvas, current, holding colour
    // ramps crossed by hard-edged bars and a little noise, an opaque body, a
    // half-transparent band at the bottom and a fully clear corner.
    static void make_fixture() {
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
        LayerSlot& s = engine().layers.slots[2];
        uint32_t noise = 12345;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                noise = noise * 1103515245u + 12345u;
                const uint32_t n = (noise >> 27) & 15;
                const bool bar = ((x / 8) + (y / 12)) % 3 == 0;
                uint32_t c[4] = {(x * 255u) / (kW - 1), (y * 255u) / (kH - 1), ((x + y) * 2u) & 255u, 255};
                if (bar) c[0] = 255 - c[0], c[2] = 40;
                for (int k = 0; k < 3; ++k) c[k] = (c[k] + n > 255) ? 255 : c[k] + n;
                if (y >= kH - 8) c[3] = 128;
                if (x < 10 && y < 8) c[0] = c[1] = c[2] = c[3] = 0;
                uint16_t* px = s.pixels.data() + (static_cast<size_t>(y) * kW + x) * 4;
                for (int k = 0; k < 4; ++k) px[k] = static_cast<uint16_t>(c[k] * 257u);
            }
        VEL_SetLayer(2);
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
    }

    static uint64_t fnv1a(const std::vector<uint16_t>& v) {
        uint64_t h = 1469598103934665603ull;
        for (uint16_t x : v) {
            h = (h ^ (x & 0xFF)) * 1099511628211ull;
            h = (h ^ (x >> 8)) * 1099511628211ull;
        }
        return h;
    }

    // Runs the effect on a fresh fixture; the checksum of the layer after it.
    uint64_t run_case(const GoldenCase& c) {
        TearDown();
        SetUp();
        make_fixture();
        // The destination buffer starts as the picture, as a host leaves it
        // after an earlier effect; effects that read it then see defined bytes.
        std::vector<uint8_t> start(static_cast<size_t>(kW) * kH * 4);
        VEL_GetRGBA32Layer(start.data(), kW * 4, 2);
        std::copy(start.begin(), start.end(), engine().ipl.IPLDstBuffer32.data());
        VEL_IPLImageProcess(0, c.name, c.seed, c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.st1, c.st2,
                            c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], c.f[5], c.rgb[0], c.rgb[1], c.rgb[2],
                            c.path);
        return fnv1a(layer_pixels(2));
    }

    // Every case of the table gives its checksum; a mismatch prints the value
    // the code gives now, ready to paste once the change is meant.
    void expect_goldens(std::span<const GoldenCase> cases) {
        for (const GoldenCase& c : cases) {
            const uint64_t got = run_case(c);
            char text[32];
            std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(got));
            EXPECT_EQ(got, c.want) << c.name << " s1=" << c.s[0] << " gives " << text;
        }
    }
};

}  // namespace vel::test
