#include "core/engine.h"
#include "support/document.h"

namespace vel {
namespace {

int32_t run(const char* name, int32_t s1 = 0) {
    return VEL_IPLImageProcess(0, name, 0, s1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
}

class EffectDispatcher : public test::DocumentTest {
  protected:
    // Layer 2 holds a left half of dark grey and a right half of light grey,
    // opaque, and is current.
    static void make_layer();
};

void EffectDispatcher::make_layer() {
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    LayerSlot& s = engine().layers.slots[2];
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            uint16_t* px = s.pixels.data() + (static_cast<size_t>(y) * kW + x) * 4;
            px[0] = px[1] = px[2] = x < kW / 2 ? 0x4000 : 0xC000;
            px[3] = 0xFFFF;
        }
    VEL_SetLayer(2);
}

TEST_F(EffectDispatcher, NeedsBothProcessingBuffers) {
    make_layer();
    EXPECT_EQ(run("Basic Threshold", 500), 0);
    VEL_IPLAllocSrcBuffer32();
    EXPECT_EQ(run("Basic Threshold", 500), 0);
    EXPECT_EQ(layer_pixels(2)[0], 0x4000);
}

TEST_F(EffectDispatcher, EngineFilterStoresIntoTheCurrentLayer) {
    make_layer();
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    EXPECT_NE(run("Basic Threshold", 500), 0);
    const auto px = layer_pixels(2);
    EXPECT_EQ(px[0], 0);                        // 0x40 is below half of 255
    EXPECT_EQ(px[(kW - 1) * 4], 0xFF00);        // 0xC0 is above it
    EXPECT_EQ(px[3], 0xFF00);                   // the store widens alpha too
    EXPECT_FALSE(engine().ipl.IPLSrcBuffer24);  // scratch pairs are gone
}

TEST_F(EffectDispatcher, GrayscaleStoresColoursOnly) {
    make_layer();
    LayerSlot& s = engine().layers.slots[2];
    s.pixels[0] = 0xFF00;  // a red pixel at (0, 0), half transparent
    s.pixels[1] = s.pixels[2] = 0;
    s.pixels[3] = 0x8000;
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    run("Grayscale");
    const auto px = layer_pixels(2);
    EXPECT_EQ(px[0], px[1]);
    EXPECT_EQ(px[1], px[2]);
    EXPECT_GT(px[0], 0);
    EXPECT_LT(px[0], 0x8000);
    EXPECT_EQ(px[3], 0x8000);  // alpha is the layer's own
    const size_t right = (kW - 1) * 4;
    EXPECT_EQ(px[right], 0xC000);  // grey stays the same grey
    EXPECT_FALSE(engine().ipl.IPLDstBuffer24);
}

TEST_F(EffectDispatcher, UnknownOrNearMissNamesRunNothing) {
    make_layer();
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    const auto before = layer_pixels(2);
    for (const char* name : {"basic threshold", "Basic Threshold ", "", "No Such Effect"}) run(name, 500);
    VEL_IPLImageProcess(0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(layer_pixels(2), before);
}

}  // namespace
}  // namespace vel
