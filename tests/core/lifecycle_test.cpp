/*
 * Drives image creation, resizing and deletion through the VEL_ calls, then looks straight into
 * the one shared engine() to see what document, mask, history, paint and layer state they left.
 * That state outlives a test, so each test deletes its image on its normal path. Allocation
 * failures are switched on just before the calls that should meet them and off again before the
 * results are checked.
 */
#include <cstring>
#include <string>

#include "core/engine.h"
#include "support/document.h"

namespace vel {
namespace {

struct ClampCase {
    int32_t width, height, expect_w, expect_h;
};

// A side from 0 to 10000 is kept and one outside that range becomes 100, without touching the
// other side: 20000 by 50 gives 100 by 50. The stride follows the corrected width, here 400.
TEST(Lifecycle, ClampsEachSideIndependently) {
    const ClampCase cases[] = {
        {10001, 10, 100, 10}, {-1, 10, 100, 10},    {10000, 1, 10000, 1},
        {0, 5, 0, 5},         {20000, 50, 100, 50}, {50, -7, 50, 100},
    };
    for (const auto& c : cases) {
        VEL_CreateImage(nullptr, c.width, c.height, 8, 0);
        EXPECT_EQ(engine().doc.W, c.expect_w) << c.width;
        EXPECT_EQ(engine().doc.H, c.expect_h) << c.height;
        EXPECT_EQ(engine().doc.layer_stride, 4 * c.expect_w);
        VEL_DeleteImage();
    }
}

TEST(Lifecycle, CreateMakesDocumentBuffers) {
    VEL_CreateImage(nullptr, 1000, 1000, 16, 7);
    const Engine& e = engine();
    ASSERT_TRUE(e.mask.values);
    for (size_t i = 0; i < e.doc.pixel_count(); ++i) ASSERT_EQ(e.mask.values[i], 0xFFFF) << i;
    // Ten bytes per pixel in whole KB: 10 * 1000 * 1000 / 1024 = 9765.6, cut to 9765.
    EXPECT_EQ(e.history.memory_kb, 9765);
    EXPECT_EQ(e.mask.enabled, 1);
    EXPECT_EQ(e.doc.S, 16);
    EXPECT_EQ(e.doc.brush_stride, 64);
    EXPECT_EQ(e.doc.reserved, 7);
    EXPECT_EQ(e.doc.scale_n, 1);
    EXPECT_EQ(e.doc.scale_d, 1);
    for (const auto& dab : e.paint.dab_buffers) EXPECT_EQ(dab.size(), 41u * 41u);
    // The tip holds S * S entries and the blend buffer four times as many, here 256 and 1024.
    EXPECT_EQ(e.paint.brush_tip.size(), 256u);
    ASSERT_EQ(e.paint.blend_buffer.size(), 256u * 4);
    for (size_t i = 0; i < e.paint.blend_buffer.size(); ++i) ASSERT_EQ(e.paint.blend_buffer[i], 0);
    EXPECT_EQ(e.history.back_image.size(), 1000u * 1000 * 4);
    EXPECT_EQ(e.history.back_mask.size(), 1000u * 1000);
    EXPECT_EQ(e.paint.grit_a.length, 1000000);
    VEL_DeleteImage();
}

TEST(Lifecycle, ZeroWidthGivesEmptyBuffers) {
    VEL_CreateImage(nullptr, 0, 10, 4, 0);
    // A width of 0 is in range, so creation succeeds with no pixels and records no error.
    EXPECT_EQ(engine().mask.values.size(), 0u);
    EXPECT_EQ(engine().history.memory_kb, 0);
    EXPECT_STREQ(VEL_GetLastError(), "");
    VEL_DeleteImage();
}

TEST(Lifecycle, DeleteReleasesAndIsHarmlessTwice) {
    VEL_CreateImage(nullptr, 32, 32, 8, 0);
    ASSERT_EQ(VEL_CreateLayer(2, 32, 32), 1);
    VEL_DeleteImage();
    const Engine& e = engine();
    EXPECT_FALSE(e.mask.values);
    EXPECT_FALSE(e.history.back_image);
    EXPECT_FALSE(e.paint.blend_buffer);
    EXPECT_FALSE(e.paint.dab_buffers[19]);
    EXPECT_EQ(VEL_GetLayerCount(), 0);
    EXPECT_EQ(e.history.memory_kb, 0);
    EXPECT_EQ(e.doc.W, 32);  // geometry and settings keep their values
    VEL_DeleteImage();
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST(Lifecycle, ResizeRemakesBuffersAndKeepsLayers) {
    VEL_CreateImage(nullptr, 40, 30, 8, 0);
    ASSERT_EQ(VEL_CreateLayer(1, 40, 30), 1);
    VEL_SetLayer(1);
    engine().doc.scale_n = 3;
    VEL_NewSize(nullptr, 20, 10, 12, 0);
    const Engine& e = engine();
    EXPECT_EQ(e.doc.W, 20);
    EXPECT_EQ(e.doc.H, 10);
    EXPECT_EQ(e.doc.scale_n, 1);
    EXPECT_EQ(e.mask.values.size(), 200u);
    EXPECT_EQ(e.paint.brush_tip.size(), 144u);
    EXPECT_EQ(e.history.memory_kb, (10 * 20 * 10) / 1024);
    // The layer table is the host's to rebuild at the new size.
    EXPECT_EQ(VEL_GetLayerCount(), 1);
    EXPECT_EQ(e.layers.slots[1].width, 40);
    EXPECT_EQ(VEL_GetLayerNum(), 1);
    VEL_DeleteImage();
}

TEST(Lifecycle, CreateReleasesLeftoverLayersButKeepsTheirOptions) {
    VEL_CreateImage(nullptr, 16, 16, 8, 0);
    VEL_CreateLayer(3, 16, 16);
    VEL_SetLayerOptions(3, 1, 0, 50, "Screen");
    // No delete runs in between, so this second create has to drop the layer itself and clear the
    // current pointer with it.
    VEL_CreateImage(nullptr, 16, 16, 8, 0);
    EXPECT_EQ(VEL_GetLayerCount(), 0);
    EXPECT_EQ(engine().layers.slots[3].mode, 2);
    EXPECT_EQ(engine().layers.slots[3].opacity, 128);
    EXPECT_EQ(engine().layers.current, nullptr);
    VEL_DeleteImage();
}

// S is not bounded by the host: a brush stride beyond the int32 range keeps
// its low 32 bits instead of overflowing, and the buffers simply fail.
TEST(Lifecycle, HugeBrushSizeWrapsItsStride) {
    // The stride is 4 * S cut to 32 bits: INT32_MAX gives 0x1FFFFFFFC, whose low half 0xFFFFFFFC
    // reads as -4, and 0x20000000 gives 0x80000000, which is INT32_MIN.
    const struct {
        int32_t s, stride;
    } cases[] = {{INT32_MAX, -4}, {INT32_MIN, 0}, {0x20000000, INT32_MIN}, {-3, -12}};
    for (const auto& c : cases) {
        // The failure stays armed over both calls, so the outcome does not depend on how the
        // machine handles such sizes. The message checked below is the later one, from
        // VEL_NewSize.
        inject_allocation_failure(0, 1000);
        VEL_CreateImage(nullptr, 8, 8, c.s, 0);
        EXPECT_EQ(engine().doc.brush_stride, c.stride) << c.s;
        VEL_NewSize(nullptr, 8, 8, c.s, 0);
        allocation_failures_off();
        EXPECT_EQ(engine().doc.S, c.s);
        EXPECT_EQ(engine().doc.brush_stride, c.stride) << c.s;
        EXPECT_STREQ(VEL_GetLastError(), "NewSize Excpt");
        VEL_DeleteImage();
    }
}

TEST(Lifecycle, AllocationFailureStopsCreateAndRecordsItsMessage) {
    // The four buffers after the 20 dab buffers and the tip: the blend buffer fails.
    inject_allocation_failure(21);
    // 21 allocations succeed and the 22nd is refused. What was made before the failure stays in
    // place until the delete.
    VEL_CreateImage(nullptr, 64, 64, 16, 0);
    allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "CreateImage Excpt");
    const Engine& e = engine();
    EXPECT_TRUE(e.paint.dab_buffers[19]);
    EXPECT_TRUE(e.paint.brush_tip);
    EXPECT_FALSE(e.paint.blend_buffer);
    EXPECT_FALSE(e.mask.values);  // never reached
    VEL_DeleteImage();

    VEL_CreateImage(nullptr, 64, 64, 16, 0);
    inject_allocation_failure(3);
    VEL_NewSize(nullptr, 32, 32, 16, 0);
    allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "NewSize Excpt");
    // The full create above had filled the mask, so an empty one here shows that a resize drops
    // the old buffers before it has the new ones.
    EXPECT_FALSE(engine().mask.values);
    VEL_DeleteImage();
}

}  // namespace
}  // namespace vel
