// The region kernels: scanline flood fill, colour-match mask, colour replace.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/imaging/fill.h"

namespace vel::imaging {
namespace {

// A serpentine maze on a w x h grey raster: walls (255) on every odd row,
// each open at one end, alternating sides, so the one corridor (0) winds
// through every even row: the worst case for a fill that recurses.
std::vector<uint8_t> maze(int32_t w, int32_t h) {
    std::vector<uint8_t> g(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 1; y < h; y += 2) {
        uint8_t* row = &g[static_cast<size_t>(y) * w];
        std::memset(row, 255, static_cast<size_t>(w));
        row[(y / 2) % 2 ? 0 : w - 1] = 0;
    }
    return g;
}

TEST(FloodFill, AnEightThousandSquareSerpentineFillsWithoutRecursion) {
    constexpr int32_t n = 8000;
    std::vector<uint8_t> g = maze(n, n);
    ASSERT_TRUE(flood_fill(g.data(), n, n, 1, n, {0, 0}, 7, 1, 0));
    for (int32_t y = 0; y < n; y += 997) {
        const uint8_t want = y % 2 ? 255 : 7;
        EXPECT_EQ(g[static_cast<size_t>(y) * n + n / 2], want) << y;
    }
    EXPECT_EQ(g[static_cast<size_t>(n - 1) * n + 3], 255);
    EXPECT_EQ(g[static_cast<size_t>(n - 2) * n + 3], 7);
}

TEST(FloodFill, ConnectivityToleranceAndChannels) {
    // A diagonal line of 9s splits 3 x 3 zeros: four-connected stays on one
    // side, eight-connected slips through the corners.
    const std::vector<uint8_t> diag = {0, 0, 9, 0, 9, 0, 9, 0, 0};
    std::vector<uint8_t> g = diag;
    ASSERT_TRUE(flood_fill(g.data(), 3, 3, 1, 3, {0, 0}, 5, 1, 0));
    EXPECT_EQ(g, (std::vector<uint8_t>{5, 5, 9, 5, 9, 0, 9, 0, 0}));
    g = diag;
    ASSERT_TRUE(flood_fill(g.data(), 3, 3, 1, 3, {0, 0}, 5, 0, 0));
    EXPECT_EQ(g, (std::vector<uint8_t>{5, 5, 9, 5, 9, 5, 9, 5, 5}));
    g = diag;
    ASSERT_TRUE(flood_fill(g.data(), 3, 3, 1, 3, {0, 0}, 5, 1, 81));  // 9^2: the line matches too
    EXPECT_EQ(g, std::vector<uint8_t>(9, 5));

    // RGBA: the colour channels are compared and written, alpha is kept.
    std::vector<uint8_t> px = {10, 20, 30, 40, 11, 21, 31, 99, 90, 20, 30, 40};
    ASSERT_TRUE(flood_fill(px.data(), 3, 1, 4, 12, {0, 0}, 0x00030201u, 1, 3));
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 3, 40, 1, 2, 3, 99, 90, 20, 30, 40}));

    struct Bad {
        int32_t x, y, mode, bpp;
    };
    for (const Bad b : {Bad{-1, 0, 1, 1}, Bad{3, 0, 1, 1}, Bad{0, 3, 1, 1}, Bad{0, 0, 2, 1}, Bad{0, 0, 1, 5}})
        EXPECT_FALSE(flood_fill(g.data(), 3, 3, b.bpp, 12, {b.x, b.y}, 1, b.mode, 0));
}

TEST(ColorMatchMask, MarksTheConnectedRegionOnTheSelectedChannels) {
    // RGB24 where only channel 0 should count: channel 1 differs everywhere.
    const std::vector<uint8_t> img = {50, 1, 0, 50, 2, 0, 200, 3, 0, 50, 4, 0};
    std::vector<uint8_t> mask(4, 9);
    ASSERT_TRUE(color_match_mask(img.data(), 4, 1, 3, 12, mask.data(), 4, {0, 0}, 0xff0000ffu, 1, 0));
    EXPECT_EQ(mask, (std::vector<uint8_t>{1, 1, 9, 9}));
}

TEST(ColorReplace, ModesWriteColourOrEveryChannel) {
    std::vector<uint8_t> px = {10, 20, 30, 40, 12, 20, 30, 50, 99, 99, 99, 60};
    ASSERT_TRUE(color_replace(px.data(), 3, 1, 4, 12, 0x1E140Au, 0x030201u, 4, 0));
    EXPECT_EQ(px, (std::vector<uint8_t>{1, 2, 3, 40, 1, 2, 3, 50, 99, 99, 99, 60}));
    ASSERT_TRUE(color_replace(px.data(), 3, 1, 4, 12, 0x030201u, 0xFF060504u, 0, 2));
    EXPECT_EQ(px, (std::vector<uint8_t>{4, 5, 6, 255, 4, 5, 6, 255, 99, 99, 99, 60}));
}

}  // namespace
}  // namespace vel::imaging
