// Tiled patterns, backgrounds and textures from pattern scripts.
#include <cstring>
#include <utility>

#include "core/arith.h"
#include "core/engine.h"
#include "filters/effects/effect_registry.h"
#include "filters/effects_adjust.h"
#include "filters/pattern_render.h"
#include "layers/compositor.h"
#include "mask/mask_ops.h"
#include "platform/imaging/grey_effects.h"
#include "platform/imaging/kernels.h"

namespace vel {
namespace {

// A tile owned by the effect: tw x th RGBA32 pixels.
struct Tile {
    HeapBuffer<uint8_t> px;
    int32_t w = 0, h = 0;
};

// The tile resized bicubically to nw x nh; on failure (a size of 0, no
// memory) the tile stays as it was and false comes back.
bool resize_tile(Tile& t, int32_t nw, int32_t nh) {
    std::size_t bytes = 0;
    if (nw <= 0 || nh <= 0 || !area_count(nw, nh, 4, bytes)) return false;
    HeapBuffer<uint8_t> out;
    if (!out.allocate(bytes) ||
        !imaging::resize_bicubic(t.px.data(), t.w, t.h, t.w * 4, out.data(), nw, nh, nw * 4, 4))
        return false;
    t.px = std::move(out);
    t.w = nw;
    t.h = nh;
    return true;
}

// The variations "Patternizer" and "Pattern Explorer" run on their tile, each
// numbered effect in a session of its own, not swapped.
void vary_tile(EffectRun& fx, Tile& t) {
    uint8_t* px = t.px.data();
    const int32_t tw = t.w, th = t.h;
    if (fx.p(4) != 50) fx.numbered(px, tw, th, 51, {{3, trunc_i32(fx.p(4) * 7.2 - 360)}, {4, 100}}, false);
    if (fx.p(1) > 0 || fx.p(2) > 0)
        fx.numbered(px, tw, th, 16, {{3, trunc_i32(fx.p(1) * 10)}, {4, trunc_i32(fx.p(2))}, {6, 0}, {5, 1}},
                    false);
    if (fx.p(3) > 0) {
        const int32_t q = trunc_i32(fx.p(3) * 0.2);
        fx.numbered(px, tw, th, 13, {{3, q}, {4, q}, {5, 4}, {6, 4}, {7, 0}, {8, 0}, {9, 1}}, false);
    }
    if (fx.f(2) == 1) fx.numbered(px, tw, th, 6, {{3, 360}, {4, 3}, {5, 3}, {7, 1}}, false);
    // The tilt spans -tile .. +tile over the slider: the tile's size over 50
    // in real division, so tiles narrower than 50 pixels tilt as well.
    if (fx.p(5) != 50)
        fx.numbered(px, tw, th, 54,
                    {{3, trunc_i32(tw / 50.0 * fx.p(5) - tw)}, {4, trunc_i32(th / 50.0 * fx.p(5) - th)}},
                    false);
    // The kaleidoscope's centre is the tile pixel the seed picks: n counts
    // pixels row by row, so its column is n mod tw and its row n div tw.
    const int32_t seed = fx.a.seed < 0 ? 0 : (fx.a.seed > 32767 ? 32767 : fx.a.seed);
    const int64_t area = static_cast<int64_t>(tw) * th;
    int64_t n = static_cast<int64_t>(seed / 32767.0 * static_cast<double>(area));
    if (n >= area) n = area - 1;
    fx.numbered(px, tw, th, 49,
                {{3, static_cast<int32_t>(n % tw)},
                 {4, static_cast<int32_t>(n / tw)},
                 {5, fx.f(1) != 0 ? 2 : 1},
                 {6, 0}},
                false);
}

// tile T over S; opaque S; store S.
void lay_tile(EffectRun& fx, const Tile& t) {
    fx.tile(t.px.data(), t.w, t.h, fx.S);
    fx.opaque(fx.S);
    fx.store(fx.S);
}

// The script at `path` rendered and swapped to R, G, B, A; false when it does
// not load.
bool render_rgba(const char* path, Tile& t) {
    if (!render_pattern_script(path, t.px, t.w, t.h)) return false;
    imaging::swap_rb(t.px.data(), t.w, t.h, t.w * 4);
    return true;
}

// refresh; the picture as a tile, scaled to p6 % (at least 5 pixels) when
// below 100; the variations; tiled over S, opaque, stored.
void patternizer(EffectRun& fx) {
    fx.refresh();
    Tile t;
    t.px.allocate_or_throw(static_cast<std::size_t>(fx.stride) * static_cast<std::size_t>(fx.h));
    std::memcpy(t.px.data(), fx.S, static_cast<std::size_t>(fx.stride) * static_cast<std::size_t>(fx.h));
    t.w = fx.w;
    t.h = fx.h;
    if (fx.p(6) < 100) {
        const int32_t tw = trunc_i32(fx.p(6) * 0.01 * fx.w), th = trunc_i32(fx.p(6) * 0.01 * fx.h);
        resize_tile(t, tw < 5 ? 5 : tw, th < 5 ? 5 : th);
    }
    vary_tile(fx, t);
    lay_tile(fx, t);
}

// A new path renders into the cache (a failing render keeps the old cache
// and path); the cached picture, varied and scaled, is tiled over S.
void pattern_explorer(EffectRun& fx) {
    auto& cache = fx.e.ipl.explorer;
    const char* path = fx.a.path ? fx.a.path : "";
    const char* known = cache.path ? cache.path.data() : "";
    if (std::strcmp(path, known) != 0) {
        Tile fresh;
        if (render_rgba(path, fresh)) {
            HeapBuffer<char> copy;
            copy.allocate_or_throw(std::strlen(path) + 1);
            std::memcpy(copy.data(), path, std::strlen(path) + 1);
            cache.path = std::move(copy);
            cache.pixels = std::move(fresh.px);
            cache.width = fresh.w;
            cache.height = fresh.h;
        }
    }
    if (!cache.pixels || cache.width <= 0 || cache.height <= 0) return;
    Tile t;
    const std::size_t bytes =
        static_cast<std::size_t>(cache.width) * static_cast<std::size_t>(cache.height) * 4;
    t.px.allocate_or_throw(bytes);
    std::memcpy(t.px.data(), cache.pixels.data(), bytes);
    t.w = cache.width;
    t.h = cache.height;
    vary_tile(fx, t);
    if (fx.p(6) < 100) {
        const int32_t tw = trunc_i32(cache.width * (fx.p(6) * 0.01)),
                      th = trunc_i32(cache.height * (fx.p(6) * 0.01));
        resize_tile(t, tw < 5 ? 5 : tw, th < 5 ? 5 : th);
    }
    lay_tile(fx, t);
}

// The script scaled to p1 % of its size and tiled over S, opaque, stored.
// A scale that truncates to 0 pixels lays nothing.
void backgrounds(EffectRun& fx) {
    Tile t;
    if (!render_rgba(fx.a.path, t)) return;
    const double k = fx.p(1) * 0.01;
    if (!resize_tile(t, trunc_i32(t.w * k), trunc_i32(t.h * k))) return;
    lay_tile(fx, t);
}

// A canvas-sized texture with the script tiled over it, or null when the
// script does not load (the texturize effects then skip).
uint8_t* tiled_texture(EffectRun& fx, bool swapped) {
    Tile t;
    if (!render_pattern_script(fx.a.path, t.px, t.w, t.h)) return nullptr;
    if (swapped) imaging::swap_rb(t.px.data(), t.w, t.h, t.w * 4);
    uint8_t* x = fx.scratch(static_cast<std::size_t>(fx.stride) * static_cast<std::size_t>(fx.h));
    fx.tile(t.px.data(), t.w, t.h, x);
    return x;
}

// refresh; the pattern's relief (its luma) lights the layer's colours like
// "Emboss"; store D24. Skipped when the script does not load.
void texturize_emboss(EffectRun& fx) {
    fx.refresh();
    uint8_t* x = tiled_texture(fx, true);
    if (!x) return;
    fx.opaque(x);
    const uint8_t* g = fx.grey8(x, 4);
    if (!g) return;
    const float az = static_cast<float>(fx.p(1) * 3.6 * (1 / 360.0) * 6.28);
    const float el = static_cast<float>(fx.p(2) * 3.6 * (1 / 360.0) * 3.14);
    if (imaging::emboss_rgb(g, fx.w, fx.h, fx.w, az, el, trunc_i32(fx.p(3) * 0.5), fx.S24(), fx.w * 3,
                            fx.D24(), fx.w * 3))
        fx.store24(fx.D24());
}

// refresh; the pattern tiled (not swapped), lit by "Bump", made opaque,
// masked, and laid over the whole layer with Texturize (f1 = 0) or
// Texturize2, the layer's alpha kept. Skipped when the script does not load.
void texturize_bump(EffectRun& fx) {
    fx.refresh();
    uint8_t* x = tiled_texture(fx, false);
    if (!x) return;
    fx.numbered(x, fx.w, fx.h, 27,
                {{3, trunc_i32(fx.p(1) * 2.55 + 1)},
                 {4, trunc_i32(fx.p(2) * 0.5 + 1)},
                 {5, trunc_i32(fx.p(3) * 0.5 - 25)}},
                false);
    fx.opaque(x);
    if (fx.e.mask.enabled) apply_mask_to_alpha(fx.e, x, fx.e.doc.pixel_count());
    LayerSlot* layer = fx.e.layers.current;
    if (!layer || !layer->pixels || layer->width != fx.w || layer->height != fx.h) return;
    MergeRGBA32IntoLayer(fx.e, x, layer->pixels.data(), fx.f(1) == 0 ? kTexturize : kTexturize2, 0,
                         trunc_i32(fx.p(4) * 2.55), 1);
}

// refresh; premultiply S; the displacement bump of the pattern by p1.
void displacement(EffectRun& fx) {
    fx.refresh();
    fx.premultiply(fx.S);
    displacement_bump(fx.e, fx.a.path, fx.p(1), fx.a.color);
}

const EffectRow kRows[] = {
    {"Patternizer", patternizer},
    {"Pattern Explorer", pattern_explorer},
    {"Backgrounds Material", backgrounds},
    {"Backgrounds Nature", backgrounds},
    {"Backgrounds Surface", backgrounds},
    {"Backgrounds Other", backgrounds},
    {"Backgrounds Utility", backgrounds},
    {"Texturize Emboss Material", texturize_emboss},
    {"Texturize Emboss Nature", texturize_emboss},
    {"Texturize Emboss Surface", texturize_emboss},
    {"Texturize Emboss Other", texturize_emboss},
    {"Texturize Emboss Utility", texturize_emboss},
    {"Texturize Bump Material", texturize_bump},
    {"Texturize Bump Nature", texturize_bump},
    {"Texturize Bump Surface", texturize_bump},
    {"Texturize Bump Other", texturize_bump},
    {"Texturize Bump Utility", texturize_bump},
    {"Displacement Bump Material", displacement},
    {"Displacement Bump Nature", displacement},
    {"Displacement Bump Surface", displacement},
    {"Displacement Bump Other", displacement},
    {"Displacement Bump Utility", displacement},
};

}  // namespace

std::span<const EffectRow> tiled_pattern_effects() {
    return kRows;
}

}  // namespace vel
