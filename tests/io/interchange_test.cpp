// Interchange with an independent implementation (ImageMagick): it reads
// what the engine writes, and the engine reads what it writes, agreeing on
// size, pixels and resolution. Skipped where it is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "core/engine.h"
#include "platform/imaging/codecs.h"
#include "support/file_fixtures.h"
#include "velcore.h"

namespace vel {
namespace {

using test::magick;
using test::magick_query;
using test::magick_rgba;
using test::run_magick;
using test::scratch;

// A macro, not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test body would run on. It therefore has to come
// first in each test, before anything calls the tool.
#define NEED_MAGICK() \
    if (magick().empty()) GTEST_SKIP() << "ImageMagick is not installed"

// Largest difference between bytes at the same index: {10, 200} against {12, 190} gives 10. Two
// bytes can differ by 255 at most, so the 1000 returned for unequal sizes fails every tolerance
// used here, including when one side is empty because nothing could be decoded.
int worst_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Widens RGB to RGBA with alpha 255, so that a picture written without alpha can be compared with
// the four channels magick_rgba returns. The length must be a multiple of 3, since each step reads
// three bytes.
std::vector<uint8_t> opaque(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < rgb.size(); i += 3) out.insert(out.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return out;
}

// The horizontal resolution in dots per inch as ImageMagick reads it.
double magick_dpi(const std::string& path) {
    // No output becomes -1, which is near no real resolution, so a failed query fails the
    // comparison instead of passing unnoticed.
    const std::string out = magick_query(path, "%x", "-units PixelsPerInch");
    return out.empty() ? -1 : std::atof(out.c_str());
}

TEST(Interchange, IndependentReaderAgreesWithTheWriters) {
    NEED_MAGICK();
    const int32_t w = 24, h = 16;
    const auto rgb = test::blocks(w, h, 3, 16);
    auto rgba = test::pattern(w, h, 4);
    // Alpha is the byte index cut to 8 bits: 3, 7, up to 255, then 259 wraps to 3 again. It varies
    // from pixel to pixel but is never 0, so every pixel keeps some opacity.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = static_cast<uint8_t>(i);
    struct Case {
        const char* ext;
        bool alpha;
        int32_t tolerance;
        bool resolution;
    };
    // Only the lossy JPEG gets a tolerance; the other formats must return every byte exactly.
    // Where the last field is false, the resolution is not compared.
    const Case cases[] = {
        {".bmp", false, 0, true},  {".png", false, 0, true},  {".jpg", false, 10, true},
        {".gif", false, 0, false}, {".pcx", false, 0, false}, {".psd", false, 0, false},
        {".png", true, 0, true},   {".tga", true, 0, false},  {".tif", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + (c.alpha ? " rgba" : " rgb"));
        // The 24 or 32 in the name keeps the two .png cases in separate files.
        const std::string path = scratch(std::string("ours") + (c.alpha ? "32" : "24") + c.ext);
        const int32_t ok = c.alpha ? VEL_WriteToFileRGBA32(rgba.data(), w, h, path.c_str(), c.ext, 300)
                                   : VEL_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), c.ext, 300);
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(magick_query(path, "%w %h"), "24 16");
        EXPECT_LE(worst_difference(magick_rgba(path), c.alpha ? rgba : opaque(rgb)), c.tolerance);
        if (c.resolution) {
            // Not an exact match, because a format may store another unit: PNG holds whole pixels
            // per metre, so 300 dpi becomes 11811, which reads back as 299.9994.
            EXPECT_NEAR(magick_dpi(path), 300.0, 0.5);
        }
    }
}

TEST(Interchange, PagesAreReadByTheIndependentReader) {
    NEED_MAGICK();
    VEL_CreateImage(nullptr, 20, 10, 16, 0);
    VEL_CreateLayer(1, 20, 10);
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    uint16_t* p = engine().layers.slots[1].pixels.data();
    for (int32_t i = 0; i < 200; ++i) {
        // Layer channels are 16 bits wide with the 8-bit value in the high byte. Red follows the
        // column, up to 19 * 12 = 228, and green the row, up to 9 * 25 = 225, so neither overflows
        // and a pixel's colour tells its place.
        p[i * 4] = static_cast<uint16_t>((i % 20) * 12 << 8);
        p[i * 4 + 1] = static_cast<uint16_t>((i / 20) * 25 << 8);
        p[i * 4 + 2] = 0x8000;
        p[i * 4 + 3] = 0xFF00;
    }
    for (const char* ext : {".bmp", ".png", ".jpg"}) {
        SCOPED_TRACE(ext);
        const std::string path = scratch(std::string("page") + ext);
        VEL_SavePageToFileRGB24(path.c_str(), ext, 96);
        EXPECT_EQ(magick_query(path, "%w %h"), "20 10");
        const auto px = magick_rgba(path);
        // 20 x 10 pixels of 4 bytes. It has to be fatal, as the lines below index into the buffer.
        ASSERT_EQ(px.size(), 800u);
        // Top-left and bottom-left pixels: rows in canvas order.
        EXPECT_NEAR(px[1], 0, 6);
        // Row 9 starts at byte 9 * 80, and + 1 picks green: 225 here against 0 in the top row. A
        // page written upside down would swap the two and fail both checks.
        EXPECT_NEAR(px[9 * 80 + 1], 9 * 25, 6);
        EXPECT_NEAR(magick_dpi(path), 96.0, 0.5);
    }
    // The 32-bit page writer is tried with its own set of extensions; here only the size is
    // compared.
    for (const char* ext : {".png", ".tga", ".tif"}) {
        const std::string path = scratch(std::string("page32") + ext);
        VEL_SavePageToFileRGB32(path.c_str(), ext, 96);
        EXPECT_EQ(magick_query(path, "%w %h"), "20 10") << ext;
    }
    VEL_DeleteImage();
}

// Files the independent writer made, read back through the engine: pixels as
// it decodes them, and the resolution it stored.
TEST(Interchange, EngineReadsWhatTheIndependentWriterMade) {
    NEED_MAGICK();
    struct Case {
        const char* ext;
        int32_t tolerance;
        bool resolution;
    };
    const Case cases[] = {{"bmp", 0, true}, {"png", 0, true},  {"jpg", 3, true},  {"tif", 0, true},
                          {"psd", 0, true}, {"gif", 0, false}, {"pcx", 0, false}, {"tga", 0, false}};
    for (const Case& c : cases)
        for (int32_t dpi : {72, 96, 300}) {
            SCOPED_TRACE(std::string(c.ext) + " at " + std::to_string(dpi));
            // The resolution is part of the name, so each of the three passes writes and reads a
            // file of its own.
            const std::string path = scratch("theirs" + std::to_string(dpi) + "." + c.ext);
            // GIF keeps 256 colours: a picture of few colours stays exact.
            const std::string source = std::string(c.ext) == "gif"
                                           ? "-size 24x16 pattern:checkerboard"
                                           : "-size 24x16 gradient:red-blue -swirl 90";
            ASSERT_TRUE(run_magick(source + " -depth 8 -units PixelsPerInch -density " + std::to_string(dpi) +
                                   " '" + path + "'"));
            // A successful read leaves the picture in the engine's import buffer, which the
            // VEL_GetNew calls below query. The size is asserted before the copy because
            // VEL_GetNewRGBA32 is given no length and `ours` holds exactly 24 x 16 pixels.
            ASSERT_EQ(VEL_ReadFromFile(path.c_str()), 1);
            ASSERT_EQ(VEL_GetNewRGBAWidth(), 24);
            ASSERT_EQ(VEL_GetNewRGBAHeight(), 16);
            std::vector<uint8_t> ours(24 * 16 * 4);
            VEL_GetNewRGBA32(ours.data());
            EXPECT_LE(worst_difference(ours, magick_rgba(path)), c.tolerance);
            if (c.resolution) {
                // Exact, unlike the writer test: the engine has to round what it converts. A PNG's
                // 11811 pixels per metre is 299.9994 dpi, which would come out as 299 if merely
                // cut off.
                EXPECT_EQ(VEL_GetDPIFromFile(path.c_str()), dpi);
            }
        }
    VEL_DeleteNewRGBA();
}

// Layouts beyond the ones the engine writes: ink separations of either depth
// interleaved or in planes, deep RGB, palette PSD. The reference is the
// independent reader's own decoding, or (for the palette file, which that
// reader cannot read back) the picture it was written from.
TEST(Interchange, EngineReadsOtherValidLayouts) {
    NEED_MAGICK();
    struct Case {
        const char* name;
        const char* options;
        bool reference_from_file;
        int32_t tolerance;
    };
    // The ink files get a tolerance of 2, as two decoders may round differently when turning inks
    // into RGB. The other two must match the source exactly.
    const Case cases[] = {
        {"cmyk8.tif", "-colorspace CMYK -depth 8", true, 2},
        {"cmyk16.tif", "-colorspace CMYK -depth 16", true, 2},
        {"cmyk16planes.tif", "-colorspace CMYK -depth 16 -interlace plane", true, 2},
        {"cmyk8lzw.tif", "-colorspace CMYK -depth 8 -compress lzw", true, 2},
        {"rgb16.tif", "-depth 16", false, 0},
        {"palette.psd", "-type Palette", false, 0},
    };
    const std::string source = scratch("layout-source.png");
    // With at most 32 colours the picture fits a palette without loss. Its 8-bit samples also
    // survive the 16-bit file: 200 is stored as 200 * 257 = 0xC8C8, whose high byte is 200 again.
    ASSERT_TRUE(run_magick("-size 24x16 gradient:red-blue -swirl 90 -colors 32 -depth 8 '" + source + "'"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch(std::string("layout-") + c.name);
        ASSERT_TRUE(run_magick("'" + source + "' " + c.options + " '" + path + "'"));
        ASSERT_EQ(VEL_ReadFromFile(path.c_str()), 1);
        ASSERT_EQ(VEL_GetNewRGBAWidth(), 24);
        ASSERT_EQ(VEL_GetNewRGBAHeight(), 16);
        std::vector<uint8_t> ours(24 * 16 * 4);
        VEL_GetNewRGBA32(ours.data());
        std::string reference = source;
        // Going to CMYK may itself change colours, so the original picture would be an unfair
        // reference. The ink file is converted back to plain sRGB instead, and both readers are
        // judged on the same stored inks.
        if (c.reference_from_file) {
            reference = scratch(std::string("layout-plain-") + c.name + ".png");
            ASSERT_TRUE(run_magick("'" + path + "' -colorspace sRGB -depth 8 '" + reference + "'"));
        }
        EXPECT_LE(worst_difference(ours, magick_rgba(reference)), c.tolerance);
    }
    VEL_DeleteNewRGBA();
}

}  // namespace
}  // namespace vel
