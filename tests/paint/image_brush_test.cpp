// The image brush's operations on its own state, with plain references.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "paint/image_brush.h"
#include "platform/imaging/raster.h"
#include "support/file_fixtures.h"

namespace vel {
namespace {

// Repeatable pseudo-random bytes, alpha included: the same seed gives the same picture. The
// unsigned multiplication wraps by design, and bits 16 to 23 are taken because the low bits of
// such a generator repeat quickly.
std::vector<uint8_t> picture(int32_t w, int32_t h, uint32_t seed = 1) {
    std::vector<uint8_t> v(static_cast<std::size_t>(w) * h * 4);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

std::vector<uint16_t> values(const HeapBuffer<uint16_t>& b) {
    return {b.data(), b.data() + b.size()};
}

// What a loaded picture should look like in the brush: each byte becomes the high byte of a 16-bit
// value, so 255 gives 65280. Fills differ, as they multiply by 257 and reach 65535.
std::vector<uint16_t> widened(const std::vector<uint8_t>& p) {
    std::vector<uint16_t> out(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) out[i] = static_cast<uint16_t>(p[i] << 8);
    return out;
}

// The arguments after the pixels are width, height, bytes per row and the limit S. A load either
// replaces the whole picture or leaves the old one as it was, also when it throws.
TEST(ImageBrush, LoadsOnlyPicturesThatFit) {
    ImageBrush b;
    const auto small = picture(6, 4);
    ASSERT_TRUE(load_image_brush_rgba32(b, small.data(), 6, 4, 24, 8));
    EXPECT_EQ(b.source_w, 6);
    EXPECT_EQ(b.source_h, 4);
    EXPECT_EQ(values(b.source), widened(small));
    const auto wide = picture(9, 2, 5);
    EXPECT_FALSE(load_image_brush_rgba32(b, wide.data(), 9, 2, 36, 8));  // wider than S
    EXPECT_FALSE(load_image_brush_rgba32(b, nullptr, 2, 2, 8, 8));
    EXPECT_FALSE(load_image_brush_rgba32(b, wide.data(), 2, 2, 4, 8));  // rows too short
    // The arguments here are valid, so only the allocation can fail. The checks after it require
    // that the new buffer is obtained before the old picture or its size is touched.
    inject_allocation_failure(0);
    EXPECT_THROW(load_image_brush_rgba32(b, wide.data(), 2, 2, 8, 8), std::bad_alloc);
    allocation_failures_off();
    EXPECT_EQ(b.source_w, 6);
    EXPECT_EQ(values(b.source), widened(small));
}

// A strip is cut into square frames as wide as the strip is high, here 400 / 100 = 4. Position t
// selects frame t * 4, rounded down, and that frame is copied into the source.
TEST(ImageBrush, StripFramesAreChosenByPosition) {
    ImageBrush b;
    const int32_t w = 400, h = 100;
    const auto strip = picture(w, h, 3);
    ASSERT_TRUE(load_image_brush_strip_rgba32(b, strip.data(), w, h, w * 4, 100));
    EXPECT_EQ(b.frame_count, 4);
    EXPECT_EQ(b.source_w, 100);
    EXPECT_EQ(b.source_h, 100);
    struct Case {
        float t;
        int32_t frame;
    };
    // 0.6 selects frame 2 (columns 200 to 299); positions past the strip are
    // held at its ends.
    for (const Case c : {Case{0.6f, 2}, Case{0.0f, 0}, Case{0.99f, 3}, Case{1.0f, 3}, Case{-0.5f, 0}}) {
        copy_from_image_brush_array(b, c.t);
        // Samples every 33rd row and every 7th column. The frame's rows are h pixels long while
        // the strip's are w, and frame f starts f * h pixels into each strip row.
        for (int32_t y = 0; y < h; y += 33)
            for (int32_t x = 0; x < h; x += 7)
                for (int32_t ch = 0; ch < 4; ++ch)
                    ASSERT_EQ(b.source[(static_cast<std::size_t>(y) * h + x) * 4 + ch],
                              strip[(static_cast<std::size_t>(y) * w + c.frame * h + x) * 4 + ch] << 8)
                        << c.t;
    }
    // A picture loaded since then is replaced by the frame at the frame's size.
    const auto other = picture(3, 3);
    // Loading a plain picture changes the source but keeps the strip, so a later position still
    // finds its frame: 0.3 * 4 is 1.2, hence frame 1 from column 100.
    ASSERT_TRUE(load_image_brush_rgba32(b, other.data(), 3, 3, 12, 100));
    copy_from_image_brush_array(b, 0.3f);
    EXPECT_EQ(b.source_w, 100);
    EXPECT_EQ(b.source[0], strip[4 * 100] << 8);

    ImageBrush tall;
    // 50 columns at height 100 hold 50 / 100 = 0 frames, so the strip is refused.
    EXPECT_FALSE(load_image_brush_strip_rgba32(tall, strip.data(), 50, 100, w * 4, 100));  // no whole frame
    EXPECT_FALSE(load_image_brush_strip_rgba32(tall, strip.data(), w, h, w * 4, 99));      // taller than S
    copy_from_image_brush_array(tall, 0.5f);                                               // nothing to copy
    EXPECT_FALSE(tall.source);
}

TEST(ImageBrush, FillColourAndCopyTo) {
    ImageBrush b;
    // The last argument is the side of the square that gets filled, giving 5 x 5 opaque pixels; 10
    // * 257 is 2570.
    fill_image_brush(b, 10, 20, 255, 5);
    ASSERT_EQ(b.source_w, 5);
    for (std::size_t i = 0; i < b.source.size(); i += 4) {
        EXPECT_EQ(b.source[i], 2570);
        EXPECT_EQ(b.source[i + 1], 5140);
        EXPECT_EQ(b.source[i + 2], 65535);
        EXPECT_EQ(b.source[i + 3], 65535);
    }
    // Recolouring keeps the picture's alpha shape.
    const auto leaf = picture(4, 3, 9);
    ASSERT_TRUE(load_image_brush_rgba32(b, leaf.data(), 4, 3, 16, 8));
    // The size 5 has no effect on a brush that already has a picture: the 4 x 3 pixels stay and
    // only their colour changes. The empty brush below has no alpha to keep and becomes an opaque
    // 3 x 3 square.
    color_image_brush(b, 255, 0, 0, 5);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(b.source[4 * i], 65535);
        EXPECT_EQ(b.source[4 * i + 1], 0);
        EXPECT_EQ(b.source[4 * i + 2], 0);
        EXPECT_EQ(b.source[4 * i + 3], leaf[4 * i + 3] << 8);
    }
    ImageBrush fresh;
    color_image_brush(fresh, 0, 128, 0, 3);
    ASSERT_EQ(fresh.source_w, 3);
    EXPECT_EQ(fresh.source[1], 128 * 257);
    EXPECT_EQ(fresh.source[3], 65535);

    // Copy-to takes the top-left square of an S x S blend buffer.
    const int32_t s = 6;
    std::vector<uint16_t> blend(s * s * 4);
    for (std::size_t i = 0; i < blend.size(); ++i) blend[i] = static_cast<uint16_t>(i * 37);
    copy_to_image_brush(b, blend.data(), s, 4);
    ASSERT_EQ(b.source_w, 4);
    // Brush rows are 4 * 4 = 16 values long and blend rows 6 * 4 = 24, so the copy has to step
    // through the two buffers with different strides.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(b.source[y * 16 + i], blend[y * s * 4 + i]);
    // Without a blend buffer the brush is cleared to zeros, so nothing of the earlier copy
    // remains.
    copy_to_image_brush(b, nullptr, s, 2);
    for (std::size_t i = 0; i < b.source.size(); ++i) EXPECT_EQ(b.source[i], 0);
}

TEST(ImageBrush, SizingCopiesShrinksAndEnlarges) {
    ImageBrush b;
    EXPECT_FALSE(size_image_brush(b, 4));  // no source
    const auto p = picture(4, 4, 21);
    ASSERT_TRUE(load_image_brush_rgba32(b, p.data(), 4, 4, 16, 16));
    // At the source's own size the result must equal the source value for value, with no
    // resampling loss.
    ASSERT_TRUE(size_image_brush(b, 4));
    EXPECT_EQ(values(b.sized), widened(p));
    // Halving averages each 2x2 block of whole 16-bit values.
    ASSERT_TRUE(size_image_brush(b, 2));
    ASSERT_EQ(b.sized_w, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                auto at = [&](int32_t sx, int32_t sy) { return uint32_t{p[(sy * 4 + sx) * 4 + c]} << 8; };
                const uint32_t sum =
                    at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                // Adding 2 before dividing by 4 rounds to the nearest value, and the sum is taken
                // on the widened values: bytes 1, 1, 1 and 2 give 1280 and then 320, where
                // averaging bytes would lose the fraction.
                EXPECT_EQ(b.sized[(y * 2 + x) * 4 + c], (sum + 2) / 4);
            }
    fill_image_brush(b, 1, 2, 3, 3);
    // 3 to 11 is not a whole ratio, so pixels are interpolated, yet a flat colour must come out
    // unchanged: 2 * 257 = 514 everywhere, edges included.
    ASSERT_TRUE(size_image_brush(b, 11));
    ASSERT_EQ(b.sized_w, 11);
    for (std::size_t i = 0; i < b.sized.size(); i += 4) ASSERT_EQ(b.sized[i + 1], 514);
}

TEST(ImageBrush, CopyFromKeepsTheGivenShare) {
    const int32_t s = 5;
    ImageBrush b;
    const auto p = picture(3, 3, 4);
    ASSERT_TRUE(load_image_brush_rgba32(b, p.data(), 3, 3, 12, s));
    std::vector<uint16_t> blend(s * s * 4);
    for (std::size_t i = 0; i < blend.size(); ++i) blend[i] = static_cast<uint16_t>(i * 613);
    // Each round starts from the blend buffer the previous one left, so the reference copy is
    // taken inside the loop.
    for (int32_t percent : {0, 40, 100}) {
        auto before = blend;
        copy_from_image_brush(b, percent, blend.data(), s, 3);
        const auto k = static_cast<uint32_t>(percent * 2.55);  // 100 gives 254
        for (int32_t y = 0; y < s; ++y)
            for (int32_t i = 0; i < s * 4; ++i) {
                const std::size_t at = static_cast<std::size_t>(y) * s * 4 + i;
                uint32_t expect = before[at];
                // Only the 3 x 3 corner may change. At 40 percent k is 102 and the brush weighs
                // 153. The weights add up to 255 but the shift divides by 256, so two equal values
                // of 1000 mix to 996; k = 0 therefore copies directly and stays exact.
                if (y < 3 && i < 12) {
                    const uint32_t brush = uint32_t{p[y * 12 + i]} << 8;
                    expect = k == 0 ? brush : (before[at] * k + brush * (255 - k)) >> 8;
                }
                ASSERT_EQ(blend[at], expect) << percent;
            }
    }
}

// A plain counter-clockwise quarter turn of a square 4-byte picture, for
// comparison.
std::vector<uint8_t> turned_left(const uint8_t* p, int32_t n) {
    std::vector<uint8_t> out(static_cast<std::size_t>(n) * n * 4);
    // Pixel (x, y) moves to (y, n - 1 - x): the top right corner (n - 1, 0) lands at the top left.
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            for (int32_t c = 0; c < 4; ++c) out[((n - 1 - x) * n + y) * 4 + c] = p[(y * n + x) * 4 + c];
    return out;
}

bool exact_left_turn(uint8_t* px, int32_t w, int32_t h, int32_t degrees) {
    // rotate_image_brush passes 360 minus its own angle, so a request for 90 arrives here as 270.
    // Refusing other values makes the test fail if that conversion changes.
    if (w != h || degrees != 270) return false;
    const auto t = turned_left(px, w);
    std::copy(t.begin(), t.end(), px);
    return true;
}

// Turns every pixel's alpha to 255 minus what it was, to show which pass
// carries the alpha: a rotation that treats alpha as special must not reach it.
bool alpha_mangling_turn(uint8_t* px, int32_t w, int32_t h, int32_t degrees) {
    // The inversion comes after the turn and touches every fourth byte from index 3, the alpha
    // alone.
    if (!exact_left_turn(px, w, h, degrees)) return false;
    for (std::size_t i = 3; i < static_cast<std::size_t>(w) * h * 4; i += 4)
        px[i] = static_cast<uint8_t>(255 - px[i]);
    return true;
}

TEST(ImageBrush, RotationTurnsTheAlphaLikeTheColour) {
    const int32_t n = 6;
    ImageBrush b;
    const auto p = picture(n, n, 8);
    ASSERT_TRUE(load_image_brush_rgba32(b, p.data(), n, n, n * 4, n));
    EXPECT_FALSE(rotate_image_brush(b, 90, exact_left_turn));  // not sized yet
    ASSERT_TRUE(size_image_brush(b, n));
    // The result must equal the plain turn although this rotation inverts alpha. That holds only
    // if the brush's alpha is turned through the colour channels and the alpha the rotation
    // returns is dropped.
    ASSERT_TRUE(rotate_image_brush(b, 90, alpha_mangling_turn));
    EXPECT_EQ(b.rotation_ready, 1);
    const auto expect = turned_left(p.data(), n);
    ASSERT_EQ(
        std::vector<uint8_t>(b.rotation_result.pixels, b.rotation_result.pixels + b.rotation_result.bytes()),
        expect);

    // Through the script-effect layer's rotation (given 360 - 90 degrees) a
    // quarter turn is exact, clockwise, wherever the picture is not fully
    // transparent.
    ASSERT_TRUE(rotate_image_brush(b, 90, rotate_by_effect));
    const uint8_t* r = b.rotation_result.pixels;
    const auto half = turned_left(expect.data(), n);
    const auto want = turned_left(half.data(), n);  // three left turns: one right turn
    for (std::size_t i = 0; i < want.size(); i += 4) {
        // Alpha must match in every pixel, while colour is compared only where alpha is above
        // zero.
        ASSERT_EQ(r[i + 3], want[i + 3]) << i / 4;
        if (want[i + 3] == 0) continue;
        for (int32_t c = 0; c < 3; ++c) ASSERT_EQ(r[i + c], want[i + c]) << i / 4;
    }

    // The turned picture goes into the blend buffer as v * 256.
    std::vector<uint16_t> blend(n * n * 4, 1000);
    copy_from_image_brush_rotate(b, 0, blend.data(), n);
    for (std::size_t i = 0; i < blend.size(); ++i) ASSERT_EQ(blend[i], r[i] * 256);
    std::fill(blend.begin(), blend.end(), 1000);
    // 50 percent gives k = 127, so the turned picture weighs 255 - 127 = 128.
    copy_from_image_brush_rotate(b, 50, blend.data(), n);
    for (std::size_t i = 0; i < blend.size(); ++i)
        ASSERT_EQ(blend[i], (r[i] * 256u * 128u + 1000u * 127u) >> 8);
    // Resizing makes the turned picture stale until the next rotation.
    ASSERT_TRUE(size_image_brush(b, 3));
    // The 7s are a marker: they survive only if the copy writes nothing while no current turned
    // picture exists.
    std::fill(blend.begin(), blend.end(), 7);
    copy_from_image_brush_rotate(b, 0, blend.data(), n);
    for (uint16_t v : blend) ASSERT_EQ(v, 7);
}

TEST(ImageBrush, SavedPngLoadsBackAsTheSamePicture) {
    ImageBrush b;
    const auto p = picture(7, 5, 17);
    ASSERT_TRUE(load_image_brush_rgba32(b, p.data(), 7, 5, 28, 16));
    const std::string path = test::scratch("brush.png");
    // The file holds 8 bits per channel, and nothing is lost because loaded values carry only
    // their high byte.
    ASSERT_TRUE(save_image_brush(b, path.c_str()));
    ImageBrush again;
    ASSERT_TRUE(load_image_brush_file(again, path.c_str(), 16));
    EXPECT_EQ(again.source_w, 7);
    EXPECT_EQ(again.source_h, 5);
    EXPECT_EQ(values(again.source), widened(p));
    EXPECT_FALSE(load_image_brush_file(again, (path + ".missing").c_str(), 16));
    // The file is the same and readable, but S is now 6 and the picture 7 wide. The refused load
    // must keep the picture already held.
    EXPECT_FALSE(load_image_brush_file(again, path.c_str(), 6));  // wider than S now
    EXPECT_EQ(values(again.source), widened(p));
    EXPECT_FALSE(save_image_brush(ImageBrush{}, path.c_str()));
}

}  // namespace
}  // namespace vel
