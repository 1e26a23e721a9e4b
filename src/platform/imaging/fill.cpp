// Scanline region walking and the fills built on it.
#include "platform/imaging/fill.h"

#include <algorithm>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

namespace {

using detail::offset;

inline uint32_t channel(uint32_t colour, int32_t c) {
    return (colour >> (8 * c)) & 255u;
}

// Squared distance on the selected channels; 64 bits, as four channels of
// 255^2 already pass 2^18 and the tolerance is the host's.
template <class Sel>
inline int64_t distance(const uint8_t* p, const uint8_t* ref, int32_t bpp, Sel selected) {
    int64_t sum = 0;
    for (int32_t c = 0; c < bpp; ++c) {
        if (!selected(c)) continue;
        const int32_t d = static_cast<int32_t>(p[c]) - static_cast<int32_t>(ref[c]);
        sum += static_cast<int64_t>(d) * d;
    }
    return sum;
}

inline int32_t colour_channels(int32_t bpp) {
    return bpp >= 3 ? 3 : bpp;
}

// A growable stack of row seeds (x, y) in engine heap blocks.
class SeedStack {
  public:
    bool push(int32_t x, int32_t y) {
        if (size_ + 2 > items_.size()) {
            HeapBuffer<int32_t> bigger;
            const std::size_t want = std::max<std::size_t>(1024, items_.size() * 2);
            if (!bigger.allocate(want)) return false;
            if (size_) std::memcpy(bigger.data(), items_.data(), size_ * sizeof(int32_t));
            items_ = std::move(bigger);
        }
        items_[size_++] = x;
        items_[size_++] = y;
        return true;
    }
    bool pop(int32_t& x, int32_t& y) {
        if (size_ == 0) return false;
        y = items_[--size_];
        x = items_[--size_];
        return true;
    }

  private:
    HeapBuffer<int32_t> items_;
    std::size_t size_ = 0;
};

// Walks the region connected to (sx, sy) in which `inside(x, y)` holds,
// marking every pixel of it with 1 in `seen` (w x h bytes, cleared by the
// caller) and calling `span(y, l, r)` for each row run [l, r] as it is
// found. Each run is marked before its neighbours are looked at, so every
// pixel is visited once however the region winds.
template <class Inside, class Span>
bool walk_region(int32_t w, int32_t h, int32_t sx, int32_t sy, bool diagonal, uint8_t* seen, Inside inside,
                 Span span) {
    auto at = [&](int32_t x, int32_t y) -> uint8_t& {
        return seen[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    };
    SeedStack stack;
    if (!stack.push(sx, sy)) return false;
    int32_t x = 0, y = 0;
    while (stack.pop(x, y)) {
        if (at(x, y) || !inside(x, y)) continue;
        int32_t l = x, r = x;
        while (l > 0 && !at(l - 1, y) && inside(l - 1, y)) --l;
        while (r + 1 < w && !at(r + 1, y) && inside(r + 1, y)) ++r;
        std::memset(&at(l, y), 1, static_cast<std::size_t>(r - l + 1));
        span(y, l, r);
        const int32_t from = diagonal ? std::max(l - 1, 0) : l;
        const int32_t to = diagonal ? std::min(r + 1, w - 1) : r;
        for (int32_t ny = y - 1; ny <= y + 1; ny += 2) {
            if (ny < 0 || ny >= h) continue;
            // One seed per run of candidates in the neighbouring row.
            bool in_run = false;
            for (int32_t nx = from; nx <= to; ++nx) {
                const bool candidate = !at(nx, ny) && inside(nx, ny);
                if (candidate && !in_run && !stack.push(nx, ny)) return false;
                in_run = candidate;
            }
        }
    }
    return true;
}

bool walk_mode(int32_t mode, bool& diagonal) {
    if (mode != 0 && mode != 1) return false;
    diagonal = mode == 0;
    return true;
}

bool seed_inside(PixelPoint seed, int32_t w, int32_t h) {
    return seed.x >= 0 && seed.y >= 0 && seed.x < w && seed.y < h;
}

}  // namespace

bool flood_fill(uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride, PixelPoint seed,
                uint32_t colour, int32_t mode, int32_t tolerance) {
    bool diagonal = false;
    if (bpp < 1 || bpp > 4 || !detail::valid_raster(pixels, w, h, stride, bpp) ||
        !walk_mode(mode, diagonal) || !seed_inside(seed, w, h))
        return false;
    HeapBuffer<uint8_t> seen;
    if (!seen.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))) return false;
    std::memset(seen.data(), 0, seen.bytes());
    const int32_t n = colour_channels(bpp);
    uint8_t ref[4] = {};
    std::memcpy(ref, pixels + offset(seed.y, stride) + static_cast<std::size_t>(seed.x) * bpp, bpp);
    const auto selected = [n](int32_t c) { return c < n; };
    const int64_t limit = tolerance;
    auto inside = [&](int32_t x, int32_t y) {
        return distance(pixels + offset(y, stride) + static_cast<std::size_t>(x) * bpp, ref, bpp, selected) <=
               limit;
    };
    // Pixels are recoloured as their run is found; the seen map keeps a
    // recoloured pixel from being tested again.
    auto paint = [&](int32_t y, int32_t l, int32_t r) {
        uint8_t* p = pixels + offset(y, stride) + static_cast<std::size_t>(l) * bpp;
        for (int32_t x = l; x <= r; ++x, p += bpp)
            for (int32_t c = 0; c < n; ++c) p[c] = static_cast<uint8_t>(channel(colour, c));
    };
    return walk_region(w, h, seed.x, seed.y, diagonal, seen.data(), inside, paint);
}

bool color_match_mask(const uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride, uint8_t* mask,
                      int32_t mask_stride, PixelPoint seed, uint32_t channel_bytes, int32_t mode,
                      int32_t tolerance) {
    bool diagonal = false;
    if (bpp < 1 || bpp > 4 || !detail::valid_raster(pixels, w, h, stride, bpp) ||
        !detail::valid_raster(mask, w, h, mask_stride, 1) || !walk_mode(mode, diagonal) ||
        !seed_inside(seed, w, h))
        return false;
    HeapBuffer<uint8_t> seen;
    if (!seen.allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))) return false;
    std::memset(seen.data(), 0, seen.bytes());
    const uint8_t* ref = pixels + offset(seed.y, stride) + static_cast<std::size_t>(seed.x) * bpp;
    const auto selected = [channel_bytes](int32_t c) { return channel(channel_bytes, c) != 0; };
    const int64_t limit = tolerance;
    auto inside = [&](int32_t x, int32_t y) {
        return distance(pixels + offset(y, stride) + static_cast<std::size_t>(x) * bpp, ref, bpp, selected) <=
               limit;
    };
    auto mark = [&](int32_t y, int32_t l, int32_t r) {
        std::memset(mask + offset(y, mask_stride) + l, 1, static_cast<std::size_t>(r - l + 1));
    };
    return walk_region(w, h, seed.x, seed.y, diagonal, seen.data(), inside, mark);
}

bool color_replace(uint8_t* pixels, int32_t w, int32_t h, int32_t bpp, int32_t stride, uint32_t from,
                   uint32_t to, int32_t tolerance, int32_t mode) {
    if (bpp < 1 || bpp > 4 || !detail::valid_raster(pixels, w, h, stride, bpp)) return false;
    const int32_t n = colour_channels(bpp);
    const int32_t written = mode == 2 ? bpp : n;
    uint8_t ref[4];
    for (int32_t c = 0; c < 4; ++c) ref[c] = static_cast<uint8_t>(channel(from, c));
    const auto selected = [n](int32_t c) { return c < n; };
    const int64_t limit = tolerance;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = pixels + offset(y, stride);
        for (int32_t x = 0; x < w; ++x, p += bpp) {
            if (distance(p, ref, bpp, selected) > limit) continue;
            for (int32_t c = 0; c < written; ++c) p[c] = static_cast<uint8_t>(channel(to, c));
        }
    }
    return true;
}

}  // namespace vel::imaging
