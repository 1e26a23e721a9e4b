/*
 * Drives the numbered picture effects over small in-memory pictures and checks the resulting
 * bytes. An effect overwrites the picture it is given, so tests that need the input keep a copy
 * and compare afterwards. The helper run() holds the call order: initialise, add one effect, set
 * its values, execute, finish. The tests that cover the full list take their numbers from one
 * table, and their expectations range from repeatability and extreme values to exact pixel
 * mappings and properties such as opacity or a smooth wrap.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/script_fx/script_effects.h"

namespace fx = vel::script_fx;

namespace {

using Values = std::vector<std::pair<int32_t, int32_t>>;

// Rows follow each other without padding, four bytes to a pixel, so channel c of (x, y) is at (y *
// w + x) * 4 + c; with w = 24, pixel (2, 1) starts at byte 104. The cast widens the product before
// it can overflow 32 bits. Coordinates are not checked, so callers must stay inside the picture.
struct Picture {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;  // B, G, R, A
    uint8_t* at(int32_t x, int32_t y) { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
    const uint8_t* at(int32_t x, int32_t y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
};

// A colourful, opaque picture with structure in both directions.
Picture pattern_picture(int32_t w, int32_t h, uint8_t alpha = 255) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = p.at(x, y);
            // Blue rises from 0 in the first column to 255 in the last. A picture one pixel wide
            // divides by 1 instead of 0; the green ramp down the rows does the same for height.
            q[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
            q[1] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
            // Red switches between 200 and 40 in blocks of 5 x 7 pixels, which puts hard edges on
            // top of the smooth ramps.
            q[2] = static_cast<uint8_t>(((x / 5 + y / 7) & 1) ? 200 : 40);
            q[3] = alpha;
        }
    return p;
}

// The colour arguments come in byte order, blue first, not red first.
Picture flat_picture(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (std::size_t i = 0; i < p.px.size(); i += 4)
        p.px[i] = b, p.px[i + 1] = g, p.px[i + 2] = r, p.px[i + 3] = a;
    return p;
}

// Runs numbered effect `number` by the library's calling pattern.
bool run(int32_t number, Values values, Picture& p) {
    // Stays false if initialising, adding the effect or executing fails, so a false result does
    // not tell which step refused.
    bool ok = false;
    if (fx::initialize()) {
        if (fx::add_effect(number, 1)) {
            // Values can be set only once the effect exists; the 0 selects the single effect added
            // above. Indices missing from the list are not touched.
            for (const auto& [index, value] : values) fx::set_effect_value(0, index, value);
            ok = fx::execute_on_image(p.px.data(), p.w, p.h);
        }
        // Runs even when add_effect refused the number, so each successful initialize is paired
        // with a finish before the next run.
        fx::finish();
    }
    return ok;
}

// The numbering has gaps. A number added here also needs a case in typical(), or it runs with an
// empty value list and must still change the picture to pass.
const int32_t kNumbers[] = {1,  2,  3,  4,  5,  6,  11, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                            25, 26, 27, 28, 37, 39, 42, 43, 49, 50, 51, 52, 54, 55, 56, 58, 59};

// Values that make each effect do something visible on a 64 x 48 picture.
Values typical(int32_t n) {
    // Each pair is {value index, value}. What an index means depends on the effect: index 3 is a
    // seed for effect 3 but a percentage for effect 50, so lists cannot be swapped between cases.
    switch (n) {
        case 1:
            return {{14, 12}, {3, 7},   {4, 30}, {5, 40}, {6, 30},
                    {7, 3},   {17, 80}, {15, 1}, {16, 1}, {8, 255}};
        case 2:
            return {{14, 12}, {3, 7}, {4, 20}, {5, 10}, {7, 2}, {17, 100}, {16, 1}, {9, 200}};
        case 3:
            return {{14, 12}, {3, 7}, {4, 20}, {5, 8}, {6, 5}, {7, 1}, {17, 100}, {15, 1}, {10, 255}};
        case 4:
            return {{15, 12}, {3, 7}, {4, 6}, {5, 5}, {7, 30}, {8, 2}, {17, 100}, {9, 255}};
        case 5:
            return {{11, 12}, {3, 7}, {4, 250}, {5, 255}, {6, 128}, {7, 0}};
        case 6:
            return {{3, 180}, {4, 1}, {5, 1}, {7, 1}};
        case 11:
            return {{12, 12}, {3, 7}, {4, 4}, {5, 4}, {6, 255}, {7, 255}, {8, 255}};
        case 13:
            return {{3, 4}, {4, 3}, {5, 2}, {6, 2}, {9, 1}};
        case 16:
            return {{3, 16}, {4, 3}, {6, 30}, {5, 1}};
        case 17:
            return {{3, 3}, {4, 2}};
        case 18:
            return {{3, 10}, {4, 9}};
        case 19:
            return {{3, 10}, {4, 100}, {5, 0}};
        case 20:
            return {{13, 12}, {3, 7}, {4, 10}, {5, 20}, {7, 255}};
        case 21:
            return {{13, 12}, {3, 7}, {4, 2}, {5, 2}, {6, 50}, {7, 255}, {8, 255}, {9, 255}};
        case 22:
            return {{3, 8}};
        case 23:
            return {{3, 128}, {4, 135}, {5, 45}, {7, 0}};
        case 24:
            return {{13, 12}, {3, 2}, {4, 3}, {5, 4}, {6, 30}, {7, 255}, {8, 255}, {9, 255}};
        case 25:
        // The maximum and minimum filters share one list; their index 3 is the disc radius.
        case 26:
            return {{3, 3}};
        case 27:
            return {{3, 128}, {4, 30}, {5, 0}};
        case 28:
            return {{3, 40}, {4, 200}, {5, 127}};
        case 37:
            return {{14, 12}, {3, 7}, {4, 5}, {5, 80}, {6, 500}, {7, 3}, {16, 100}, {15, 1}, {8, 255}};
        case 39:
            return {{3, 7}, {4, 12}, {5, 6}};
        case 42:
            return {{10, 12}, {3, 8}, {4, 6}, {5, 2}, {11, 100}, {6, 3}};
        case 43:
            return {{12, 12}, {3, 7}, {4, 100}, {5, 3}, {14, 100}, {6, 255}};
        case 49:
            return {{3, 20}, {4, 30}, {5, 3}};
        case 50:
            return {{3, 150}, {4, 5}, {7, 1}};
        case 51:
            return {{3, 30}, {4, 100}};
        case 52:
            return {{3, 12}};
        case 54:
            return {{3, 20}, {4, 7}};
        case 55:
            return {{10, 12}, {3, 7}, {11, 1}, {4, 255}, {5, 255}, {6, 255}};
        case 56:
            return {{3, 7}, {4, 10}, {5, 40}, {6, 0}};
        case 58:
            return {{15, 12}, {3, 7}, {4, 3},    {19, 50}, {5, 40},
                    {6, 4},   {8, 3}, {17, 100}, {16, 1},  {9, 255}};
        case 59:
            return {{16, 12}, {3, 7}, {4, 20}, {5, 30}, {6, 1}, {12, 10}, {7, 20}, {11, 100}, {8, 255}};
        default:
            return {};
    }
}

// Largest difference in channel ch between horizontal neighbours. The pair formed by the last and
// first columns is left out, so callers can compare the wrap step against this result. A picture
// one column wide gives 0.
int32_t max_step(const Picture& p, int32_t ch) {
    int32_t worst = 0;
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x + 1 < p.w; ++x)
            worst = std::max(worst, std::abs(p.at(x, y)[ch] - p.at(x + 1, y)[ch]));
    return worst;
}

}  // namespace

TEST(NumberedEffects, EveryEffectRunsVisiblyAndRepeatsItsBits) {
    for (int32_t n : kNumbers) {
        Picture a = pattern_picture(64, 48), b = pattern_picture(64, 48);
        // Kept because both a and b are overwritten; without it an effect that does nothing would
        // pass the repeatability check.
        const Picture before = a;
        ASSERT_TRUE(run(n, typical(n), a)) << n;
        // The second run goes through its own initialize and finish, so state carried over from
        // the first would show up as differing bytes.
        ASSERT_TRUE(run(n, typical(n), b)) << n;
        EXPECT_EQ(a.px, b.px) << "effect " << n << " is not deterministic";
        EXPECT_NE(a.px, before.px) << "effect " << n << " left the picture alone";
    }
    Picture p = pattern_picture(8, 8);
    // These numbers are not in the table, and run() must report false for them.
    for (int32_t unknown : {0, 7, 60, -1, 51000}) EXPECT_FALSE(run(unknown, {}, p)) << unknown;
}

TEST(NumberedEffects, AbsurdValuesAndTinyPicturesAreSafe) {
    const int32_t extremes[] = {INT32_MIN, -1, 0, 1, 3, INT32_MAX};
    for (int32_t n : kNumbers) {
        for (int32_t e : extremes) {
            // One pixel, one row and one column are the sizes where dividing by w - 1 or reading a
            // neighbour goes wrong first; 9 x 7 adds a picture with an interior.
            for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{1, 5}, std::pair{9, 7}}) {
                Picture p = pattern_picture(w, h);
                ASSERT_TRUE(fx::initialize());
                ASSERT_TRUE(fx::add_effect(n, 1));
                // Indices 0 to 23 reach past the highest one used in typical(), which is 19.
                // Indices 3 and 4 take the full extreme and the rest a third of it: INT32_MAX
                // gives 715827882, 3 gives 1, and both 1 and -1 give 0.
                for (int32_t i = 0; i < 24; ++i) fx::set_effect_value(0, i, (i == 3 || i == 4) ? e : e / 3);
                // The result is not checked, since the effect may accept or refuse such values;
                // the calls just have to return.
                fx::execute_on_image(p.px.data(), p.w, p.h);
                fx::finish();
            }
        }
        Picture p = pattern_picture(4, 4);
        ASSERT_TRUE(fx::initialize());
        ASSERT_TRUE(fx::add_effect(n, 1));
        // Null pixels, a zero width and a negative height must each be refused with a valid effect
        // in place, so the refusal comes from the arguments and not from an empty effect list.
        EXPECT_FALSE(fx::execute_on_image(nullptr, 4, 4));
        EXPECT_FALSE(fx::execute_on_image(p.px.data(), 0, 4));
        EXPECT_FALSE(fx::execute_on_image(p.px.data(), 4, -2));
        fx::finish();
    }
}

TEST(NumberedEffects, NeutralSettingsLeaveThePictureAlone) {
    struct Case {
        int32_t number;
        Values values;
    };
    // Each list sets the values that cancel the effect; indices left out keep whatever the effect
    // starts with.
    const Case cases[] = {
        {6, {{3, 0}, {4, 3}, {5, 3}}},           // no twist
        {13, {{3, 0}, {4, 0}, {5, 4}, {6, 4}}},  // no amplitude
        {16, {{3, 20}, {4, 0}}},                 // no amplitude
        {17, {{3, 1}, {4, 0}}},                  // one copy
        {18, {{3, 0}, {4, 0}}},                  // whole-picture cell
        {39, {{3, 5}, {4, 10}, {5, 0}}},         // no strength
        {50, {{3, 100}}},                        // 100 %
        {54, {{3, 0}, {4, 0}}},                  // no shear
        {52, {{3, 1}}},                          // band too thin
        {1, {{4, 0}, {5, 100}, {17, 100}}},      // no lines
        {21, {{4, 2}, {5, 2}, {6, 0}}},          // no coverage
        {20, {{4, 10}, {5, 0}}},                 // no size
    };
    for (const Case& c : cases) {
        // Alpha 200 instead of 255 reveals an effect that forces the picture opaque even when its
        // colours come out unchanged.
        Picture p = pattern_picture(40, 30, 200);
        const Picture before = p;
        // A neutral effect must still report success; doing nothing is not a failure.
        ASSERT_TRUE(run(c.number, c.values, p)) << c.number;
        EXPECT_EQ(p.px, before.px) << "effect " << c.number;
    }
    // Flat pictures: relief and rank effects keep them.
    for (int32_t n : {22, 25, 26, 27}) {
        // The three colours differ, so swapped channels would be noticed.
        Picture p = flat_picture(20, 20, 30, 120, 210, 255);
        const Picture before = p;
        // Effect 27 needs three values of its own, while the other three take a single value at
        // index 3.
        ASSERT_TRUE(run(n, n == 27 ? Values{{3, 200}, {4, 20}, {5, 0}} : Values{{3, 5}}, p)) << n;
        EXPECT_EQ(p.px, before.px) << "effect " << n;
    }
}

TEST(NumberedEffects, DistortionsKeepAnOpaquePictureOpaque) {
    const Values cases[] = {
        {{3, 300}, {4, 3}, {5, 2}, {7, 1}},                // twirl
        {{3, 5}, {4, 5}, {5, 3}, {6, 3}, {7, 4}, {8, 9}},  // sine, edges repeated
        {{3, 9}, {4, 4}, {6, 45}, {5, 1}},                 // waves
        {{3, 3}, {4, 4}},                                  // divider
        {{3, 13}, {4, 7}},                                 // carpet
        {{3, 6}},                                          // voxel
        {{3, 2}, {4, 9}, {5, 9}},                          // glass
        {{3, 10}, {4, 10}, {5, 4}},                        // kaleidoscope
        {{3, 40}, {4, 3}, {5, -6}, {7, 1}},                // zoom out, wrapped
        {{3, 8}},                                          // seamless
        {{3, -13}, {4, 5}},                                // tilt
        {{3, 4}, {4, 30}, {5, 25}, {6, 10}},               // light scratches
    };
    // Runs parallel to the list above: numbers[i] is executed with cases[i], so a new entry must
    // go into both at the same position.
    const int32_t numbers[] = {6, 13, 16, 17, 18, 22, 39, 49, 50, 52, 54, 56};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        // Both sides are prime, so cells and blocks larger than one pixel cannot divide the
        // picture evenly and the leftover strips at the edges are exercised too.
        Picture p = pattern_picture(37, 29);
        ASSERT_TRUE(run(numbers[i], cases[i], p));
        // Visits the alpha bytes alone, 3, 7, 11 and so on. A distortion that blended in
        // transparent pixels from beyond the border would lower one of them.
        for (std::size_t k = 3; k < p.px.size(); k += 4) ASSERT_EQ(p.px[k], 255) << "effect " << numbers[i];
    }
}

// Brute-force disc rank filter: every channel over the pixels within radius r.
TEST(NumberedEffects, MaximumAndMinimumMatchADiscOverThePicture) {
    Picture src{23, 17, {}};
    src.px.resize(23 * 17 * 4);
    uint32_t state = 12345;
    // Takes the top 8 of 32 bits, as the low bits of this generator have short cycles. Alpha is
    // random too, because the filter is checked on all four channels.
    for (auto& b : src.px) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    // At radius 9 the disc is 19 pixels across, taller than the 17 rows, so it is cut off by the
    // border wherever it is centred.
    for (int32_t r : {1, 2, 5, 9}) {
        for (int32_t n : {25, 26}) {
            Picture p = src;
            ASSERT_TRUE(run(n, {{3, r}}, p));
            for (int32_t y = 0; y < p.h; ++y)
                for (int32_t x = 0; x < p.w; ++x)
                    for (int32_t c = 0; c < 4; ++c) {
                        // Starts from the value that any pixel can replace: 0 for the maximum
                        // (25), 255 for the minimum (26).
                        int32_t best = n == 25 ? 0 : 255;
                        for (int32_t dy = -r; dy <= r; ++dy)
                            for (int32_t dx = -r; dx <= r; ++dx) {
                                // The rim belongs to the disc. With r = 2, offsets (2, 0) and (1,
                                // 1) count, giving 4 and 2, while (2, 1) gives 5 > 4 and is
                                // skipped.
                                if (dx * dx + dy * dy > r * r) continue;
                                const int32_t sx = x + dx, sy = y + dy;
                                // Pixels off the picture are skipped rather than read as 0, which
                                // would pull every minimum near the border down to 0.
                                if (sx < 0 || sy < 0 || sx >= p.w || sy >= p.h) continue;
                                const int32_t v = src.at(sx, sy)[c];
                                best = n == 25 ? std::max(best, v) : std::min(best, v);
                            }
                        ASSERT_EQ(p.at(x, y)[c], best) << n << " r=" << r << " at " << x << "," << y;
                    }
        }
    }
}

TEST(NumberedEffects, ExactRemaps) {
    const Picture src = pattern_picture(24, 16);
    // Carpet: the top-left 5 x 4 block mirrored back and forth.
    Picture p = src;
    ASSERT_TRUE(run(18, {{3, 5}, {4, 4}}, p));
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            // Odd blocks read backwards: x = 7 lies in block 1 at offset 2 and maps to 4 - 2 = 2,
            // while x = 5 maps to 4, so columns 4 and 5 match. Rows do the same in blocks of 4.
            // Inside this loop fx is a source column, not the namespace.
            const int32_t fx = (x / 5 & 1) ? 4 - x % 5 : x % 5, fy = (y / 4 & 1) ? 3 - y % 4 : y % 4;
            ASSERT_EQ(std::vector<uint8_t>(p.at(x, y), p.at(x, y) + 4),
                      std::vector<uint8_t>(src.at(fx, fy), src.at(fx, fy) + 4));
        }
    // Divider: identical cells of 8 x 8.
    p = src;
    // Three copies across and two down split 24 x 16 into 8 x 8 cells; the loop compares each
    // pixel with its counterpart in the top-left cell.
    ASSERT_TRUE(run(17, {{3, 3}, {4, 2}}, p));
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x)
            for (int32_t c = 0; c < 4; ++c) ASSERT_EQ(p.at(x, y)[c], p.at(x % 8, y % 8)[c]);
    // Zoom to 50 % with wrap: 2 x 2 copies, each a 2 x 2 area average.
    p = src;
    // Half of 24 x 16 is 12 x 8, hence the offsets of 12 columns and 8 rows between copies.
    ASSERT_TRUE(run(50, {{3, 50}, {7, 1}}, p));
    for (int32_t y = 0; y < p.h / 2; ++y)
        for (int32_t x = 0; x < p.w / 2; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                ASSERT_EQ(p.at(x, y)[c], p.at(x + 12, y)[c]);
                ASSERT_EQ(p.at(x, y)[c], p.at(x, y + 8)[c]);
            }
    // Tilt by the picture's height: row y is the source row cyclically shifted by y.
    p = src;
    // The tilt equals the 16 rows, so the shift grows by exactly one pixel per row and no
    // interpolation is involved. In row 3, column 22 reads source column 25 % 24 = 1.
    ASSERT_TRUE(run(54, {{3, 16}, {4, 0}}, p));
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x)
            for (int32_t c = 0; c < 4; ++c) ASSERT_EQ(p.at(x, y)[c], src.at((x + y) % 24, y)[c]);
}

TEST(NumberedEffects, ColourEffectsDoWhatTheirNamesSay) {
    // Colorize: no saturation gives grey; otherwise every coloured pixel has one hue.
    Picture p = pattern_picture(30, 20);
    ASSERT_TRUE(run(28, {{3, 100}, {4, 0}, {5, 127}}, p));
    for (std::size_t i = 0; i < p.px.size(); i += 4) {
        ASSERT_EQ(p.px[i], p.px[i + 1]);
        ASSERT_EQ(p.px[i + 1], p.px[i + 2]);
    }
    // Edge on a flat picture with nothing kept beneath: black, alpha kept.
    p = flat_picture(10, 10, 90, 90, 90, 77);
    ASSERT_TRUE(run(19, {{3, 0}, {4, 100}, {5, 0}}, p));
    for (std::size_t i = 0; i < p.px.size(); i += 4) {
        // Bytes cannot be negative, so a zero sum means all three colours are 0.
        ASSERT_EQ(p.px[i] + p.px[i + 1] + p.px[i + 2], 0);
        ASSERT_EQ(p.px[i + 3], 77);
    }
    // Emboss of flat ground: 255 sin(elevation), grey.
    for (auto [el, expect] : {std::pair{90, 255}, std::pair{30, 128}, std::pair{0, 0}}) {
        p = flat_picture(6, 6, 10, 200, 60, 255);
        ASSERT_TRUE(run(23, {{3, 100}, {4, 45}, {5, el}, {7, 0}}, p));
        // For 30 degrees, 255 * 0.5 = 127.5; the tolerance of 1 lets the effect round either way.
        EXPECT_NEAR(p.px[0], expect, 1) << el;
        EXPECT_EQ(p.px[1], p.px[0]);
    }
    // Bump: a ridge lit from the top left is brighter on its upper left slope.
    p = flat_picture(21, 21, 128, 128, 128, 255);
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 21; ++x) {
            // Distance in steps along rows and columns, which makes the raised shape a diamond.
            // Its brightness falls from 128 + 96 = 224 at the centre to 140 at distance 7, and the
            // ground stays at 128, so nothing overflows a byte.
            const int32_t d = std::abs(x - 10) + std::abs(y - 10);
            if (d < 8) std::fill(p.at(x, y), p.at(x, y) + 3, static_cast<uint8_t>(128 + (8 - d) * 12));
        }
    ASSERT_TRUE(run(27, {{3, 200}, {4, 30}, {5, 0}}, p));
    // Both points are 6 steps from the centre and start at 152, so a difference between them can
    // only come from the lighting.
    EXPECT_GT(p.at(7, 7)[0], p.at(13, 13)[0] + 40);
}

TEST(NumberedEffects, SeamlessAndTileableResultsRunOnAcrossTheWrap) {
    // A ramp has a hard seam at the wrap; after "Seamless" the wrap step is
    // no larger than the steps inside.
    Picture p = pattern_picture(60, 40);
    // Makes sure the input has the seam: blue is 255 in the last column and 0 in the first.
    // Without it the checks below could pass on a picture that was already smooth.
    ASSERT_GT(std::abs(p.at(59, 20)[0] - p.at(0, 20)[0]), 200);
    ASSERT_TRUE(run(52, {{3, 15}}, p));
    for (int32_t y = 0; y < p.h; ++y) {
        // The limit is measured on the result itself, with 1 added for rounding.
        EXPECT_LE(std::abs(p.at(59, y)[0] - p.at(0, y)[0]), max_step(p, 0) + 1) << y;
        // Here y serves as a column, comparing the bottom row with the top one in green, the
        // channel that ramps downwards. That ramp climbs 6 or 7 per row (255 / 39), so 16 leaves
        // room for the blend.
        EXPECT_LE(std::abs(p.at(y % 60, 39)[1] - p.at(y % 60, 0)[1]), 16) << y;
    }
    // Tileable fractal plasma: its wrap steps are like its inner ones.
    p = flat_picture(64, 64, 0, 0, 0, 255);
    ASSERT_TRUE(run(55, {{10, 12}, {3, 99}, {11, 1}, {4, 255}, {5, 255}, {6, 255}}, p));
    int32_t wrap_step = 0;
    // Measures the step from the last column back to the first, the pair max_step leaves out.
    for (int32_t y = 0; y < 64; ++y)
        wrap_step = std::max(wrap_step, std::abs(p.at(63, y)[0] - p.at(0, y)[0]));
    EXPECT_LE(wrap_step, max_step(p, 0) + 2);
    // Plasma without roughness is smooth; with it, grainy.
    p = flat_picture(256, 256, 0, 0, 0, 255);
    Picture rough = p;
    ASSERT_TRUE(run(5, {{11, 12}, {3, 5}, {4, 0}, {5, 255}, {6, 255}, {7, 255}}, p));
    // Differs from the run above in value 4 alone, 500 against 0, so the extra grain comes from
    // the roughness.
    ASSERT_TRUE(run(5, {{11, 12}, {3, 5}, {4, 500}, {5, 255}, {6, 255}, {7, 255}}, rough));
    EXPECT_LE(max_step(p, 0), 8);
    EXPECT_GT(max_step(rough, 0), 3 * max_step(p, 0));
}

TEST(NumberedEffects, MarksFollowTheirValues) {
    // A filled upright rectangle with no size randomness covers a whole box of
    // exactly its size (or the part of it that is on the picture).
    for (int32_t seed : {1, 2, 3, 4}) {
        // The ground is fully transparent, so a non-zero alpha marks the pixels the rectangle
        // covered.
        Picture p = flat_picture(60, 50, 0, 0, 0, 0);
        ASSERT_TRUE(run(
            3, {{14, 12}, {3, seed}, {4, 1}, {5, 9}, {6, 6}, {17, 100}, {15, 1}, {8, 10}, {9, 20}, {10, 30}},
            p));
        // The starting bounds lie outside the 60 x 50 picture, so the first covered pixel replaces
        // all four. If nothing is drawn, the box works out as -99 * -99 = 9801 against a count of
        // 0 and the test fails.
        int32_t count = 0, x0 = 99, y0 = 99, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < p.h; ++y)
            for (int32_t x = 0; x < p.w; ++x)
                if (p.at(x, y)[3]) {
                    ++count;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    // Values 8, 9 and 10 are red, green and blue, while the bytes are stored blue
                    // first: value 10, here 30, lands in byte 0.
                    ASSERT_EQ(p.at(x, y)[0], 30);  // blue byte first
                    ASSERT_EQ(p.at(x, y)[2], 10);
                }
        // The covered pixels fill their bounding box exactly when the rectangle has no holes or
        // ragged edges.
        EXPECT_EQ(count, (x1 - x0 + 1) * (y1 - y0 + 1));
        // A width below 9 is accepted only if the box ends at the last column, 59, and a height
        // below 6 only if it ends at the last row, 49, where the picture cuts it off.
        EXPECT_TRUE((x1 - x0 + 1 == 9 || x1 == 59) && (y1 - y0 + 1 == 6 || y1 == 49)) << seed;
    }
    // Multiply with white marks changes nothing; the seed moves the marks.
    Picture a = pattern_picture(50, 40), b = a;
    const Picture before = a;
    // Value 14 is 0 for multiply, where the other calls pass 12. White is 255, and c * 255 / 255
    // gives c back.
    ASSERT_TRUE(
        run(2, {{14, 0}, {3, 1}, {4, 30}, {5, 6}, {17, 100}, {15, 1}, {8, 255}, {9, 255}, {10, 255}}, a));
    EXPECT_EQ(a.px, before.px);
    // Puts the original pixels back, so both runs below start from the same picture and differ
    // only in the seed, value 3.
    a = before;
    ASSERT_TRUE(run(43, {{12, 12}, {3, 1}, {4, 40}, {14, 100}, {6, 255}}, a));
    ASSERT_TRUE(run(43, {{12, 12}, {3, 2}, {4, 40}, {14, 100}, {6, 255}}, b));
    EXPECT_NE(a.px, b.px);
    // Pattern at no rotation repeats with its cell.
    a = flat_picture(48, 36, 0, 0, 0, 255);
    ASSERT_TRUE(run(42, {{10, 12}, {3, 8}, {4, 6}, {5, 2}, {11, 100}, {6, 4}}, a));
    // Compares pixels one 8 x 6 cell apart, along both axes at once; the bounds keep the second
    // pixel inside the picture.
    for (int32_t y = 0; y + 6 < a.h; ++y)
        for (int32_t x = 0; x + 8 < a.w; ++x) ASSERT_EQ(a.at(x, y)[0], a.at(x + 8, y + 6)[0]);
}
