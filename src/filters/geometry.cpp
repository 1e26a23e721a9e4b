// Document geometry and layer moves.
#include "filters/geometry.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/engine.h"
#include "layers/layer_table.h"
#include "layers/pixel_exchange.h"
#include "paint/alpha_utilities.h"
#include "platform/heap.h"
#include "platform/imaging/kernels.h"
#include "platform/imaging/transform.h"
#include "platform/imaging/warp.h"
#include "velcore.h"

namespace vel {

namespace {

// An RGBA32 picture of one layer, from the engine's heap.
struct Raster {
    // `pixels` points into `block`, so the two have to be set, moved or swapped together.
    HeapBuffer<uint8_t> block;
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0, stride = 0;

    std::size_t bytes() const { return block.bytes(); }
};

// Takes 64 bits so that a crop's side can be tested before it is narrowed to int32.
bool usable_side(int64_t n) {
    return n >= 1 && n <= kMaxCanvasSide;
}

// Sides are 1 .. 10000 (checked by the callers), so the sizes cannot overflow.
// A block of the same size is kept: the layers of a document usually share
// one size, so one block serves them all.
void allocate_or_throw(Raster& r, int32_t w, int32_t h) {
    // The test compares sides, not bytes: going from 800 x 600 to 600 x 800 allocates again. A
    // kept block still holds the previous layer's pixels, so whoever fills it must write or clear
    // all of it.
    if (r.block && r.width == w && r.height == h) return;
    r.block.allocate_or_throw(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    r.pixels = r.block.data();
    r.width = w;
    r.height = h;
    r.stride = w * 4;
}

// The layer's pixels as RGBA32 over its own size.
void read_layer(const LayerSlot& s, Raster& out) {
    allocate_or_throw(out, s.width, s.height);
    rgba64_to_8bit(s.pixels.data(), s.pitch * 2, out.pixels, out.stride, s.width, s.height, 4);
}

// Stores `block` over the whole of slot i, rebuilding the slot first when the
// block has another size. The alpha lock is off while the pixels go in, so
// the stored alpha always arrives; the flag is restored even when the
// rebuild fails and leaves the slot empty.
void store_layer(Engine& e, int32_t i, const Raster& block) {
    // This reference is used again after delete_layer and create_layer, which works only while
    // both rebuild the slot in place within `slots`.
    LayerSlot& s = e.layers.slots[i];
    const uint8_t lock = s.alphaLock;
    s.alphaLock = 0;
    bool ok = true;
    if (block.width != s.width || block.height != s.height) {
        delete_layer(e.layers, i);
        ok = create_layer(e, i, block.width, block.height) != 0;
        // Releasing the pixels makes the slot count as empty, and the top layer is worked out
        // again because slot i may have been the top one.
        if (!ok) {
            s.pixels.release();
            recompute_top_layer(e.layers);
        }
    }
    if (ok) load_rgba32_layer(e, block.pixels, block.stride, i, 0, 0, block.width, block.height, false);
    s.alphaLock = lock;
}

// Runs `make(old, out)` for every occupied slot 1 .. top; a true result
// stores `out` into the slot.
template <class Make>
void for_each_document_layer(Engine& e, Make make) {
    // Read once, since a failed rebuild in store_layer can change top_index during the walk. A
    // slot emptied that way is skipped by the pixel check. If an allocation throws, the walk ends
    // there: layers already stored keep their new size and the later ones their old.
    const int32_t top = e.layers.top_index;
    Raster old;
    Raster out;
    for (int32_t i = kBackgroundSlot; i <= top && i < kLayerSlots; ++i) {
        LayerSlot* s = slot_with_pixels(e.layers, i);
        if (!s) continue;
        read_layer(*s, old);
        if (make(i, old, out)) store_layer(e, i, out);
    }
}

enum class Resampler { area, nearest, bilinear, bicubic, filtered };

// Matches the four fixed names exactly, case included, before asking the filter table. `index`
// stays -1 for those four and is a table index only with Resampler::filtered. A null or unknown
// name gives false and leaves `r` as it was.
bool resampler_for(const char* name, Resampler& r, int32_t& index) {
    if (!name) return false;
    index = -1;
    if (std::strcmp(name, "Area Average") == 0) {
        r = Resampler::area;
    } else if (std::strcmp(name, "Nearest Neighbor") == 0) {
        r = Resampler::nearest;
    } else if (std::strcmp(name, "Bilinear") == 0) {
        r = Resampler::bilinear;
    } else if (std::strcmp(name, "Bicubic") == 0) {
        r = Resampler::bicubic;
    } else {
        index = imaging::resample_filter_index(name);
        if (index < 0) return false;
        r = Resampler::filtered;
    }
    return true;
}

// The target size is taken from `b`, which must already be allocated. `index` matters only for the
// filtered case.
bool resample(Resampler r, int32_t index, const Raster& a, Raster& b) {
    switch (r) {
        case Resampler::area:
            return imaging::decimate(a.pixels, a.width, a.height, a.stride, b.pixels, b.width, b.height,
                                     b.stride, 4);
        case Resampler::nearest:
            return imaging::resample_nearest(a.pixels, a.width, a.height, a.stride, b.pixels, b.width,
                                             b.height, b.stride, 4);
        case Resampler::bilinear:
            return imaging::resize_bilinear(a.pixels, a.width, a.height, a.stride, b.pixels, b.width,
                                            b.height, b.stride, 4);
        case Resampler::bicubic:
            return imaging::resize_bicubic(a.pixels, a.width, a.height, a.stride, b.pixels, b.width, b.height,
                                           b.stride, 4);
        case Resampler::filtered:
            return imaging::resize_filtered(a.pixels, a.width, a.height, a.stride, b.pixels, b.width,
                                            b.height, b.stride, 4, index);
    }
    return false;
}

// A true result also promises two readable characters, which page_offset relies on when it indexes
// the string.
bool anchor_is(const char* anchor) {
    static constexpr const char* kAnchors[] = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
    if (!anchor) return false;
    for (const char* a : kAnchors)
        if (std::strcmp(anchor, a) == 0) return true;
    return false;
}

}  // namespace

// The name and both sides are checked before any layer is touched, so a bad argument changes
// nothing. Every layer is scaled to the full nw x nh, whatever its own size or proportions.
void resize_layers(Engine& e, int32_t nw, int32_t nh, const char* filter) {
    Resampler r{};
    int32_t index = -1;
    if (!resampler_for(filter, r, index) || !usable_side(nw) || !usable_side(nh)) return;
    for_each_document_layer(e, [&](int32_t, const Raster& old, Raster& out) {
        allocate_or_throw(out, nw, nh);
        return resample(r, index, old, out);
    });
}

// A null or unknown anchor gives 0, 0, the same as "TL". Going from width 100 to 300, dw is 200:
// "TC" gives x = 100 and "TR" gives 200. Shrinking to 51 makes dw -49, and the division truncates
// towards zero, so "TC" gives -24. Negative offsets cut the picture's left or top.
void page_offset(const char* anchor, int32_t w, int32_t h, int32_t nw, int32_t nh, int64_t& x, int64_t& y) {
    x = 0;
    y = 0;
    if (!anchor_is(anchor)) return;
    const int64_t dw = int64_t{nw} - w, dh = int64_t{nh} - h;
    if (anchor[1] == 'C') x = dw / 2;
    if (anchor[1] == 'R') x = dw;
    if (anchor[0] == 'M') y = dh / 2;
    if (anchor[0] == 'B') y = dh;
}

void resize_page(Engine& e, int32_t nw, int32_t nh, const char* anchor) {
    if (!usable_side(nw) || !usable_side(nh)) return;
    for_each_document_layer(e, [&](int32_t i, const Raster& old, Raster& out) {
        allocate_or_throw(out, nw, nh);
        // The new area is opaque white on the background and fully transparent on other layers.
        // The clear is needed for each layer because `out` may still hold the previous one.
        std::memset(out.pixels, i == kBackgroundSlot ? 0xFF : 0x00, out.bytes());
        int64_t x = 0, y = 0;
        page_offset(anchor, old.width, old.height, nw, nh, x, y);
        // Offsets beyond any page put the picture wholly off it.
        const auto clamp32 = [](int64_t v) {
            return static_cast<int32_t>(v < -kMaxCanvasSide * 2
                                            ? -kMaxCanvasSide * 2
                                            : (v > kMaxCanvasSide * 2 ? kMaxCanvasSide * 2 : v));
        };
        return imaging::overlay(old.pixels, old.width, old.height, old.stride, out.pixels, nw, nh, out.stride,
                                clamp32(x), clamp32(y), 4);
    });
}

// x1 and y1 are exclusive: x0 = 10 and x1 = 110 give a width of 100. Reversed or equal corners
// give a side below 1 and return early; the subtraction is done in 64 bits so extreme corners
// cannot overflow.
void crop_layers(Engine& e, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int64_t nw = int64_t{x1} - x0, nh = int64_t{y1} - y0;
    if (!usable_side(nw) || !usable_side(nh)) return;
    for_each_document_layer(e, [&](int32_t, const Raster& old, Raster& out) {
        allocate_or_throw(out, static_cast<int32_t>(nw), static_cast<int32_t>(nh));
        return imaging::crop(old.pixels, old.width, old.height, old.stride, x0, y0, out.width, out.height,
                             out.pixels, out.stride, 4);
    });
}

// The sides swap, so store_layer rebuilds every layer that is not square.
void rotate_layers(Engine& e, bool left) {
    for_each_document_layer(e, [&](int32_t, const Raster& old, Raster& out) {
        allocate_or_throw(out, old.height, old.width);
        return left ? imaging::rotate_left(old.pixels, old.width, old.height, old.stride, out.pixels,
                                           out.stride, 4)
                    : imaging::rotate_right(old.pixels, old.width, old.height, old.stride, out.pixels,
                                            out.stride, 4);
    });
}

// Mirrors the copy in `old` in place, then swaps it into `out`, where for_each_document_layer
// expects the result. A failed flip may spoil `old`, but that is only a copy and the slot keeps
// its pixels. The size never changes, so no slot is rebuilt.
void flip_layers(Engine& e, bool horizontal) {
    for_each_document_layer(e, [&](int32_t, Raster& old, Raster& out) {
        // flip_horizontal needs the pixel size to keep channels together, while flip_vertical
        // moves whole rows and takes their length in bytes.
        const bool ok = horizontal
                            ? imaging::flip_horizontal(old.pixels, old.width, old.height, old.stride, 4)
                            : imaging::flip_vertical(old.pixels, old.width * 4, old.height, old.stride);
        if (ok) std::swap(out, old);
        return ok;
    });
}

void warp_point_to_point(Engine& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!have_rgba32_buffers(e)) return;
    uint8_t* S = e.ipl.IPLSrcBuffer32.data();
    uint8_t* D = e.ipl.IPLDstBuffer32.data();
    const int32_t w = e.doc.W, h = e.doc.H;
    // The source stays premultiplied: a second warp without a refresh
    // premultiplies it again, as hosts have always seen.
    VEL_AdjustRGBA32PreFilter(S, w, h);
    // A failed push stores nothing, though the source buffer has already been premultiplied by
    // then.
    if (!imaging::push_image(S, w, h, 4, w * 4, D, {x1, y1}, {x2, y2}, 0)) return;
    VEL_AdjustRGBA32PostFilter(D, w, h);
    store_rgba32_masked(e, D);
}

// Mode 0 shifts the picture over a cleared buffer and ignores r, g, b and a. Other modes go
// through the transform list with the packed colour. A failing kernel returns before the merge.
void pan(Engine& e, int32_t dx, int32_t dy, int32_t mode, int32_t r, int32_t g, int32_t b, int32_t a,
         int32_t weigh) {
    if (!have_rgba32_buffers(e)) return;
    const uint8_t* S = e.ipl.IPLSrcBuffer32.data();
    uint8_t* D = e.ipl.IPLDstBuffer32.data();
    const int32_t w = e.doc.W, h = e.doc.H;
    // r = 1, g = 2, b = 3, a = 4 pack to 0x04030201. Values outside 0 .. 255 are not masked and
    // spill into the higher channels: g = 256 adds 1 to blue.
    if (mode != 0) {
        // Unsigned, so that any host bytes pack without overflow.
        const uint32_t c = static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                           static_cast<uint32_t>(b) * 65536u + static_cast<uint32_t>(a) * 16777216u;
        // The list is not local to this call, so it is emptied before the single offset is added.
        imaging::clear_all_transforms();
        if (!imaging::add_offset_transform(w, h, dx, dy, mode)) return;
        if (!imaging::transform_process(S, w, h, w * 4, D, w * 4, 4, 0, c)) return;
    } else {
        // The shifted picture covers only part of the buffer: with dx = 10, columns 0 .. 9 stay
        // zero instead of showing earlier output.
        std::memset(D, 0, e.ipl.IPLDstBuffer32.bytes());
        if (!imaging::overlay(S, w, h, w * 4, D, w, h, w * 4, dx, dy, 4)) return;
    }
    // Only the low byte counts, so 256 acts like 0.
    if (static_cast<uint8_t>(weigh) != 0) adjust_rgba32_by_mask_and_texture(e, D, 0, 0, w, h);
    merge_rgba32(e, D, 0, 255);
}

}  // namespace vel
