// Pixel exchange exports: loaders, readers, block converters, fills, pixel
// accessors and the host's 8-bit converters.
#include <cstddef>

#include "core/arith.h"
#include "core/engine.h"
#include "core/errors.h"
#include "layers/compositor.h"
#include "layers/pixel_exchange.h"
#include "platform/imaging/kernels.h"
#include "velcore.h"

using namespace vel;

namespace {

// Pixels in a tightly packed buffer. A zero or negative side gives 0, so the loops below run no
// times instead of turning a negative int into a huge unsigned count. Each side is widened before
// the multiplication because the product can exceed 32 bits.
std::size_t packed_count(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 0;
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

// The first pixel of the block at (x, y) of a plane `pitch_px` pixels wide,
// or null when no real plane could hold it: row strides and offsets that do
// not fit the address arithmetic are refused instead of wrapping.
const uint16_t* block_start(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t pitch_px) {
    // These limits also protect the callers' arithmetic: width * 4 (or * 3) and pitch_px * 8 are
    // formed as int32_t only after this check has passed. A negative pitch within the limit is
    // accepted and steps backwards through memory from row to row.
    if (!src || width <= 0 || width > INT32_MAX / 4 || pitch_px > INT32_MAX / 8 ||
        pitch_px < -(INT32_MAX / 8))
        return nullptr;
    // The offset counts uint16_t values, four per pixel, not bytes. With a pitch of 100, pixel (2,
    // 3) gives (3 * 100 + 2) * 4 = 1208. The 64-bit product cannot overflow, since the pitch limit
    // keeps its magnitude near 2^61 at most.
    const int64_t offset = (int64_t{y} * pitch_px + x) * 4;
    // Rejects something only where ptrdiff_t is narrower than 64 bits; there the cast below would
    // otherwise drop the high bits and point at an unrelated place.
    if (offset > PTRDIFF_MAX || offset < PTRDIFF_MIN) return nullptr;
    return src + static_cast<std::ptrdiff_t>(offset);
}

}  // namespace

extern "C" VEL_API void VEL_LoadRGBA32Layer(const uint8_t* src, int32_t stride, int32_t slot, int32_t x,
                                            int32_t y, int32_t width, int32_t height, int32_t weighted) {
    // Only the low byte of the flag decides, here and in the other loaders: 1 and -1 ask for the
    // weight, while 256 counts as false.
    load_rgba32_layer(engine(), src, stride, slot, x, y, width, height, static_cast<uint8_t>(weighted) != 0);
}

extern "C" VEL_API void VEL_LoadRGBA32Layer_GOOD(const uint8_t* src, int32_t stride, int32_t slot,
                                                 int32_t width, int32_t height, int32_t weighted) {
    load_rgba32_layer_at_origin(engine(), src, stride, slot, width, height,
                                static_cast<uint8_t>(weighted) != 0, false);
}

extern "C" VEL_API void VEL_LoadRGBA32Layer_GOOD2(const uint8_t* src, int32_t stride, int32_t slot,
                                                  int32_t width, int32_t height, int32_t weighted) {
    // Differs from the _GOOD export only in this last argument, which turns on fill_empty.
    load_rgba32_layer_at_origin(engine(), src, stride, slot, width, height,
                                static_cast<uint8_t>(weighted) != 0, true);
}

extern "C" VEL_API void VEL_LoadRGBA32(const uint8_t* src, int32_t stride, int32_t weighted) {
    Engine& e = engine();
    if (!e.layers.current) return;
    const LayerSlot& cur = *e.layers.current;
    // The block is as large as the current layer, not the canvas, so the host's buffer has to
    // match the layer's own width and height.
    load_rgba32_layer(e, src, stride, e.layers.current_index, 0, 0, cur.width, cur.height,
                      static_cast<uint8_t>(weighted) != 0);
}

extern "C" VEL_API void VEL_LoadRGBA32Into(const uint8_t* src, int32_t stride, int32_t slot, int32_t x,
                                           int32_t y, int32_t width, int32_t height) {
    // There is no flag here: the weight is always requested, which equals calling
    // VEL_LoadRGBA32Layer with weighted set to 1.
    load_rgba32_layer(engine(), src, stride, slot, x, y, width, height, true);
}

extern "C" VEL_API void VEL_LoadRGB24(const uint8_t* src, int32_t stride, int32_t weighted) {
    load_rgb24(engine(), src, stride, static_cast<uint8_t>(weighted) != 0);
}

extern "C" VEL_API void VEL_LoadRGB24ToAlpha(const uint8_t* src, int32_t stride, int32_t weighted) {
    load_rgb24_to_alpha(engine(), src, stride, static_cast<uint8_t>(weighted) != 0);
}

extern "C" VEL_API int32_t VEL_GetRGBA32Layer(uint8_t* dst, int32_t stride, int32_t slot) {
    return get_rgba32_layer(engine(), dst, stride, slot);
}

extern "C" VEL_API int32_t VEL_GetRGBA32(uint8_t* dst, int32_t stride) {
    Engine& e = engine();
    // Without a current layer the count is 0, the same answer as for a layer that has no plane, so
    // the host cannot tell the two cases apart.
    if (!e.layers.current) return 0;
    return get_rgba32_layer(e, dst, stride, e.layers.current_index);
}

extern "C" VEL_API void VEL_GetRGB24(uint8_t* dst, int32_t stride) {
    Engine& e = engine();
    // With no layer selected the buffer keeps its old contents, and the host gets no sign of it.
    if (e.layers.current) get_rgb24_layer(e, dst, stride, e.layers.current_index, false);
}

extern "C" VEL_API void VEL_GetRGB24FromAlpha(uint8_t* dst, int32_t stride) {
    Engine& e = engine();
    if (e.layers.current) get_rgb24_layer(e, dst, stride, e.layers.current_index, true);
}

extern "C" VEL_API void VEL_GetRGBA64Layer(uint16_t* dst, int32_t stride, int32_t slot) {
    get_rgba64_layer(engine(), dst, stride, slot);
}

extern "C" VEL_API void VEL_GetRGBA64LayerRect(uint16_t* dst, int32_t stride, int32_t slot, int32_t x,
                                               int32_t y, int32_t width, int32_t height) {
    get_rgba64_layer_rect(engine(), dst, stride, slot, x, y, width, height);
}

extern "C" VEL_API int32_t VEL_SetRGBA64Layer(const uint16_t* src, int32_t stride, int32_t slot) {
    return set_rgba64_layer(engine(), src, stride, slot);
}

extern "C" VEL_API void VEL_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                                               int32_t height, int32_t pitch_px, int32_t ignored,
                                               uint8_t* dst) {
    (void)ignored;
    const uint16_t* first = block_start(src, x, y, width, pitch_px);
    // The source pitch arrives in pixels and becomes bytes at 8 per pixel, while the output rows
    // are packed. A block 10 wide from a plane 100 wide reads rows 800 bytes apart and writes rows
    // of 40 bytes.
    if (first) rgba64_to_8bit(first, pitch_px * 8, dst, width * 4, width, height, 4);
}

extern "C" VEL_API void VEL_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                                               int32_t height, int32_t pitch_px, int32_t ignored,
                                               uint8_t* dst) {
    (void)ignored;
    const uint16_t* first = block_start(src, x, y, width, pitch_px);
    // Output rows are not padded to a multiple of four bytes: a width of 5 gives rows of 15 bytes,
    // not 16.
    if (first) rgba64_to_8bit(first, pitch_px * 8, dst, width * 3, width, height, 3);
}

// x and y only give the block's size: the caller positions both pointers.
extern "C" VEL_API void VEL_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                                   int32_t src_stride, int32_t x, int32_t y, int32_t width,
                                                   int32_t height) {
    (void)x;
    (void)y;
    rgba64_to_8bit(src, src_stride, dst, dst_stride, width, height, 3);
}

extern "C" VEL_API void VEL_GetRGB24FromRGBA64(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                               int32_t src_stride) {
    Engine& e = engine();
    // No size is passed, so both buffers have to cover the whole canvas at their given strides.
    rgba64_to_8bit(src, src_stride, dst, dst_stride, e.doc.W, e.doc.H, 3);
}

extern "C" VEL_API void VEL_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                                    int32_t src_stride, int32_t x, int32_t y, int32_t width,
                                                    int32_t height) {
    (void)x;
    (void)y;
    rgba64_to_8bit(src, src_stride, dst, dst_stride, width, height, 4);
}

extern "C" VEL_API void VEL_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dst_stride, int32_t width,
                                                int32_t height, const uint16_t* src, int32_t src_stride) {
    // The size comes from the caller, not the canvas, and sits before the source pointer, unlike
    // the parameter order of VEL_GetRGB24FromRGBA64.
    rgba64_to_8bit(src, src_stride, dst, dst_stride, width, height, 4);
}

extern "C" VEL_API void VEL_Clear(int32_t r, int32_t g, int32_t b, int32_t a) {
    clear_current_layer(engine(), r, g, b, a);
}

extern "C" VEL_API void VEL_ClearRGBA64(uint16_t* dst, int32_t stride, int32_t c0, int32_t c1, int32_t c2,
                                        int32_t c3) {
    Engine& e = engine();
    // Values are stored as 16-bit channels without the widening VEL_Clear applies: 255 stays 255
    // and is nearly black, and full 8-bit white needs 65280. Bits above the low 16 are dropped, so
    // 65536 becomes 0.
    const uint16_t value[4] = {static_cast<uint16_t>(c0), static_cast<uint16_t>(c1),
                               static_cast<uint16_t>(c2), static_cast<uint16_t>(c3)};
    clear_rgba64(dst, stride, e.doc.W, e.doc.H, value);
}

extern "C" VEL_API void VEL_ClearRGBA32(uint8_t* dst, int32_t stride, int32_t r, int32_t g, int32_t b,
                                        int32_t a) {
    Engine& e = engine();
    // Each channel keeps only its low byte and is not clamped: 256 becomes 0 and -1 becomes 255.
    const uint8_t value[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                              static_cast<uint8_t>(a)};
    clear_rgba32(dst, stride, e.doc.W, e.doc.H, value);
}

extern "C" VEL_API void VEL_ClearRGBA32Buf(uint8_t* dst, int32_t width, int32_t height, int32_t r, int32_t g,
                                           int32_t b, int32_t a) {
    const uint8_t value[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                              static_cast<uint8_t>(a)};
    // Rows of more than INT32_MAX bytes cannot be a host buffer.
    if (width > 0 && width <= INT32_MAX / 4) clear_rgba32(dst, width * 4, width, height, value);
}

extern "C" VEL_API void VEL_SetPixelRGB24(uint8_t* dst, int32_t stride, int32_t x, int32_t y, int32_t r,
                                          int32_t g, int32_t b) {
    const Engine& e = engine();
    // The bounds are the canvas's, not the buffer's, so dst has to be a canvas-sized RGB24 image.
    if (!dst || x < 0 || y < 0 || x >= e.doc.W || y >= e.doc.H) return;
    // Both products are formed in ptrdiff_t, so a large stride times y is not computed in 32 bits
    // where pointers are wider. With a stride of 300, pixel (2, 3) starts at byte 906.
    uint8_t* p = dst + static_cast<std::ptrdiff_t>(stride) * y + static_cast<std::ptrdiff_t>(x) * 3;
    // The channels are 16-bit values, not bytes: the mask keeps the low 16 bits before to8 narrows
    // them, so a host holding 8-bit colour has to widen it first.
    p[0] = to8(static_cast<uint32_t>(r) & 0xFFFFu);
    p[1] = to8(static_cast<uint32_t>(g) & 0xFFFFu);
    p[2] = to8(static_cast<uint32_t>(b) & 0xFFFFu);
}

extern "C" VEL_API int32_t VEL_GetRed64(int32_t x, int32_t y) {
    // The four accessors return the unconverted 16-bit channel. A result of 0 may be a real value,
    // a point off the canvas or no current layer.
    return current_channel_at(engine(), x, y, 0);
}
extern "C" VEL_API int32_t VEL_GetGreen64(int32_t x, int32_t y) {
    return current_channel_at(engine(), x, y, 1);
}
extern "C" VEL_API int32_t VEL_GetBlue64(int32_t x, int32_t y) {
    return current_channel_at(engine(), x, y, 2);
}
extern "C" VEL_API int32_t VEL_GetAlpha64(int32_t x, int32_t y) {
    return current_channel_at(engine(), x, y, 3);
}

extern "C" VEL_API void VEL_RGBToRGBA(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    if (!dst || !src) return;
    imaging::rgb_into_rgba(src, dst, packed_count(width, height));
}

extern "C" VEL_API void VEL_RGBAToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    // Packed rows both ways; the imaging kernel refuses sizes whose rows do not fit.
    if (width > 0 && width <= INT32_MAX / 4)
        imaging::rgba_to_rgb(src, width, height, width * 4, dst, width * 3);
}

extern "C" VEL_API void VEL_RGBAlphaToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    if (!dst || !src) return;
    const std::size_t n = packed_count(width, height);
    // Alpha becomes grey: (10, 20, 30, 200) gives (200, 200, 200). Going upwards also works in
    // place, because pixel i writes up to byte 3i + 2 and later pixels read beyond that.
    for (std::size_t i = 0; i < n; ++i) dst[i * 3] = dst[i * 3 + 1] = dst[i * 3 + 2] = src[i * 4 + 3];
}

extern "C" VEL_API void VEL_RGBToRGBAlpha(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    if (!dst || !src) return;
    const std::size_t n = packed_count(width, height);
    // Only the alpha byte is written, and the colour already in dst stays. The plain average
    // rounds down: (10, 20, 32) gives 62 / 3 = 20. The buffers must not be the same, since pixel 0
    // would write byte 3, the red of pixel 1, before it is read.
    for (std::size_t i = 0; i < n; ++i)
        dst[i * 4 + 3] = static_cast<uint8_t>((uint32_t{src[i * 3]} + src[i * 3 + 1] + src[i * 3 + 2]) / 3u);
}
