// Reading, writing and the import buffer through the exported interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/engine.h"
#include "io/image_files.h"
#include "io/import_buffer.h"
#include "platform/heap.h"
#include "platform/imaging/codecs.h"
#include "support/file_fixtures.h"
#include "velcore.h"

namespace vel {
namespace {

using test::pattern;
using test::scratch;

std::string write_png_file(const std::string& name, const std::vector<uint8_t>& rgba, int32_t w, int32_t h,
                           int32_t dpi = 72) {
    const std::string path = scratch(name);
    // EXPECT is used because ASSERT returns without a value, which a function returning a string
    // does not allow. A failed write is reported and the test goes on with the path.
    EXPECT_TRUE(imaging::write_png_rgba(path.c_str(), rgba.data(), w, h, w * 4, dpi));
    return path;
}

std::string write_jpeg_file(const std::string& name, int32_t w, int32_t h, imaging::Resolution res) {
    const std::string path = scratch(name);
    // The rows are packed, three bytes a pixel with no padding, so the stride is w * 3.
    const auto rgb = pattern(w, h, 3);
    EXPECT_TRUE(imaging::write_jpeg(path.c_str(), rgb.data(), w, h, w * 3, imaging::JpegOptions{}, res));
    return path;
}

// The import buffer and the last error belong to the engine and outlive a test, so both are
// cleared before each one.
class ImageFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        VEL_DeleteNewRGBA();
        VEL_SetLastError("");
    }
    void TearDown() override {
        // An ASSERT can leave a test early, so the injected failures are also switched off here
        // and cannot spill into the next test.
        allocation_failures_off();
        VEL_DeleteNewRGBA();
    }
};

TEST_F(ImageFiles, ResolutionIsConvertedAndSnapped) {
    struct Case {
        const char* what;
        std::string path;
        int32_t dpi;
    };
    // The third number of a JPEG resolution is its unit: 1 is per inch, 2 per centimetre and 0
    // gives only the pixel shape, which reads as the default 72. A readable value that is near no
    // standard one, such as 120, also becomes 72, as does a file that cannot be opened.
    const std::vector<Case> cases = {
        {"jpeg 300 per inch", write_jpeg_file("d300.jpg", 8, 8, {300, 300, 1}), 300},
        // trunc(118 * 2.54...) = 299, which snaps to 300.
        {"jpeg 118 per cm", write_jpeg_file("d118.jpg", 8, 8, {118, 118, 2}), 300},
        {"jpeg aspect only", write_jpeg_file("d0.jpg", 8, 8, {1, 1, 0}), 72},
        {"png 96", write_png_file("d96.png", pattern(4, 4, 4), 4, 4, 96), 96},
        {"png 600", write_png_file("d600.png", pattern(4, 4, 4), 4, 4, 600), 600},
        {"png 120", write_png_file("d120.png", pattern(4, 4, 4), 4, 4, 120), 72},
        {"missing file", scratch("no-such-file.png"), 72},
    };
    for (const Case& c : cases) EXPECT_EQ(VEL_GetDPIFromFile(c.path.c_str()), c.dpi) << c.what;

    // A PNG at 2835 dots per metre is trunc(72.009) = 72.
    const std::string png = scratch("d2835.png");
    const auto rgba = pattern(3, 3, 4);
    // For PNG, unit 1 means per metre. The stride of 12 is 3 pixels of 4 bytes.
    ASSERT_TRUE(imaging::write_png(png.c_str(), rgba.data(), 3, 3, 12, 4, {2835, 2835, 1}));
    EXPECT_EQ(VEL_GetDPIFromFile(png.c_str()), 72);
    // BMP and TIFF in their own units.
    const auto rgb = pattern(3, 3, 3);
    const std::string bmp = scratch("d.bmp"), tif = scratch("d.tif");
    // BMP stores whole dots per metre: 150 per inch is 5905.5, cut to 5905, which converts back to
    // 149.99. Cut again to 149, it needs the snapping to read as 150.
    ASSERT_TRUE(imaging::write_bmp(bmp.c_str(), rgb.data(), 3, 3, 9, 3,
                                   {dots_per_metre(150), dots_per_metre(150), 0}));
    // In TIFF, unit 2 means per inch, while the same number in the JPEG cases above means per
    // centimetre.
    ASSERT_TRUE(imaging::write_tiff(tif.c_str(), rgb.data(), 3, 3, 9, 3, {200, 200, 2}));
    EXPECT_EQ(VEL_GetDPIFromFile(bmp.c_str()), 150);
    EXPECT_EQ(VEL_GetDPIFromFile(tif.c_str()), 200);
}

TEST(DpiSnapping, NearStandardValuesOnly) {
    // A value is pulled to a standard one only from a distance of 1: 97 becomes 96, but 98 is two
    // away and falls to the default 72. In the same way 601 becomes 600 and 602 becomes 72.
    const std::pair<int32_t, int32_t> cases[] = {{71, 72},   {73, 72},   {95, 96},   {96, 96},   {97, 96},
                                                 {98, 72},   {120, 72},  {149, 150}, {151, 150}, {199, 200},
                                                 {301, 300}, {449, 450}, {601, 600}, {602, 72},  {0, 72}};
    for (auto [in, out] : cases) EXPECT_EQ(snap_dpi(in), out) << in;
    // 72 / 0.0254 is 2834.6, and the fraction is dropped, not rounded. Converted back this is
    // 71.98, so a reader that truncates gets 71 and relies on the snapping.
    EXPECT_EQ(dots_per_metre(72), 2834u);
    EXPECT_EQ(dots_per_metre(300), 11811u);
}

// The extension is passed apart from the path and picks the format. The RGB and RGBA writers
// accept different sets, and only .png is in both.
TEST_F(ImageFiles, WritersChooseByExtensionIgnoringCase) {
    const int32_t w = 5, h = 3;
    const auto rgb = pattern(w, h, 3);
    const auto rgba = pattern(w, h, 4, 200);
    struct Case {
        const char* ext;
        bool rgba;
        imaging::FileType type;
    };
    // A request for .WMF gives an EMF file, so the type found in the file differs from the
    // extension. The order matters too: the files are named by position, and w0.JPG and w3.png are
    // read again at the end.
    const Case written[] = {
        {".JPG", false, imaging::FileType::Jpeg}, {".jpg", false, imaging::FileType::Jpeg},
        {".Bmp", false, imaging::FileType::Bmp},  {".png", false, imaging::FileType::Png},
        {".gif", false, imaging::FileType::Gif},  {".pcx", false, imaging::FileType::Pcx},
        {".psd", false, imaging::FileType::Psd},  {".emf", false, imaging::FileType::Emf},
        {".WMF", false, imaging::FileType::Emf},  {".png", true, imaging::FileType::Png},
        {".TGA", true, imaging::FileType::Tga},   {".tif", true, imaging::FileType::Tiff},
    };
    int n = 0;
    for (const Case& c : written) {
        std::string name = std::to_string(n++);
        name.insert(0, 1, 'w');
        name += c.ext;
        const std::string path = scratch(name);
        const int32_t r = c.rgba ? VEL_WriteToFileRGBA32(rgba.data(), w, h, path.c_str(), c.ext, 300)
                                 : VEL_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), c.ext, 300);
        EXPECT_EQ(r, 1) << c.ext;
        EXPECT_EQ(imaging::guess_file_type(path.c_str()), c.type) << c.ext;
    }
    // The match is exact apart from case: the dot is required, and longer spellings such as .jpeg
    // and .tiff are refused. .tga and .tif need alpha, while .jpg, .bmp and .gif are refused with
    // it.
    const std::pair<const char*, bool> refused[] = {
        {".jpeg", false}, {"jpg", false}, {".tga", false}, {".tif", false}, {"", false},
        {".jpg", true},   {".bmp", true}, {".tiff", true}, {".gif", true},
    };
    for (auto [ext, is_rgba] : refused) {
        const std::string path = scratch(std::string("refused") + (is_rgba ? "32" : "24") + ext);
        const int32_t r = is_rgba ? VEL_WriteToFileRGBA32(rgba.data(), w, h, path.c_str(), ext, 72)
                                  : VEL_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), ext, 72);
        EXPECT_EQ(r, 0) << ext;
        // A refusal has to come before the file is opened, or an empty file would be left behind.
        EXPECT_FALSE(std::filesystem::exists(path)) << ext;
    }
    // Null pixels, a zero width and a null extension are each answered with 0.
    EXPECT_EQ(VEL_WriteToFileRGB24(nullptr, w, h, scratch("null.png").c_str(), ".png", 72), 0);
    EXPECT_EQ(VEL_WriteToFileRGB24(rgb.data(), 0, h, scratch("empty.png").c_str(), ".png", 72), 0);
    EXPECT_EQ(VEL_WriteToFileRGB24(rgb.data(), w, h, scratch("noext.png").c_str(), nullptr, 72), 0);
    // The JPEG carries the resolution as dots per inch, the PNG as dots per metre.
    EXPECT_EQ(VEL_GetDPIFromFile(scratch("w0.JPG").c_str()), 300);
    EXPECT_EQ(VEL_GetDPIFromFile(scratch("w3.png").c_str()), 300);
}

TEST_F(ImageFiles, ReadFromFileFillsTheImportBuffer) {
    auto rgba = pattern(7, 5, 4);
    // Pixel 12, column 5 of row 1, gets an alpha of 254, one short of opaque, so the transparency
    // query below must answer 1.
    rgba[4 * 12 + 3] = 254;
    const std::string png = write_png_file("import.png", rgba, 7, 5);
    ASSERT_EQ(VEL_ReadFromFile(png.c_str()), 1);
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 7);
    EXPECT_EQ(VEL_GetNewRGBAHeight(), 5);
    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 1);
    std::vector<uint8_t> out(7 * 5 * 4);
    VEL_GetNewRGBA32(out.data());
    EXPECT_EQ(out, rgba);
    std::vector<uint8_t> rgb(7 * 5 * 3);
    VEL_GetNewRGBA24(rgb.data());
    // The 24-bit copy drops alpha and leaves the colours as they are; they are not blended with a
    // background.
    for (int i = 0; i < 35; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[i * 3 + c], rgba[i * 4 + c]);

    // A damaged file leaves the buffer as it was.
    const std::string bad = scratch("bad.png");
    auto bytes = test::file_bytes(png);
    // Half the file still has a valid start, so the reader fails only part of the way through. The
    // old picture must therefore stay in place until the new one has been decoded.
    bytes.resize(bytes.size() / 2);
    test::put_bytes(bad, bytes);
    EXPECT_EQ(VEL_ReadFromFile(bad.c_str()), 0);
    EXPECT_EQ(VEL_ReadFromFile(nullptr), 0);
    VEL_GetNewRGBA32(out.data());
    EXPECT_EQ(out, rgba);

    // A JPEG is opaque.
    ASSERT_EQ(VEL_ReadFromFile(write_jpeg_file("opaque.jpg", 9, 4, {}).c_str()), 1);
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 9);
    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 0);

    // Releasing keeps the size; reading out then gives nothing.
    VEL_DeleteNewRGBA();
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 9);
    EXPECT_EQ(VEL_GetNewRGBAHeight(), 4);
    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 0);
    // Only 16 bytes are offered, while 9 x 4 pixels would need 144. That works because a released
    // buffer must write nothing at all, even though its size still reads 9 x 4.
    std::vector<uint8_t> untouched(16, 0xAB);
    VEL_GetNewRGBA32(untouched.data());
    VEL_GetNewRGBA24(untouched.data());
    VEL_GetResizedNewRGBA24(untouched.data(), 2, 2);
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xAB));
}

TEST_F(ImageFiles, HostBufferReadersCheckTheSize) {
    const auto rgba = pattern(6, 4, 4);
    const std::string png = write_png_file("host.png", rgba, 6, 4);
    std::vector<uint8_t> dst(6 * 4 * 4, 0x5A);
    // 4 x 6 needs as many bytes as 6 x 4, so a check of the byte count alone would let it through;
    // width and height must each match.
    EXPECT_EQ(VEL_ReadFromFileRGBA32(dst.data(), 4, 6, png.c_str()), 0);
    EXPECT_EQ(VEL_ReadFromFileRGBA32(dst.data(), 6, 5, png.c_str()), 0);
    // Both refusals come before the first write, so the host's buffer still holds its filler.
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x5A));
    EXPECT_EQ(VEL_ReadFromFileRGBA32(dst.data(), 6, 4, png.c_str()), 1);
    EXPECT_EQ(dst, rgba);
    std::vector<uint8_t> rgb(6 * 4 * 3);
    EXPECT_EQ(VEL_ReadFromFileRGB24(rgb.data(), 6, 4, png.c_str()), 1);
    for (int i = 0; i < 24; ++i) ASSERT_EQ(rgb[i * 3 + 1], rgba[i * 4 + 1]);
    EXPECT_EQ(VEL_ReadFromFileRGB24(nullptr, 6, 4, png.c_str()), 0);
    EXPECT_EQ(VEL_ReadFromFileRGB24(rgb.data(), 6, 4, scratch("missing.png").c_str()), 0);
}

TEST_F(ImageFiles, ImportBufferRefusalIsRecorded) {
    const std::string png = write_png_file("keep.png", pattern(3, 2, 4), 3, 2);
    ASSERT_EQ(VEL_ReadFromFile(png.c_str()), 1);
    // Only the allocation inside create_new_rgba is made to fail; the 3 x 2 picture read above is
    // already in place.
    inject_allocation_failure(0);
    EXPECT_FALSE(create_new_rgba(engine().io.new_rgba, 40, 30));
    allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "CreateNewRGBA Excpt");
    // The old pixels are gone and the size is already the new one.
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 40);
    EXPECT_EQ(VEL_GetNewRGBAHeight(), 30);
    // After a failed allocation the size no longer says whether there is a picture, so code that
    // reads the buffer has to test the pixels for null.
    EXPECT_EQ(engine().io.new_rgba.pixels(), nullptr);
    // The failure leaves the buffer usable: a later request with memory available succeeds.
    EXPECT_TRUE(create_new_rgba(engine().io.new_rgba, 4, 2));
    EXPECT_NE(engine().io.new_rgba.pixels(), nullptr);
}

TEST_F(ImageFiles, ResizedCopyOfTheImportBuffer) {
    // Flat colour resamples to itself whatever the method.
    std::vector<uint8_t> flat(20 * 10 * 4);
    for (size_t i = 0; i < flat.size(); i += 4) {
        flat[i] = 10;
        flat[i + 1] = 20;
        flat[i + 2] = 30;
        flat[i + 3] = 255;
    }
    ASSERT_EQ(VEL_ReadFromFile(write_png_file("flat.png", flat, 20, 10).c_str()), 1);
    // The sizes reduce both sides, widen while lowering the height, and keep the size as it is.
    for (auto [w, h] : {std::pair{5, 3}, std::pair{40, 7}, std::pair{20, 10}}) {
        // Three extra bytes follow the picture, and the first of them shows whether the copy ran
        // past its end.
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 + 3, 0xEE);
        VEL_GetResizedNewRGBA24(out.data(), w, h);
        for (int32_t i = 0; i < w * h; ++i) {
            ASSERT_EQ(out[i * 3], 10);
            ASSERT_EQ(out[i * 3 + 2], 30);
        }
        EXPECT_EQ(out[static_cast<size_t>(w) * h * 3], 0xEE) << "wrote past w x h";
    }
}

// Reads the BMP's header fields that tell its size.
void bmp_size(const std::string& path, int32_t& w, int32_t& h) {
    const auto b = test::file_bytes(path);
    // A BMP starts with a 14-byte file header and a 40-byte info header, 54 in all, with the width
    // at offset 18 and the height at 22. If the file is too short, this returns with w and h
    // untouched, so the caller's zeros fail its size checks.
    ASSERT_GE(b.size(), 54u);
    std::memcpy(&w, &b[18], 4);
    std::memcpy(&h, &b[22], 4);
}

TEST_F(ImageFiles, ThumbnailsFitTheBox) {
    struct Case {
        int32_t w, h, tw, th;
    };
    // The box is 100 x 100, and the longer side is brought to 100 whether that shrinks or enlarges
    // the picture: 50 x 20 becomes 100 x 40. The other side is cut to a whole number: 200 * 100 /
    // 300 = 66.7 gives 66.
    const Case cases[] = {{50, 20, 100, 40}, {300, 200, 100, 66}, {30, 30, 100, 100}, {120, 400, 30, 100}};
    for (const Case& c : cases) {
        const std::string src = write_png_file("thumb-src.png", pattern(c.w, c.h, 4), c.w, c.h);
        const std::string dst = scratch("thumb.bmp");
        // The old thumbnail is removed so that a call that writes nothing cannot pass with the
        // previous case's file.
        std::filesystem::remove(dst);
        // The call returns 0 here and also for the missing source below, so the result says
        // nothing about success; the file has to be examined.
        EXPECT_EQ(VEL_MakeThumbnail(src.c_str(), dst.c_str()), 0);
        int32_t w = 0, h = 0;
        bmp_size(dst, w, h);
        EXPECT_EQ(w, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.th) << c.w << "x" << c.h;
    }
    EXPECT_EQ(VEL_MakeThumbnail(scratch("missing.png").c_str(), scratch("none.bmp").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch("none.bmp")));
}

TEST_F(ImageFiles, WebPicturesAreOnlyReduced) {
    struct Case {
        int32_t w, h, mw, mh, ew, eh;
    };
    // The smaller of the two ratios is used, and never more than 1. For 400 x 300 in a box of 1000
    // x 150 they are 2.5 and 0.5, so the picture is halved to 200 x 150.
    const Case cases[] = {
        {80, 60, 800, 600, 80, 60},  // box larger: own size
        {400, 100, 200, 200, 200, 50},
        {100, 400, 200, 200, 50, 200},
        {400, 300, 1000, 150, 200, 150},
    };
    for (const Case& c : cases) {
        const std::string src = write_png_file("web-src.png", pattern(c.w, c.h, 4), c.w, c.h);
        const std::string dst = scratch("web.jpg");
        EXPECT_EQ(VEL_MakeWebPic(src.c_str(), dst.c_str(), c.mw, c.mh), 0);
        imaging::ImageInfo info;
        ASSERT_TRUE(imaging::read_image_info(dst.c_str(), info));
        EXPECT_EQ(info.type, imaging::FileType::Jpeg);
        EXPECT_EQ(info.width, c.ew);
        EXPECT_EQ(info.height, c.eh);
    }
}

TEST(DirInfo, NamesASystemDirectory) {
    const char* dir = VEL_GetDirInfo();
    // This stops the test on null, since strlen below needs a real string.
    ASSERT_NE(dir, nullptr);
    EXPECT_GT(std::strlen(dir), 0u);
    EXPECT_LE(std::strlen(dir), 260u);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

// Gives each test a small document with layer 1 selected, so that an import has a layer to go to
// and a metafile has a canvas to take its size from. The metafile test counts on 30 x 20 for its
// scale of 2.5.
class ImportIntoDocument : public ::testing::Test {
  protected:
    static constexpr int32_t kW = 30;
    static constexpr int32_t kH = 20;
    void SetUp() override {
        VEL_CreateImage(nullptr, kW, kH, 16, 0);
        VEL_CreateLayer(1, kW, kH);
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        VEL_SetLayer(1);
    }
    void TearDown() override {
        VEL_DeleteNewRGBA();
        VEL_DeleteImage();
    }
};

TEST_F(ImportIntoDocument, SetInNewRGBALoadsTheCurrentLayer) {
    const auto rgba = test::pattern(kW, kH, 4);
    const std::string path = test::scratch("setin.png");
    ASSERT_TRUE(imaging::write_png_rgba(path.c_str(), rgba.data(), kW, kH, kW * 4, 72));
    ASSERT_EQ(VEL_ReadFromFile(path.c_str()), 1);
    VEL_SetInNewRGBA();
    const uint16_t* p = engine().layers.slots[1].pixels.data();
    // An 8-bit value becomes the high byte of the 16-bit channel and the low byte stays zero, so
    // 255 arrives as 0xFF00 and not 0xFFFF.
    for (int32_t i = 0; i < kW * kH * 4; ++i) ASSERT_EQ(p[i], rgba[static_cast<size_t>(i)] << 8) << i;
}

// A metafile is rendered at the canvas size over the brush colour.
TEST_F(ImportIntoDocument, MetafilesRenderAtCanvasSizeOverTheBrushColour) {
    const int32_t w = 6, h = 4;
    const auto rgb = test::pattern(w, h, 3);
    const std::string path = test::scratch("canvas.emf");
    ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), ".emf", 72), 1);
    // Widen the picture's bounds to twice the bitmap: the bitmap then covers
    // the top-left quarter and the rest shows the background.
    auto bytes = test::file_bytes(path);
    // The bounds are inclusive, so a width of 12 ends at 11 and a height of 8 at 7. In an EMF
    // header the right edge lies at offset 16 and the bottom edge at 20.
    const int32_t right = 2 * w - 1, bottom = 2 * h - 1;
    std::memcpy(&bytes[16], &right, 4);
    std::memcpy(&bytes[20], &bottom, 4);
    test::put_bytes(path, bytes);
    // The colour must be set before the file is read, because the background is filled in while
    // the metafile is rendered.
    VEL_SetColor(10, 200, 30);
    ASSERT_EQ(VEL_ReadFromFile(path.c_str()), 1);
    ASSERT_EQ(VEL_GetNewRGBAWidth(), kW);
    ASSERT_EQ(VEL_GetNewRGBAHeight(), kH);
    std::vector<uint8_t> px(kW * kH * 4);
    VEL_GetNewRGBA32(px.data());
    auto at = [&](int32_t x, int32_t y) { return &px[(static_cast<size_t>(y) * kW + x) * 4]; };
    // Each bitmap pixel is 2.5 x 2.5 canvas pixels; sample their centres.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The 12 x 8 bounds fill a 30 x 20 canvas. For x = 1 the bitmap pixel covers 2.5 to 5,
            // and 1 * 5 / 2 + 1 = 3 falls inside it, clear of the edges where neighbours meet.
            const uint8_t* q = at(x * 5 / 2 + 1, y * 5 / 2 + 1);
            ASSERT_EQ(q[0], rgb[(y * w + x) * 3]);
            ASSERT_EQ(q[3], 255);
        }
    // The bitmap covers only the first 15 columns and 10 rows, so the last canvas pixel shows the
    // brush colour, with full alpha.
    const uint8_t* bg = at(kW - 1, kH - 1);
    EXPECT_EQ(bg[0], 10);
    EXPECT_EQ(bg[1], 200);
    EXPECT_EQ(bg[2], 30);
    EXPECT_EQ(bg[3], 255);
    // The host-buffer reader renders at the canvas size too.
    std::vector<uint8_t> rgb24(kW * kH * 3);
    EXPECT_EQ(VEL_ReadFromFileRGB24(rgb24.data(), kW, kH, path.c_str()), 1);
    // This is the green value of the last pixel, again background, so this reader uses the brush
    // colour as well.
    EXPECT_EQ(rgb24[(kW * kH - 1) * 3 + 1], 200);
}

}  // namespace
}  // namespace vel
