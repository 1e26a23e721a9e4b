// Sharpen, saturation, solid drawing and the transform framework.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/imaging/adjust.h"
#include "platform/imaging/draw.h"
#include "platform/imaging/transform.h"

namespace vel::imaging {
namespace {

TEST(SharpenKernel, LaplacianAgainstReference) {
    const int32_t w = 5, h = 4;
    std::vector<uint8_t> src(static_cast<std::size_t>(w * h * 3));
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
    for (int32_t amount : {0, 5, 100}) {
        std::vector<uint8_t> dst(src.size());
        ASSERT_TRUE(sharpen_image(src.data(), w, h, 3, w * 3, dst.data(), w * 3, amount, 7));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t c = 0; c < 3; ++c) {
                    // ring sums the eight neighbours; coordinates clamp to the raster, so border
                    // pixels count again in place of missing ones.
                    int32_t ring = 0;
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx)
                            if (dx || dy)
                                ring += src[static_cast<std::size_t>(
                                    (std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1)) * 3 +
                                    c)];
                    const int32_t centre = src[static_cast<std::size_t>((y * w + x) * 3 + c)];
                    // Multiplication comes before the division, which truncates toward zero:
                    // centre 100, ring 760, amount 5 gives 100 + 40 * 5 / 100 = 102. Amount 0
                    // reduces to a plain copy.
                    const int32_t want = std::clamp(centre + (8 * centre - ring) * amount / 100, 0, 255);
                    ASSERT_EQ(dst[static_cast<std::size_t>((y * w + x) * 3 + c)], want);
                }
    }
}

TEST(SaturationKernel, FactorOneKeepsGreysStayAlphaKept) {
    std::vector<uint8_t> px = {200, 40, 90, 17, 128, 128, 128, 99, 10, 250, 30, 0};
    const auto orig = px;
    ASSERT_TRUE(modify_saturation(px.data(), 3, 1, 4, 12, 1.0));
    EXPECT_EQ(px, orig);
    ASSERT_TRUE(modify_saturation(px.data(), 3, 1, 4, 12, 3.0));
    EXPECT_EQ(px[0], 255);  // pushed away from grey 96 and clamped
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[3], 17);
    // The weights 77, 150 and 29 add up to 256, so a pixel with equal channels is its own grey and
    // no factor can move it.
    EXPECT_EQ((std::vector<uint8_t>{px[4], px[5], px[6], px[7]}), (std::vector<uint8_t>{128, 128, 128, 99}));
    px = orig;
    ASSERT_TRUE(modify_saturation(px.data(), 3, 1, 4, 12, -2.0));  // a quarter of the distance
    // 24010 >> 8 gives grey 93, so red ends at 93 + (107 * 256 >> 10) = 93 + 26 = 119. The factor
    // -2.0 behaves as 256 / 1024.
    const int32_t grey = (77 * 200 + 150 * 40 + 29 * 90) >> 8;
    EXPECT_EQ(px[0], grey + (((200 - grey) * 256) >> 10));
    EXPECT_GE(px[0], px[1]);  // never inverted
}

TEST(DrawKernels, RectangleAndEllipseAreClipped) {
    const int32_t w = 11, h = 9;
    std::vector<uint8_t> p(static_cast<std::size_t>(w * h), 0);
    // Right and bottom edges are inclusive: column 3 is filled, while the negative left edge and
    // the bottom of 100 are cut to the raster.
    ASSERT_TRUE(fill_solid_rect(p.data(), w, h, 1, w, PixelRect{-5, 2, 3, 100}, 0x77));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            EXPECT_EQ(p[static_cast<std::size_t>(y * w + x)], (x <= 3 && y >= 2) ? 0x77 : 0);
    std::fill(p.begin(), p.end(), 0);
    ASSERT_TRUE(fill_ellipse(p.data(), w, h, 1, w, 200, 5, 4, 4, 3, 1.0));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The slack of 1e-9 absorbs rounding for points exactly on the outline, such as (9,
            // 4), where dx is 1.
            const double dx = (x - 5) / 4.0, dy = (y - 4) / 3.0;
            EXPECT_EQ(p[static_cast<std::size_t>(y * w + x)], dx * dx + dy * dy <= 1.0 + 1e-9 ? 200 : 0)
                << x << "," << y;
        }
    // Far outside the raster: nothing drawn, no fault.
    ASSERT_TRUE(fill_ellipse(p.data(), w, h, 1, w, 1, -2000000000, 5, 2000000000, 2, 1.0));
    std::vector<uint8_t> rgba(16, 0);
    // The lowest byte of the colour goes to the first channel.
    ASSERT_TRUE(fill_solid_rect(rgba.data(), 2, 2, 4, 8, PixelRect{0, 0, 1, 1}, 0xFF332211u));
    EXPECT_EQ((std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4)),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF}));
}

// Adds a fixed offset to the coordinates of a row. They come in as output positions and leave as
// source positions, so Shift(1, 0) makes each output pixel read its right-hand neighbour and the
// picture moves left.
class Shift final : public Transform {
  public:
    Shift(double dx, double dy) : dx_(dx), dy_(dy) {}
    void map_row(double* xs, double* ys, int32_t n) const override {
        for (int32_t i = 0; i < n; ++i) {
            xs[i] += dx_;
            ys[i] += dy_;
        }
    }

  private:
    double dx_, dy_;
};

TEST(TransformFramework, SamplesBilinearlyWithBackground) {
    const int32_t w = 4, h = 2;
    std::vector<uint8_t> src = {0, 100, 200, 50, 10, 20, 30, 40}, dst(8);
    // The transforms sit in a list that outlives a test, so both framework tests clear it at the
    // start and near the end.
    clear_all_transforms();
    EXPECT_FALSE(transform_process(src.data(), w, h, w, dst.data(), w, 1, 1, 0));  // empty list
    ASSERT_TRUE(add_transform(std::make_unique<Shift>(0.5, 0.0)));
    ASSERT_TRUE(transform_process(src.data(), w, h, w, dst.data(), w, 1, 1, 250));
    // The last column mixes with the background half and half.
    EXPECT_EQ(dst, (std::vector<uint8_t>{50, 150, 125, 150, 15, 25, 35, 145}));
    clear_all_transforms();
    ASSERT_TRUE(add_transform(std::make_unique<Shift>(1.0, 0.0)));
    ASSERT_TRUE(add_transform(std::make_unique<Shift>(0.0, 1.0)));  // applied after the first
    ASSERT_TRUE(transform_process(src.data(), w, h, w, dst.data(), w, 1, 0, 7));
    // Output (0, 0) reads source (1, 1) = 20; the last column and the second row fall outside the
    // source and take background 7.
    EXPECT_EQ(dst, (std::vector<uint8_t>{20, 30, 40, 7, 7, 7, 7, 7}));
    clear_all_transforms();
}

TEST(TransformFramework, BumpMapDisplacesAlongTheGradient) {
    const int32_t w = 6, h = 1;
    // A ramp rising by 64 per pixel: gradient (next - previous) is 128 inside.
    const std::vector<uint8_t> plane = {0, 64, 128, 192, 255, 255};
    std::vector<uint8_t> src = {10, 20, 30, 40, 50, 60}, dst(6);
    clear_all_transforms();
    ASSERT_TRUE(add_bump_map_displacement_transform(w, h, 4.0f, plane.data(), w, h));
    ASSERT_TRUE(transform_process(src.data(), w, h, w, dst.data(), w, 1, 0, 0));
    // x = 1: gradient 128, shift 4 * 128 / 512 = 1 pixel to the right.
    EXPECT_EQ(dst[1], 30);
    // x = 2 also has gradient 192 - 64 = 128 and reads source 3. From x = 3 on the gradient is no
    // longer 128, so those pixels are left unchecked.
    EXPECT_EQ(dst[2], 40);
    clear_all_transforms();
    ASSERT_TRUE(add_bump_map_displacement_transform(w, h, 0.0f, plane.data(), w, h));
    ASSERT_TRUE(transform_process(src.data(), w, h, w, dst.data(), w, 1, 1, 0));
    EXPECT_EQ(dst, src);  // no amount, no displacement
    clear_all_transforms();
    EXPECT_FALSE(add_bump_map_displacement_transform(w, h, 1.0f, nullptr, w, h));
}

}  // namespace
}  // namespace vel::imaging
