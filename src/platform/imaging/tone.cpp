// Tone kernels: negative, posterize, solarize and per-channel auto-levels.
#include <algorithm>
#include <cstddef>

#include "platform/imaging/artistic.h"
#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

namespace {

// Applies a 256-entry table to the first `channels` channels of each pixel.
void apply_table(uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t channels,
                 const uint8_t* table) {
    for (int32_t y = 0; y < h; ++y) {
        // Each row is found from its own offset, so any padding between rows is neither read nor
        // written.
        uint8_t* p = pixels + detail::offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += bpp)
            for (int32_t c = 0; c < channels; ++c) p[c] = table[p[c]];
    }
}

bool colour_raster(const uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride) {
    return (bpp == 3 || bpp == 4) && detail::valid_raster(pixels, w, h, stride, bpp);
}

}  // namespace

bool invert_image(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                  int32_t options) {
    if (!colour_raster(pixels, width, height, bpp, stride)) return false;
    uint8_t table[256];
    for (int32_t v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255 - v);
    // Bit 0 of `options` extends the negative to the fourth channel of 4-byte pixels; with 3-byte
    // pixels it changes nothing.
    apply_table(pixels, width, height, bpp, stride, (options & 1) ? bpp : 3, table);
    return true;
}

bool posterize_rgb(uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t levels) {
    if (!colour_raster(pixels, width, height, 3, stride)) return false;
    // Counts outside 2..256 fall back to 4, which also keeps n - 1 from being zero. With n = 4,
    // value 100 falls in step 100 * 4 / 256 = 1 and becomes 85, while 255 falls in step 3 and
    // stays 255.
    const int32_t n = (levels < 2 || levels > 256) ? 4 : levels;
    uint8_t table[256];
    // Step k of n covers an equal share of 0..255 and shows the value k * 255 / (n - 1).
    for (int32_t v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>((v * n / 256) * 255 / (n - 1));
    apply_table(pixels, width, height, 3, stride, 3, table);
    return true;
}

bool solarize_image(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                    int32_t threshold) {
    if (!colour_raster(pixels, width, height, bpp, stride)) return false;
    // A threshold outside 1..255 becomes 128. The threshold value itself is inverted: at 128, 127
    // stays 127 and 200 becomes 55.
    const int32_t t = (threshold <= 0 || threshold > 255) ? 128 : threshold;
    uint8_t table[256];
    for (int32_t v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v >= t ? 255 - v : v);
    apply_table(pixels, width, height, bpp, stride, 3, table);
    return true;
}

bool histogram_stretch(uint8_t* pixels, int32_t width, int32_t height, int32_t bpp, int32_t stride,
                       double low_pct, double high_pct, int32_t channel_mask) {
    // The self-comparisons refuse NaN, which std::clamp would let through to the integer casts
    // below.
    if (bpp < 1 || bpp > 4 || !detail::valid_raster(pixels, width, height, stride, bpp) ||
        !(low_pct == low_pct) || !(high_pct == high_pct))
        return false;
    // Every channel is counted before any pixel is written, so the tables rest on the original
    // values.
    uint64_t counts[4][256] = {};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = pixels + detail::offset(y, stride);
        for (int32_t x = 0; x < width; ++x, p += bpp)
            for (int32_t c = 0; c < bpp; ++c) ++counts[c][p[c]];
    }
    const uint64_t total = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const double lo_share = std::clamp(low_pct, 0.0, 100.0) * 0.01,
                 hi_share = std::clamp(high_pct, 0.0, 100.0) * 0.01;
    // The cuts are pixel counts, rounded down: 1 percent of 10000 pixels is 100, so the 101st
    // darkest pixel sets lo.
    const uint64_t lo_cut = static_cast<uint64_t>(lo_share * static_cast<double>(total));
    const uint64_t hi_cut = static_cast<uint64_t>(hi_share * static_cast<double>(total));
    for (int32_t c = 0; c < bpp; ++c) {
        // Bit c selects channel c; an unselected one keeps its bytes, and the fourth channel is
        // stretched like the others if bit 3 is set.
        if (!(channel_mask & (1 << c))) continue;
        // The darkest value with more than lo_cut pixels at or below it, and
        // the lightest with more than hi_cut at or above it.
        int32_t lo = 0, hi = 255;
        uint64_t run = 0;
        // With a cut of 0 this stops at the darkest value present. At 100 percent the run never
        // exceeds the cut, so lo ends at 255 and the channel is skipped below.
        for (; lo < 255; ++lo) {
            run += counts[c][lo];
            if (run > lo_cut) break;
        }
        run = 0;
        for (; hi > 0; --hi) {
            run += counts[c][hi];
            if (run > hi_cut) break;
        }
        // Cuts large enough to make the two ends meet or cross also leave the channel as it is, so
        // hi - lo is positive in the division.
        if (hi <= lo) continue;  // a flat channel has no range to spread
        uint8_t table[256];
        for (int32_t v = 0; v < 256; ++v) {
            // Working in half steps rounds to the nearest value: with lo = 50 and hi = 200, v =
            // 101 gives s = 173 and then 87, where the exact result is 86.7. Values outside lo..hi
            // are clamped and land on 0 or 255.
            const int32_t s = (std::clamp(v, lo, hi) - lo) * 255 * 2 / (hi - lo);
            table[v] = static_cast<uint8_t>((s + 1) / 2);
        }
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* p = pixels + detail::offset(y, stride) + c;
            for (int32_t x = 0; x < width; ++x, p += bpp) *p = table[*p];
        }
    }
    return true;
}

}  // namespace vel::imaging
