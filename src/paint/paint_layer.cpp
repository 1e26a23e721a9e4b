/*
 * Gathers a stroke in a buffer of 16-bit RGBA pixels and commits it into a layer. Creation
 * allocates the buffer when there is none and otherwise just sets the stroke's name, opacity and
 * mode. Pixels and touched rectangle belong together: both clears reset the two, and a merge
 * composites the rectangle and then clears for the next stroke, so softening the alpha has to come
 * before the merge. The two colour routines at the end work on the current layer or a host image.
 */
#include "paint/paint_layer.h"

#include <algorithm>
#include <cstring>

#include "core/arith.h"
#include "core/engine.h"
#include "layers/compositor.h"
#include "layers/merge_modes.h"
#include "layers/pixel_exchange.h"
#include "paint/blend_buffer.h"
#include "platform/imaging/blur.h"

namespace vel {
namespace {

// Empty is stored inverted, left and top at the canvas size and right and bottom at 0, so widening
// it by min and max to a span from 10 to 50 gives exactly 10 to 50.
void make_rect_empty(Engine& e, LayerSlot& p) {
    p.left = e.doc.W;
    p.top = e.doc.H;
    p.right = 0;
    p.bottom = 0;
}

// True when the paint layer's pixels cover its own geometry.
bool has_plane(const LayerSlot& p) {
    return p.pixels && p.width > 0 && p.height > 0 &&
           p.pixels.size() >= static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
}

}  // namespace

void create_paint_layer(Engine& e, int32_t percent, const char* name) {
    LayerSlot& p = e.paint.paint_layer;
    if (!p.pixels) {
        p.height = e.doc.H;
        p.width = e.doc.W;
        p.pitch = 4 * e.doc.W;
        // A refused allocation leaves the paint layer absent: dabs then go
        // straight into the current layer.
        if (p.pixels.allocate(e.doc.pixel_count() * 4)) {
            p.left = 0;
            p.top = 0;
            p.right = e.doc.W;
            p.bottom = e.doc.H;
            clear_paint_layer(e);
        }
    }
    // A null or overlong name leaves the stored one in place; the strict comparison keeps room for
    // the closing zero, which is copied too.
    if (name && std::strlen(name) < static_cast<std::size_t>(kModeNameCapacity))
        std::memcpy(p.modeName, name, std::strlen(name) + 1);
    p.visible = 1;
    p.alphaLock = 0;
    p.opacity = static_cast<uint16_t>(percent_to_256(percent));
    p.mode = merge_mode_code(name);
}

void clear_paint_layer(Engine& e) {
    LayerSlot& p = e.paint.paint_layer;
    if (!p.pixels) return;
    std::memset(p.pixels.data(), 0, p.pixels.bytes());
    make_rect_empty(e, p);
}

void clear_paint_layer_old(Engine& e) {
    LayerSlot& p = e.paint.paint_layer;
    if (!p.pixels) return;
    std::memset(p.pixels.data(), 0xFF, p.pixels.bytes());
    if (has_plane(p)) {
        const int32_t x0 = std::max(p.left, 0), x1 = std::min(p.right, p.width);
        const int32_t y0 = std::max(p.top, 0), y1 = std::min(p.bottom, p.height);
        // Offsets count 16-bit channels, four per pixel, while memset counts bytes, eight per
        // pixel: a span of 10 pixels clears 80 bytes. An empty rectangle runs no rows.
        for (int32_t y = y0; y < y1; ++y)
            if (x1 > x0)
                std::memset(p.pixels.data() + static_cast<std::size_t>(y) * p.pitch +
                                static_cast<std::size_t>(x0) * 4,
                            0, static_cast<std::size_t>(x1 - x0) * 8);
    }
    make_rect_empty(e, p);
}

void delete_paint_layer(Engine& e) {
    e.paint.paint_layer.pixels.release();
}

void merge_paint_layer(Engine& e, int32_t slot) {
    LayerSlot& p = e.paint.paint_layer;
    uint16_t* dest = canvas_plane(e, slot);
    // A refused merge returns before the clear, so the stroke stays in the buffer. The size must
    // match the document because the document's stride serves both source and destination below.
    if (!dest || !has_plane(p) || p.width != e.doc.W || p.height != e.doc.H) return;
    // The touched rectangle never reaches past the canvas, whatever widened it.
    const int32_t left = std::max(p.left, 0), top = std::max(p.top, 0);
    const int32_t right = std::min(p.right, e.doc.W), bottom = std::min(p.bottom, e.doc.H);
    const uint16_t* mask = merge_mask_for(e, slot);
    if (mask && !canvas_plane(e, slot + 1)) mask = nullptr;
    composite(p.pixels.data(), left, top, right - left, bottom - top, e.doc.layer_stride, mask, dest, left,
              top, e.doc.layer_stride, p.mode, mask ? kLayerMask : kNormal, p.opacity, 0,
              e.core.thread_count);
    clear_paint_layer(e);
}

void blur_paint_layer_alpha(Engine& e) {
    LayerSlot& p = e.paint.paint_layer;
    if (!has_plane(p)) return;
    const std::size_t n = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    // Two scratch planes are needed because the alpha from before the blur decides which pixels
    // stay solid. In the fringe a blurred 128 becomes 32768.
    HeapBuffer<uint8_t> before;
    HeapBuffer<uint8_t> blurred;
    if (!before.allocate(n) || !blurred.allocate(n)) return;
    uint16_t* px = p.pixels.data();
    for (std::size_t i = 0; i < n; ++i) before[i] = to8(px[i * 4 + 3]);
    if (!imaging::blur_image(before.data(), p.width, p.height, 1, p.width, blurred.data(), p.width, 100, 1))
        return;
    // The solid core of the stroke stays fully opaque; only the fringe softens.
    for (std::size_t i = 0; i < n; ++i)
        px[i * 4 + 3] = before[i] >= 240 ? 65535 : static_cast<uint16_t>(blurred[i] * 256);
}

void set_color_alpha(Engine& e, int32_t r, int32_t g, int32_t b) {
    uint16_t* px = current_canvas_plane(e);
    if (!px) return;
    // Times 257 spreads 8 bits over the full 16-bit range: 255 gives 65535 and 128 gives 32896.
    const uint16_t cr = static_cast<uint16_t>(r * 257), cg = static_cast<uint16_t>(g * 257),
                   cb = static_cast<uint16_t>(b * 257);
    for (std::size_t n = e.doc.pixel_count(); n > 0; --n, px += 4) {
        if (px[3] >= 256) continue;
        px[0] = cr;
        px[1] = cg;
        px[2] = cb;
        px[3] = 0;
    }
}

// Rows must follow each other without padding, w * 4 bytes each.
void set_color_alpha_rgba32(uint8_t* buffer, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b) {
    if (!buffer || w <= 0 || h <= 0) return;
    uint8_t* px = buffer;
    for (std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h); n > 0; --n, px += 4) {
        if (px[3] != 0) continue;
        px[0] = static_cast<uint8_t>(r);
        px[1] = static_cast<uint8_t>(g);
        px[2] = static_cast<uint8_t>(b);
    }
}

}  // namespace vel
