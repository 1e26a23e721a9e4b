// The imaging library's raster: a headerless block of 8-bit channels (RGBA,
// RGB or grey), row 0 on top, rows `stride` bytes apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/heap.h"

namespace vel::imaging {

// An owned raster. Move-only; the block comes from the engine's heap.
struct Raster {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;  // bytes per pixel
    int32_t stride = 0;    // bytes per row

    Raster() = default;
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;
    Raster(Raster&& o) noexcept { *this = std::move(o); }
    Raster& operator=(Raster&& o) noexcept {
        if (this != &o) {
            release();
            std::swap(pixels, o.pixels);
            std::swap(width, o.width);
            std::swap(height, o.height);
            std::swap(channels, o.channels);
            std::swap(stride, o.stride);
        }
        return *this;
    }
    ~Raster() { release(); }

    // Allocates an uncleared w x h raster of `bpp` bytes per pixel with rows
    // packed; false (and the raster empty) when the size is not positive, would
    // overflow, or the heap refuses.
    bool allocate(int32_t w, int32_t h, int32_t bpp) {
        release();
        if (w <= 0 || h <= 0 || bpp <= 0) return false;
        const uint64_t row = static_cast<uint64_t>(w) * static_cast<uint64_t>(bpp);
        const uint64_t total = row * static_cast<uint64_t>(h);
        // A raster too large to address is refused by the heap like any other.
        const bool fits = row <= INT32_MAX && total <= (SIZE_MAX >> 1);
        void* block = vel::heap_alloc(fits ? static_cast<std::size_t>(total) : SIZE_MAX);
        if (!block) return false;
        pixels = static_cast<uint8_t*>(block);
        width = w;
        height = h;
        channels = bpp;
        stride = static_cast<int32_t>(row);
        return true;
    }
    void release() {
        if (pixels) vel::heap_free(pixels);
        pixels = nullptr;
        width = height = channels = stride = 0;
    }
    explicit operator bool() const { return pixels != nullptr; }
    std::size_t bytes() const { return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height); }
    uint8_t* row(int32_t y) {
        return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    }
    const uint8_t* row(int32_t y) const {
        return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    }
};

}  // namespace vel::imaging
