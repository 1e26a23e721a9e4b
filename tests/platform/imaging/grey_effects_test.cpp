// Relief, Canny edges, ridges and noise clouds on grey planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/imaging/grey_effects.h"

namespace vel::imaging {
namespace {

using Plane = std::vector<uint8_t>;

// Fills a w x h plane from a linear congruential generator, so the same seed gives the same bytes
// in each run. The multiplication wraps modulo 2^32 by unsigned arithmetic, and bits 16 to 23 are
// taken because the low bits of such a generator repeat quickly. With seed 3 the first byte is 83.
Plane noise_plane(int32_t w, int32_t h, uint32_t seed = 3) {
    Plane v(static_cast<std::size_t>(w) * h);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

// A flat plane has a surface normal pointing straight up, so only the vertical part of the light,
// sin(elevation), scales the colours. At 0.5 the factor is about 0.479 and a 40 becomes about 19;
// at 0 the picture turns black.
TEST(Emboss, FlatPictureTakesTheElevationsSine) {
    const int32_t w = 9, h = 7;
    const Plane grey(static_cast<std::size_t>(w) * h, 90);
    std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3), out(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(40 + i % 200);
    struct Case {
        double elevation;
    };
    for (const Case c : {Case{1.5699999332427979}, Case{0.5}, Case{0.0}}) {
        ASSERT_TRUE(
            emboss_rgb(grey.data(), w, h, w, 1.0, c.elevation, 25, rgb.data(), w * 3, out.data(), w * 3));
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], rgb[i] * std::sin(c.elevation), 1.0) << c.elevation;
    }
    // A slope facing the light is brighter than one facing away.
    Plane ramp(static_cast<std::size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ramp[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(x * 20);
    // The colour input is a uniform 200, so a difference between the two results can come only
    // from the shading of the ramp.
    std::vector<uint8_t> towards(rgb.size()), away(rgb.size()), white(rgb.size(), 200);
    // The surface rises to the right, so it faces left (azimuth pi).
    ASSERT_TRUE(
        emboss_rgb(ramp.data(), w, h, w, 3.14159, 0.7, 30, white.data(), w * 3, towards.data(), w * 3));
    ASSERT_TRUE(emboss_rgb(ramp.data(), w, h, w, 0.0, 0.7, 30, white.data(), w * 3, away.data(), w * 3));
    // Compares the first channel of pixel (4, 3), the centre of the 9 x 7 plane, which has
    // neighbours on all sides.
    EXPECT_GT(towards[(3 * w + 4) * 3], away[(3 * w + 4) * 3]);
    EXPECT_FALSE(emboss_rgb(grey.data(), w, h, w, 1.0, 0.5, -1, rgb.data(), w * 3, out.data(), w * 3));
}

TEST(Canny, FlatHasNoEdgesAndAStepGivesOneLine) {
    const int32_t w = 32, h = 20;
    const Plane flat(static_cast<std::size_t>(w) * h, 120);
    Plane edges(flat.size(), 7);
    // The output starts at 7, so a pixel the detector skipped would fail the comparison;
    // background is 255 and an edge is 0.
    ASSERT_TRUE(canny_edge_detector(flat.data(), w, h, edges.data(), 1.2, 0.35, 0.09));
    EXPECT_EQ(edges, Plane(flat.size(), 255));
    for (double sigma : {0.6, 1.5, 2.4}) {
        Plane step(flat.size());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) step[static_cast<std::size_t>(y) * w + x] = x < 13 ? 30 : 220;
        ASSERT_TRUE(canny_edge_detector(step.data(), w, h, edges.data(), sigma, 0.35, 0.09));
        // The first and last rows are left out of the check. The step lies between columns 12 and
        // 13, so either is a correct place for the line.
        for (int32_t y = 1; y + 1 < h; ++y) {
            int32_t count = 0, where = -1;
            for (int32_t x = 0; x < w; ++x)
                if (edges[static_cast<std::size_t>(y) * w + x] == 0) {
                    ++count;
                    where = x;
                }
            ASSERT_EQ(count, 1) << "row " << y << " sigma " << sigma;
            EXPECT_TRUE(where == 12 || where == 13);
        }
    }
    // A noisy picture has many edges at a low high threshold, fewer at a high one.
    const Plane busy = noise_plane(w, h);
    Plane many(busy.size()), few(busy.size());
    // Both thresholds rise between these two calls, from 0.2 to 0.5 and from 0.0 to 0.9, so the
    // comparison covers their joint effect.
    ASSERT_TRUE(canny_edge_detector(busy.data(), w, h, many.data(), 0.6, 0.2, 0.0));
    ASSERT_TRUE(canny_edge_detector(busy.data(), w, h, few.data(), 0.6, 0.5, 0.9));
    auto count_edges = [](const Plane& p) {
        std::size_t n = 0;
        for (uint8_t v : p) n += v == 0;
        return n;
    };
    EXPECT_GT(count_edges(many), count_edges(few));
    EXPECT_FALSE(canny_edge_detector(busy.data(), w, h, many.data(), 0.0, 0.2, 0.1));
}

TEST(Fingerprint, BandsAreTwoToned) {
    const int32_t w = 40, h = 10;
    const Plane flat(static_cast<std::size_t>(w) * h, 133);
    Plane out(flat.size());
    // One grey value falls into one band, so the output has a single tone; which of the two it is
    // stays open here.
    ASSERT_TRUE(fingerprint(flat.data(), w, h, w, out.data(), w, 17, 3, 0));
    for (uint8_t v : out) ASSERT_EQ(v, out[0]);
    Plane ramp(flat.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ramp[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(x * 6);
    for (int32_t white : {0, 1}) {
        ASSERT_TRUE(fingerprint(ramp.data(), w, h, w, out.data(), w, 8, 0, white));
        int32_t changes = 0;
        // Indexes below w read only the top row, which is enough because the rows of the ramp are
        // identical. The x > 0 test keeps out[x - 1] inside the buffer.
        for (int32_t x = 0; x < w; ++x) {
            ASSERT_TRUE(out[x] == 0 || out[x] == 255);
            changes += x > 0 && out[x] != out[x - 1];
        }
        EXPECT_GE(changes, 6);
        EXPECT_EQ(out[0], white ? 0 : 255);  // band 0 is the ground
    }
}

TEST(NoiseGenerators, CloudsAreSeededAndPersistenceWeighsOctaves) {
    const int32_t w = 64, h = 48;
    Plane a(static_cast<std::size_t>(w) * h), b(a.size()), one(a.size());
    ASSERT_TRUE(generate_hugo_noise(a.data(), w, h, w, 4, 6.0, 0.5));
    ASSERT_TRUE(generate_hugo_noise(b.data(), w, h, w, 4, 6.0, 0.5));
    EXPECT_EQ(a, b);
    // Octave k is weighted by persistence to the power k, so at 0 the four later octaves vanish.
    // Five octaves must then equal the single octave below, whose own weight is 1 whatever its
    // persistence.
    ASSERT_TRUE(generate_hugo_noise(b.data(), w, h, w, 5, 6.0, 0.0));
    ASSERT_TRUE(generate_hugo_noise(one.data(), w, h, w, 1, 6.0, 0.5));
    EXPECT_EQ(b, one);  // persistence 0 leaves the first octave alone
    EXPECT_NE(a, one);
    ASSERT_TRUE(generate_perlin_noise(a.data(), w, h, w, 0.5));
    ASSERT_TRUE(generate_perlin_noise(b.data(), w, h, w, 0.5));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(generate_perlin_noise(one.data(), w, h, w, 0.0));
    EXPECT_NE(a, one);
    uint8_t lo = 255, hi = 0;
    for (uint8_t v : a) {
        // The extremes start reversed, lo at 255 and hi at 0, so the first pixel sets both.
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GT(hi - lo, 60);  // clouds, not a flat field
    EXPECT_FALSE(generate_hugo_noise(a.data(), w, h, w, 0, 6.0, 0.5));
    EXPECT_FALSE(generate_perlin_noise(nullptr, w, h, w, 0.5));
}

}  // namespace
}  // namespace vel::imaging
