// Numbered script effects that draw over the picture: refresh; numbered
// effect on S, swapped; on success store S. CW is the colour when st1 is not
// 0 and white otherwise; sm() maps the host's style onto the layer's.
#include "core/arith.h"
#include "filters/effects/effect_registry.h"

namespace vel {
namespace {

// sm(st2): 0 -> 12, 1..12 -> st2 - 1, any other value unchanged.
int32_t sm(int32_t st2) {
    // For 0..12 the mapping is one to one: 0 takes the last place, 12, and the rest move down by
    // one, so 1 gives 0 and 12 gives 11. 13 stays 13.
    if (st2 == 0) return 12;
    return (st2 >= 1 && st2 <= 12) ? st2 - 1 : st2;
}

// Mark counts per picture area: Q per thousand pixels, U per ten thousand.
int32_t per_area(const EffectRun& fx, int64_t per) {
    // Widened before multiplying, since a 50000 x 50000 canvas exceeds int32_t. A 1920 x 1080
    // canvas gives 207 per ten thousand and 2073 per thousand. A 64 x 64 canvas would give 0 per
    // ten thousand, so the result is raised to 1 and the count sliders keep working.
    const int64_t n = static_cast<int64_t>(fx.w) * fx.h / per;
    return n < 1 ? 1 : static_cast<int32_t>(n);
}

struct Cw {
    int32_t r, g, b;
};
// The host's r, g and b are ignored while style1 is 0. Otherwise only their low bytes count, which
// keeps each channel in 0..255.
Cw cw(const EffectRun& fx) {
    if (fx.a.style1 == 0) return {255, 255, 255};
    return {fx.a.r & 0xFF, fx.a.g & 0xFF, fx.a.b & 0xFF};
}

// The swap is on because S is in R, G, B, A order. When the numbered effect fails, nothing is
// stored and S must not be read until it has been refreshed.
void draw(EffectRun& fx, int32_t number, std::initializer_list<NumberedValue> values) {
    fx.refresh();
    if (fx.numbered(fx.S, fx.w, fx.h, number, values, true)) fx.store(fx.S);
}

// The first number of each pair is an index private to that effect, so lists cannot be copied
// between effects: the style sits at 14 here but at 12 for points. The count follows the canvas
// area: at 1920 x 1080, p1 = 5 gives 207 x 5 = 1035. p4 becomes an angle of 0..360, so p4 = 25
// gives 90.
void lines(EffectRun& fx) {
    const int32_t U = per_area(fx, 10000);
    const Cw c = cw(fx);
    draw(fx, 1,
         {{14, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(U * fx.p(1))},
          {5, trunc_i32(fx.p(2) * 10)},
          {18, trunc_i32(fx.p(3))},
          {6, trunc_i32(fx.p(4) * 0.01 * 360)},
          {7, trunc_i32(fx.p(5) * 0.25)},
          {17, trunc_i32(fx.p(6))},
          {15, fx.f(1)},
          {16, fx.f(2)},
          {8, c.r},
          {9, c.g},
          {10, c.b}});
}

// Counts per thousand pixels, not per ten thousand, so the same slider asks for about ten times as
// many marks as in lines.
void points(EffectRun& fx) {
    const int32_t Q = per_area(fx, 1000);
    const Cw c = cw(fx);
    draw(fx, 43,
         {{12, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(Q * fx.p(1))},
          {5, trunc_i32(fx.p(2) * 0.25)},
          {14, trunc_i32(fx.p(3))},
          {13, fx.f(1)},
          {6, c.r},
          {7, c.g},
          {8, c.b}});
}

// There is no angle here, so sliders 4 and 5 feed the indices 7 and 17 that lines fills from
// sliders 5 and 6.
void circles(EffectRun& fx) {
    const int32_t U = per_area(fx, 10000);
    const Cw c = cw(fx);
    draw(fx, 2,
         {{14, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(U * fx.p(1))},
          {5, trunc_i32(fx.p(2) * 10)},
          {18, trunc_i32(fx.p(3))},
          {7, trunc_i32(fx.p(4) * 0.25)},
          {17, trunc_i32(fx.p(5))},
          {15, fx.f(1)},
          {16, fx.f(2)},
          {8, c.r},
          {9, c.g},
          {10, c.b}});
}

// Sliders 2 and 3 are separate values of 0..1000 each, so index 6 holds the second of them and not
// the angle it holds in lines.
void rectangles(EffectRun& fx) {
    const int32_t U = per_area(fx, 10000);
    const Cw c = cw(fx);
    draw(fx, 3,
         {{14, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(U * fx.p(1))},
          {5, trunc_i32(fx.p(2) * 10)},
          {6, trunc_i32(fx.p(3) * 10)},
          {18, trunc_i32(fx.p(4))},
          {7, trunc_i32(fx.p(5) * 0.25)},
          {17, trunc_i32(fx.p(6))},
          {15, fx.f(1)},
          {16, fx.f(2)},
          {8, c.r},
          {9, c.g},
          {10, c.b}});
}

// p2 x 0.64 spans 0..64, so p2 = 50 gives 32. The colour starts at index 9 here, one later than in
// lines.
void splines(EffectRun& fx) {
    const int32_t U = per_area(fx, 10000);
    const Cw c = cw(fx);
    draw(fx, 4,
         {{15, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(U * fx.p(1))},
          {5, trunc_i32(fx.p(2) * 0.64)},
          {7, trunc_i32(fx.p(3) * 10)},
          {18, trunc_i32(fx.p(4))},
          {8, trunc_i32(fx.p(5) * 0.25)},
          {17, trunc_i32(fx.p(6))},
          {16, fx.f(1)},
          {9, c.r},
          {10, c.g},
          {11, c.b}});
}

// p2 and p3 both span 0..1000, while p4 is cut to 0..25.
void worms(EffectRun& fx) {
    const int32_t U = per_area(fx, 10000);
    const Cw c = cw(fx);
    draw(fx, 37,
         {{14, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(U * fx.p(1))},
          {5, trunc_i32(fx.p(2) * 10)},
          {6, trunc_i32(fx.p(3) * 10)},
          {7, trunc_i32(fx.p(4) * 0.25)},
          {16, trunc_i32(fx.p(5))},
          {15, fx.f(1)},
          {8, c.r},
          {9, c.g},
          {10, c.b}});
}

// The first slider is not scaled by the canvas area. Adding 4 gives it the range 4..104, so slider
// 0 still passes 4.
void fibers(EffectRun& fx) {
    const Cw c = cw(fx);
    draw(fx, 59,
         {{16, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(fx.p(1) + 4)},
          {5, trunc_i32(fx.p(2) * 10)},
          {6, trunc_i32(fx.p(3) * 0.25)},
          {12, trunc_i32(fx.p(4))},
          {7, trunc_i32(fx.p(5) * 0.25)},
          {11, trunc_i32(fx.p(6))},
          {8, c.r},
          {9, c.g},
          {10, c.b}});
}

// p4 x 0.1 leaves only 0..10, so one step takes 100 units of the raw slider. Slider 2 goes to
// index 19, outside the run of the other sliders.
void trees(EffectRun& fx) {
    const int32_t U = per_area(fx, 10000);
    const Cw c = cw(fx);
    draw(fx, 58,
         {{15, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(U * fx.p(1))},
          {19, trunc_i32(fx.p(2))},
          {5, trunc_i32(fx.p(3) * 10)},
          {6, trunc_i32(fx.p(4) * 0.1)},
          {8, trunc_i32(fx.p(5) * 0.25)},
          {17, trunc_i32(fx.p(6))},
          {16, fx.f(1)},
          {9, c.r},
          {10, c.g},
          {11, c.b}});
}

// Adding 1 keeps the first two values at 1 or more when the sliders are at 0; they span 1..101.
void generate_noise(EffectRun& fx) {
    const Cw c = cw(fx);
    draw(fx, 21,
         {{13, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(fx.p(1) + 1)},
          {5, trunc_i32(fx.p(2) + 1)},
          {6, trunc_i32(fx.p(3))},
          {14, fx.f(1)},
          {7, c.r},
          {8, c.g},
          {9, c.b}});
}

void blobs(EffectRun& fx) {
    const int32_t U = per_area(fx, 10000);
    const Cw c = cw(fx);
    draw(fx, 20,
         {{13, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(U * fx.p(1))},
          {5, trunc_i32(fx.p(2) * 10)},
          {14, fx.f(1)},
          {7, c.r},
          {8, c.g},
          {9, c.b}});
}

// p1 x 5 spans 0..500 and does not depend on the canvas size.
void plasma(EffectRun& fx) {
    const Cw c = cw(fx);
    draw(fx, 5,
         {{11, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(fx.p(1) * 5)},
          {12, fx.f(1)},
          {5, c.r},
          {6, c.g},
          {7, c.b}});
}

// No seed is passed: index 3, which takes the seed in the other coloured effects here, carries
// slider 1. p1 and p2 shrink to 0..33, p3 and p4 grow to 0..250.
void sine_plasma(EffectRun& fx) {
    const Cw c = cw(fx);
    draw(fx, 24,
         {{13, sm(fx.a.style2)},
          {3, trunc_i32(fx.p(1) * (1.0 / 3))},
          {4, trunc_i32(fx.p(2) * (1.0 / 3))},
          {5, trunc_i32(fx.p(3) * 2.5)},
          {6, trunc_i32(fx.p(4) * 2.5)},
          {7, c.r},
          {8, c.g},
          {9, c.b}});
}

// Uses no slider at all; style, seed, flag 1 and the colour are its whole input.
void fractal_plasma(EffectRun& fx) {
    const Cw c = cw(fx);
    draw(fx, 55, {{10, sm(fx.a.style2)}, {3, fx.a.seed}, {11, fx.f(1)}, {4, c.r}, {5, c.g}, {6, c.b}});
}

// As in generate_noise, the added 1 keeps both values from being 0 at the bottom of the sliders.
void generate_perlin_noise(EffectRun& fx) {
    const Cw c = cw(fx);
    draw(fx, 11,
         {{12, sm(fx.a.style2)},
          {3, fx.a.seed},
          {4, trunc_i32(fx.p(1) + 1)},
          {5, trunc_i32(fx.p(2) + 1)},
          {13, fx.f(1)},
          {6, c.r},
          {7, c.g},
          {8, c.b}});
}

// No colour or seed: the pattern's kind is st1 itself.
void pattern(EffectRun& fx) {
    // cw() must stay out of this one, because style1 is a value here and not the switch between
    // white and the host's colour.
    draw(fx, 42,
         {{10, sm(fx.a.style2)},
          {3, trunc_i32(fx.p(1))},
          {4, trunc_i32(fx.p(2))},
          {12, trunc_i32(fx.p(3))},
          {5, trunc_i32(fx.p(4) * 0.25)},
          {11, trunc_i32(fx.p(5))},
          {6, fx.a.style1},
          {13, fx.f(1)}});
}

const EffectRow kRows[] = {
    {"Lines", lines},
    {"Points", points},
    {"Circles", circles},
    {"Rectangles", rectangles},
    {"Splines", splines},
    {"Worms", worms},
    {"Fibers", fibers},
    {"Trees", trees},
    {"Generate Noise", generate_noise},
    {"Blobs", blobs},
    {"Plasma", plasma},
    {"Sine Plasma", sine_plasma},
    {"Fractal Plasma", fractal_plasma},
    {"Generate Perlin Noise", generate_perlin_noise},
    {"Pattern", pattern},
};

}  // namespace

// The span points into a table that lives as long as the program, so callers may keep it.
std::span<const EffectRow> generator_effects() {
    return kRows;
}

}  // namespace vel
