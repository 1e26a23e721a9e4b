// A document with an ordinary current layer and a plain tool, for dab tests.
#pragma once

#include <cstring>

#include "support/document.h"

namespace vel::test {

class PaintTest : public DocumentTest {
  protected:
    void SetUp() override {
        DocumentTest::SetUp();
        VEL_SetRandomSeed(1234);
        VEL_CreateLayer(2, kW, kH);
        VEL_SetLayer(2);
        plain_tool();
        VEL_SetSize(10);
        VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
        VEL_SetAlpha(100);
        VEL_SetMixMode(32, 255);
        VEL_SetColorVary(0);
        VEL_SetPixColorVary(0);
        VEL_SetPixLumVary(0);
    }
    void TearDown() override {
        plain_tool();
        DocumentTest::TearDown();
    }
    // Settings survive documents: every test starts from the same ones.
    static void plain_tool() {
        BrushSettings& b = engine().paint.brush;
        b = BrushSettings{};
    }
    static BrushSettings& brush() { return engine().paint.brush; }
    static uint16_t* layer(int32_t slot = 2) { return engine().layers.slots[slot].pixels.data(); }
    static uint16_t* px(int32_t x, int32_t y, int32_t slot = 2) {
        return layer(slot) + (static_cast<size_t>(y) * kW + x) * 4;
    }
    static void fill_layer(int32_t slot, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        uint16_t* p = layer(slot);
        for (size_t i = 0; i < static_cast<size_t>(kW) * kH; ++i, p += 4)
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    // A flat tip of one value over the whole brush square.
    static void flat_tip(uint16_t v) {
        uint16_t* tip = engine().paint.brush_tip.data();
        std::memset(tip, 0, engine().paint.brush_tip.bytes());
        for (int32_t y = 0; y < brush().brush_size; ++y)
            for (int32_t x = 0; x < brush().brush_size; ++x) tip[y * kS + x] = v;
    }
};

}  // namespace vel::test
