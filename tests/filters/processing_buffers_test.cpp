// The processing buffers, the runner on them, the stores, and the effects
// that use them, through the exported interface.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/errors.h"
#include "filters/builtin_filters.h"
#include "filters/effects_adjust.h"
#include "platform/heap.h"
#include "support/document.h"
#include "velcore.h"

namespace vel {
namespace {

// Checks the life cycle of the 8-bit processing buffers and the path of a picture through them:
// the current layer fills the source, the runner copies it to the destination and applies a filter
// there, and a store writes the result back to the layer. The buffers belong to the shared engine,
// so each test that needs them first makes a layer and then allocates. Missing buffers, refused
// allocations and unusable input must leave operations idle or record a message. Layers hold 16
// bits per channel and the buffers 8, so comparisons use high bytes.
class ProcessingBuffersTest : public test::DocumentTest {
  protected:
    // Slot 1 with a pattern of 16-bit values whose high bytes are known.
    void make_layer() {
        ASSERT_NE(VEL_CreateLayer(1, kW, kH), 0);
        std::vector<uint16_t> plane(static_cast<size_t>(kW) * kH * 4);
        // Alpha is opaque; colours get a varying high byte over a fixed low byte 0x5A, so i = 1
        // gives 0xEF5A and must read as 0xEF in an 8-bit buffer.
        for (size_t i = 0; i < plane.size(); ++i)
            plane[i] = static_cast<uint16_t>(i % 4 == 3 ? 0xFF00 : ((i * 7919) % 256) << 8 | 0x5A);
        VEL_SetLayerData(plane.data(), 1);
        VEL_SetLayer(1);
    }
    static std::vector<uint8_t> high_bytes(const std::vector<uint16_t>& plane) {
        std::vector<uint8_t> out(plane.size());
        for (size_t i = 0; i < plane.size(); ++i) out[i] = static_cast<uint8_t>(plane[i] >> 8);
        return out;
    }
    static ProcessingBuffers& ipl() { return engine().ipl; }
    // The buffers are freed before the base class tears the document down; a test that has already
    // lost them can still pass through here.
    void TearDown() override {
        VEL_IPLFreeSrcBuffer32();
        VEL_IPLFreeDstBuffer32();
        test::DocumentTest::TearDown();
    }
};

TEST_F(ProcessingBuffersTest, AllocationFillsTheSourceFromTheCurrentLayer) {
    make_layer();
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocSrcBuffer32();  // the first block is freed (the leak checker watches)
    VEL_IPLAllocDstBuffer32();
    ASSERT_TRUE(ipl().IPLSrcBuffer32);
    ASSERT_TRUE(ipl().IPLDstBuffer32);
    const auto want = high_bytes(layer_pixels(1));
    EXPECT_EQ(std::vector<uint8_t>(ipl().IPLSrcBuffer32.data(), ipl().IPLSrcBuffer32.data() + want.size()),
              want);
    VEL_IPLAllocSrcBuffer24();
    ASSERT_TRUE(ipl().IPLSrcBuffer24);
    // The 24-bit buffer drops alpha, so pixel p starts at p * 3 there and at p * 4 in the expected
    // bytes. The step of 97 samples the picture instead of checking each pixel.
    for (size_t p = 0; p < static_cast<size_t>(kW) * kH; p += 97)
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(ipl().IPLSrcBuffer24[p * 3 + c], want[p * 4 + c]);
    VEL_IPLFreeSrcBuffer24();
    VEL_IPLFreeSrcBuffer24();  // freeing an absent buffer does nothing
    EXPECT_FALSE(ipl().IPLSrcBuffer24);
    // Success is reported as the number of rows converted, against 0 when there is nothing to
    // convert.
    EXPECT_EQ(VEL_IPLUpdateSrcBuffer32(), kH);
}

TEST_F(ProcessingBuffersTest, SetAndUpdateNeedTheSourceBuffer) {
    make_layer();
    std::vector<uint8_t> host(static_cast<size_t>(kW) * kH * 4, 42);
    // No source buffer exists yet, so both calls must report 0 even though the layer and the host
    // block are valid.
    EXPECT_EQ(VEL_IPLUpdateSrcBuffer32(), 0);
    EXPECT_EQ(VEL_IPLSetSrcBuffer32(host.data()), 0);
    VEL_IPLAllocSrcBuffer32();
    EXPECT_EQ(VEL_IPLSetSrcBuffer32(nullptr), 0);
    EXPECT_NE(VEL_IPLSetSrcBuffer32(host.data()), 0);
    EXPECT_EQ(ipl().IPLSrcBuffer32[100], 42);
    VEL_DeleteLayer(1);  // the current slot is now empty: nothing converted, the buffer stays
    EXPECT_EQ(VEL_IPLUpdateSrcBuffer32(), 0);
    EXPECT_TRUE(ipl().IPLSrcBuffer32);
}

TEST_F(ProcessingBuffersTest, RefusedAllocationRecordsItsMessage) {
    make_layer();
    // Clearing the message first proves that the text compared below comes from the refused call.
    VEL_SetLastError("");
    inject_allocation_failure(0);
    VEL_IPLAllocDstBuffer32();
    // Injection ends before the checks, so that they run with normal allocation.
    allocation_failures_off();
    EXPECT_FALSE(ipl().IPLDstBuffer32);
    EXPECT_STREQ(VEL_GetLastError(), "IPLAllocDstBuffer32 Excpt");
    inject_allocation_failure(0);
    VEL_IPLAllocSrcBuffer24();
    allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "IPLAllocSrcBuffer24 Excpt");
}

TEST_F(ProcessingBuffersTest, ResizeLeavesTheBuffersAbsentAndOperationsIdle) {
    make_layer();
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    // The size is unchanged, yet the buffers must still go: callers have to allocate again after
    // any VEL_NewSize.
    VEL_NewSize(nullptr, kW, kH, kS, 0);
    EXPECT_FALSE(ipl().IPLSrcBuffer32);
    EXPECT_FALSE(ipl().IPLDstBuffer32);
    // There is no result to compare here; the runner only has to return without touching the
    // absent buffers.
    run_builtin_filter(engine(), filter_invert, {});
    EXPECT_EQ(VEL_IPLPhotoPop(500, 50, 1), 0);
    EXPECT_EQ(VEL_IPLUpdateSrcBuffer32(), 0);
}

TEST_F(ProcessingBuffersTest, RunnerCopiesRunsAndTheStoreReachesTheLayer) {
    make_layer();
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    const size_t bytes = static_cast<size_t>(kW) * kH * 4;
    const std::vector<uint8_t> src(ipl().IPLSrcBuffer32.data(), ipl().IPLSrcBuffer32.data() + bytes);
    // An empty filter isolates the runner's own copy from source to destination.
    run_builtin_filter(engine(), [](FilterContext&) {}, {});  // the copy alone
    EXPECT_EQ(std::vector<uint8_t>(ipl().IPLDstBuffer32.data(), ipl().IPLDstBuffer32.data() + bytes), src);
    run_builtin_filter(engine(), filter_invert, {.a = {250}});
    // Arguments arrive in thousandths: 250 is stored as 0.25.
    EXPECT_DOUBLE_EQ(ipl().filter_params.sigma[0], 0.25);
    // The source is still the layer's picture, as the runner writes to the destination. Inverting
    // changes colour but keeps alpha.
    EXPECT_EQ(ipl().IPLDstBuffer32[0], 255 - src[0]);
    EXPECT_EQ(ipl().IPLDstBuffer32[3], src[3]);
    // "Line Art Cleaner" stores its threshold into the layer half way.
    run_builtin_filter(engine(), filter_line_art_cleaner, {.a = {500, 1000}});
    const auto layer = layer_pixels(1);
    for (size_t p = 0; p < static_cast<size_t>(kW) * kH; p += 61) {
        // The threshold 500 means 0.5, or 127.5 on the byte scale. Brightness is an integer mean,
        // so 127 turns black and 128 white; the first pixel (0, 239, 222) has 153 and becomes 255.
        const int32_t bright = (src[p * 4] + src[p * 4 + 1] + src[p * 4 + 2]) / 3;
        EXPECT_EQ(layer[p * 4] >> 8, bright < 127.5 ? 0 : 255) << p;
    }
}

TEST_F(ProcessingBuffersTest, PhotoPopSaturationFactors) {
    // The middle setting is neutral, and the scale is uneven around it: 50 steps up add 2, 50
    // steps down take away 3.
    EXPECT_DOUBLE_EQ(photo_pop_saturation(50), 1.0);
    EXPECT_DOUBLE_EQ(photo_pop_saturation(100), 3.0);
    EXPECT_DOUBLE_EQ(photo_pop_saturation(0), -2.0);
    make_layer();
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    const auto before = layer_pixels(1);
    // With both 32-bit buffers present the call reports 1; without them it reports 0.
    EXPECT_EQ(VEL_IPLPhotoPop(500, 60, 1), 1);
    EXPECT_NE(layer_pixels(1), before);
    EXPECT_FALSE(ipl().IPLSrcBuffer24);  // the scratch pair never outlives the call
    EXPECT_FALSE(ipl().IPLDstBuffer24);
}

TEST(BlurMoreBuffer, SmallRadiusCopiesAndBadBlocksAreIgnored) {
    // Rows are packed without padding: 6 x 5 pixels of 3 bytes, 90 in all.
    std::vector<uint8_t> block(6 * 5 * 3);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37);
    const auto orig = block;
    VEL_BlurMoreBufferRGB24(block.data(), 6, 5, 4, 100);  // 4 div 5 = 0
    EXPECT_EQ(block, orig);
    // 5 div 5 = 1 is the smallest radius that blurs.
    VEL_BlurMoreBufferRGB24(block.data(), 6, 5, 5, 100);
    EXPECT_NE(block, orig);
    // A null block and a zero width must both return quietly.
    VEL_BlurMoreBufferRGB24(nullptr, 6, 5, 50, 100);
    VEL_BlurMoreBufferRGB24(block.data(), 0, 5, 50, 100);
    VEL_SetLastError("");
    inject_allocation_failure(0);
    VEL_BlurMoreBufferRGB24(block.data(), 6, 5, 50, 100);
    allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "BlurMoreBuffer Excpt");
}

TEST_F(ProcessingBuffersTest, DisplacementBumpMovesPixelsAlongThePattern) {
    make_layer();
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    // The store brings the layer to 8-bit precision; compare the high bytes.
    const auto before = high_bytes(layer_pixels(1));
    VEL_IPLDisplacementBummp("/nonexistent/pattern.vpat", 50.0, 0);  // does not load: skipped
    EXPECT_EQ(high_bytes(layer_pixels(1)), before);
    const std::string path = ::testing::TempDir() + "bump_stripes.vpat";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // A white 8 x 8 tile with a black left half gives the bump a sharp edge to work from.
    std::fputs("velpattern 1\nsize 8 8\nfill 255 255 255 255\nrect 0 0 4 8 0 0 0 255\n", f);
    // Closing flushes the text, so the pattern is complete on disk before it is loaded.
    std::fclose(f);
    VEL_IPLDisplacementBummp(path.c_str(), 0.0, 0);  // no amount: the picture stays
    EXPECT_EQ(high_bytes(layer_pixels(1)), before);
    // The zero amount ran first, while the layer still matched the saved bytes; only this call may
    // move pixels.
    VEL_IPLDisplacementBummp(path.c_str(), 80.0, 0);
    EXPECT_NE(high_bytes(layer_pixels(1)), before);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vel
