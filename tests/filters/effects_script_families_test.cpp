// Behaviour of the effects built on the script-effect layer: generators,
// two-pass distortions and the tiled patterns with their pattern scripts.
#include <cstdio>
#include <string>

#include "effect_golden.h"

namespace vel::test {
namespace {

// Runs script-layer effects on the fixture picture and checks properties of the result instead of
// checksums. Each test copies layer 2, calls run, and compares the new pixels with the copy, with
// another run or with a value it works out itself. An effect overwrites the layer it reads, so
// tests that need the original picture again call TearDown and then SetUp by hand; in pairs, this
// keeps GoogleTest's own calls balanced. Pattern scripts come from the library directory or are
// written to the temporary directory.
class ScriptFamilies : public EffectGolden {
  protected:
    void SetUp() override {
        EffectGolden::SetUp();
        make_fixture();
    }
    // Sliders missing from the list stay 0, and the list may hold six values at most, because they
    // are copied into a six-element array. The style and flag arguments that have no parameter
    // here are passed as 0.
    void run(const char* name, std::initializer_list<int32_t> sliders, const char* path = "", int32_t st1 = 0,
             int32_t f1 = 0, int32_t r = 200, int32_t g = 60, int32_t b = 30, int32_t seed = 1) {
        int32_t s[6] = {};
        int i = 0;
        for (int32_t v : sliders) s[i++] = v;
        VEL_IPLImageProcess(0, name, seed, s[0], s[1], s[2], s[3], s[4], s[5], st1, 0, f1, 0, 0, 0, 0, 0, r,
                            g, b, path);
    }
    static std::string library(const char* file) {
        return std::string(VEL_SOURCE_DIR) + "/data/patterns/" + file;
    }
    // Opening with "wb" replaces an existing file of that name and leaves the newlines as written.
    // The cache test needs the replacing: it puts another script under a path already used.
    static std::string write_script(const char* name, const char* text) {
        const std::string path = ::testing::TempDir() + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(text, f);
        std::fclose(f);
        return path;
    }
    // Four values per pixel and rows of kW pixels without padding; x and y must lie on the canvas,
    // and the vector must outlive the pointer.
    static const uint16_t* at(const std::vector<uint16_t>& px, int32_t x, int32_t y) {
        return &px[(static_cast<size_t>(y) * kW + x) * 4];
    }
};

TEST_F(ScriptFamilies, TwirlRaisesLowGridCountsToOne) {
    run("Twirl", {750, 5, 0});
    const std::vector<uint16_t> low = layer_pixels(2);
    // Without a fresh picture the second run would twirl the result of the first, and the two
    // layers could not be compared.
    TearDown();
    SetUp();
    run("Twirl", {750, 10, 10});
    EXPECT_EQ(layer_pixels(2), low);
}

TEST_F(ScriptFamilies, GeneratorsDrawWhiteWithoutAColourStyle) {
    run("Circles", {300, 60, 0, 100, 1000}, "", 0, 1, 10, 20, 30);
    const std::vector<uint16_t> a = layer_pixels(2);
    TearDown();
    SetUp();
    // Only the colour arguments differ from the first run, (250, 0, 0) against (10, 20, 30), so
    // equal layers show that they are ignored while the style is 0.
    run("Circles", {300, 60, 0, 100, 1000}, "", 0, 1, 250, 0, 0);
    EXPECT_EQ(layer_pixels(2), a);
    // Filled at full opacity: every changed opaque pixel is white.
    TearDown();
    SetUp();
    const std::vector<uint16_t> before = layer_pixels(2);
    run("Circles", {300, 60, 0, 100, 1000}, "", 0, 1, 250, 0, 0);
    const std::vector<uint16_t> after = layer_pixels(2);
    int changed = 0;
    // Stepping by four looks at red, with alpha at i + 3. Pixels not opaque both before and after
    // are left out, since their colours need not be a plain mix of picture and white.
    for (size_t i = 0; i < after.size(); i += 4)
        if (after[i] != before[i] && (after[i + 3] >> 8) == 255 && (before[i + 3] >> 8) == 255) {
            ++changed;
            ASSERT_EQ(after[i] >> 8, after[i + 1] >> 8);  // grey: white marks, anti-aliased edges
            ASSERT_EQ(after[i + 1] >> 8, after[i + 2] >> 8);
        }
    // Without this the loop would also pass if nothing had been drawn.
    EXPECT_GT(changed, 100);
}

// The alpha channel travels with the colours: after "Carpet" every pixel's
// alpha is that of the source pixel its colour came from.
TEST_F(ScriptFamilies, TwoPassEffectsMoveAlphaWithTheColours) {
    const std::vector<uint16_t> before = layer_pixels(2);
    run("Carpet", {24, 20});  // cells of 12 x 10, mirrored
    const std::vector<uint16_t> after = layer_pixels(2);
    // Mirrors odd cells. With n = 12, v = 11 gives 11, v = 12 gives 11 again, v = 13 gives 10, v =
    // 23 gives 0, and v = 24 starts over at 0.
    auto fold = [](int32_t v, int32_t n) { return (v / n) % 2 ? n - 1 - v % n : v % n; };
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const uint16_t* src = at(before, fold(x, 12), fold(y, 10));
            const uint16_t* out = at(after, x, y);
            ASSERT_EQ(out[3] >> 8, src[3] >> 8) << x << "," << y;
            // Colour is compared only where the source is opaque; alpha is compared at all pixels.
            if ((src[3] >> 8) == 255) {
                ASSERT_EQ(out[0] >> 8, src[0] >> 8) << x << "," << y;
            }
        }
}

TEST_F(ScriptFamilies, PatternExplorerRendersOncePerPath) {
    const std::string a = write_script("explorer_a.vpat", "velpattern 1\nsize 8 8\nfill 250 0 0 255\n");
    const std::string b = write_script("explorer_b.vpat", "velpattern 1\nsize 8 8\nfill 0 250 0 255\n");
    const std::string bad = write_script("explorer_bad.vpat", "not a pattern\n");
    auto explore = [&](const std::string& path) {
        run("Pattern Explorer", {0, 0, 0, 500, 500, 1000}, path.c_str());
        return layer_pixels(2)[(20 * kW + 30) * 4];  // red of one pixel
    };
    EXPECT_EQ(explore(a) >> 8, 250);
    // The file now fills with blue, so a second render would bring red down to 0; reading 250
    // proves that the old tile was used.
    write_script("explorer_a.vpat", "velpattern 1\nsize 8 8\nfill 0 0 250 255\n");
    EXPECT_EQ(explore(a) >> 8, 250) << "the same path renders from the cache";
    EXPECT_EQ(explore(bad) >> 8, 250) << "a failing render keeps the cache";
    EXPECT_EQ(explore(a) >> 8, 250) << "... and the path";
    // Script b has red 0 and green 250, so both channels are read to tell its tile from a cleared
    // one.
    EXPECT_EQ(explore(b) >> 8, 0) << "a new path renders again";
    EXPECT_EQ(layer_pixels(2)[(20 * kW + 30) * 4 + 1] >> 8, 250);
}

TEST_F(ScriptFamilies, UnloadableScriptsAndEmptyTilesStoreNothing) {
    const std::string bad = write_script("not_a_script.vpat", "hello\n");
    const std::vector<uint16_t> before = layer_pixels(2);
    const char* names[] = {"Pattern Explorer", "Backgrounds Material", "Texturize Emboss Nature",
                           "Texturize Bump Surface", "Displacement Bump Other"};
    for (const char* name : names) {
        // A file without the script header, a missing file and an absent path must each leave the
        // layer alone. The layer is not rebuilt between runs, because it should still equal the
        // first copy.
        for (const std::string& path : {bad, std::string("/nonexistent/x.vpat"), std::string()}) {
            run(name, {500, 500, 500, 500, 500, 500}, path.c_str());
            EXPECT_EQ(layer_pixels(2), before) << name << " with '" << path << "'";
        }
    }
    // A scale that truncates the tile to 0 pixels lays nothing (and ends).
    run("Backgrounds Utility", {1, 0, 0, 0, 0, 0}, library("utility/grid.vpat").c_str());
    EXPECT_EQ(layer_pixels(2), before);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST_F(ScriptFamilies, TiledResultsRepeatWithTheirTileAndAreOpaque) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> sliders;
        std::string path;
        int32_t tw, th;
    };
    const Case cases[] = {
        {"Backgrounds Utility", {1000}, library("utility/grid.vpat"), 32, 32},
        {"Backgrounds Other", {500}, library("other/checkers.vpat"), 32, 32},
        {"Patternizer", {0, 0, 0, 500, 500, 300}, "", 19, 14},
        {"Pattern Explorer", {200, 100, 300, 500, 700, 500}, library("other/polka_dots.vpat"), 32, 32},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        run(c.name, c.sliders, c.path.c_str(), 0, 1);
        const std::vector<uint16_t> px = layer_pixels(2);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                ASSERT_EQ(at(px, x, y)[3] >> 8, 255) << c.name;
                for (int ch = 0; ch < 3; ++ch) {
                    // Each pixel is compared with the one a tile to the right and the one a tile
                    // below. Where that would leave the canvas, the pixel is compared with itself,
                    // which keeps the index in range.
                    const int32_t right = x + c.tw < kW ? x + c.tw : x, down = y + c.th < kH ? y + c.th : y;
                    ASSERT_EQ(at(px, x, y)[ch], at(px, right, y)[ch]) << c.name;
                    ASSERT_EQ(at(px, x, y)[ch], at(px, x, down)[ch]) << c.name;
                }
            }
    }
}

// A flat pattern has no relief: the light falls as on flat ground, so the
// colours come back as "Emboss" gives them at that elevation, alpha untouched.
TEST_F(ScriptFamilies, TexturizeEmbossOfAFlatPatternKeepsTheLayer) {
    const std::string flat = write_script("flat.vpat", "velpattern 1\nsize 16 16\nfill 90 120 150 255\n");
    const std::vector<uint16_t> before = layer_pixels(2);
    run("Texturize Emboss Utility", {0, 500, 600}, flat.c_str());  // light straight from above
    const std::vector<uint16_t> after = layer_pixels(2);
    for (size_t i = 0; i < after.size(); ++i) {
        // Index i | 3 is the alpha of the pixel that i belongs to: 4, 5 and 6 all give 7. Alpha
        // must match to the last bit, while opaque colours may be off by one in the high byte.
        if (i % 4 == 3) {
            ASSERT_EQ(after[i], before[i]);
        } else if ((before[i | 3] >> 8) == 255) {
            ASSERT_NEAR(after[i] >> 8, before[i] >> 8, 1) << i / 4;
        }
    }
}

TEST_F(ScriptFamilies, TexturizeBumpNeverChangesAlpha) {
    const std::vector<uint16_t> before = layer_pixels(2);
    // The second round works on the layer the first one left, yet alpha is still held to the
    // original copy.
    for (int32_t f1 : {0, 1}) {
        run("Texturize Bump Material", {800, 600, 700, 1000}, library("material/brick.vpat").c_str(), 0, f1);
        const std::vector<uint16_t> after = layer_pixels(2);
        ASSERT_NE(after, before);
        for (size_t i = 3; i < after.size(); i += 4) ASSERT_EQ(after[i], before[i]) << i / 4;
    }
    // The strength 0 check compares colours with the original, so the bumps made above have to be
    // gone first.
    TearDown();
    SetUp();
    run("Texturize Bump Nature", {800, 600, 700, 0}, library("nature/bark.vpat").c_str());
    const std::vector<uint16_t> none = layer_pixels(2);
    for (size_t i = 0; i < none.size(); ++i) {
        if ((before[i | 3] >> 8) != 255) continue;
        ASSERT_EQ(none[i] >> 8, before[i] >> 8) << "strength 0 at " << i / 4;
    }
}

}  // namespace
}  // namespace vel::test
