/*
 * Drives VEL_SetTool and compares what it leaves in the engine: twenty grit buffers, the brush
 * settings and the brush tip. Expected grit comes from a reference model or from a small tile
 * worked out by hand, both following the engine's random draws from the same seed. For that reason
 * the seed is set before the calls that draw from it.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "paint_fixture.h"
#include "reference_model.h"

namespace vel::test {
namespace {

class Tool : public PaintTest {
  protected:
    // Returns a copy, so a pattern kept by a test is unaffected when a later VEL_SetTool rewrites
    // the buffer.
    static std::vector<uint8_t> pattern(int32_t k) {
        const auto& d = engine().paint.dab_buffers[k];
        return std::vector<uint8_t>(d.data(), d.data() + d.size());
    }
    static void set_tool(int32_t cell, int32_t cell_t, int32_t fill_t, const char* grit = "",
                         int32_t length = 7) {
        VEL_SetTool(1.0f, cell, cell_t, fill_t, 0, 0, length, 0, 0, 0, 0, 0, 0, grit, "", 0);
    }
};

TEST_F(Tool, ProceduralGritFollowsTheDrawOrder) {
    VEL_SetRandomSeed(99);
    VEL_CreateImage(nullptr, kW, kH, kS, 0);  // grit tables for seed 99
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayer(2);
    VEL_SetSize(10);
    const struct {
        int32_t n, cell_t, fill_t;
    } cases[] = {{3, 128, 200}, {1, 256, 256}, {7, 60, 255}, {40, 255, 255}};
    for (const auto& c : cases) {
        set_tool(c.n, c.cell_t, c.fill_t);
        // The reference starts from seed 99 for each case while the engine is seeded once, so a
        // match also shows that VEL_SetTool restarts its draws.
        const auto ref = reference_grit(99, kS, 10, c.n, c.cell_t, c.fill_t);
        for (int32_t k = 0; k < 20; ++k) ASSERT_EQ(pattern(k), ref[k]) << "cell " << c.n << " buffer " << k;
        EXPECT_EQ(brush().grit_buffer, 19);
        EXPECT_EQ(brush().grit_offset, 0u);
        EXPECT_EQ(brush().drawing_length, 7);
    }
    // Cell size 1 with thresholds 256: every pixel of the square has a level from table B.
    set_tool(1, 256, 256);
    const auto p = pattern(0);
    for (int32_t i = 0; i < 35 * kS; ++i) EXPECT_LE(p[static_cast<size_t>(i)], 253);
}

TEST_F(Tool, NoGritLeavesBuffersAndCellThresholdZeroPaintsNothing) {
    // The 0x42 filler makes a write to buffer 3 visible.
    std::memset(engine().paint.dab_buffers[3].data(), 0x42, engine().paint.dab_buffers[3].bytes());
    set_tool(0, 255, 255, "x");  // one-character pattern name: ignored
    EXPECT_EQ(pattern(3), std::vector<uint8_t>(engine().paint.dab_buffers[3].size(), 0x42));
    // Threshold 0 lets no cell through, which leaves 255 everywhere; the dab then keeps alpha at 0
    // even with density 200.
    set_tool(2, 0, 255);
    for (int32_t k = 0; k < 20; ++k) EXPECT_EQ(pattern(k), std::vector<uint8_t>(pattern(k).size(), 255));
    VEL_SetDensity(200);
    VEL_DrawDabGrit(20, 20, 0xFF00, 0, 0);
    EXPECT_EQ(px(20, 20)[3], 0);
}

TEST_F(Tool, SettingsStoredAndFlagsCleared) {
    VEL_SetMixMode(40, 77);
    // These modes are switched on first so that the later check proves VEL_SetTool clears them.
    VEL_SetEraseModeOn();
    VEL_TempDisableBlend();
    VEL_SetMaskMakerOn();
    // remix and invert keep the low byte (0x101 gives 1, 0x102 gives 2), and the inverses are 256
    // minus the argument, as in 256 - 64 = 192.
    VEL_SetTool(0.5f, 0, 1, 2, 0x1FF, 6, 9, 64, 32, 0x101, 123, 0x102, 77, "", "", 45);
    const BrushSettings& b = brush();
    EXPECT_EQ(b.mix_mode, 32);
    EXPECT_EQ(b.mix_amount, 77);
    EXPECT_EQ(b.tip_gain, 0.5f);
    EXPECT_EQ(b.softness, 0xFF);
    EXPECT_EQ(b.color_vary, 6);
    EXPECT_EQ(b.grit_length, 9);
    EXPECT_EQ(b.blend_inverse, 192);
    EXPECT_EQ(b.primary_inverse, 224);
    EXPECT_EQ(b.remix, 1);
    EXPECT_EQ(b.invert, 2);
    EXPECT_EQ(b.shape_rotation, 45);
    EXPECT_FALSE(b.erase || b.temp_disable || b.mask_maker);
    // The tip was rebuilt as an inverted soft disc at half gain: empty centre, full rim.
    EXPECT_EQ(engine().paint.brush_tip[5 * kS + 5], 0);
    // Half gain: 65535 * 0.5 = 32767.5, cut to 32767.
    EXPECT_EQ(engine().paint.brush_tip[5 * kS + 0], 32767);
}

TEST_F(Tool, PatternGritIsCutFromTheTiledScript) {
    const std::string path = ::testing::TempDir() + "tile8.vpat";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(
        "velpattern 1\nsize 8 8\nfill 0 0 0 255\nrect 0 0 4 8 100 100 100 255\nrect 0 0 8 2 200 200 200 "
        "255\n",
        f);
    // Closing flushes the script to disk before VEL_SetTool reads it.
    std::fclose(f);
    // The top rows are tested first because their rectangle is drawn last and covers the left
    // columns.
    auto tile = [](int32_t r, int32_t c) { return r < 2 ? 200 : (c < 4 ? 100 : 0); };

    VEL_SetRandomSeed(31);
    set_tool(0, 0, 0, path.c_str(), 5);
    RefRng r{31};
    for (int32_t k = 0; k < 20; ++k) {
        // x is drawn before y, and the order matters since both come from one sequence. With ox =
        // 10 and oy = 9 the first pixel is tile(1, 2) = 200.
        const int32_t ox = r.next() % (600 - 35), oy = r.next() % (600 - 35);
        const auto p = pattern(k);
        for (int32_t y = 0; y < kS; ++y)
            for (int32_t x = 0; x < kS; ++x)
                ASSERT_EQ(p[static_cast<size_t>(y) * kS + x], tile((oy + y) % 8, (ox + x) % 8)) << k;
        for (size_t i = static_cast<size_t>(kS) * kS; i < p.size(); ++i) ASSERT_EQ(p[i], 255);
    }
    EXPECT_EQ(brush().drawing_length, 5);
    // The same seed and arguments give the same patterns again.
    const auto first = pattern(4);
    set_tool(0, 0, 0, path.c_str(), 5);
    EXPECT_EQ(pattern(4), first);
    // A name that is neither a script nor an image leaves the patterns alone.
    set_tool(0, 0, 0, "/nonexistent/grit.png", 5);
    EXPECT_EQ(pattern(4), first);
}

TEST_F(Tool, HatchingExampleMakesUsableGrit) {
    const std::string path = std::string(VEL_SOURCE_DIR) + "/docs/patterns/hatching.vpat";
    set_tool(1, 0, 0, path.c_str());
    int32_t dark = 0, light = 0;
    const auto p = pattern(0);
    for (int32_t i = 0; i < kS * kS; ++i) {
        dark += p[static_cast<size_t>(i)] < 100;
        light += p[static_cast<size_t>(i)] == 255;
    }
    EXPECT_GT(dark, 50);
    EXPECT_GT(light, 50);
}

}  // namespace
}  // namespace vel::test
