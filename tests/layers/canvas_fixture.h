// A small document for the layer tests: created before each test, deleted
// after, so every test starts from a fresh engine state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/engine.h"
#include "velcore.h"

class Canvas : public ::testing::Test {
  protected:
    static constexpr int32_t kW = 24;
    static constexpr int32_t kH = 6;

    void SetUp() override { VEL_CreateImage(nullptr, kW, kH, 16, 0); }
    void TearDown() override { VEL_DeleteImage(); }

    // Creates the slot at canvas size with the given options and fills it.
    uint16_t* layer(int32_t slot, const char* mode = "Normal", int32_t percent = 100, int32_t visible = 1) {
        VEL_CreateLayer(slot, kW, kH);
        VEL_SetLayerOptions(slot, visible, 0, percent, mode);
        return vel::engine().layers.slots[slot].pixels.data();
    }
    static void fill(uint16_t* plane, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        for (int32_t i = 0; i < kW * kH; ++i) {
            plane[i * 4] = r;
            plane[i * 4 + 1] = g;
            plane[i * 4 + 2] = b;
            plane[i * 4 + 3] = a;
        }
    }
    static uint16_t* at(uint16_t* plane, int32_t x, int32_t y) { return plane + (y * kW + x) * 4; }
};

#include <array>

using Px4 = std::array<uint32_t, 4>;
inline Px4 px4(const uint16_t* p) {
    return {p[0], p[1], p[2], p[3]};
}
inline Px4 px4(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {r, g, b, a};
}
#define EXPECT_PIXEL(p, r, g, b, a) EXPECT_EQ(px4(p), px4(r, g, b, a))
