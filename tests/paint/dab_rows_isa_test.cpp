// Every instruction-set form of the plain dab rows against the scalar rows,
// bit for bit: for both modes and every writing flag, over rows that take
// every destination alpha and every coverage value once, with seeded random
// colours salted with the edge values, at a table of dab constants, over
// lengths that leave a partial group at the end; and whole strokes at every
// level.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "paint/dab_rows.h"
#include "paint_fixture.h"
#include "platform/cpu.h"
#include "support/isa_values.h"

namespace {

using vel::DabRowConsts;
using vel::platform::Isa;

using vel::test::first_difference;
using vel::test::IsaLimit;
using vel::test::next_random;
using vel::test::salted_value;
using vel::test::wide_isas;

// A row of 65536 + 3 pixels: in `every_alpha` the destination alpha of pixel
// i is i (the coverage random), otherwise the coverage is.
struct Row {
    std::vector<uint16_t> tip, mask, dst, blend;
    std::vector<uint8_t> grit, texture;
    explicit Row(bool every_alpha, uint32_t seed)
        : tip(65539), mask(65539), dst(65539 * 4), blend(65539 * 4), grit(65539), texture(65539) {
        uint32_t s = seed;
        for (std::size_t i = 0; i < tip.size(); ++i) {
            const uint16_t own = static_cast<uint16_t>(i);
            for (int c = 0; c < 3; ++c) dst[4 * i + c] = salted_value(s);
            dst[4 * i + 3] = every_alpha ? own : salted_value(s);
            tip[i] = every_alpha ? salted_value(s) : own;
            if (next_random(s) % 16 == 0) tip[i] = 0;  // skipped pixels within groups
            mask[i] = next_random(s) % 2 ? 65535 : salted_value(s);
            grit[i] = static_cast<uint8_t>(next_random(s));
            texture[i] = next_random(s) % 2 ? 255 : static_cast<uint8_t>(salted_value(s));
            for (int c = 0; c < 4; ++c) blend[4 * i + c] = salted_value(s);
        }
    }
};

// Which optional coverage sources a row reads, and whether it is laid out as
// rows of 200 pixels (at a pitch of 250 in the samples and 259 on the canvas)
// rather than as one row.
enum Sources : uint32_t { kTipOnly = 0, kGrit = 1, kTexture = 2, kMask = 4, kAsRows = 8 };

// A dab's constants without pick-up.
DabRowConsts plain(const uint32_t s[4], int32_t density, uint32_t scale, bool solid, uint32_t level) {
    DabRowConsts k{};
    for (int i = 0; i < 4; ++i) k.s[i] = s[i];
    k.density = density;
    k.opacity_scale = scale;
    k.solid = solid;
    k.alpha_level = level;
    return k;
}

// The destination after the dab, followed by the blend buffer.
std::vector<uint16_t> paint(const Row& row, Isa isa, int32_t mode, uint32_t flags, const DabRowConsts& k,
                            uint32_t sources) {
    std::vector<uint16_t> out = row.dst;
    std::vector<uint16_t> blend = row.blend;
    const vel::DabRowCoverage cov{row.tip.data(),
                                  sources & kGrit ? row.grit.data() : nullptr,
                                  sources & kTexture ? row.texture.data() : nullptr,
                                  sources & kMask ? row.mask.data() : nullptr,
                                  blend.data(),
                                  sources & kAsRows ? 250 : 0,
                                  sources & kAsRows ? 259 : 0};
    const int32_t count = sources & kAsRows ? 200 : static_cast<int32_t>(row.tip.size());
    const int32_t rows = sources & kAsRows ? 253 : 1;
    if (isa == Isa::kScalar) {
        vel::dab_row_scalar(mode, flags)(k, cov, out.data(), count, rows);
    } else {
        IsaLimit limit(isa);
        vel::dab_row(mode, flags)(k, cov, out.data(), count, rows);
    }
    out.insert(out.end(), blend.begin(), blend.end());
    return out;
}

void expect_same(const Row& row, int32_t mode, uint32_t flags, const DabRowConsts& k, const char* what,
                 uint32_t sources = kTipOnly) {
    const auto want = paint(row, Isa::kScalar, mode, flags, k, sources);
    for (Isa isa : wide_isas()) {
        const auto got = paint(row, isa, mode, flags, k, sources);
        const int64_t at = first_difference(want, got);
        EXPECT_EQ(at, -1) << vel::platform::isa_name(isa) << " " << what << " mode " << mode << " flags "
                          << flags << " colour " << k.s[0] << "," << k.s[1] << "," << k.s[2] << "," << k.s[3]
                          << " scale " << k.opacity_scale << (k.solid ? " solid" : "") << " sources "
                          << sources << " density " << k.density
                          << (at >= static_cast<int64_t>(row.dst.size()) ? " blend" : "") << " pixel "
                          << at % static_cast<int64_t>(row.dst.size()) / 4 << " channel " << at % 4 << ": "
                          << (at >= 0 ? want[at] : 0) << " vs " << (at >= 0 ? got[at] : 0);
    }
}

TEST(DabRowsIsa, EveryFlagOfBothModes) {
    if (wide_isas().empty()) GTEST_SKIP() << "no wide form on this processor";
    static const Row alphas(true, 0x9E3779B9u), coverages(false, 0x85EBCA6Bu);
    for (int32_t mode : {32, 33}) {
        for (uint32_t flags = 0; flags < vel::kDabRowBlend; ++flags) {
            if (vel::dab_row_kind(flags) != flags) continue;
            // An erasing dab's colour is white with alpha 0.
            const bool erase = (flags & vel::kDabRowErase) != 0;
            const uint32_t c0[4] = {erase ? 65535u : 0xC000u, erase ? 65535u : 1u, erase ? 65535u : 0xFFFFu,
                                    erase ? 0u : 0xFFFFu};
            const DabRowConsts k = plain(c0, 0, 102, false, 0x8000);
            expect_same(alphas, mode, flags, k, "every alpha");
            expect_same(coverages, mode, flags, k, "every coverage");
        }
    }
}

TEST(DabRowsIsa, DabConstants) {
    if (wide_isas().empty()) GTEST_SKIP() << "no wide form on this processor";
    static const Row alphas(true, 0x27D4EB2Fu), coverages(false, 0x165667B1u);
    const uint32_t paint_flags = vel::kDabRowColor | vel::kDabRowAlpha;
    uint32_t s = 0xB5297A4Du;
    for (uint32_t scale : {128u, 127u, 102u, 64u, 1u, 0u}) {
        for (bool solid : {false, true}) {
            for (uint32_t alpha : {0xFFFFu, 0xFFFEu, 0xFF00u, 0x8000u, 1u, 0u}) {
                const uint32_t c0[4] = {salted_value(s), salted_value(s), salted_value(s), alpha};
                const DabRowConsts k = plain(c0, 0, scale, solid, salted_value(s));
                for (int32_t mode : {32, 33}) {
                    expect_same(alphas, mode, paint_flags, k, "every alpha");
                    expect_same(coverages, mode, paint_flags | vel::kDabRowBlob, k, "every coverage");
                }
            }
        }
    }
}

// The grit test against every kind of threshold, and the texture and mask
// weights, alone and together.
TEST(DabRowsIsa, CoverageSources) {
    if (wide_isas().empty()) GTEST_SKIP() << "no wide form on this processor";
    static const Row alphas(true, 0x68E31DA4u), coverages(false, 0xB5297A4Du);
    const uint32_t flags = vel::kDabRowColor | vel::kDabRowAlpha;
    for (uint32_t sources = kGrit; sources <= (kGrit | kTexture | kMask); ++sources) {
        for (int32_t density : {-1, 0, 127, 254, 255, 0x7FFFFFFF}) {
            if (!(sources & kGrit) && density != 127) continue;
            for (bool solid : {false, true}) {
                const uint32_t c0[4] = {0x1234, 0xFF00, 0xFFFE, 0xFFFF};
                const DabRowConsts k = plain(c0, density, 102, solid, 0);
                expect_same(alphas, 32, flags, k, "every alpha", sources);
                expect_same(coverages, 33, flags, k, "every coverage", sources | kAsRows);
            }
        }
    }
}

// Picking up from the blend buffer, with and without the image brush, the mix
// with the dab colour and the remix, over every flag of both modes.
TEST(DabRowsIsa, BlendingAndRemix) {
    if (wide_isas().empty()) GTEST_SKIP() << "no wide form on this processor";
    static const Row alphas(true, 0x2545F491u), coverages(false, 0x9E3779B1u);
    struct Strengths {
        uint32_t pstr, pinv, bstr, binv;
        bool image_brush;
    };
    const Strengths table[] = {{0, 0, 128, 128, false},
                               {64, 192, 256, 0, true},
                               {256, 0, 1, 255, false},
                               {1, 255, 200, 56, true},
                               {0, 0, 3, 17, true}};
    const uint32_t c0[4] = {0xFF00, 0x8000, 1, 0xFFFF};
    for (const Strengths& t : table) {
        DabRowConsts k = plain(c0, 0, 128, false, 0x9000);
        k.image_brush = t.image_brush;
        k.primary = t.pstr != 0;
        k.pinv = t.pinv;
        for (int i = 0; i < 4; ++i) k.pc0[i] = t.pstr * c0[i];
        k.bstr = t.bstr;
        k.binv = t.binv;
        for (int32_t mode : {32, 33}) {
            for (uint32_t flags = vel::kDabRowBlend; flags < vel::kDabRowKinds; ++flags) {
                if (vel::dab_row_kind(flags) != flags) continue;  // the same row as another
                expect_same(alphas, mode, flags, k, "every alpha", kMask);
                if (flags % 8 == 6)
                    expect_same(coverages, mode, flags, k, "every coverage", kGrit | kTexture | kAsRows);
            }
        }
    }
}

}  // namespace

// Whole strokes of plain dabs at each instruction-set level give the scalar
// level's layer: the row function follows the level, and the coverage read
// straight from the tip or gathered first (grit, texture, rotation) reaches
// every form alike.
namespace vel::test {
namespace {

class DabStrokeIsa : public PaintTest {
  protected:
    std::vector<uint16_t> stroke(Isa isa, int32_t variant) {
        IsaLimit limit(isa);
        fill_layer(2, 0x3000, 0x9000, 0xF000, 0);
        VEL_SetRandomSeed(99);
        VEL_SetSize(23);
        const int32_t blend = variant == 5 ? 128 : 0;
        VEL_SetTool(1.0f, variant == 1 ? 2 : 0, 180, 220, variant == 0 ? 0 : 90, 0, 3, blend, blend ? 64 : 0,
                    blend ? 1 : 0, 0, 0, 0, "", "", 0);
        VEL_SetDensity(variant == 1 ? 150 : 255);
        VEL_SetAlpha(variant == 0 || variant == 3 ? 100 : 70);
        VEL_SetMixMode(variant == 4 ? 33 : 32, 255);
        VEL_SetRotateBrushMode(variant == 2 ? 1 : 0, 40);
        if (variant == 3) {
            engine().paint.texture_map.allocate(static_cast<size_t>(kW) * kH);
            for (size_t i = 0; i < static_cast<size_t>(kW) * kH; ++i)
                engine().paint.texture_map[i] = static_cast<uint8_t>(i * 7);
        }
        for (size_t i = 0; i < static_cast<size_t>(kW) * kH; ++i)
            engine().mask.values[i] = variant == 3 && i % 3 ? static_cast<uint16_t>(i * 4099) : 65535;
        if (blend) {
            PaintState& p = engine().paint;
            for (size_t i = 0; i < p.blend_buffer.size(); ++i)
                p.blend_buffer[i] = static_cast<uint16_t>(i * 37);
        }
        for (int32_t i = 0; i < 40; ++i) {
            if (variant == 4 && i % 5 == 4) brush().erase = 1;
            VEL_DrawDabGrit(3 + (i * 11) % (kW - 6), 2 + (i * 5) % (kH - 4), 0x8000 + i * 0x300, 0x4000,
                            0xE000);
            VEL_DecDrawingLength();
        }
        engine().paint.texture_map.release();
        const uint16_t* p = layer();
        return std::vector<uint16_t>(p, p + static_cast<size_t>(kW) * kH * 4);
    }
};

TEST_F(DabStrokeIsa, EveryLevelPaintsTheScalarStroke) {
    if (wide_isas().empty()) GTEST_SKIP() << "no wide form on this processor";
    const char* names[] = {
        "hard", "grit", "rotated", "textured and masked", "multiply and erase", "blending and remix"};
    for (int32_t variant = 0; variant < 6; ++variant) {
        const auto want = stroke(Isa::kScalar, variant);
        for (Isa isa : wide_isas())
            EXPECT_EQ(first_difference(want, stroke(isa, variant)), -1)
                << vel::platform::isa_name(isa) << " " << names[variant];
    }
}

}  // namespace
}  // namespace vel::test
