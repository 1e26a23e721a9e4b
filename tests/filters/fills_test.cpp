// The fill tool, the wand, the selection shapes, filled shapes and gradients
// through the exported interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "platform/heap.h"
#include "filters/fills.h"
#include "filters/shapes.h"
#include "support/document.h"
#include "velcore.h"

namespace vel {
namespace {

// Tests fills, wand, shapes and gradients by calling the exported functions and then reading the
// engine's layers and mask directly. Most fill tests start from make_layer, which builds two equal
// regions parted by a wall and selects the slot, so that a click at (3, 3) shows by column 40
// whether a mode stays connected. Slot 1 acts as the background, where several modes behave
// differently. Tests also check whether the working buffers were released. Fills change the layer
// in place, so it is built again before each new mode.
class FillsTest : public test::DocumentTest {
  protected:
    // Slot `slot` (1 or 2) as two regions: columns 0..29 colour a, the
    // columns from 34 on colour a as well, and a wall of colour b between.
    void make_layer(int32_t slot, const uint8_t a[4], const uint8_t b[4]) {
        // ASSERT_ macros return from the enclosing function, so this helper must stay void.
        ASSERT_NE(VEL_CreateLayer(slot, kW, kH), 0);
        std::vector<uint16_t> plane(static_cast<size_t>(kW) * kH * 4);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                // The 8-bit colour goes into the high byte, 200 becoming 51200, and px shifts it
                // down again.
                const uint8_t* c = (x >= 30 && x < 34) ? b : a;
                for (int k = 0; k < 4; ++k)
                    plane[(static_cast<size_t>(y) * kW + x) * 4 + k] = static_cast<uint16_t>(c[k] << 8);
            }
        VEL_SetLayerData(plane.data(), slot);
        VEL_SetLayerOptions(slot, 1, 0, 100, "Normal");
        // The fills take no slot argument; they work on the layer selected here.
        VEL_SetLayer(slot);
    }
    static std::vector<int> px(int32_t slot, int32_t x, int32_t y) {
        const LayerSlot& s = engine().layers.slots[slot];
        // The pitch counts 16-bit values, not bytes, as it is added to a uint16_t pointer.
        const uint16_t* p = s.pixels.data() + static_cast<size_t>(y) * s.pitch + static_cast<size_t>(x) * 4;
        return {p[0] >> 8, p[1] >> 8, p[2] >> 8, p[3] >> 8};
    }
    static std::vector<uint16_t> plane_of(int32_t i) {
        const LayerSlot& s = engine().layers.slots[i];
        return std::vector<uint16_t>(s.pixels.data(), s.pixels.data() + s.pixels.size());
    }
    // The mask value itself (65535 open, 0 closed).
    static int32_t raw_mask(int32_t x, int32_t y) {
        return engine().mask.values[static_cast<size_t>(y) * kW + x];
    }
    static constexpr uint8_t kRed[4] = {200, 10, 10, 255};
    static constexpr uint8_t kNearRed[4] = {205, 12, 8, 255};
    static constexpr uint8_t kBlue[4] = {10, 10, 200, 255};
    static constexpr uint8_t kHalfRed[4] = {200, 10, 10, 128};
};

TEST_F(FillsTest, KeyColourIsTheFirstAbsentColourInBlueGreenRedOrder) {
    std::vector<uint8_t> image(256 * 4, 0);
    // Holds the reds 0 to 255 with green and blue 0. Colours number as r + 256 g + 65536 b, so the
    // first one absent is 256.
    for (int r = 0; r < 256; ++r) image[r * 4] = static_cast<uint8_t>(r);
    EXPECT_EQ(key_colour(image.data(), 256), 256);  // (0, 1, 0)
    // Entry 5 becomes a second black. Duplicates do no harm; only the missing colour counts, and
    // with no pixels at all the answer is 0.
    image[5 * 4] = 0;                               // red 5 now missing
    EXPECT_EQ(key_colour(image.data(), 256), 5);
    EXPECT_EQ(key_colour(image.data(), 0), 0);
    // Every colour present: the search gives 256.
    std::vector<uint8_t> all(std::size_t{1} << 26);
    for (uint32_t c = 0; c < (1u << 24); ++c) {
        all[c * 4] = static_cast<uint8_t>(c);
        all[c * 4 + 1] = static_cast<uint8_t>(c >> 8);
        all[c * 4 + 2] = static_cast<uint8_t>(c >> 16);
    }
    // The result 256 is also the number of (0, 1, 0), so the return value alone does not tell a
    // full image from that colour being free.
    EXPECT_EQ(key_colour(all.data(), std::size_t{1} << 24), 256);
    all[(0x030201u) * 4] = 9;  // (1, 2, 3) gone
    EXPECT_EQ(key_colour(all.data(), std::size_t{1} << 24), 1 + 2 * 256 + 3 * 65536);
}

TEST_F(FillsTest, ToleranceScalesToTheSumOfSquaredDifferences) {
    struct Case {
        int32_t f, t;
    };
    // The factor is 3 * 255 * 255 / 50000 = 3.9015, cut toward zero: 1 gives 3, and -100 gives
    // -390 rather than -391. Two billion would exceed the range and is held at INT32_MAX.
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{10000, 39015}, Case{100000, 390150}, Case{-100, -390},
                         Case{2000000000, INT32_MAX}})
        EXPECT_EQ(colour_tolerance(c.f), c.t) << c.f;
}

TEST_F(FillsTest, ConnectedPaintStopsAtTheWallAndTakesNearColoursWithinTolerance) {
    make_layer(2, kRed, kBlue);
    // Changes red alone, so the pixel is (205, 10, 10) and its squared distance from the clicked
    // colour is 25.
    engine().layers.slots[2].pixels[(5 * kW + 5) * 4] = static_cast<uint16_t>(kNearRed[0] << 8);
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 1000, "Paint Connected");  // T = 3901 > 5^2
    EXPECT_EQ(px(2, 0, 0), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(px(2, 5, 5), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(px(2, 29, kH - 1), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(px(2, 31, 0), (std::vector<int>{10, 10, 200, 255}));
    EXPECT_EQ(px(2, 40, 0), (std::vector<int>{200, 10, 10, 255}));
    EXPECT_FALSE(engine().ipl.IPLSrcBuffer32) << "the fill frees the source buffer";

    make_layer(2, kRed, kBlue);
    engine().layers.slots[2].pixels[(5 * kW + 5) * 4] = static_cast<uint16_t>(kNearRed[0] << 8);
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 0, "Paint Connected");  // exact colour only
    EXPECT_EQ(px(2, 5, 5), (std::vector<int>{205, 10, 10, 255}));
    EXPECT_EQ(px(2, 6, 5), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(FillsTest, NonConnectedPaintReachesBothSidesAndKeepsAlpha) {
    make_layer(2, kHalfRed, kBlue);
    // The seed pixel has alpha 128 and keeps it: this mode replaces the colour only.
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 0, "Paint Non-connected");
    EXPECT_EQ(px(2, 0, 0), (std::vector<int>{0, 255, 0, 128}));
    EXPECT_EQ(px(2, 40, 0), (std::vector<int>{0, 255, 0, 128}));
    EXPECT_EQ(px(2, 31, 0), (std::vector<int>{10, 10, 200, 255}));
}

TEST_F(FillsTest, EraseModesClearAlphaAboveTheBackgroundAndPaintOnIt) {
    make_layer(2, kRed, kBlue);
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 0, "Erase Connected");
    EXPECT_EQ(px(2, 3, 3)[3], 0);
    EXPECT_EQ(px(2, 40, 3)[3], 255);
    make_layer(2, kRed, kBlue);
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 0, "Erase Non-connected");
    EXPECT_EQ(px(2, 3, 3)[3], 0);
    EXPECT_EQ(px(2, 40, 3)[3], 0);
    EXPECT_EQ(px(2, 31, 3)[3], 255);

    // On slot 1 the same modes paint the fill colour at full alpha instead of clearing it.
    make_layer(1, kRed, kBlue);
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 0, "Erase Connected");
    EXPECT_EQ(px(1, 3, 3), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(px(1, 40, 3), (std::vector<int>{200, 10, 10, 255}));
    make_layer(1, kRed, kBlue);
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 0, "Erase Non-connected");
    EXPECT_EQ(px(1, 40, 3), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(FillsTest, AlphaModesFollowTheLayersAlpha) {
    // Alpha 128 on both sides, 255 in the wall.
    make_layer(2, kHalfRed, kBlue);
    VEL_IPLFloodFill(1, 2, 3, 3, 3, 0, "Paint Alpha Connected");
    EXPECT_EQ(px(2, 3, 3), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(px(2, 40, 3), (std::vector<int>{200, 10, 10, 128}));
    make_layer(2, kHalfRed, kBlue);
    VEL_IPLFloodFill(1, 2, 3, 3, 3, 0, "Paint Alpha Non-Connected");
    EXPECT_EQ(px(2, 40, 3), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(px(2, 31, 3), (std::vector<int>{10, 10, 200, 255}));

    // Connected alpha fills do nothing on the background (and the trace layer).
    make_layer(1, kHalfRed, kBlue);
    const auto before = plane_of(1);
    VEL_IPLFloodFill(1, 2, 3, 3, 3, 0, "Paint Alpha Connected");
    EXPECT_EQ(plane_of(1), before);
    // Clicking at column 40 and reading column 3 shows that the non-connected form does work on
    // the background and crosses the wall.
    VEL_IPLFloodFill(1, 2, 3, 40, 3, 0, "Paint Alpha Non-Connected");
    EXPECT_EQ(px(1, 3, 3), (std::vector<int>{1, 2, 3, 255}));
}

TEST_F(FillsTest, OffCanvasClicksAndUnknownModesChangeNothing) {
    make_layer(2, kRed, kBlue);
    // Allocated beforehand so that the test can see whether an off-canvas click releases it.
    VEL_IPLAllocSrcBuffer32();
    const auto before = plane_of(2);
    // One click just outside each edge; kW and kH are the first invalid coordinates.
    for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{kW, 0}, std::pair{0, kH}}) {
        VEL_IPLFloodFill(0, 255, 0, x, y, 0, "Paint Connected");
        VEL_IPLMaskWand(x, y, 0, 100, "Connected");
    }
    EXPECT_TRUE(engine().ipl.IPLSrcBuffer32) << "an off-canvas click leaves the buffers as they were";
    // Mode names are case-sensitive, and null counts as unknown. Unlike an off-canvas click, these
    // calls release the source buffer though they paint nothing.
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 0, "paint connected");
    VEL_IPLFloodFill(0, 255, 0, 3, 3, 0, nullptr);
    EXPECT_EQ(plane_of(2), before);
    EXPECT_FALSE(engine().ipl.IPLSrcBuffer32);
}

TEST_F(FillsTest, FillsRespectTheSelectionMask) {
    make_layer(2, kRed, kBlue);
    // Strength 100 writes mask value 0, which keeps the fill out once the mask is enabled.
    VEL_IPLMaskRectangle(0, 0, 9, kH - 1, 100);  // closes columns 0..9
    VEL_EnableMask(1);
    VEL_IPLFloodFill(0, 255, 0, 20, 3, 0, "Paint Connected");
    EXPECT_EQ(px(2, 5, 3), (std::vector<int>{200, 10, 10, 255}));
    EXPECT_EQ(px(2, 20, 3), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(FillsTest, WandModesMarkTheMask) {
    make_layer(2, kRed, kBlue);
    const auto mask = [](int32_t x, int32_t y) { return raw_mask(x, y); };
    VEL_IPLMaskWand(3, 3, 0, 100, "Connected");
    EXPECT_EQ(mask(3, 3), 0);
    EXPECT_EQ(mask(40, 3), 65535);
    // Reopens the mask, or marks from the previous wand would be read as this one's.
    VEL_ClearMask(0, 0, 0);
    VEL_IPLMaskWand(3, 3, 0, 100, "Non-connected");
    EXPECT_EQ(mask(40, 3), 0);
    EXPECT_EQ(mask(31, 3), 65535);
    VEL_ClearMask(0, 0, 0);
    // 65280 is 255 in the high byte and 0 in the low one, so it differs from the untouched 65535
    // only in the full 16-bit value.
    VEL_IPLMaskWand(3, 3, 0, 0, "Connected");  // strength 0 marks with 65280
    EXPECT_EQ(mask(3, 3), 65280);

    make_layer(1, kHalfRed, kBlue);
    VEL_ClearMask(0, 0, 0);
    VEL_IPLMaskWand(3, 3, 0, 100, "Alpha Connected");
    EXPECT_EQ(mask(3, 3), 65535) << "nothing on the background";
    VEL_IPLMaskWand(3, 3, 0, 100, "Alpha Non-connected");
    EXPECT_EQ(mask(40, 3), 0);
    EXPECT_EQ(mask(31, 3), 65535);
}

TEST_F(FillsTest, MaskShapesDrawStrengthGreyAndZeroDragsGiveRadiusTwo) {
    VEL_IPLMaskEllipse(20, 20, 20, 20, 100);
    // Radius 2 around (22, 22): the centre and two pixels out are marked.
    EXPECT_EQ(raw_mask(22, 22), 0);
    EXPECT_EQ(raw_mask(24, 22), 0);
    EXPECT_EQ(raw_mask(25, 22), 65535);
    // The corner lies about 2.83 from the centre (22, 22), beyond the radius of 2.
    EXPECT_EQ(raw_mask(20, 20), 65535);
    VEL_IPLMaskRectangle(40, 10, 30, 5, 50);  // corners in any order, inclusive
    const uint16_t v50 = raw_mask(30, 5);
    EXPECT_EQ(v50, raw_mask(40, 10));
    EXPECT_EQ(raw_mask(41, 10), 65535);
    EXPECT_NE(v50, 0);
    EXPECT_NE(v50, 65535);
    EXPECT_EQ(drag_radius(10, 10), 2);
    // Half the drag, cut down: 9 gives 4. A drag of zero gives 2 instead, and the widest one spans
    // 4294967295, more than 32-bit signed arithmetic holds, with INT32_MAX as its half.
    EXPECT_EQ(drag_radius(0, 9), 4);
    EXPECT_EQ(drag_radius(INT32_MIN, INT32_MAX), INT32_MAX);
}

TEST_F(FillsTest, ShapesMergeWithTheOpacityAndTheEllipseKeepsBlueInTheLowByte) {
    ASSERT_NE(VEL_CreateLayer(2, kW, kH), 0);
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    VEL_SetLayer(2);
    // The ellipse stores its first colour argument as the third channel, so (200, 100, 50) reads
    // back as 50, 100, 200. The rectangle below keeps the order given.
    VEL_IPLEllipse(200, 100, 50, 10, 10, 30, 30, 100);
    const auto centre = px(2, 20, 20);
    EXPECT_EQ(centre[0], 50);
    EXPECT_EQ(centre[1], 100);
    EXPECT_EQ(centre[2], 200);
    // Opacity 100 merges with strength t(100 * 2.55) = 254, which the
    // compositor brings to 253 over a transparent pixel (255 gives 254, as
    // the gradient below shows).
    EXPECT_EQ(centre[3], 253);
    EXPECT_EQ(px(2, 2, 2)[3], 0);
    // The edge is smooth: some pixel of the rim is partly covered.
    bool partial = false;
    for (int32_t x = 0; x < kW; ++x) {
        const int a = px(2, x, 20)[3];
        partial = partial || (a > 0 && a < 253);
    }
    EXPECT_TRUE(partial);
    EXPECT_FALSE(engine().ipl.IPLDstBuffer32);

    // The corners are given from the far end, and both are inclusive: columns 45 and 50 are
    // painted and 51 is not. The ellipse ends near column 30, so the two do not overlap.
    VEL_IPLRectangle(200, 100, 50, 50, 40, 45, 35, 100);
    EXPECT_EQ(px(2, 45, 35), (std::vector<int>{200, 100, 50, 253}));
    EXPECT_EQ(px(2, 50, 40), (std::vector<int>{200, 100, 50, 253}));
    EXPECT_EQ(px(2, 51, 40)[3], 0);
    EXPECT_FALSE(engine().ipl.IPLDstBuffer32);
}

TEST_F(FillsTest, GradientStopsFollowTheCountRules) {
    const int32_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const GradientStops four = gradient_stops(rgb, 4);
    ASSERT_EQ(four.count, 4);
    // The step is 100 / 3 cut to 33, which leaves the last of four stops at 99. Three stops step
    // by 50 and do reach 100.
    EXPECT_EQ(std::vector<double>(four.positions, four.positions + 4), (std::vector<double>{0, 33, 66, 99}));
    // Stops are stored blue, green, red, alpha, so the fourth colour (10, 11, 12) comes back
    // reversed, and its alpha 0 stands for opaque.
    EXPECT_EQ(std::vector<int>(four.colours + 12, four.colours + 16), (std::vector<int>{12, 11, 10, 0}));
    const GradientStops none = gradient_stops(rgb, 0);
    const GradientStops one = gradient_stops(rgb, 1);
    ASSERT_EQ(none.count, 2);
    ASSERT_EQ(one.count, 2);
    // Counts 0 and 1 both give two stops of the first colour and differ in which end has alpha
    // 255, the transparent one.
    EXPECT_EQ(none.colours[3], 255);
    EXPECT_EQ(none.colours[7], 0);
    EXPECT_EQ(one.colours[3], 0);
    EXPECT_EQ(one.colours[7], 255);
    EXPECT_EQ(none.colours[4], 3) << "both stops take colour 1";
    EXPECT_EQ(none.positions[1], 100.0);
    EXPECT_EQ(gradient_stops(rgb, 3).positions[2], 100.0);
}

TEST_F(FillsTest, GradientsRunAlongTheLineOrAroundTheCentreWithAlphaInverted) {
    ASSERT_NE(VEL_CreateLayer(2, kW, kH), 0);
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    VEL_SetLayer(2);
    // Two colours: black at the start to white at the end, opaque.
    VEL_IPLGradient(0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 2, 0, 0, 50, 0, "Linear");
    EXPECT_EQ(px(2, 0, 7), (std::vector<int>{0, 0, 0, 254}));
    EXPECT_EQ(px(2, 25, 7)[0], 128);  // 255 * 0.5 rounded
    // Column 60 lies past the line's end at 50 and keeps the end colour.
    EXPECT_EQ(px(2, 60, 7), (std::vector<int>{255, 255, 255, 254}));
    EXPECT_FALSE(engine().ipl.IPLDstBuffer32);

    // No colour count: colour 1 fading in from transparent at the centre.
    ASSERT_NE(VEL_CreateLayer(2, kW, kH), 0);
    // The second point is 3 across and 4 down from the centre, hence the radius 5. Column 12 is 2
    // of 5 along it and so only partly opaque.
    VEL_IPLGradient(90, 80, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 13, 14, "Radial");
    EXPECT_EQ(px(2, 10, 10)[3], 0);
    EXPECT_EQ(px(2, 15, 10)[3], 254);  // radius 5
    EXPECT_EQ(px(2, 15, 10)[0], 90);
    EXPECT_GT(px(2, 12, 10)[3], 0);
    EXPECT_LT(px(2, 12, 10)[3], 254);
}

}  // namespace
}  // namespace vel
