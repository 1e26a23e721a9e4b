// Painting with the image brush: a dab through the blend buffer in image
// brush mode stamps the picture's colours with its transparency, turned or
// not.
#include <gtest/gtest.h>

#include "paint_fixture.h"

namespace vel {
namespace {

class ImageBrushStamp : public test::PaintTest {
  protected:
    static constexpr int32_t kN = 10;

    void SetUp() override {
        PaintTest::SetUp();
        engine().paint.image_brush = ImageBrush{};
        fill_layer(2, 0, 0, 0, 0);
        flat_tip(65535);
        VEL_SetBlendStrength(256);
        VEL_SetImageBrushMode(1);
        // An asymmetric shape (an L of opaque pixels) in two colours, so that
        // a turn and its direction show.
        picture_.assign(kN * kN * 4, 0);
        for (int32_t y = 0; y < kN; ++y)
            for (int32_t x = 0; x < kN; ++x) {
                uint8_t* p = &picture_[(y * kN + x) * 4];
                const bool opaque = x < 3 || (y >= 7 && x < 8);
                p[0] = opaque ? 200 : 10;
                p[1] = static_cast<uint8_t>(opaque ? 20 * y : 20);
                p[2] = static_cast<uint8_t>(opaque ? 20 * x : 30);
                p[3] = opaque ? 255 : 0;
            }
        VEL_LoadImageBrushFromRGBA32(picture_.data(), kN, kN);
        ASSERT_EQ(engine().paint.image_brush.source_w, kN);
    }
    void TearDown() override {
        engine().paint.image_brush = ImageBrush{};
        PaintTest::TearDown();
    }

    // The canvas under dab pixel (i, j) of a dab centred at (20, 20).
    static const uint16_t* under(int32_t i, int32_t j) { return px(20 - kN / 2 + i, 20 - kN / 2 + j); }

    // Checks the stamp against `pic` (kN x kN RGBA32): painted, with the
    // picture's colour, exactly where the picture is not transparent.
    static void expect_stamp(const std::vector<uint8_t>& pic) {
        for (int32_t j = 0; j < kN; ++j)
            for (int32_t i = 0; i < kN; ++i) {
                const uint8_t* p = &pic[(j * kN + i) * 4];
                const uint16_t* d = under(i, j);
                SCOPED_TRACE(::testing::Message() << i << "," << j);
                if (p[3] == 0) {
                    ASSERT_EQ(d[3], 0);
                    continue;
                }
                ASSERT_GT(d[3], 0xFE00);
                for (int32_t c = 0; c < 3; ++c) ASSERT_EQ(d[c] >> 8, p[c]);
            }
        EXPECT_EQ(px(20 - kN / 2 - 1, 20)[3], 0);  // nothing outside the dab
    }

    std::vector<uint8_t> picture_;
};

TEST_F(ImageBrushStamp, StampsThePictureWithItsTransparency) {
    VEL_CopyFromImageBrush(0);
    VEL_DrawDabGrit(20, 20, 0, 0, 0);
    expect_stamp(picture_);
}

TEST_F(ImageBrushStamp, AQuarterTurnStampsThePictureTurned) {
    VEL_SizeImageBrush();
    VEL_RotateImageBrush(90);
    VEL_CopyFromImageBrushRotate(0);
    VEL_DrawDabGrit(20, 20, 0, 0, 0);
    // The picture turned a quarter clockwise: (x, y) lands at (kN - 1 - y, x).
    std::vector<uint8_t> turned(picture_.size());
    for (int32_t y = 0; y < kN; ++y)
        for (int32_t x = 0; x < kN; ++x)
            for (int32_t c = 0; c < 4; ++c)
                turned[(x * kN + (kN - 1 - y)) * 4 + c] = picture_[(y * kN + x) * 4 + c];
    expect_stamp(turned);
}

}  // namespace
}  // namespace vel
