// A whole stroke through the exported interface: blend buffer pick-up, dabs
// with blending and remix into the paint layer, the commit in Multiply at
// 50 %, and the undo step; checked against a plain model of the same rules.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include "core/engine.h"
#include "velcore.h"

namespace vel {
namespace {

constexpr int32_t kW = 100;
constexpr int32_t kH = 80;
// Tip and blend buffer rows are kS entries apart although a dab uses only the first kN of each, so
// indexing is always j * kS + i.
constexpr int32_t kS = 32;
constexpr int32_t kN = 10;  // brush size and sample count
// Weights out of 256: remix keeps 160 parts brush to 96 parts canvas, and each dab mixes 48 parts
// primary colour into 208 parts blend buffer.
constexpr int32_t kBlend = 160, kPrimary = 48, kAmount = 64;
constexpr uint32_t kFnvBasis = 2166136261u;

// FNV-1a over the low byte and then the high byte of each value, so a mismatch shows as one short
// number.
uint32_t checksum(const std::vector<uint16_t>& v) {
    uint32_t h = kFnvBasis;
    for (uint16_t x : v) {
        h = (h ^ (x & 0xFF)) * 16777619u;
        h = (h ^ (x >> 8)) * 16777619u;
    }
    return h;
}

// The model: canvas planes as plain vectors and each rule written out.
struct Model {
    std::vector<uint16_t> layer, paint, blend, tip;
    std::vector<uint8_t> texture;  // empty: none
    uint16_t primary[4] = {};
    // Starts inside out, so the first dab's min and max set real bounds.
    int32_t left = kW, top = kH, right = 0, bottom = 0;

    // Fills the blend buffer with the layer under the brush mixed with the primary colour. Nothing
    // is clipped here, so the square around (x, y) must lie wholly on the canvas.
    void load_blend(int32_t x, int32_t y, uint32_t amount) {
        const int32_t x0 = x - kN / 2, y0 = y - kN / 2;
        const uint32_t k = 256 - amount;
        for (int32_t by = 0; by < kN; ++by)
            for (int32_t bx = 0; bx < kN; ++bx) {
                uint16_t* b = &blend[(by * kS + bx) * 4];
                const uint16_t* s = &layer[((y0 + by) * kW + x0 + bx) * 4];  // stroke stays inside the canvas
                if (s[3] == 0) {
                    // A transparent pixel has no colour worth picking up, so the primary colour is
                    // used alone and only alpha carries the amount: 64 gives 16384.
                    b[0] = primary[0], b[1] = primary[1], b[2] = primary[2];
                    b[3] = static_cast<uint16_t>((amount & 0xFF) * 256);
                    continue;
                }
                // Colour gets 1 added after the shift and is capped at 0xFF00, while alpha gets
                // neither. At (25, 9) green is (8973 * 192 + 64 * 16384) >> 8 = 10825, stored as
                // 10826, and alpha 30000 becomes 38883.
                for (int c = 0; c < 3; ++c)
                    b[c] =
                        static_cast<uint16_t>(std::min(((s[c] * k + amount * primary[c]) >> 8) + 1, 0xFF00u));
                b[3] = static_cast<uint16_t>((s[3] * k + amount * primary[3]) >> 8);
            }
    }

    void dab(int32_t x, int32_t y, uint32_t r, uint32_t g, uint32_t b) {
        // Only high bytes of a dab's colour count: 0xC0FF becomes 0xC000. The alpha is always
        // full.
        const uint32_t c0[4] = {r & 0xFF00, g & 0xFF00, b & 0xFF00, 0xFFFF};
        for (int i = 0; i < 4; ++i) primary[i] = static_cast<uint16_t>(c0[i]);
        const int32_t x0 = x - kN / 2, y0 = y - kN / 2;
        // Bounds are clipped to the canvas, with right and bottom exclusive. They cover the whole
        // brush square, holes in the tip included.
        left = std::min(left, std::max(x0, 0));
        top = std::min(top, std::max(y0, 0));
        right = std::max(right, std::min(x0 + kN, kW));
        bottom = std::max(bottom, std::min(y0 + kN, kH));
        for (int32_t j = 0; j < kN; ++j)
            for (int32_t i = 0; i < kN; ++i) {
                const int32_t cx = x0 + i, cy = y0 + j;
                if (cx < 0 || cy < 0 || cx >= kW || cy >= kH) continue;
                uint32_t c = tip[j * kS + i];
                // A texture value of 255 leaves coverage as it is, and anything lower scales it:
                // 24 turns 65535 into 6143.
                if (!texture.empty() && texture[cy * kW + cx] < 255) c = (texture[cy * kW + cx] * c) >> 8;
                // Without coverage the pixel is skipped entirely, so its blend buffer entry is not
                // remixed either.
                if (c == 0) continue;
                uint16_t* bl = &blend[(j * kS + i) * 4];
                uint32_t s[4];
                for (int k = 0; k < 4; ++k) s[k] = ((256 - kPrimary) * bl[k] + kPrimary * c0[k]) >> 8;
                uint16_t* d = &paint[(cy * kW + cx) * 4];
                const uint32_t dA = d[3];
                uint32_t o[3], oA, dd[3] = {d[0], d[1], d[2]};
                // On empty paint the brush colour is taken unweakened and coverage goes into alpha
                // alone. Mixing with the stored zeros would darken the edges.
                if (dA == 0) {
                    oA = (c * s[3]) >> 16;
                    for (int k = 0; k < 3; ++k) o[k] = s[k], dd[k] = 0;
                } else {
                    const uint32_t kk = 65536 - c;
                    // Each product drops its low 8 bits before the sum, which can end one lower
                    // than a single shift by 16. The order of shifts must stay for an exact match.
                    oA = (((kk * dA) >> 8) + ((c * s[3]) >> 8)) >> 8;
                    for (int k = 0; k < 3; ++k)
                        o[k] = s[3] == 0 ? dd[k] : (((kk * dd[k]) >> 8) + ((c * s[k]) >> 8)) >> 8;
                }
                // Remix: the mixed colour goes back into the brush.
                const uint32_t binv = 256 - kBlend;
                // All three cases read dd and dA, the paint as it was before this dab, not the
                // result in o. A transparent brush takes over the canvas colour, with alpha scaled
                // by 96 / 256.
                if (s[3] == 0) {
                    for (int k = 0; k < 3; ++k) bl[k] = static_cast<uint16_t>(dd[k]);
                    bl[3] = static_cast<uint16_t>((binv * dA) >> 8);
                } else if (dA == 0) {
                    // Over empty paint the brush keeps its colour but loses alpha: 65535 falls to
                    // 40959.
                    for (int k = 0; k < 3; ++k) bl[k] = static_cast<uint16_t>(s[k]);
                    bl[3] = static_cast<uint16_t>((kBlend * s[3]) >> 8);
                } else {
                    for (int k = 0; k < 3; ++k)
                        bl[k] = static_cast<uint16_t>(
                            std::min(((binv * dd[k] + kBlend * s[k]) >> 8) + 1, 65535u));
                    bl[3] = static_cast<uint16_t>((binv * dA + kBlend * s[3]) >> 8);
                }
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint16_t>(o[k]);
                d[3] = static_cast<uint16_t>(oA);
            }
    }

    // Multiply at opacity 128 over the layer, in single precision.
    void commit() {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                const uint16_t* s = &paint[(y * kW + x) * 4];
                uint16_t* d = &layer[(y * kW + x) * 4];
                if (s[3] == 0) continue;
                // Opacity is applied to alpha in whole numbers before any float work, so 65535
                // becomes 32767.
                const uint32_t u = (uint32_t{s[3]} * 128) >> 8;
                // Nothing lies below to multiply with, so the stroke colour is copied unchanged.
                if (d[3] == 0) {
                    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = static_cast<uint16_t>(u);
                    continue;
                }
                const float Sa = static_cast<float>(u) / 65535.0f;
                const float Da = static_cast<float>(d[3]) / 65535.0f;
                float Ao = Sa * (1.0f - Da) + Da;
                Ao = std::clamp(Ao, 0.0f, 1.0f);
                for (int k = 0; k < 3; ++k) {
                    // Colours count 65280 (0xFF00) as full while alpha uses 65535. Both colours
                    // are weighted by their alpha here, and the division by Ao below undoes that.
                    // Ao cannot be 0, because d[3] is not 0 at this point.
                    const float Sc = static_cast<float>(s[k]) * Sa / 65280.0f;
                    const float Dc = static_cast<float>(d[k]) * Da / 65280.0f;
                    const float X = Sc * Dc + Sc * (1.0f - Da) + Dc * (1.0f - Sa);
                    d[k] = static_cast<uint16_t>(std::clamp(X / Ao, 0.0f, 1.0f) * 65280.0f);
                }
                d[3] = static_cast<uint16_t>(Ao * 65535.0f);
            }
        // Only the pixels are cleared. The rectangle stays, because the undo check compares the
        // record with it after the commit.
        std::fill(paint.begin(), paint.end(), 0);
    }
};

class Stroke : public ::testing::Test {
  protected:
    void SetUp() override {
        VEL_CreateImage(nullptr, kW, kH, kS, 0);
        VEL_SetUndoMB(64);
        VEL_SetUndoLevels(20);
        for (int32_t slot : {1, 3}) VEL_CreateLayer(slot, kW, kH);
        VEL_SetLayerOptions(3, 1, 0, 100, "Normal");
        // A picture to pick colour up from: stripes of colour, a transparent band.
        uint16_t* px = engine().layers.slots[3].pixels.data();
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x, px += 4) {
                px[0] = static_cast<uint16_t>((x * 2311) & 0xFFFF);
                px[1] = static_cast<uint16_t>((y * 997) & 0xFFFF);
                px[2] = static_cast<uint16_t>(((x + y) * 503) & 0xFFFF);
                // Rows 20 to 23 are transparent and the later dabs cross them, so the commit meets
                // both empty and painted layer pixels.
                px[3] = (y >= 20 && y < 24) ? 0 : static_cast<uint16_t>(20000 + x * 400);
            }
        VEL_SetLayer(3);
        VEL_SetSize(kN);
        VEL_SetAlpha(100);
        VEL_SetMixMode(32, 0);
        VEL_SetBlendStrength(kBlend);
        VEL_SetBlendPrimaryColorStrength(kPrimary);
        VEL_SetBlendRemix(1);
        // A tip with soft, uneven coverage and some holes.
        model.tip.assign(static_cast<size_t>(kS) * kS, 0);
        // Within the 10 by 10 square in use, coverage runs from 63835 at (0, 1) down to 23235 at
        // (9, 9), with 0 on every fifth diagonal.
        for (int32_t j = 0; j < kS; ++j)
            for (int32_t i = 0; i < kS; ++i)
                model.tip[j * kS + i] =
                    static_cast<uint16_t>(((i + j) % 5 == 0) ? 0 : 65535 - (i * 3000 + j * 1700));
        // Engine and model must hold the same tip, so the model's is copied straight into the
        // engine's buffer.
        std::copy(model.tip.begin(), model.tip.end(), engine().paint.brush_tip.data());
        model.layer = layer();
        model.paint.assign(model.layer.size(), 0);
        model.blend.assign(static_cast<size_t>(kS) * kS * 4, 0);
    }
    void TearDown() override {
        engine().paint.brush = BrushSettings{};
        VEL_DeleteImage();
    }
    static std::vector<uint16_t> layer(int32_t slot = 3) {
        std::vector<uint16_t> v(static_cast<size_t>(kW) * kH * 4);
        VEL_GetLayerData(v.data(), slot);
        return v;
    }

    // The same stroke through the engine and through the model.
    void paint_stroke() {
        VEL_CreatePaintLayer(50, "Multiply");
        // The primary colour has to be set before the blend buffer is loaded, since the load mixes
        // it in.
        VEL_SetColor16(0xC000, 0x4000, 0x2000);
        model.primary[0] = 0xC000, model.primary[1] = 0x4000, model.primary[2] = 0x2000,
        model.primary[3] = 0xFFFF;
        VEL_CopyBlendBufferSurface(30, 14, kAmount, 0);
        model.load_blend(30, 14, kAmount);
        // The centres are 2 or 3 pixels apart, so the brush squares overlap. Later dabs land on
        // existing paint and use a blend buffer already changed by remix, which makes their order
        // matter.
        const int32_t points[][2] = {{30, 14}, {33, 16}, {36, 19}, {39, 21}, {42, 24}, {44, 27}};
        for (const auto& p : points) {
            VEL_DrawDabGrit(p[0], p[1], 0xC0FF, 0x4012, 0x2034);
            model.dab(p[0], p[1], 0xC0FF, 0x4012, 0x2034);
        }
        // The rectangle and pixels must be compared before the merge, which empties both in the
        // engine.
        EXPECT_EQ(engine().paint.paint_layer.left, model.left);
        EXPECT_EQ(engine().paint.paint_layer.right, model.right);
        const auto& pl = engine().paint.paint_layer.pixels;
        EXPECT_TRUE(std::equal(model.paint.begin(), model.paint.end(), pl.data())) << "paint layer";
        VEL_MergePaintLayer(3);
        model.commit();
        VEL_SaveUndoBuffer(1, 0);
    }

    Model model;
};

TEST_F(Stroke, BlendingRemixCommitUndoAndRedoMatchTheModel) {
    const auto before = layer();
    paint_stroke();
    const auto after = layer();
    EXPECT_NE(after, before);
    EXPECT_EQ(checksum(after), checksum(model.layer));
    EXPECT_EQ(after, model.layer);
    // The record holds the dabs' rectangle, inclusive of one extra column and row.
    const UndoRecord& r = engine().history.records[0];
    // The six dabs span x 25 to 49 and y 9 to 32, right and bottom exclusive in the model.
    EXPECT_EQ(r.left, model.left);
    EXPECT_EQ(r.top, model.top);
    EXPECT_EQ(r.right, model.right);
    EXPECT_EQ(r.bottom, model.bottom);

    VEL_Undo();
    EXPECT_EQ(layer(), before);
    VEL_Redo();
    EXPECT_EQ(checksum(layer()), checksum(model.layer));
    // Redo must bring the back image along with the layer.
    const auto& back = engine().history.back_image;
    EXPECT_TRUE(std::equal(after.begin(), after.end(), back.data()));
}

TEST_F(Stroke, ASingleDabRecordsItsRectangle) {
    VEL_CreatePaintLayer(100, "Normal");
    VEL_DrawDabGrit(50, 50, 0xFFFF, 0, 0);
    VEL_MergePaintLayer(3);
    VEL_SaveUndoBuffer(1, 0);
    const UndoRecord& r = engine().history.records[0];
    EXPECT_EQ(r.left, 45);
    EXPECT_EQ(r.top, 45);
    EXPECT_EQ(r.right, 55);
    EXPECT_EQ(r.bottom, 55);
    // The first term is 80000 / 1024, cut to 78. The block is 11 by 11 because columns and rows 45
    // to 55 are counted with both ends.
    EXPECT_EQ(engine().history.memory_kb, (10 * kW * kH) / 1024 + image_block_kb(11, 11));
}

TEST_F(Stroke, ATexturize3LayerTexturesTheDabs) {
    // Layer 4 in Texturize3 mode, not current: its lightness becomes the
    // texture map, dark on the left half and light on the right.
    VEL_CreateLayer(4, kW, kH);
    uint16_t* px = engine().layers.slots[4].pixels.data();
    for (int32_t i = 0; i < kW * kH; ++i, px += 4) px[0] = px[1] = px[2] = (i % kW) < 37 ? 0x1800 : 0xF000;
    VEL_SetLayerOptions(4, 1, 0, 100, "Texturize3");
    ASSERT_TRUE(engine().paint.texture_map);
    // The model borrows the engine's map, so the stroke comparison tests how it is applied. How it
    // is built is checked only at the two pixels below.
    model.texture.assign(engine().paint.texture_map.data(), engine().paint.texture_map.data() + kW * kH);
    // Lightness is the channel sum over 768: 24 on the left and 240 on the right. The stroke
    // crosses column 37, so it meets both.
    EXPECT_EQ(model.texture[0], (3u * 0x1800) / 768);
    EXPECT_EQ(model.texture[kW - 1], (3u * 0xF000) / 768);

    paint_stroke();
    EXPECT_EQ(layer(), model.layer);
    VEL_Undo();
    VEL_Redo();
    EXPECT_EQ(layer(), model.layer);

    // Weighted loads see the same map.
    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4, 255);
    VEL_AdjustRGBA32ByMaskAndTexture(rgba.data(), kW, kH);
    // Here a map value of 24 becomes 24 * 131070 >> 8 = 12287, which scales to alpha 47. The right
    // side would reach 122878, beyond full, and so keeps 255.
    EXPECT_EQ(rgba[3], static_cast<uint8_t>((((model.texture[0] * 131070u) >> 8) / 65535.0) * 255));
    EXPECT_EQ(rgba[(kW - 1) * 4 + 3], 255);

    // Selecting the texture layer itself releases the map.
    VEL_SetLayer(4);
    EXPECT_FALSE(engine().paint.texture_map);
}

}  // namespace
}  // namespace vel
