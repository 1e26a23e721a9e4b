// The named transforms through the transform framework.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/imaging/transform.h"

namespace vel::imaging {
namespace {

using Pixels = std::vector<uint8_t>;
// Small enough that the position colours never wrap a byte: the largest are 40 * 6 = 240, 30 * 8 =
// 240 and (40 + 30) * 3 = 210. A larger picture would need smaller factors in picture(), and the
// tests that decode a colour back to a position would have to follow.
constexpr int32_t kW = 41, kH = 31;

// Smooth colours that encode the position, with an opaque alpha.
Pixels picture() {
    Pixels v(static_cast<std::size_t>(kW) * kH * 4);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            uint8_t* p = &v[(static_cast<std::size_t>(y) * kW + x) * 4];
            p[0] = static_cast<uint8_t>(x * 6);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = static_cast<uint8_t>((x + y) * 3);
            p[3] = 255;
        }
    return v;
}

// Renders picture() through the map or maps that add puts on the transform list. The list outlives
// a call, so it is cleared before, in case an earlier test stopped halfway, and after, so that
// nothing leaks into the next one. The default background has a zero alpha byte, which tells
// uncovered pixels from the opaque source.
Pixels run(const std::function<bool()>& add, int32_t mode = 2, uint32_t background = 0x00332211) {
    const Pixels src = picture();
    // Filled with 1, a value that is neither the source alpha 255 nor the background alpha 0, so a
    // pixel left unwritten shows up in the comparisons.
    Pixels dst(src.size(), 1);
    clear_all_transforms();
    EXPECT_TRUE(add());
    EXPECT_TRUE(transform_process(src.data(), kW, kH, kW * 4, dst.data(), kW * 4, 4, mode, background));
    clear_all_transforms();
    return dst;
}

struct Named {
    const char* name;
    std::function<bool()> add;
};

// With its strength at zero a map must send each pixel exactly to itself, and sampling there in
// mode 2 must return the source bytes unchanged. The other arguments stay non-zero in several
// cases, such as the 3, -2 and 5, 5 pairs, to show that they move nothing on their own.
TEST(NamedTransforms, NoStrengthIsTheIdentity) {
    const Named cases[] = {
        {"spin", [] { return add_spin_transform(kW, kH, 30, 0, 0, 0); }},
        {"spin wave", [] { return add_spin_wave_transform(kW, kH, 30, 90, 0, 3, -2); }},
        {"ripple", [] { return add_ripple_transform(kW, kH, 30, 8, 0, 0, 0, 0); }},
        {"ripple tangential", [] { return add_ripple_transform(kW, kH, 30, 8, 0, 0, 0, 1); }},
        {"pinch", [] { return add_pinch_transform(kW, kH, 30, 0, 5, 5); }},
        {"wave", [] { return add_wave_transform(kW, kH, 0, 10, 2); }},
        {"zig zag", [] { return add_zig_zag_transform(kW, kH, 0, 10, 2); }},
        {"offset", [] { return add_offset_transform(kW, kH, 0, 0, 0); }},
        {"random", [] { return add_random_transform(kW, kH, 0); }},
        {"marble", [] { return add_marble_transform(kW, kH, 0, 20, 20); }},
    };
    for (const Named& c : cases) EXPECT_EQ(run(c.add), picture()) << c.name;
}

// Checks both sides of the circle: pixels at or beyond the radius must keep all four bytes, and at
// least one pixel inside must change, so a map that did nothing would fail too.
TEST(NamedTransforms, RadialMapsLeaveEverythingBeyondTheRadius) {
    const double radius = 9;
    const Named cases[] = {
        {"spin", [&] { return add_spin_transform(kW, kH, radius, 120, 0, 0); }},
        {"spin wave", [&] { return add_spin_wave_transform(kW, kH, radius, 90, 2, 0, 0); }},
        {"ripple", [&] { return add_ripple_transform(kW, kH, radius, 4, 3, 0, 0, 0); }},
        {"pinch", [&] { return add_pinch_transform(kW, kH, radius, 80, 0, 0); }},
        {"lens", [&] { return add_lens_transform(kW, kH, radius, 0, 0); }},
        {"wow", [&] { return add_wow_transform(kW, kH, radius, 1); }},
    };
    const Pixels src = picture();
    // The circle lies wholly inside the picture, around (20.5, 15.5). On row 15, x = 29 gives
    // 72.25 + 0.25 = 72.5, below 81 and so inside; x = 30 gives 90.25 + 0.25 = 90.5 and must be
    // untouched.
    const double cx = kW * 0.5, cy = kH * 0.5;
    for (const Named& c : cases) {
        const Pixels out = run(c.add);
        bool moved = false;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
                const bool same = std::equal(out.begin() + i, out.begin() + i + 4, src.begin() + i);
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) >= radius * radius) {
                    ASSERT_TRUE(same) << c.name << " at " << x << "," << y;
                } else {
                    moved |= !same;
                }
            }
        EXPECT_TRUE(moved) << c.name;
    }
}

// Both spins are on the list before the one transform_process call, so that call has to carry out
// the pair. The angles cancel, and the tolerance of 2 levels leaves room for rounding in the
// mapped positions and the blend.
TEST(NamedTransforms, SpinBackAndForthReturnsClose) {
    const Pixels src = picture();
    Pixels there(src.size()), back(src.size());
    clear_all_transforms();
    ASSERT_TRUE(add_spin_transform(kW, kH, 25, 40, 0, 0));
    ASSERT_TRUE(add_spin_transform(kW, kH, 25, -40, 0, 0));
    ASSERT_TRUE(transform_process(src.data(), kW, kH, kW * 4, back.data(), kW * 4, 4, 2, 0));
    clear_all_transforms();
    for (std::size_t i = 0; i < src.size(); ++i) ASSERT_NEAR(back[i], src[i], 2) << i;
}

TEST(NamedTransforms, OffsetWrapsClampsOrLeavesBackground) {
    const Pixels src = picture();
    auto at = [](const Pixels& p, int32_t x, int32_t y) {
        return p[(static_cast<std::size_t>(y) * kW + x) * 4];
    };
    // An offset of (5, -3) makes destination (x, y) take source (x - 5, y + 3). With wrap-around,
    // (0, 0) asks for (-5, 3) and gets (36, 3), while (2, 30) asks for (-3, 33) and gets (38, 2).
    const Pixels wrap = run([] { return add_offset_transform(kW, kH, 5, -3, 0); });
    EXPECT_EQ(at(wrap, 5, 0), at(src, 0, 3));
    EXPECT_EQ(at(wrap, 0, 0), at(src, kW - 5, 3));
    EXPECT_EQ(at(wrap, 2, kH - 1), at(src, kW - 3, 2));
    const Pixels back = run([] { return add_offset_transform(kW, kH, 5, -3, 1); });
    // The first byte of a pixel is the lowest byte of the background value: 0x00332211 gives 0x11
    // here and its top byte, 0, as alpha.
    EXPECT_EQ(at(back, 0, 0), 0x11);
    EXPECT_EQ(back[3], 0);  // the background's alpha byte is clear
    const Pixels edge = run([] { return add_offset_transform(kW, kH, 5, -3, 2); });
    // Clamping turns the source position (-5, 3) into (0, 3), the nearest pixel on the left edge.
    EXPECT_EQ(at(edge, 0, 0), at(src, 0, 3));
    // Sliding by d and then by -d with wrap-around is the identity.
    clear_all_transforms();
    // Whole-pixel shifts land exactly on source pixels, so unlike the two spins this pair is
    // compared without a tolerance.
    ASSERT_TRUE(add_offset_transform(kW, kH, 17, 9, 0));
    ASSERT_TRUE(add_offset_transform(kW, kH, -17, -9, 0));
    Pixels out(src.size());
    ASSERT_TRUE(transform_process(src.data(), kW, kH, kW * 4, out.data(), kW * 4, 4, 2, 0));
    EXPECT_EQ(out, src);
    clear_all_transforms();
}

// The half axes are the integer halves 20 and 15, so the ellipse nearly fills the picture and its
// corners lie outside. Both directions must keep the centre in place; the empty corners are
// expected of direction 0 only.
TEST(NamedTransforms, EllipticalLeavesTheCornersClear) {
    for (int32_t direction : {0, 1}) {
        const Pixels out =
            run([&] { return add_elliptical_transform(kW, kH, kW / 2, kH / 2, 0, 0, direction); });
        const std::size_t centre = (static_cast<std::size_t>(kH / 2) * kW + kW / 2) * 4;
        // Red grows by 6 per column, so the tolerance allows the centre to come from about one
        // column to either side: 120 at x = 20, give or take 6.
        EXPECT_NEAR(out[centre], picture()[centre], 6) << direction;
        if (direction == 0) {
            EXPECT_EQ(out[3], 0);  // corner outside the ellipse: background, alpha 0
            EXPECT_EQ(out[out.size() - 1], 0);
        }
    }
}

// Run in mode 0 instead of the default 2, because the checks decode each output pixel back to one
// source position and a blend of neighbours has none. Two runs must agree, so the scatter has to
// be repeatable from the same arguments.
TEST(NamedTransforms, FrostedGlassTakesNearbySourcePixels) {
    const int32_t spread = 3;
    const Pixels out = run([&] { return add_random_transform(kW, kH, spread); }, 0);
    const Pixels again = run([&] { return add_random_transform(kW, kH, spread); }, 0);
    EXPECT_EQ(out, again);
    bool moved = false;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const uint8_t* p = &out[(static_cast<std::size_t>(y) * kW + x) * 4];
            // Inverts the colours of picture(): red 60 and green 32 give source (10, 4).
            const int32_t sx = p[0] / 6, sy = p[1] / 8;
            ASSERT_LE(std::abs(sx - x), spread);
            ASSERT_LE(std::abs(sy - y), spread);
            // Blue ties the two decoded coordinates together. Source (10, 4) has blue 42; a
            // half-and-half mix with (11, 4) would have red 63, which still decodes to 10, but
            // blue of about 43, and would fail here.
            ASSERT_EQ(p[2], (sx + sy) * 3);  // a whole source pixel
            moved |= sx != x || sy != y;
        }
    EXPECT_TRUE(moved);
}

TEST(NamedTransforms, WaveRowsShiftSidewaysOnly) {
    // The last argument picks the direction: 0 shifts along the rows, so green, which depends on y
    // alone, must survive. The zig zag below uses 1 and shifts along the columns, where red, which
    // depends on x alone, must survive.
    const Pixels out = run([] { return add_wave_transform(kW, kH, 3, 12, 0); });
    const Pixels src = picture();
    // Green encodes the row; pixels that reach past the edge mix in the background.
    for (std::size_t i = 1; i < out.size(); i += 4) {
        // The loop walks the green bytes, so alpha is two bytes on. Anything below 255 has some
        // background mixed in, and its green no longer stands for a row.
        if (out[i + 2] == 255) {
            ASSERT_EQ(out[i], src[i]);
        }
    }
    EXPECT_NE(out, src);
    const Pixels zig = run([] { return add_zig_zag_transform(kW, kH, 3, 12, 1); });
    for (std::size_t i = 0; i < zig.size(); i += 4) {
        if (zig[i + 3] == 255) {
            ASSERT_EQ(zig[i], src[i]);  // red encodes the column
        }
    }
}

// Each call has an argument that leaves no usable map: a zero radius, width, period or half axis,
// a negative spread, or a direction of 7. In the pinch case the radius is finite, but its square
// overflows a double to infinity. The closing clear keeps later tests independent of this one,
// whatever the calls did.
TEST(NamedTransforms, RefuseWhatTheyCannotMap) {
    EXPECT_FALSE(add_spin_transform(kW, kH, 0, 10, 0, 0));
    EXPECT_FALSE(add_lens_transform(0, kH, 10, 0, 0));
    EXPECT_FALSE(add_ripple_transform(kW, kH, 10, 0, 3, 0, 0, 0));
    EXPECT_FALSE(add_wave_transform(kW, kH, 3, 0, 0));
    EXPECT_FALSE(add_wave_transform(kW, kH, 3, 10, 7));
    EXPECT_FALSE(add_zig_zag_transform(kW, kH, 3, 0, 0));
    EXPECT_FALSE(add_elliptical_transform(kW, kH, 0, 10, 0, 0, 0));
    EXPECT_FALSE(add_marble_transform(kW, kH, 1, 0, 10));
    EXPECT_FALSE(add_random_transform(kW, kH, -1));
    EXPECT_FALSE(add_pinch_transform(kW, kH, 1e300, 50, 0, 0));
    clear_all_transforms();
}

}  // namespace
}  // namespace vel::imaging
