// The page writers compose the canvas row by row and stream it to a file.
#include <gtest/gtest.h>

#include <cstring>

#include "core/engine.h"
#include "platform/imaging/codecs.h"
#include "support/file_fixtures.h"
#include "velcore.h"

namespace vel {
namespace {

using test::scratch;

// Each test starts with a one-layer canvas in the shared engine and drops it afterwards. SetUp and
// expected() hold the same colour formulas, one in 16 bits and one in 8, and must be changed
// together.
class PageWriter : public ::testing::Test {
  protected:
    // With this width a 24-bit row takes 111 bytes, not a multiple of 4, so the BMP rows need
    // padding. The size also keeps the formulas within a byte: at most 36 * 6 = 216, 22 * 11 = 242
    // and 58 * 3 = 174.
    static constexpr int32_t kW = 37;
    static constexpr int32_t kH = 23;

    void SetUp() override {
        VEL_CreateImage(nullptr, kW, kH, 16, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        // An opaque background whose every row differs: the composed page is
        // the layer itself, each channel's high byte.
        uint16_t* p = engine().layers.slots[1].pixels.data();
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                uint16_t* q = p + (y * kW + x) * 4;
                // The low byte is filled to show that it does not reach the page: x = 10 stores
                // 0x3C7F and must come out as 0x3C, which is 60.
                q[0] = static_cast<uint16_t>((x * 6) << 8 | 0x7F);
                q[1] = static_cast<uint16_t>((y * 11) << 8);
                q[2] = static_cast<uint16_t>(((x + y) * 3) << 8);
                q[3] = 0xFF00;
            }
    }
    void TearDown() override { VEL_DeleteImage(); }

    static uint8_t expected(int32_t x, int32_t y, int32_t c) {
        const int32_t v[4] = {x * 6, y * 11, (x + y) * 3, 255};
        return static_cast<uint8_t>(v[c]);
    }
    // The ASSERT macros need a function returning void and leave only this one, so the first wrong
    // pixel ends the comparison while the caller goes on to its next format.
    static void expect_page(const imaging::Raster& r, int32_t tolerance) {
        ASSERT_EQ(r.width, kW);
        ASSERT_EQ(r.height, kH);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                for (int32_t c = 0; c < 4; ++c)
                    ASSERT_NEAR(r.row(y)[4 * x + c], expected(x, y, c), tolerance)
                        << x << "," << y << " c" << c;
    }
};

TEST_F(PageWriter, EveryFormatHoldsTheComposedPage) {
    struct Case {
        const char* ext;
        int32_t channels;
        int32_t tolerance;
    };
    // The upper-case entries check that the extension is matched whatever its case. Only JPEG,
    // being lossy, is allowed a difference.
    const Case cases[] = {{".png", 3, 0}, {".BMP", 3, 0}, {".jpg", 3, 8},
                          {".png", 4, 0}, {".tga", 4, 0}, {".TIF", 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.channels));
        // The channel count separates the two .png files, and the resolution checks after the loop
        // find the files again by these names.
        const std::string path = scratch("page" + std::to_string(c.channels) + c.ext);
        const int32_t r = c.channels == 3 ? VEL_SavePageToFileRGB24(path.c_str(), c.ext, 300)
                                          : VEL_SavePageToFileRGB32(path.c_str(), c.ext, 300);
        EXPECT_EQ(r, 0);
        imaging::Raster read;
        ASSERT_TRUE(imaging::read_image_rgba(path.c_str(), read));
        expect_page(read, c.tolerance);
    }
    EXPECT_EQ(VEL_GetDPIFromFile(scratch("page3.png").c_str()), 300);
    EXPECT_EQ(VEL_GetDPIFromFile(scratch("page3.jpg").c_str()), 300);
    EXPECT_EQ(VEL_GetDPIFromFile(scratch("page4.TIF").c_str()), 300);
    EXPECT_EQ(VEL_GetDPIFromFile(scratch("page3.BMP").c_str()), 300);
}

TEST_F(PageWriter, PngStartsWithTheTopRowAndBmpWithTheBottomRow) {
    const std::string png = scratch("order.png"), bmp = scratch("order.bmp");
    VEL_SavePageToFileRGB24(png.c_str(), ".png", 72);
    VEL_SavePageToFileRGB24(bmp.c_str(), ".bmp", 72);
    // The BMP is a plain bottom-up file: positive height, first stored row
    // the canvas's last, in B, G, R order.
    const auto b = test::file_bytes(bmp);
    // 14 bytes of file header and 40 of info header, which covers the fields read below.
    ASSERT_GE(b.size(), 54u);
    int32_t height = 0, offset = 0;
    // Copied out because a field inside a byte buffer need not be aligned for an int32_t. Byte 22
    // holds the height and byte 10 the offset of the pixel data.
    std::memcpy(&height, &b[22], 4);
    std::memcpy(&offset, &b[10], 4);
    EXPECT_EQ(height, kH);
    // For x = 0, y = 22 the stored bytes are blue 66, green 242 and red 0; the top row would give
    // 0 for all three.
    EXPECT_EQ(b[static_cast<size_t>(offset) + 0], expected(0, kH - 1, 2));
    EXPECT_EQ(b[static_cast<size_t>(offset) + 1], expected(0, kH - 1, 1));
    EXPECT_EQ(b[static_cast<size_t>(offset) + 2], expected(0, kH - 1, 0));
    // Rows are padded to a multiple of 4: 111 bytes become 112, so 23 rows take 2576 bytes after
    // the offset.
    const size_t row = (kW * 3 + 3) / 4 * 4;
    EXPECT_EQ(b.size(), static_cast<size_t>(offset) + row * kH);
    imaging::Raster r;
    ASSERT_TRUE(imaging::read_image_rgba(png.c_str(), r));
    EXPECT_EQ(r.row(0)[1], expected(0, 0, 1));
    EXPECT_EQ(r.row(kH - 1)[1], expected(0, kH - 1, 1));
}

TEST_F(PageWriter, UnservedExtensionsWriteNothing) {
    // The two writers accept different sets: .tga is refused with 3 channels but served with 4,
    // .bmp and .jpg the reverse, and .jpeg is not taken as .jpg.
    const std::pair<const char*, int32_t> cases[] = {
        {".tga", 3}, {".jpeg", 3}, {".gif", 3}, {".bmp", 4}, {".jpg", 4}};
    for (auto [ext, channels] : cases) {
        const std::string path = scratch(std::string("none") + std::to_string(channels) + ext);
        if (channels == 3)
            VEL_SavePageToFileRGB24(path.c_str(), ext, 72);
        else
            VEL_SavePageToFileRGB32(path.c_str(), ext, 72);
        // The file type comes out as Unknown when no recognisable image lies at the path, which is
        // how a refused write shows.
        EXPECT_EQ(imaging::guess_file_type(path.c_str()), imaging::FileType::Unknown) << ext;
    }
    // A null path or extension must simply return; the test passes by getting past both calls.
    VEL_SavePageToFileRGB24(nullptr, ".png", 72);
    VEL_SavePageToFileRGB24(scratch("nullext.png").c_str(), nullptr, 72);
}

}  // namespace
}  // namespace vel
