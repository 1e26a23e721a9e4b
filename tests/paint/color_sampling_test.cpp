// The colour samplers on layers, the trace layer, host planes and the undo
// back buffer.
#include <gtest/gtest.h>

#include "support/document.h"

namespace vel {
namespace {

// The pitch given to put() counts 16-bit values, four to a pixel, so a full-width plane uses 4 *
// kW.
class ColorSampling : public test::DocumentTest {
  protected:
    static void put(uint16_t* plane, int32_t pitch, int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b,
                    uint16_t a) {
        uint16_t* p = plane + static_cast<std::size_t>(y) * pitch + 4 * static_cast<std::size_t>(x);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    static uint16_t* layer(int32_t slot) { return engine().layers.slots[slot].pixels.data(); }
};

// Puts the same three pixels into four planes, so that one table of expected values serves the
// samplers for the current layer, a named layer, the trace layer, a host plane and the back image.
TEST_F(ColorSampling, BothFormsFromEveryPlaneWithClamping) {
    ASSERT_EQ(VEL_CreateLayer(1, kW, kH), 1);
    ASSERT_EQ(VEL_CreateLayer(0, kW, kH), 1);
    VEL_SetLayer(1);
    const int32_t pitch = 4 * kW;
    std::vector<uint16_t> host(static_cast<std::size_t>(kW) * kH * 4, 0);
    uint16_t* planes[] = {layer(1), layer(0), host.data(), engine().history.back_image.data()};
    for (uint16_t* p : planes) {
        put(p, pitch, 0, 0, 0xFF00, 0x8000, 0x0000, 0xFFFF);
        // The samplers use the high byte of a channel, so this alpha counts as 0: the colour form
        // answers -1, while the RGBA form still returns the colour with a zero alpha byte.
        put(p, pitch, kW - 1, 3, 0x1234, 0x5678, 0x9ABC, 0x00FF);  // alpha high byte 0
        put(p, pitch, 5, kH - 1, 0x0100, 0x0200, 0x0300, 0x0100);
    }
    struct Case {
        int32_t x, y, rgba, color;
    };
    // RGBA packs red in the top byte and alpha in the lowest; the colour form is 0x00RRGGBB.
    // Positions outside are pulled to the nearest edge, so (kW + 10, 3) reads the pixel at (kW -
    // 1, 3). The casts are needed because 0xFF8000FF does not fit a positive int32_t.
    const Case cases[] = {
        {0, 0, static_cast<int32_t>(0xFF8000FFu), 0x00FF8000},
        {-5, -5, static_cast<int32_t>(0xFF8000FFu), 0x00FF8000},
        {INT32_MIN, INT32_MIN, static_cast<int32_t>(0xFF8000FFu), 0x00FF8000},
        {kW + 10, 3, 0x12569A00, -1},
        {kW - 1, 3, 0x12569A00, -1},
        {5, kH + 100, 0x01020301, 0x00010203},
        {5, INT32_MAX, 0x01020301, 0x00010203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(VEL_GetRGBAAtSurface(c.x, c.y), c.rgba);
        EXPECT_EQ(VEL_GetColorAtSurface(c.x, c.y), c.color);
        EXPECT_EQ(VEL_GetRGBAAtLayer(c.x, c.y, 1), c.rgba);
        EXPECT_EQ(VEL_GetColorAtLayer(c.x, c.y, 1), c.color);
        EXPECT_EQ(VEL_GetRGBAAtTrace(c.x, c.y), c.rgba);
        EXPECT_EQ(VEL_GetColorAtTrace(c.x, c.y), c.color);
        EXPECT_EQ(VEL_GetRGBAAt(c.x, c.y, host.data()), c.rgba);
        EXPECT_EQ(VEL_GetColorAt(c.x, c.y, host.data()), c.color);
        EXPECT_EQ(VEL_GetRGBAAtUnderLayer(c.x, c.y), c.rgba);
        EXPECT_EQ(VEL_GetColorAtUnderLayer(c.x, c.y), c.color);
    }
}

// A missing plane gives 0 in both forms, unlike a transparent pixel, which gives -1 in the colour
// form.
TEST_F(ColorSampling, MissingPlanesAndBadSlotsGiveZero) {
    EXPECT_EQ(VEL_GetRGBAAt(1, 1, nullptr), 0);
    EXPECT_EQ(VEL_GetColorAt(1, 1, nullptr), 0);
    for (int32_t slot : {0, 2, 63, 64, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(VEL_GetRGBAAtLayer(1, 1, slot), 0) << slot;
        EXPECT_EQ(VEL_GetColorAtLayer(1, 1, slot), 0) << slot;
    }
    EXPECT_EQ(VEL_GetRGBAAtTrace(1, 1), 0);
    EXPECT_EQ(VEL_GetColorAtTrace(1, 1), 0);
    EXPECT_EQ(VEL_GetRGBAAtSurface(1, 1), 0);  // no current layer yet
    EXPECT_EQ(VEL_GetColorAtSurface(1, 1), 0);
}

TEST_F(ColorSampling, LayersOfAnotherSizeAreClampedToTheirOwnPlane) {
    // A layer rebuilt at another size (a quarter turn does that) is read
    // within its own plane, never past it.
    ASSERT_EQ(VEL_CreateLayer(2, 8, 4), 1);
    // The pitch is 4 * 8 = 32 here, and the canvas corner must be clamped to the layer's last
    // pixel, (7, 3).
    put(layer(2), 32, 7, 3, 0x4000, 0x4000, 0x4000, 0xFF00);
    EXPECT_EQ(VEL_GetRGBAAtLayer(kW - 1, kH - 1, 2), 0x404040FF);
}

// The colour comes from the back image, but the history sampler returns it only while an undo
// record holds an image. The pixel is written first, so the initial 0 is due to the missing step
// and not to an empty plane.
TEST_F(ColorSampling, HistoryNeedsAnUndoStep) {
    uint16_t* back = engine().history.back_image.data();
    put(back, 4 * kW, 2, 2, 0xAB00, 0xCD00, 0xEF00, 0xFF00);
    VEL_SetUndoLevels(10);
    EXPECT_EQ(VEL_GetColorAtHistory(2, 2), 0);
    UndoRecord& r = engine().history.records[0];
    // Allocating a small image is enough to make the record count as a step; its contents do not
    // affect the colour read.
    ASSERT_TRUE(r.image.allocate(4));
    EXPECT_EQ(VEL_GetColorAtHistory(2, 2), 0x00ABCDEF);
    VEL_ClearUndo();
    EXPECT_EQ(VEL_GetColorAtHistory(2, 2), 0);
}

}  // namespace
}  // namespace vel
