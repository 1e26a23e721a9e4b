/*
 * Stamps single dabs onto a small canvas through the exported calls and compares the pixels, mask,
 * blend buffer and undo rectangle with values worked out from integer formulas. The tests share
 * one engine and set it up in layers: the tip is filled with known samples, switches are set, a
 * dab is drawn, then the planes are read back. Because the tool call makes its own tip, a flat tip
 * has to be written again after it. Dabs within a test land apart, or the layer is refilled
 * between them, since coverage can be read back only from a pixel that was transparent. With size
 * 10 a dab at x covers x - 5 to x + 4.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "paint_fixture.h"
#include "reference_model.h"

namespace vel::test {
namespace {

class Dab : public PaintTest {
  protected:
    // A tip whose values tell which sample was taken: 100 + x + 16 y.
    static void coded_tip() {
        // Rows of the tip are kS apart whatever the brush size. The code is unique while x stays
        // below 16, which holds for the ten columns a dab uses here: sample (3, 2) holds 135.
        uint16_t* tip = engine().paint.brush_tip.data();
        for (int32_t y = 0; y < kS; ++y)
            for (int32_t x = 0; x < kS; ++x) tip[y * kS + x] = static_cast<uint16_t>(100 + x + 16 * y);
    }
    // On a transparent pixel in Normal mode alpha is (c * 65535) >> 16 = c - 1.
    static int32_t coverage_at(int32_t x, int32_t y) {
        // Undoes that loss of one. Coverage 1 also ends as alpha 0, so it reads back as 0 and
        // cannot be told from an untouched pixel.
        const uint16_t a = px(x, y)[3];
        return a == 0 ? 0 : a + 1;
    }
    static void fill_blend(uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        // The buffer is addressed in dab coordinates, not canvas ones: entry (5, 5) belongs to the
        // centre of a size-10 dab.
        uint16_t* p = engine().paint.blend_buffer.data();
        for (int32_t i = 0; i < kS * kS; ++i, p += 4) p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    // The default colours have a zero low byte, so they pass unchanged through the engine, which
    // clears that byte.
    static void dab(int32_t x, int32_t y, int32_t r = 0xFF00, int32_t g = 0x8000, int32_t b = 0x1000) {
        VEL_DrawDabGrit(x, y, r, g, b);
    }
};

// The dab starts at -5, so its columns 5 to 9 land on canvas columns 0 to 4. The right and bottom
// edges of the undo rectangle are exclusive, hence 5 and not 4.
TEST_F(Dab, CornerDabPaintsItsLowerRightQuarter) {
    flat_tip(65535);
    // The rectangle only grows as dabs are drawn, so it must be emptied before its edges can be
    // compared with a single dab.
    reset_undo_rect(engine());
    dab(0, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x < 5 && y < 5;
            EXPECT_EQ(px(x, y)[3], inside ? 65534 : 0) << x << "," << y;
            if (inside) {
                EXPECT_EQ(px(x, y)[0], 0xFF00);
            }
        }
    const History& h = engine().history;
    EXPECT_EQ(h.rect_left, 0);
    EXPECT_EQ(h.rect_top, 0);
    EXPECT_EQ(h.rect_right, 5);
    EXPECT_EQ(h.rect_bottom, 5);
    // This is the nearest miss: the first dab column would be kW + 5 - 5 = kW, one past the last
    // pixel.
    dab(kW + 5, kH + 5);  // off the canvas: nothing, no widening
    EXPECT_EQ(h.rect_right, 5);
    dab(kW - 1, kH - 1);
    EXPECT_EQ(h.rect_right, kW);
    EXPECT_EQ(h.rect_bottom, kH);
    EXPECT_EQ(px(kW - 1, kH - 1)[3], 65534);
}

// A clipped dab must skip entries of its sample table, not restart the table at the canvas edge.
// At k = 0 the visible column is dab column 1, which takes sample 3, so the coverage is 100 + 3 +
// 80 = 183.
TEST_F(Dab, ClippedDabsSampleTheirTableEntries) {
    coded_tip();
    VEL_SetScaleSize(5);  // samples 1, 3, 5, 7, 9 of a 10 tip
    dab(1, 30);           // x0 = -1: first visible column is dab column 1
    dab(30, 1);           // the same at the top
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(coverage_at(k, 30), 100 + (1 + 2 * (k + 1)) + 16 * 5) << k;  // row j = 2 samples 5
        EXPECT_EQ(coverage_at(30, k), 100 + 5 + 16 * (1 + 2 * (k + 1))) << k;
    }
    EXPECT_EQ(coverage_at(4, 30), 0);
}

TEST_F(Dab, RotatedSamplesFallBackOutsideTheTip) {
    coded_tip();
    for (const int32_t degrees : {45, 90, 200}) {
        // Each angle paints the same place, and the coverage can be recovered only over
        // transparent pixels.
        fill_layer(2, 0, 0, 0, 0);
        VEL_SetRotateBrushMode(1, degrees);
        dab(20, 20);  // x0 = y0 = 15
        // Sine and cosine are taken from the brush after the dab, so the expected positions use
        // the same float values as the engine.
        const float s = brush().rotation_sin, c = brush().rotation_cos;
        int32_t fallbacks = 0;
        for (int32_t j = 0; j < 10; ++j)
            for (int32_t i = 0; i < 10; ++i) {
                // Offsets are taken from the tip centre, and the casts round toward zero before
                // the centre is added back. At 45 degrees the corner (0, 0) moves about 7.07 along
                // one axis, giving 5 - 7 = -2, which is outside the tip, so the unrotated sample
                // (0, 0) is used.
                const int32_t du = i - 5, dv = j - 5;
                int32_t sx =
                    static_cast<int32_t>(du * static_cast<double>(c) - dv * static_cast<double>(s)) + 5;
                int32_t sy =
                    static_cast<int32_t>(du * static_cast<double>(s) + dv * static_cast<double>(c)) + 5;
                if (sx < 0 || sx >= 10 || sy < 0 || sy >= 10) sx = i, sy = j, ++fallbacks;
                ASSERT_EQ(coverage_at(15 + i, 15 + j), 100 + sx + 16 * sy)
                    << degrees << ": " << i << "," << j;
            }
        if (degrees == 45) {
            EXPECT_GT(fallbacks, 0);
        }
    }
}

TEST_F(Dab, CoverageRules) {
    flat_tip(40000);
    VEL_SetAlpha(50);
    dab(10, 10);
    EXPECT_EQ(coverage_at(10, 10), 20000);  // (c * 64) >> 7
    VEL_SetAlpha(150);                      // 100 or more: unscaled
    dab(30, 10);
    EXPECT_EQ(coverage_at(30, 10), 40000);

    VEL_SetAlpha(100);
    flat_tip(0);
    // A single sample of value 1 at the dab centre shows that solid mode lifts any non-zero
    // coverage to full and leaves zero at zero.
    engine().paint.brush_tip[5 * kS + 5] = 1;
    VEL_SetSolidBrushMode(1);
    dab(50, 10);
    EXPECT_EQ(px(50, 10)[3], 65534);  // the one touched sample is fully covered
    EXPECT_EQ(px(49, 10)[3], 0);
    VEL_SetSolidBrushMode(0);

    // Mask and texture factors.
    flat_tip(65535);
    // Mask and texture are indexed by canvas position, not by dab position. The mask is a 16-bit
    // weight, the texture an 8-bit one; 32768 and 128 both bring full coverage to 32767. A texture
    // value of 255 leaves coverage alone, as pixel 12 shows: multiplying and shifting would give
    // 65279.
    engine().mask.values[static_cast<size_t>(30) * kW + 10] = 32768;
    engine().paint.texture_map.allocate(static_cast<size_t>(kW) * kH);
    std::memset(engine().paint.texture_map.data(), 255, static_cast<size_t>(kW) * kH);
    engine().paint.texture_map[static_cast<size_t>(30) * kW + 11] = 128;
    dab(10, 30);
    EXPECT_EQ(coverage_at(10, 30), (32768u * 65535) >> 16);
    EXPECT_EQ(coverage_at(11, 30), (128u * 65535) >> 8);
    EXPECT_EQ(coverage_at(12, 30), 65535);
    VEL_EnableMask(0);
    // The earlier dab left alpha here, so the layer is cleared before coverage is read again with
    // the mask off.
    fill_layer(2, 0, 0, 0, 0);
    dab(10, 30);
    EXPECT_EQ(coverage_at(10, 30), 65535);
    VEL_EnableMask(1);
}

TEST_F(Dab, GritThresholdAndPatternSwitch) {
    flat_tip(65535);
    VEL_SetTool(1.0f, 2, 200, 256, 0, 0, 4, 0, 0, 0, 0, 0, 0, "", "", 0);
    flat_tip(65535);
    // A pixel passes when its grit byte is at most density - 1, and no byte is at most -1.
    VEL_SetDensity(0);  // threshold -1: nothing
    // A spent counter forces the pattern switch inside the next dab, even though that dab paints
    // nothing.
    brush().drawing_length = 0;
    dab(20, 20);
    for (int32_t y = 15; y < 25; ++y)
        for (int32_t x = 15; x < 25; ++x) ASSERT_EQ(px(x, y)[3], 0);
    // The counter ran out: a new pattern was picked with an offset, the counter reloaded.
    EXPECT_EQ(brush().drawing_length, 4);
    // Row and column offsets each run from 0 to 24. The offset stays valid for the second dab
    // because the counter is now 4 and drawing alone does not lower it.
    const std::size_t offset = brush().grit_offset;
    EXPECT_LE(offset, static_cast<std::size_t>(24 * kS + 24));

    VEL_SetDensity(128);
    dab(20, 20);
    const uint8_t* grit = engine().paint.dab_buffers[brush().grit_buffer].data() + offset;
    int32_t painted = 0;
    for (int32_t j = 0; j < 10; ++j)
        for (int32_t i = 0; i < 10; ++i) {
            const bool pass = grit[j * kS + i] <= 127;
            ASSERT_EQ(px(15 + i, 15 + j)[3] != 0, pass) << i << "," << j;
            painted += pass;
        }
    // Both bounds keep the loop from passing on a pattern that lets through everything or nothing.
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, 100);
}

TEST_F(Dab, WriteRules) {
    flat_tip(65535);
    // Colour lock: only alpha changes.
    fill_layer(2, 1000, 2000, 3000, 30000);
    VEL_SetColorLocked(1);
    dab(10, 10);
    EXPECT_EQ(px(10, 10)[0], 1000);
    EXPECT_GT(px(10, 10)[3], 30000);
    VEL_SetColorLocked(0);

    // Alpha level replaces the computed alpha.
    VEL_SetAlphaLevel(32768);
    dab(30, 10);
    // Over a pixel with alpha the colour goes through the shift and comes out as 65279, whereas a
    // transparent pixel takes 0xFF00 unchanged.
    EXPECT_EQ(px(30, 10)[3], 32768);
    EXPECT_EQ(px(30, 10)[0], (65535u * 0xFF00) >> 16);  // full a over any destination
    VEL_SetAlphaLevel(0);

    // Alpha lock on a layer without a paint layer.
    VEL_SetAlphaLocked(1);
    dab(50, 10);
    EXPECT_EQ(px(50, 10)[3], 30000);
    VEL_SetAlphaLocked(0);

    // Blob lock writes alpha only where both are above 0x1FFF.
    fill_layer(2, 0, 0, 0, 0x1000);
    // The dab's alpha is high enough but the pixel's 0x1000 is not, so alpha stays while colour is
    // still written.
    VEL_SetBlobLocked(1);
    dab(10, 30);
    EXPECT_EQ(px(10, 30)[3], 0x1000);
    EXPECT_EQ(px(10, 30)[0], (65535u * 0xFF00) >> 16);

    // Erasing with blob lock keeps at least 0x23FF and leaves faint pixels alone.
    fill_layer(2, 500, 500, 500, 0x8000);
    // One pixel is made faint beside a neighbour at 0x8000. Full erasing would bring the neighbour
    // to 0, and the blob lock raises that to 0x23FF.
    px(30, 30)[3] = 0x1000;
    VEL_SetEraseModeOn();
    dab(30, 30);
    EXPECT_EQ(px(30, 30)[3], 0x1000);
    EXPECT_EQ(px(31, 30)[3], 0x23FF);
    EXPECT_EQ(px(31, 30)[0], 500);  // erasing never writes colour
    EXPECT_EQ(brush().erase, 0);    // one-shot
    VEL_SetBlobLocked(0);
    // Erase mode lasts for one dab, so it is switched on again. Without the blob lock there is no
    // floor: half coverage leaves 32767 * 32768 >> 16 = 16383.
    VEL_SetEraseModeOn();
    flat_tip(32768);
    dab(50, 30);
    EXPECT_EQ(px(50, 30)[3], ((65535u - 32768) * 0x8000) >> 16);

    EXPECT_EQ(brush().color[0], 0xFF00);
    // The brush keeps the last colour with its low byte cleared, so a channel of 0xFF becomes 0.
    dab(5, 5, 0x12FF, 0x34FF, 0xFF);
    EXPECT_EQ(brush().color[0], 0x1200);
    EXPECT_EQ(brush().color[1], 0x3400);
    EXPECT_EQ(brush().color[2], 0);
}

TEST_F(Dab, NormalAndMultiplyOverPartlyCoveredPixels) {
    // The source is opaque, so a = (c * 65535) / 65535 = c.
    const struct {
        uint32_t c, s, d, dA;
    } cases[] = {{65535, 0xFF00, 30000, 65535}, {40000, 0x8000, 60000, 20000}, {1, 0xFF00, 65535, 1},
                 {65534, 0, 65535, 65534},      {12345, 0x1200, 777, 50000},   {65535, 0xFF00, 65535, 65535}};
    // Mode 5 is expected to follow the same formula as 33.
    for (const int32_t mode : {32, 33, 5}) {
        VEL_SetMixMode(mode, 255);
        for (const auto& k : cases) {
            flat_tip(static_cast<uint16_t>(k.c));
            fill_layer(2, static_cast<uint16_t>(k.d), static_cast<uint16_t>(k.d), static_cast<uint16_t>(k.d),
                       static_cast<uint16_t>(k.dA));
            dab(20, 20, static_cast<int32_t>(k.s), static_cast<int32_t>(k.s), static_cast<int32_t>(k.s));
            const uint64_t a = k.c, dA = k.dA, d = k.d, s = k.s;
            // For c = 40000 over alpha 20000 this is 27792 + 20000 = 47792. It is at least 1 in
            // every case, so dividing by it is valid.
            const uint64_t oA = ((65535 - dA) * a) / 65535 + dA;
            uint64_t o;
            if (mode == 32) {
                // Colours are weighted by alpha, added, then divided by the resulting alpha. In
                // the second case that is (7134 + 20000) * 65535 / 47792 = 37207. Each quotient is
                // cut off separately, and merging the divisions would change the last bits.
                o = (((d * dA) >> 16) * (65535 - a) / 65535 + ((a * s) >> 16)) * 65535 / oA;
            } else {
                const uint64_t pd = (d * dA) >> 16, ps = (a * s) >> 16;
                o = ((65535 - a) * pd / 65535 + (65535 - dA) * ps / 65535 + pd * ps / 65535) * 65535 / oA;
            }
            EXPECT_EQ(px(20, 20)[0], o) << mode << ": " << k.c << " " << k.d << " " << k.dA;
            EXPECT_EQ(px(20, 20)[3], oA) << mode << ": " << k.c << " " << k.d << " " << k.dA;
        }
    }
}

TEST_F(Dab, BackgroundWithoutPaintLayerKeepsAlphaUnlessErasing) {
    flat_tip(65535);
    VEL_CreateLayer(1, kW, kH);
    fill_layer(1, 100, 100, 100, 1000);
    VEL_SetLayer(1);
    dab(10, 10);
    EXPECT_EQ(px(10, 10, 1)[3], 1000);
    EXPECT_NE(px(10, 10, 1)[0], 100);
    VEL_SetEraseModeOn();
    dab(30, 10);
    EXPECT_EQ(px(30, 10, 1)[3], 0);
}

TEST_F(Dab, PaintLayerTakesTheDabAndWidensItsRectangle) {
    LayerSlot& pl = engine().paint.paint_layer;
    ASSERT_TRUE(pl.pixels.allocate(static_cast<size_t>(kW) * kH * 4));
    std::memset(pl.pixels.data(), 0, pl.pixels.bytes());
    // An inverted rectangle is the empty one: the first dab's minimum and maximum replace all four
    // edges, giving exactly 15 to 25.
    pl.left = kW - 1, pl.top = kH - 1, pl.right = 0, pl.bottom = 0;
    flat_tip(65535);
    VEL_CreateLayer(1, kW, kH);
    VEL_SetLayer(1);  // the background: with a paint layer alpha is written
    dab(20, 20);
    EXPECT_EQ(pl.left, 15);
    EXPECT_EQ(pl.top, 15);
    EXPECT_EQ(pl.right, 25);
    EXPECT_EQ(pl.bottom, 25);
    EXPECT_EQ(pl.pixels[(static_cast<size_t>(20) * kW + 20) * 4 + 3], 65534);
    EXPECT_EQ(px(20, 20, 1)[0], 0xFFFF);  // the layer itself is untouched
    pl.pixels.release();
}

TEST_F(Dab, BlendingPicksUpAndRemixes) {
    flat_tip(65535);
    fill_layer(2, 65535, 65535, 65535, 65535);
    fill_blend(65535, 65535, 65535, 65535);
    // Blend strength is 128, primary strength 0 and remix on. The black dab colour therefore has
    // no weight, and only the white picked up from the buffer reaches the layer, as 65534 after
    // the shifts.
    VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 128, 0, 1, 0, 0, 0, "", "", 0);
    flat_tip(65535);
    dab(20, 20, 0, 0, 0);
    EXPECT_EQ(engine().paint.blend_buffer[(5 * kS + 5) * 4], 65535);  // + 1 capped, never 0
    EXPECT_EQ(px(20, 20)[0], (((1u * 65535) >> 8) + ((65535u * 65535) >> 8)) >> 8);

    // The picked-up colour, mixed with the primary colour by the primary strength.
    fill_layer(2, 0, 0, 0, 0);
    fill_blend(40000, 20000, 0, 65535);
    VEL_SetBlendRemix(0);
    VEL_SetBlendPrimaryColorStrength(64);
    dab(20, 20, 0xFF00, 0, 0);
    // A primary strength of 64 leaves 192 for the picked-up colour: (7680000 + 4177920) >> 8 =
    // 46320. The layer was cleared, so the mix is stored as it is.
    EXPECT_EQ(px(20, 20)[0], (192u * 40000 + 64u * 0xFF00) >> 8);
    EXPECT_EQ(px(20, 20)[1], (192u * 20000) >> 8);
    // Temp-disable paints the plain colour for one dab.
    VEL_TempDisableBlend();
    dab(40, 20, 0xFF00, 0, 0);
    EXPECT_EQ(px(40, 20)[1], 0);
    EXPECT_EQ(brush().temp_disable, 0);

    // Image brush mode: the picked-up alpha scales the coverage.
    VEL_SetBlendPrimaryColorStrength(0);
    engine().paint.brush.primary_strength = 0;
    fill_blend(40000, 20000, 0, 16384);
    VEL_SetImageBrushMode(1);
    dab(20, 35);
    // The picked-up alpha 16384 cuts coverage to 16383, and painting on a transparent pixel takes
    // off one more, leaving 16382.
    EXPECT_EQ(px(20, 35)[3], (((65535u * 16384) >> 16) * 65535) >> 16);
    VEL_SetImageBrushMode(0);
}

TEST_F(Dab, MaskMakerPaintsOpenness) {
    flat_tip(40000);
    VEL_SetMaskMakerOn();
    VEL_TempDisableBlend();
    dab(20, 20, 0xFF00, 0xFF00, 0xFF00);  // white: v0 = 65280 - 65280 = 0
    const uint16_t* mask = engine().mask.values.data();
    // The mask starts open at 65535, and painting 0 at coverage 40000 keeps the remaining 25536
    // parts of it, which gives 25535.
    const uint32_t want = (((65536u - 40000) * 65535) >> 8) >> 8;
    EXPECT_EQ(mask[static_cast<size_t>(20) * kW + 20], want);
    EXPECT_EQ(px(20, 20)[3], 0);  // the image is untouched
    EXPECT_EQ(brush().mask_maker, 1);
    EXPECT_EQ(brush().temp_disable, 0);
    VEL_SetColorVary(0);
    dab(40, 20, 0, 0, 0);  // black: fully open
    EXPECT_EQ(mask[static_cast<size_t>(20) * kW + 40], (((1u * 65535) >> 8) + ((65535u * 65535) >> 8)) >> 8);
    VEL_SetEraseModeOn();
    dab(20, 20, 0xFF00, 0xFF00, 0xFF00);  // erasing opens
    EXPECT_GT(mask[static_cast<size_t>(20) * kW + 20], want);
    EXPECT_EQ(brush().erase, 1);  // only the image renderer clears it
}

TEST_F(Dab, PixelLuminanceVariationRestartsFromTheDabColour) {
    PaintState& p = engine().paint;
    // With the tables released, the setters below build them again after seeding, which makes
    // their contents predictable.
    p.pix_color_vary.data.release();
    p.pix_lum_vary.data.release();
    VEL_SetRandomSeed(77);
    VEL_SetPixColorVary(40);
    VEL_SetPixLumVary(60);
    // At size 1 the dab is a single pixel, so it uses just the first entry after each table's
    // start.
    VEL_SetSize(1);
    flat_tip(65535);
    // Both tables come from a fresh seeding; then the dab draws one start per table for its row.
    RefRng r{77};
    std::vector<uint8_t> ctab(3 * kS), ltab(3 * kS);
    for (auto& b : ctab) b = static_cast<uint8_t>(r.next() % 1000);
    // Each table is built from the seed anew, so the state goes back before the second. The two
    // starts are then drawn from where the second table left off, colour before luminance.
    r.state = 77;
    for (auto& b : ltab) b = static_cast<uint8_t>(r.next() % 256);
    const uint8_t cb = ctab[static_cast<size_t>(r.next() % kS)];
    const uint8_t lb = ltab[static_cast<size_t>(r.next() % kS)];
    dab(10, 10, 0x8000, 0x2000, 0xF000);

    // The factor runs from 98/256 to 157/256. Above one half it moves the channel toward 65535,
    // below it toward 0; a remainder of 30 gives exactly 0.5 and leaves the colour unchanged.
    const double f = (128 - (60 >> 1) + (lb % 60)) * 0.00390625;
    const uint32_t c0[3] = {0x8000, 0x2000, 0xF000};
    for (int ch = 0; ch < 3; ++ch) {
        const double v =
            f > 0.5 ? c0[ch] + (65535 - c0[ch]) * ((f - 0.5) * 2) : c0[ch] - c0[ch] * ((0.5 - f) * 2);
        EXPECT_EQ(px(10, 10)[ch], static_cast<uint32_t>(v)) << ch;
    }
    // Colour variation survives only in the alpha. A remainder of 30 gives 65535 - 20 * 128 =
    // 62975, while remainders up to 20 are clamped to full.
    const int64_t alpha = std::clamp<int64_t>(65535 + (40 - 2 * (cb % 40)) * 128, 0, 65535);
    EXPECT_EQ(px(10, 10)[3], (65535u * static_cast<uint32_t>(alpha)) >> 16);
    p.pix_color_vary.data.release();
    p.pix_lum_vary.data.release();
}

TEST_F(Dab, NoDestinationOrBadSizesDrawNothing) {
    flat_tip(65535);
    engine().layers.current = nullptr;
    dab(10, 10);  // no plane: only the rectangle
    // Selecting the layer again restores a destination, so the two dabs that follow are stopped by
    // their size and not by the missing plane.
    VEL_SetLayer(2);
    VEL_SetSize(0);
    dab(10, 10);
    VEL_SetSize(kS + 5);  // larger than the buffers: refused
    dab(10, 10);
    EXPECT_EQ(px(10, 10)[3], 0);
    VEL_DeleteImage();
    VEL_SetSize(10);
    dab(10, 10);  // no document
    VEL_DrawDabGritMask(10, 10);
    VEL_CreateImage(nullptr, kW, kH, kS, 0);
}

}  // namespace
}  // namespace vel::test
