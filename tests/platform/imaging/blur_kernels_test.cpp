// Blur kernels against a plain reference of the 3 x 3 and box means, and the
// properties the filters rely on (flat stays flat, mass is kept, masks work).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/imaging/blur.h"

namespace vel::imaging {
namespace {

// Checks blur kernels in two ways: byte for byte against a slow mean where the result is exact,
// and by properties where it is not. Pseudo-random pictures go through blur_image and blur_more,
// and reference_box recomputes each output byte from the source by summing the whole window. The
// Gaussian has no such reference here, so it is held to flat pictures, the sum and symmetry of a
// bright square, and its channel mask. Pictures are tightly packed, with a stride of w * bpp.
std::vector<uint8_t> noise(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
    std::vector<uint8_t> v(static_cast<std::size_t>(w * h * bpp));
    for (auto& b : v) {
        // Unsigned arithmetic wraps by definition, so a seed gives the same picture on any
        // platform. The byte comes from bits 16 to 23 because the low bits of such a generator
        // repeat quickly. Seed 7 becomes 4029102, and the first byte is 61.
        seed = seed * 214013u + 2531011u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

// Box mean of a (2r+1) square with repeated edges, mixed by weight/256.
uint8_t reference_box(const std::vector<uint8_t>& s, int32_t w, int32_t h, int32_t bpp, int32_t x, int32_t y,
                      int32_t c, int32_t r, uint32_t weight) {
    uint64_t sum = 0;
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
            // Clamping piles outside taps onto the border pixels. With w = 13, r = 20 and x = 0,
            // column 0 is read 21 times, columns 1 to 11 once each and column 12 nine times: 41
            // taps.
            const int32_t xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
            sum += s[static_cast<std::size_t>((yy * w + xx) * bpp + c)];
        }
    const uint64_t n = static_cast<uint64_t>((2 * r + 1) * (2 * r + 1));
    // Adding n / 2 rounds to nearest. For r = 1, a sum of 13 gives 17 / 9 = 1 and a sum of 14
    // gives 18 / 9 = 2.
    const uint32_t mean = static_cast<uint32_t>((sum + n / 2) / n);
    const uint32_t orig = s[static_cast<std::size_t>((y * w + x) * bpp + c)];
    // The weight must stay within 0 to 256, or the unsigned 256 - weight wraps. Adding 128 rounds
    // halves up: 10 and 21 at weight 128 give 4096 >> 8 = 16.
    return static_cast<uint8_t>((orig * (256 - weight) + mean * weight + 128) >> 8);
}

TEST(BlurKernels, BlurImageMatchesReferenceAndKeepsUnselectedChannels) {
    const int32_t w = 9, h = 7, bpp = 4;
    const auto src = noise(w, h, bpp, 7);
    for (int32_t amount : {0, 40, 100}) {
        std::vector<uint8_t> dst(src.size());
        ASSERT_TRUE(blur_image(src.data(), w, h, bpp, w * bpp, dst.data(), w * bpp, amount, 7));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t c = 0; c < bpp; ++c) {
                    const std::size_t i = static_cast<std::size_t>((y * w + x) * bpp + c);
                    // Mask 7 selects channels 0 to 2, so channel 3 must equal the source. The
                    // percentage is truncated to a weight: 40 becomes 10240 / 100 = 102, and 100
                    // becomes the full 256.
                    const uint8_t want = c == 3 ? src[i]
                                                : reference_box(src, w, h, bpp, x, y, c, 1,
                                                                static_cast<uint32_t>(amount * 256 / 100));
                    ASSERT_EQ(dst[i], want) << amount << " " << x << "," << y << "," << c;
                }
    }
}

TEST(BlurKernels, BlurMoreMatchesReferenceForLargeRadii) {
    const int32_t w = 13, h = 6, bpp = 3;
    const auto src = noise(w, h, bpp, 3);
    for (int32_t r : {1, 4, 5, 6, 7, 12, 13, 14, 20}) {  // around both sides, where edge taps pile up
        std::vector<uint8_t> dst(src.size());
        // A strength of 0.5 corresponds to the reference's weight of 128.
        ASSERT_TRUE(blur_more(src.data(), w, h, dst.data(), bpp, w * bpp, w * bpp, r, 0.5f, 15));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t c = 0; c < bpp; ++c)
                    ASSERT_EQ(dst[static_cast<std::size_t>((y * w + x) * bpp + c)],
                              reference_box(src, w, h, bpp, x, y, c, r, 128))
                        << r;
    }
    std::vector<uint8_t> dst(src.size());
    ASSERT_TRUE(blur_more(src.data(), w, h, dst.data(), bpp, w * bpp, w * bpp, 0, 1.0f, 15));
    EXPECT_EQ(dst, src);  // radius 0 copies
    EXPECT_FALSE(blur_more(src.data(), 0, h, dst.data(), bpp, w * bpp, w * bpp, 1, 1.0f, 15));
    // A row takes 39 bytes, so a source stride of 38 must be refused.
    EXPECT_FALSE(blur_more(src.data(), w, h, dst.data(), bpp, w * bpp - 1, w * bpp, 1, 1.0f, 15));
}

TEST(BlurKernels, OneRowAndOneColumnAndHugeRadii) {
    for (auto [w, h] : {std::pair{1, 9}, std::pair{9, 1}, std::pair{1, 1}}) {
        const auto src = noise(w, h, 1, 11);
        std::vector<uint8_t> dst(src.size());
        // Along a side of one pixel, the seven taps of radius 3 land on the same pixel.
        ASSERT_TRUE(blur_more(src.data(), w, h, dst.data(), 1, w, w, 3, 1.0f, 1));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(dst[static_cast<std::size_t>(y * w + x)],
                          reference_box(src, w, h, 1, x, y, 0, 3, 256));
    }
    // A host's absurd radius finishes and keeps a flat picture flat.
    const int32_t w = 40, h = 30;
    std::vector<uint8_t> flat(static_cast<std::size_t>(w * h * 4), 77), dst(flat.size());
    // 2r + 1 does not fit 32 bits for this radius, and the reference could not walk such a window,
    // so only flatness is checked.
    ASSERT_TRUE(blur_more(flat.data(), w, h, dst.data(), 4, w * 4, w * 4, INT32_MAX, 1.0f, 15));
    EXPECT_EQ(dst, flat);
    ASSERT_TRUE(gaussian_blur(flat.data(), w, h, 4, w * 4, dst.data(), w * 4, 1e300, 15));
    EXPECT_EQ(dst, flat);
}

TEST(BlurKernels, GaussianKeepsFlatAreasAndMass) {
    for (double radius : {0.1, 1.0, 2.5, 5.0, 40.0}) {
        const int32_t w = 61, h = 41;
        std::vector<uint8_t> flat(static_cast<std::size_t>(w * h), 90), out(flat.size());
        ASSERT_TRUE(gaussian_blur(flat.data(), w, h, 1, w, out.data(), w, radius, 1));
        EXPECT_EQ(out, flat) << radius;
        // A centred bright square spreads symmetrically and keeps its sum.
        std::vector<uint8_t> spot(flat.size(), 0);
        for (int32_t y = 18; y <= 22; ++y)
            for (int32_t x = 28; x <= 32; ++x) spot[static_cast<std::size_t>(y * w + x)] = 255;
        ASSERT_TRUE(gaussian_blur(spot.data(), w, h, 1, w, out.data(), w, radius, 1));
        int64_t before = 0, after = 0;
        for (std::size_t i = 0; i < spot.size(); ++i) before += spot[i], after += out[i];
        // The square holds 25 * 255 = 6375, so the sum may drift by about 191. Radius 40 is left
        // out, as it exceeds the 18 rows between the square and the border.
        if (radius < 10) {
            EXPECT_NEAR(static_cast<double>(after), static_cast<double>(before), before * 0.03) << radius;
        }
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                EXPECT_NEAR(out[static_cast<std::size_t>(y * w + x)],
                            out[static_cast<std::size_t>(y * w + (w - 1 - x))], 1);
        // At radius 0.1 the centre may stay at 255, so the drop is asked for only from 1.0 up.
        if (radius >= 1.0) {
            EXPECT_LT(out[static_cast<std::size_t>(20 * w + 30)], 255);
        }
    }
}

TEST(BlurKernels, GaussianMaskCopiesOtherChannels) {
    const int32_t w = 8, h = 8;
    const auto src = noise(w, h, 4, 11);
    std::vector<uint8_t> out(src.size());
    // 1 | 4 sets bits 0 and 2, so channels 1 and 3 must come through as copies.
    ASSERT_TRUE(gaussian_blur(src.data(), w, h, 4, w * 4, out.data(), w * 4, 1.5, 1 | 4));
    bool changed = false;
    for (std::size_t i = 0; i < src.size(); ++i) {
        if (i % 4 == 1 || i % 4 == 3)
            ASSERT_EQ(out[i], src[i]);
        else
            changed |= out[i] != src[i];
    }
    // Without this, a kernel that merely copied the picture would pass.
    EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace vel::imaging
