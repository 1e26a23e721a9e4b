/*
 * Checks the limits and the bookkeeping of the undo history, partly through the exported calls and
 * partly by reading or filling engine().history directly. The records, the back buffer and the
 * touched rectangle share one memory count in KB, so a test that builds records by hand must also
 * add their size to it.
 */
#include "core/engine.h"
#include "support/document.h"

namespace vel {
namespace {

using HistoryBasics = test::DocumentTest;

TEST_F(HistoryBasics, LevelsAndBudget) {
    // A request above 500 levels is cut to 500, and the call returns the value in force.
    EXPECT_EQ(VEL_SetUndoLevels(1000), 500);
    EXPECT_EQ(VEL_SetUndoLevels(0), 0);
    EXPECT_EQ(VEL_CanUndo(), 0);
    EXPECT_EQ(VEL_CanRedo(), 0);
    VEL_SetUndoMB(64);
    EXPECT_EQ(engine().history.limit_kb, 65536);
    EXPECT_EQ(VEL_GetTotalUndoMemory(), 64);
    VEL_SetUndoMB(0);
    EXPECT_EQ(engine().history.automatic, 1);
    EXPECT_GE(engine().history.limit_kb, 15 * ((kW * kH) / 1024));
}

TEST_F(HistoryBasics, ClearUndoResetsRectangleAndPauseAndSavesBackBuffer) {
    VEL_CreateLayer(1, kW, kH);
    VEL_SetLayer(1);
    VEL_PauseUndo();
    VEL_SetLayerAlpha(1, 7);
    VEL_SaveUndoBackBuffer(1);  // paused: unchanged
    EXPECT_EQ(engine().history.back_image[3], 0xFFFF);
    VEL_ClearUndo();
    const History& h = engine().history;
    EXPECT_EQ(h.paused, 0);
    EXPECT_EQ(h.back_image[3], 7);
    // The empty rectangle is inside out, left at the far edge and right at 0, so the first touch
    // replaces both through min and max.
    EXPECT_EQ(h.rect_left, kW - 1);
    EXPECT_EQ(h.rect_top, kH - 1);
    EXPECT_EQ(h.rect_right, 0);
    // Ten bytes a pixel: four 16-bit colour channels and one 16-bit mask value.
    EXPECT_EQ(h.memory_kb, (10 * kW * kH) / 1024);
}

TEST_F(HistoryBasics, ReduceUndoFreesOldestImageRecordsFirst) {
    History& h = engine().history;
    VEL_SetUndoLevels(3);
    auto make = [&](int i, bool image, int side) {
        UndoRecord& r = h.records[i];
        r.left = r.top = 0;
        r.right = r.bottom = side - 1;
        if (image) {
            ASSERT_TRUE(r.image.allocate(static_cast<size_t>(side) * side * 4));
        }
        ASSERT_TRUE(r.mask.allocate(static_cast<size_t>(side) * side));
        h.memory_kb += (image ? image_block_kb(side, side) : 0) + mask_block_kb(side, side);
    };
    // 64 x 64 pixels take 32 KB of image and 8 KB of mask. Index 0 is the newest record, so record
    // 1 is the oldest one with an image.
    make(0, true, 64);  // 40 KB in all
    make(1, true, 64);
    make(2, false, 64);  // mask only: passed over
    const int32_t before = h.memory_kb;
    VEL_ReduceUndo(1);
    EXPECT_FALSE(h.records[1].image);
    EXPECT_FALSE(h.records[1].mask);
    EXPECT_TRUE(h.records[0].image);
    EXPECT_TRUE(h.records[2].mask);
    EXPECT_EQ(h.memory_kb, before - 40);
    EXPECT_EQ(VEL_GetUndoCount(), 2);
}

}  // namespace
}  // namespace vel
