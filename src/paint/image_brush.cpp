/*
 * Keeps the image brush's picture and carries it through its stages into the blend buffer.
 * Loading, filling, recolouring or picking a strip frame changes the source; sizing scales the
 * source into the sized brush; rotating turns an 8-bit copy of the sized brush. A later stage does
 * not follow a change of an earlier one by itself, so sizing must be run again after the source
 * changes, and rotating again after sizing. Pixels are RGBA in packed rows with 16 bits a channel,
 * except the 8-bit rasters used for turning and for files.
 */
#include "paint/image_brush.h"

#include <algorithm>
#include <cstring>

#include "core/arith.h"
#include "layers/pixel_exchange.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/kernels.h"
#include "platform/script_fx/script_effects.h"

namespace vel {
namespace {

// 8-bit channel values to 16 bits by 257 (255 becomes 65535), keeping the
// low 16 bits of whatever the host passed.
uint16_t times257(int32_t v) {
    // The product is taken unsigned, so that an odd host value wraps instead of overflowing: 256
    // gives 256 and -1 gives 65279.
    return static_cast<uint16_t>(static_cast<uint32_t>(v) * 257u);
}

// RGBA64 values of a w x h picture; a size no address space holds (or a
// negative side) gives SIZE_MAX, which the heap refuses, rather than a
// count that wrapped around to something small.
std::size_t square_values(int32_t w, int32_t h) {
    std::size_t n = 0;
    return area_count(w, h, 4, n) ? n : SIZE_MAX;
}

// Widens w x h RGBA32 rows into packed RGBA64 (v << 8).
void widen(const uint8_t* src, int32_t w, int32_t h, int32_t stride, uint16_t* dst) {
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = src + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        uint16_t* o = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        // Here 255 becomes 65280, not the 65535 that times257 gives.
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * 4; ++i) o[i] = to16(p[i]);
    }
}

// Narrows a packed w x h RGBA64 picture into a packed RGBA32 one.
void narrow(const uint16_t* src, int32_t w, int32_t h, uint8_t* dst) {
    // Both strides are in bytes: 8 for a 16-bit pixel, 4 for an 8-bit one.
    rgba64_to_8bit(src, w * 8, dst, w * 4, w, h, 4);
}

bool fits(const uint8_t* pixels, int32_t w, int32_t h, int32_t stride) {
    // The stride is in bytes and may exceed the row, but not fall short of it. The comparison is
    // made in 64 bits because w * 4 can pass the int32 range.
    return pixels && w > 0 && h > 0 && stride >= 0 && static_cast<int64_t>(stride) >= int64_t{w} * 4;
}

// Takes ownership of the pixels and sets the sides with them, since other methods index the source
// by these sides. The sized brush and the turned picture keep the old image until they are made
// again.
void replace_source(ImageBrush& b, HeapBuffer<uint16_t>&& pixels, int32_t w, int32_t h) {
    b.source = std::move(pixels);
    b.source_w = w;
    b.source_h = h;
}

// A new brush_size square source, every value from `fill`.
void make_square_source(ImageBrush& b, int32_t brush_size, uint16_t r, uint16_t g, uint16_t bl, uint16_t a) {
    HeapBuffer<uint16_t> px;
    px.allocate_or_throw(square_values(brush_size, brush_size));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = bl;
        px[i + 3] = a;
    }
    replace_source(b, std::move(px), brush_size, brush_size);
}

}  // namespace

bool load_image_brush_rgba32(ImageBrush& b, const uint8_t* pixels, int32_t w, int32_t h, int32_t stride,
                             int32_t max_side) {
    if (!fits(pixels, w, h, stride) || w > max_side || h > max_side) return false;
    // The new picture is made before the old one goes, so a refused
    // allocation leaves the brush as it was.
    HeapBuffer<uint16_t> px;
    px.allocate_or_throw(square_values(w, h));
    widen(pixels, w, h, stride, px.data());
    replace_source(b, std::move(px), w, h);
    return true;
}

bool load_image_brush_strip_rgba32(ImageBrush& b, const uint8_t* pixels, int32_t w, int32_t h, int32_t stride,
                                   int32_t max_side) {
    // A strip narrower than one frame would have no frame to show.
    if (!fits(pixels, w, h, stride) || h > max_side || w < h) return false;
    // Both buffers are allocated and filled before the brush is touched, so a failed allocation
    // leaves the old strip and source in place.
    HeapBuffer<uint16_t> strip;
    HeapBuffer<uint16_t> frame;
    strip.allocate_or_throw(square_values(w, h));
    frame.allocate_or_throw(square_values(h, h));
    widen(pixels, w, h, stride, strip.data());
    std::memset(frame.data(), 0, frame.bytes());
    b.strip = std::move(strip);
    b.strip_w = w;
    b.strip_h = h;
    // Whole frames only: a 1000 x 300 strip has 3, and its last 100 columns are not used.
    b.frame_count = w / h;
    // The source stays clear until copy_from_image_brush_array puts a frame into it.
    replace_source(b, std::move(frame), h, h);
    return true;
}

void fill_image_brush(ImageBrush& b, int32_t r, int32_t g, int32_t bl, int32_t brush_size) {
    if (brush_size <= 0) return;
    make_square_source(b, brush_size, times257(r), times257(g), times257(bl), 65535);
}

void color_image_brush(ImageBrush& b, int32_t r, int32_t g, int32_t bl, int32_t brush_size) {
    if (!b.source) {
        if (brush_size <= 0) return;
        // The white is overwritten by the loop below; what lasts from this square is its opaque
        // alpha.
        make_square_source(b, brush_size, 65535, 65535, 65535, 65535);
    }
    const auto cr = times257(r);
    const auto cg = times257(g);
    const auto cb = times257(bl);
    uint16_t* p = b.source.data();
    // Stepping by whole pixels and leaving p[i + 3] alone is what keeps the picture's shape while
    // its colour changes.
    for (std::size_t i = 0; i + 3 < b.source.size(); i += 4) {
        p[i] = cr;
        p[i + 1] = cg;
        p[i + 2] = cb;
    }
}

void copy_to_image_brush(ImageBrush& b, const uint16_t* blend, int32_t s, int32_t brush_size) {
    if (brush_size <= 0) return;
    HeapBuffer<uint16_t> px;
    px.allocate_or_throw(square_values(brush_size, brush_size));
    // Cleared first because the copy below may cover only part of the square, or nothing when
    // there is no blend buffer.
    std::memset(px.data(), 0, px.bytes());
    if (blend && s > 0) {
        // With a brush size of 100 and s of 64, the top-left 64 x 64 pixels are copied and the
        // rest stays clear. The two pictures have different row lengths, so the copy goes row by
        // row.
        const int32_t n = std::min(brush_size, s);
        for (int32_t y = 0; y < n; ++y)
            std::memcpy(px.data() + static_cast<std::size_t>(y) * brush_size * 4,
                        blend + static_cast<std::size_t>(y) * static_cast<std::size_t>(s) * 4,
                        static_cast<std::size_t>(n) * 4 * sizeof(uint16_t));
    }
    replace_source(b, std::move(px), brush_size, brush_size);
}

bool size_image_brush(ImageBrush& b, int32_t brush_size) {
    if (!b.source || brush_size <= 0) return false;
    // The sized brush is square, so its width alone tells whether the buffer can be reused.
    if (b.sized && b.sized_w != brush_size) b.sized.release();
    if (!b.sized) {
        b.sized.allocate_or_throw(square_values(brush_size, brush_size));
        std::memset(b.sized.data(), 0, b.sized.bytes());
        b.sized_w = brush_size;
        b.sized_h = brush_size;
    }
    // The narrowed copy no longer matches. Clearing the flag makes the next rotation narrow again,
    // and until then copy_from_image_brush_rotate lays nothing.
    b.rotation_ready = 0;
    // Equal widths mean equal packed rows, so one block copy does it. The row count is limited by
    // the source height, as a loaded picture need not be square.
    if (brush_size == b.source_w) {
        const int32_t rows = std::min(brush_size, b.source_h);
        std::memcpy(b.sized.data(), b.source.data(), square_values(brush_size, rows) * sizeof(uint16_t));
        return true;
    }
    // Whole 16-bit values are scaled, so the low byte never leaks into the high one.
    const int32_t src_stride = b.source_w * 8;
    const int32_t dst_stride = brush_size * 8;
    // The width alone picks the method, and the result is square whatever the source's shape: a
    // 200 x 100 source at brush size 50 is squeezed to 50 x 50.
    if (brush_size < b.source_w)
        return imaging::decimate16(b.source.data(), b.source_w, b.source_h, src_stride, b.sized.data(),
                                   brush_size, brush_size, dst_stride, 4);
    return imaging::resize_bilinear16(b.source.data(), b.source_w, b.source_h, src_stride, b.sized.data(),
                                      brush_size, brush_size, dst_stride, 4);
}

bool rotate_image_brush(ImageBrush& b, int32_t degrees, RotateInPlace rotate) {
    if (!b.sized || !rotate) return false;
    const int32_t w = b.sized_w;
    const int32_t h = b.sized_h;
    imaging::Raster& copy = b.rotation_copy;
    imaging::Raster& result = b.rotation_result;
    // The copy is narrowed once per sizing and itself never turned. Each rotation starts from it,
    // so successive turns do not add up or wear the picture down.
    if (!b.rotation_ready || !copy || !result) {
        b.rotation_ready = 0;
        if (copy.width != w || copy.height != h || copy.channels != 4) copy.allocate(w, h, 4);
        if (result.width != w || result.height != h || result.channels != 4) result.allocate(w, h, 4);
        if (!copy || !result) return false;
        narrow(b.sized.data(), w, h, copy.pixels);
        b.rotation_ready = 1;
    }
    HeapBuffer<uint8_t> plane;
    if (!plane.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))) return false;
    // The turn the rotation is asked for, reduced to one revolution so that
    // no host angle overflows.
    const auto angle = static_cast<int32_t>(((360 - int64_t{degrees}) % 360 + 360) % 360);
    // Pass 1: the alpha, carried through channel 0 so that it is treated as a
    // colour and turned exactly as the colour will be.
    uint8_t* alpha_only[4] = {nullptr, nullptr, nullptr, plane.data()};
    // The position of the one non-null plane says which channel is meant: here the alpha plane is
    // written to, and read back from, channel 0.
    const uint8_t* into_first[4] = {plane.data(), nullptr, nullptr, nullptr};
    uint8_t* from_first[4] = {plane.data(), nullptr, nullptr, nullptr};
    // The rotation works in place, so each pass begins with a fresh copy of the unturned picture.
    std::memcpy(result.pixels, copy.pixels, result.bytes());
    if (!imaging::split_channels(copy.pixels, w, h, copy.stride, 4, alpha_only) ||
        !imaging::combine_channels(into_first, w, h, result.pixels, result.stride, 4) ||
        !rotate(result.pixels, w, h, angle) ||
        !imaging::split_channels(result.pixels, w, h, result.stride, 4, from_first))
        return false;
    // Pass 2: the colour, then the turned alpha put back in its place.
    std::memcpy(result.pixels, copy.pixels, result.bytes());
    const uint8_t* into_alpha[4] = {nullptr, nullptr, nullptr, plane.data()};
    // Both passes use the same angle, or alpha and colour would part. It is 360 minus the request,
    // brought into 0..359: 90 gives 270, and so does 450.
    return rotate(result.pixels, w, h, angle) &&
           imaging::combine_channels(into_alpha, w, h, result.pixels, result.stride, 4);
}

void copy_from_image_brush(ImageBrush& b, int32_t keep_percent, uint16_t* blend, int32_t s,
                           int32_t brush_size) {
    const int32_t k = trunc_i32(keep_percent * 2.55);
    // Sizing here means that no separate call is needed, but it also clears rotation_ready, so a
    // turned picture must be made again before it can be laid.
    size_image_brush(b, brush_size);
    if (!b.sized || !blend || s <= 0) return;
    const int32_t cols = std::min(b.sized_w, s);
    const int32_t rows = std::min(b.sized_h, s);
    const auto keep = static_cast<uint32_t>(k);
    // The weights add up to 255 while the shift divides by 256. At 50 percent k is 127 and take
    // 128, so 40000 under a brush value of 10000 becomes 6360000 >> 8 = 24843.
    const uint32_t take = 255u - keep;
    for (int32_t y = 0; y < rows; ++y) {
        const uint16_t* p = b.sized.data() + static_cast<std::size_t>(y) * b.sized_w * 4;
        uint16_t* o = blend + static_cast<std::size_t>(y) * static_cast<std::size_t>(s) * 4;
        // k = 0 is taken apart because weighing by 255 would turn a brush value of 65535 into
        // 65279.
        for (std::size_t i = 0; i < static_cast<std::size_t>(cols) * 4; ++i)
            o[i] = k == 0 ? p[i] : static_cast<uint16_t>((o[i] * keep + p[i] * take) >> 8);
    }
}

void copy_from_image_brush_rotate(ImageBrush& b, int32_t keep_percent, uint16_t* blend, int32_t s) {
    const int32_t k = trunc_i32(keep_percent * 2.55);
    const imaging::Raster& r = b.rotation_result;
    // Needs a finished rotate_image_brush since the last sizing; unlike copy_from_image_brush,
    // this does no sizing of its own.
    if (!r || !b.rotation_ready || !blend || s <= 0) return;
    const int32_t cols = std::min(r.width, s);
    const int32_t rows = std::min(r.height, s);
    const auto keep = static_cast<uint32_t>(k);
    const uint32_t take = 255u - keep;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* p = r.row(y);
        uint16_t* o = blend + static_cast<std::size_t>(y) * static_cast<std::size_t>(s) * 4;
        for (std::size_t i = 0; i < static_cast<std::size_t>(cols) * 4; ++i) {
            const uint32_t q = to16(p[i]);
            o[i] = k == 0 ? static_cast<uint16_t>(q) : static_cast<uint16_t>((q * take + o[i] * keep) >> 8);
        }
    }
}

void copy_from_image_brush_array(ImageBrush& b, float t) {
    if (!b.source || !b.strip || b.frame_count <= 0) return;
    const int32_t h = b.strip_h;
    // t must lie in [0, 1); a frame past either end of the strip is clipped
    // to the nearest one rather than read out of bounds.
    const float pos = static_cast<float>(b.frame_count) * t;
    // With 4 frames, t = 0.5 gives frame 2 and t = 1 gives 3. The limit is applied before the
    // conversion, so a huge t cannot overflow the integer, and a NaN fails the comparison and
    // gives 0.
    int32_t f = pos > 0.0f ? static_cast<int32_t>(std::min(pos, static_cast<float>(b.frame_count - 1))) : 0;
    f = std::clamp(f, 0, b.frame_count - 1);
    if (b.source_w != h || b.source_h != h) {
        // Another picture was loaded since the strip: the frame needs its own room.
        HeapBuffer<uint16_t> frame;
        frame.allocate_or_throw(square_values(h, h));
        replace_source(b, std::move(frame), h, h);
    }
    // A frame is a column block of the strip, so its rows lie strip_w pixels apart. With h = 64
    // and strip_w = 256, row 1 of frame 2 starts at pixel 256 + 128 = 384.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(
            b.source.data() + static_cast<std::size_t>(y) * h * 4,
            b.strip.data() + (static_cast<std::size_t>(y) * b.strip_w + static_cast<std::size_t>(f) * h) * 4,
            static_cast<std::size_t>(h) * 4 * sizeof(uint16_t));
}

bool load_image_brush_file(ImageBrush& b, const char* path, int32_t max_side) {
    imaging::Raster picture;
    if (!path || !imaging::read_image_rgba(path, picture)) return false;
    // The pixels are widened into the brush's own buffer, so the raster may go when this returns.
    return load_image_brush_rgba32(b, picture.pixels, picture.width, picture.height, picture.stride,
                                   max_side);
}

bool load_image_brush_strip_file(ImageBrush& b, const char* path, int32_t max_side) {
    imaging::Raster picture;
    if (!path || !imaging::read_image_rgba(path, picture)) return false;
    return load_image_brush_strip_rgba32(b, picture.pixels, picture.width, picture.height, picture.stride,
                                         max_side);
}

bool save_image_brush(const ImageBrush& b, const char* path) {
    if (!b.source || !path) return false;
    imaging::Raster rgba;
    // A failed allocation throws, while a missing source or path only returns false.
    if (!rgba.allocate(b.source_w, b.source_h, 4)) throw std::bad_alloc();
    narrow(b.source.data(), b.source_w, b.source_h, rgba.pixels);
    return imaging::write_png_rgba(path, rgba.pixels, rgba.width, rgba.height, rgba.stride, 72);
}

bool rotate_by_effect(uint8_t* pixels, int32_t w, int32_t h, int32_t degrees) {
    if (!script_fx::initialize()) return false;
    bool ok = false;
    // finish() is reached whether or not the effect could be added, so a successful initialize()
    // is paired with it on both paths.
    if (script_fx::add_effect(script_fx::kRotateEffect, 1)) {
        script_fx::set_effect_value(0, 3, degrees);
        script_fx::set_effect_value(0, 4, 100);
        ok = script_fx::execute_on_image(pixels, w, h);
    }
    script_fx::finish();
    return ok;
}

}  // namespace vel
