// The built-in filters against golden values from the plain reference in
// filter_reference.h, on small fixture images, plus the edge cases that
// matter: borders left alone, no-op settings, tiny canvases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter_reference.h"
#include "filters/builtin_filters.h"
#include "platform/heap.h"

namespace vel {
namespace {

using ref::Image;

// The filters by the names the tests know them by.
FilterFn filter_named(const std::string& name) {
    static const std::pair<const char*, FilterFn> kFilters[] = {
        {"Anti Alias", filter_anti_alias},
        {"Adaptive Blur", filter_adaptive_blur},
        {"Line Art Cleaner", filter_line_art_cleaner},
        {"Basic Threshold", filter_basic_threshold},
        {"Adjust Lab", filter_adjust_lab},
        {"Detail Blur", filter_detail_blur},
        {"Value Blur", filter_value_blur},
        {"Hyper Contrast", filter_hyper_contrast},
        {"Bas Relief", filter_bas_relief},
        {"Grayscale", filter_grayscale},
        {"Invert", filter_invert},
        {"Vignette", filter_vignette},
    };
    for (const auto& [n, f] : kFilters)
        if (name == n) return f;
    // An unknown name ends here, and FilterRun::go turns the null into false, so a misspelt name
    // fails the ASSERT_TRUE around go.
    return nullptr;
}

// One filter call with its own images and settings. dst starts as a copy of src, so pixels the
// filter leaves alone compare equal to the source; the checks on borders and on settings that
// change nothing rely on this.
struct FilterRun {
    Image src, dst;
    FilterParams params;
    int32_t stores = 0;
    std::vector<uint8_t> stored;

    // The values fill params.sigma from index 0, so the setting that comments call sigma6 is
    // sigma[5]. Settings not listed keep the FilterParams defaults, and the list must not be
    // longer than the array.
    FilterRun(const Image& image, std::initializer_list<double> sigma) : src(image), dst(image) {
        int32_t i = 0;
        for (double s : sigma) params.sigma[i++] = s;
        params.width = image.w;
        params.height = image.h;
    }
    bool go(const char* name) {
        const FilterFn filter = filter_named(name);
        if (!filter) return false;
        // The context points into this object's own pixel vectors, so a filter that writes to its
        // source changes run.src, while the image the test passed in stays intact for building the
        // expected result.
        FilterContext ctx;
        ctx.src = src.px.data();
        ctx.dst = dst.px.data();
        ctx.params = params;
        ctx.user = this;
        // The callback captures nothing and finds its run through ctx.user. It copies the pixels
        // at once, because the filter goes on writing to the same destination after the call.
        ctx.store_destination = [](void* user, const uint8_t* d) {
            auto* self = static_cast<FilterRun*>(user);
            ++self->stores;
            self->stored.assign(d, d + self->dst.px.size());
        };
        filter(ctx);
        return true;
    }
};

// The loops follow the size of want, so got must be at least as large. A failed ASSERT leaves only
// this helper at the first differing channel; the calling test carries on with its next case.
void expect_same(const Image& got, const Image& want, const std::string& what) {
    for (int32_t y = 0; y < want.h; ++y)
        for (int32_t x = 0; x < want.w; ++x)
            for (int32_t c = 0; c < 4; ++c)
                ASSERT_EQ(got.at(x, y)[c], want.at(x, y)[c])
                    << what << " at " << x << "," << y << " channel " << c;
}

// The per-pixel filters: each row of the table is a filter and its setting.
TEST(BuiltinFilters, PerPixelFiltersMatchReference) {
    const Image src = ref::fixture(7, 5, 1);
    struct Case {
        const char* name;
        double s1, s2, s3;
    };
    // The rows include the ends of the ranges. Basic Threshold at 0.45 compares with 114.75, so an
    // average of 114 turns black and 115 white. Adjust Lab moves each component by (s - 0.5) *
    // 200, so 0.6 adds 20, 0.35 takes away 30 and 0.5 changes nothing.
    const Case cases[] = {{"Grayscale", 0, 0, 0},         {"Invert", 0, 0, 0},
                          {"Basic Threshold", 0.0, 0, 0}, {"Basic Threshold", 0.45, 0, 0},
                          {"Basic Threshold", 1.0, 0, 0}, {"Hyper Contrast", 0.3, 0, 0},
                          {"Hyper Contrast", 1.0, 0, 0},  {"Adjust Lab", 0.6, 0.35, 0.55},
                          {"Adjust Lab", 0.5, 0.5, 0.5}};
    for (const Case& c : cases) {
        FilterRun run(src, {c.s1, c.s2, c.s3});
        ASSERT_TRUE(run.go(c.name));
        Image want = src;
        for (int32_t y = 0; y < src.h; ++y)
            for (int32_t x = 0; x < src.w; ++x) {
                const int32_t r = src.get(x, y, 0), g = src.get(x, y, 1), b = src.get(x, y, 2);
                int32_t out[3] = {r, g, b};
                const std::string n = c.name;
                if (n == "Grayscale") {
                    out[0] = out[1] = out[2] = (r + g + b) / 3;
                } else if (n == "Invert") {
                    out[0] = 255 - r, out[1] = 255 - g, out[2] = 255 - b;
                } else if (n == "Basic Threshold") {
                    out[0] = out[1] = out[2] = (c.s1 * 255 > (r + g + b) / 3) ? 0 : 255;
                } else if (n == "Hyper Contrast") {
                    // At a setting of 1.0 the divisor would be 0, so it is raised to 1. At 0.3 it
                    // is 178: a channel of 200 with L = 0.5 gives 255 - 3025 / 178 = 239 and 40000
                    // / 178 = 224 in whole numbers, and their mean 231.5 is cut to 231.
                    int32_t d = static_cast<int32_t>((1 - c.s1) * 255);
                    if (d == 0) d = 1;
                    double H, S, L;
                    // L comes from the untouched pixel before the loop changes out, so all three
                    // channels are weighted alike.
                    ref::hsl(r, g, b, H, S, L);
                    for (int32_t& v : out) {
                        const int32_t in = v;
                        v = static_cast<int32_t>((255 - (255 - in) * (255 - in) / d) * (1 - L) +
                                                 (in * in / d) * L);
                    }
                } else {
                    double lab[3];
                    ref::rgb_to_lab(r, g, b, lab);
                    lab[0] += (c.s1 - 0.5) * 200, lab[1] += (c.s2 - 0.5) * 200, lab[2] += (c.s3 - 0.5) * 200;
                    ref::lab_to_rgb(lab, out);
                }
                // Only the colour channels are written; alpha keeps the value copied from src.
                for (int32_t k = 0; k < 3; ++k) want.put(x, y, k, out[k]);
            }
        expect_same(run.dst, want, std::string(c.name) + " " + std::to_string(c.s1));
    }
}

TEST(BuiltinFilters, ThresholdExtremes) {
    const Image src = ref::fixture(6, 4, 9);
    FilterRun white(src, {0.0});
    white.go("Basic Threshold");
    FilterRun black(src, {1.0});
    black.go("Basic Threshold");
    for (int32_t y = 0; y < src.h; ++y)
        for (int32_t x = 0; x < src.w; ++x) {
            EXPECT_EQ(white.dst.at(x, y)[0], 255);
            // The comparison is strict, so even at the top setting a pixel of average 255 is not
            // below the threshold and stays white.
            EXPECT_EQ(black.dst.at(x, y)[1], src.bright(x, y) < 255 ? 0 : 255);
            EXPECT_EQ(black.dst.at(x, y)[3], src.at(x, y)[3]);  // alpha unchanged
        }
}

TEST(BuiltinFilters, BasReliefMatchesReferenceAndKeepsBorder) {
    const Image src = ref::fixture(8, 6, 4);
    for (int32_t style : {0, 1, 2, 7}) {
        FilterRun run(src, {0.4});
        run.params.style1 = style;
        ASSERT_TRUE(run.go("Bas Relief"));
        // Style 0 compares with the left neighbour, 1 with the one above and 2 with the one
        // diagonally up and left. Style 7 stands for other values: the offset is 0, the pixel
        // meets itself, and only the trip through HSL and back can alter it.
        const int32_t ox = (style == 0 || style == 2) ? -1 : 0, oy = (style == 1 || style == 2) ? -1 : 0;
        Image want = src;
        // The outermost pixels are skipped for every style, although a given style reads at most
        // one row up and one column left.
        for (int32_t y = 1; y < src.h - 1; ++y)
            for (int32_t x = 1; x < src.w - 1; ++x) {
                double h, s, l, h2, s2, l2;
                ref::hsl(src.get(x, y, 0), src.get(x, y, 1), src.get(x, y, 2), h, s, l);
                ref::hsl(src.get(x + ox, y + oy, 0), src.get(x + ox, y + oy, 1), src.get(x + ox, y + oy, 2),
                         h2, s2, l2);
                // Lightness and saturation are pushed away from the neighbour's. With l = 0.5
                // against 0.3 the result is 0.5 + 0.4 * 0.5 = 0.7; with 0.3 against 0.5 it is
                // 0.18. A raised value stays above the neighbour's, so the second test cannot undo
                // the first.
                if (l > l2) l = l + 0.4 * (1 - l);
                if (l < l2) l = l - 0.4 * l;
                if (s > s2) s = s + 0.4 * (1 - s);
                if (s < s2) s = s - 0.4 * s;
                l = std::clamp(l, 0.0, 1.0), s = std::clamp(s, 0.0, 1.0), h = std::clamp(h, 0.0, 359.0);
                int32_t out[3];
                ref::hsl_to_rgb(h, s, l, out);
                for (int32_t k = 0; k < 3; ++k) want.put(x, y, k, out[k]);
            }
        expect_same(run.dst, want, "Bas Relief style " + std::to_string(style));
    }
}

// Vignette with a rectangle over the whole canvas and no blur: the plane is
// one value, so every pixel follows step 7 with the same m.
TEST(BuiltinFilters, VignetteWeighsPixelsByThePlane) {
    const Image src = ref::fixture(9, 7, 5);
    // The name counts from 1: this value goes into flag[2]. 2 is expected to act like 0, as only 1
    // selects the inverted weight.
    for (int32_t flag3 : {0, 1, 2}) {
        FilterRun run(src, {0.2, 0.6, 0.9, 0.0, 1.0, 0.3});
        run.params.flag[0] = 1, run.params.flag[1] = 1, run.params.flag[2] = static_cast<uint8_t>(flag3);
        run.params.flag[3] = 1;
        ASSERT_TRUE(run.go("Vignette"));
        // For flag3 = 1 the plane is 76 and m = 1 - 76 / 255, about 0.70. A first channel of 100
        // then mixes with the tint 0.2 to about 85.4, and alpha becomes about 179. Otherwise m is
        // 1 and the colours stay, with full alpha.
        const int32_t v = flag3 == 1 ? static_cast<int32_t>(0.3 * 255) : 255;
        Image want = src;
        for (int32_t y = 0; y < src.h; ++y)
            for (int32_t x = 0; x < src.w; ++x) {
                // m is a float while the channels are doubles. A change of type here can move a
                // result across a whole number and so shift a stored byte by one.
                float m = static_cast<float>(v) * (1.0f / 255.0f);
                if (flag3 == 1) m = 1 - m;
                double c[4];
                for (int32_t k = 0; k < 4; ++k) c[k] = src.get(x, y, k) * (1.0 / 255);
                c[3] = m;
                const double tint[3] = {0.2, 0.6, 0.9};
                for (int32_t k = 0; k < 3; ++k) c[k] = m * c[k] + (1 - m) * tint[k];
                for (int32_t k = 0; k < 4; ++k) want.put(x, y, k, std::clamp(c[k], 0.0, 1.0) * 255);
            }
        expect_same(run.dst, want, "Vignette flag3 " + std::to_string(flag3));
    }
    // An ellipse of 255 over a plane of 0 (sigma6 = 1): opaque centre, clear corners.
    FilterRun oval(src, {0.0, 0.0, 0.0, 0.0, 0.3, 1.0});
    oval.params.flag[1] = 1;
    ASSERT_TRUE(oval.go("Vignette"));
    EXPECT_EQ(oval.dst.at(4, 3)[3], 255);
    EXPECT_EQ(oval.dst.at(0, 0)[3], 0);
    // Scaling by 1.0 / 255 and back can land just below the original whole number, which
    // truncation turns into one less. The expected value repeats that arithmetic to know which of
    // the two to ask for.
    EXPECT_EQ(oval.dst.at(4, 3)[0],
              src.at(4, 3)[0] * (1.0 / 255) * 255 >= src.at(4, 3)[0] ? src.at(4, 3)[0] : src.at(4, 3)[0] - 1);
}

TEST(BuiltinFilters, VignetteWithoutItsPlanesWritesNothing) {
    const Image src = ref::fixture(6, 5, 12);
    for (int64_t after : {0, 1}) {  // the first or the second plane is refused
        FilterRun run(src, {0.5, 0.5, 0.5, 0.2, 0.5, 0.5});
        run.params.flag[0] = run.params.flag[1] = 1;
        inject_allocation_failure(after);
        // go only reports that the name was found, so it is true even when the filter gives up.
        // The evidence is the destination, which must still equal the source.
        ASSERT_TRUE(run.go("Vignette"));
        allocation_failures_off();
        expect_same(run.dst, src, "Vignette without memory");
    }
}

// The eight in-place sweeps, written out literally.
Image reference_sweeps(const Image& src, bool anti_alias, const double s[4]) {
    Image im = src;
    const int32_t dirs[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (int32_t vertical = 0; vertical < 2; ++vertical)
        for (const auto& d : dirs) {
            const int32_t dx = d[0], dy = d[1];
            // Each loop stops one short of the far edge in its direction, so that x + dx and y +
            // dy stay inside. Both limits apply to horizontal and vertical passes alike, so a
            // horizontal pass leaves out the last row it would reach.
            for (int32_t y = dy > 0 ? 0 : im.h - 1; dy > 0 ? y <= im.h - 2 : y >= 1; y += dy)
                for (int32_t x = dx > 0 ? 0 : im.w - 1; dx > 0 ? x <= im.w - 2 : x >= 1; x += dx) {
                    const int32_t x1 = vertical ? x : x + dx, y1 = vertical ? y + dy : y;
                    const int32_t b0 = im.bright(x, y), b1 = im.bright(x1, y1);
                    // -1 means no blend. The strengths in s are never negative, so a strength of 0
                    // still counts as a blend.
                    double e = -1;
                    if (anti_alias) {
                        // With s[2] = 0.8 the pixel must be more than 51 brighter than its
                        // neighbour. The blend also needs the diagonal pixel to be at least as
                        // bright as this one; the branch below is the mirror case for a darker
                        // pixel.
                        if ((1 - s[2]) * 255 < b0 - b1) {
                            if (b0 - im.bright(x + dx, y + dy) <= 0) e = s[0];
                        } else if ((1 - s[3]) * 255 < b1 - b0) {
                            if (im.bright(x + dx, y + dy) - b0 <= 0) e = s[1];
                        }
                    } else {
                        if (b0 - b1 > 2)
                            e = s[0];
                        else if (b1 - b0 > 2)
                            e = s[1];
                    }
                    if (e < 0) continue;
                    int32_t out[4];
                    for (int32_t c = 0; c < 4; ++c)
                        out[c] = static_cast<int32_t>((1 - e) * im.get(x, y, c) + e * im.get(x1, y1, c));
                    // The result goes to the neighbour ahead, not to the current pixel: with e =
                    // 0.5, values of 100 here and 200 there leave 100 and 150. The sweep reaches
                    // that neighbour later in the same pass, so a change can travel along.
                    for (int32_t c = 0; c < 4; ++c) im.put(x1, y1, c, out[c]);
                }
        }
    return im;
}

TEST(NeighbourhoodFilters, SweepsMatchReference) {
    const Image src = ref::fixture(9, 6, 3);
    // The third row gives Anti Alias limits of 255, which no difference exceeds, while Value Blur
    // uses only the first two numbers and still blends.
    const double settings[][4] = {{0.5, 0.3, 0.8, 0.7}, {0.9, 0.1, 0.6, 0.95}, {0.25, 0.75, 0.0, 0.0}};
    for (const auto& s : settings) {
        FilterRun aa(src, {s[0], s[1], s[2], s[3]});
        ASSERT_TRUE(aa.go("Anti Alias"));
        expect_same(aa.dst, reference_sweeps(src, true, s), "Anti Alias");
        FilterRun vb(src, {s[0], s[1]});
        ASSERT_TRUE(vb.go("Value Blur"));
        expect_same(vb.dst, reference_sweeps(src, false, s), "Value Blur");
    }
    // sigma3 = sigma4 = 0 would need a step above 255: nothing changes.
    FilterRun still(src, {0.5, 0.5, 0.0, 0.0});
    still.go("Anti Alias");
    expect_same(still.dst, src, "Anti Alias without thresholds");
    // A gentle ramp (steps of at most 2 in brightness) is left as it is.
    Image ramp{10, 4, std::vector<uint8_t>(160)};
    // Brightness rises by 2 per column and 1 per row, and a blend needs more than 2. The diagonal
    // step is 3, but Value Blur does not look at diagonals. The largest value is 121, so nothing
    // wraps.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 10; ++x)
            for (int32_t c = 0; c < 4; ++c) ramp.at(x, y)[c] = static_cast<uint8_t>(100 + 2 * x + y);
    FilterRun smooth(ramp, {0.5, 0.5});
    smooth.go("Value Blur");
    expect_same(smooth.dst, ramp, "Value Blur on a ramp");
}

TEST(NeighbourhoodFilters, SelectiveBlursMatchReferenceAndKeepBorder) {
    const Image src = ref::fixture(8, 7, 6);
    for (double s1 : {0.2, 0.7, 0.95}) {
        FilterRun ab(src, {s1, 0.4, 0.8});
        ASSERT_TRUE(ab.go("Adaptive Blur"));
        Image want = src;
        const double t = (1 - s1) * 255;
        for (int32_t y = 1; y < src.h - 1; ++y)
            for (int32_t x = 1; x < src.w - 1; ++x) {
                const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
                // The neighbours are tried left, right, above, below, and the first one past the
                // limit decides: 1 when the centre is brighter, 2 when it is darker. Later
                // neighbours cannot change the choice, though all four take part in the blend.
                int32_t kind = 0;
                for (int32_t i = 0; i < 4 && !kind; ++i) {
                    const int32_t v = src.bright(x, y), n = src.bright(nx[i], ny[i]);
                    kind = v - n > t ? 1 : (n - v > t ? 2 : 0);
                }
                if (!kind) continue;
                const double e = kind == 1 ? 0.4 : 0.8;
                for (int32_t c = 0; c < 4; ++c) {
                    // The sum is cut to a whole number after every neighbour, not once at the end.
                    // With e = 0.4, a centre of 100 and four neighbours of 52, each step adds 60 +
                    // 20.8: 80, 160, 240, 320, and a quarter of that is 80.
                    const int32_t base = static_cast<int32_t>((1 - e) * src.get(x, y, c));
                    int32_t acc = 0;
                    for (int32_t i = 0; i < 4; ++i)
                        acc = static_cast<int32_t>(base + (e * src.get(nx[i], ny[i], c) + acc));
                    want.put(x, y, c, acc / 4);
                }
            }
        expect_same(ab.dst, want, "Adaptive Blur " + std::to_string(s1));

        FilterRun db(src, {s1 * 0.3});
        ASSERT_TRUE(db.go("Detail Blur"));
        want = src;
        for (int32_t y = 1; y < src.h - 1; ++y)
            for (int32_t x = 1; x < src.w - 1; ++x) {
                // The mean covers all nine pixels, the centre included. A centre of 200 among
                // eight of 100 sums to 1000, so the mean is 111 and the difference 89. That is
                // above even the largest limit used here, 72.7, and the pixel is replaced by the
                // mean.
                int32_t sum = 0, sc[4] = {};
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        sum += src.bright(x + dx, y + dy);
                        for (int32_t c = 0; c < 4; ++c) sc[c] += src.get(x + dx, y + dy, c);
                    }
                if (std::abs(src.bright(x, y) - sum / 9) > s1 * 0.3 * 255)
                    for (int32_t c = 0; c < 4; ++c)
                        want.put(x, y, c, static_cast<int32_t>(sc[c] * (1.0 / 9)));
            }
        expect_same(db.dst, want, "Detail Blur " + std::to_string(s1));
    }
}

TEST(NeighbourhoodFilters, LineArtCleanerThresholdsStoresThenRemovesSpecks) {
    // Mid-grey paper with dark lines and a lone dark speck at (5, 2).
    Image src{9, 6, std::vector<uint8_t>(9 * 6 * 4, 200)};
    // Column 1 is a dark line one pixel wide over the full height. After the threshold the paper
    // is 255, and both the line and the speck are 0.
    for (int32_t y = 0; y < 6; ++y) src.at(1, y)[0] = src.at(1, y)[1] = src.at(1, y)[2] = 20;
    src.at(5, 2)[0] = src.at(5, 2)[1] = src.at(5, 2)[2] = 30;
    for (double s2 : {0.0, 0.5, 1.0}) {
        FilterRun run(src, {0.5, s2});
        ASSERT_TRUE(run.go("Line Art Cleaner"));
        Image thresh = src;
        for (int32_t y = 0; y < src.h; ++y)
            for (int32_t x = 0; x < src.w; ++x)
                for (int32_t c = 0; c < 3; ++c) thresh.at(x, y)[c] = src.bright(x, y) < 0.5 * 255 ? 0 : 255;
        // The store has to happen exactly once, between the two stages: the stored copy is
        // thresholded but still has its specks.
        ASSERT_EQ(run.stores, 1);
        EXPECT_EQ(run.stored, thresh.px);
        EXPECT_EQ(run.src.px, thresh.px);  // the source now holds the thresholded copy
        Image want = thresh;
        for (int32_t y = 1; y < src.h - 1; ++y)
            for (int32_t x = 1; x < src.w - 1; ++x) {
                // Around the speck the mean is 8 * 255 / 9 = 226, so it turns white at s2 = 0 and
                // at 0.5, where 226 - 127.5 is still above 0. The thin line has a mean of 170 and
                // its inner rows turn white at both settings as well. Sums come from thresh, so
                // one removal does not affect the next.
                int32_t sum = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) sum += thresh.bright(x + dx, y + dy);
                const int32_t v = thresh.bright(x, y);
                if (v < 0.5 * 255 && sum / 9 - s2 * 255 > v)
                    for (int32_t c = 0; c < 3; ++c) want.put(x, y, c, 255);
            }
        expect_same(run.dst, want, "Line Art Cleaner " + std::to_string(s2));
        if (s2 == 1.0) {
            EXPECT_EQ(run.dst.px, thresh.px);  // no specks removed
        }
        if (s2 == 0.0) {
            EXPECT_EQ(run.dst.at(5, 2)[0], 255);
        }
    }
}

TEST(NeighbourhoodFilters, OnePixelCanvasesVisitNothing) {
    const char* names[] = {"Anti Alias", "Value Blur", "Adaptive Blur", "Detail Blur", "Bas Relief"};
    // With a side of 1 there is no inner pixel, and a sweep needs a step in both directions. A
    // canvas of 1 by 6 therefore stays unchanged even in the vertical passes, although its pixels
    // have neighbours above and below.
    for (auto [w, h] : {std::pair{1, 6}, std::pair{6, 1}, std::pair{1, 1}}) {
        const Image src = ref::fixture(w, h, 8);
        for (const char* name : names) {
            FilterRun run(src, {0.9, 0.9, 0.9, 0.9});
            ASSERT_TRUE(run.go(name));
            expect_same(run.dst, src, name);
        }
        FilterRun lac(src, {0.5, 0.0});
        lac.go("Line Art Cleaner");  // the threshold still covers every pixel
        // The pixel index is turned back into x = i % w and y = i / w. The speck stage has no
        // inner pixels here, so the result is the plain threshold at 127.5.
        for (int32_t i = 0; i < w * h; ++i)
            EXPECT_EQ(lac.dst.px[static_cast<size_t>(i * 4)], src.bright(i % w, i / w) < 127.5 ? 0 : 255);
    }
}

}  // namespace
}  // namespace vel
