// The imaging library's general kernels against plain per-pixel references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/imaging/kernels.h"

namespace vel::imaging {
namespace {

// Makes a tightly packed picture, rows of w * bpp bytes without padding, that depends only on its
// arguments. Tests give source and destination different seeds so that a pixel that was not
// copied, or was copied wrongly, stands out. With seed 1 the first byte is 198.
std::vector<uint8_t> pattern(int32_t w, int32_t h, int32_t bpp, uint32_t seed = 1) {
    std::vector<uint8_t> v(static_cast<std::size_t>(w) * h * bpp);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

TEST(Overlay, ClipsToTheDestinationForEveryPixelSize) {
    struct Case {
        int32_t x, y;
    };
    // The 4 x 3 source meets the 7 x 5 destination fully inside, cut at the top left, and cut at
    // the bottom right. At x = -4 its last column ends just before column 0, so nothing shows. The
    // last pair would overflow 32-bit sums of position and size.
    const Case cases[] = {{0, 0},  {2, 1}, {-2, -1},  {5, 3},
                          {-4, 2}, {7, 7}, {-100, 0}, {INT32_MIN, INT32_MAX}};
    const int32_t sw = 4, sh = 3, dw = 7, dh = 5;
    for (int32_t bpp : {1, 2, 3, 4, 8}) {
        for (const Case& c : cases) {
            const auto src = pattern(sw, sh, bpp, 7);
            auto dst = pattern(dw, dh, bpp, 9);
            // The expectation starts as a copy of the destination, so the final comparison also
            // proves that bytes outside the overlap were left alone.
            auto expect = dst;
            for (int32_t y = 0; y < sh; ++y)
                for (int32_t x = 0; x < sw; ++x) {
                    // Widened before adding, because INT32_MAX + 1 in 32 bits is undefined
                    // behaviour and the reference must stay correct for the extreme case.
                    const int64_t dx = int64_t{c.x} + x, dy = int64_t{c.y} + y;
                    if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) continue;
                    for (int32_t k = 0; k < bpp; ++k)
                        expect[(dy * dw + dx) * bpp + k] = src[(y * sw + x) * bpp + k];
                }
            // Success is required even when the source lies wholly outside: having nothing to draw
            // is not an error.
            ASSERT_TRUE(overlay(src.data(), sw, sh, sw * bpp, dst.data(), dw, dh, dw * bpp, c.x, c.y, bpp));
            EXPECT_EQ(dst, expect) << "bpp " << bpp << " at " << c.x << "," << c.y;
        }
    }
}

TEST(Overlay, RefusesBadArguments) {
    std::vector<uint8_t> a(64), b(64);
    EXPECT_FALSE(overlay(a.data(), 2, 2, 8, b.data(), 2, 2, 8, 0, 0, 5));
    EXPECT_FALSE(overlay(nullptr, 2, 2, 8, b.data(), 2, 2, 8, 0, 0, 4));
    // Two pixels of 4 bytes need rows of 8, so a stride of 7 is one byte short.
    EXPECT_FALSE(overlay(a.data(), 2, 2, 7, b.data(), 2, 2, 8, 0, 0, 4));
    EXPECT_FALSE(overlay(a.data(), 2, 2, 8, b.data(), -2, 2, 8, 0, 0, 4));
}

using Resampler = bool (*)(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t,
                           int32_t);

// Every method through one signature, the named filters included.
std::vector<std::pair<
    std::string, std::function<bool(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t)>>>
all_methods() {
    // Pairs each method's name, used in failure messages, with a callable that takes no strides.
    // The wrappers work them out as width times bpp, so tests going through this list must pass
    // tightly packed pictures.
    std::vector<std::pair<std::string, std::function<bool(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t,
                                                          int32_t, int32_t)>>>
        m;
    const std::pair<const char*, Resampler> plain[] = {{"bilinear", resize_bilinear},
                                                       {"bicubic", resize_bicubic},
                                                       {"nearest", resample_nearest},
                                                       {"decimate", decimate}};
    for (const auto& [name, fn] : plain)
        m.emplace_back(name,
                       [fn](const uint8_t* s, int32_t sw, int32_t sh, uint8_t* d, int32_t dw, int32_t dh,
                            int32_t bpp) { return fn(s, sw, sh, sw * bpp, d, dw, dh, dw * bpp, bpp); });
    // The order is part of the contract: a name's position here must be the index that
    // resample_filter_index returns and that resize_filtered accepts. Reordering the list breaks
    // the check below.
    const char* names[] = {"Box",     "Triangle", "Hamming",  "Gaussian", "Bell",    "B-Spline", "Cubic 1",
                           "Cubic 2", "Lanczos3", "Mitchell", "Sinc",     "Hermite", "Hanning",  "Catrom"};
    for (int32_t i = 0; i < 14; ++i) {
        EXPECT_EQ(resample_filter_index(names[i]), i);
        // The index is captured by value because the callable outlives the loop that made it.
        m.emplace_back(names[i], [i](const uint8_t* s, int32_t sw, int32_t sh, uint8_t* d, int32_t dw,
                                     int32_t dh, int32_t bpp) {
            return resize_filtered(s, sw, sh, sw * bpp, d, dw, dh, dw * bpp, bpp, i);
        });
    }
    return m;
}

TEST(Resample, SameSizeCopiesAndFlatStaysFlat) {
    // The smoothing kernels (nonzero at whole-pixel distances) soften even at
    // the same size; every other method copies.
    const std::set<std::string> smoothing = {"Gaussian", "Bell", "B-Spline", "Mitchell"};
    for (const auto& [name, fn] : all_methods()) {
        for (int32_t bpp : {1, 3, 4, 8}) {
            // Leaves only the loop over pixel sizes, so a smoothing filter still goes through the
            // flat-picture check below.
            if (smoothing.count(name)) break;
            const auto src = pattern(9, 7, bpp, 3);
            std::vector<uint8_t> dst(src.size());
            ASSERT_TRUE(fn(src.data(), 9, 7, dst.data(), 9, 7, bpp)) << name;
            EXPECT_EQ(dst, src) << name << " bpp " << bpp;
        }
        // A flat picture stays flat at any scale: the weights always sum to 1.
        const std::vector<uint8_t> flat(13 * 11 * 4, 200);
        // Shrinks both axes, enlarges both, collapses to one pixel, and stretches the height while
        // the width stays at 13.
        for (auto [w, h] : {std::pair{5, 3}, std::pair{29, 23}, std::pair{1, 1}, std::pair{13, 40}}) {
            std::vector<uint8_t> dst(static_cast<std::size_t>(w) * h * 4, 0);
            ASSERT_TRUE(fn(flat.data(), 13, 11, dst.data(), w, h, 4)) << name;
            for (uint8_t v : dst) ASSERT_EQ(v, 200) << name << " to " << w << "x" << h;
        }
    }
}

TEST(Resample, HandComputedValues) {
    // Two pixels 0 and 255 stretched to four: the centres fall at -0.25, 0.25,
    // 0.75, 1.25 source pixels, the edges held.
    const uint8_t two[2] = {0, 255};
    uint8_t four[4];
    // Centre x maps to (x + 0.5) * 2 / 4 - 0.5. At 0.25 the blend is 63.75, rounded to 64, and at
    // 0.75 it is 191.25, rounded to 191. The outer two centres are clamped to the end pixels.
    ASSERT_TRUE(resize_bilinear(two, 2, 1, 2, four, 4, 1, 4, 1));
    EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{0, 64, 191, 255}));
    // Nearest takes the pixel that contains the centre: 0.25 and 0.75 fall in pixel 0, 1.25 and
    // 1.75 in pixel 1.
    ASSERT_TRUE(resample_nearest(two, 2, 1, 2, four, 4, 1, 4, 1));
    EXPECT_EQ(std::vector<uint8_t>(four, four + 4), (std::vector<uint8_t>{0, 0, 255, 255}));

    // Area average halves a picture into exact 2x2 means, rounded half up.
    const auto src = pattern(8, 6, 3, 5);
    std::vector<uint8_t> dst(4 * 3 * 3);
    ASSERT_TRUE(decimate(src.data(), 8, 6, 24, dst.data(), 4, 3, 12, 3));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                auto at = [&](int32_t sx, int32_t sy) { return uint32_t{src[(sy * 8 + sx) * 3 + c]}; };
                const uint32_t sum =
                    at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                // Adding 2 before dividing by 4 rounds halves up: a sum of 42, mean 10.5, gives 44
                // / 4 = 11.
                EXPECT_EQ(dst[(y * 4 + x) * 3 + c], (sum + 2) / 4);
            }
    // Three pixels into two: each output covers one and a half inputs.
    const uint8_t three[3] = {0, 90, 180};
    uint8_t out2[2];
    ASSERT_TRUE(decimate(three, 3, 1, 3, out2, 2, 1, 2, 1));
    EXPECT_EQ(out2[0], 30);   // (0 * 1 + 90 * 0.5) / 1.5
    EXPECT_EQ(out2[1], 150);  // (90 * 0.5 + 180 * 1) / 1.5
}

TEST(Resample, BilinearMatchesAPlainReference) {
    // The width grows from 7 to 17 while the height shrinks from 5 to 3, so swapping the two scale
    // factors would show.
    const int32_t sw = 7, sh = 5, dw = 17, dh = 3;
    const auto src = pattern(sw, sh, 2, 11);
    std::vector<uint8_t> dst(static_cast<std::size_t>(dw) * dh * 2);
    ASSERT_TRUE(resize_bilinear(src.data(), sw, sh, sw * 2, dst.data(), dw, dh, dw * 2, 2));
    // Turns a source position into two neighbouring indexes and the weight of the second. Clamping
    // to 0 and n - 1 holds the edges: for n = 7 and x = 16 of 17 the position 6.29 becomes 6, both
    // indexes are 6 and the weight is 0.
    auto sample = [&](double fx, int32_t n, int32_t& i0, int32_t& i1, double& t) {
        fx = std::fmin(std::fmax(fx, 0.0), n - 1.0);
        i0 = static_cast<int32_t>(std::floor(fx));
        i1 = std::min(i0 + 1, n - 1);
        t = fx - i0;
    };
    for (int32_t y = 0; y < dh; ++y)
        for (int32_t x = 0; x < dw; ++x)
            for (int32_t c = 0; c < 2; ++c) {
                int32_t x0, x1, y0, y1;
                double tx, ty;
                sample((x + 0.5) * sw / dw - 0.5, sw, x0, x1, tx);
                sample((y + 0.5) * sh / dh - 0.5, sh, y0, y1, ty);
                auto at = [&](int32_t px, int32_t py) { return double(src[(py * sw + px) * 2 + c]); };
                const double top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
                const double bot = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
                const double v = top * (1 - ty) + bot * ty;
                // Rounding to a whole byte may be off by 0.5; the extra 0.01 leaves room for small
                // differences in arithmetic.
                EXPECT_NEAR(dst[(y * dw + x) * 2 + c], v, 0.51) << x << "," << y;
            }
}

TEST(Resample, SixteenBitChannelsScaleAsWholeValues) {
    // Bytewise scaling would mix 0x00FF and 0x0100 into 0x007F or 0x017F.
    const uint16_t src[4] = {0x00FF, 0x0100, 0x00FF, 0x0100};
    uint16_t one = 0;
    // Strides are in bytes although the pointers are to 16-bit values: two one-channel pixels make
    // a row of 4, one makes a row of 2.
    ASSERT_TRUE(decimate16(src, 2, 2, 4, &one, 1, 1, 2, 1));
    EXPECT_EQ(one, 0x0100);  // 0x00FF.8 rounded up
    const uint16_t edge[2] = {0, 65535};
    uint16_t four[4];
    ASSERT_TRUE(resize_bilinear16(edge, 2, 1, 4, four, 4, 1, 8, 1));
    EXPECT_EQ(four[0], 0);
    EXPECT_EQ(four[1], 16384);  // 65535 / 4 rounded
    EXPECT_EQ(four[3], 65535);
    EXPECT_FALSE(decimate16(src, 2, 2, 3, &one, 1, 1, 2, 1));  // odd stride
}

TEST(Resample, ExtremeRatiosAndBadArguments) {
    const auto line = pattern(4000, 1, 1, 2);
    uint8_t one = 0;
    // One output pixel has to gather a whole row of 4000, so the filters' reach must grow with the
    // reduction. Only success is checked here, not the value.
    for (const auto& [name, fn] : all_methods()) ASSERT_TRUE(fn(line.data(), 4000, 1, &one, 1, 1, 1)) << name;
    std::vector<uint8_t> wide(3000);
    for (const auto& [name, fn] : all_methods())
        ASSERT_TRUE(fn(line.data(), 1, 1, wide.data(), 3000, 1, 1)) << name;

    std::vector<uint8_t> a(64, 1), b(64, 7);
    const auto before = b;
    EXPECT_FALSE(resize_bilinear(nullptr, 2, 2, 8, b.data(), 2, 2, 8, 4));
    EXPECT_FALSE(resize_bilinear(a.data(), 2, 2, 8, b.data(), 0, 2, 8, 4));
    // Two 4-byte pixels need 8 bytes per destination row, and only 4 are given.
    EXPECT_FALSE(resize_bicubic(a.data(), 2, 2, 8, b.data(), 2, 2, 4, 4));
    EXPECT_FALSE(decimate(a.data(), 2, 2, 8, b.data(), 2, 2, 8, 9));
    EXPECT_FALSE(resample_nearest(a.data(), 2, 2, 8, b.data(), 2, 2, 8, 0));
    // The filters run from 0 to 13, so 14 is the first index past the end.
    EXPECT_FALSE(resize_filtered(a.data(), 2, 2, 8, b.data(), 2, 2, 8, 4, 14));
    EXPECT_FALSE(resize_filtered(a.data(), 2, 2, 8, b.data(), 2, 2, 8, 4, -1));
    // Names are matched with their case: "Box" is filter 0, but "box" is unknown.
    EXPECT_EQ(resample_filter_index("box"), -1);
    EXPECT_EQ(resample_filter_index(nullptr), -1);
    // The same arguments would be accepted otherwise, so this refusal comes from the failed
    // allocation. EXPECT rather than ASSERT matters here: the test goes on after a failure and
    // still reaches the call that switches injection off.
    inject_allocation_failure(0);
    EXPECT_FALSE(resize_bilinear(a.data(), 2, 2, 8, b.data(), 2, 2, 8, 4));
    allocation_failures_off();
    // Covers the refusals above together: neither a bad argument nor a lack of memory may leave a
    // partly written destination.
    EXPECT_EQ(b, before);
}

TEST(Convert, PremultiplyAndBackStepByTheStride) {
    // Two rows of two pixels, rows 12 bytes apart: the last 4 bytes of a row
    // are padding and stay as they are.
    uint8_t px[24] = {100, 200, 255, 128, 9,   8, 7, 0, 0xEE, 0xEE, 0xEE, 0xEE,
                      10,  20,  30,  255, 255, 1, 2, 1, 0xEE, 0xEE, 0xEE, 0xEE};
    // Each colour becomes c * alpha / 255: 100 at alpha 128 gives 50.2, stored as 50. At alpha 1
    // the 255 becomes 1 and the 1 and 2 become 0. The pixel with alpha 0 keeps its 9, 8, 7 instead
    // of being cleared.
    ASSERT_TRUE(premultiply_rgba(px, 2, 2, 12));
    const uint8_t pre[24] = {50, 100, 128, 128, 9, 8, 7, 0, 0xEE, 0xEE, 0xEE, 0xEE,
                             10, 20,  30,  255, 1, 0, 0, 1, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(px, px + 24), std::vector<uint8_t>(pre, pre + 24));
    // The way back truncates and cannot restore what was lost: 50 * 255 / 128 is 99.6 and gives
    // 99, not the first 100. Alpha 0 is passed over, which avoids a division by zero.
    ASSERT_TRUE(unpremultiply_rgba(px, 2, 2, 12, false));
    const uint8_t back[24] = {99, 199, 255, 128, 9,   8, 7, 0, 0xEE, 0xEE, 0xEE, 0xEE,
                              10, 20,  30,  255, 255, 0, 0, 1, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(px, px + 24), std::vector<uint8_t>(back, back + 24));
    // Alpha 255 divides by exactly 1.0, so skipping it changes nothing.
    std::copy_n(pre, 24, px);
    // The buffer was reset to the premultiplied bytes just before, since a second pass over
    // already divided colours would give other values.
    ASSERT_TRUE(unpremultiply_rgba(px, 2, 2, 12, true));
    EXPECT_EQ(std::vector<uint8_t>(px, px + 24), std::vector<uint8_t>(back, back + 24));
    EXPECT_FALSE(premultiply_rgba(nullptr, 2, 2, 12));
    EXPECT_FALSE(premultiply_rgba(px, 2, 2, 7));
    EXPECT_FALSE(unpremultiply_rgba(px, 0, 2, 12, true));
}

TEST(Convert, GreySwapAndRgbRgba) {
    const uint8_t rgba[] = {255, 255, 255, 0, 255, 0, 0, 9, 0, 255, 0, 9, 10, 20, 30, 40};
    uint8_t grey[4];
    ASSERT_TRUE(to_grayscale8(rgba, 4, 1, 16, 4, grey, 4));
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t* p = rgba + 4 * i;
        // The weights add up to 256, so the shift by 8 divides by their sum and 128 rounds it.
        // White gives (65280 + 128) >> 8 = 255, with no overflow past a byte, and alpha plays no
        // part: the white pixel has alpha 0.
        EXPECT_EQ(grey[i], (77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8);
    }
    EXPECT_EQ(grey[0], 255);
    EXPECT_FALSE(to_grayscale8(rgba, 4, 1, 16, 2, grey, 4));

    uint8_t swapped[16];
    std::copy(rgba, rgba + 16, swapped);
    // The four pixels are now treated as 2 x 2 with rows of 8 bytes, so stepping to a second row
    // is tested too.
    ASSERT_TRUE(swap_rb(swapped, 2, 2, 8));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(swapped[4 * i], rgba[4 * i + 2]);
        EXPECT_EQ(swapped[4 * i + 1], rgba[4 * i + 1]);
        EXPECT_EQ(swapped[4 * i + 2], rgba[4 * i]);
        EXPECT_EQ(swapped[4 * i + 3], rgba[4 * i + 3]);
    }

    // Rows with padding on both sides of the conversion.
    const auto rgb = pattern(3, 2, 3, 4);
    std::vector<uint8_t> padded(2 * 11, 0);
    for (int32_t y = 0; y < 2; ++y) std::copy_n(rgb.begin() + y * 9, 9, padded.begin() + y * 11);
    // A row holds 3 * 4 = 12 bytes of pixels plus one of padding, marked 0xEE so that a write past
    // the row's end can be seen.
    std::vector<uint8_t> four(2 * 13, 0xEE);
    ASSERT_TRUE(rgb_to_rgba(padded.data(), 3, 2, 11, four.data(), 13, 77));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(four[y * 13 + x * 4 + c], rgb[(y * 3 + x) * 3 + c]);
            EXPECT_EQ(four[y * 13 + x * 4 + 3], 77);
        }
    EXPECT_EQ(four[12], 0xEE);  // padding untouched
    std::vector<uint8_t> back(2 * 9);
    ASSERT_TRUE(rgba_to_rgb(four.data(), 3, 2, 13, back.data(), 9));
    EXPECT_EQ(back, rgb);
    // Three 4-byte pixels need 12 bytes, so a source stride of 11 is too short.
    EXPECT_FALSE(rgba_to_rgb(four.data(), 3, 2, 11, back.data(), 9));
}

TEST(Convert, SplitAndCombineSkipNullPlanes) {
    const auto src = pattern(5, 3, 4, 8);
    std::vector<uint8_t> p0(15), p3(15);
    // A null entry means the channel is not wanted. Planes have no stride of their own: each holds
    // 5 * 3 = 15 bytes without gaps.
    uint8_t* planes[4] = {p0.data(), nullptr, nullptr, p3.data()};
    ASSERT_TRUE(split_channels(src.data(), 5, 3, 20, 4, planes));
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(p0[i], src[i * 4]);
        EXPECT_EQ(p3[i], src[i * 4 + 3]);
    }
    // Write the alpha plane into channel 0 only: the rest stays.
    auto dst = pattern(5, 3, 4, 9);
    const auto before = dst;
    const uint8_t* in[4] = {p3.data(), nullptr, nullptr, nullptr};
    ASSERT_TRUE(combine_channels(in, 5, 3, dst.data(), 20, 4));
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(dst[i * 4], src[i * 4 + 3]);
        for (int32_t c = 1; c < 4; ++c) EXPECT_EQ(dst[i * 4 + c], before[i * 4 + c]);
    }
    // Null is allowed for an entry but not for the array itself.
    EXPECT_FALSE(split_channels(src.data(), 5, 3, 20, 4, nullptr));
    EXPECT_FALSE(combine_channels(in, 5, 3, dst.data(), 19, 4));
}

TEST(Geometry, CropTurnsAndFlips) {
    const int32_t w = 5, h = 3;
    for (int32_t bpp : {1, 3, 4, 8}) {
        const auto src = pattern(w, h, bpp, 12);
        // Copies one pixel out as a byte vector, so one comparison serves all pixel sizes. The row
        // length is counted in pixels and must be that of the picture read: w for the source, h
        // after a quarter turn.
        auto px = [&](const std::vector<uint8_t>& v, int32_t stride_px, int32_t x, int32_t y) {
            return std::vector<uint8_t>(v.begin() + (y * stride_px + x) * bpp,
                                        v.begin() + (y * stride_px + x + 1) * bpp);
        };
        std::vector<uint8_t> left(src.size()), right(src.size());
        // A quarter turn swaps the sides, so the destination is h pixels wide and its rows take h
        // * bpp bytes.
        ASSERT_TRUE(rotate_left(src.data(), w, h, w * bpp, left.data(), h * bpp, bpp));
        ASSERT_TRUE(rotate_right(src.data(), w, h, w * bpp, right.data(), h * bpp, bpp));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Counter-clockwise: the top-right corner comes to the top left.
                EXPECT_EQ(px(left, h, y, w - 1 - x), px(src, w, x, y));
                // Clockwise, source row y becomes column h - 1 - y: the top-left pixel (0, 0)
                // lands in column 2 of row 0.
                EXPECT_EQ(px(right, h, h - 1 - y, x), px(src, w, x, y));
            }
        auto hflip = src;
        ASSERT_TRUE(flip_horizontal(hflip.data(), w, h, w * bpp, bpp));
        auto vflip = src;
        // Whole rows are exchanged, so the width is given in bytes and no pixel size is needed.
        ASSERT_TRUE(flip_vertical(vflip.data(), w * bpp, h, w * bpp));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                EXPECT_EQ(px(hflip, w, w - 1 - x, y), px(src, w, x, y));
                EXPECT_EQ(px(vflip, w, x, h - 1 - y), px(src, w, x, y));
            }
        std::vector<uint8_t> part(2 * 2 * bpp);
        // The 2 x 2 window at (3, 1) ends exactly at the right and bottom edges, 3 + 2 = 5 and 1 +
        // 2 = 3, the furthest position still accepted.
        ASSERT_TRUE(crop(src.data(), w, h, w * bpp, 3, 1, 2, 2, part.data(), 2 * bpp, bpp));
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(px(part, 2, x, y), px(src, w, 3 + x, 1 + y));
    }
    // Larger than one tile, with odd sizes: four left turns give the picture back.
    const auto big = pattern(70, 33, 4, 13);
    std::vector<uint8_t> a(big.size()), b(big.size());
    // The sides alternate between 70 x 33 and 33 x 70, and the strides with them: 280 and 132
    // bytes. The two buffers take turns as source and destination, so the fourth result ends up in
    // b.
    ASSERT_TRUE(rotate_left(big.data(), 70, 33, 280, a.data(), 132, 4));
    ASSERT_TRUE(rotate_left(a.data(), 33, 70, 132, b.data(), 280, 4));
    ASSERT_TRUE(rotate_left(b.data(), 70, 33, 280, a.data(), 132, 4));
    ASSERT_TRUE(rotate_left(a.data(), 33, 70, 132, b.data(), 280, 4));
    EXPECT_EQ(b, big);

    std::vector<uint8_t> out(64, 0);
    const auto src = pattern(5, 3, 4, 1);
    // Columns 4 and 5 are asked for, but the last one is 4. A crop that does not fit is refused,
    // not clipped as an overlay is.
    EXPECT_FALSE(crop(src.data(), 5, 3, 20, 4, 0, 2, 2, out.data(), 8, 4));   // off the right
    EXPECT_FALSE(crop(src.data(), 5, 3, 20, -1, 0, 2, 2, out.data(), 8, 4));  // off the left
    EXPECT_FALSE(crop(src.data(), 5, 3, 20, 0, 0, 0, 2, out.data(), 8, 4));   // empty
    EXPECT_FALSE(rotate_left(src.data(), 5, 3, 20, out.data(), 8, 4));        // destination rows too short
    EXPECT_FALSE(flip_horizontal(nullptr, 5, 3, 20, 4));
    EXPECT_FALSE(flip_vertical(out.data(), 20, 3, 16));
    // The refused crops and the refused turn must not have written to the output.
    for (uint8_t v : out) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace vel::imaging
