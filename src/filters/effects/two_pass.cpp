// Two-pass distortions that carry the alpha channel through the red channel:
// the effect runs once on the alpha (copied into red), and that pass's red
// becomes the alpha of a second run on the colours.
#include "core/arith.h"
#include "filters/effects/effect_registry.h"
#include "platform/imaging/kernels.h"

namespace vel {
namespace {

// 1. refresh (premultiplied rows premultiply S); 2. the alpha of S into a
// plane and into S's red channel; 3. the effect, not swapped; on success S's
// red back into the plane; 4. refresh again and the same effect; 5. on
// success the plane into S's alpha, unpremultiply, store S.
void two_pass(EffectRun& fx, bool premultiplied, int32_t number,
              std::initializer_list<NumberedValue> values) {
    // Taken afresh here and again before the second pass, because the first pass overwrites S with
    // the alpha and its distortion.
    fx.refresh();
    if (premultiplied) fx.premultiply(fx.S);
    // One byte per pixel; both sides are widened before multiplying, so the product is not formed
    // in 32 bits.
    uint8_t* a = fx.scratch(static_cast<std::size_t>(fx.w) * static_cast<std::size_t>(fx.h));
    // Each table has one slot in use, 3 for alpha or 0 for red, and all of them point at the same
    // plane, which is how a channel changes place between a split and a combine.
    uint8_t* const alpha_only[4] = {nullptr, nullptr, nullptr, a};
    uint8_t* const red_only[4] = {a, nullptr, nullptr, nullptr};
    const uint8_t* const red_in[4] = {a, nullptr, nullptr, nullptr};
    const uint8_t* const alpha_in[4] = {nullptr, nullptr, nullptr, a};
    imaging::split_channels(fx.S, fx.w, fx.h, fx.stride, 4, alpha_only);
    imaging::combine_channels(red_in, fx.w, fx.h, fx.S, fx.stride, 4);
    // When this pass fails, the plane still holds the undistorted alpha, and the colour pass runs
    // all the same.
    if (fx.numbered(fx.S, fx.w, fx.h, number, values, false))
        imaging::split_channels(fx.S, fx.w, fx.h, fx.stride, 4, red_only);
    fx.refresh();
    if (premultiplied) fx.premultiply(fx.S);
    // The same number and values as in the first pass, so the colours move exactly as the alpha
    // did.
    if (fx.numbered(fx.S, fx.w, fx.h, number, values, false)) {
        // The distorted alpha has to be in S before unpremultiplying, since the colours are scaled
        // back by it.
        imaging::combine_channels(alpha_in, fx.w, fx.h, fx.S, fx.stride, 4);
        if (premultiplied) fx.unpremultiply(fx.S);
        fx.store(fx.S);
    }
}

// The limit applies before truncation, so 0.4 becomes 1 and not 0.
float at_least_1(float p) {
    return p < 1 ? 1.0f : p;
}

void twirl(EffectRun& fx) {
    // 0 gives -360, 50 gives 0 and 100 gives 360.
    two_pass(fx, true, 6,
             {{3, trunc_i32(fx.p(1) * 7.2 - 360)},
              {4, trunc_i32(at_least_1(fx.p(2)))},
              {5, trunc_i32(at_least_1(fx.p(3)))},
              {7, fx.f(1)}});
}

void sine_distortion(EffectRun& fx) {
    // Values 3, 4, 7 and 8 are percentages of the canvas: at width 800, 25 becomes 200 for value
    // 3. Values 7 and 8 take 1 off, so 100 gives 799, the last column, and 0 gives -1.
    two_pass(fx, true, 13,
             {{3, trunc_i32(fx.w * 0.01 * fx.p(1))},
              {4, trunc_i32(fx.h * 0.01 * fx.p(2))},
              {5, trunc_i32(fx.p(3) * (1.0 / 3))},
              {6, trunc_i32(fx.p(4) * (1.0 / 3))},
              {7, trunc_i32(fx.w * 0.01 * fx.p(5) - 1)},
              {8, trunc_i32(fx.h * 0.01 * fx.p(6) - 1)},
              {9, fx.f(1)}});
}

void kaleidoscope(EffectRun& fx) {
    two_pass(fx, true, 49,
             {{3, trunc_i32(fx.w * 0.01 * fx.p(1))},
              {4, trunc_i32(fx.h * 0.01 * fx.p(2))},
              {5, trunc_i32(fx.p(3) * (1.0 / 3))},
              {6, fx.a.style1}});
}

void scratch(EffectRun& fx) {
    // Both passes get the same seed, which the alpha needs to follow the same pattern as the
    // colours.
    two_pass(fx, false, 56,
             {{3, fx.a.seed},
              {4, trunc_i32(fx.p(1))},
              {5, trunc_i32(fx.p(2) * 4)},
              {6, trunc_i32(fx.p(3) * 3.6)},
              {7, fx.f(1)},
              {9, fx.f(2)}});
}

void waves(EffectRun& fx) {
    // Each value carries its number, so listing 6 before 5 is harmless.
    two_pass(fx, true, 16,
             {{3, trunc_i32(fx.p(1) * 10)},
              {4, trunc_i32(fx.p(2) * 5)},
              {6, trunc_i32(fx.p(3) * 3.6)},
              {5, fx.f(1)}});
}

void divider(EffectRun& fx) {
    two_pass(fx, false, 17, {{3, trunc_i32(fx.p(1))}, {4, trunc_i32(fx.p(2))}});
}

void carpet(EffectRun& fx) {
    two_pass(fx, false, 18, {{3, trunc_i32(fx.p(1) * 5)}, {4, trunc_i32(fx.p(2) * 5)}});
}

void glass(EffectRun& fx) {
    two_pass(fx, false, 39, {{3, fx.a.seed}, {4, trunc_i32(fx.p(1) * 10)}, {5, trunc_i32(fx.p(2) * 0.25)}});
}

void voxel(EffectRun& fx) {
    // The added 4 keeps the value at 4 when the slider is at 0.
    two_pass(fx, false, 22, {{3, trunc_i32(fx.p(1) + 4)}});
}

void zoom(EffectRun& fx) {
    // The added 1 keeps value 3 above zero when the slider is at 0. Values 4 and 5 run from -1000
    // at 0 through 0 at 50 to 1000 at 100.
    two_pass(fx, true, 50,
             {{3, trunc_i32(fx.p(1) * 10 + 1)},
              {4, trunc_i32(fx.p(2) * 20 - 1000)},
              {5, trunc_i32(fx.p(3) * 20 - 1000)},
              {7, fx.f(1)}});
}

void rotate(EffectRun& fx) {
    two_pass(fx, true, 51, {{3, trunc_i32(fx.p(1) * 7.2 - 360)}, {4, trunc_i32(fx.p(2) * 10)}});
}

void tilt(EffectRun& fx) {
    two_pass(fx, true, 54, {{3, trunc_i32(fx.p(1) * 20 - 1000)}, {4, trunc_i32(fx.p(2) * 20 - 1000)}});
}

void seamless(EffectRun& fx) {
    two_pass(fx, false, 52, {{3, trunc_i32(fx.p(1) * 3)}});
}

const EffectRow kRows[] = {
    {"Twirl", twirl},
    {"Sine Distortion", sine_distortion},
    {"Kaleidoscope", kaleidoscope},
    {"Scratch", scratch},
    {"Waves", waves},
    {"Divider", divider},
    {"Carpet", carpet},
    {"Glass", glass},
    {"Voxel", voxel},
    {"Zoom", zoom},
    {"Rotate", rotate},
    {"Tilt", tilt},
    {"Seamless", seamless},
};

}  // namespace

// The span refers to the static table above, so it stays valid for the whole run.
std::span<const EffectRow> two_pass_effects() {
    return kRows;
}

}  // namespace vel
