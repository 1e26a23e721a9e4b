// Text on the source buffer and the font chooser through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/engine.h"
#include "filters/text.h"
#include "support/document.h"
#include "velcore.h"

namespace vel {
namespace {

// Checks that text drawn through the source buffer reaches the current layer, and that font
// selection works without a dialog. SetUp makes slot 2 current with an opaque grey area and, from
// column 56, transparent pixels that still carry full red, which exposes colour bleeding. Tests
// allocate the source buffer after the layer is filled, since allocation copies the layer, and
// then compare the layer before and after drawing.
class TextTest : public test::DocumentTest {
  protected:
    void SetUp() override {
        test::DocumentTest::SetUp();
        ASSERT_NE(VEL_CreateLayer(2, kW, kH), 0);
        VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
        VEL_SetLayer(2);
        // Opaque dark grey, except a transparent red column block on the right.
        std::vector<uint16_t> plane(static_cast<size_t>(kW) * kH * 4);
        // p counts pixels, so p % kW is the column. All values have a zero low byte and survive a
        // trip through 8 bits unchanged, which lets tests compare whole planes exactly.
        for (size_t p = 0; p < plane.size() / 4; ++p) {
            const bool clear = p % kW >= 56;
            plane[p * 4 + 0] = clear ? 0xFF00 : 0x2000;
            plane[p * 4 + 1] = plane[p * 4 + 2] = 0x2000;
            plane[p * 4 + 3] = clear ? 0 : 0xFF00;
        }
        VEL_SetLayerData(plane.data(), 2);
    }
    void TearDown() override {
        VEL_IPLFreeSrcBuffer32();
        test::DocumentTest::TearDown();
    }
    // Counts pixels in columns x0 up to but not including x1 whose green changed. Green starts as
    // 0x2000 in both areas, so white text shows up in either.
    static int32_t ink(const std::vector<uint16_t>& before, const std::vector<uint16_t>& after, int32_t x0,
                       int32_t x1) {
        int32_t n = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                n += before[i + 1] != after[i + 1];
            }
        return n;
    }
};

TEST_F(TextTest, NeedsTheSourceBufferAndAnEmptyTextChangesNothing) {
    const auto before = layer_pixels(2);
    EXPECT_EQ(VEL_IPLText(255, 255, 255, 2, 2, 0, 0, 0, 0, "Hi", 0), 0);
    VEL_IPLAllocSrcBuffer32();
    // Empty and null texts count as success, unlike the missing buffer above, but must leave the
    // layer as it was.
    EXPECT_NE(VEL_IPLText(255, 255, 255, 2, 2, 0, 0, 0, 0, "", 1), 0);
    EXPECT_NE(VEL_IPLText(255, 255, 255, 2, 2, 0, 0, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(layer_pixels(2), before);
    EXPECT_NE(VEL_IPLText(255, 255, 255, 2, 2, 0, 0, 0, 0, "Hi", 0), 0);
    EXPECT_GT(ink(before, layer_pixels(2), 0, kW), 20);
    EXPECT_TRUE(engine().ipl.IPLSrcBuffer32) << "text keeps the source buffer";
}

TEST_F(TextTest, TheMaskedStoreLimitsTheText) {
    // The rectangle's corners are inclusive: 0 to 15 closes 16 columns, so 16 is the first open
    // one.
    VEL_IPLMaskRectangle(0, 0, 15, kH - 1, 100);  // closes the left 16 columns
    VEL_EnableMask(1);
    VEL_IPLAllocSrcBuffer32();
    const auto before = layer_pixels(2);
    // The text starts at column 0 to cross the mask's border; otherwise the zero count on the
    // closed side would prove nothing.
    VEL_IPLText(255, 255, 255, 0, 4, 0, 0, 0, 0, "MMMMMM", 0);
    const auto after = layer_pixels(2);
    EXPECT_EQ(ink(before, after, 0, 16), 0);
    EXPECT_GT(ink(before, after, 16, kW), 20);
}

TEST_F(TextTest, PremultipliedTextKeepsItsColourOverTransparentPixels) {
    VEL_IPLAllocSrcBuffer32();
    // Straight: the transparent pixels' red bleeds into the edges.
    VEL_IPLText(0, 0, 255, 56, 4, 0, 0, 0, 0, "o", 0);
    const auto straight = layer_pixels(2);
    // Rebuilds the layer so that both renderings start from the same pixels. The allocation that
    // follows must come after it, to load the fresh layer rather than the first text.
    SetUp();
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLText(0, 0, 255, 56, 4, 0, 0, 0, 0, "o", 1);
    const auto premultiplied = layer_pixels(2);
    int32_t red_edges = 0, covered = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 56; x < kW; ++x) {
            const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
            // Pixels the text did not reach keep alpha 0 and their hidden red, so they are left
            // out.
            if (premultiplied[i + 3] == 0) continue;
            ++covered;
            EXPECT_LE(premultiplied[i] >> 8, 1) << "no red under premultiplied text";
            red_edges += (straight[i] >> 8) > 16;
        }
    // Guards against an empty loop: without covered pixels the red check would pass untested.
    EXPECT_GT(covered, 10);
    EXPECT_GT(red_edges, 0);
}

TEST_F(TextTest, ChoosingAFontWithoutADialogGivesTheDefaultFace) {
    // Starting from an empty message shows that the missing dialog is not recorded as an error.
    VEL_SetLastError("");
    EXPECT_NE(VEL_ChooseFont(), 0);
    EXPECT_STREQ(engine().text.font.face_name, "DejaVu Sans");
    EXPECT_EQ(engine().text.font.height, -16);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST(FontErrors, EveryDialogCodeHasItsMessage) {
    struct Case {
        uint32_t code;
        const char* message;
    };
    // Codes 1 and 3 are real common dialog errors (CDERR_STRUCTSIZE and CDERR_NOTEMPLATE), but
    // here they share the generic text.
    for (const Case c :
         {Case{2, "Font Err: CDERR_INITIALIZATION"}, Case{5, "Font Err: CDERR_LOADSTRFAILURE"},
          Case{6, "Font Err: CDERR_FINDRESFAILURE"}, Case{7, "Font Err: CDERR_LOADRESFAILURE"},
          Case{8, "Font Err: CDERR_LOCKRESFAILURE"}, Case{9, "Font Err: CDERR_MEMALLOCFAILURE"},
          Case{10, "Font Err: CDERR_MEMLOCKFAILURE"}, Case{0x2001, "Font Err: CFERR_NOFONTS"},
          Case{0x2002, "Font Err: CFERR_MAXLESSTHANMIN"}, Case{0xFFFF, "Font Err: CDERR_DIALOGFAILURE"},
          Case{1, "Font Err: Other Error"}, Case{3, "Font Err: Other Error"}})
        EXPECT_STREQ(font_error_message(c.code), c.message) << c.code;
}

}  // namespace
}  // namespace vel
