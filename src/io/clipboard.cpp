/*
 * Moves pixels between the engine and the system clipboard or screen. Going out, a masked copy of
 * the current layer, a rectangle cut from it or a host image is converted to a DIB inside the
 * clipboard's own block. Coming in, a bitmap lands in the import buffer e.io.new_rgba, may be
 * resampled and rotated there, and then reaches the current layer by overlay and reload, by
 * overlay and merge, or by direct 16-bit compositing. The order read, scale, rotate, place
 * matters, because centring uses the buffer's final size.
 */
#include "io/clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/arith.h"
#include "core/engine.h"
#include "filters/processing_buffers.h"
#include "io/import_buffer.h"
#include "layers/compositor.h"
#include "layers/pixel_exchange.h"
#include "mask/mask_ops.h"
#include "paint/alpha_utilities.h"
#include "platform/heap.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/dib.h"
#include "platform/imaging/kernels.h"
#include "platform/imaging/rotate.h"
#include "platform/os/clipboard.h"
#include "platform/os/display.h"

namespace vel {
namespace {

// Room the outgoing block leaves for the bitmap header beyond the pixels.
constexpr uint64_t kHeaderRoom = 4000;

// Travels through the void* context of the clipboard call. It borrows the pixels, so they must
// stay valid until that call returns.
struct Outgoing {
    const uint8_t* rgba;
    int32_t width;
    int32_t height;
};

// Callback that fills the clipboard's block; converting straight into it spares an intermediate
// DIB. `context` is the Outgoing on put_on_clipboard's stack.
bool write_outgoing(uint8_t* block, std::size_t size, void* context) {
    const auto* o = static_cast<const Outgoing*>(context);
    return imaging::rgba_to_dib(o->rgba, o->width, o->height, block, size);
}

// A failed hand-over is not reported to the host.
void put_on_clipboard(const uint8_t* rgba, int32_t width, int32_t height) {
    if (!rgba || width <= 0 || height <= 0) return;
    // Computed in 64 bits: 40000 x 40000 x 4 is 6,400,000,000 and would wrap in 32. Even two sides
    // of INT32_MAX plus the header room still fit.
    const uint64_t bytes =
        uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) * 4u + kHeaderRoom;
    // With a 32-bit size_t the limit is 2,147,483,647 bytes, so the cast below cannot truncate.
    if (bytes > (SIZE_MAX >> 1)) return;
    Outgoing o{rgba, width, height};
    platform::clipboard_write_bitmap(static_cast<std::size_t>(bytes), write_outgoing, &o);
}

// Has to hold before the layer is touched: the pastes dereference e.layers.current and derive
// their row strides from doc.W.
bool have_canvas(const Engine& e) {
    return e.doc.W > 0 && e.doc.H > 0 && e.layers.current;
}

// Pixels that a later overlay or rotation does not write must read as transparent black, not as
// old heap contents.
imaging::Raster zeroed(int32_t w, int32_t h) {
    imaging::Raster r;
    if (!r.allocate(w, h, 4)) throw std::bad_alloc();
    std::memset(r.pixels, 0, r.bytes());
    return r;
}

// trunc(v), never below 1; values that do not fit are refused later by the
// size check.
int32_t side_at_least_1(double v) {
    // INT32_MIN marks a value that did not fit; turning it into INT32_MAX keeps a huge side from
    // being mistaken for a tiny one. 12.9 gives 12, and 0.4 gives 0 and then 1.
    const int32_t n = trunc_i32(v);
    return n == INT32_MIN ? INT32_MAX : std::max(n, 1);
}

// Replaces the import image by a w x h version, adopted only if resampling succeeded. Bicubic
// mixes neighbours, so with alpha_filters the colours are weighted by alpha first and divided
// again afterwards; otherwise the colour of transparent pixels would bleed into visible edges.
// Nearest copies whole pixels and needs neither step.
void resample_import(Engine& e, int32_t w, int32_t h, bool smooth, bool alpha_filters) {
    ImportBuffer& b = e.io.new_rgba;
    if (!imaging::acceptable_size(w, h)) throw std::bad_alloc();
    imaging::Raster out = zeroed(w, h);
    imaging::Raster& in = b.image;
    bool ok;
    if (smooth) {
        if (alpha_filters) premultiply_rgba32(in.pixels, in.width, in.height);
        ok = imaging::resize_bicubic(in.pixels, in.width, in.height, in.stride, out.pixels, w, h, out.stride,
                                     4);
        if (ok && alpha_filters) unpremultiply_rgba32(out.pixels, w, h, true);
    } else {
        ok = imaging::resample_nearest(in.pixels, in.width, in.height, in.stride, out.pixels, w, h,
                                       out.stride, 4);
    }
    if (ok) adopt_new_rgba(b, std::move(out));
}

// Turns the import image by `angle` degrees; 90 becomes about 1.5708 radians. The target is sized
// by rotated_size, so b.width and b.height may change and any centring has to come afterwards.
void rotate_import(Engine& e, int32_t angle, bool smooth, bool alpha_filters) {
    ImportBuffer& b = e.io.new_rgba;
    const float radians = static_cast<float>(angle * 0.0174532925);
    imaging::Raster& in = b.image;
    int32_t w = 0, h = 0;
    imaging::rotated_size(radians, in.width, in.height, w, h);
    // Without a usable target size the image stays unrotated, and the paste goes on with it.
    if (w == 0 || h == 0) return;
    imaging::Raster out = zeroed(w, h);
    if (smooth && alpha_filters) premultiply_rgba32(in.pixels, in.width, in.height);
    const bool ok = imaging::rotate(in.pixels, in.width, in.height, 4, in.stride, out.pixels, w, h,
                                    out.stride, out.bytes(), radians, smooth ? 2 : 0);
    if (!ok) return;
    if (smooth && alpha_filters) unpremultiply_rgba32(out.pixels, w, h, true);
    adopt_new_rgba(b, std::move(out));
}

// Turns a centre into the top-left corner, using the buffer's present size. Halves are truncated:
// an image 101 wide centred at x = 200 starts at 200 - 50 = 150. Only the value 1 asks for
// centring; any other leaves x and y as the corner.
void to_corner(const ImportBuffer& b, int32_t centred, int32_t& x, int32_t& y) {
    if (centred != 1) return;
    x = static_cast<int32_t>(int64_t{x} - b.width / 2);
    y = static_cast<int32_t>(int64_t{y} - b.height / 2);
}

// Draws the import buffer over a fresh copy of the current layer at (x, y)
// and loads the copy back, weighted by the selection; the import buffer is
// emptied. 1 when the layer was loaded.
int32_t overlay_and_reload(Engine& e, int32_t x, int32_t y) {
    ImportBuffer& b = e.io.new_rgba;
    int32_t result = 0;
    alloc_src_buffer32(e);
    uint8_t* src = e.ipl.IPLSrcBuffer32.data();
    const imaging::Raster& img = b.image;
    if (imaging::overlay(img.pixels, img.width, img.height, img.stride, src, e.doc.W, e.doc.H, e.doc.W * 4, x,
                         y, 4)) {
        const LayerSlot& cur = *e.layers.current;
        load_rgba32_layer(e, src, e.doc.W * 4, e.layers.current_index, 0, 0, cur.width, cur.height, true);
        result = 1;
    }
    // Reached whether or not the overlay succeeded, so a failed paste also uses up the import
    // image.
    e.ipl.IPLSrcBuffer32.release();
    delete_new_rgba(b);
    return result;
}

}  // namespace

// The mask is applied to the processing copy, so the layer itself keeps its alpha. The copy has to
// be made before the mask can be applied to it.
void to_clipboard(Engine& e) {
    if (!have_canvas(e)) return;
    alloc_src_buffer32(e);
    apply_mask_to_processing_source(e);
    put_on_clipboard(e.ipl.IPLSrcBuffer32.data(), e.doc.W, e.doc.H);
    e.ipl.IPLSrcBuffer32.release();
}

// The corners may come in any order, and the far edge is excluded: (110, 70) and (10, 20) give 100
// x 50 pixels from (10, 20). A rectangle that is empty or reaches outside the canvas is not
// clipped; the clipboard is then left alone.
void to_clipboard_rect(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!have_canvas(e)) return;
    // Widened first, since the difference of two int32_t values can overflow.
    const int64_t w = std::abs(int64_t{x1} - x2);
    const int64_t h = std::abs(int64_t{y1} - y2);
    const int64_t left = std::min(x1, x2), top = std::min(y1, y2);
    alloc_src_buffer32(e);
    apply_mask_to_processing_source(e);
    imaging::Raster crop;
    const bool inside = w > 0 && h > 0 && left >= 0 && top >= 0 && left + w <= e.doc.W && top + h <= e.doc.H;
    // A failed crop releases the raster, so the single test of `crop` below covers a bad
    // rectangle, a failed allocation and a failed copy.
    if (inside && crop.allocate(static_cast<int32_t>(w), static_cast<int32_t>(h), 4) &&
        !imaging::crop(e.ipl.IPLSrcBuffer32.data(), e.doc.W, e.doc.H, e.doc.W * 4, static_cast<int32_t>(left),
                       static_cast<int32_t>(top), crop.width, crop.height, crop.pixels, crop.stride, 4))
        crop.release();
    // The crop owns its pixels, so the canvas-sized copy can go before the hand-over.
    e.ipl.IPLSrcBuffer32.release();
    if (crop) put_on_clipboard(crop.pixels, crop.width, crop.height);
}

// Needs no canvas, as the pixels come from the host. No copy is made, so with the mask enabled a
// second call on the same array scales its alpha a second time.
void rgba32_to_clipboard(Engine& e, uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0) return;
    if (e.mask.enabled) apply_mask_to_alpha_rect(e, pixels, width, height);
    put_on_clipboard(pixels, width, height);
}

// import_bitmap is the callback that receives the bitmap, with the import buffer as its context.
int32_t from_clipboard(Engine& e) {
    return platform::clipboard_read_bitmap(import_bitmap, &e.io.new_rgba) ? 1 : 0;
}

int32_t from_clipboard_into(Engine& e, int32_t x, int32_t y, int32_t centred) {
    // The canvas is tested first, so without one the clipboard is not read and the import buffer
    // keeps its contents.
    if (!have_canvas(e) || !from_clipboard(e)) return 0;
    to_corner(e.io.new_rgba, centred, x, y);
    return overlay_and_reload(e, x, y);
}

// Draws the import image on an empty canvas-sized buffer, weights that by mask and texture, and
// merges it into the layer last. `scale` is a factor: 0.5 turns 301 x 200 into 150 x 100. Scaling
// and rotation run here without alpha weighting.
void from_clipboard_into_ex(Engine& e, int32_t x, int32_t y, float scale, int32_t angle, int32_t centred,
                            int32_t smooth) {
    if (!have_canvas(e) || !from_clipboard(e)) return;
    ImportBuffer& b = e.io.new_rgba;
    if (scale != 1.0f) {
        const int32_t w = side_at_least_1(static_cast<double>(static_cast<float>(b.width) * scale));
        const int32_t h = side_at_least_1(static_cast<double>(static_cast<float>(b.height) * scale));
        resample_import(e, w, h, smooth != 0, false);
    }
    if (angle != 0) rotate_import(e, angle, smooth != 0, false);
    alloc_dst_buffer32(e);
    uint8_t* dst = e.ipl.IPLDstBuffer32.data();
    // The overlay covers only the image's area; the rest has to be transparent before the whole
    // canvas is merged.
    std::memset(dst, 0, e.ipl.IPLDstBuffer32.size());
    to_corner(b, centred, x, y);
    const imaging::Raster& img = b.image;
    if (imaging::overlay(img.pixels, img.width, img.height, img.stride, dst, e.doc.W, e.doc.H, e.doc.W * 4, x,
                         y, 4)) {
        adjust_rgba32_by_mask_and_texture(e, dst, 0, 0, e.doc.W, e.doc.H);
        MergeRGBA32IntoLayer(e, dst, current_canvas_plane(e), 0, 0, 255, e.layers.current->alphaLock);
    }
    e.ipl.IPLDstBuffer32.release();
    delete_new_rgba(b);
}

// `size` is the wanted length of the longer side in pixels. Unlike from_clipboard_into_ex it
// filters with alpha weighting, clips the image itself and composites only the visible part.
void from_clipboard_into_ex2(Engine& e, int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                             int32_t smooth) {
    if (!have_canvas(e) || !from_clipboard(e)) return;
    ImportBuffer& b = e.io.new_rgba;
    // A 400 x 200 image with size 100 gives c = 0.25 and so 100 x 50. Size 0 ends as 1 x 1,
    // through side_at_least_1.
    const double c = static_cast<double>(size) / std::max(b.width, b.height);
    if (c != 1.0)
        resample_import(e, side_at_least_1(c * b.width), side_at_least_1(c * b.height), smooth != 0, true);
    if (angle != 0 && angle != 360) rotate_import(e, angle, smooth != 0, true);
    to_corner(b, centred, x, y);

    // Clip the image rectangle to the canvas.
    int64_t px = x, py = y, w = b.width, h = b.height, ox = 0, oy = 0;
    // An image 100 wide at x = -30 gets ox = 30, w = 70 and px = 0; on a canvas 50 wide, w is then
    // cut to 50.
    if (px < 0) {
        ox = -px;
        w -= ox;
        px = 0;
    }
    if (py < 0) {
        oy = -py;
        h -= oy;
        py = 0;
    }
    w = std::min<int64_t>(w, e.doc.W - px);
    h = std::min<int64_t>(h, e.doc.H - py);
    // Nothing of the image lies on the canvas, but the import buffer must still be emptied.
    if (w <= 0 || h <= 0) {
        delete_new_rgba(b);
        return;
    }
    // Only a clipped image is copied. The negative offset shifts the source, so with ox = 30 its
    // column 30 lands in column 0 of the part.
    if (ox != 0 || oy != 0 || w != b.width || h != b.height) {
        imaging::Raster part = zeroed(static_cast<int32_t>(w), static_cast<int32_t>(h));
        imaging::overlay(b.image.pixels, b.width, b.height, b.image.stride, part.pixels, part.width,
                         part.height, part.stride, static_cast<int32_t>(-ox), static_cast<int32_t>(-oy), 4);
        adopt_new_rgba(b, std::move(part));
    }
    const int32_t cx = static_cast<int32_t>(px), cy = static_cast<int32_t>(py);
    // Uses the clipped position and size, so the area handed over lies within the canvas.
    adjust_rgba32_by_mask_and_texture(e, b.pixels(), cx, cy, b.width, b.height);
    HeapBuffer<uint16_t> wide;
    wide.allocate_or_throw(b.image.bytes());
    const uint8_t* s = b.pixels();
    // Widens each channel to 16 bits in one run over bytes(). This relies on RGBA rows without
    // padding, as the stride given to composite is b.width * 4 elements.
    for (std::size_t i = 0; i < b.image.bytes(); ++i) wide.data()[i] = to16(s[i]);
    composite(wide.data(), 0, 0, b.width, b.height, b.width * 4, nullptr, current_canvas_plane(e), cx, cy,
              e.doc.layer_stride, 0, 0, 255, e.layers.current->alphaLock);
    delete_new_rgba(b);
}

// Shares import_bitmap with from_clipboard, so the capture arrives in the same import buffer. No
// canvas is needed.
int32_t screen_capture(Engine& e) {
    return platform::capture_screen(import_bitmap, &e.io.new_rgba) ? 1 : 0;
}

int32_t screen_capture_into(Engine& e) {
    if (!have_canvas(e) || !screen_capture(e)) return 0;
    // The capture goes in unscaled, its top-left corner at the canvas origin.
    return overlay_and_reload(e, 0, 0);
}

}  // namespace vel
