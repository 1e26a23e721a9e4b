// Each codec reads back what it wrote, with the stored resolution.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/imaging/codecs.h"
#include "support/file_fixtures.h"

namespace vel::imaging {
namespace {

using test::blocks;
using test::pattern;
using test::scratch;

// Writes small pictures to scratch files, reads them back and compares pixels, detected type and,
// for several formats, the stored resolution. Rasters from read_image_rgba have four channels, so
// RGB sources are widened with opaque alpha before comparing; read_metafile gives three channels,
// compared directly. Rows are flattened into one tight buffer first. Lossless formats must match
// exactly, while JPEG is allowed a bounded difference per byte.
std::vector<uint8_t> as_rgba(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out(rgb.size() / 3 * 4);
    for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
        out[j] = rgb[i];
        out[j + 1] = rgb[i + 1];
        out[j + 2] = rgb[i + 2];
        out[j + 3] = 255;
    }
    return out;
}

std::vector<uint8_t> raster_bytes(const Raster& r) {
    std::vector<uint8_t> out;
    // Copying by row takes only width * channels bytes from each, so padding between rows, if a
    // raster has it, stays out of the comparison.
    for (int32_t y = 0; y < r.height; ++y) out.insert(out.end(), r.row(y), r.row(y) + r.width * r.channels);
    return out;
}

int max_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Bytes differ by at most 255, so 1000 makes a size mismatch fail whatever limit the caller
    // sets.
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

TEST(CodecRoundTrip, PngRgbaKeepsPixelsAndResolution) {
    const auto rgba = pattern(37, 21, 4, 254);
    const std::string path = scratch("rt.png");
    ASSERT_TRUE(write_png_rgba(path.c_str(), rgba.data(), 37, 21, 37 * 4, 300));
    Raster r;
    FileType type{};
    ASSERT_TRUE(read_image_rgba(path.c_str(), r, &type));
    EXPECT_EQ(type, FileType::Png);
    EXPECT_EQ(r.width, 37);
    EXPECT_EQ(r.height, 21);
    EXPECT_EQ(raster_bytes(r), rgba);
    ImageInfo info;
    ASSERT_TRUE(read_image_info(path.c_str(), info));
    // PNG stores pixels per metre: 300 per inch is 300 / 0.0254 = 11811.02, kept as 11811. Unit
    // codes follow the file format, so 1 means metre here but inch for the JPEG below.
    EXPECT_EQ(info.resolution.x, 11811u);
    EXPECT_EQ(info.resolution.unit, 1);
}

// Lossless RGB writers, each through the reader of its format.
TEST(CodecRoundTrip, LosslessRgbFormats) {
    const int32_t w = 19, h = 11;
    const auto rgb = pattern(w, h, 3);
    // A stride wider than the row checks that writers step by it.
    std::vector<uint8_t> padded(static_cast<size_t>(w * 3 + 5) * h);
    // Rows hold 57 bytes and start 62 apart, with five zero bytes between them. A writer stepping
    // by 57 would take those zeros as pixels and shift each later row.
    for (int32_t y = 0; y < h; ++y) std::copy_n(&rgb[y * w * 3], w * 3, &padded[y * (w * 3 + 5)]);
    struct Case {
        const char* name;
        FileType type;
        bool (*write)(const char*, const uint8_t*, int32_t, int32_t, int32_t);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer and bind the
    // channel count and resolution. write_pcx and write_psd already have that signature and go in
    // directly.
    const Case cases[] = {
        {"rt.bmp", FileType::Bmp,
         [](const char* p, const uint8_t* s, int32_t a, int32_t b, int32_t st) {
             return write_bmp(p, s, a, b, st, 3, Resolution{2834, 2834, 0});
         }},
        {"rt24.png", FileType::Png,
         [](const char* p, const uint8_t* s, int32_t a, int32_t b, int32_t st) {
             return write_png(p, s, a, b, st, 3, Resolution{});
         }},
        {"rt24.tif", FileType::Tiff,
         [](const char* p, const uint8_t* s, int32_t a, int32_t b, int32_t st) {
             return write_tiff(p, s, a, b, st, 3, Resolution{72, 72, 2});
         }},
        {"rt.pcx", FileType::Pcx, write_pcx},
        {"rt.psd", FileType::Psd, write_psd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(c.name);
        ASSERT_TRUE(c.write(path.c_str(), padded.data(), w, h, w * 3 + 5));
        Raster r;
        FileType type{};
        ASSERT_TRUE(read_image_rgba(path.c_str(), r, &type));
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(r.width, w);
        ASSERT_EQ(r.height, h);
        // The file holds no alpha, so the reader has to supply 255 for each pixel.
        EXPECT_EQ(raster_bytes(r), as_rgba(rgb));
    }
}

TEST(CodecRoundTrip, LosslessRgbaFormats) {
    const int32_t w = 23, h = 9;
    auto rgba = pattern(w, h, 4);
    // Gives alpha values that vary from pixel to pixel, so a writer that drops or fixes alpha is
    // caught. The product wraps at 256: index 3 gives 15, 7 gives 35, 51 gives 255 and 55 gives
    // 275 - 256 = 19.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = static_cast<uint8_t>(i * 5);
    struct Case {
        const char* name;
        FileType type;
        bool (*write)(const char*, const uint8_t*, int32_t, int32_t, int32_t);
    };
    const Case cases[] = {
        {"rt.tga", FileType::Tga, write_tga},
        {"rt.tif", FileType::Tiff,
         [](const char* p, const uint8_t* s, int32_t a, int32_t b, int32_t st) {
             return write_tiff(p, s, a, b, st, 4, Resolution{300, 300, 2});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(c.name);
        ASSERT_TRUE(c.write(path.c_str(), rgba.data(), w, h, w * 4));
        Raster r;
        FileType type{};
        ASSERT_TRUE(read_image_rgba(path.c_str(), r, &type));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(raster_bytes(r), rgba);
    }
    ImageInfo info;
    // Reads the file the loop above left in the scratch folder, so it must come after the loop. In
    // TIFF, unit 2 is the inch, and the 300 comes back without conversion.
    ASSERT_TRUE(read_image_info(scratch("rt.tif").c_str(), info));
    EXPECT_EQ(info.resolution.x, 300u);
    EXPECT_EQ(info.resolution.unit, 2);
}

// A picture of at most 256 colours survives quantisation and GIF exactly.
TEST(CodecRoundTrip, GifOfFewColoursIsExact) {
    const int32_t w = 40, h = 24;
    const auto rgb = blocks(w, h, 3);
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
    uint32_t palette[256];
    // The exact comparison below holds only if each distinct colour gets a palette entry of its
    // own value; merging two close colours would fail it.
    ASSERT_TRUE(quantize_rgb_to_8bit(rgb.data(), w, h, w * 3, indices.data(), w, 256, palette));
    const std::string path = scratch("rt.gif");
    ASSERT_TRUE(write_gif_8bit(path.c_str(), indices.data(), w, h, w, palette, 256, -1));
    Raster r;
    FileType type{};
    ASSERT_TRUE(read_image_rgba(path.c_str(), r, &type));
    EXPECT_EQ(type, FileType::Gif);
    EXPECT_EQ(raster_bytes(r), as_rgba(rgb));
}

TEST(CodecRoundTrip, EmfHoldsThePictureAndRendersAtAnySize) {
    const int32_t w = 6, h = 4;
    const auto rgb = pattern(w, h, 3);
    const std::string path = scratch("rt.emf");
    ASSERT_TRUE(write_rgb_to_emf(path.c_str(), rgb.data(), w, h, w * 3));
    EXPECT_EQ(guess_file_type(path.c_str()), FileType::Emf);
    Raster same;
    // Zero for width and height asks for the picture's own size, so the result must match the
    // source byte for byte.
    ASSERT_TRUE(read_metafile(path.c_str(), 0, 0, 0, same));
    EXPECT_EQ(raster_bytes(same), rgb);
    // Twice the size: every source pixel becomes a 2 x 2 block.
    Raster twice;
    // The blue background must not show anywhere, since the picture covers the full 12 x 8 area.
    ASSERT_TRUE(read_metafile(path.c_str(), 12, 8, 0x0000FF, twice));
    ASSERT_EQ(twice.width, 12);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(twice.row(y)[3 * x + c], rgb[((y / 2) * w + x / 2) * 3 + c]) << x << "," << y;
    // Raster files are no metafiles, and metafiles no rasters.
    Raster none;
    // read_image_rgba and read_metafile each refuse the other's files, so a caller has to choose
    // by guess_file_type first.
    EXPECT_FALSE(read_image_rgba(path.c_str(), none));
    EXPECT_FALSE(read_metafile(scratch("rt.gif").c_str(), 10, 10, 0, none));
}

TEST(CodecRoundTrip, WindowsMetafileBitmapsAreRendered) {
    const auto rgb = pattern(5, 3, 3);
    const std::string path = scratch("picture.wmf");
    // The bytes come from the test support code, so this checks the reader without a matching
    // writer.
    test::put_bytes(path, test::windows_metafile(rgb, 5, 3));
    EXPECT_EQ(guess_file_type(path.c_str()), FileType::Wmf);
    Raster r;
    ASSERT_TRUE(read_metafile(path.c_str(), 0, 0, 0, r));
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(raster_bytes(r), rgb);
    ASSERT_TRUE(read_metafile(path.c_str(), 10, 6, 0, r));
    // The last pixel of the doubled picture, (9, 5), must come from the last source pixel, (4, 2),
    // at offset (2 * 5 + 4) * 3 = 42. An error in scaling or row order would show in this corner.
    EXPECT_EQ(r.row(5)[3 * 9], rgb[(2 * 5 + 4) * 3]);
}

TEST(CodecRoundTrip, JpegIsCloseAndCarriesDensity) {
    const int32_t w = 64, h = 48;
    const auto rgb = blocks(w, h, 3);
    const std::string path = scratch("rt.jpg");
    JpegOptions options;
    // High quality and full chroma resolution keep the loss small. Halved chroma would smear
    // colour across the edges of the blocks and could exceed the limit of 12.
    options.quality = 97;
    options.full_chroma = true;
    ASSERT_TRUE(write_jpeg(path.c_str(), rgb.data(), w, h, w * 3, options, Resolution{300, 300, 1}));
    Raster r;
    ASSERT_TRUE(read_image_rgba(path.c_str(), r));
    // The limit covers alpha too, which JPEG does not store and the reader has to fill in near
    // 255. A wrong picture size gives 1000 and fails as well.
    EXPECT_LE(max_difference(raster_bytes(r), as_rgba(rgb)), 12);
    ImageInfo info;
    ASSERT_TRUE(read_image_info(path.c_str(), info));
    EXPECT_EQ(info.type, FileType::Jpeg);
    EXPECT_EQ(info.resolution.x, 300u);
    EXPECT_EQ(info.resolution.unit, 1);
}

}  // namespace
}  // namespace vel::imaging
