/*
 * Checks how the brush tip is built, either as a computed disc or from a pattern script. A test
 * sets size and tool, picks a shape, and reads single tip values through tip(). Scripts are
 * written to the temporary directory, so one can be changed between two calls to expose the cache.
 * Size, tool settings and the cached source are engine state that carries over from step to step,
 * so the order of calls within a test matters.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "paint_fixture.h"
#include "reference_model.h"

namespace vel::test {
namespace {

// Writing the same name again replaces the old text, which the cache test relies on.
std::string write_script(const char* name, const char* text) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
    return path;
}

class Tip : public PaintTest {
  protected:
    static uint16_t tip(int32_t x, int32_t y) {
        return engine().paint.brush_tip[static_cast<size_t>(y) * kS + x];
    }
    // Sets the tool with the arguments these tests don't vary held fixed; the 3 is the value later
    // found in drawing_length.
    static void tool(float gain, int32_t softness, int32_t invert, const char* shape = "", int32_t rot = 0) {
        VEL_SetTool(gain, 0, 0, 0, softness, 0, 3, 0, 0, 0, 0, invert, 0, "", shape, rot);
    }
};

TEST_F(Tip, DiscTipMatchesTheFormula) {
    const struct {
        int32_t size, softness, invert;
        float gain;
    } cases[] = {{10, 0, 0, 1.0f},    {10, 255, 0, 1.0f}, {10, 255, 1, 1.0f}, {17, 90, 0, 0.5f},
                 {32, 200, 1, 0.75f}, {9, 0, 0, 0.0f},    {1, 30, 0, 1.0f}};
    for (const auto& c : cases) {
        VEL_SetSize(c.size);
        tool(c.gain, c.softness, c.invert);
        // Walks the full kS square, not just the brush, so going from size 32 to 9 also proves
        // that the larger tip was wiped.
        for (int32_t y = 0; y < kS; ++y)
            for (int32_t x = 0; x < kS; ++x) {
                const uint16_t want = (x < c.size && y < c.size)
                                          ? ref_disc(c.size, c.softness, c.invert != 0, c.gain, x, y)
                                          : 0;
                ASSERT_EQ(tip(x, y), want) << c.size << "/" << c.softness << " at " << x << "," << y;
            }
    }
    VEL_SetSize(10);
    tool(1.0f, 0, 0);
    EXPECT_EQ(tip(0, 5), 65535);  // d = 5 <= 5
    EXPECT_EQ(tip(0, 0), 0);      // d = 7
    VEL_SetSize(10);
    tool(1.0f, 255, 0);
    EXPECT_EQ(tip(5, 5), 65535);
    EXPECT_EQ(tip(0, 5), 0);
}

TEST_F(Tip, ScriptShapeIsScaledAndCached) {
    // The same text is expected at the end, so the failed shape load must not report an error.
    VEL_SetLastError("");
    const std::string soft = std::string(VEL_SOURCE_DIR) + "/docs/patterns/soft_round.vpat";
    VEL_SetSize(16);  // smaller than the 64-pixel picture: decimated
    tool(1.0f, 0, 0, soft.c_str());
    EXPECT_GT(tip(8, 8), 60000);
    EXPECT_EQ(tip(0, 0), 0);
    EXPECT_EQ(tip(16, 8), 0);  // outside the brush square
    EXPECT_EQ(brush().drawing_length, 3);
    EXPECT_STREQ(brush().source_name, soft.c_str());

    // Cached on name and rotation: a changed file is not read again until the rotation changes.
    const std::string path = write_script("cached.vpat", "velpattern 1\nsize 8 8\nfill 255 255 255 255\n");
    VEL_SetSize(8);
    VEL_SetBrushShape(path.c_str(), 0);
    // A white script gives 255 * 256 = 65280, while a hard disc gives 65535, so the value shows
    // which of the two was drawn.
    EXPECT_EQ(tip(3, 3), 65280);
    write_script("cached.vpat", "velpattern 1\nsize 8 8\nfill 0 0 0 255\n");
    VEL_SetBrushShape(path.c_str(), 0);
    EXPECT_EQ(tip(3, 3), 65280);
    // The fill is uniform, so the turn itself cannot change the value; 0 proves that the black
    // file was read.
    VEL_SetBrushShape(path.c_str(), 30);
    EXPECT_EQ(tip(3, 3), 0);
    EXPECT_EQ(brush().source_rotation, 30);

    // An empty or one-character name draws the disc and keeps the cache.
    VEL_SetBrushShape("a", 0);
    EXPECT_EQ(tip(4, 4), 65535);
    EXPECT_TRUE(engine().paint.tip_source);
    // The earlier variant never runs scripts: a script name gives the disc.
    VEL_SetBrushShape_ORIGINAL(soft.c_str(), 0);
    EXPECT_EQ(tip(4, 4), 65535);
    EXPECT_FALSE(engine().paint.tip_source);
    // Neither script nor image: the disc.
    VEL_SetBrushShape("/nonexistent/shape.png", 0);
    EXPECT_EQ(tip(4, 4), 65535);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST_F(Tip, OnlyAnImageTipReloadsTheDrawingLength) {
    tool(1.0f, 0, 0);  // grit length 3
    const std::string path = write_script("len.vpat", "velpattern 1\nsize 8 8\nfill 255 255 255 255\n");
    VEL_SetSize(8);
    const struct {
        const char* name;
        bool original;
        int32_t want;
    } cases[] = {{"", false, 1},
                 {"/nonexistent/shape.png", false, 1},
                 {"/nonexistent/shape.png", true, 1},
                 {path.c_str(), false, 3}};
    for (const auto& c : cases) {
        // Overwrites the 3 set by the tool, so a result of 3 means that the shape call loaded it
        // again.
        brush().drawing_length = 1;
        if (c.original)
            VEL_SetBrushShape_ORIGINAL(c.name, 0);
        else
            VEL_SetBrushShape(c.name, 0);
        EXPECT_EQ(brush().drawing_length, c.want) << c.name << " " << c.original;
    }
}

TEST_F(Tip, RotationTurnsTheFreshSource) {
    // White bar on the left, grey row on top: the picture is uneven in both directions, so a turn
    // the wrong way would show.
    const std::string path = write_script("bar.vpat",
                                          "velpattern 1\nsize 8 8\nfill 0 0 0 255\nrect 0 0 3 8 255 255 255 "
                                          "255\nrect 0 0 8 1 128 128 128 255\n");
    VEL_SetSize(8);  // the picture's size: resized, not decimated
    VEL_SetBrushShape(path.c_str(), 0);
    uint16_t flat[8][8];
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) flat[y][x] = tip(x, y);
    // If the picture came out uniform, the comparisons below would pass without any rotation.
    EXPECT_NE(flat[4][0], flat[4][7]);
    VEL_SetBrushShape(path.c_str(), 90);
    // A quarter turn anticlockwise: the top right corner, flat[0][7], moves to the top left.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(tip(x, y), flat[x][7 - y]) << x << "," << y;
    VEL_SetBrushShape(path.c_str(), 180);  // from the fresh picture, not 90 more on the cached one
    // Turning the cached picture by 180 more would give flat[7 - x][y] instead.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(tip(x, y), flat[7 - y][7 - x]) << x << "," << y;
}

}  // namespace
}  // namespace vel::test
