// Tone, painterly, screen and repair kernels on colour rasters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/imaging/artistic.h"

namespace vel::imaging {
namespace {

using Pixels = std::vector<uint8_t>;

// The bytes come from a linear congruential step, so the same seed gives the same picture on every
// run and failures repeat.
Pixels noise_picture(int32_t w, int32_t h, int32_t bpp, uint32_t seed = 7) {
    Pixels v(static_cast<std::size_t>(w) * h * bpp);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        // The byte is taken from bits 16 to 23, since the low bits of a generator with a
        // power-of-two modulus repeat after short cycles; the lowest merely alternates.
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

Pixels flat(int32_t w, int32_t h, int32_t bpp, uint8_t v) {
    return Pixels(static_cast<std::size_t>(w) * h * bpp, v);
}

// Left half one colour, right half another.
Pixels two_colours(int32_t w, int32_t h, const uint8_t* a, const uint8_t* b) {
    Pixels v(static_cast<std::size_t>(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c)
                v[(static_cast<std::size_t>(y) * w + x) * 3 + c] = x < w / 2 ? a[c] : b[c];
    return v;
}

// Each kernel is checked by an algebraic property as well as by value: inverting twice restores
// the picture, while posterizing or solarizing a second time changes nothing.
TEST(ToneKernels, NegativePosterizeSolarizeKeepTheirAlgebra) {
    const int32_t w = 17, h = 5;
    const Pixels original = noise_picture(w, h, 4);
    Pixels p = original;
    ASSERT_TRUE(invert_image(p.data(), w, h, 4, w * 4, 0));
    for (std::size_t i = 0; i < p.size(); ++i)
        ASSERT_EQ(p[i], i % 4 == 3 ? original[i] : 255 - original[i]) << i;  // alpha kept
    ASSERT_TRUE(invert_image(p.data(), w, h, 4, w * 4, 0));
    EXPECT_EQ(p, original);
    ASSERT_TRUE(invert_image(p.data(), w, h, 4, w * 4, 1));
    EXPECT_EQ(p[3], 255 - original[3]);  // option bit 0 takes alpha too

    Pixels q = noise_picture(w, h, 3);
    ASSERT_TRUE(posterize_rgb(q.data(), w, h, w * 3, 0));
    // Level argument 0 still yields four levels, 255 / 3 = 85 apart. They map to themselves, which
    // is why the second pass is expected to change nothing.
    for (uint8_t v : q) ASSERT_TRUE(v == 0 || v == 85 || v == 170 || v == 255) << int(v);
    Pixels again = q;
    ASSERT_TRUE(posterize_rgb(again.data(), w, h, w * 3, 0));
    EXPECT_EQ(again, q);

    Pixels s = noise_picture(w, h, 3), src = s;
    ASSERT_TRUE(solarize_image(s.data(), w, h, 3, w * 3, 0));
    // The fold sends 128 to 127 and 255 to 0, so no result exceeds 127 and the next pass finds
    // nothing at or above 128.
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], src[i] < 128 ? src[i] : 255 - src[i]);
    again = s;
    ASSERT_TRUE(solarize_image(again.data(), w, h, 3, w * 3, 0));
    EXPECT_EQ(again, s);
}

// The three channels are filled differently so that a stretch computed from all of them together
// would be caught: only the first may change.
TEST(ToneKernels, HistogramStretchSpreadsEachChannelOnItsOwn) {
    const int32_t w = 151, h = 1;
    Pixels p(static_cast<std::size_t>(w) * 3);
    for (int32_t x = 0; x < w; ++x) {
        p[x * 3] = static_cast<uint8_t>(50 + x);                 // 50..200
        p[x * 3 + 1] = static_cast<uint8_t>(x * 255 / (w - 1));  // full range already
        p[x * 3 + 2] = 90;                                       // flat
    }
    const Pixels src = p;
    ASSERT_TRUE(histogram_stretch(p.data(), w, h, 3, w * 3, 0.0, 0.0, 15));
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[(w - 1) * 3], 255);
    for (int32_t x = 1; x < w; ++x) ASSERT_GE(p[x * 3], p[(x - 1) * 3]);
    for (int32_t x = 0; x < w; ++x) {
        ASSERT_EQ(p[x * 3 + 1], src[x * 3 + 1]);
        ASSERT_EQ(p[x * 3 + 2], 90);
    }
    // Clipping 10 % at each end: the darkest tenth all goes to 0.
    p = src;
    ASSERT_TRUE(histogram_stretch(p.data(), w, h, 3, w * 3, 10.0, 10.0, 1));
    // Ten percent of 151 pixels is about 15, so x = 10 lies inside the clipped dark tenth and x =
    // w - 11, ten from the top, inside the bright one.
    EXPECT_EQ(p[10 * 3], 0);
    EXPECT_EQ(p[(w - 11) * 3], 255);
    EXPECT_EQ(p[1], src[1]);  // green not in the mask
}

// Each call has one bad argument in an otherwise valid 4 x 4 request: a null plane, a zero or
// negative size, an unsupported pixel size, a stride below the row length, or a radius, frame
// width or cell size out of range. Buffer b differs from a, so a kernel that copied before
// refusing would be noticed at the end.
TEST(ArtisticKernels, RefuseBadRastersAndWriteNothing) {
    Pixels a = flat(4, 4, 4, 9), b = flat(4, 4, 4, 7);
    const Pixels untouched = b;
    uint8_t* n = nullptr;
    EXPECT_FALSE(invert_image(n, 4, 4, 3, 12, 0));
    EXPECT_FALSE(invert_image(a.data(), 4, 4, 2, 12, 0));
    EXPECT_FALSE(posterize_rgb(a.data(), 0, 4, 12, 0));
    EXPECT_FALSE(solarize_image(a.data(), 4, 4, 3, 11, 0));  // stride shorter than a row
    EXPECT_FALSE(histogram_stretch(a.data(), 4, -1, 3, 12, 0, 0, 7));
    EXPECT_FALSE(oil_paint_rgb(a.data(), 4, 4, 12, b.data(), 12, -1, 8, 0));
    EXPECT_FALSE(watercolor_tint_rgb(a.data(), 4, 4, 12, nullptr, 12, 0.5, 0));
    EXPECT_FALSE(gauzy_rgb(a.data(), 4, 4, 12, b.data(), 0, 0.5, 0.5, 0.5, 0));
    EXPECT_FALSE(stipple(nullptr, 4, 4, 12, b.data(), 12, 50, 0, 0));
    EXPECT_FALSE(halftone(a.data(), 4, 4, 3, 12, 0, 0));
    EXPECT_FALSE(generate_colored_noise(a.data(), 4, 0, 12, 0, 10, 0));
    EXPECT_FALSE(crackle_rgb(a.data(), 4, 4, 12, b.data(), 8, 0, 50, 0));
    EXPECT_FALSE(scribble(a.data(), -4, 4, b.data(), 0, 0, 50));
    EXPECT_FALSE(shade_bevel_edge(a.data(), 4, 4, 12, -1, 3, 0, 200, 200, 50, 50, 100));
    EXPECT_FALSE(sharpen_more(a.data(), 4, 4, b.data(), 5, 20, 20, 1, 1.0, 7));
    // The last factor may not be 0.0, whereas 0.0 for the one before it is accepted and copies the
    // source.
    EXPECT_FALSE(unsharp_mask(a.data(), 4, 4, 3, 12, b.data(), 12, 0, 1.0, 0.0, 7));
    EXPECT_FALSE(dust_and_scratches(a.data(), 4, 4, b.data(), 3, 12, 12, 0, 10, 1.0, 7));
    EXPECT_EQ(b, untouched);
}

// A bin that holds a single colour averages to exactly that colour, so flat pictures must come
// back unchanged and two-colour pictures must keep their two colours. A third colour would mean
// that different ones were averaged together.
TEST(PainterlyKernels, OilPaintKeepsFlatAndTwoColourPictures) {
    const int32_t w = 24, h = 9;
    const uint8_t red[3] = {200, 30, 40}, blue[3] = {20, 40, 220};
    for (int32_t flags : {0, 1, 2, 3}) {
        for (int32_t levels : {1, 8, 255}) {
            const Pixels f = flat(w, h, 3, 77);
            Pixels out(f.size());
            ASSERT_TRUE(oil_paint_rgb(f.data(), w, h, w * 3, out.data(), w * 3, 3, levels, flags));
            EXPECT_EQ(out, f);
            if (levels == 1) continue;  // one bin averages the two colours
            const Pixels two = two_colours(w, h, red, blue);
            ASSERT_TRUE(oil_paint_rgb(two.data(), w, h, w * 3, out.data(), w * 3, 4, levels, flags));
            std::set<std::vector<uint8_t>> colours;
            for (std::size_t i = 0; i < out.size(); i += 3) colours.insert({out[i], out[i + 1], out[i + 2]});
            if (flags & 2) {
                // Channels pick their bins alone, so mixed pixels may pair them differently,
                // but each channel keeps one of its two values.
                for (std::size_t i = 0; i < out.size(); ++i)
                    ASSERT_TRUE(out[i] == red[i % 3] || out[i] == blue[i % 3]);
            } else {
                EXPECT_EQ(colours.size(), 2u) << flags << " " << levels;
            }
        }
    }
}

// A mix of 0.0 must return the source byte for byte, for flags 0 and 3 alike, so no blur or
// rounding may leak through.
TEST(PainterlyKernels, NoMixLeavesTheSource) {
    const int32_t w = 13, h = 11;
    const Pixels src = noise_picture(w, h, 3);
    Pixels out(src.size());
    for (int32_t flags : {0, 3}) {
        ASSERT_TRUE(watercolor_tint_rgb(src.data(), w, h, w * 3, out.data(), w * 3, 0.0, flags));
        EXPECT_EQ(out, src);
        ASSERT_TRUE(gauzy_rgb(src.data(), w, h, w * 3, out.data(), w * 3, 0.5, 0.5, 0.0, flags));
        EXPECT_EQ(out, src);
    }
    // Screened gauze only lightens; multiplied only darkens.
    ASSERT_TRUE(gauzy_rgb(src.data(), w, h, w * 3, out.data(), w * 3, 0.3, 0.5, 1.0, 0));
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_GE(out[i], src[i]);
    ASSERT_TRUE(gauzy_rgb(src.data(), w, h, w * 3, out.data(), w * 3, 0.3, 0.0, 1.0, 1));
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_LE(out[i], src[i]);
}

// Counts bytes strictly below v, not pixels, so a black RGB pixel adds three.
std::size_t count_below(const Pixels& p, uint8_t v) {
    return static_cast<std::size_t>(std::count_if(p.begin(), p.end(), [&](uint8_t b) { return b < v; }));
}

// White needs no ink, so both kernels must return it untouched in either style. The darker grey
// must then collect more ink than the lighter one under identical settings, and a repeated
// scribble must agree with the first.
TEST(ScreenKernels, StippleAndScribbleInkOnlyWhereTheyShould) {
    const int32_t w = 64, h = 48;
    const Pixels white = flat(w, h, 3, 255), light = flat(w, h, 3, 190), dark = flat(w, h, 3, 60);
    Pixels out(white.size()), again(white.size());
    for (int32_t style : {0, 1}) {
        ASSERT_TRUE(stipple(white.data(), w, h, w * 3, out.data(), w * 3, 100, 1, style));
        EXPECT_EQ(out, white);
        ASSERT_TRUE(scribble(white.data(), w, h, out.data(), style, 1, 100));
        EXPECT_EQ(out, white);
    }
    ASSERT_TRUE(stipple(light.data(), w, h, w * 3, out.data(), w * 3, 80, 0, 0));
    const std::size_t light_ink = count_below(out, 128);
    ASSERT_TRUE(stipple(dark.data(), w, h, w * 3, out.data(), w * 3, 80, 0, 0));
    EXPECT_GT(count_below(out, 128), light_ink);
    EXPECT_GT(light_ink, 0u);
    ASSERT_TRUE(scribble(dark.data(), w, h, out.data(), 0, 0, 100));
    ASSERT_TRUE(scribble(dark.data(), w, h, again.data(), 0, 0, 100));
    EXPECT_EQ(out, again);  // seeded
    EXPECT_GT(count_below(out, 128), 0u);
}

TEST(ScreenKernels, HalftoneCoversItsDarkness) {
    const int32_t w = 96, h = 96;
    for (int32_t per_channel : {0, 1})
        for (uint8_t grey : {uint8_t{40}, uint8_t{128}, uint8_t{220}}) {
            Pixels p = flat(w, h, 4, grey);
            // Alpha gets a marker value distinct from 0 and 255, so any screening of it fails the
            // check below.
            for (std::size_t i = 3; i < p.size(); i += 4) p[i] = 99;
            ASSERT_TRUE(halftone(p.data(), w, h, 4, w * 4, 8, per_channel));
            std::size_t black = 0, total = 0;
            for (std::size_t i = 0; i < p.size(); ++i) {
                if (i % 4 == 3) {
                    ASSERT_EQ(p[i], 99);  // alpha untouched
                    continue;
                }
                ASSERT_TRUE(p[i] == 0 || p[i] == 255);
                black += p[i] == 0;
                ++total;
            }
            // Expected ink shares are 215 / 255 = 0.84 for grey 40, 0.50 for 128 and 0.14 for 220;
            // dots are made of whole pixels, hence the tolerance of 0.06.
            EXPECT_NEAR(static_cast<double>(black) / total, (255 - grey) / 255.0, 0.06) << int(grey);
        }
    Pixels one = noise_picture(5, 5, 3);
    ASSERT_TRUE(halftone(one.data(), 5, 5, 3, 15, 1, 0));  // cell 1 still screens
    for (uint8_t v : one) ASSERT_TRUE(v == 0 || v == 255);
}

TEST(ScreenKernels, ColouredNoiseSpreadsAroundTheColour) {
    const int32_t w = 40, h = 30;
    // The colour packs its first channel in the low byte: 128, then 100, then 150.
    const uint32_t c = 128 | (100u << 8) | (150u << 16);
    Pixels p(static_cast<std::size_t>(w) * h * 3);
    ASSERT_TRUE(generate_colored_noise(p.data(), w, h, w * 3, c, 0, 0));
    for (std::size_t i = 0; i < p.size(); i += 3)
        ASSERT_TRUE(p[i] == 128 && p[i + 1] == 100 && p[i + 2] == 150);
    ASSERT_TRUE(generate_colored_noise(p.data(), w, h, w * 3, c, 20, 1));
    bool varied = false;
    for (std::size_t i = 0; i < p.size(); i += 3) {
        const int32_t d = p[i] - 128;
        // 20 percent of 255 is 51. With base values between 100 and 150 a shift of 51 never
        // reaches 0 or 255, so clamping cannot break the equality of the three offsets.
        ASSERT_LE(std::abs(d), 51);
        ASSERT_EQ(p[i + 1] - 100, d);  // shared offsets
        ASSERT_EQ(p[i + 2] - 150, d);
        varied |= d != 0;
    }
    EXPECT_TRUE(varied);
}

// Strength 0 must copy the source. At strength 100, a last argument of 0 may only lower bytes and
// 1 may only raise them.
TEST(ScreenKernels, CrackleDarkensOrLightensOnlyAlongCracks) {
    const int32_t w = 80, h = 60;
    const Pixels src = noise_picture(w, h, 3);
    Pixels out(src.size());
    ASSERT_TRUE(crackle_rgb(src.data(), w, h, w * 3, out.data(), w * 3, 0, 0, 0));
    EXPECT_EQ(out, src);
    ASSERT_TRUE(crackle_rgb(src.data(), w, h, w * 3, out.data(), w * 3, 0, 100, 0));
    std::size_t changed = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_LE(out[i], src[i]);
        changed += out[i] != src[i];
    }
    // Of 14400 bytes, more than 288 and fewer than 7200 must change: cracks exist but stay thin.
    // Bytes already at 0 cannot get darker and so count as unchanged.
    EXPECT_GT(changed, out.size() / 50);
    EXPECT_LT(changed, out.size() / 2);
    ASSERT_TRUE(crackle_rgb(src.data(), w, h, w * 3, out.data(), w * 3, 3, 100, 1));
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_GE(out[i], src[i]);
}

TEST(ScreenKernels, BevelShadesOnlyTheFrame) {
    const int32_t w = 30, h = 20, width = 4;
    const Pixels src = flat(w, h, 3, 128);
    Pixels p = src;
    ASSERT_TRUE(shade_bevel_edge(p.data(), w, h, w * 3, 0, 3, 0, 255, 255, 0, 0, 100));
    EXPECT_EQ(p, src);
    ASSERT_TRUE(shade_bevel_edge(p.data(), w, h, w * 3, width, 3, 0, 255, 255, 0, 0, 100));
    auto at = [&](int32_t x, int32_t y) { return p[(static_cast<std::size_t>(y) * w + x) * 3]; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (x >= width && y >= width && x < w - width && y < h - width) {
                ASSERT_EQ(at(x, y), 128);
            }
    EXPECT_GT(at(w / 2, 0), 128);                   // top lit
    EXPECT_GT(at(0, h / 2), 128);                   // left lit
    EXPECT_LT(at(w / 2, h - 1), 128);               // bottom shaded
    EXPECT_LT(at(w - 1, h / 2), 128);               // right shaded
    // Row 0 is the outermost of the four frame rows and row 3 the innermost, so the shading has to
    // fade inward.
    EXPECT_GT(at(w / 2, 0), at(w / 2, width - 1));  // strongest at the rim
}

// A vertical step 40 | 200 across the middle of a w x h RGB picture.
Pixels step_picture(int32_t w, int32_t h) {
    // 40 and 200 sit away from the ends of the range, so an overshoot on either side has room to
    // show before clamping.
    Pixels v(static_cast<std::size_t>(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c)
                v[(static_cast<std::size_t>(y) * w + x) * 3 + c] = x < w / 2 ? 40 : 200;
    return v;
}

TEST(RepairKernels, SharpeningOvershootsStepsAndLeavesFlatAreas) {
    const int32_t w = 20, h = 6;
    const Pixels step = step_picture(w, h);
    Pixels out(step.size());
    ASSERT_TRUE(sharpen_more(step.data(), w, h, out.data(), 3, w * 3, w * 3, 2, 0.0, 7));
    EXPECT_EQ(out, step);
    ASSERT_TRUE(unsharp_mask(step.data(), w, h, 3, w * 3, out.data(), w * 3, 0, 0.0, 1.0, 7));
    EXPECT_EQ(out, step);
    // The largest difference in the picture is 200 - 40 = 160, which a threshold of 255 always
    // excludes.
    ASSERT_TRUE(unsharp_mask(step.data(), w, h, 3, w * 3, out.data(), w * 3, 255, 2.0, 1.0, 7));
    EXPECT_EQ(out, step);  // nothing passes the threshold
    // Reads out at the time of the call, so it must follow each kernel directly. It looks at row
    // 2: columns 9 and 10 on either side of the step, and the outer columns 0 and 19, where
    // nothing may change.
    auto check = [&](const char* what) {
        const std::size_t row = static_cast<std::size_t>(2) * w * 3;
        EXPECT_LT(out[row + (w / 2 - 1) * 3], 40) << what;  // dark side darker at the step
        EXPECT_GT(out[row + (w / 2) * 3], 200) << what;     // light side lighter
        EXPECT_EQ(out[row], 40) << what;                    // far from the step unchanged
        EXPECT_EQ(out[row + (w - 1) * 3], 200) << what;
    };
    ASSERT_TRUE(sharpen_more(step.data(), w, h, out.data(), 3, w * 3, w * 3, 2, 1.0, 7));
    check("sharpen more");
    ASSERT_TRUE(unsharp_mask(step.data(), w, h, 3, w * 3, out.data(), w * 3, 0, 1.0, 1.0, 7));
    check("unsharp mask");
}

TEST(RepairKernels, DustAndScratchesRemovesALoneSpeck) {
    const int32_t w = 15, h = 15;
    Pixels p = flat(w, h, 3, 100);
    // Only the second channel of the centre pixel is raised, by 150, so a repair that touched
    // other channels or neighbours would show.
    p[(7 * w + 7) * 3 + 1] = 250;
    Pixels out(p.size());
    ASSERT_TRUE(dust_and_scratches(p.data(), w, h, out.data(), 3, w * 3, w * 3, 2, 255, 1.0, 7));
    EXPECT_EQ(out, p);  // threshold 255: nothing stands out enough
    // In the 5 x 5 window 24 of 25 values are 100, so the median is 100; the speck differs by 150,
    // more than 20, and is replaced.
    ASSERT_TRUE(dust_and_scratches(p.data(), w, h, out.data(), 3, w * 3, w * 3, 2, 20, 1.0, 7));
    EXPECT_EQ(out, flat(w, h, 3, 100));
    ASSERT_TRUE(dust_and_scratches(p.data(), w, h, out.data(), 3, w * 3, w * 3, 2, 20, 0.5, 7));
    EXPECT_EQ(out[(7 * w + 7) * 3 + 1], 175);  // half-way repair
    // A ramp has no outliers: its median is its own value inside.
    Pixels ramp(static_cast<std::size_t>(w) * h * 3);
    // This also holds at the border: at x = 0 with radius 3, clamping makes four of the seven
    // window columns equal 0, so the median is still 0.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c)
                ramp[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(x * 10);
    ASSERT_TRUE(dust_and_scratches(ramp.data(), w, h, out.data(), 3, w * 3, w * 3, 3, 0, 1.0, 7));
    EXPECT_EQ(out, ramp);
}

// Both median engines (sliding pixels for small radii, column histograms for
// large ones) against a plain sort of every window.
TEST(RepairKernels, DustAndScratchesTakesTheWindowMedian) {
    const int32_t w = 37, h = 29;
    const Pixels src = noise_picture(w, h, 3, 5);
    Pixels out(src.size());
    // Radius 20 gives a window of 41 x 41, larger than the 37 x 29 picture, so clamping is
    // exercised on every side at once.
    for (int32_t r : {1, 3, 11, 12, 20}) {
        // Threshold -1 lets even a difference of 0 pass, so at full strength the output is the
        // bare median.
        ASSERT_TRUE(dust_and_scratches(src.data(), w, h, out.data(), 3, w * 3, w * 3, r, -1, 1.0, 7));
        for (int32_t y = 0; y < h; y += 3)
            for (int32_t x = 0; x < w; x += 2)
                for (int32_t c = 0; c < 3; ++c) {
                    std::vector<uint8_t> window;
                    for (int32_t dy = -r; dy <= r; ++dy)
                        for (int32_t dx = -r; dx <= r; ++dx) {
                            const int32_t sx = std::clamp(x + dx, 0, w - 1),
                                          sy = std::clamp(y + dy, 0, h - 1);
                            window.push_back(src[(static_cast<std::size_t>(sy) * w + sx) * 3 + c]);
                        }
                    std::sort(window.begin(), window.end());
                    // The window has (2r + 1) squared entries, an odd count, so size / 2 is the
                    // exact middle: index 4 of 9 for radius 1.
                    ASSERT_EQ(out[(static_cast<std::size_t>(y) * w + x) * 3 + c], window[window.size() / 2])
                        << "r " << r << " at " << x << "," << y;
                }
    }
}

}  // namespace
}  // namespace vel::imaging
