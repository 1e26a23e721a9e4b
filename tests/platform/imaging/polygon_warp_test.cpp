// The projective quadrilateral warp.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/imaging/polygon_warp.h"

namespace vel::imaging {
namespace {

using Pixels = std::vector<uint8_t>;

// Fills all four bytes of each pixel with repeatable noise, so neighbouring pixels differ and a
// shift or a mixed-up channel shows in the comparisons.
Pixels noise_picture(int32_t w, int32_t h, uint32_t seed = 11) {
    Pixels v(static_cast<std::size_t>(w) * h * 4);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

// Warps between two pictures of the same size with packed rows of w * 4 bytes. Corner i of s is
// carried to corner i of d, so both quads must list their corners in the same order.
bool warp(const Pixels& src, Pixels& dst, int32_t w, int32_t h, const QuadPoint (&s)[4],
          const QuadPoint (&d)[4], int32_t mode = 2) {
    return polygon_warp(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, &s[0], &s[1], &s[2], &s[3], &d[0],
                        &d[1], &d[2], &d[3], 32, 0, 0, mode);
}

TEST(PolygonWarp, TheSameQuadMapsEveryPixelOntoItself) {
    // The 4000-pixel row would reveal position errors that build up along a scanline, and the
    // two-pixel width is the narrowest that still spans an area.
    for (const auto& size : {std::pair{37, 23}, std::pair{4000, 3}, std::pair{1, 1}, std::pair{2, 9}}) {
        const int32_t w = size.first, h = size.second;
        const Pixels src = noise_picture(w, h);
        Pixels dst(src.size(), 0);
        // Corners are pixel positions, so the far ones are w - 1 and h - 1, not w and h. They run
        // bottom left, top left, top right, bottom right. In a 1 x 1 picture all four fall on (0,
        // 0).
        const QuadPoint q[4] = {{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}};
        if (w == 1 && h == 1) {
            EXPECT_FALSE(warp(src, dst, w, h, q, q));  // a point is no quad
            continue;
        }
        ASSERT_TRUE(warp(src, dst, w, h, q, q));
        EXPECT_EQ(dst, src) << w << "x" << h;
    }
}

TEST(PolygonWarp, ATranslatedQuadMovesThePicture) {
    const int32_t w = 30, h = 20;
    const Pixels src = noise_picture(w, h);
    Pixels dst(src.size(), 0);
    const QuadPoint s[4] = {{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}};
    // Each corner moves by (3, 2). The right and bottom corners, at x = 32 and y = 21, lie beyond
    // the 30 x 20 destination, so the warp has to clip the quad.
    const QuadPoint d[4] = {{3, h + 1}, {3, 2}, {w + 2, 2}, {w + 2, h + 1}};
    ASSERT_TRUE(warp(src, dst, w, h, s, d));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                const uint8_t got = dst[(static_cast<std::size_t>(y) * w + x) * 4 + c];
                if (x >= 3 && y >= 2) {
                    // Looks back by the same shift: destination pixel (3, 2) must hold source
                    // pixel (0, 0), exactly and without blending.
                    ASSERT_EQ(got, src[(static_cast<std::size_t>(y - 2) * w + (x - 3)) * 4 + c]);
                } else {
                    ASSERT_EQ(got, 0);  // outside the quad: untouched
                }
            }
}

TEST(PolygonWarp, APerspectiveKeepsOutsideAndStraightLines) {
    const int32_t w = 40, h = 40;
    // A picture whose red is one bright column at x = 20.
    Pixels src(static_cast<std::size_t>(w) * h * 4, 0);
    for (int32_t y = 0; y < h; ++y) src[(static_cast<std::size_t>(y) * w + 20) * 4] = 255;
    Pixels dst(src.size(), 9);
    const QuadPoint s[4] = {{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}};
    // Top edge narrowed: a trapezoid symmetric about the middle.
    const QuadPoint d[4] = {{0, h - 1}, {10, 0}, {w - 11, 0}, {w - 1, h - 1}};
    for (int32_t mode : {0, 2}) {
        ASSERT_TRUE(warp(src, dst, w, h, s, d, mode));
        EXPECT_EQ(dst[0], 9);  // top-left corner lies outside
        // The bottom-left corner belongs to the quad, so the source's 0 must replace the 9 put
        // there beforehand.
        EXPECT_EQ(dst[(static_cast<std::size_t>(h - 1) * w) * 4], 0);
        if (mode == 0) continue;  // nearest sampling may drop a thin line where the quad shrinks it
        // The column stays a straight vertical line through the middle.
        for (int32_t y = 0; y < h; ++y) {
            // Finds the first column with the highest red. Pixels outside the quad still hold 9,
            // so the warped line must stay brighter than that to be found.
            int32_t brightest = 0;
            for (int32_t x = 1; x < w; ++x)
                if (dst[(static_cast<std::size_t>(y) * w + x) * 4] >
                    dst[(static_cast<std::size_t>(y) * w + brightest) * 4])
                    brightest = x;
            ASSERT_NEAR(brightest, 20, 1) << y;
        }
    }
}

TEST(PolygonWarp, RefusesBadArgumentsAndWritesNothing) {
    const int32_t w = 8, h = 8;
    const Pixels src = noise_picture(w, h);
    Pixels dst(src.size(), 5);
    const QuadPoint q[4] = {{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}};
    // Four points on one line enclose no area, so no projective mapping onto them can be inverted.
    const QuadPoint line[4] = {{0, 0}, {2, 2}, {4, 4}, {6, 6}};
    EXPECT_FALSE(warp(src, dst, w, h, q, line));
    EXPECT_FALSE(polygon_warp(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, &q[0], nullptr, &q[2], &q[3],
                              &q[0], &q[1], &q[2], &q[3], 32, 0, 0, 2));
    EXPECT_FALSE(polygon_warp(src.data(), w, h, w * 3, dst.data(), w, h, w * 4, &q[0], &q[1], &q[2], &q[3],
                              &q[0], &q[1], &q[2], &q[3], 32, 0, 0, 2));
    // The buffer must still hold its 5s after the three refusals, so arguments have to be checked
    // before the first write.
    EXPECT_EQ(dst, Pixels(src.size(), 5));
}

}  // namespace
}  // namespace vel::imaging
