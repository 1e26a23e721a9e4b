/*
 * Checks the compositor bit for bit against a plain second implementation, and against results
 * known in advance. Hand-picked source and destination pixels are crossed, and the pairs go
 * through ref::composite_pixel and then through vel::composite or, in the last test, the per-pixel
 * stages of vel::blend. Fixed rows, a comparison of other codes with Normal and empty rectangles
 * need no reference. ref::composite_pixel and vel::composite both write over the destination, so
 * the comparisons give each its own copy. The tests share only the constant sample tables and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "canvas_fixture.h"
#include "layers/blend_modes.h"
#include "layers/compositor.h"
#include "reference_blend.h"

namespace {

using Px = std::array<uint16_t, 4>;

// Pixels chosen to reach every branch: extremes, the 65535/65280 scales, the
// alpha thresholds of the stage-1 rules, and dark/light mid tones.
const std::vector<Px>& sample_sources() {
    // Only the first entry has alpha 0, so the paths for a transparent source hang on it. Some
    // alphas stand in close pairs, such as 0x1FFE and 0x2000 or 0xFEFF and 0xFF00, to land on both
    // sides of a limit.
    static const std::vector<Px> v = {
        {0, 0, 0, 0},
        {65535, 65535, 65535, 65535},
        {65280, 0, 32768, 65535},
        {1000, 40000, 60000, 32768},
        {65535, 100, 5, 1},
        {30000, 30000, 30000, 0x1FFE},
        {20000, 50000, 12000, 0x2000},
        {50000, 2, 65535, 0x23FE},
        {12345, 54321, 33333, 0x2FFE},
        {4000, 8000, 16000, 0x7FFE},
        {60000, 60000, 100, 0x7FFF},
        {700, 7000, 65000, 0x7F01},
        {32640, 32640, 32640, 0xFEFF},
        {0, 65535, 0, 0xFF00},
        {9000, 9000, 9000, 0x8FFF},
        {55000, 3000, 41000, 12000},
    };
    return v;
}

const std::vector<Px>& sample_dests() {
    // Two entries are transparent. The one with colour 1234, 5678, 9999 shows whether hidden
    // colour is kept, replaced or cleared, which the all-zero one cannot.
    static const std::vector<Px> v = {
        {0, 0, 0, 0},
        {65535, 65535, 65535, 65535},
        {1234, 5678, 9999, 0},
        {65280, 65280, 65280, 65280},
        {32768, 16000, 50000, 65535},
        {100, 200, 300, 400},
        {40000, 20000, 60000, 32768},
        {65535, 0, 30000, 20000},
        {500, 65000, 16320, 1},
        {16000, 16000, 16000, 50000},
    };
    return v;
}

struct Case {
    int32_t mode;
    int32_t opacity;
    uint8_t preserve;
    bool with_mask;
};

// Every code (and codes outside the table) against the plain reference, over
// every source/destination pair of the samples: the results must match to the
// bit, including the skipped pixels and the transparent-destination shortcut.
TEST(Compositor, MatchesReferenceForEveryMode) {
    const auto& srcs = sample_sources();
    const auto& dsts = sample_dests();
    const int32_t n = static_cast<int32_t>(srcs.size() * dsts.size());
    // Pixel i takes mask i % 3. Each source has 10 destinations, which is not a multiple of 3, so
    // every source meets all three masks, and so does every destination.
    const Px masks[3] = {{0, 0, 0, 0}, {30000, 40000, 50000, 65535}, {0, 0, 0, 65535}};

    std::vector<Case> cases;
    // The 44 codes at three opacities make 132 cases; seven codes, once with preserve and once
    // with a mask, add 14, and code 255 adds one more: 147 in all.
    for (int32_t mode = -1; mode <= 42; ++mode)
        for (int32_t opacity : {256, 200, 0}) cases.push_back({mode, opacity, 0, false});
    for (int32_t mode : {0, 1, 10, 17, 21, 31, 38}) {
        cases.push_back({mode, 256, 1, false});
        cases.push_back({mode, 256, 0, true});
    }
    cases.push_back({255, 256, 0, false});

    for (const Case& c : cases) {
        std::vector<uint16_t> src(static_cast<std::size_t>(n) * 4), dst(src.size()), mask(src.size());
        std::vector<uint16_t> want;
        int32_t i = 0;
        for (const Px& s : srcs)
            for (const Px& d : dsts) {
                for (int k = 0; k < 4; ++k) {
                    src[i * 4 + k] = s[k];
                    dst[i * 4 + k] = d[k];
                    mask[i * 4 + k] = masks[i % 3][k];
                }
                ++i;
            }
        want = dst;
        for (int32_t p = 0; p < n; ++p)
            ref::composite_pixel(c.mode, &src[p * 4], c.with_mask ? &mask[p * 4] : nullptr, &want[p * 4],
                                 c.opacity, c.preserve != 0);
        // One row of n pixels, placed at an offset in a wider destination to
        // exercise the origin arithmetic.
        std::vector<uint16_t> wide(static_cast<std::size_t>(n + 3) * 4 * 2, 7);
        // The destination has two rows of n + 3 pixels filled with 7. With n = 160 a row is 163 *
        // 4 = 652 values, and the picture starts at row 1, column 3, which is index 652 + 12 =
        // 664.
        for (int32_t p = 0; p < n * 4; ++p) wide[(n + 3) * 4 + 3 * 4 + p] = dst[p];
        vel::composite(src.data(), 0, 0, n, 1, n * 4, c.with_mask ? mask.data() : nullptr, wide.data(), 3, 1,
                       (n + 3) * 4, c.mode, c.with_mask ? 38 : 0, c.opacity, c.preserve);
        for (int32_t p = 0; p < n; ++p)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(wide[(n + 3) * 4 + 3 * 4 + p * 4 + k], want[p * 4 + k])
                    << "mode " << c.mode << " opacity " << c.opacity << " preserve " << int{c.preserve}
                    << " mask " << c.with_mask << " pixel " << p << " channel " << k;
        for (int32_t p = 0; p < 12; ++p) ASSERT_EQ(wide[(n + 3) * 4 + p], 7) << "wrote left of the rectangle";
    }
}

// Fills the caller's four values and returns the same pointer, so that an argument list can set up
// its own pixel.
uint16_t* one(uint16_t* buf, Px v) {
    for (int k = 0; k < 4; ++k) buf[k] = v[k];
    return buf;
}

// Hand-computed results of the rules that hosts rely on.
TEST(Compositor, HandComputedPixels) {
    struct Row {
        const char* what;
        int32_t mode, opacity;
        uint8_t preserve;
        Px s, d, want;
    };
    // Opacity counts in 1/256: 60000 * 128 / 256 gives the 30000 of the transparent-destination
    // row. Add sums the alphas, 32768 + 32768 = 65536, and stops at 65535. A full colour channel
    // comes back from opaque Normal as 65280, but stays 65535 where a transparent destination
    // takes the source.
    const Row rows[] = {
        {"opaque Normal requantises",
         0,
         256,
         0,
         {65535, 0, 65535, 65535},
         {1, 2, 3, 65535},
         {65280, 0, 65280, 65535}},
        {"opacity 0 leaves the destination requantised",
         0,
         0,
         0,
         {5, 5, 5, 65535},
         {65535, 0, 0, 65535},
         {65280, 0, 0, 65535}},
        {"transparent destination takes the source",
         1,
         128,
         0,
         {65535, 7, 9, 60000},
         {1, 2, 3, 0},
         {65535, 7, 9, 30000}},
        {"Texturize clears a transparent destination",
         17,
         256,
         0,
         {100, 100, 100, 65535},
         {1, 2, 3, 0},
         {0, 0, 0, 0}},
        {"Texturize2 likewise", 18, 256, 0, {100, 100, 100, 65535}, {1, 2, 3, 0}, {0, 0, 0, 0}},
        {"Texturize3 likewise", 19, 256, 0, {100, 100, 100, 65535}, {1, 2, 3, 0}, {0, 0, 0, 0}},
        {"blend skips a transparent source",
         2,
         256,
         0,
         {9, 9, 9, 0},
         {65535, 65535, 1, 77},
         {65535, 65535, 1, 77}},
        {"Alpha Filter turns it opaque white",
         21,
         256,
         0,
         {9, 9, 9, 0},
         {0, 0, 0, 0},
         {65535, 65535, 65535, 65535}},
        {"Add of two halves is opaque", 15, 256, 0, {0, 0, 0, 32768}, {0, 0, 0, 32768}, {0, 0, 0, 65535}},
        {"preserve alpha keeps a transparent destination",
         0,
         256,
         1,
         {300, 400, 500, 65535},
         {0, 0, 0, 0},
         {300, 400, 500, 0}},
        {"Alpha Smooth Lum at full alpha is white",
         31,
         256,
         0,
         {0, 1234, 40000, 65535},
         {0, 0, 0, 0},
         {65535, 65535, 65535, 65535}},
        {"Alpha Smooth Lum at zero alpha is empty",
         31,
         256,
         0,
         {0, 1234, 40000, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        uint16_t s[4], d[4];
        vel::composite(one(s, r.s), 0, 0, 1, 1, 4, nullptr, one(d, r.d), 0, 0, 4, r.mode, 0, r.opacity,
                       r.preserve);
        EXPECT_PIXEL(d, r.want[0], r.want[1], r.want[2], r.want[3]) << r.what;
    }
}

TEST(Compositor, ReflectGlowAndUnknownCodesEqualNormal) {
    const auto& srcs = sample_sources();
    for (const Px& s : srcs)
        for (const Px& d : sample_dests()) {
            uint16_t sp[4], normal[4];
            vel::composite(one(sp, s), 0, 0, 1, 1, 4, nullptr, one(normal, d), 0, 0, 4, 0, 0, 256, 0);
            for (int32_t mode : {13, 14, 20, 41, 1000}) {
                // Codes above 40 visit transparent source pixels as alpha modes do.
                if (mode > 40 && s[3] == 0) continue;
                uint16_t out[4];
                vel::composite(sp, 0, 0, 1, 1, 4, nullptr, one(out, d), 0, 0, 4, mode, 0, 256, 0);
                EXPECT_PIXEL(out, normal[0], normal[1], normal[2], normal[3]) << "mode " << mode;
            }
        }
}

TEST(Compositor, EmptyRectangleDoesNothing) {
    // The source is opaque, so even one pixel written would change the 9s. A width of 0 and a
    // negative height both have to count as empty.
    uint16_t s[4] = {1, 2, 3, 65535}, d[4] = {9, 9, 9, 9};
    vel::composite(s, 0, 0, 0, 1, 4, nullptr, d, 0, 0, 4, 0, 0, 256, 0);
    vel::composite(s, 0, 0, 1, -1, 4, nullptr, d, 0, 0, 4, 0, 0, 256, 0);
    EXPECT_PIXEL(d, 9, 9, 9, 9);
}

}  // namespace

namespace {

// The per-pixel forms that dispatch on the code at run time (the view's
// entry points) against the same plain reference.
TEST(BlendModes, RuntimeFormsMatchTheReference) {
    for (int32_t mode = 0; mode <= 40; ++mode)
        for (const Px& s : sample_sources())
            for (const Px& d : sample_dests()) {
                // Left out are the pairs that composite settles by its shortcuts: a transparent
                // destination, and for codes up to 20 a transparent source.
                if (d[3] == 0 || (s[3] == 0 && mode <= 20)) continue;
                uint16_t want[4] = {d[0], d[1], d[2], d[3]};
                // Full opacity, no mask and no preserve, as the stages below take none of the
                // three.
                ref::composite_pixel(mode, s.data(), nullptr, want, 256, false);
                // stage1 is handed src before Sa is taken from src.u, so a change it made there
                // would reach stage2. stage2 gets the L that stage1 returned, not the mode.
                vel::blend::Source src{s[0], s[1], s[2], s[3]};
                const int32_t L = vel::blend::stage1(mode, src);
                const float Sa = static_cast<float>(src.u) / 65535.0f;
                uint32_t got[4];
                vel::blend::finish16(vel::blend::stage2(L, src, Sa, vel::blend::dest_from16(d.data())), got);
                // got is 32-bit and want 16-bit, so a result above 65535 fails here and cannot
                // wrap into a match.
                for (int k = 0; k < 4; ++k) ASSERT_EQ(got[k], want[k]) << "mode " << mode << " channel " << k;
            }
}

}  // namespace
