/*
 * Calls the exported brush, colour and view setters and reads back what they leave in the engine,
 * including values derived from the argument such as inverses, shifts, sample positions and random
 * tables. Brush settings and tables live in one global engine object and outlast a test, so
 * several tests reset the brush or release the tables themselves. The last test runs without a
 * document, on a fresh engine with an oversized brush limit.
 */
#include <cmath>

#include "paint_fixture.h"

namespace vel::test {
namespace {

using Settings = DocumentTest;

TEST_F(Settings, ColorsKeepTheirHighBytesAndOpaqueAlpha) {
    const BrushSettings& b = engine().paint.brush;
    VEL_SetColor(255, 128, 0);
    EXPECT_EQ(b.color[0], 0xFF00);
    EXPECT_EQ(b.color[1], 0x8000);
    EXPECT_EQ(b.color[2], 0);
    EXPECT_EQ(b.color[3], 0xFFFF);
    // Arguments are cut to their low 8 bits before moving to the high byte, so 0x1FF acts as 255.
    VEL_SetColor(0x1FF, 0, 0);
    EXPECT_EQ(b.color[0], 0xFF00);
    VEL_SetColor16(0x12345, 7, 0xFFFF);
    EXPECT_EQ(b.color[0], 0x2345);
    EXPECT_EQ(b.color[1], 7);
    EXPECT_EQ(b.color[2], 0xFFFF);
    // The twelve arguments fill four banks of three channels in order: 5 is the middle channel of
    // bank 1, and 0x1FF is the first of bank 3, again cut to 8 bits.
    VEL_SetColorBanks(1, 2, 3, 4, 5, 6, 7, 8, 9, 0x1FF, 11, 12);
    EXPECT_EQ(b.banks[1][1], 5 << 8);
    EXPECT_EQ(b.banks[3][0], 0xFF00);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(b.banks[k][3], 0xFFFF);
}

TEST_F(Settings, DerivedValues) {
    const BrushSettings& b = engine().paint.brush;
    VEL_SetBlendStrength(64);
    // A strength of 0 is stored but leaves the inverse from the call before, 256 - 64 = 192. The
    // primary strength below does the same and keeps 156.
    VEL_SetBlendStrength(0);
    EXPECT_EQ(b.blend_strength, 0);
    EXPECT_EQ(b.blend_inverse, 192);
    VEL_SetBlendPrimaryColorStrength(100);
    VEL_SetBlendPrimaryColorStrength(0);
    EXPECT_EQ(b.primary_inverse, 156);

    // The scale is percent * 128 / 100 rounded down: 33 gives 42.24, so 42.
    const struct { int32_t percent, scale; } alphas[] = {{50, 64}, {100, 128}, {33, 42}, {0, 0}};
    for (const auto& a : alphas) {
        VEL_SetAlpha(a.percent);
        EXPECT_EQ(b.opacity_scale, a.scale) << a.percent;
    }
    VEL_SetDensity(0);
    EXPECT_EQ(b.density_threshold, -1);

    // The inverse is 256 - amount. The shifts fit (amount - 127) >> 3, which rounds down, so
    // amount 0 gives -16 rather than -15.
    const struct {
        int32_t amount, inverse, shift;
    } mixes[] = {{255, 1, 16}, {0, 256, -16}, {127, 129, 0}, {191, 65, 8}};
    for (const auto& m : mixes) {
        VEL_SetMixMode(40, m.amount);
        EXPECT_EQ(b.mix_mode, 40);
        EXPECT_EQ(b.mix_inverse, m.inverse) << m.amount;
        EXPECT_EQ(b.posterize_shift, m.shift) << m.amount;
    }

    VEL_SetRotateBrushMode(1, 90);
    EXPECT_EQ(b.rotate_mode, 1);
    const double rad = 90 * 0.005555555555555556 * 3.14159;
    EXPECT_EQ(b.rotation_sin, static_cast<float>(std::sin(rad)));
    // The cosine is taken from the angle rounded to float, the sine from the double. The
    // comparison is exact, so the same rounding has to be repeated here.
    EXPECT_EQ(b.rotation_cos, static_cast<float>(std::cos(static_cast<double>(static_cast<float>(rad)))));
    EXPECT_NEAR(b.rotation_sin, 1.0f, 1e-6f);
    EXPECT_GT(b.rotation_cos, 1e-6f);  // 3.14159 is a little short of pi
}

TEST_F(Settings, SampleTables) {
    const BrushSettings& b = engine().paint.brush;
    VEL_SetSize(10);
    EXPECT_EQ(b.brush_size, 10);
    EXPECT_EQ(b.sample_count, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b.sample_table[i], i);
    VEL_SetScaleSize(5);
    EXPECT_EQ(b.sample_count, 5);
    // Ten pixels over five samples give a step of 2, and the first position is half a step: 1, 3,
    // 5, 7, 9.
    const int32_t expect[] = {1, 3, 5, 7, 9};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.sample_table[i], expect[i]);

    VEL_SetSize(30);
    // A count of 0 is raised to one sample in the middle of the brush, and a count above the brush
    // size is cut to that size.
    VEL_SetScaleSize(0);
    EXPECT_EQ(b.sample_count, 1);
    EXPECT_EQ(b.sample_table[0], 15);
    VEL_SetScaleSize(5000);
    EXPECT_EQ(b.sample_count, 30);
    // 7 of 30: step 30/7 held in float, first position from the exact half step.
    VEL_SetScaleSize(7);
    const double step = 30.0 / 7;
    double pos = step / 2;
    // The float step matters at index 3. The exact position would be 15, but 30/7 in float is
    // slightly too small, so the sum ends just under 15 and is cut to 14.
    for (int i = 0; i < 7; ++i, pos += static_cast<float>(step))
        EXPECT_EQ(b.sample_table[i], static_cast<int>(pos));

    VEL_SetSize(0);
    EXPECT_EQ(b.sample_count, 0);
    EXPECT_EQ(b.sample_table[0], 2);  // the table is left alone
    VEL_SetSize(1);
    engine().paint.brush = BrushSettings{};
}

TEST_F(Settings, PixelVariationTablesAreMadeOnlyWhenOn) {
    PaintState& p = engine().paint;
    p.pix_color_vary.data.release();  // tables live as long as the library
    p.pix_lum_vary.data.release();
    // The colour table takes the first draws after seeding, which is why the loop below can start
    // its own generator from 5.
    VEL_SetRandomSeed(5);
    VEL_SetPixColorVary(0);
    EXPECT_FALSE(p.pix_color_vary.data);
    VEL_SetPixColorVary(40);
    ASSERT_TRUE(p.pix_color_vary.data);
    EXPECT_EQ(p.pix_color_vary.length, 3 * kS);
    EXPECT_EQ(p.pix_color_vary.modulus, 1000);
    VEL_SetPixLumVary(9);
    ASSERT_TRUE(p.pix_lum_vary.data);
    EXPECT_EQ(p.pix_lum_vary.modulus, 256);
    // Bytes of the colour table are the low 8 bits of values 0..999.
    uint32_t state = 5;
    for (int i = 0; i < 3 * kS; ++i) {
        state = state * 214013u + 2531011u;
        // The first draw from seed 5 is 54. Values above 255 wrap when stored as a byte, so 999
        // becomes 231.
        const int32_t v = static_cast<int32_t>((state >> 16) & 0x7FFF) % 1000;
        ASSERT_EQ(p.pix_color_vary.data[static_cast<size_t>(i)], static_cast<uint8_t>(v)) << i;
    }
    engine().paint.brush = BrushSettings{};
}

TEST_F(Settings, OtherSettersStoreTheirValues) {
    Engine& e = engine();
    const BrushSettings before = e.paint.brush;
    VEL_SetGrid(5);
    VEL_SetGridSpacing(9);
    EXPECT_EQ(std::memcmp(&before, &e.paint.brush, sizeof before), 0);

    // Flag arguments are read as single bytes: 0x101 counts as 1 and 0x100 as 0.
    VEL_SetTracingMode(0x101);
    EXPECT_EQ(e.doc.tracing_mode, 1);
    VEL_DisplayMask(0x100);
    EXPECT_EQ(e.mask.display, 0);
    VEL_EnableMask(0);
    EXPECT_EQ(e.mask.enabled, 0);
    VEL_SetScale(3, 2);
    VEL_SetOffset(-4, 5);
    VEL_SetViewSize(640, 480);
    EXPECT_EQ(e.doc.scale_n, 3);
    EXPECT_EQ(e.doc.scale_d, 2);
    EXPECT_EQ(e.doc.offset_x, -4);
    EXPECT_EQ(e.doc.view_height, 480);
    VEL_SetBlendRemix(0x100);
    EXPECT_EQ(e.paint.brush.remix, 0);
    VEL_TempDisableBlend();
    VEL_SetEraseModeOn();
    VEL_SetMaskMakerOn();
    EXPECT_TRUE(e.paint.brush.temp_disable && e.paint.brush.erase && e.paint.brush.mask_maker);
    e.paint.brush.drawing_length = 3;
    VEL_DecDrawingLength();
    EXPECT_EQ(e.paint.brush.drawing_length, 2);
    e.paint.brush = BrushSettings{};
}

}  // namespace
}  // namespace vel::test

namespace vel {
namespace {

TEST(VariationTables, AbsurdBrushSizeFailsToMakeTheTableInsteadOfOverflowing) {
    engine() = Engine{};
    // Three times this value is 3221225472, above the signed limit of 2147483647. Both setters
    // must then leave their tables empty and set the error text.
    engine().doc.S = 0x40000000;  // 3*S does not fit 32 bits
    VEL_SetPixColorVary(5);
    VEL_SetPixLumVary(5);
    EXPECT_FALSE(engine().paint.pix_color_vary.data);
    EXPECT_FALSE(engine().paint.pix_lum_vary.data);
    EXPECT_STREQ(VEL_GetLastError(), "MakeRandArrayByte Excpt");
    // A fresh engine keeps the oversized limit from reaching later tests.
    engine() = Engine{};
}

}  // namespace
}  // namespace vel
