// The clipboard exports: copies with the mask, the crop, and the pastes'
// placement, scaling, rotation and clipping. On POSIX without a display the
// clipboard lives in the process; on Windows it is the system's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "platform/imaging/dib.h"
#include "platform/os/clipboard.h"
#include "velcore.h"

namespace vel {
namespace {

// Rows are packed without padding, so `rgba` holds exactly w * h * 4 bytes.
struct Picture {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Unchecked: (x, y) must lie inside the picture, and the pointer lasts only until `rgba` is
    // resized or assigned. In a picture 40 wide, (9, 5) starts at byte (5 * 40 + 9) * 4 = 836.
    const uint8_t* at(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Every pixel different: R = x, G = y, B = 7, A = 200.
Picture gradient(int32_t w, int32_t h) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // The casts wrap at 256, so pixels stay distinct only up to 256 in each direction; the
            // largest picture here is 200 x 100.
            q[0] = static_cast<uint8_t>(x);
            q[1] = static_cast<uint8_t>(y);
            q[2] = 7;
            // Neither 0 nor 255, so a test can tell alpha that was carried through from alpha that
            // was replaced by full opacity.
            q[3] = 200;
        }
    return p;
}

// Callback for the clipboard read; `context` is the Picture to fill. The pixels are converted into
// the picture's own storage, so nothing points into `dib` afterwards.
bool keep(const uint8_t* dib, size_t size, void* context) {
    auto& p = *static_cast<Picture*>(context);
    if (!imaging::dib_size(dib, size, p.w, p.h)) return false;
    // The size has to be known first, because the conversion writes into a buffer that must
    // already hold the whole image.
    p.rgba.assign(static_cast<size_t>(p.w) * p.h * 4, 0);
    return imaging::dib_to_rgba(dib, size, imaging::kKeepDibAlpha, p.rgba.data());
}

// What the clipboard holds, with the alpha the bitmap carries.
Picture clipboard_picture() {
    // The read's result is not looked at: if `keep` is never called, the picture stays 0 x 0 with
    // no pixels, and at() must not be used on it.
    Picture p;
    platform::clipboard_read_bitmap(keep, &p);
    return p;
}

class ClipboardTest : public ::testing::Test {
  protected:
    static constexpr int32_t kW = 200;
    static constexpr int32_t kH = 150;

    void SetUp() override {
#ifndef _WIN32
        // The in-process clipboard, whatever display the test runs under.
        unsetenv("DISPLAY");
#endif
        // The engine is shared by all tests in the process, so a fresh one keeps masks, layers and
        // import buffers of one test out of the next. This comes before the image is created, or
        // it would wipe that image.
        engine() = Engine{};
        VEL_CreateImage(nullptr, kW, kH, 32, 0);
        VEL_CreateLayer(2, kW, kH);
        // layer() and painted_box() look at whichever layer is current, so the new one is selected
        // here.
        VEL_SetLayer(2);
        // The clipboard lives outside the engine, so resetting the engine does not clear it.
        platform::clipboard_empty();
    }
    void TearDown() override {
        VEL_DeleteImage();
        platform::clipboard_empty();
    }

    // The current layer as 8-bit RGBA.
    static Picture layer() {
        Picture p{kW, kH, std::vector<uint8_t>(static_cast<size_t>(kW) * kH * 4)};
        VEL_GetRGBA32Layer(p.rgba.data(), kW * 4, engine().layers.current_index);
        return p;
    }
    static void put(const Picture& p) {
        // The export scales alpha in the buffer it is given, so it works on a copy and the
        // caller's picture stays as it was.
        std::vector<uint8_t> copy = p.rgba;
        VEL_RGBA32ToClipboard(copy.data(), p.w, p.h);
    }
    // The bounding box of the layer's pixels with non-zero alpha.
    static void painted_box(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
        const Picture l = layer();
        x0 = y0 = INT32_MAX;
        // The box starts inside out: with nothing painted, x1 and y1 stay -1, which the tests use
        // to detect an untouched layer. Both corners are inclusive, so a width is x1 - x0 + 1.
        x1 = y1 = -1;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (l.at(x, y)[3] != 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
    }
    static bool import_empty() {
        return !engine().io.new_rgba.image;
    }
};

TEST_F(ClipboardTest, CopyingTheLayerHalvesAlphaUnderAHalfOpenMaskPixel) {
    VEL_Clear(10, 20, 30, 255);
    // The mask is laid out by canvas rows: pixel (7, 5) is entry 5 * 200 + 7 = 1007. Its 16-bit
    // value 0x8000 has the high byte 128, the factor in the sum below.
    engine().mask.values.data()[5 * kW + 7] = 0x8000;
    engine().mask.enabled = 1;
    VEL_ToClipboard();
    const Picture c = clipboard_picture();
    ASSERT_EQ(c.w, kW);
    ASSERT_EQ(c.h, kH);
    EXPECT_EQ(c.at(7, 5)[3], 127);  // (128 * 255) >> 8
    EXPECT_EQ(c.at(8, 5)[3], 254);  // an open pixel: (255 * 255) >> 8
    // Colour is left unscaled; only alpha carries the mask.
    EXPECT_EQ(c.at(7, 5)[0], 10);
    EXPECT_EQ(c.at(7, 5)[2], 30);
}

TEST_F(ClipboardTest, TheRectangleIsTheAbsoluteDifferenceOfItsCorners) {
    VEL_Clear(10, 20, 30, 255);
    // With the mask off alpha is not scaled at all and stays 255, where an open mask pixel would
    // give 254.
    engine().mask.enabled = 0;
    // The corners are (10, 10) and (5, 20), with x running backwards: |5 - 10| = 5 wide and |20 -
    // 10| = 10 high.
    VEL_ToClipboardRect(10, 10, 5, 20);
    const Picture c = clipboard_picture();
    EXPECT_EQ(c.w, 5);
    EXPECT_EQ(c.h, 10);
    EXPECT_EQ(c.at(0, 0)[1], 20);
    EXPECT_EQ(c.at(0, 0)[3], 255);
}

TEST_F(ClipboardTest, AHostImageSmallerThanTheCanvasIsMaskedOverItsOwnSize) {
    // Mask column 3 half open; the host image is 10 x 4, far smaller than
    // the canvas, and only its own pixels may be touched.
    for (int32_t y = 0; y < kH; ++y) engine().mask.values.data()[y * kW + 3] = 0x8000;
    engine().mask.enabled = 1;
    const Picture src = gradient(10, 4);
    std::vector<uint8_t> host = src.rgba;  // exactly w x h: an overrun is caught
    VEL_RGBA32ToClipboard(host.data(), 10, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const uint8_t a = host[(static_cast<size_t>(y) * 10 + x) * 4 + 3];
            // (200 * 128) >> 8 = 100 under the half-open column, (200 * 255) >> 8 = 199 elsewhere.
            // Stepping through the mask by the image's width of 10 instead of the canvas's 200
            // would miss column 3 from the second row on.
            EXPECT_EQ(a, x == 3 ? 100 : 199) << x << "," << y;  // scaled in place, by canvas position
        }
    const Picture c = clipboard_picture();
    ASSERT_EQ(c.w, 10);
    EXPECT_EQ(c.at(3, 2)[3], 100);
    EXPECT_EQ(c.at(4, 2)[0], 4);
}

TEST_F(ClipboardTest, ReadingTakesTheImageWithFullAlphaIntoTheImportBuffer) {
    put(gradient(40, 20));
    EXPECT_EQ(VEL_FromClipboard(), 1);
    const ImportBuffer& b = engine().io.new_rgba;
    ASSERT_FALSE(import_empty());
    EXPECT_EQ(b.width, 40);
    EXPECT_EQ(b.height, 20);
    EXPECT_EQ(b.pixels()[(5 * 40 + 9) * 4 + 0], 9);
    EXPECT_EQ(b.pixels()[(5 * 40 + 9) * 4 + 1], 5);
    // The picture was put with alpha 200; the import replaces it with 255.
    EXPECT_EQ(b.pixels()[(5 * 40 + 9) * 4 + 3], 255);
}

TEST_F(ClipboardTest, AnEmptyClipboardPastesNothingAndKeepsTheImportBuffer) {
    put(gradient(3, 2));
    // Fills the import buffer first, so that the failed read below has something to preserve.
    ASSERT_EQ(VEL_FromClipboard(), 1);
    platform::clipboard_empty();
    EXPECT_EQ(VEL_FromClipboard(), 0);
    ASSERT_FALSE(import_empty());
    EXPECT_EQ(engine().io.new_rgba.width, 3);
    // The pastes must not paste the import buffer's left-over image.
    EXPECT_EQ(VEL_FromClipboardInto(10, 10, 0), 0);
    // The two placed pastes return 0 after a successful paste as well, so only the painted box
    // shows that nothing happened.
    EXPECT_EQ(VEL_FromClipboardIntoEX(10, 10, 1.0f, 0, 0, 0), 0);
    EXPECT_EQ(VEL_FromClipboardIntoEX2(10, 10, 3, 0, 0, 0), 0);
    int32_t x0, y0, x1, y1;
    painted_box(x0, y0, x1, y1);
    EXPECT_EQ(x1, -1) << "something was pasted";
    EXPECT_FALSE(import_empty());
}

TEST_F(ClipboardTest, ThePlainPasteCentresOnThePointAndEmptiesTheImportBuffer) {
    put(gradient(40, 20));
    EXPECT_EQ(VEL_FromClipboardInto(100, 100, 1), 1);
    EXPECT_TRUE(import_empty());
    int32_t x0, y0, x1, y1;
    painted_box(x0, y0, x1, y1);
    // Half the size is taken off the point: 100 - 40 / 2 = 80 and 100 - 20 / 2 = 90. The inclusive
    // far corner is 80 + 39 = 119 and 90 + 19 = 109.
    EXPECT_EQ(x0, 80);
    EXPECT_EQ(y0, 90);
    EXPECT_EQ(x1, 119);
    EXPECT_EQ(y1, 109);
    const Picture l = layer();
    EXPECT_EQ(l.at(80 + 9, 90 + 5)[0], 9);
    EXPECT_EQ(l.at(80 + 9, 90 + 5)[3], 255);
    // A centred flag other than 1 places the corner at the point.
    put(gradient(4, 4));
    EXPECT_EQ(VEL_FromClipboardInto(0, 0, 2), 1);
    EXPECT_EQ(layer().at(0, 0)[3], 255);
}

TEST_F(ClipboardTest, PastedSizesFollowTheScaleAndSizeRules) {
    // `ex2` picks the call: `scale` is used only when it is false, `size` only when it is true.
    // The box is the expected painted extent.
    struct Case {
        const char* name;
        int32_t w, h;
        bool ex2;
        float scale;
        int32_t size, angle;
        int32_t box_w, box_h;
    };
    // `size` sets the longer side and the other follows: 200 x 100 at 50 gives 100 * 50 / 200 = 25
    // rows. The first case would come to 0.1 pixel and is raised to 1.
    const Case cases[] = {
        {"scale 0.001 never drops below one pixel", 100, 100, false, 0.001f, 0, 0, 1, 1},
        {"scale 0.5", 40, 20, false, 0.5f, 0, 0, 20, 10},
        {"size 50 on 200 x 100", 200, 100, true, 0, 50, 0, 50, 25},
        {"size equal to the longer side keeps the image", 30, 10, true, 0, 30, 0, 30, 10},
        {"a quarter turn swaps the sides", 40, 20, true, 0, 40, 90, 20, 40},
        {"a quarter turn with the scaled paste", 40, 20, false, 1.0f, 0, 90, 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to transparent, so the box measures this case's paste alone.
        VEL_Clear(0, 0, 0, 0);
        put(gradient(c.w, c.h));
        const int32_t r = c.ex2 ? VEL_FromClipboardIntoEX2(60, 50, c.size, c.angle, 0, 0)
                                : VEL_FromClipboardIntoEX(60, 50, c.scale, c.angle, 0, 0);
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(import_empty());
        int32_t x0, y0, x1, y1;
        painted_box(x0, y0, x1, y1);
        // Unlike the centred plain paste, these put the top left corner of the result at the
        // point, after scaling and rotation.
        EXPECT_EQ(x0, 60);
        EXPECT_EQ(y0, 50);
        EXPECT_EQ(x1 - x0 + 1, c.box_w);
        EXPECT_EQ(y1 - y0 + 1, c.box_h);
    }
}

TEST_F(ClipboardTest, ThePlacedPasteCutsWhatLiesOffTheCanvas) {
    put(gradient(30, 10));
    // Size 30 equals the longer side, so nothing is scaled: columns 10 to 29 land on 0 to 19, and
    // rows 0 to 9 on 5 to 14.
    VEL_FromClipboardIntoEX2(-10, 5, 30, 0, 0, 0);
    const Picture l = layer();
    int32_t x0, y0, x1, y1;
    painted_box(x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 19);
    EXPECT_EQ(y0, 5);
    EXPECT_EQ(y1, 14);
    EXPECT_EQ(l.at(0, 5)[0], 10);  // the image's column 10 lands at column 0
    EXPECT_EQ(l.at(19, 7)[0], 29);
    EXPECT_EQ(l.at(0, 7)[1], 2);
    // Wholly off the canvas: nothing, and the import buffer is emptied.
    VEL_Clear(0, 0, 0, 0);
    put(gradient(30, 10));
    // x = kW is the first column past the right edge.
    VEL_FromClipboardIntoEX2(kW, 0, 30, 0, 0, 0);
    painted_box(x0, y0, x1, y1);
    EXPECT_EQ(x1, -1);
    EXPECT_TRUE(import_empty());
}

TEST_F(ClipboardTest, AFullTurnIsNoRotationForThePlacedPaste) {
    const Picture g = gradient(30, 10);
    put(g);
    // Size 30 keeps the scale at one, so any difference in colour could only come from treating
    // 360 degrees as a real rotation.
    VEL_FromClipboardIntoEX2(20, 20, 30, 360, 0, 0);
    const Picture l = layer();
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            // Alpha 255 from the clipboard, colours exactly the image's.
            EXPECT_EQ(l.at(20 + x, 20 + y)[0], g.at(x, y)[0]);
            EXPECT_EQ(l.at(20 + x, 20 + y)[1], g.at(x, y)[1]);
        }
}

// Mostly checks that the calls return at all with extreme values; a single result is compared.
TEST_F(ClipboardTest, AbsurdHostValuesAreSafe) {
    put(gradient(4, 4));
    VEL_FromClipboardIntoEX(INT32_MAX, INT32_MIN, 1e30f, 7, 1, 1);
    put(gradient(4, 4));
    VEL_FromClipboardIntoEX2(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 1, 1);
    put(gradient(4, 4));
    EXPECT_EQ(VEL_FromClipboardInto(INT32_MIN, INT32_MAX, 1), 1);
    // Each side would be 4294967295, which does not fit in int32_t.
    VEL_ToClipboardRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // A null image, first with a plausible size and then with a negative width.
    VEL_RGBA32ToClipboard(nullptr, 10, 10);
    VEL_RGBA32ToClipboard(nullptr, -1, INT32_MAX);
}

}  // namespace
}  // namespace vel
