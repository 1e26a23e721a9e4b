/*
 * Sets up a painting tool: copies the host's arguments into the brush settings, fills the dab
 * buffers with grit and then builds the brush shape. Grit comes from random tables as square
 * cells, or from windows cut out of a script's or an image's grey picture; when both are asked
 * for, the picture is made last and replaces the cells. The settings must be stored first, because
 * the grit makers read thresholds, length and brush size from them.
 */
#include "paint/tool.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "core/errors.h"
#include "paint/brush_tip.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/kernels.h"

namespace vel {
namespace {

inline constexpr int32_t kTileSide = 600;
inline constexpr int32_t kGritMargin = 25;

// Both grit makers call this before writing, as they do no size checks of their own on the
// buffers.
bool have_dab_buffers(const Engine& e) {
    if (e.doc.S <= 0) return false;
    const std::size_t need = static_cast<std::size_t>(e.doc.S + kGritMargin) * (e.doc.S + kGritMargin);
    for (const auto& dab : e.paint.dab_buffers)
        if (!dab || dab.size() < need) return false;
    return true;
}

// The brush size the patterns are cut for; the buffers hold at most S.
int32_t grit_brush_size(const Engine& e) {
    return std::min(e.paint.brush.brush_size, e.doc.S);
}

// Filling with 255 first matters: pixels that no cell or picture window covers keep that value.
void start_pattern(Engine& e, int32_t k) {
    e.paint.brush.grit_buffer = k;
    e.paint.brush.grit_offset = 0;
    std::memset(e.paint.dab_buffers[k].data(), 0xFF, e.paint.dab_buffers[k].bytes());
}

// A cursor over a grit table that wraps to the start at the end, so that a
// cell row never reads past the table whatever its random start.
struct TableCursor {
    const uint8_t* data;
    int64_t length;
    int64_t pos;
    // The length must be above zero. The remainder keeps the sign of a negative start, so it is
    // lifted into range: -3 in a table of 10 becomes 7.
    TableCursor(const RandByteArray& t, int64_t start) : data(t.data.data()), length(t.length) {
        pos = start % length;
        if (pos < 0) pos += length;
    }
    uint8_t next() {
        const uint8_t v = data[pos];
        if (++pos == length) pos = 0;
        return v;
    }
};

// Cuts twenty (B+25)-square windows at random places of a grey image into the
// dab buffers (two draws per buffer).
void cut_patterns(Engine& e, const uint8_t* grey, int32_t w, int32_t h) {
    Rng& rng = e.core.rng;
    const int32_t s = e.doc.S;
    const int32_t side = grit_brush_size(e) + kGritMargin;
    for (int32_t k = 0; k < kDabBuffers; ++k) {
        start_pattern(e, k);
        // Both numbers are drawn even when the picture is too small to need them, so later buffers
        // get the same draws whatever its size. With a 600 wide picture and brush size 100 the
        // window is 125, mx is 475, and a draw of 1000 gives ox 50.
        const int32_t rx = rng.next(), ry = rng.next();
        const int32_t mx = w - side, my = h - side;
        // A picture no larger than the window is cut from its corner.
        const int32_t ox = mx > 0 ? rx % mx : 0, oy = my > 0 ? ry % my : 0;
        const int32_t cw = std::min(side, w - ox), ch = std::min(side, h - oy);
        imaging::overlay(grey + static_cast<std::size_t>(oy) * w + ox, cw, ch, w,
                         e.paint.dab_buffers[k].data(), s, s, s, 0, 0, 1);
    }
    e.paint.brush.drawing_length = e.paint.brush.grit_length;
}

void pattern_from_script(Engine& e, const imaging::Raster& image) {
    imaging::Raster canvas, grey;
    if (!image || !canvas.allocate(kTileSide, kTileSide, 4)) return;
    // Repeats the image over the tile: one 250 pixels wide is laid at x 0, 250 and 500.
    for (int32_t x = 0; x < kTileSide; x += image.width)
        for (int32_t y = 0; y < kTileSide; y += image.height)
            imaging::overlay(image.pixels, image.width, image.height, image.stride, canvas.pixels, kTileSide,
                             kTileSide, canvas.stride, x, y, 4);
    if (!grey.allocate(kTileSide, kTileSide, 1)) return;
    if (!imaging::to_grayscale8(canvas.pixels, kTileSide, kTileSide, canvas.stride, 4, grey.pixels,
                                kTileSide))
        return;
    cut_patterns(e, grey.pixels, kTileSide, kTileSide);
}

void pattern_from_image(Engine& e, const char* name) {
    imaging::Raster image, grey;
    if (!imaging::read_image_rgba(name, image) || !image) return;
    if (!grey.allocate(image.width, image.height, 1)) return;
    if (!imaging::to_grayscale8(image.pixels, image.width, image.height, image.stride, 4, grey.pixels,
                                image.width))
        return;
    // The colour pixels are no longer needed once the grey copy exists. That copy is packed, width
    // bytes per row, as cut_patterns expects.
    image.release();
    cut_patterns(e, grey.pixels, grey.width, grey.height);
}

void make_pattern_grit(Engine& e, const char* name) {
    if (!have_dab_buffers(e)) return;
    imaging::Raster image;
    // The name is tried as a script first and as an image file otherwise.
    if (render_script_rgba(name, image))
        pattern_from_script(e, image);
    else
        pattern_from_image(e, name);
}

}  // namespace

void make_procedural_grit(Engine& e, int32_t n) {
    PaintState& p = e.paint;
    if (n <= 0 || !have_dab_buffers(e) || !p.grit_a.data || !p.grit_b.data || p.grit_a.length <= 0 ||
        p.grit_b.length <= 0)
        return;
    Rng& rng = e.core.rng;
    const int32_t s = e.doc.S;
    const int32_t side = grit_brush_size(e) + kGritMargin;
    const int64_t len = p.grit_a.length;
    // Scales a random draw to a table position: 1000000 entries and n = 4 give a step of 30, so a
    // draw of 32767 starts at 983010.
    const int64_t step_a = (len - 2 * int64_t{n}) / 32767;
    const int64_t step_b = (len - int64_t{n}) / 32767;
    const int32_t cell_threshold = p.brush.cell_threshold;
    const int32_t fill_threshold = p.brush.fill_threshold;
    for (int32_t k = 0; k < kDabBuffers; ++k) {
        start_pattern(e, k);
        uint8_t* buf = p.dab_buffers[k].data();
        for (int32_t rb = 0; rb < side; rb += n) {
            TableCursor a(p.grit_a, rng.next() * step_a);
            TableCursor b(p.grit_b, rng.next() * step_b);
            for (int32_t cb = 0; cb < side; cb += n) {
                // One entry of table a decides whether the cell is drawn at all. A drawn cell
                // takes a single level from b, then one more entry of a per pixel decides which
                // pixels get it.
                if (a.next() >= cell_threshold) continue;
                const uint8_t level = b.next();
                for (int32_t i = 0; i < n && rb + i < side; ++i) {
                    uint8_t* row = buf + static_cast<std::size_t>(rb + i) * s;
                    for (int32_t j = 0; j < n && cb + j < side; ++j)
                        if (a.next() < fill_threshold) row[cb + j] = level;
                }
            }
        }
    }
}

void set_tool(Engine& e, const ToolArgs& t) {
    BrushSettings& b = e.paint.brush;
    // Reseeding here makes the same seed and arguments repeat the same grit.
    e.core.rng.seed(static_cast<uint32_t>(e.core.random_seed));
    b.tip_gain = t.tip_gain;
    b.grit_cell_size = t.grit_cell_size;
    b.cell_threshold = t.cell_threshold;
    b.fill_threshold = t.fill_threshold;
    b.softness = static_cast<uint8_t>(t.softness);
    b.color_vary = t.color_variation;
    b.grit_length = t.grit_length;
    set_blend_strength(b, t.blend_strength);
    set_primary_strength(b, t.primary_strength);
    b.remix = static_cast<uint8_t>(t.remix);
    b.invert = static_cast<uint8_t>(t.invert);
    b.shape_rotation = t.shape_rotation;
    b.mix_mode = 32;

    if (t.grit_cell_size != 0) {
        make_procedural_grit(e, t.grit_cell_size);
        b.drawing_length = b.grit_length;
    }
    const char* pattern = t.grit_pattern;
    // A pattern name needs at least two characters; a shorter one counts as none.
    if (pattern && pattern[0] != '\0' && pattern[1] != '\0') quietly([&] { make_pattern_grit(e, pattern); });

    guarded("SetBrushShape Excpt", [&] { set_brush_shape(e, t.brush_shape, t.shape_rotation, true); });

    // Strength and inverse add up to 256, so 192 gives 64. At zero the inverse is left as it was.
    if (b.blend_strength > 0) b.blend_inverse = 256 - b.blend_strength;
    if (b.primary_strength > 0) b.primary_inverse = 256 - b.primary_strength;
    b.temp_disable = 0;
    b.mask_maker = 0;
    b.erase = 0;
}

}  // namespace vel
