// Text rendering against FreeType's own rendering of the same face and size.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

#include "platform/heap.h"
#include "platform/fonts.h"
#include "platform/text/fallback_font.h"
#include "platform/text/text_render.h"

namespace vel::text {
namespace {

constexpr int32_t kW = 96, kH = 48;

// An opaque black picture; white text of coverage c then reads c.
std::vector<uint8_t> black() {
    std::vector<uint8_t> v(static_cast<size_t>(kW) * kH * 4, 0);
    for (size_t i = 3; i < v.size(); i += 4) v[i] = 255;
    return v;
}

// Asks for a face that isn't installed, so drawing falls back to the built-in font, the same data
// that reference() opens. The negative height asks for a character size in pixels, which matches
// FT_Set_Pixel_Sizes.
LogFont fallback_font(int32_t pixels) {
    LogFont f;
    f.height = -pixels;
    f.weight = 400;
    std::strcpy(f.face_name, "No Such Face At All");
    return f;
}

// FreeType's own rendering: each glyph unhinted at the pen rounded to whole
// pixels, first baseline at top + the rounded-up ascender.
std::vector<uint8_t> reference(const char* text, int32_t pixels, int32_t x, int32_t y) {
    std::vector<uint8_t> out = black();
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(
        FT_New_Memory_Face(lib, fallback_font_data(), static_cast<FT_Long>(fallback_font_size()), 0, &face),
        0);
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    // Metrics are in 1/64 pixel, and adding 63 before the shift rounds up: an ascender of 1450
    // (22.66 pixels) gives 1513 >> 6 = 23.
    const long baseline = y + ((face->size->metrics.ascender + 63) >> 6);
    long pen = x * 64;
    for (const char* p = text; *p; ++p) {
        FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        // Rounds to the nearest pixel for this glyph only: a pen at 360 (5.625 pixels) gives 392
        // >> 6 = 6. The pen keeps its fraction, so rounding errors don't add up along the line.
        // The origin must be taken before the advance is added.
        const long origin = (pen + 32) >> 6;
        pen += face->glyph->advance.x;
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                // bitmap_left counts rightwards from the origin and bitmap_top upwards from the
                // baseline, hence the minus sign for y.
                const long px = origin + face->glyph->bitmap_left + c,
                           py = baseline - face->glyph->bitmap_top + r;
                if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
                const uint8_t v = bm.buffer[r * bm.pitch + c];
                // Glyph boxes can overlap; skipping empty pixels keeps one glyph's blank margin
                // from erasing its neighbour's ink.
                if (v == 0) continue;
                uint8_t* d = &out[(static_cast<size_t>(py) * kW + px) * 4];
                d[0] = d[1] = d[2] = v;
            }
    }
    // The face belongs to the library, so it's released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

TEST(TextRender, CoverageMatchesFreeTypesOwnRendering) {
    // The space in the last string has no bitmap and only moves the pen, and g and j reach below
    // the baseline.
    for (const char* s : {"A", "Hog", "W1 ij"}) {
        std::vector<uint8_t> img = black();
        ASSERT_TRUE(draw_smooth_text(img.data(), kW, kH, kW * 4, s, fallback_font(24), 1, {5, 7, kW, kH},
                                     0xFFFFFFFFu));
        EXPECT_EQ(img, reference(s, 24, 5, 7)) << s;
    }
}

TEST(TextRender, ClipsToTheRectangleAndRefusesUnknownModes) {
    std::vector<uint8_t> img = black();
    ASSERT_TRUE(draw_smooth_text(img.data(), kW, kH, kW * 4, "MMMM", fallback_font(30), 4, {0, 0, 20, 15},
                                 0xFFFFFFFFu));
    // The reference is drawn without the rectangle, so inside 20 x 15 the pixels must equal the
    // full text and outside they must stay black. Mode 4 is held to the same coverage as mode 1.
    const std::vector<uint8_t> full = reference("MMMM", 30, 0, 0);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
            EXPECT_EQ(img[i], (x < 20 && y < 15) ? full[i] : 0) << x << "," << y;
        }
    EXPECT_FALSE(draw_smooth_text(img.data(), kW, kH, kW * 4, "M", fallback_font(30), 2, {0, 0, kW, kH}, 0));
    EXPECT_FALSE(draw_smooth_text(nullptr, kW, kH, kW * 4, "M", fallback_font(30), 1, {0, 0, kW, kH}, 0));
    // Empty text counts as success and leaves the picture as it was.
    std::vector<uint8_t> untouched = black();
    EXPECT_TRUE(
        draw_smooth_text(untouched.data(), kW, kH, kW * 4, "", fallback_font(30), 1, {0, 0, kW, kH}, 0));
    EXPECT_EQ(untouched, black());
}

TEST(TextRender, MixesTheColourByCoverageOnEveryChannel) {
    std::vector<uint8_t> img(static_cast<size_t>(kW) * kH * 4, 0);  // transparent black
    ASSERT_TRUE(
        draw_smooth_text(img.data(), kW, kH, kW * 4, "o", fallback_font(24), 1, {0, 0, kW, kH}, 0xFF204080u));
    // Drawn in white on black, so any colour byte of the reference is the coverage itself.
    const std::vector<uint8_t> cov = reference("o", 24, 0, 0);
    for (size_t i = 0; i < img.size(); i += 4) {
        const uint32_t c = cov[i];
        // The colour is 0xAARRGGBB while the picture stores blue first, so byte 0 gets 0x80 and
        // byte 2 gets 0x20. Adding 127 rounds to nearest: coverage 101 gives (12928 + 127) / 255 =
        // 51. The background is all zero and adds nothing.
        EXPECT_EQ(img[i + 0], (0x80u * c + 127u) / 255u);
        EXPECT_EQ(img[i + 2], (0x20u * c + 127u) / 255u);
        EXPECT_EQ(img[i + 3], (0xFFu * c + 127u) / 255u);
    }
}

TEST(TextRender, MissingStylesAreSynthesised) {
    // Sums one colour byte over the picture; for white on black this is the total coverage, so
    // heavier strokes give a larger sum.
    auto ink = [](const LogFont& f) {
        std::vector<uint8_t> img = black();
        draw_smooth_text(img.data(), kW, kH, kW * 4, "Il", f, 1, {0, 0, kW, kH}, 0xFFFFFFFFu);
        long sum = 0;
        for (size_t i = 0; i < img.size(); i += 4) sum += img[i];
        return sum;
    };
    LogFont bold = fallback_font(24);
    bold.weight = 700;
    LogFont italic = fallback_font(24);
    italic.italic = 1;
    // Bold must add more than a tenth of the regular ink, so a silent fall back to the regular
    // weight fails.
    EXPECT_GT(ink(bold), ink(fallback_font(24)) * 11 / 10);
    EXPECT_NE(ink(italic), 0);
    Font f(italic);
    EXPECT_TRUE(f.synthetic_italic());
}

TEST(TextRender, InstalledFacesComeFromTheSystemAndMissingOnesDoNot) {
    LogFont f;
    std::strcpy(f.face_name, "DejaVu Sans");
    HeapBuffer<uint8_t> bytes;
    // Starts at -1 so that the 0 checked below must have come from the call.
    int32_t index = -1;
    ASSERT_TRUE(platform::font_file_for(f, bytes, index));
    EXPECT_EQ(index, 0);
    EXPECT_GT(bytes.size(), 1000u);
    // The lookup itself never substitutes another face; it reports failure for an unknown or an
    // empty name.
    std::strcpy(f.face_name, "No Such Face At All");
    EXPECT_FALSE(platform::font_file_for(f, bytes, index));
    f.face_name[0] = 0;
    EXPECT_FALSE(platform::font_file_for(f, bytes, index));
}

TEST(TextRender, WesternCodePageBytesMapToUnicode) {
    // Bytes follow Windows-1252: 0x80 is the euro sign, the unassigned 0x81 maps to itself, and
    // 0xE9 has the same value as in Latin-1.
    EXPECT_EQ(code_point('A'), 0x41u);
    EXPECT_EQ(code_point(0x80), 0x20ACu);
    EXPECT_EQ(code_point(0x81), 0x81u);
    EXPECT_EQ(code_point(0xE9), 0xE9u);
}

}  // namespace
}  // namespace vel::text
