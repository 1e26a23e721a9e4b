// The shipped pattern library and the parts of the pattern-script language it
// relies on: tileable geometry, blends, noise octaves, veins, cells, gradients.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/script_fx/pattern_script.h"

namespace fx = vel::script_fx;

namespace {

struct Rendered {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;  // B, G, R, A
    int32_t at(int32_t x, int32_t y, int32_t c) const { return px[(static_cast<size_t>(y) * w + x) * 4 + c]; }
};

bool render_text(const std::string& text, Rendered& out) {
    fx::PatternProgram program;
    if (!fx::parse_pattern_script(text.data(), text.size(), program)) return false;
    out.w = program.width;
    out.h = program.height;
    out.px.assign(static_cast<size_t>(out.w) * out.h * 4, 0);
    fx::render_pattern(program, out.px.data());
    return true;
}

// The mean absolute step across the wrap seam (from the last column to the
// first, and the last row to the first) and the largest such mean over the
// column and row boundaries inside the picture. A seamless tile's wrap is no
// rougher than its roughest inner boundary.
void seam_and_inner(const Rendered& r, double& seam, double& inner) {
    double worst = 0, wrap = 0;
    for (int32_t k = 0; k < r.w; ++k) {
        double sum = 0;
        for (int32_t y = 0; y < r.h; ++y)
            for (int32_t c = 0; c < 3; ++c) sum += std::abs(r.at(k, y, c) - r.at((k + 1) % r.w, y, c));
        sum /= 3.0 * r.h;
        if (k == r.w - 1)
            wrap = sum;
        else if (sum > worst)
            worst = sum;
    }
    for (int32_t k = 0; k < r.h; ++k) {
        double sum = 0;
        for (int32_t x = 0; x < r.w; ++x)
            for (int32_t c = 0; c < 3; ++c) sum += std::abs(r.at(x, k, c) - r.at(x, (k + 1) % r.h, c));
        sum /= 3.0 * r.w;
        if (k == r.h - 1)
            wrap = wrap > sum ? wrap : sum;
        else if (sum > worst)
            worst = sum;
    }
    seam = wrap;
    inner = worst;
}

// Mean absolute second difference along rows: how much fine detail there is.
double fine_detail(const Rendered& r) {
    double sum = 0;
    for (int32_t y = 0; y < r.h; ++y)
        for (int32_t x = 1; x + 1 < r.w; ++x)
            sum += std::abs(r.at(x - 1, y, 0) - 2 * r.at(x, y, 0) + r.at(x + 1, y, 0));
    return sum / (r.h * (r.w - 2.0));
}

}  // namespace

TEST(PatternLibrary, FiveFoldersOfSeamlessPatterns) {
    const std::filesystem::path root = std::filesystem::path(VEL_SOURCE_DIR) / "data" / "patterns";
    for (const char* folder : {"material", "nature", "surface", "other", "utility"}) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() != ".vpat") continue;
            ++count;
            fx::PatternProgram program;
            ASSERT_TRUE(fx::load_pattern_file(entry.path().string().c_str(), program)) << entry.path();
            Rendered r{program.width, program.height, {}};
            r.px.assign(static_cast<size_t>(r.w) * r.h * 4, 0);
            fx::render_pattern(program, r.px.data());
            for (size_t i = 3; i < r.px.size(); i += 4) ASSERT_EQ(r.px[i], 255) << entry.path();
            double seam = 0, inner = 0;
            seam_and_inner(r, seam, inner);
            EXPECT_LE(seam, inner * 1.1 + 0.5) << entry.path() << " shows a seam where it wraps";
        }
        EXPECT_GE(count, 6) << folder;
    }
}

TEST(PatternLibrary, TiledGeometryContinuesAcrossTheEdges) {
    Rendered r;
    ASSERT_TRUE(
        render_text("velpattern 1\nsize 20 20\nfill 0 0 0 255\ntile\ndisc 0 0 4 0 255 255 255 255\n"
                    "line 10 -5 10 5 2 0 255 0 255\nrect 18 8 4 2 0 0 255 255\n",
                    r));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{19, 0}, std::pair{0, 19}, std::pair{19, 19}})
        EXPECT_EQ(r.at(x, y, 2), 255) << x << "," << y;  // the disc at all four corners
    EXPECT_EQ(r.at(10, 2, 1), 255);                      // the line's lower half
    EXPECT_EQ(r.at(10, 17, 1), 255);                     // ... and its upper half, wrapped
    EXPECT_EQ(r.at(19, 8, 2), 0);                        // the rectangle's left part (blue byte 0)
    EXPECT_EQ(r.at(19, 8, 0), 255);
    EXPECT_EQ(r.at(1, 9, 0), 255);  // ... and its right part, wrapped
    EXPECT_EQ(r.at(10, 10, 0), 0);
    // Without "tile" nothing wraps.
    ASSERT_TRUE(render_text("velpattern 1\nsize 20 20\nfill 0 0 0 255\ndisc 0 0 4 0 255 255 255 255\n", r));
    EXPECT_EQ(r.at(19, 19, 2), 0);
}

TEST(PatternLibrary, BlendsGradientsNoiseAndCells) {
    Rendered r;
    // Multiply by mid grey halves the colour; screen by black keeps it.
    ASSERT_TRUE(
        render_text("velpattern 1\nsize 4 4\nfill 200 100 50 255\nblend multiply\nfill 128 128 128 255\n"
                    "blend screen\nfill 0 0 0 255\n",
                    r));
    EXPECT_EQ(r.at(0, 0, 2), 100);
    EXPECT_EQ(r.at(0, 0, 1), 50);
    EXPECT_EQ(r.at(0, 0, 0), 25);
    // Gradients: clamped, repeated, mirrored (R runs 0 to 200 over 10 pixels).
    const int32_t want[3][3] = {{10, 190, 200}, {10, 190, 10}, {10, 190, 190}};
    for (int mode = 0; mode < 3; ++mode) {
        ASSERT_TRUE(render_text(
            "velpattern 1\nsize 20 1\ngradient 0 0 10 0 " + std::to_string(mode) + " 0 0 0 255 200 0 0 255\n",
            r));
        EXPECT_EQ(r.at(0, 0, 2), want[mode][0]) << mode;
        EXPECT_EQ(r.at(9, 0, 2), want[mode][1]) << mode;
        EXPECT_EQ(r.at(10, 0, 2), want[mode][2]) << mode;
    }
    // Clouds: seeded, tileable, and more octaves add finer detail.
    Rendered one, five, again;
    ASSERT_TRUE(
        render_text("velpattern 1\nsize 64 64\nfill 0 0 0 255\nclouds 4 32 1 0.5 1 255 255 255 255\n", one));
    ASSERT_TRUE(
        render_text("velpattern 1\nsize 64 64\nfill 0 0 0 255\nclouds 4 32 5 0.5 1 255 255 255 255\n", five));
    ASSERT_TRUE(render_text("velpattern 1\nsize 64 64\nfill 0 0 0 255\nclouds 4 32 5 0.5 1 255 255 255 255\n",
                            again));
    EXPECT_EQ(five.px, again.px);
    double seam = 0, inner = 0;
    seam_and_inner(five, seam, inner);
    EXPECT_LE(seam, inner * 1.1 + 0.5);
    EXPECT_GT(fine_detail(five), fine_detail(one) * 3);
    // Marble with whole bands repeats; cells draw borders darker than centres.
    ASSERT_TRUE(render_text(
        "velpattern 1\nsize 40 40\nfill 0 0 0 255\nmarble 1 40 40 1 0 4 0 1 255 255 255 255\n", r));
    for (int32_t x = 0; x + 10 < 40; ++x) EXPECT_NEAR(r.at(x, 5, 0), r.at(x + 10, 5, 0), 1) << x;
    ASSERT_TRUE(render_text("velpattern 1\nsize 64 64\nfill 255 255 255 255\ncells 9 4 0 2 0 0 0 255\n", r));
    int dark = 0;
    for (size_t i = 0; i < r.px.size(); i += 4) dark += r.px[i] < 128;
    EXPECT_GT(dark, 64 * 2);
    EXPECT_LT(dark, 64 * 64 / 3);
}

TEST(PatternLibrary, NewCommandsRejectBadValues) {
    const char* bad[] = {
        "clouds 1 16 0 0.5 1 0 0 0 255",           // no octaves
        "clouds 1 16 9 0.5 1 0 0 0 255",           // too many octaves
        "clouds 1 16 2.5 0.5 1 0 0 0 255",         // a fraction of an octave
        "marble 1 16 16 2 1 3 0 17 0 0 0 255",     // sharpness past 16
        "marble 1 16 16 2 1 2.5 0 1 0 0 0 255",    // bands not whole
        "cells 1 0 0 1 0 0 0 255",                 // no cells
        "cells 1 4 3 1 0 0 0 255",                 // unknown kind
        "gradient 0 0 1 1 3 0 0 0 255 1 1 1 255",  // unknown repeat
        "gradient 0 0 1 1 0 0 0 0 255",            // one colour
        "blend sideways",                          // unknown blend
        "blend",                                   // no blend
        "tile on",                                 // tile takes nothing
        "disc 2,5 2 1 0 0 0 0 255",                // a decimal comma
        "disc 2.5e0 2 1 0 0 0 0 255",              // an exponent
        "disc . 2 1 0 0 0 0 255",                  // no digits
    };
    for (const char* command : bad) {
        fx::PatternProgram program;
        const std::string text = std::string("velpattern 1\nsize 4 4\n") + command + "\n";
        EXPECT_FALSE(fx::parse_pattern_script(text.data(), text.size(), program)) << command;
    }
    fx::PatternProgram program;
    const std::string good = "velpattern 1\nsize 4 4\ndisc -2.5 +2. 1.25 0 0 0 0 255\n";
    ASSERT_TRUE(fx::parse_pattern_script(good.data(), good.size(), program));
    EXPECT_EQ(program.commands[0].v[0], -2.5);
    EXPECT_EQ(program.commands[0].v[1], 2.0);
    EXPECT_EQ(program.commands[0].v[2], 1.25);
}
