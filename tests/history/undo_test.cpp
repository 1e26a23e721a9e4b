/*
 * Drives the undo history the way a painting host does: pixels are written into a layer, the
 * touched rectangle is widened, and VEL_SaveUndoBuffer then records what the back buffer held
 * there before bringing the back buffer up to date. Undo and redo exchange a record with the
 * layer, the mask and the back buffer, with records[0] as the newest step. A test must therefore
 * paint and touch before it saves. Several tests also read the history's own fields to check
 * rectangles, memory and eviction.
 */
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "support/document.h"

namespace vel {
namespace {

class Undo : public test::DocumentTest {
  protected:
    void SetUp() override {
        DocumentTest::SetUp();
        for (int32_t slot : {1, 3, 5}) VEL_CreateLayer(slot, kW, kH);
        VEL_SetUndoMB(64);
        VEL_SetUndoLevels(10);
        VEL_SetLayer(1);
    }

    // What the dab renderers do to the undo rectangle.
    static void touch(int32_t l, int32_t t, int32_t r, int32_t b) {
        // The rectangle only grows here and may reach past the canvas; it is the save that cuts it
        // to the canvas.
        History& h = engine().history;
        h.rect_left = std::min(h.rect_left, l);
        h.rect_top = std::min(h.rect_top, t);
        h.rect_right = std::max(h.rect_right, r);
        h.rect_bottom = std::max(h.rect_bottom, b);
    }
    // Writes value + channel into every channel of the inclusive rectangle.
    static void paint(int32_t slot, int32_t l, int32_t t, int32_t r, int32_t b, uint16_t value) {
        // This writes straight into the layer's storage, so the engine learns of the change only
        // through the touch at the end. Without it a save would not know which area to record.
        uint16_t* px = engine().layers.slots[slot].pixels.data();
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x)
                for (int32_t c = 0; c < 4; ++c) px[(y * kW + x) * 4 + c] = static_cast<uint16_t>(value + c);
        touch(l, t, r, b);
    }
    static void paint_mask(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t value) {
        // No touch is made here: the callers paint the same rectangle on the layer as well, which
        // already covers the mask change.
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x) engine().mask.values[y * kW + x] = value;
    }
    static std::vector<uint16_t> mask_values() {
        const auto& m = engine().mask.values;
        // Two pointers in braces pick the range constructor, since a pointer cannot become a
        // uint16_t element. The result is a copy that later edits leave alone.
        return {m.data(), m.data() + m.size()};
    }
    static std::vector<uint16_t> back_image() {
        const auto& b = engine().history.back_image;
        return {b.data(), b.data() + b.size()};
    }
    static std::vector<uint16_t> back_mask() {
        const auto& b = engine().history.back_mask;
        return {b.data(), b.data() + b.size()};
    }
};

TEST_F(Undo, RecordsTheTouchedRectangleFromTheBackBuffer) {
    const auto before = layer_pixels(1);
    // The two areas join to columns -3 to 50 and rows 30 to 60, which the save cuts to 0 to 50 and
    // 30 to kH - 1.
    paint(1, 40, 30, 50, 40, 0x1234);
    touch(-3, 36, 20, 60);  // a dab sticking out of the canvas
    VEL_SaveUndoBuffer(1, 0);
    const UndoRecord& r = engine().history.records[0];
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, kH - 1);
    EXPECT_EQ(r.layer, 1);
    ASSERT_TRUE(r.image);
    EXPECT_FALSE(r.mask);
    // Columns 0 to 50 inclusive make 51. The record is packed at its own width, so its rows are 51
    // pixels apart while the layer's are kW apart.
    const int32_t w = 51;
    for (int32_t y = 0; y < kH - 30; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 4; ++c)
                ASSERT_EQ(r.image[(y * w + x) * 4 + c], before[((30 + y) * kW + x) * 4 + c]);
    EXPECT_EQ(back_image(), layer_pixels(1));
    const History& h = engine().history;
    EXPECT_EQ(h.rect_left, kW - 1);
    EXPECT_EQ(h.rect_top, kH - 1);
    EXPECT_EQ(h.rect_right, 0);
    EXPECT_EQ(h.rect_bottom, 0);
}

TEST_F(Undo, WithoutATouchedAreaTheWholeCanvasIsRecorded) {
    struct Case {
        int32_t l, t, r, b;
    };
    // A rectangle counts only if it has left below right and top below bottom and reaches into the
    // canvas. The last case is in order but ends at column -1, so it too falls back to the full
    // canvas.
    const Case cases[] = {
        {kW - 1, kH - 1, 0, 0},  // nothing touched
        {10, 10, 10, 20},        // one pixel wide
        {10, 10, 20, 10},        // one pixel high
        {-5, -5, -1, 30},        // all left of the canvas
    };
    for (const Case& c : cases) {
        History& h = engine().history;
        h.rect_left = c.l;
        h.rect_top = c.t;
        h.rect_right = c.r;
        h.rect_bottom = c.b;
        // Both planes are asked for, so the fallback must cover the mask as well. Each pass adds a
        // new record at index 0, which is the one examined.
        VEL_SaveUndoBuffer(1, 1);
        const UndoRecord& r = h.records[0];
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, kW - 1);
        EXPECT_EQ(r.bottom, kH - 1);
        EXPECT_TRUE(r.image);
        EXPECT_TRUE(r.mask);
    }
}

TEST_F(Undo, UndoAndRedoSwapLayerMaskAndBackBufferExactly) {
    const auto layer0 = layer_pixels(1);
    const auto mask0 = mask_values();
    // The two steps overlap in columns 10 to 20 and rows 5 to 9, so undoing them in the wrong
    // order would leave wrong values there.
    paint(1, 2, 3, 20, 9, 0x1000);
    paint_mask(2, 3, 20, 9, 0x0100);
    VEL_SaveUndoBuffer(1, 1);
    const auto layer1 = layer_pixels(1);
    const auto mask1 = mask_values();
    paint(1, 10, 5, 40, 30, 0x2000);
    paint_mask(10, 5, 40, 30, 0x0200);
    VEL_SaveUndoBuffer(1, 1);
    const auto layer2 = layer_pixels(1);
    const auto mask2 = mask_values();

    VEL_Undo();
    EXPECT_EQ(layer_pixels(1), layer1);
    EXPECT_EQ(mask_values(), mask1);
    VEL_Undo();
    EXPECT_EQ(layer_pixels(1), layer0);
    EXPECT_EQ(mask_values(), mask0);
    // The back buffer has to follow an undo, or the next save would record pixels the layer no
    // longer had.
    EXPECT_EQ(back_image(), layer0);
    EXPECT_EQ(back_mask(), mask0);
    EXPECT_EQ(VEL_CanUndo(), 0);
    EXPECT_EQ(VEL_GetRedoCount(), 2);
    VEL_Undo();  // nothing left to undo
    EXPECT_EQ(VEL_GetRedoCount(), 2);

    VEL_Redo();
    EXPECT_EQ(layer_pixels(1), layer1);
    VEL_Redo();
    EXPECT_EQ(layer_pixels(1), layer2);
    EXPECT_EQ(mask_values(), mask2);
    EXPECT_EQ(back_image(), layer2);
    EXPECT_EQ(back_mask(), mask2);
    EXPECT_EQ(VEL_CanRedo(), 0);
    VEL_Redo();  // nothing left to redo
    EXPECT_EQ(layer_pixels(1), layer2);
    // The undo count still includes steps that have been undone, so it stays at 2 through all of
    // this, while CanUndo and CanRedo tell where the history stands.
    EXPECT_EQ(VEL_GetUndoCount(), 2);
}

TEST_F(Undo, ANewStepDropsTheRedoBranch) {
    for (uint16_t v : {0x1000, 0x2000, 0x3000}) {
        paint(1, 4, 4, 12, 12, v);
        VEL_SaveUndoBuffer(1, 0);
    }
    VEL_Undo();
    EXPECT_EQ(VEL_GetUndoCount(), 3);
    EXPECT_EQ(VEL_GetRedoCount(), 1);
    VEL_Undo();
    // Two undos leave only the 0x1000 step applied, with two steps waiting to be redone.
    const auto after_undos = layer_pixels(1);
    paint(1, 30, 30, 40, 40, 0x5000);
    VEL_SaveUndoBuffer(1, 0);
    EXPECT_EQ(VEL_CanRedo(), 0);
    EXPECT_EQ(VEL_GetRedoCount(), 0);
    // One step is left from before and one is new: 3 - 2 + 1 = 2.
    EXPECT_EQ(VEL_GetUndoCount(), 2);
    EXPECT_EQ(engine().history.records[0].left, 30);
    EXPECT_EQ(engine().history.records[1].left, 4);
    VEL_Undo();
    EXPECT_EQ(layer_pixels(1), after_undos);
}

// Both undo and redo are called with another layer selected, and each must return to layer 5
// before it exchanges pixels.
TEST_F(Undo, UndoSelectsTheRecordsLayerFirst) {
    VEL_SetLayer(5);
    const auto before = layer_pixels(5);
    paint(5, 0, 0, 15, 15, 0x7000);
    VEL_SaveUndoBuffer(1, 0);
    VEL_SetLayer(3);
    paint(3, 0, 0, 5, 5, 0x0300);  // not recorded: the back buffer of layer 5 takes over
    VEL_Undo();
    EXPECT_EQ(VEL_GetLayerNum(), 5);
    EXPECT_EQ(layer_pixels(5), before);
    EXPECT_EQ(back_image(), before);
    VEL_SetLayer(1);
    VEL_Redo();
    EXPECT_EQ(VEL_GetLayerNum(), 5);
    EXPECT_EQ(layer_pixels(5)[0], 0x7000);
}

TEST_F(Undo, ARecordOfADeletedLayerIsNotAppliedElsewhere) {
    VEL_SetLayer(5);
    paint(5, 0, 0, 15, 15, 0x7000);
    VEL_SaveUndoBuffer(1, 0);
    VEL_SetLayer(3);
    VEL_DeleteLayer(5);
    const auto layer3 = layer_pixels(3);
    VEL_Undo();
    EXPECT_EQ(VEL_GetLayerNum(), 3);
    EXPECT_EQ(layer_pixels(3), layer3);
    // The step is not turned into a redo step either, so a later redo has nothing to put into
    // layer 3.
    EXPECT_EQ(VEL_GetRedoCount(), 0);
}

TEST_F(Undo, PausedHistoryHoldsStill) {
    paint(1, 0, 0, 9, 9, 0x1000);
    VEL_SaveUndoBuffer(1, 0);
    paint(1, 0, 0, 9, 9, 0x2000);
    VEL_SaveUndoBuffer(1, 0);
    // One step is left on each side, so the undo and redo made during the pause would both have
    // had something to change.
    VEL_Undo();
    const auto back = back_image();
    VEL_PauseUndo();
    paint(1, 20, 20, 30, 30, 0x3000);
    const auto painted = layer_pixels(1);
    VEL_SaveUndoBuffer(1, 1);
    VEL_Undo();
    VEL_Redo();
    VEL_SaveUndoBackBuffer(1);
    EXPECT_EQ(layer_pixels(1), painted);
    EXPECT_EQ(back_image(), back);
    EXPECT_EQ(VEL_GetUndoCount(), 2);
    EXPECT_EQ(VEL_GetRedoCount(), 1);
    EXPECT_EQ(engine().history.rect_right, 30);  // not reset while paused
    VEL_ResumeUndo();
}

TEST_F(Undo, CountsAfterThreeSavesAndOneUndo) {
    for (int i = 0; i < 3; ++i) VEL_SaveUndoBuffer(1, 0);
    VEL_Undo();
    EXPECT_EQ(VEL_GetUndoCount(), 3);
    EXPECT_EQ(VEL_GetRedoCount(), 1);
    EXPECT_EQ(VEL_CanUndo(), 1);
    EXPECT_EQ(VEL_CanRedo(), 1);
}

TEST_F(Undo, LevelsLimitTheHistoryAndZeroLevelsRecordNothing) {
    VEL_SetUndoLevels(2);
    for (uint16_t v : {0x1000, 0x2000, 0x3000}) {
        paint(1, 1, 1, 8, 8, v);
        VEL_SaveUndoBuffer(1, 0);
    }
    EXPECT_EQ(VEL_GetUndoCount(), 2);
    VEL_Undo();
    VEL_Undo();
    // With two levels the first save has been dropped, so undoing everything stops at 0x1000 and
    // not at the layer's first contents.
    EXPECT_EQ(layer_pixels(1)[(1 * kW + 1) * 4], 0x1000);
    EXPECT_EQ(VEL_CanUndo(), 0);

    VEL_SetUndoLevels(0);
    paint(1, 1, 1, 8, 8, 0x4000);
    VEL_SaveUndoBuffer(1, 0);
    EXPECT_EQ(VEL_GetUndoCount(), 0);
    EXPECT_EQ(VEL_CanUndo(), 0);
    // Even with no levels the save brings the back buffer up to date, ready for when levels are
    // allowed again.
    EXPECT_EQ(back_image(), layer_pixels(1));
}

TEST_F(Undo, ASaveOfNeitherPlaneRecordsNothing) {
    paint(1, 1, 1, 8, 8, 0x1000);
    VEL_SaveUndoBuffer(1, 0);
    // Both flags have low bits of zero, so this asks for neither the layer nor the mask.
    VEL_SaveUndoBuffer(0x100, 0x200);  // only the low 8 bits count
    EXPECT_EQ(VEL_GetUndoCount(), 1);
    EXPECT_EQ(VEL_CanUndo(), 1);
}

TEST_F(Undo, EvictionKeepsTheNewestStepsWithinTheBudget) {
    History& h = engine().history;
    VEL_SetUndoLevels(50);
    const int32_t base = h.memory_kb;                 // the back buffer
    const int32_t block_kb = image_block_kb(32, 32);  // 8 KB per step
    // Room for five steps of 8 KB and 3 KB to spare, so the budget is no exact multiple of a step.
    h.limit_kb = base + 5 * block_kb + 3;
    constexpr int kSteps = 20;
    for (int i = 1; i <= kSteps; ++i) {
        paint(1, 0, 0, 31, 31, static_cast<uint16_t>(i * 0x100));
        VEL_SaveUndoBuffer(1, 0);
        // A save may pass the limit by up to one step. The next check makes sure that evicted
        // steps are taken off the count in full.
        EXPECT_LE(h.memory_kb, h.limit_kb + block_kb);
        EXPECT_EQ(h.memory_kb, base + VEL_GetUndoCount() * block_kb);
    }
    const int32_t kept = VEL_GetUndoCount();
    EXPECT_GE(kept, 4);
    EXPECT_LE(kept, 6);
    // The kept steps are the newest ones, in order.
    for (int k = 1; k <= kept; ++k) {
        VEL_Undo();
        // Step i writes i * 0x100, so after k undos the corner shows step 20 - k: the first undo
        // gives 19 * 0x100 = 0x1300.
        EXPECT_EQ(layer_pixels(1)[0], (kSteps - k) * 0x100) << "undo " << k;
    }
    EXPECT_EQ(VEL_CanUndo(), 0);
}

TEST_F(Undo, AFailedAllocationRecordsNoStepButTheBackBufferFollows) {
    History& h = engine().history;
    VEL_SetLastError("");
    paint(1, 0, 0, 31, 31, 0x1000);
    VEL_SaveUndoBuffer(1, 0);
    const int32_t memory = h.memory_kb;
    paint(1, 0, 0, 31, 31, 0x2000);
    // The failures go on after the older step has been freed, so the save cannot succeed by trying
    // again.
    inject_allocation_failure(0, 1000);
    VEL_SaveUndoBuffer(1, 0);
    allocation_failures_off();
    EXPECT_EQ(VEL_GetUndoCount(), 0);  // every older step was given up to make room
    // The first step's 8 KB is given back and nothing is charged for the step that failed, which
    // leaves the back buffer alone in the count.
    EXPECT_EQ(h.memory_kb, memory - image_block_kb(32, 32));
    EXPECT_EQ(back_image(), layer_pixels(1));
    EXPECT_STREQ(VEL_GetLastError(), "SaveUndoBuf Excpt");
    EXPECT_EQ(h.rect_right, 0);

    const auto after_failure = layer_pixels(1);
    paint(1, 0, 0, 31, 31, 0x3000);
    VEL_SaveUndoBuffer(1, 0);
    VEL_Undo();
    // Because the back buffer followed the failed save, this undo returns to the 0x2000 pixels. A
    // stale back buffer would have brought back 0x1000 and lost a change without notice.
    EXPECT_EQ(layer_pixels(1), after_failure);
}

}  // namespace
}  // namespace vel
