// The kernels of the point adjustments, grain, window filters and blurs:
// against plain references where the result is exact, and the properties
// their names promise where it is a matter of look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/imaging/cells.h"
#include "platform/imaging/grain.h"
#include "platform/imaging/levels.h"
#include "platform/imaging/motion_blur.h"
#include "platform/imaging/rank.h"
#include "platform/imaging/shadow.h"

namespace vel::imaging {
namespace {

// Runs the effect kernels on small pseudo-random, flat or hand-drawn pictures. The rank filters
// are compared exactly with values gathered by window, while the other effects are held to
// properties such as order of means, grey staying grey or alpha kept. Adjustments, grain, mosaic,
// deinterlace and despeckle work in place, so their tests keep a copy of the source; window
// filters and motion blur write to a second buffer, and drop_shadow hands back an image of its
// own. The last test checks that refused calls leave their buffers as they were.
std::vector<uint8_t> picture(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * bpp);
    for (auto& b : v) {
        // Takes the top byte of each state, where this generator varies best. Seed 5 becomes
        // 1222621274 after wrapping at 32 bits, so the first byte is 72.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return v;
}

// The window's values of channel c around (x, y), edges repeating.
std::vector<int> window(const std::vector<uint8_t>& s, int32_t w, int32_t h, int32_t bpp, int32_t x,
                        int32_t y, int32_t c, int32_t r) {
    std::vector<int> v;
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
            // Clamped taps still count, so the window has (2r + 1)^2 values wherever it stands: 9
            // at radius 1, even in a corner, where the corner pixel appears four times. The
            // filters must weight edges the same way, or their medians would differ from the
            // sorted window.
            const int32_t sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
            v.push_back(s[(static_cast<size_t>(sy) * w + sx) * bpp + c]);
        }
    return v;
}

using WindowFilter = bool (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                              int32_t);

// Maximum, minimum, midpoint and median against the window's sorted values,
// at radii below, near and beyond the picture's size.
TEST(WindowFilters, RankFiltersMatchTheWindowsSortedValues) {
    const int32_t w = 13, h = 9, bpp = 3;
    const auto src = picture(w, h, bpp, 5);
    struct Case {
        const char* name;
        WindowFilter filter;
        // Takes the window by non-const reference because the median sorts it in place.
        std::function<int(std::vector<int>&)> want;
    };
    const Case cases[] = {
        {"maximum", maximum_filter,
         [](std::vector<int>& v) { return *std::max_element(v.begin(), v.end()); }},
        {"minimum", minimum_filter,
         [](std::vector<int>& v) { return *std::min_element(v.begin(), v.end()); }},
        {"midpoint", midpoint_filter,
         [](std::vector<int>& v) {
             // The added 1 rounds halves up: 10 and 13 give 24 / 2 = 12.
             return (*std::min_element(v.begin(), v.end()) + *std::max_element(v.begin(), v.end()) + 1) / 2;
         }},
        {"median", median_filter,
         [](std::vector<int>& v) {
             std::sort(v.begin(), v.end());
             // The count is odd, so this is the true middle value: v[4] of nine at radius 1.
             return v[v.size() / 2];
         }},
    };
    for (const Case& c : cases)
        for (int32_t r : {1, 2, 3, 6, 15}) {
            std::vector<uint8_t> dst(src.size());
            // Radius 15 exceeds both sides, so each window reaches the whole picture. Maximum and
            // minimum are then the same at each pixel of a channel, while the median still depends
            // on how often the edges repeat.
            ASSERT_TRUE(c.filter(src.data(), w, h, dst.data(), bpp, w * bpp, w * bpp, r, 7)) << c.name;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    for (int32_t ch = 0; ch < bpp; ++ch) {
                        // Gathered afresh for each byte, since the previous call may have
                        // reordered its window.
                        auto v = window(src, w, h, bpp, x, y, ch, r);
                        ASSERT_EQ(dst[(static_cast<size_t>(y) * w + x) * bpp + ch], c.want(v))
                            << c.name << " r=" << r << " at " << x << "," << y << " channel " << ch;
                    }
        }
}

TEST(WindowFilters, MeansOrderAndFlatPictures) {
    const int32_t w = 17, h = 11, bpp = 4;
    const auto src = picture(w, h, bpp, 9);
    std::vector<uint8_t> a(src.size()), g(src.size()), hm(src.size());
    ASSERT_TRUE(arithmetic_mean_filter(src.data(), w, h, a.data(), bpp, w * 4, w * 4, 2, 15));
    ASSERT_TRUE(geometric_mean_filter(src.data(), w, h, g.data(), bpp, w * 4, w * 4, 2, 15));
    ASSERT_TRUE(harmonic_mean_filter(src.data(), w, h, hm.data(), bpp, w * 4, w * 4, 2, 15));
    for (size_t i = 0; i < src.size(); ++i) {
        // For the same window, the harmonic mean is at most the geometric, which is at most the
        // arithmetic. Each result is rounded to a byte separately, so the order may slip by one
        // level.
        EXPECT_LE(hm[i], g[i] + 1) << i;
        EXPECT_LE(g[i], a[i] + 1) << i;
    }
    // A flat picture stays flat under every window filter, at every radius.
    const std::vector<uint8_t> flat(src.size(), 77);
    for (WindowFilter f : {arithmetic_mean_filter, geometric_mean_filter, harmonic_mean_filter,
                           maximum_filter, minimum_filter, midpoint_filter, median_filter})
        for (int32_t r : {0, 1, 4, 40}) {
            std::vector<uint8_t> out(src.size());
            // Radius 0 leaves a window of one pixel, and 40 goes far beyond both sides. The output
            // starts at zero, so a filter that returns true without writing fails the comparison.
            ASSERT_TRUE(f(flat.data(), w, h, out.data(), bpp, w * 4, w * 4, r, 15));
            EXPECT_EQ(out, flat) << "r=" << r;
        }
    // Unselected channels are copied.
    std::vector<uint8_t> out(src.size());
    // Mask 7 leaves out bit 3, so alpha must be copied into the new buffer.
    ASSERT_TRUE(median_filter(src.data(), w, h, out.data(), bpp, w * 4, w * 4, 3, 7));
    for (size_t i = 3; i < src.size(); i += 4) EXPECT_EQ(out[i], src[i]);
}

// Settings that promise the picture back, exactly.
TEST(EffectKernels, NeutralSettingsKeepThePicture) {
    const int32_t w = 9, h = 7;
    const auto src = picture(w, h, 4, 3);
    const int32_t zero[3] = {0, 0, 0};
    const std::pair<const char*, std::function<bool(uint8_t*)>> cases[] = {
        {"brightness/contrast 0",
         [&](uint8_t* p) { return adjust_brightness_contrast(p, w, h, 4, w * 4, 0, 0, 1); }},
        {"gamma 1", [&](uint8_t* p) { return adjust_gamma(p, w, h, 4, w * 4, 1.0, 0); }},
        {"tint 0 and 360",
         [&](uint8_t* p) {
             // Both turns run on the same buffer, and a full turn of 360 must land on the same
             // hues as none. The && stops at the first refusal, which then fails the test.
             return adjust_tint(p, w, h, 4, w * 4, 0, 0) && adjust_tint(p, w, h, 4, w * 4, 360, 0);
         }},
        {"colour balance 0",
         [&](uint8_t* p) { return adjust_color_balance(p, w, h, 4, w * 4, zero, zero, zero, 0, 0); }},
        {"mosaic 1", [&](uint8_t* p) { return mosaic(p, w, h, 4, w * 4, 1); }},
        {"grain 0",
         [&](uint8_t* p) {
             // The four kinds of grain run one after another on the same pixels, so a change made
             // by one of them remains for the final comparison.
             return add_gaussian_noise(p, w, h, 4, w * 4, 0, 0, 0, 0, 7) &&
                    add_uniform_noise(p, w, h, 4, w * 4, 0, 0, 0, 1, 7) &&
                    add_rayleigh_noise(p, w, h, 4, w * 4, 0, 0, 7) &&
                    add_negative_exp_noise(p, w, h, 4, w * 4, 0, 0, 7);
         }},
    };
    for (const auto& [name, run] : cases) {
        // A fresh copy for each case keeps one effect's changes from reaching the next.
        auto px = src;
        ASSERT_TRUE(run(px.data())) << name;
        EXPECT_EQ(px, src) << name;
    }
    std::vector<uint8_t> out(src.size());
    // Stands outside the table because it writes to a second buffer, while the table's cases take
    // a single one to change in place.
    ASSERT_TRUE(motion_blur(src.data(), w, h, w * 4, out.data(), w * 4, 4, 30, 0, 9, 0));
    EXPECT_EQ(out, src);
}

TEST(EffectKernels, LooksTheirNamesPromise) {
    const int32_t w = 16, h = 12;
    const auto src = picture(w, h, 4, 11);
    // Threshold: only black and white, R = G = B, alpha kept.
    auto px = src;
    ASSERT_TRUE(threshold(px.data(), w, h, 4, w * 4, 60, 200, 15));
    // Steps by pixel, as the black or white decision is made once for R, G and B together. Alpha
    // is compared with the source although mask 15 includes its bit.
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_TRUE(px[i] == 0 || px[i] == 255);
        EXPECT_EQ(px[i], px[i + 1]);
        EXPECT_EQ(px[i], px[i + 2]);
        EXPECT_EQ(px[i + 3], src[i + 3]);
    }
    // Greys stay grey under tint, equalisation of brightness and mono grain.
    std::vector<uint8_t> grey(src.size());
    // The comma makes both assignments the body of the loop. The first channel of the noise is
    // spread over R, G and B, and alpha becomes opaque.
    for (size_t i = 0; i < grey.size(); i += 4)
        grey[i] = grey[i + 1] = grey[i + 2] = src[i], grey[i + 3] = 255;
    for (int step = 0; step < 3; ++step) {
        // Starts again from the grey picture, so each effect is judged alone.
        px = grey;
        if (step == 0) {
            ASSERT_TRUE(adjust_tint(px.data(), w, h, 4, w * 4, 75, 0));
        }
        if (step == 1) {
            ASSERT_TRUE(brightness_histogram_equalize(px.data(), w, h, 4, w * 4, 20, 230));
        }
        if (step == 2) {
            ASSERT_TRUE(add_gaussian_noise(px.data(), w, h, 4, w * 4, 2000, 0, 0, 1, 7));
        }
        // Levels may move; only a difference between the channels of one pixel counts as a fault.
        for (size_t i = 0; i < px.size(); i += 4) {
            EXPECT_EQ(px[i], px[i + 1]) << step;
            EXPECT_EQ(px[i], px[i + 2]) << step;
        }
    }
    // Grain is the same on every run and never touches alpha.
    auto a = src, b = src;
    // Equal results from two identical calls mean the generator must not carry state from one call
    // to the next. The check against src below rules out grain that does nothing.
    ASSERT_TRUE(add_gaussian_noise(a.data(), w, h, 4, w * 4, 3000, 0, 0, 0, 7));
    ASSERT_TRUE(add_gaussian_noise(b.data(), w, h, 4, w * 4, 3000, 0, 0, 0, 7));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, src);
    for (size_t i = 3; i < a.size(); i += 4) EXPECT_EQ(a[i], src[i]);
    // One-sided grain only brightens.
    a = src;
    ASSERT_TRUE(add_rayleigh_noise(a.data(), w, h, 4, w * 4, 1500, 0, 7));
    // Holds only if sums stop at 255. Were 250 + 10 to wrap, it would give 4, which is darker than
    // the source.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_GE(a[i], src[i]);
    // Mosaic cells are constant.
    a = src;
    ASSERT_TRUE(mosaic(a.data(), w, h, 4, w * 4, 4));
    // Compares the first channel of each pixel with that of its cell's top left pixel. Integer
    // division finds the corner: for x = 9, y = 6 it is (8, 4). The 16 x 12 picture splits into
    // whole cells of four.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            EXPECT_EQ(a[(static_cast<size_t>(y) * w + x) * 4],
                      a[(static_cast<size_t>(y / 4 * 4) * w + x / 4 * 4) * 4]);
    // Deinterlace: even rows stay; with mode 1 each odd row repeats the one above.
    a = src;
    ASSERT_TRUE(deinterlace(a.data(), w, h, 4, w * 4, 1));
    // y & ~1 clears the lowest bit, so row 4 is compared with itself and row 5 with row 4. x
    // counts bytes, which brings alpha into the check.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w * 4; ++x)
            EXPECT_EQ(a[static_cast<size_t>(y) * w * 4 + x], src[static_cast<size_t>(y & ~1) * w * 4 + x]);
    // Despeckle: a lone bright pixel on flat grey goes, the flat stays.
    std::vector<uint8_t> speck(src.size(), 90);
    // Changes only the first channel of pixel (5, 5), far enough from the borders to have flat
    // neighbours on each side.
    speck[(5 * w + 5) * 4] = 250;
    ASSERT_TRUE(despeckle(speck.data(), w, h, 4, w * 4, 7));
    EXPECT_EQ(speck, std::vector<uint8_t>(src.size(), 90));
    // Motion blur along an angle and its opposite agree.
    std::vector<uint8_t> m1(src.size()), m2(src.size());
    // A smear centred on each pixel covers the same line at 0 and at 180 degrees. The samples may
    // be rounded differently, hence the tolerance of one level.
    ASSERT_TRUE(motion_blur(src.data(), w, h, w * 4, m1.data(), w * 4, 4, 0, 6, 7, 0));
    ASSERT_TRUE(motion_blur(src.data(), w, h, w * 4, m2.data(), w * 4, 4, 180, 6, 7, 0));
    for (size_t i = 0; i < m1.size(); ++i) EXPECT_NEAR(m1[i], m2[i], 1) << i;
}

TEST(EffectKernels, DropShadowKeepsShapesAndLeavesClearPicturesClear) {
    const int32_t w = 20, h = 14;
    std::vector<uint8_t> clear(static_cast<size_t>(w) * h * 4, 0), shape = clear;
    // Draws an opaque 5 x 5 square at columns and rows 4 to 8, with room below and to the right
    // for the shadow.
    for (int32_t y = 4; y < 9; ++y)
        for (int32_t x = 4; x < 9; ++x) {
            uint8_t* p = &shape[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
        }
    for (const auto* pic : {&clear, &shape}) {
        // drop_shadow sets the pointer and the size. The image then belongs to this test, which
        // hands it back through release_image on each turn of the loop.
        uint8_t* img = nullptr;
        int32_t iw = 0, ih = 0;
        ASSERT_TRUE(drop_shadow(pic->data(), w, h, 4, &img, &iw, &ih, 3, 2, 0, 0, 45, 1));
        ASSERT_EQ(iw, w);
        ASSERT_EQ(ih, h);
        for (size_t i = 0; i < pic->size(); i += 4) {
            // The shadow lies beneath the shape, so opaque pixels must keep colour and alpha. The
            // clear picture has no such pixels and is checked by alpha alone.
            if ((*pic)[i + 3] == 255) {
                EXPECT_EQ(std::vector<uint8_t>(img + i, img + i + 4),
                          std::vector<uint8_t>(pic->begin() + i, pic->begin() + i + 4));
            }
            if (pic == &clear) {
                EXPECT_EQ(img[i + 3], 0);
            }
        }
        if (pic == &shape) {
            // Pixel (11, 11) is three columns and rows beyond the square, so its alpha can come
            // only from the shadow.
            EXPECT_GT(img[(11 * w + 11) * 4 + 3], 0);  // the shadow falls down and right
        }
        release_image(img);
    }
}

// Bad rasters are refused and nothing is written.
TEST(EffectKernels, RefuseBadRasters) {
    // The 64 bytes are a 4 x 4 picture with four channels. The different fill values, 9 and 7,
    // would reveal a copy from one buffer to the other.
    std::vector<uint8_t> px(64, 9), out(64, 7);
    const auto same = px;
    const int32_t zero[3] = {};
    // Held as functions so that the loop below can run them one at a time and inspect both buffers
    // after each. The calls share these buffers, so a write by one is reported at its own index
    // first.
    const std::function<bool()> calls[] = {
        [&] { return adjust_gamma(nullptr, 4, 4, 4, 16, 1.2, 0); },
        [&] { return adjust_gamma(px.data(), 4, 4, 4, 8, 1.2, 0); },  // stride shorter than a row
        [&] { return threshold(px.data(), 0, 4, 4, 16, 0, 255, 15); },
        [&] { return adjust_color_balance(px.data(), 4, 4, 2, 8, zero, zero, zero, 10, 0); },
        [&] { return add_uniform_noise(px.data(), -4, 4, 4, 16, 100, 0, 0, 0, 7); },
        [&] { return mosaic(px.data(), 4, 4, 4, 16, 0); },
        [&] { return median_filter(px.data(), 4, 4, out.data(), 4, 16, 16, -1, 15); },
        [&] { return maximum_filter(px.data(), 4, 4, nullptr, 4, 16, 16, 1, 15); },
        [&] { return motion_blur(px.data(), 4, 4, 16, out.data(), 16, 4, 0, 3, 5, 7); },
        [&] {
            // Infinity has no integer value, so it has to be refused before it reaches the
            // arithmetic on pixels.
            return adjust_brightness_contrast(px.data(), 4, 4, 4, 16, std::numeric_limits<double>::infinity(),
                                              0, 1);
        },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        EXPECT_FALSE(calls[i]()) << i;
        EXPECT_EQ(px, same) << i;
        EXPECT_EQ(out, std::vector<uint8_t>(64, 7)) << i;
    }
}

}  // namespace
}  // namespace vel::imaging
