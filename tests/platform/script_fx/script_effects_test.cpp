/*
 * Renders pattern script files and rotates small RGBA buffers through the vel::script_fx calls,
 * then checks the resulting bytes. The calls take no handle, so they work on state shared between
 * them, and their order matters: initialize, then load a script or add an effect, then execute,
 * then finish. The helpers wrap that order, one for scripts and one for the rotate effect, and
 * close the session before they return, so a test can call them repeatedly. The tests also feed
 * broken scripts and bad arguments to the same calls and expect a plain false.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/script_fx/pattern_script.h"
#include "platform/script_fx/script_effects.h"

namespace fx = vel::script_fx;

namespace {

std::string example(const char* name) {
    return std::string(VEL_SOURCE_DIR) + "/docs/patterns/" + name;
}

std::string write_temp(const char* name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    // Binary mode keeps each byte as given, which the cases containing \r\n depend on.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// Runs the pattern-script calling pattern; empty on failure.
std::vector<uint8_t> render(const std::string& path, int32_t& w, int32_t& h) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(fx::initialize());
    // init_buffers runs only once a script has loaded. If either call fails, w and h keep the
    // caller's values and the result stays empty.
    if (fx::load_script_from_file(path.c_str()) && fx::init_buffers()) {
        fx::PatternHeader header;
        EXPECT_TRUE(fx::read_script_header_from_file(path.c_str(), header));
        w = header.width();
        h = header.height();
        // Only a pointer goes to execute_script, so the buffer must already hold w * h RGBA
        // pixels, sized from the header.
        out.resize(static_cast<std::size_t>(w) * h * 4);
        EXPECT_TRUE(fx::execute_script(out.data()));
    }
    // Reached on failure too, so the next initialize starts from a closed session.
    fx::finish();
    return out;
}

// Turns px in place through a single effect, index 0, whose value 3 carries the angle. Returns
// false if any of initialize, add_effect or execute_on_image refuses.
bool rotate(std::vector<uint8_t>& px, int32_t w, int32_t h, int32_t degrees) {
    bool ok = false;
    if (fx::initialize()) {
        if (fx::add_effect(fx::kRotateEffect, 1)) {
            fx::set_effect_value(0, 3, degrees);
            fx::set_effect_value(0, 4, 100);
            ok = fx::execute_on_image(px.data(), w, h);
        }
        fx::finish();
    }
    return ok;
}

}  // namespace

TEST(PatternScript, ExamplesRender) {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> round = render(example("soft_round.vpat"), w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    auto at = [&](const std::vector<uint8_t>& px, int32_t pw, int32_t x, int32_t y, int32_t ch) {
        return px[(static_cast<std::size_t>(y) * pw + x) * 4 + ch];
    };
    EXPECT_EQ(at(round, w, 32, 32, 0), 255);  // white centre
    EXPECT_EQ(at(round, w, 0, 0, 0), 0);      // black corner
    EXPECT_EQ(at(round, w, 0, 0, 3), 255);
    // (52, 32) lies 20 pixels right of the centre, on the ramp between the white middle and the
    // black rim.
    const int32_t mid = at(round, w, 32 + 20, 32, 1);
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 255);  // soft edge

    std::vector<uint8_t> hatch = render(example("hatching.vpat"), w, h);
    ASSERT_EQ(w, 48);
    int32_t dark = 0, white = 0;
    for (std::size_t i = 0; i < hatch.size(); i += 4) {
        dark += hatch[i] < 64;
        white += hatch[i] == 255;
    }
    EXPECT_GT(dark, 100);
    EXPECT_GT(white, 100);

    std::vector<uint8_t> canvas = render(example("canvas.vpat"), w, h);
    ASSERT_EQ(w, 32);
    // A second full session must give identical bytes, so the random grain may not depend on
    // earlier runs.
    std::vector<uint8_t> again = render(example("canvas.vpat"), w, h);
    EXPECT_EQ(canvas, again);  // the grain is seeded
    EXPECT_NE(at(canvas, w, 0, 1, 0), at(canvas, w, 0, 2, 0));
}

TEST(PatternScript, InvalidFilesDoNotLoad) {
    const char* bad[] = {
        "",                                          // empty
        "size 4 4\nfill 0 0 0 255\n",                // no format line
        "velpattern 2\nsize 4 4\n",                  // unknown version
        "velpattern 1\nfill 0 0 0 255\n",            // no size
        "velpattern 1\nsize 0 4\n",                  // empty picture
        "velpattern 1\nsize 4 4\nspray 1 2\n",       // unknown command
        "velpattern 1\nsize 4 4\nfill 0 0 0\n",      // too few values
        "velpattern 1\nsize 4 4\nfill 0 0 0 256\n",  // colour out of range
        "\x89PNG\r\n\x1a\n",                         // an image file
    };
    for (const char* text : bad) {
        const std::string path = write_temp("bad.vpat", text);
        ASSERT_TRUE(fx::initialize());
        // The script text is streamed so that a failure tells which entry of the list was
        // accepted.
        EXPECT_FALSE(fx::load_script_from_file(path.c_str())) << text;
        fx::finish();
    }
    ASSERT_TRUE(fx::initialize());
    EXPECT_FALSE(fx::load_script_from_file("/nonexistent/shape.vpat"));
    EXPECT_FALSE(fx::add_effect(12345, 1));
    fx::finish();
}

TEST(RotateEffect, QuarterTurnsMovePixelsExactly) {
    const int32_t w = 5, h = 5;
    std::vector<uint8_t> px(w * h * 4);
    // Multiplying by 7 modulo 256 gives 100 different bytes here (byte 37 becomes 260, stored as
    // 4), so a misplaced colour byte can't match by chance.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + 1);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    const std::vector<uint8_t> before = px;

    ASSERT_TRUE(rotate(px, w, h, 0));
    EXPECT_EQ(px, before);

    ASSERT_TRUE(rotate(px, w, h, 90));
    // Destination (x, y) samples source (cx - (y - cy), cy + (x - cx)) = (4 - y, x).
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t ch = 0; ch < 4; ++ch)
                EXPECT_EQ(px[(y * w + x) * 4 + ch], before[(x * w + (4 - y)) * 4 + ch]) << x << "," << y;
    // px still holds the 90 degree result, so another 270 completes the circle.
    ASSERT_TRUE(rotate(px, w, h, 270));
    EXPECT_EQ(px, before);
}

TEST(RotateEffect, OutsideIsTransparentAndInsideBilinear) {
    const int32_t w = 20, h = 20;
    std::vector<uint8_t> px(w * h * 4, 255);
    // A corner is about 13 pixels from the centre but the sides only about 10, so at 45 degrees
    // the corners sample beyond the picture.
    ASSERT_TRUE(rotate(px, w, h, 45));
    EXPECT_EQ(px[3], 0);  // corners come from outside the picture
    EXPECT_EQ(px[(w * h - 1) * 4 + 3], 0);
    const std::size_t centre = (10 * w + 10) * 4;
    EXPECT_EQ(px[centre + 3], 255);
    EXPECT_EQ(px[centre + 0], 255);
    // Along the rotated edge alpha ramps through partial values.
    bool partial = false;
    for (std::size_t i = 3; i < px.size(); i += 4) partial |= px[i] > 0 && px[i] < 255;
    EXPECT_TRUE(partial);

    // A width of zero must be refused, although the buffer itself is valid.
    EXPECT_FALSE(rotate(px, 0, h, 30));
}
