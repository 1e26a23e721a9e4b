// The image brush through its exports: sizing from the brush size, the
// limits of S, the guarded messages and the saved file.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/imaging/codecs.h"
#include "support/document.h"
#include "support/file_fixtures.h"

namespace vel {
namespace {

// Fixture for tests that go through the VEL_ exports, which act on the one engine state. The image
// brush is emptied both before and after each test, so no picture, strip or turned copy carries
// over. Brush size 8 and an empty last-error text are the starting point the tests count on.
class ImageBrushExports : public test::DocumentTest {
  protected:
    void SetUp() override {
        DocumentTest::SetUp();
        engine().paint.image_brush = ImageBrush{};
        VEL_SetSize(8);
        VEL_SetLastError("");
    }
    void TearDown() override {
        engine().paint.image_brush = ImageBrush{};
        DocumentTest::TearDown();
    }
    static ImageBrush& ib() { return engine().paint.image_brush; }
    static uint16_t* blend() { return engine().paint.blend_buffer.data(); }
};

TEST_F(ImageBrushExports, FillSizeAndCopyIntoTheBlendBuffer) {
    // With no picture loaded, the fill takes its side from the brush size, 8. An 8-bit value v is
    // stored as v * 257, so 255 becomes 65535 and 128 becomes 32896.
    VEL_FillImageBrush(255, 128, 0);
    ASSERT_EQ(ib().source_w, 8);
    std::memset(blend(), 0, engine().paint.blend_buffer.bytes());
    VEL_CopyFromImageBrush(0);
    for (int32_t y = 0; y < kS; ++y)
        for (int32_t x = 0; x < kS; ++x) {
            const uint16_t* p = blend() + (static_cast<std::size_t>(y) * kS + x) * 4;
            const bool inside = x < 8 && y < 8;
            ASSERT_EQ(p[0], inside ? 65535 : 0) << x << "," << y;
            ASSERT_EQ(p[1], inside ? 128 * 257 : 0);
            ASSERT_EQ(p[3], inside ? 65535 : 0);
        }
    // A bigger brush size scales the same picture at the next copy.
    VEL_SetSize(20);
    // Pixel (19, 19) is the last one of the 20 x 20 square. It lay outside the earlier 8 x 8 copy,
    // so its colour can come only from the rescaled picture.
    VEL_CopyFromImageBrush(0);
    EXPECT_EQ(ib().sized_w, 20);
    EXPECT_EQ(blend()[(19 * kS + 19) * 4 + 1], 128 * 257);
}

TEST_F(ImageBrushExports, HostPicturesBeyondSLeaveTheBrush) {
    const auto p = test::pattern(kS, 4, 4, 200);
    VEL_LoadImageBrushFromRGBA32(p.data(), kS, 4);
    ASSERT_EQ(ib().source_w, kS);
    // A width of exactly S was accepted above; one pixel more, a null pointer and a negative width
    // are each ignored without a message, and the first picture stays.
    const auto wide = test::pattern(kS + 1, 4, 4);
    VEL_LoadImageBrushFromRGBA32(wide.data(), kS + 1, 4);
    VEL_LoadImageBrushFromRGBA32(nullptr, 4, 4);
    VEL_LoadImageBrushFromRGBA32(p.data(), -4, 4);
    EXPECT_EQ(ib().source_w, kS);
    EXPECT_EQ(ib().source[3], 200 << 8);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST_F(ImageBrushExports, OutOfRangeHostValuesStayDefined) {
    // Channels keep the low 16 bits of value * 257; keep percentages far out
    // of range neither overflow nor reach outside the blend buffer.
    VEL_FillImageBrush(256, -1, INT32_MAX);
    // 256 * 257 is 65792, whose low 16 bits are 256; -1 wraps the same way to 65279. The expected
    // values use unsigned arithmetic because its wrapping is defined.
    EXPECT_EQ(ib().source[0], static_cast<uint16_t>(256u * 257u));
    EXPECT_EQ(ib().source[1], static_cast<uint16_t>(0xFFFFFFFFu * 257u));
    VEL_ColorImageBrush(INT32_MIN, 0, 0);
    for (int32_t p : {INT32_MIN, -1, 101, INT32_MAX}) {
        // The copy comes first because it also sizes the brush, and a rotation needs a sized brush
        // to work on.
        VEL_CopyFromImageBrush(p);
        VEL_RotateImageBrush(p);
        VEL_CopyFromImageBrushRotate(p);
    }
    VEL_CopyFromImageBrushArray(1e30f);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST_F(ImageBrushExports, GuardedOperationsRecordTheirMessages) {
    struct Case {
        const char* message;
        void (*call)();
    };
    const Case cases[] = {
        {"FillImageBrush Excpt", [] { VEL_FillImageBrush(1, 2, 3); }},
        {"ColorImageBrush Excpt", [] { VEL_ColorImageBrush(1, 2, 3); }},
        {"CopyToImageBrush Excpt", [] { VEL_CopyToImageBrush(); }},
        {"LoadImageBrushFromRGBA32 Excpt",
         [] {
             const uint8_t px[16] = {};
             VEL_LoadImageBrushFromRGBA32(px, 2, 2);
         }},
    };
    for (const Case& c : cases) {
        VEL_SetLastError("");
        // Starting from an empty brush leaves no buffer of the previous case to reuse, so the call
        // has to allocate and meets the injected failure.
        ib() = ImageBrush{};
        inject_allocation_failure(0);
        c.call();
        allocation_failures_off();
        EXPECT_STREQ(VEL_GetLastError(), c.message);
    }
    // Sizing needs a new sized brush; its failure is recorded too.
    VEL_FillImageBrush(1, 2, 3);
    VEL_SetLastError("");
    inject_allocation_failure(0);
    // The fill has to succeed first: without a source, sizing stops before it allocates and would
    // record nothing.
    VEL_SizeImageBrush();
    allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "SizeImageBrush Excpt");
}

TEST_F(ImageBrushExports, SavedAsAnRgbaPngAt72DpiAndLoadedBack) {
    const auto p = test::pattern(6, 5, 4, 128);
    VEL_LoadImageBrushFromRGBA32(p.data(), 6, 5);
    const std::string path = test::scratch("saved-brush.png");
    VEL_SaveImageBrush(path.c_str());
    imaging::ImageInfo info;
    ASSERT_TRUE(imaging::read_image_info(path.c_str(), info));
    EXPECT_EQ(info.type, imaging::FileType::Png);
    // PNG stores resolution in pixels per metre: 72 / 0.0254 is 2834.6, cut to 2834, and unit 1
    // means the metre.
    EXPECT_EQ(info.resolution.x, 2834u);
    EXPECT_EQ(info.resolution.unit, 1);
    const auto bytes = test::file_bytes(path);
    ASSERT_GT(bytes.size(), 26u);
    // The signature, chunk length, chunk type, width and height take 8 + 4 + 4 + 4 + 4 bytes, so
    // the bit depth sits at offset 24 and the colour type right after it.
    EXPECT_EQ(bytes[24], 8);  // bit depth
    EXPECT_EQ(bytes[25], 6);  // truecolour with alpha
    if (!test::magick().empty()) {
        EXPECT_EQ(test::magick_rgba(path), p);  // the independent reader agrees
    }

    // Replaces the picture with an 8 x 8 one, so a width of 6 afterwards proves that the file was
    // read.
    VEL_FillImageBrush(0, 0, 0);
    VEL_LoadImageBrush(path.c_str());
    ASSERT_EQ(ib().source_w, 6);
    for (std::size_t i = 0; i < p.size(); ++i) ASSERT_EQ(ib().source[i], p[i] << 8);
    VEL_LoadImageBrush("/nonexistent/brush.png");
    VEL_LoadImageBrush(nullptr);
    EXPECT_EQ(ib().source_w, 6);
}

TEST_F(ImageBrushExports, StripFromAFile) {
    const auto strip = test::pattern(40, 10, 4);
    const std::string path = test::scratch("strip.png");
    ASSERT_TRUE(imaging::write_png_rgba(path.c_str(), strip.data(), 40, 10, 160, 72));
    VEL_LoadImageBrushArray(path.c_str());
    ASSERT_EQ(ib().frame_count, 4);
    // The 40 x 10 strip holds four 10 x 10 frames. 0.6 * 4 is 2.4, which selects frame 2, starting
    // at column 20.
    VEL_CopyFromImageBrushArray(0.6f);
    EXPECT_EQ(ib().source[0], strip[20 * 4] << 8);
}

}  // namespace
}  // namespace vel
