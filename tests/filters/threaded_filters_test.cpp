// The per-pixel filters split their rows across the threads the host allows:
// every thread count gives the bytes of one thread, for each filter and the
// settings that take its different branches.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filter_reference.h"
#include "filters/builtin_filters.h"
#include "filters/color_adjust.h"

namespace vel {
namespace {

constexpr int32_t kW = 97, kH = 150;  // enough rows for seven bands

struct Case {
    const char* name;
    FilterFn filter;
    double s[6];
    uint8_t flag[4];
    int32_t style1;
    uint8_t from_destination;
};

std::vector<uint8_t> run(const Case& c, const ref::Image& src, int32_t threads) {
    ref::Image in = src, out = src;
    FilterContext ctx;
    ctx.src = in.px.data();
    ctx.dst = out.px.data();
    for (int i = 0; i < 6; ++i) ctx.params.sigma[i] = c.s[i];
    for (int i = 0; i < 4; ++i) ctx.params.flag[i] = c.flag[i];
    ctx.params.style1 = c.style1;
    ctx.params.width = kW;
    ctx.params.height = kH;
    ctx.params.from_destination = c.from_destination;
    ctx.threads = threads;
    c.filter(ctx);
    return out.px;
}

TEST(ThreadedFilters, EveryThreadCountGivesTheBytesOfOne) {
    const ref::Image src = ref::fixture(kW, kH, 17);
    const Case cases[] = {
        {"Grayscale", filter_grayscale, {}, {}, 0, 0},
        {"Invert", filter_invert, {}, {}, 0, 1},
        {"Basic Threshold", filter_basic_threshold, {0.45}, {}, 0, 0},
        {"Hyper Contrast", filter_hyper_contrast, {0.3}, {}, 0, 0},
        {"Adjust Lab", filter_adjust_lab, {0.6, 0.35, 0.55}, {}, 0, 0},
        {"Bas Relief from the source", filter_bas_relief, {0.4}, {}, 2, 0},
        // Reading the buffer it writes, each row sees the row above as
        // already filtered: that order is kept.
        {"Bas Relief in place", filter_bas_relief, {0.4}, {}, 1, 1},
        {"Vignette tinted", filter_vignette, {0.2, 0.5, 0.9, 0.3, 0.4, 0.2}, {1, 1, 0, 0}, 0, 0},
        {"Vignette inverted, rectangle", filter_vignette, {0, 0, 0, 0.1, 0.3, 0.7}, {0, 1, 1, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto one = run(c, src, 1);
        for (int32_t threads : {2, 3, 7})
            EXPECT_TRUE(run(c, src, threads) == one) << c.name << ", " << threads;
    }
}

TEST(ThreadedFilters, HueAdjustmentsGiveTheBytesOfOneThread) {
    using Adjust = void (*)(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    const ref::Image src = ref::fixture(kW, kH, 29);
    for (Adjust adjust : {static_cast<Adjust>(hsl_adjust), static_cast<Adjust>(hsv_adjust)}) {
        ref::Image one = src;
        adjust(one.px.data(), kW, kH, 40, -30, 20, 1);
        for (int32_t threads : {2, 3, 7}) {
            ref::Image many = src;
            adjust(many.px.data(), kW, kH, 40, -30, 20, threads);
            EXPECT_TRUE(many.px == one.px) << threads;
        }
    }
}

}  // namespace
}  // namespace vel
