// Pixel-format conversions of the imaging library: grey, channel order,
// alpha premultiplication, planes, and RGB to RGBA and back.
#include <algorithm>

#include "platform/imaging/kernel_checks.h"
#include "platform/imaging/kernels.h"
#include "platform/imaging/levels.h"

namespace vel::imaging {

using detail::offset;
using detail::valid_raster;

// The first three bytes of each pixel go to luma8 in stored order. With bpp 4 the fourth byte is
// only stepped over, so transparency has no effect on the grey.
bool to_grayscale8(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, int32_t bpp, uint8_t* dst,
                   int32_t dst_stride) {
    if (bpp != 3 && bpp != 4) return false;
    if (!valid_raster(src, w, h, src_stride, bpp) || !valid_raster(dst, w, h, dst_stride, 1)) return false;
    const auto step = static_cast<std::size_t>(bpp);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = src + offset(y, src_stride);
        uint8_t* o = dst + offset(y, dst_stride);
        for (int32_t x = 0; x < w; ++x, p += step) {
            o[x] = static_cast<uint8_t>(luma8(p[0], p[1], p[2]));
        }
    }
    return true;
}

// Exchanges bytes 0 and 2 of each 4-byte pixel in place and leaves bytes 1 and 3 alone, so a
// second call restores the picture.
bool swap_rb(uint8_t* pixels, int32_t w, int32_t h, int32_t stride) {
    if (!valid_raster(pixels, w, h, stride, 4)) return false;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = pixels + offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += 4) {
            const uint8_t t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    }
    return true;
}

// Both quotients stay far inside int32 (below 256 and 65026), so the casts
// cut toward zero exactly as the rule says.
bool premultiply_rgba(uint8_t* pixels, int32_t w, int32_t h, int32_t stride) {
    if (!valid_raster(pixels, w, h, stride, 4)) return false;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = pixels + offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += 4) {
            const uint32_t a = p[3];
            // Opaque pixels must be skipped: the + 1 below would turn 255 into 256, which the byte
            // cast wraps to 0. Fully transparent pixels keep their colour bytes; they are not
            // cleared.
            if (a == 0 || a == 255) continue;
            // With alpha 128 a channel of 200 becomes 128 / 255 * 201 = 100.89, cut to 100.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(static_cast<int32_t>((a / 255.0) * (p[c] + 1)));
        }
    }
    return true;
}

// Divides each colour byte by alpha / 255, which reverses premultiply_rgba up to the fractions
// both cut off: 100 at alpha 128 gives 199.2, so 199 where 200 went in. `skip_opaque` only saves
// work, since at alpha 255 the divisor is 1 and the bytes come out unchanged.
bool unpremultiply_rgba(uint8_t* pixels, int32_t w, int32_t h, int32_t stride, bool skip_opaque) {
    if (!valid_raster(pixels, w, h, stride, 4)) return false;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = pixels + offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += 4) {
            const uint32_t a = p[3];
            // Alpha 0 would divide by zero, so such pixels keep their bytes.
            if (a == 0 || (skip_opaque && a == 255)) continue;
            // A colour byte may exceed its alpha: 200 at alpha 100 gives 510, which is held at 255
            // where the byte cast would otherwise wrap it.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(static_cast<int32_t>(p[c] / (a / 255.0)), 255));
        }
    }
    return true;
}

// `planes` must have bpp entries. Each plane is packed, w bytes per row whatever the source
// stride, so it must hold w * h bytes.
bool split_channels(const uint8_t* src, int32_t w, int32_t h, int32_t stride, int32_t bpp,
                    uint8_t* const* planes) {
    if (!planes || bpp < 1 || bpp > 8 || !valid_raster(src, w, h, stride, bpp)) return false;
    const auto step = static_cast<std::size_t>(bpp);
    const auto pw = static_cast<std::size_t>(w);
    for (int32_t c = 0; c < bpp; ++c) {
        uint8_t* plane = planes[c];
        // A null entry means the caller does not want that channel.
        if (!plane) continue;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* p = src + offset(y, stride) + c;
            uint8_t* o = plane + static_cast<std::size_t>(y) * pw;
            for (std::size_t x = 0; x < pw; ++x) o[x] = p[x * step];
        }
    }
    return true;
}

// The reverse of split_channels, with the same packed planes.
bool combine_channels(const uint8_t* const* planes, int32_t w, int32_t h, uint8_t* dst, int32_t stride,
                      int32_t bpp) {
    if (!planes || bpp < 1 || bpp > 8 || !valid_raster(dst, w, h, stride, bpp)) return false;
    const auto step = static_cast<std::size_t>(bpp);
    const auto pw = static_cast<std::size_t>(w);
    for (int32_t c = 0; c < bpp; ++c) {
        const uint8_t* plane = planes[c];
        // A null plane leaves its channel in `dst` as it was, so a single channel can be replaced
        // in an existing picture.
        if (!plane) continue;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* p = plane + static_cast<std::size_t>(y) * pw;
            uint8_t* o = dst + offset(y, stride) + c;
            for (std::size_t x = 0; x < pw; ++x) o[x * step] = p[x];
        }
    }
    return true;
}

// The buffers must not overlap: output pixels are wider than input pixels, so writing the first
// one would already cover the start of the second.
bool rgb_to_rgba(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride, uint8_t alpha) {
    if (!valid_raster(src, w, h, src_stride, 3) || !valid_raster(dst, w, h, dst_stride, 4)) return false;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = src + offset(y, src_stride);
        uint8_t* o = dst + offset(y, dst_stride);
        for (int32_t x = 0; x < w; ++x, p += 3, o += 4) {
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
            o[3] = alpha;
        }
    }
    return true;
}

// Alpha is dropped without blending, so a transparent pixel shows its stored colour in full.
bool rgba_to_rgb(const uint8_t* src, int32_t w, int32_t h, int32_t src_stride, uint8_t* dst,
                 int32_t dst_stride) {
    if (!valid_raster(src, w, h, src_stride, 4) || !valid_raster(dst, w, h, dst_stride, 3)) return false;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = src + offset(y, src_stride);
        uint8_t* o = dst + offset(y, dst_stride);
        for (int32_t x = 0; x < w; ++x, p += 4, o += 3) {
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
        }
    }
    return true;
}

// `count` is in pixels, and nothing is checked here. The alpha bytes are not written, so the
// caller has to set them.
void rgb_into_rgba(const uint8_t* rgb, uint8_t* rgba, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        rgba[i * 4] = rgb[i * 3];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
    }
}

}  // namespace vel::imaging
