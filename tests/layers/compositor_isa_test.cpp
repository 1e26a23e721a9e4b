// Every instruction-set form of the compositor's rows against the scalar
// rows, bit for bit: every 16-bit source alpha at a table of opacities, with
// seeded random colours and destinations salted with the edge values, for
// every merge code, with and without the Layer Mask weighting and alpha
// preservation, over a width that leaves a partial group at each row's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "layers/compositor.h"
#include "layers/merge_modes.h"
#include "platform/cpu.h"
#include "support/isa_values.h"

namespace {

using vel::platform::Isa;

using vel::test::first_difference;
using vel::test::IsaLimit;
using vel::test::next_random;
using vel::test::salted_value;
using vel::test::wide_isas;

constexpr int32_t kW = 259, kH = 256;  // 66304 pixels: every alpha at least once

struct Images {
    std::vector<uint16_t> src, dst, mask;
    // With `opaque_source`, nearly every source pixel is opaque and the
    // destinations go through every alpha instead; with `opaque_dest`, nearly
    // every destination pixel is opaque, so most groups of lanes are too.
    explicit Images(bool opaque_source = false, bool opaque_dest = false)
        : src(kW * kH * 4), dst(kW * kH * 4), mask(kW * kH * 4) {
        uint32_t s = 0x9E3779B9u;
        for (int32_t i = 0; i < kW * kH; ++i) {
            for (int c = 0; c < 3; ++c) {
                src[4 * i + c] = salted_value(s);
                dst[4 * i + c] = salted_value(s);
                mask[4 * i + c] = salted_value(s);
            }
            src[4 * i + 3] = static_cast<uint16_t>(i);  // every alpha
            dst[4 * i + 3] = salted_value(s);
            if (opaque_source) {
                src[4 * i + 3] = i % 97 == 0 ? salted_value(s) : 65535;
                dst[4 * i + 3] = static_cast<uint16_t>(i);
            }
            if (opaque_dest && i % 331 != 0) dst[4 * i + 3] = 65535;
            mask[4 * i + 3] = next_random(s) % 3 == 0 ? 0 : salted_value(s);
        }
    }
};

std::vector<uint16_t> merge(const Images& im, Isa isa, int32_t mode, int32_t opacity, bool masked,
                            bool preserve) {
    IsaLimit limit(isa);
    std::vector<uint16_t> out = im.dst;
    vel::composite(im.src.data(), 0, 0, kW, kH, kW * 4, im.mask.data(), out.data(), 0, 0, kW * 4, mode,
                   masked ? vel::kLayerMask : vel::kNormal, opacity, preserve ? 1 : 0);
    return out;
}

TEST(CompositorIsa, EveryFormMatchesTheScalarRowsForEveryCode) {
    static const Images im;
    struct Variant {
        int32_t opacity;
        bool masked, preserve;
    };
    const Variant variants[] = {{256, false, false},      {255, false, false}, {129, false, false},
                                {128, true, false},       {1, false, false},   {0, false, true},
                                {256, true, true},        {200, false, true},  {1000, false, false},
                                {0x40000000, true, false}};
    const auto forms = wide_isas();
    if (forms.empty()) GTEST_SKIP() << "no wide form on this processor";
    for (int32_t mode = -1; mode <= vel::kLuminanceAlphaInvert + 1; ++mode) {
        for (const Variant& v : variants) {
            const auto want = merge(im, Isa::kScalar, mode, v.opacity, v.masked, v.preserve);
            for (Isa isa : forms) {
                const auto got = merge(im, isa, mode, v.opacity, v.masked, v.preserve);
                const int64_t at = first_difference(want, got);
                EXPECT_EQ(at, -1) << vel::platform::isa_name(isa) << " mode " << mode << " opacity "
                                  << v.opacity << (v.masked ? " masked" : "")
                                  << (v.preserve ? " preserve" : "") << " pixel " << at / 4 << " channel "
                                  << at % 4 << ": " << (at >= 0 ? want[at] : 0) << " vs "
                                  << (at >= 0 ? got[at] : 0);
            }
        }
    }
}

// Opaque sources over every destination alpha, where Normal takes its
// shortcut, and the modes that share Normal's arithmetic.
TEST(CompositorIsa, OpaqueSourcesOverEveryDestinationAlpha) {
    static const Images im(true);
    const auto forms = wide_isas();
    if (forms.empty()) GTEST_SKIP() << "no wide form on this processor";
    struct Variant {
        int32_t mode, opacity;
        bool masked, preserve;
    };
    const Variant variants[] = {{vel::kNormal, 256, false, false},
                                {vel::kNormal, 256, false, true},
                                {vel::kNormal, 1000, false, false},
                                {vel::kNormal, 256, true, false},
                                {vel::kNormal, 255, false, false},
                                {13, 256, false, false},
                                {20, 256, false, true}};
    for (const Variant& v : variants) {
        const auto want = merge(im, Isa::kScalar, v.mode, v.opacity, v.masked, v.preserve);
        for (Isa isa : forms) {
            const int64_t at =
                first_difference(want, merge(im, isa, v.mode, v.opacity, v.masked, v.preserve));
            EXPECT_EQ(at, -1) << vel::platform::isa_name(isa) << " mode " << v.mode << " opacity "
                              << v.opacity << (v.masked ? " masked" : "") << (v.preserve ? " preserve" : "")
                              << " pixel " << at / 4;
        }
    }
}

// Every code over a nearly opaque destination, where whole groups of lanes
// are opaque and leave the destination alpha's divisions out.
TEST(CompositorIsa, EveryCodeOverAnOpaqueDestination) {
    static const Images im(false, true);
    const auto forms = wide_isas();
    if (forms.empty()) GTEST_SKIP() << "no wide form on this processor";
    struct Variant {
        int32_t opacity;
        bool masked, preserve;
    };
    const Variant variants[] = {
        {256, false, false}, {129, true, false}, {256, false, true}, {1000, false, false}};
    for (int32_t mode = 0; mode <= vel::kLuminanceAlphaInvert; ++mode) {
        for (const Variant& v : variants) {
            const auto want = merge(im, Isa::kScalar, mode, v.opacity, v.masked, v.preserve);
            for (Isa isa : forms) {
                const int64_t at =
                    first_difference(want, merge(im, isa, mode, v.opacity, v.masked, v.preserve));
                EXPECT_EQ(at, -1) << vel::platform::isa_name(isa) << " mode " << mode << " opacity "
                                  << v.opacity << (v.masked ? " masked" : "")
                                  << (v.preserve ? " preserve" : "") << " pixel " << at / 4;
            }
        }
    }
}

// Opacities beyond the host range multiply without wrapping differently in
// the lanes, and every opacity of the range gives the same alpha stage.
TEST(CompositorIsa, EveryOpacityOfTheAlphaStage) {
    static const Images im;
    const auto forms = wide_isas();
    if (forms.empty()) GTEST_SKIP() << "no wide form on this processor";
    for (int32_t mode : {vel::kNormal, vel::kMultiply, vel::kAlphaSmoothLum4, vel::kAlphaHighlightTexture2}) {
        for (int32_t opacity = 0; opacity <= 256; opacity += 7) {
            const auto want = merge(im, Isa::kScalar, mode, opacity, false, false);
            for (Isa isa : forms)
                EXPECT_EQ(first_difference(want, merge(im, isa, mode, opacity, false, false)), -1)
                    << vel::platform::isa_name(isa) << " mode " << mode << " opacity " << opacity;
        }
        for (int32_t opacity : {257, 1000, 65536, 0x7FFFFFFF}) {
            const auto want = merge(im, Isa::kScalar, mode, opacity, false, false);
            for (Isa isa : forms)
                EXPECT_EQ(first_difference(want, merge(im, isa, mode, opacity, false, false)), -1)
                    << vel::platform::isa_name(isa) << " mode " << mode << " opacity " << opacity;
        }
    }
}

}  // namespace
