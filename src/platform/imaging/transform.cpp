// The transform list and its sampler.
#include "platform/imaging/transform.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/heap.h"
#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

namespace {

// The list lives as long as the library, as the transforms of the imaging
// library always have; each process call reads it.
std::vector<std::unique_ptr<Transform>>& transform_list() {
    static std::vector<std::unique_ptr<Transform>> list;
    return list;
}

class BumpMapDisplacement final : public Transform {
  public:
    BumpMapDisplacement(HeapBuffer<uint8_t> plane, int32_t w, int32_t h, float amount)
        : plane_(std::move(plane)), w_(w), h_(h), scale_(static_cast<double>(amount) / 512.0) {}

    void map_row(double* xs, double* ys, int32_t n) const override {
        for (int32_t i = 0; i < n; ++i) {
            const double x = xs[i], y = ys[i];
            const int64_t px = wrap(static_cast<int64_t>(std::floor(x)), w_);
            const int64_t py = wrap(static_cast<int64_t>(std::floor(y)), h_);
            const int32_t gx = at(wrap(px + 1, w_), py) - at(wrap(px - 1, w_), py);
            const int32_t gy = at(px, wrap(py + 1, h_)) - at(px, wrap(py - 1, h_));
            xs[i] = x + scale_ * gx;
            ys[i] = y + scale_ * gy;
        }
    }

  private:
    static int64_t wrap(int64_t v, int32_t n) {
        const int64_t m = v % n;
        return m < 0 ? m + n : m;
    }
    int32_t at(int64_t x, int64_t y) const { return plane_[static_cast<std::size_t>(y * w_ + x)]; }

    HeapBuffer<uint8_t> plane_;
    int32_t w_, h_;
    double scale_;
};

// floor() of a value well inside int64's range, without a call into the C
// library (the sampler takes two per pixel).
inline int64_t floor_int(double v) {
    const int64_t i = static_cast<int64_t>(v);
    return static_cast<double>(i) > v ? i - 1 : i;
}

inline uint8_t background_channel(uint32_t background, int32_t c) {
    return static_cast<uint8_t>((background >> (8 * c)) & 255u);
}

}  // namespace

void clear_all_transforms() {
    transform_list().clear();
}

bool add_transform(std::unique_ptr<Transform> transform) {
    if (!transform) return false;
    transform_list().push_back(std::move(transform));
    return true;
}

bool add_bump_map_displacement_transform(int32_t width, int32_t height, float amount, const uint8_t* plane,
                                         int32_t plane_w, int32_t plane_h) {
    if (width <= 0 || height <= 0 || !plane || plane_w <= 0 || plane_h <= 0) return false;
    HeapBuffer<uint8_t> copy;
    const std::size_t bytes = static_cast<std::size_t>(plane_w) * static_cast<std::size_t>(plane_h);
    if (!copy.allocate(bytes)) return false;
    for (std::size_t i = 0; i < bytes; ++i) copy[i] = plane[i];
    return add_transform(std::make_unique<BumpMapDisplacement>(std::move(copy), plane_w, plane_h, amount));
}

bool map_positions(int32_t y, int32_t width, double* xs, double* ys) {
    const auto& list = transform_list();
    if (list.empty() || width <= 0 || !xs || !ys) return false;
    for (int32_t x = 0; x < width; ++x) {
        xs[x] = x;
        ys[x] = y;
    }
    for (const auto& t : list) t->map_row(xs, ys, width);
    return true;
}

namespace {

// The pixels and background one process call samples from.
struct Source {
    const uint8_t* pixels;
    int32_t width, height, stride;
    uint8_t back[4];
};

// One destination row from its source positions, `Bpp` bytes per pixel (a
// constant, so the channel loops unroll); nearest when `nearest`, else
// bilinear. Texels outside the source take the background.
template <int32_t Bpp>
void sample_row(const Source& s, const double* xs, const double* ys, int32_t n, uint8_t* d, bool nearest) {
    auto texel = [&](int64_t x, int64_t y, int32_t c) -> uint32_t {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) return s.back[c];
        return s.pixels[y * s.stride + x * Bpp + c];
    };
    for (int32_t x = 0; x < n; ++x, d += Bpp) {
        const double sx = xs[x], sy = ys[x];
        // Also refuses NaN: every comparison with it is false.
        if (!(sx > -1e9 && sx < 1e9 && sy > -1e9 && sy < 1e9)) {
            for (int32_t c = 0; c < Bpp; ++c) d[c] = s.back[c];
            continue;
        }
        if (nearest) {
            const int64_t ix = floor_int(sx + 0.5);
            const int64_t iy = floor_int(sy + 0.5);
            for (int32_t c = 0; c < Bpp; ++c) d[c] = static_cast<uint8_t>(texel(ix, iy, c));
            continue;
        }
        // Bilinear weights on the 1/256 pixel grid, in integers: a position
        // on a whole pixel reads that pixel exactly.
        const int64_t gx = floor_int(sx * 256.0), gy = floor_int(sy * 256.0);
        const int64_t x0 = gx >> 8, y0 = gy >> 8;
        const uint32_t ax = static_cast<uint32_t>(gx & 255), ay = static_cast<uint32_t>(gy & 255);
        const uint32_t bx = 256 - ax, by = 256 - ay;
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < s.width && y0 + 1 < s.height) {
            // Inside: the four texels straight from the rows.
            const uint8_t* p = s.pixels + y0 * s.stride + x0 * Bpp;
            const uint8_t* q = p + s.stride;
            for (int32_t c = 0; c < Bpp; ++c) {
                const uint32_t top = p[c] * bx + p[c + Bpp] * ax;
                const uint32_t bottom = q[c] * bx + q[c + Bpp] * ax;
                d[c] = static_cast<uint8_t>((top * by + bottom * ay + 32768u) >> 16);
            }
            continue;
        }
        for (int32_t c = 0; c < Bpp; ++c) {
            const uint32_t top = texel(x0, y0, c) * bx + texel(x0 + 1, y0, c) * ax;
            const uint32_t bottom = texel(x0, y0 + 1, c) * bx + texel(x0 + 1, y0 + 1, c) * ax;
            d[c] = static_cast<uint8_t>((top * by + bottom * ay + 32768u) >> 16);
        }
    }
}

}  // namespace

bool transform_process(const uint8_t* src, int32_t width, int32_t height, int32_t src_stride, uint8_t* dst,
                       int32_t dst_stride, int32_t bpp, int32_t mode, uint32_t background) {
    if (transform_list().empty() || bpp > 4 || !detail::valid_raster(src, width, height, src_stride, bpp) ||
        !detail::valid_raster(dst, width, height, dst_stride, bpp))
        return false;
    HeapBuffer<double> positions;
    if (!positions.allocate(2 * static_cast<std::size_t>(width))) return false;
    double* xs = positions.data();
    double* ys = xs + width;
    Source s{src, width, height, src_stride, {}};
    for (int32_t c = 0; c < 4; ++c) s.back[c] = background_channel(background, c);
    void (*row)(const Source&, const double*, const double*, int32_t, uint8_t*, bool) =
        bpp == 1   ? sample_row<1>
        : bpp == 2 ? sample_row<2>
        : bpp == 3 ? sample_row<3>
                   : sample_row<4>;
    for (int32_t y = 0; y < height; ++y) {
        map_positions(y, width, xs, ys);
        row(s, xs, ys, width, dst + static_cast<std::ptrdiff_t>(y) * dst_stride, mode == 0);
    }
    return true;
}

}  // namespace vel::imaging
