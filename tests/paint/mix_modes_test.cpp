/*
 * Checks mix_over, which paints one source pixel over a destination pixel in a numbered mix mode.
 * params builds the settings, run calls mix_over on copies and gathers what it wrote, and M
 * recomputes the blend of the plain source with the mode's target in integer steps. The tests
 * cover the blend amount at zero, targets at the ends of their range, modes with special colour or
 * alpha results, and the steps for partly covered or faint pixels. Comparisons are exact, so a
 * change in shift order or rounding shows up.
 */
#include <cmath>
#include <vector>

#include "paint/mix_modes.h"
#include "paint_fixture.h"

namespace vel::test {
namespace {

// One call's results: the painted colour, its alpha, and the destination colour as mix_over left
// it, since it may change that in place.
struct Out {
    uint32_t o[3], oA, d[3];
};

Out run(const MixParams& m, uint32_t c, const uint32_t src[4], const uint32_t dst[4]) {
    // The source goes in as a copy, so the caller's const array can serve several calls.
    uint32_t s[4] = {src[0], src[1], src[2], src[3]};
    Out r{};
    for (int i = 0; i < 3; ++i) r.d[i] = dst[i];
    mix_over(m, c, s, r.d, dst[3], r.o, r.oA);
    return r;
}

MixParams params(int32_t mode, int32_t amount) {
    MixParams m;
    m.mode = mode;
    m.amount = static_cast<uint32_t>(amount);
    m.inverse = static_cast<uint32_t>(256 - amount);
    // Scales amount around 127 to a shift, truncated toward zero: 191 gives 64 / 127 * 16 = 8.06,
    // so 8, and 60 gives -8.
    m.posterize_shift = static_cast<int32_t>(((amount - 127) * (1.0 / 127)) * 16);
    return m;
}

uint32_t M(uint32_t amount, uint32_t s, uint32_t t) {
    // The order of the shifts matters because each one truncates. Amount 0 returns s exactly, but
    // M(255, 65535, 65535) is 65534, since 65535 >> 4 drops a fraction.
    return (((256 - amount) * s >> 4) + ((amount * t) >> 4)) >> 4;
}

const uint32_t kOpaque[4] = {12000, 40000, 60000, 65535};

TEST(MixModes, AmountZeroPaintsThePlainSource) {
    const uint32_t src[4] = {30000, 21000, 50000, 65535};  // lum 33666: the mixed branch of 256..258
    std::vector<int32_t> modes;
    for (int32_t m = 34; m <= 48; ++m) modes.push_back(m);
    for (int32_t m : {249, 250, 251, 252, 255, 256, 257, 258, 261, 262}) modes.push_back(m);
    for (int32_t mode : modes) {
        MixParams m = params(mode, 0);
        // The banks get strong colours that differ from the source, so a mode that let a bank
        // through at amount 0 would be noticed.
        m.banks[0][0] = m.banks[1][1] = m.banks[2][2] = 65535;
        const Out r = run(m, 65535, src, kOpaque);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.o[i], src[i]) << mode;
        EXPECT_EQ(r.oA, 65535u) << mode;
    }
}

TEST(MixModes, TargetsAtTheirEdges) {
    const uint32_t black[4] = {0, 0, 0, 65535}, white[4] = {65535, 65535, 65535, 65535};
    // 4369 is 65535 / 15, so the loop meets 16 evenly spaced levels including both ends.
    for (uint32_t d = 0; d <= 65535; d += 4369) {
        const uint32_t dst[4] = {d, d, d, 65535};
        const uint32_t q = d < 65535 ? d + 1 : 65535;  // Screen with black: d + 1
        EXPECT_EQ(run(params(34, 255), 65535, black, dst).o[0], M(255, 0, q)) << d;
        EXPECT_EQ(run(params(43, 255), 65535, white, dst).o[1], M(255, 65535, 65535))
            << d;                                                          // Dodge: q = 65535
        EXPECT_EQ(run(params(44, 255), 65535, black, dst).o[2], 0u) << d;  // Burn, s = 0
    }
    // Soft light against the plain formula, D in float32.
    for (uint32_t s : {0u, 20000u, 40000u, 65535u})
        for (uint32_t d : {0u, 1000u, 33000u, 65535u}) {
            const uint32_t src[4] = {s, s, s, 65535}, dst[4] = {d, d, d, 65535};
            const double S = s / 65535.0;
            const float D = static_cast<float>(d) / 65535.0f;
            // At s = 0 the formula reduces to D * D and at s = 65535 to the square root of D.
            const double q1 =
                S < 0.5 ? (2 * S + (1 - 2 * S) * D) * D : 2 * D * (1 - S) + std::sqrt(D) * (2 * S - 1);
            EXPECT_EQ(run(params(42, 200), 65535, src, dst).o[0],
                      M(200, s, static_cast<uint32_t>(q1 * 65535)));
        }
}

TEST(MixModes, BanksPosterizeAndLightnessAlpha) {
    MixParams m = params(250, 255);
    for (int ch = 0; ch < 3; ++ch) m.banks[0][ch] = 0, m.banks[1][ch] = 0x8000, m.banks[2][ch] = 0xFF00;
    // The grey range is split in thirds at 0x5555 and 0xAAAA, and a value exactly on a boundary
    // belongs to the upper bank.
    const struct {
        uint32_t grey, bank;
    } cases[] = {{0x1000, 0},      {0x5554, 0},      {0x5555, 0x8000},
                 {0xAAA9, 0x8000}, {0xAAAA, 0xFF00}, {65535, 0xFF00}};
    for (const auto& c : cases) {
        const uint32_t src[4] = {c.grey, c.grey, c.grey, 65535};
        EXPECT_EQ(run(m, 65535, src, kOpaque).o[1], M(255, c.grey, c.bank)) << c.grey;
    }

    const uint32_t src[4] = {0x12AB, 0xFFFF, 0x8081, 65535};
    const Out p = run(params(295, 191), 65535, src, kOpaque);  // shift 8: the high byte
    EXPECT_EQ(p.o[0], 0x1200u);
    EXPECT_EQ(p.o[1], 0xFF00u);
    EXPECT_EQ(p.o[2], 0x8000u);
    EXPECT_EQ(run(params(295, 60), 65535, src, kOpaque).o[1], 0u);  // negative shift

    const Out g = run(params(340, 100), 65535, src, kOpaque);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.o[i], 0x7FFFu);
    // Mode 340 paints mid grey and moves lightness into alpha: (4779 + 65535 + 32897) / 3 = 34403.
    // The destination colour is overwritten as well.
    EXPECT_EQ(g.oA, (0x12ABu + 0xFFFF + 0x8081) / 3);
    EXPECT_EQ(g.d[0], 0x7FFFu);

    // 256 below lightness 0x4FFF keeps an opaque pixel as it was.
    const uint32_t dark[4] = {100, 200, 300, 65535};
    const Out k = run(params(256, 255), 65535, dark, kOpaque);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(k.o[i], kOpaque[i]);
    EXPECT_EQ(k.oA, 65535u);
    // Values without a target of their own paint the plain source.
    for (int32_t mode : {49, 248, 263, 300, 1000})
        EXPECT_EQ(run(params(mode, 30), 65535, src, kOpaque).o[0], src[0]);
}

TEST(MixModes, StageOneAndThree) {
    const uint32_t white[4] = {65535, 65535, 65535, 65535};
    for (uint32_t c = 1; c <= 65535; c += 97) {
        const Out r = run(params(36, 0), c, white, white);  // a white target
        ASSERT_EQ(r.o[0], 65535u) << c;                     // never wraps
    }
    // On a transparent pixel the target is computed against the source itself.
    const uint32_t src[4] = {1000, 30000, 50000, 65535}, clear[4] = {9, 9, 9, 0};
    for (int32_t mode : {35, 36}) {
        const Out r = run(params(mode, 255), 65535, src, clear);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r.o[i], M(255, src[i], src[i])) << mode;
    }
    // A faint destination is tinted towards the source first.
    const uint32_t faint[4] = {60000, 60000, 60000, 40000};
    const uint32_t c = 30000;
    uint32_t k = 3 * (((65535 - 40000) * c) >> 16);
    // With these numbers k is 35064 and the red destination moves from 60000 to 28432 before the
    // mode's target is computed.
    const uint32_t d = ((((65535 - k) * 60000) >> 8) + ((k * 1000) >> 8)) >> 8;
    const Out r = run(params(35, 255), c, src, faint);
    EXPECT_EQ(r.d[0], d);
    const uint32_t t = M(255, 1000, std::min(d, 1000u));
    // Here t is 999, and mixing it with 28432 at coverage 30000 gives 15874, plus 1 is 15875. The
    // cap keeps that added 1 from passing 65535.
    EXPECT_EQ(r.o[0], std::min(((((t * c) >> 8) + (((65536 - c) * d) >> 8)) >> 8) + 1, 65535u));
    EXPECT_EQ(r.oA, (((65535u * c) >> 8) + (((65536 - c) * 40000u) >> 8)) >> 8);
}

}  // namespace
}  // namespace vel::test
