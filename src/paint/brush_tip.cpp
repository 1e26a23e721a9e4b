/*
 * Builds the S x S buffer of 16-bit coverage that the dab code samples. set_brush_shape clears it,
 * then build_from_source fetches a picture into the cached tip_source, turns it, and has
 * build_image_tip scale it and convert its greys. If no picture tip comes out, draw_disc_tip draws
 * a disc. The cache serves later calls with the same name and rotation, so a change of size alone
 * only rescales. Brush size and tip gain must be set before the call, as they are baked into the
 * tip.
 */
#include "paint/brush_tip.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/arith.h"
#include "core/engine.h"
#include "core/errors.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/kernels.h"
#include "platform/script_fx/script_effects.h"

namespace vel {
namespace {

// Ends the script-effect session begun by a successful initialise, also when
// a failure unwinds through the caller.
struct ScriptSession {
    bool active = script_fx::initialize();
    ~ScriptSession() {
        if (active) script_fx::finish();
    }
};

uint16_t tip_value(double v) {
    // Written as a negation so that NaN also gives 0; converting it to an integer would be
    // undefined.
    if (!(v > 0)) return 0;
    return v >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(v);
}

bool name_is_shape(const char* name) {
    // A one-character name counts as no shape and leads to the disc. The order of the tests keeps
    // name[1] from being read past the terminator.
    return name && name[0] != '\0' && name[1] != '\0';
}

void store_source_name(BrushSettings& b, const char* name) {
    std::size_t n = std::strlen(name);
    // A name cut to 1023 bytes no longer equals the full one, so such a source is loaded anew on
    // each call.
    if (n >= kSourceNameCapacity) n = kSourceNameCapacity - 1;
    std::memcpy(b.source_name, name, n);
    b.source_name[n] = '\0';
}

void rotate_source(imaging::Raster& src, int32_t rotation) {
    ScriptSession fx;
    // The picture then stays unturned, yet the caller records the rotation and the cache counts as
    // valid.
    if (!fx.active || !script_fx::add_effect(script_fx::kRotateEffect, 1)) return;
    script_fx::set_effect_value(0, 3, rotation);
    script_fx::set_effect_value(0, 4, 100);
    script_fx::execute_on_image(src.pixels, src.width, src.height);
}

bool load_image_source(imaging::Raster& src, const char* name) {
    imaging::Raster image;
    if (!imaging::read_image_rgba(name, image) || !image) return false;
    src = std::move(image);
    return true;
}

// Scales the cached source to the brush size and stores its grey levels as
// coverage; true when the tip was built.
bool build_image_tip(Engine& e, int32_t b) {
    PaintState& p = e.paint;
    imaging::Raster& src = p.tip_source;
    const int32_t s = e.doc.S;
    bool built = false;
    // Tip rows are S long, so a larger size goes to the disc, which clamps it.
    if (src && b > 0 && b <= s) {
        imaging::Raster rgba, grey;
        if (rgba.allocate(b, b, 4) && grey.allocate(b, b, 1)) {
            const bool scaled = b < src.width
                                    ? imaging::decimate(src.pixels, src.width, src.height, src.stride,
                                                        rgba.pixels, b, b, b * 4, 4)
                                    : imaging::resize_bilinear(src.pixels, src.width, src.height, src.stride,
                                                               rgba.pixels, b, b, b * 4, 4);
            if (scaled && imaging::to_grayscale8(rgba.pixels, b, b, b * 4, 4, grey.pixels, b)) {
                uint16_t* tip = p.brush_tip.data();
                // The grey raster has b values per row, the tip S. Grey 255 at gain 1 gives 65280;
                // tip_value caps what a higher gain yields.
                for (int32_t r = 0; r < b; ++r)
                    for (int32_t c = 0; c < b; ++c)
                        tip[static_cast<std::size_t>(r) * s + c] = tip_value(
                            (grey.pixels[static_cast<std::size_t>(r) * b + c] * 256) * p.brush.tip_gain);
                built = true;
            }
        }
    }
    // A shape that loaded restarts the grit count even when scaling failed;
    // the disc drawn in place of a shape that never loaded leaves it alone.
    if (src) p.brush.drawing_length = p.brush.grit_length;
    return built;
}

// Steps that may fail quietly: cache, loading, rotation, scaling.
bool build_from_source(Engine& e, const char* name, int32_t rotation, bool try_script) {
    PaintState& p = e.paint;
    BrushSettings& b = p.brush;
    imaging::Raster& src = p.tip_source;
    // Neither size nor try_script is part of the key, so a picture loaded through one export also
    // serves the other.
    const bool cached = src && std::strcmp(b.source_name, name) == 0 && b.source_rotation == rotation;
    if (!cached) {
        src.release();
        bool loaded_script = false;
        if (try_script) {
            // True with src empty means a script whose picture failed; the name is then not tried
            // as an image.
            loaded_script = render_script_rgba(name, src);
            if (loaded_script && src) store_source_name(b, name);
        }
        bool loaded_file = false;
        if (!loaded_script) {
            loaded_file = load_image_source(src, name);
            if (loaded_file) store_source_name(b, name);
        }
        // Turned once, right after loading: the cached picture is already rotated, and a cache hit
        // must not turn it again.
        if (try_script ? static_cast<bool>(src) : loaded_file) rotate_source(src, rotation);
        if (try_script || loaded_file) b.source_rotation = rotation;
    }
    return build_image_tip(e, b.brush_size);
}

void draw_disc_tip(Engine& e) {
    const BrushSettings& br = e.paint.brush;
    const int32_t s = e.doc.S;
    int32_t b = br.brush_size;
    if (b > s) b = s;  // the tip buffer is S x S
    const double radius = b * 0.5;
    const int32_t h = b / 2;
    const double soft = radius * br.softness / 255;
    const double inner = radius - soft;
    uint16_t* tip = e.paint.brush_tip.data();
    for (int32_t x = 0; x < b; ++x) {
        for (int32_t y = 0; y < b; ++y) {
            const int32_t dx = x - h, dy = y - h;
            // Cutting the distance to a whole number fills out small discs: at size 5 the corner
            // distance 2.83 becomes 2, inside the radius 2.5.
            const int32_t d = std::abs(trunc_i32(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
            // Pixels beyond the radius keep the 0 from the clearing, so inversion acts only inside
            // the disc.
            if (d > radius) continue;
            double v = 65535;
            if (br.softness > 0 && d > inner) {
                // Size 20 with softness 51 has soft 2 and inner 8, so distance 9 gives half of
                // 65535.
                v = (soft - (d - inner)) / soft * 65535;
                v = v < 0 ? 0 : (v > 65535 ? 65535 : v);
            }
            if (br.invert) v = std::abs(trunc_i32(v - 65535));
            tip[static_cast<std::size_t>(y) * s + x] = tip_value(v * br.tip_gain);
        }
    }
}

}  // namespace

bool render_script_rgba(const char* path, imaging::Raster& out) {
    out.release();
    ScriptSession fx;
    if (!fx.active || !script_fx::load_script_from_file(path)) return false;
    script_fx::init_buffers();
    script_fx::PatternHeader header;
    if (!script_fx::read_script_header_from_file(path, header)) return true;
    if (!out.allocate(header.width(), header.height(), 4)) return true;
    if (!script_fx::execute_script(out.pixels)) {
        out.release();
        return true;
    }
    imaging::swap_rb(out.pixels, out.width, out.height, out.stride);
    return true;
}

void set_brush_shape(Engine& e, const char* name, int32_t rotation, bool try_script) {
    PaintState& p = e.paint;
    if (!p.brush_tip) return;  // no document
    // Both builders write only the brush-sized part, so without this the rim of a larger earlier
    // tip would remain.
    std::memset(p.brush_tip.data(), 0, p.brush_tip.bytes());
    if (name_is_shape(name)) {
        bool built = false;
        quietly([&] { built = build_from_source(e, name, rotation, try_script); });
        if (built) return;
    }
    draw_disc_tip(e);
}

}  // namespace vel
