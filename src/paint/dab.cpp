#include "paint/dab.h"

#include <algorithm>

#include "core/arith.h"
#include "core/engine.h"
#include "layers/pixel_exchange.h"
#include "paint/dab_pixel.h"
#include "paint/dab_rows.h"
#include "paint/mix_modes.h"

namespace vel {
namespace {

inline uint32_t clamp16(int64_t v) {
    return v < 0 ? 0u : (v > 65535 ? 65535u : static_cast<uint32_t>(v));
}

// Where the per-pixel variation tables are read in this dab; a row re-draws
// its start when the table could run out within the row.
struct VaryCursor {
    const uint8_t* data = nullptr;
    int64_t length = 0;
    int64_t pos = -1;  // not yet set in this dab

    VaryCursor() = default;
    VaryCursor(const RandByteArray& t, int32_t setting) {
        if (setting > 0 && t.data) {
            data = t.data.data();
            length = t.length;
        }
    }
    bool on() const { return data != nullptr; }
    void start_row(Rng& rng, int32_t s, int32_t n) {
        if (!on() || (pos >= 0 && length - pos > n + 1)) return;
        pos = s > 0 ? rng.next() % s : 0;
        // A table made for a smaller brush buffer than the current one is
        // read from a start that still leaves a whole row.
        if (length - pos <= n + 1) pos = length > n + 1 ? pos % (length - n - 1) : 0;
    }
    uint8_t next() {
        const uint8_t v = data[pos];
        if (++pos == length) pos = 0;
        return v;
    }
};

inline void color_vary(uint32_t* ch, int32_t count, int32_t v, uint8_t b) {
    const int64_t delta = (int64_t{v & ~1} - 2 * int64_t{b % v}) * 128;
    for (int32_t i = 0; i < count; ++i) ch[i] = clamp16(ch[i] + delta);
}

inline void lum_vary(uint32_t* ch, int32_t count, int32_t l, uint8_t b) {
    const double f = (128 - (l >> 1) + (b % l)) * 0.00390625;
    if (f > 0.5) {
        const double k = (f - 0.5) * 2;
        for (int32_t i = 0; i < count; ++i) ch[i] = clamp16(trunc_i32(ch[i] + (65535 - ch[i]) * k));
    } else {
        const double k = (0.5 - f) * 2;
        for (int32_t i = 0; i < count; ++i) ch[i] = clamp16(trunc_i32(ch[i] - ch[i] * k));
    }
}

bool have_dab_buffers(const Engine& e) {
    const std::size_t need = static_cast<std::size_t>(e.doc.S + 25) * static_cast<std::size_t>(e.doc.S + 25);
    for (const auto& dab : e.paint.dab_buffers)
        if (!dab || dab.size() < need) return false;
    return true;
}

// Picks another grit pattern when the counter has run out (or none has been
// picked since load).
void switch_grit(Engine& e) {
    BrushSettings& b = e.paint.brush;
    if (b.grit_cell_size == 0 || e.doc.S <= 0 || !have_dab_buffers(e)) return;
    // A pattern origin left from a larger brush buffer is replaced as well.
    const bool origin_valid = b.grit_offset <= static_cast<std::size_t>(24) * e.doc.S + 24;
    if (b.drawing_length >= 1 && b.grit_buffer >= 0 && origin_valid) return;
    Rng& rng = e.core.rng;
    int32_t k;
    do {
        k = rng.next() % kDabBuffers;
    } while (k == b.grit_buffer && b.grit_offset == 0);
    const int32_t r1 = rng.next() % 25, r2 = rng.next() % 25;
    b.grit_buffer = k;
    b.grit_offset = static_cast<std::size_t>(r1) * e.doc.S + r2;
    b.drawing_length = b.grit_length;
}

// The dab's footprint on the canvas, clipped.
struct Footprint {
    int32_t n = 0, x0 = 0, y0 = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};

Footprint footprint(const Engine& e, int32_t x, int32_t y) {
    Footprint f;
    f.n = e.paint.brush.sample_count;
    // In 64 bits, so dabs at the ends of the int32 range cannot overflow; a
    // footprint that is not empty has its corner within a dab of the canvas.
    const int64_t x0 = int64_t{x} - f.n / 2, y0 = int64_t{y} - f.n / 2;
    f.x0 = wrap32(x0);
    f.y0 = wrap32(y0);
    f.left = static_cast<int32_t>(std::clamp<int64_t>(x0, 0, e.doc.W));
    f.top = static_cast<int32_t>(std::clamp<int64_t>(y0, 0, e.doc.H));
    f.right = static_cast<int32_t>(std::clamp<int64_t>(x0 + f.n, 0, e.doc.W));
    f.bottom = static_cast<int32_t>(std::clamp<int64_t>(y0 + f.n, 0, e.doc.H));
    return f;
}

void widen(int32_t& l, int32_t& t, int32_t& r, int32_t& b, const Footprint& f) {
    l = std::min(l, f.left);
    t = std::min(t, f.top);
    r = std::max(r, f.right);
    b = std::max(b, f.bottom);
}

// The sample points of a dab: per column the tip column, and the rotation's
// per-column products, so the pixel loop only adds and cuts.
struct Sampler {
    int32_t n = 0, b = 0, h = 0;
    bool rotated = false;
    float sin = 0, cos = 0;
    const int32_t* table = nullptr;
    double du_c[kSampleTableLength];
    double du_s[kSampleTableLength];
    double dv_s = 0, dv_c = 0;
    int32_t v = 0;

    // False when the settings would sample outside the S x S buffers.
    bool init(const BrushSettings& br, int32_t s) {
        n = br.sample_count;
        b = br.brush_size;
        if (n <= 0 || n > kSampleTableLength || s <= 0) return false;
        table = br.sample_table;
        for (int32_t i = 0; i < n; ++i)
            if (table[i] < 0 || table[i] >= s) return false;
        rotated = br.rotate_mode == 1 && b > 0 && b <= s;
        if (rotated) {
            h = b / 2;
            sin = br.rotation_sin;
            cos = br.rotation_cos;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t du = table[i] - h;
                du_c[i] = static_cast<double>(du) * cos;
                du_s[i] = static_cast<double>(du) * sin;
            }
        }
        return true;
    }
    void row(int32_t j) {
        v = table[j];
        const int32_t dv = v - h;
        dv_s = static_cast<double>(dv) * sin;
        dv_c = static_cast<double>(dv) * cos;
    }
    // The tip offset py * S + px for dab column i of the current row.
    void point(int32_t i, int32_t& px, int32_t& py) const {
        px = table[i];
        py = v;
        if (!rotated) return;
        const int32_t sx = trunc_i32(du_c[i] - dv_s) + h;
        const int32_t sy = trunc_i32(du_s[i] + dv_c) + h;
        if (sx >= 0 && sx < b && sy >= 0 && sy < b) px = sx, py = sy;
    }
};

// Coverage of one sample before the source colour: tip, opacity, texture and
// (for the image) mask; 0 means the pixel is skipped.
struct Coverage {
    const uint16_t* tip = nullptr;
    const uint8_t* grit = nullptr;
    int32_t density = 0;
    bool scale_opacity = false;
    uint32_t opacity_scale = 0;
    const uint8_t* texture = nullptr;
    const uint16_t* mask = nullptr;
    bool solid = false;

    uint32_t at(std::size_t sample, std::size_t canvas) const {
        if (grit && grit[sample] > density) return 0;
        uint32_t c = tip[sample];
        if (scale_opacity) c = (c * opacity_scale) >> 7;
        if (texture && texture[canvas] < 255) c = (texture[canvas] * c) >> 8;
        if (mask && mask[canvas] < 65535) c = (mask[canvas] * c) >> 16;
        if (c == 0) return 0;
        return solid ? 65535u : c;
    }
};

Coverage make_coverage(Engine& e, bool with_mask) {
    PaintState& p = e.paint;
    const BrushSettings& b = p.brush;
    const std::size_t canvas = e.doc.pixel_count();
    Coverage cov;
    cov.tip = p.brush_tip.data();
    if (b.grit_cell_size != 0 && b.grit_buffer >= 0 && b.grit_buffer < kDabBuffers &&
        b.grit_offset <= static_cast<std::size_t>(24) * e.doc.S + 24)
        cov.grit = p.dab_buffers[b.grit_buffer].data() + b.grit_offset;
    cov.density = b.density_threshold;
    cov.scale_opacity = b.opacity < 100;
    cov.opacity_scale = static_cast<uint32_t>(b.opacity_scale);
    if (p.texture_map && p.texture_map.size() >= canvas) cov.texture = p.texture_map.data();
    if (with_mask && e.mask.enabled && e.mask.values && e.mask.values.size() >= canvas)
        cov.mask = e.mask.values.data();
    cov.solid = b.solid_mode != 0;
    return cov;
}

bool tip_ready(const Engine& e) {
    const std::size_t ss = static_cast<std::size_t>(e.doc.S) * static_cast<std::size_t>(e.doc.S);
    return e.doc.S > 0 && e.paint.brush_tip && e.paint.brush_tip.size() >= ss &&
           (e.paint.brush.grit_cell_size == 0 || e.paint.brush.grit_buffer < 0 || have_dab_buffers(e));
}

bool blend_ready(const Engine& e) {
    const std::size_t ss = static_cast<std::size_t>(e.doc.S) * static_cast<std::size_t>(e.doc.S);
    return e.paint.blend_buffer && e.paint.blend_buffer.size() >= ss * 4;
}

// What both dab renderers set up alike: grit, primary strength, footprint,
// sampling, coverage, blending and the variation cursors.
struct DabSetup {
    uint32_t pstr = 0, pinv = 0;
    Footprint f;
    Sampler sm;
    Coverage cov;
    bool blending = false, remix = false;
    uint32_t bstr = 0, binv = 0;
    int32_t V = 0, L = 0;
    VaryCursor cvary, lvary;

    // Picks the grit pattern and clips the footprint; false when the dab
    // covers nothing. The stroke's rectangle grows by the footprint.
    bool begin(Engine& e, int32_t x, int32_t y) {
        switch_grit(e);
        const BrushSettings& br = e.paint.brush;
        pstr = static_cast<uint32_t>(br.primary_strength);
        pinv = static_cast<uint32_t>(br.primary_inverse);
        f = footprint(e, x, y);
        if (f.n <= 0 || f.empty()) return false;
        widen(e.history.rect_left, e.history.rect_top, e.history.rect_right, e.history.rect_bottom, f);
        return true;
    }

    // False when the tip or the sample table cannot be read.
    bool sampling(Engine& e, bool with_mask) {
        if (!tip_ready(e)) return false;
        PaintState& p = e.paint;
        const BrushSettings& br = p.brush;
        if (!sm.init(br, e.doc.S)) return false;
        cov = make_coverage(e, with_mask);
        blending = br.blend_strength != 0 && !br.temp_disable && blend_ready(e);
        remix = blending && br.remix != 0;
        bstr = static_cast<uint32_t>(br.blend_strength);
        binv = static_cast<uint32_t>(br.blend_inverse);
        V = br.pix_color_vary;
        L = br.pix_lum_vary;
        cvary = VaryCursor(p.pix_color_vary, V);
        lvary = VaryCursor(p.pix_lum_vary, L);
        return true;
    }
};

// Visits every covered sample of the footprint in row order:
// pixel(sample, px, py, canvas index, coverage).
template <class Pixel>
inline void for_each_covered(Engine& e, DabSetup& st, Pixel&& pixel) {
    Rng& rng = e.core.rng;
    const Footprint& f = st.f;
    const int32_t S = e.doc.S, W = e.doc.W;
    const int32_t i_begin = f.left - f.x0, i_end = f.right - f.x0;
    for (int32_t j = f.top - f.y0; j < f.bottom - f.y0; ++j) {
        st.sm.row(j);
        st.cvary.start_row(rng, S, f.n);
        st.lvary.start_row(rng, S, f.n);
        const std::size_t canvas_row = static_cast<std::size_t>(f.y0 + j) * static_cast<std::size_t>(W);
        for (int32_t i = i_begin; i < i_end; ++i) {
            int32_t px, py;
            st.sm.point(i, px, py);
            const std::size_t sample = static_cast<std::size_t>(py) * S + px;
            const std::size_t at = canvas_row + static_cast<std::size_t>(f.x0 + i);
            const uint32_t c = st.cov.at(sample, at);
            if (c == 0) continue;
            pixel(sample, px, py, at, c);
        }
    }
}

// The per-dab state of the image renderer's pixel loop.
struct ImageDab {
    uint32_t c0[4];
    uint32_t pc0[4];
    bool erase;
    bool image_brush;
    MixParams mp;
    DabWrite write;
    uint32_t alpha_level;
    uint16_t* plane;
    uint16_t* blend;
};

// The image renderer's pixel loop for mix code M (Normal, Multiply or a
// staged code), chosen once per dab.
template <int32_t M>
void image_dab_pixels(Engine& e, DabSetup& st, const ImageDab& im) {
    const bool blending = st.blending, remix = st.remix, erase = im.erase;
    const uint32_t pstr = st.pstr, pinv = st.pinv, bstr = st.bstr, binv = st.binv;
    const int32_t V = st.V, L = st.L;
    VaryCursor& cvary = st.cvary;
    VaryCursor& lvary = st.lvary;
    const uint32_t* c0 = im.c0;
    for_each_covered(e, st, [&](std::size_t sample, int32_t, int32_t, std::size_t at, uint32_t c) {
        // Source colour.
        uint32_t s[4];
        uint16_t* bp = im.blend + sample * 4;
        if (blending) {
            s[0] = bp[0], s[1] = bp[1], s[2] = bp[2], s[3] = bp[3];
            if (im.image_brush) image_brush_coverage(c, s);
            if (cvary.on()) color_vary(s, 3, V, cvary.next());
            if (lvary.on()) lum_vary(s, 3, L, lvary.next());
            if (pstr != 0) mix_primary(s, pinv, im.pc0);
        } else {
            s[0] = c0[0], s[1] = c0[1], s[2] = c0[2], s[3] = c0[3];
            if (cvary.on()) color_vary(s, 4, V, cvary.next());
            if (lvary.on()) {
                s[0] = c0[0], s[1] = c0[1], s[2] = c0[2];
                lum_vary(s, 3, L, lvary.next());
            }
        }

        // Combine with the destination.
        uint16_t* dp = im.plane + at * 4;
        uint32_t d[3] = {dp[0], dp[1], dp[2]};
        const uint32_t dA = dp[3];
        uint32_t o[3], oA;
        if constexpr (M < kFirstStagedMix)
            mix_low<M>(blending, erase, c, s, d, dA, o, oA);
        else
            mix_over<M>(im.mp, c, s, d, dA, o, oA);

        if (remix) remix_pixel(bp, s, d, dA, bstr, binv);

        write_dab_pixel(dp, im.write, im.alpha_level, o, oA, dA);
    });
}

using ImagePixelsFn = void (*)(Engine&, DabSetup&, const ImageDab&);

ImagePixelsFn image_pixels_for(int32_t mix_mode) {
    if (mix_mode < kFirstStagedMix)
        return mix_mode == kMixNormal ? &image_dab_pixels<kMixNormal> : &image_dab_pixels<kMixMultiply>;
    return with_staged_mix(mix_mode, []<int32_t M>() -> ImagePixelsFn { return &image_dab_pixels<M>; });
}

// Whether the sample table reads one run of tip columns.
bool contiguous(const Sampler& sm) {
    for (int32_t i = 1; i < sm.n; ++i)
        if (sm.table[i] != sm.table[0] + i) return false;
    return true;
}

// Two strengths that together stay within the 256 scale.
bool within_scale(uint32_t strength, uint32_t inverse) {
    return strength <= 256 && inverse <= 256 && strength + inverse <= 256;
}

// A dab without pixel variation, laid by Normal or Multiply, with coverage in
// the 16-bit range, goes through the row functions of dab_rows.h. A blending
// one does where its samples are one run of the blend buffer per row (so no
// two pixels pick up or remix the same sample) and its strengths are in
// scale.
bool takes_rows(const DabSetup& st, int32_t mix_mode) {
    if (st.cvary.on() || st.lvary.on() || mix_mode >= kFirstStagedMix) return false;
    if (st.cov.scale_opacity && st.cov.opacity_scale > 128) return false;
    if (!st.blending) return true;
    return !st.sm.rotated && contiguous(st.sm) && within_scale(st.bstr, st.binv) &&
           (st.pstr == 0 || within_scale(st.pstr, st.pinv));
}

void row_dab_pixels(Engine& e, DabSetup& st, const ImageDab& im, int32_t mix_mode) {
    const DabWrite& w = im.write;
    const uint32_t flags = (w.erase ? kDabRowErase : 0u) | (w.color ? kDabRowColor : 0u) |
                           (w.alpha ? kDabRowAlpha : 0u) | (w.level ? kDabRowLevel : 0u) |
                           (w.blob ? kDabRowBlob : 0u) | (st.blending ? kDabRowBlend : 0u) |
                           (st.remix ? kDabRowRemix : 0u);
    const DabRowFn row = dab_row(mix_mode, flags);
    const Coverage& cov = st.cov;
    const Sampler& sm = st.sm;
    // Without rotation a run of tip columns is read straight from the tip, the
    // grit pattern, the texture and the mask, and the row function weighs it;
    // otherwise each row's coverage is gathered first.
    const bool direct = !sm.rotated && contiguous(sm);
    const DabRowConsts k{{im.c0[0], im.c0[1], im.c0[2], im.c0[3]},
                         cov.density,
                         direct && cov.scale_opacity ? cov.opacity_scale : 128u,
                         direct && cov.solid,
                         im.alpha_level,
                         im.image_brush,
                         st.pstr != 0,
                         st.pinv,
                         {im.pc0[0], im.pc0[1], im.pc0[2], im.pc0[3]},
                         st.bstr,
                         st.binv};
    const Footprint& f = st.f;
    const int32_t S = e.doc.S, W = e.doc.W;
    const int32_t i_begin = f.left - f.x0, i_end = f.right - f.x0, count = i_end - i_begin;
    const int32_t j_begin = f.top - f.y0, j_end = f.bottom - f.y0;
    const auto canvas_at = [&](int32_t j) {
        return static_cast<std::size_t>(f.y0 + j) * static_cast<std::size_t>(W) +
               static_cast<std::size_t>(f.x0 + i_begin);
    };
    if (direct) {
        // Row j samples tip row table[0] + j: the rows are one call.
        const std::size_t at = canvas_at(j_begin);
        const std::size_t sample =
            static_cast<std::size_t>(sm.table[0] + j_begin) * S + sm.table[0] + i_begin;
        const DabRowCoverage rc{cov.tip + sample,
                                cov.grit ? cov.grit + sample : nullptr,
                                cov.texture ? cov.texture + at : nullptr,
                                cov.mask ? cov.mask + at : nullptr,
                                st.blending ? im.blend + sample * 4 : nullptr,
                                S,
                                W};
        row(k, rc, im.plane + at * 4, count, j_end - j_begin);
        return;
    }
    uint16_t gathered[kSampleTableLength];
    for (int32_t j = j_begin; j < j_end; ++j) {
        st.sm.row(j);
        const std::size_t at = canvas_at(j);
        for (int32_t i = i_begin; i < i_end; ++i) {
            int32_t px, py;
            sm.point(i, px, py);
            const std::size_t sample = static_cast<std::size_t>(py) * S + px;
            gathered[i - i_begin] = static_cast<uint16_t>(cov.at(sample, at + (i - i_begin)));
        }
        const DabRowCoverage rc{gathered, nullptr, nullptr, nullptr, nullptr, 0, 0};
        row(k, rc, im.plane + at * 4, count, 1);
    }
}

void render_image_dab(Engine& e, int32_t x, int32_t y) {
    PaintState& p = e.paint;
    BrushSettings& br = p.brush;
    Rng& rng = e.core.rng;
    ImageDab im{};

    // 1. Dab colour.
    uint32_t* c0 = im.c0;
    for (int32_t i = 0; i < 4; ++i) c0[i] = br.color[i];
    if (br.color_vary > 0) {
        const int32_t r = rng.next() % br.color_vary;
        const int64_t delta = int64_t{br.color_vary / 2 - r} * 256;
        for (int32_t i = 0; i < 4; ++i) c0[i] = clamp16(c0[i] + delta);
    }
    im.erase = br.erase != 0;
    if (im.erase) c0[0] = c0[1] = c0[2] = 65535, c0[3] = 0;

    // 2. Grit pattern, 3. primary mix terms, 4. footprint.
    DabSetup st;
    if (!st.begin(e, x, y)) return;
    if (br.primary_strength > 0)
        for (int32_t i = 0; i < 4; ++i) im.pc0[i] = st.pstr * c0[i];
    LayerSlot& paint_layer = p.paint_layer;
    const bool has_paint_layer = static_cast<bool>(paint_layer.pixels);
    if (has_paint_layer)
        widen(paint_layer.left, paint_layer.top, paint_layer.right, paint_layer.bottom, st.f);
    LayerSlot* current = e.layers.current;
    const std::size_t canvas = e.doc.pixel_count();
    im.plane = has_paint_layer
                   ? (paint_layer.pixels.size() >= canvas * 4 ? paint_layer.pixels.data() : nullptr)
                   : current_canvas_plane(e);
    if (!im.plane || !st.sampling(e, true)) return;

    im.image_brush = br.image_brush_mode != 0;
    im.mp.mode = br.mix_mode;
    im.mp.amount = static_cast<uint32_t>(br.mix_amount);
    im.mp.inverse = static_cast<uint32_t>(br.mix_inverse);
    im.mp.posterize_shift = br.posterize_shift;
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t i = 0; i < 3; ++i) im.mp.banks[k][i] = br.banks[k][i];
    im.mp.erase = im.erase;
    im.write.erase = im.erase;
    im.write.color = !br.color_lock;
    im.write.alpha = has_paint_layer || (current && !current->alphaLock && br.alpha_lock == 0 &&
                                         e.layers.current_index > kBackgroundSlot);
    im.write.blob = br.blob_lock != 0;
    im.write.level = br.alpha_level > 0;
    im.alpha_level = static_cast<uint16_t>(br.alpha_level);
    im.blend = p.blend_buffer.data();
    if (takes_rows(st, br.mix_mode))
        row_dab_pixels(e, st, im, br.mix_mode);
    else
        image_pixels_for(br.mix_mode)(e, st, im);
}

}  // namespace

void draw_dab_grit(Engine& e, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    BrushSettings& br = e.paint.brush;
    br.color[0] = static_cast<uint16_t>(r & 0xFF00);
    br.color[1] = static_cast<uint16_t>(g & 0xFF00);
    br.color[2] = static_cast<uint16_t>(b & 0xFF00);
    br.color[3] = 0xFFFF;
    if (br.mask_maker) {
        draw_dab_grit_mask(e, x, y);
        return;
    }
    render_image_dab(e, x, y);
    br.temp_disable = 0;
    br.mask_maker = 0;
    br.erase = 0;
}

void draw_dab_grit_mask(Engine& e, int32_t x, int32_t y) {
    PaintState& p = e.paint;
    BrushSettings& br = p.brush;
    Rng& rng = e.core.rng;
    struct ClearTempDisable {
        uint8_t& flag;
        ~ClearTempDisable() { flag = 0; }
    } clear_at_end{br.temp_disable};

    // Base value from the primary colour's lightness.
    const uint32_t l = (uint32_t{br.color[0]} + br.color[1] + br.color[2]) / 3;
    uint32_t v0 = l < 256 ? 65535u : 65280u - l;
    if (br.color_vary > 0) {
        const int32_t r = rng.next() % br.color_vary;
        v0 = clamp16(int64_t{v0} + int64_t{br.color_vary / 2 - r} * 256);
    }
    if (br.erase) v0 = 65535;

    DabSetup st;
    if (!st.begin(e, x, y)) return;
    const uint32_t pstr = st.pstr, pinv = st.pinv;
    const uint32_t pv0 = br.primary_strength > 0 ? pstr * v0 : 0;
    const std::size_t canvas = e.doc.pixel_count();
    if (!e.mask.values || e.mask.values.size() < canvas || !st.sampling(e, false)) return;

    const bool blending = st.blending, remix = st.remix;
    const uint32_t bstr = st.bstr, binv = st.binv;
    const int32_t V = st.V, L = st.L;
    VaryCursor& cvary = st.cvary;
    VaryCursor& lvary = st.lvary;
    const int32_t S = e.doc.S;
    uint16_t* mask = e.mask.values.data();
    uint16_t* blend = p.blend_buffer.data();
    for_each_covered(e, st, [&](std::size_t, int32_t px, int32_t py, std::size_t at, uint32_t c) {
        // The blend buffer serves as one 16-bit value per sample here.
        uint16_t* bv = blend + static_cast<std::size_t>(4) * S * py + px;
        uint32_t v;
        if (blending) {
            v = *bv;
            if (cvary.on()) color_vary(&v, 1, V, cvary.next());
            if (lvary.on()) lum_vary(&v, 1, L, lvary.next());
            if (pstr != 0) v = (pinv * v + pv0) >> 8;
        } else {
            v = v0;
            if (cvary.on()) color_vary(&v, 1, V, cvary.next());
            if (lvary.on()) {
                v = v0;
                lum_vary(&v, 1, L, lvary.next());
            }
        }
        const uint32_t m = mask[at];
        if (remix) {
            const uint32_t nv = ((binv * m + bstr * v) >> 8) + 1;
            *bv = static_cast<uint16_t>(nv > 65535 ? 65535 : nv);
        }
        mask[at] = static_cast<uint16_t>(((((65536 - c) * m) >> 8) + ((c * v) >> 8)) >> 8);
    });
}

}  // namespace vel
