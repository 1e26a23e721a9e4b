// Document geometry and layer moves through the exported interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/heap.h"
#include "support/document.h"
#include "velcore.h"

namespace vel {
namespace {

class GeometryTest : public test::DocumentTest {
  protected:
    // A document of w x h with layers in slots 1 and 2 whose pixels encode
    // their position: R = x, G = y (low bytes), B = slot, alpha 255 (slot 1)
    // or 128 (slot 2).
    void make_document(int32_t w, int32_t h) {
        VEL_DeleteImage();
        VEL_CreateImage(nullptr, w, h, kS, 0);
        for (int32_t slot = 1; slot <= 2; ++slot) {
            ASSERT_NE(VEL_CreateLayer(slot, w, h), 0);
            std::vector<uint16_t> plane(static_cast<size_t>(w) * h * 4);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    uint16_t* p = &plane[(static_cast<size_t>(y) * w + x) * 4];
                    p[0] = static_cast<uint16_t>((x & 255) << 8);
                    p[1] = static_cast<uint16_t>((y & 255) << 8);
                    p[2] = static_cast<uint16_t>(slot << 8);
                    p[3] = static_cast<uint16_t>((slot == 1 ? 255 : 128) << 8);
                }
            VEL_SetLayerData(plane.data(), slot);
            VEL_SetLayerOptions(slot, 1, 0, 100, "Normal");
        }
        VEL_SetLayer(2);
    }
    static const LayerSlot& slot(int32_t i) { return engine().layers.slots[i]; }
    // The high bytes of pixel (x, y) of a slot, addressed with its own pitch.
    static std::vector<int> px(int32_t i, int32_t x, int32_t y) {
        const LayerSlot& s = slot(i);
        const uint16_t* p = s.pixels.data() + static_cast<size_t>(y) * s.pitch + static_cast<size_t>(x) * 4;
        return {p[0] >> 8, p[1] >> 8, p[2] >> 8, p[3] >> 8};
    }
    static std::vector<uint16_t> plane_of(int32_t i) {
        const LayerSlot& s = slot(i);
        return std::vector<uint16_t>(s.pixels.data(), s.pixels.data() + s.pixels.size());
    }
};

TEST_F(GeometryTest, ResizeAcceptsEveryFilterNameExactlyAndNothingElse) {
    make_document(40, 30);
    const auto before = plane_of(1);
    for (const char* name : {"bilinear", "Lanczos 3", "", "Box "}) {
        VEL_IPLResize(20, 15, name);
        EXPECT_EQ(slot(1).width, 40) << name;
    }
    VEL_IPLResize(20, 15, nullptr);
    VEL_IPLResize(0, 15, "Bilinear");  // no layer of no width
    EXPECT_EQ(plane_of(1), before);

    const char* names[] = {"Area Average", "Nearest Neighbor", "Bilinear", "Bicubic",  "Box",     "Triangle",
                           "Hamming",      "Gaussian",         "Bell",     "B-Spline", "Cubic 1", "Cubic 2",
                           "Lanczos3",     "Mitchell",         "Sinc",     "Hermite",  "Hanning", "Catrom"};
    for (const char* name : names) {
        make_document(40, 30);
        VEL_IPLResize(60, 45, name);
        for (int32_t i = 1; i <= 2; ++i) {
            EXPECT_EQ(slot(i).width, 60) << name;
            EXPECT_EQ(slot(i).height, 45) << name;
            EXPECT_EQ(slot(i).pitch, 240) << name;
        }
        // A flat channel stays flat whatever the kernel.
        EXPECT_EQ(px(2, 59, 44)[2], 2) << name;
        EXPECT_EQ(px(1, 30, 20)[3], 255) << name;
        EXPECT_EQ(engine().doc.W, 40) << "the canvas is the host's";
    }
}

TEST_F(GeometryTest, NearestNeighbourDoublingRepeatsEachPixel) {
    make_document(10, 8);
    VEL_IPLResize(20, 16, "Nearest Neighbor");
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            EXPECT_EQ(px(2, x, y)[0], x / 2);
            EXPECT_EQ(px(2, x, y)[1], y / 2);
        }
}

TEST_F(GeometryTest, ResizePageAnchorsTheImageWithWhiteOrTransparentMargins) {
    make_document(20, 10);
    VEL_IPLResizePage(30, 21, "MC");
    ASSERT_EQ(slot(1).width, 30);
    ASSERT_EQ(slot(1).height, 21);
    EXPECT_EQ(px(1, 5, 5), (std::vector<int>{0, 0, 1, 255}));
    EXPECT_EQ(px(2, 5 + 19, 5 + 9), (std::vector<int>{19, 9, 2, 128}));
    EXPECT_EQ(px(1, 4, 5), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(px(2, 4, 5), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(px(2, 5, 15), (std::vector<int>{0, 0, 0, 0}));

    struct Case {
        const char* anchor;
        int32_t x, y;
    };
    // Shrinking crops: negative offsets. An unknown anchor is top left.
    for (const Case c : {Case{"TL", 0, 0}, Case{"BR", -6, -4}, Case{"BC", -3, -4}, Case{"MR", -6, -2},
                         Case{"XX", 0, 0}, Case{"mc", 0, 0}}) {
        make_document(20, 10);
        VEL_IPLResizePage(14, 6, c.anchor);
        EXPECT_EQ(px(2, 0, 0)[0], -c.x) << c.anchor;
        EXPECT_EQ(px(2, 0, 0)[1], -c.y) << c.anchor;
    }
}

TEST_F(GeometryTest, CropKeepsTheRectangleAndRefusesOneOffTheLayer) {
    make_document(300, 250);
    VEL_IPLCrop(10, 20, 110, 220);
    ASSERT_EQ(slot(2).width, 100);
    ASSERT_EQ(slot(2).height, 200);
    EXPECT_EQ(px(2, 0, 0), (std::vector<int>{10, 20, 2, 128}));
    EXPECT_EQ(px(2, 99, 199), (std::vector<int>{109, 219 & 255, 2, 128}));
    const auto before = plane_of(2);
    VEL_IPLCrop(50, 0, 150, 10);  // past the right edge of the 100-wide layers
    VEL_IPLCrop(10, 10, 10, 20);  // empty
    EXPECT_EQ(plane_of(2), before);
    EXPECT_EQ(slot(2).width, 100);
}

TEST_F(GeometryTest, QuarterTurnsExchangeTheSidesAndKeepEveryRow) {
    make_document(300, 200);
    VEL_IPLRotateRight();
    ASSERT_EQ(slot(1).width, 200);
    ASSERT_EQ(slot(1).height, 300);
    EXPECT_EQ(engine().doc.W, 300);
    EXPECT_EQ(engine().doc.H, 200);
    // Clockwise: source (x, y) lands at (h - 1 - y, x); rows 200..299 are
    // there although the canvas is still 200 rows high.
    EXPECT_EQ(px(2, 199, 299), (std::vector<int>{299 & 255, 0, 2, 128}));
    EXPECT_EQ(px(2, 0, 250), (std::vector<int>{250, 199, 2, 128}));
    // A second turn before the host resizes works on the layer as it is.
    VEL_IPLRotateLeft();
    ASSERT_EQ(slot(2).width, 300);
    EXPECT_EQ(px(2, 123, 45), (std::vector<int>{123, 45, 2, 128}));
    VEL_IPLRotateLeft();
    EXPECT_EQ(px(2, 45, 300 - 1 - 123), (std::vector<int>{123, 45, 2, 128}));
}

TEST_F(GeometryTest, ReadersNeverAddressALayerOfAnotherShapeAsCanvasSized) {
    make_document(30, 20);
    VEL_IPLRotateRight();  // layers 20 x 30, canvas 30 x 20
    // The RGBA32 reader converts the part on the canvas with the layer's pitch.
    std::vector<uint8_t> rgba(30 * 20 * 4, 7);
    EXPECT_EQ(VEL_GetRGBA32Layer(rgba.data(), 30 * 4, 2), 20);
    EXPECT_EQ(rgba[(5 * 30 + 3) * 4 + 0], 5);  // layer (3, 5) came from source (5, 20 - 1 - 3)
    EXPECT_EQ(rgba[(5 * 30 + 3) * 4 + 1], 16);
    EXPECT_EQ(rgba[(5 * 30 + 25) * 4], 7);  // columns past the layer stay untouched
    // Readers that walk whole canvas rows read nothing from it.
    std::vector<uint16_t> plane(30 * 20 * 4, 9);
    VEL_GetRGBA64Layer(plane.data(), 30 * 8, 2);
    EXPECT_EQ(plane, std::vector<uint16_t>(30 * 20 * 4, 9));
    // Once the host sets the canvas to the new size, everything reads again.
    VEL_NewSize(nullptr, 20, 30, kS, 0);
    VEL_GetLayerData(plane.data(), 2);
    EXPECT_EQ(plane[((29 * 20) + 19) * 4] >> 8, 29);
}

TEST_F(GeometryTest, FlipsMirrorAlphaOfLockedLayersAndRestoreTheLock) {
    make_document(8, 6);
    VEL_SetLayerOptions(2, 1, 1, 100, "Normal");
    engine().layers.slots[2].pixels[3] = 0x1000;  // pixel (0, 0) alpha 16
    VEL_IPLFlipHorizontal();
    EXPECT_EQ(px(2, 7, 0), (std::vector<int>{0, 0, 2, 16}));
    EXPECT_EQ(px(2, 0, 0)[0], 7);
    VEL_IPLFlipVertical();
    EXPECT_EQ(px(2, 7, 5), (std::vector<int>{0, 0, 2, 16}));
    EXPECT_EQ(slot(2).alphaLock, 1);
    EXPECT_EQ(slot(2).width, 8);
}

TEST_F(GeometryTest, FailuresRecordTheirMessagesAndLeaveTheRestConsistent) {
    make_document(16, 12);
    struct Case {
        void (*run)();
        const char* message;
    };
    const Case cases[] = {
        {[] { VEL_IPLResize(8, 6, "Bilinear"); }, "IPLResize Excpt"},
        {[] { VEL_IPLResizePage(20, 20, "TL"); }, "IPLResizePage Excpt"},
        {[] { VEL_IPLCrop(0, 0, 4, 4); }, "IPLCrop Excpt"},
        {[] { VEL_IPLRotateLeft(); }, "IPLRotateLeft Excpt"},
        {[] { VEL_IPLRotateRight(); }, "IPLRotateRight Excpt"},
        {[] { VEL_IPLFlipHorizontal(); }, "IPLFlipHorizontal Excpt"},
        {[] { VEL_IPLFlipVertical(); }, "IPLVlipVertical Excpt"},
    };
    for (const Case& c : cases) {
        VEL_SetLastError("");
        const auto before = plane_of(1);
        inject_allocation_failure(0, 1000);
        c.run();
        allocation_failures_off();
        EXPECT_STREQ(VEL_GetLastError(), c.message);
        EXPECT_EQ(plane_of(1), before) << c.message;
    }
}

TEST_F(GeometryTest, ASlotThatCannotBeRebuiltStaysEmptyWithItsLockAndTheRestGoOn) {
    make_document(16, 12);
    VEL_SetLayerOptions(1, 1, 1, 100, "Normal");
    // Slot 1: its two blocks, then both tries of the new plane fail.
    inject_allocation_failure(2, 2);
    VEL_IPLRotateLeft();
    allocation_failures_off();
    EXPECT_FALSE(slot(1).pixels);
    EXPECT_EQ(slot(1).alphaLock, 1);
    EXPECT_EQ(slot(2).width, 12);
    EXPECT_EQ(px(2, 0, 15 - 3), (std::vector<int>{3, 0, 2, 128}));
}

TEST_F(GeometryTest, PanMergesTheShiftedSourceOverTheLayer) {
    make_document(16, 12);
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    const uint8_t* S = engine().ipl.IPLSrcBuffer32.data();
    const uint8_t* D = engine().ipl.IPLDstBuffer32.data();
    const auto d_px = [&](int32_t x, int32_t y) {
        const uint8_t* p = D + (static_cast<size_t>(y) * 16 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    VEL_IPLPan(0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(std::memcmp(S, D, 16 * 12 * 4), 0);
    // Mode 1 moves the picture and fills the uncovered part with the
    // background colour; mode 2 repeats the edge. Both merge the result.
    VEL_IPLPan(3, 2, 1, 10, 20, 30, 40, 0);
    EXPECT_EQ(d_px(5, 4), (std::vector<int>{2, 2, 2, 128}));
    EXPECT_EQ(d_px(1, 1), (std::vector<int>{10, 20, 30, 40}));
    VEL_IPLPan(-1, 0, 2, 0, 0, 0, 0, 0);
    EXPECT_EQ(d_px(15, 7), (std::vector<int>{15, 7, 2, 128}));
    // Mode 0 leaves transparent black where nothing was drawn.
    VEL_IPLPan(-15, 0, 0, 9, 9, 9, 9, 0);
    EXPECT_EQ(d_px(0, 3), (std::vector<int>{15, 3, 2, 128}));
    EXPECT_EQ(d_px(1, 3), (std::vector<int>{0, 0, 0, 0}));
    const auto before = plane_of(2);
    VEL_IPLFreeSrcBuffer32();
    VEL_IPLPan(0, 0, 0, 0, 0, 0, 0, 0);  // without both buffers: nothing
    EXPECT_EQ(plane_of(2), before);
    VEL_IPLFreeDstBuffer32();
}

TEST_F(GeometryTest, WarpMovesThePixelAtTheStartToTheEndAndPremultipliesEachCall) {
    make_document(32, 32);
    VEL_SetLayer(1);  // opaque: premultiplying changes nothing
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
    VEL_WarpPointToPoint(10, 10, 14, 12);
    EXPECT_EQ(px(1, 14, 12), (std::vector<int>{10, 10, 1, 255}));
    EXPECT_EQ(px(1, 0, 31), (std::vector<int>{0, 31, 1, 255}));  // beyond the reach

    VEL_SetLayer(2);
    VEL_IPLAllocSrcBuffer32();
    uint8_t* S = engine().ipl.IPLSrcBuffer32.data();
    const std::vector<uint8_t> original(S, S + 32 * 32 * 4);
    VEL_WarpPointToPoint(10, 10, 14, 12);
    VEL_WarpPointToPoint(10, 10, 14, 12);
    const auto pre = [](uint32_t c, uint32_t a) { return static_cast<uint32_t>((a / 255.0) * (c + 1)); };
    for (size_t i = 0; i < original.size(); i += 4 * 37)
        EXPECT_EQ(S[i], pre(pre(original[i], 128), 128)) << i;
    VEL_IPLFreeSrcBuffer32();
    VEL_IPLFreeDstBuffer32();
}

}  // namespace
}  // namespace vel
