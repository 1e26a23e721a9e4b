// Resampling: one separable resampler serves every method. Each axis gets a
// table of contributions (first source index, count, normalised weights) per
// destination index; rows are filtered horizontally once into a small cache
// and the cached rows are then weighted vertically, so each source row is read
// once per use window and every inner loop walks memory in order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/imaging/kernels.h"
#include "platform/math/det_math.h"

namespace vel::imaging {
namespace {

constexpr double kPi = 3.14159265358979323846;

double sinc(double x) {
    // The limit at zero. Without it the quotient below is 0 / 0, a NaN that would spread into the
    // weight sum.
    if (x == 0.0) return 1.0;
    const double px = kPi * x;
    return dmath::sin(px) / px;
}

// The cubic family with parameters (B, C): B = 1, C = 0 is the B-spline,
// B = 0, C = 1/2 Catmull-Rom, B = C = 1/3 the Mitchell filter.
double cubic_bc(double x, double b, double c) {
    // The curve is even, so the distance alone matters. It is one cubic up to 1, another up to 2
    // and zero beyond. With B = 0, C = 1/2 a point halfway between two pixels weighs its four
    // neighbours -1/16, 9/16, 9/16, -1/16.
    x = std::fabs(x);
    if (x < 1.0)
        return ((12.0 - 9.0 * b - 6.0 * c) * x * x * x + (-18.0 + 12.0 * b + 6.0 * c) * x * x +
                (6.0 - 2.0 * b)) /
               6.0;
    if (x < 2.0)
        return ((-b - 6.0 * c) * x * x * x + (6.0 * b + 30.0 * c) * x * x + (-12.0 * b - 48.0 * c) * x +
                (8.0 * b + 24.0 * c)) /
               6.0;
    return 0.0;
}

// A source pixel lying exactly on the border of two destination pixels counts half for each.
// Shrinking 3 pixels to 2 gives raw weights 1 and 0.5 to pixels 0 and 1, then 0.5 and 1 to pixels
// 1 and 2.
double k_box(double x) {
    x = std::fabs(x);
    return x < 0.5 ? 1.0 : (x == 0.5 ? 0.5 : 0.0);
}
double k_triangle(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}
double k_hamming(double x) {
    return std::fabs(x) < 1.0 ? sinc(x) * (0.54 + 0.46 * dmath::cos(kPi * x)) : 0.0;
}
// Still about 0.035 at its listed support of 1.25, so the tail is cut by the range build_axis
// walks and not by the function. The constant factor cancels when the weights are normalised.
double k_gaussian(double x) {
    return dmath::exp(-2.0 * x * x) * 0.79788456080286535588;
}  // sqrt(2 / pi)
// The two parabolas meet at 0.5, where both give 0.5.
double k_bell(double x) {
    x = std::fabs(x);
    if (x < 0.5) return 0.75 - x * x;
    if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
    return 0.0;
}
double k_bspline(double x) {
    return cubic_bc(x, 1.0, 0.0);
}
// A larger C deepens the negative lobes: at distance 1.5 the value is -C / 8, so this one sharpens
// and overshoots more than k_catrom and less than k_cubic2.
double k_cubic1(double x) {
    return cubic_bc(x, 0.0, 0.75);
}
double k_cubic2(double x) {
    return cubic_bc(x, 0.0, 1.0);
}
double k_lanczos3(double x) {
    return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}
double k_mitchell(double x) {
    return cubic_bc(x, 1.0 / 3.0, 1.0 / 3.0);
}
double k_sinc(double x) {
    return std::fabs(x) < 4.0 ? sinc(x) : 0.0;
}
// A smooth step from 1 down to 0 with no negative part, so it cannot overshoot.
double k_hermite(double x) {
    x = std::fabs(x);
    return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}
double k_hanning(double x) {
    return std::fabs(x) < 1.0 ? sinc(x) * (0.5 + 0.5 * dmath::cos(kPi * x)) : 0.0;
}
double k_catrom(double x) {
    return cubic_bc(x, 0.0, 0.5);
}

// `support` is the half width of the kernel in source pixels before any widening. It must cover
// all of the curve that should count, because build_axis does not evaluate `fn` beyond it.
struct NamedFilter {
    const char* name;
    double (*fn)(double);
    double support;
};

// In the order hosts select them by index.
constexpr NamedFilter kFilters[] = {
    {"Box", k_box, 0.5},           {"Triangle", k_triangle, 1.0},
    {"Hamming", k_hamming, 1.0},   {"Gaussian", k_gaussian, 1.25},
    {"Bell", k_bell, 1.5},         {"B-Spline", k_bspline, 2.0},
    {"Cubic 1", k_cubic1, 2.0},    {"Cubic 2", k_cubic2, 2.0},
    {"Lanczos3", k_lanczos3, 3.0}, {"Mitchell", k_mitchell, 2.0},
    {"Sinc", k_sinc, 4.0},         {"Hermite", k_hermite, 1.0},
    {"Hanning", k_hanning, 1.0},   {"Catrom", k_catrom, 2.0},
};
constexpr int32_t kFilterCount = static_cast<int32_t>(sizeof(kFilters) / sizeof(kFilters[0]));

// `kernel` keeps its width when shrinking and may skip source pixels; `scaled_kernel` widens with
// the shrink ratio so that they all take part; `area` weighs by exact overlap.
enum class Method { nearest, kernel, scaled_kernel, area };

// `fn` may be null for nearest and area, since build_axis calls it for the two kernel methods
// alone.
struct Sampling {
    Method method;
    double (*fn)(double) = nullptr;
    double support = 0.0;
};

// Contributions of the source indices to each destination index on one axis.
struct Axis {
    HeapBuffer<int32_t> first;
    // Between 1 and `stride`. Weights past the count in a row are left unset, so readers must stop
    // at it.
    HeapBuffer<int32_t> count;
    HeapBuffer<float> weights;  // dst_n rows of `stride` weights
    int32_t stride = 0;

    const float* row(int32_t i) const { return weights.data() + static_cast<std::size_t>(i) * stride; }
};

// Both sizes must be positive: the code divides by dst_n and clamps indices to src_n - 1. False
// means an allocation failed.
bool build_axis(Axis& axis, int32_t src_n, int32_t dst_n, const Sampling& s) {
    const double ratio = static_cast<double>(src_n) / static_cast<double>(dst_n);
    double scale = 1.0;
    int64_t max_count = 1;
    switch (s.method) {
        case Method::nearest:
            break;
        case Method::area:
            // A span of `ratio` pixels can touch one more than its rounded-up length. Shrinking 5
            // to 3, destination pixel 1 touches source pixels 1, 2 and 3, which is ceil(1.67) + 1.
            max_count = static_cast<int64_t>(std::ceil(ratio)) + 1;
            break;
        case Method::scaled_kernel:
            // Held at 1 or above, so enlarging uses the kernel at its own width and just shrinking
            // stretches it.
            scale = std::max(1.0, ratio);
            [[fallthrough]];
        case Method::kernel:
            // A closed span of this length holds at most floor(length) + 1 whole numbers; one more
            // slot leaves room for rounding.
            max_count = static_cast<int64_t>(std::floor(2.0 * s.support * scale)) + 2;
            break;
    }
    // Indices beyond the edges fold onto edge pixels, so a row cannot need more slots than there
    // are source pixels.
    max_count = std::min<int64_t>(max_count, src_n);
    axis.stride = static_cast<int32_t>(max_count);
    const auto n = static_cast<std::size_t>(dst_n);
    if (!axis.first.allocate(n) || !axis.count.allocate(n) ||
        !axis.weights.allocate(n * static_cast<std::size_t>(axis.stride)))
        return false;
    HeapBuffer<double> raw;
    if (!raw.allocate(static_cast<std::size_t>(axis.stride))) return false;

    for (int32_t i = 0; i < dst_n; ++i) {
        float* w = axis.weights.data() + static_cast<std::size_t>(i) * axis.stride;
        // Whole-number arithmetic in 64 bits, so the choice is exact and the product cannot
        // overflow. Shrinking 5 to 2 picks source pixels 1 and 3.
        if (s.method == Method::nearest) {
            // The source pixel under the centre of the destination pixel.
            const int64_t j = (2 * int64_t{i} + 1) * src_n / (2 * int64_t{dst_n});
            axis.first[i] = static_cast<int32_t>(std::min<int64_t>(j, src_n - 1));
            axis.count[i] = 1;
            w[0] = 1.0f;
            continue;
        }
        int64_t lo = 0;
        int64_t hi = 0;
        double centre = 0.0;
        if (s.method == Method::area) {
            // Destination pixel i covers [i * src_n, (i + 1) * src_n) in units
            // of 1 / dst_n source pixels; the weights are exact overlaps.
            lo = int64_t{i} * src_n / dst_n;
            // The span's end is exclusive, hence the - 1. Shrinking 5 to 3, pixel 1 covers units 5
            // to 10, giving pixels 1 to 3 with overlaps 1, 3 and 1.
            hi = ((int64_t{i} + 1) * src_n - 1) / dst_n;
        } else {
            // Lines up pixel centres rather than corners: halving puts destination pixel 0 at
            // source position 0.5, midway between pixels 0 and 1.
            centre = (i + 0.5) * ratio - 0.5;
            const double reach = s.support * scale;
            lo = static_cast<int64_t>(std::ceil(centre - reach));
            hi = static_cast<int64_t>(std::floor(centre + reach));
        }
        // Source indices beyond the edges count as the edge pixel.
        const int64_t first = std::clamp<int64_t>(lo, 0, src_n - 1);
        // Not below `first`, so the count is at least 1 even if the whole span lies off one side.
        const int64_t last = std::clamp<int64_t>(hi, first, src_n - 1);
        const int64_t count = std::min<int64_t>(last - first + 1, axis.stride);
        std::fill(raw.data(), raw.data() + count, 0.0);
        double sum = 0.0;
        for (int64_t j = lo; j <= hi; ++j) {
            double v = 0.0;
            if (s.method == Method::area) {
                const int64_t a = std::max(int64_t{i} * src_n, j * dst_n);
                const int64_t b = std::min((int64_t{i} + 1) * src_n, (j + 1) * dst_n);
                v = static_cast<double>(b - a);
            } else {
                v = s.fn((static_cast<double>(j) - centre) / scale);
            }
            // Weights from beyond an edge pile up on the edge pixel. Halving 4 pixels with the
            // scaled Triangle, pixel 0 sees indices -1 to 2 with 0.25, 0.75, 0.75, 0.25; slot 0
            // collects 1.0, and after division the weights are 0.5, 0.375 and 0.125.
            const int64_t slot = std::clamp<int64_t>(j, first, first + count - 1) - first;
            raw[static_cast<std::size_t>(slot)] += v;
            sum += v;
        }
        // Area sampling does not get here, as its overlaps add up to src_n; that is why `centre`
        // may stay 0 for it.
        if (std::fabs(sum) < 1e-12) {
            // A kernel that vanishes here (a far-reaching sinc can): take the
            // nearest source pixel rather than divide by nothing.
            const int64_t j =
                std::clamp<int64_t>(static_cast<int64_t>(std::floor(centre + 0.5)), 0, src_n - 1);
            axis.first[i] = static_cast<int32_t>(j);
            axis.count[i] = 1;
            w[0] = 1.0f;
            continue;
        }
        // Trim zero weights at both ends so exact copies touch one pixel.
        int64_t b = 0;
        // Both loops leave at least one entry. At equal sizes Catmull-Rom gives 0, 0, 1, 0, 0 away
        // from the edges, which shrinks to a single weight of 1.
        int64_t e = count;
        while (b < e - 1 && raw[static_cast<std::size_t>(b)] == 0.0) ++b;
        while (e > b + 1 && raw[static_cast<std::size_t>(e - 1)] == 0.0) --e;
        axis.first[i] = static_cast<int32_t>(first + b);
        axis.count[i] = static_cast<int32_t>(e - b);
        // Dividing by the sum makes the weights total 1, so flat areas keep their value whatever
        // the kernel's own scale.
        for (int64_t k = b; k < e; ++k) w[k - b] = static_cast<float>(raw[static_cast<std::size_t>(k)] / sum);
    }
    return true;
}

// Rows of cached horizontal results are kept within this many floats.
constexpr std::size_t kCacheFloats = std::size_t{1} << 22;

// One source row filtered horizontally into dst_w pixels of floats. The
// pixel size is fixed at compile time for the common layouts so that the
// channel loop unrolls; the sums run in the same order either way.
template <class T, std::size_t CH>
void filter_row(const T* in, const Axis& ax, int32_t dst_w, float* out) {
    // No bounds test is needed, because build_axis keeps first + count within the source row.
    for (int32_t x = 0; x < dst_w; ++x) {
        const float* w = ax.row(x);
        const T* p = in + static_cast<std::size_t>(ax.first[x]) * CH;
        const int32_t n = ax.count[x];
        float v[CH] = {};
        for (int32_t k = 0; k < n; ++k, p += CH)
            for (std::size_t c = 0; c < CH; ++c) v[c] += w[k] * static_cast<float>(p[c]);
        for (std::size_t c = 0; c < CH; ++c) out[static_cast<std::size_t>(x) * CH + c] = v[c];
    }
}

// Serves the channel counts without a fixed version, here 2 and 5 to 8. Each channel is summed on
// its own, adding its pixels in the same order as filter_row.
template <class T>
void filter_row_any(const T* in, const Axis& ax, int32_t dst_w, std::size_t ch, float* out) {
    for (int32_t x = 0; x < dst_w; ++x) {
        const float* w = ax.row(x);
        const T* p = in + static_cast<std::size_t>(ax.first[x]) * ch;
        const int32_t n = ax.count[x];
        float* o = out + static_cast<std::size_t>(x) * ch;
        for (std::size_t c = 0; c < ch; ++c) {
            float v = 0.0f;
            for (int32_t k = 0; k < n; ++k)
                v += w[k] * static_cast<float>(p[static_cast<std::size_t>(k) * ch + c]);
            o[c] = v;
        }
    }
}

template <class T>
bool resample(const T* src, int32_t src_w, int32_t src_h, int32_t src_stride, T* dst, int32_t dst_w,
              int32_t dst_h, int32_t dst_stride, int32_t channels, const Sampling& s) {
    // The complement is computed as an int, so the cast back to T is what yields 255 or 65535.
    constexpr float kMax = static_cast<float>(T(~T{0}));
    const auto bpp = static_cast<int32_t>(channels * sizeof(T));
    if (channels < 1 || channels > 8) return false;
    if (!detail::valid_raster(src, src_w, src_h, src_stride, bpp)) return false;
    if (!detail::valid_raster(dst, dst_w, dst_h, dst_stride, bpp)) return false;
    // Strides come in bytes but rows are stepped in elements of T below, so a partial element per
    // row would be lost.
    if (src_stride % static_cast<int32_t>(sizeof(T)) != 0 ||
        dst_stride % static_cast<int32_t>(sizeof(T)) != 0)
        return false;

    Axis ax;
    Axis ay;
    if (!build_axis(ax, src_w, dst_w, s) || !build_axis(ay, src_h, dst_h, s)) return false;
    const std::size_t line = static_cast<std::size_t>(dst_w) * static_cast<std::size_t>(channels);
    // Enough rows for the tallest vertical window, fewer when lines are very wide, but at least
    // one. A 1000 pixel RGBA line is 4000 floats, so 1048 rows would fit; an enlarging bicubic
    // needs at most 6.
    const std::size_t cache_rows =
        std::clamp<std::size_t>(kCacheFloats / line, 1, static_cast<std::size_t>(ay.stride));
    HeapBuffer<float> cache;
    HeapBuffer<float> acc;
    HeapBuffer<int32_t> cached;  // the source row in each cache slot, -1 for none
    if (!cache.allocate(cache_rows * line) || !acc.allocate(line) || !cached.allocate(cache_rows))
        return false;
    std::fill(cached.data(), cached.data() + cache_rows, -1);

    const std::size_t src_pitch = static_cast<std::size_t>(src_stride) / sizeof(T);
    const std::size_t dst_pitch = static_cast<std::size_t>(dst_stride) / sizeof(T);
    const auto ch = static_cast<std::size_t>(channels);

    // Neighbouring rows fall into different slots, so a window no taller than the cache keeps all
    // its rows for the next destination row. The returned pointer holds until another row takes
    // the same slot, so with a small cache a row must be used before the next is requested.
    auto horizontal = [&](int32_t r) -> const float* {
        const std::size_t slot = static_cast<std::size_t>(r) % cache_rows;
        float* out = cache.data() + slot * line;
        if (cached[slot] == r) return out;
        const T* in = src + static_cast<std::size_t>(r) * src_pitch;
        switch (channels) {
            case 1:
                filter_row<T, 1>(in, ax, dst_w, out);
                break;
            case 3:
                filter_row<T, 3>(in, ax, dst_w, out);
                break;
            case 4:
                filter_row<T, 4>(in, ax, dst_w, out);
                break;
            default:
                filter_row_any(in, ax, dst_w, ch, out);
                break;
        }
        cached[slot] = r;
        return out;
    };

    // Source rows are read as needed while output is being written, so src and dst must not
    // overlap.
    for (int32_t y = 0; y < dst_h; ++y) {
        const float* w = ay.row(y);
        const int32_t n = ay.count[y];
        float* a = acc.data();
        const float* first = horizontal(ay.first[y]);
        // Assigning the first row instead of adding it saves clearing the accumulator.
        for (std::size_t i = 0; i < line; ++i) a[i] = w[0] * first[i];
        for (int32_t k = 1; k < n; ++k) {
            const float* h = horizontal(ay.first[y] + k);
            const float wk = w[k];
            for (std::size_t i = 0; i < line; ++i) a[i] += wk * h[i];
        }
        T* out = dst + static_cast<std::size_t>(y) * dst_pitch;
        for (std::size_t i = 0; i < line; ++i) {
            // Half is added so that the truncating cast rounds. Clamping comes first because
            // negative lobes can push sums outside the range of T, where the cast would be
            // undefined: -3.2 becomes 0 and 255.3 becomes 255.
            const float v = std::clamp(a[i] + 0.5f, 0.0f, kMax);
            out[i] = static_cast<T>(v);
        }
    }
    return true;
}

// Fixed width even when shrinking: at a quarter of the size each axis blends source pixels 1 and 2
// of every four and skips 0 and 3.
const Sampling kBilinear{Method::kernel, k_triangle, 1.0};
const Sampling kBicubic{Method::kernel, k_catrom, 2.0};
const Sampling kNearest{Method::nearest, nullptr, 0.0};
const Sampling kArea{Method::area, nullptr, 0.0};

}  // namespace

bool resize_bilinear(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                     int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp) {
    return resample(src, src_w, src_h, src_stride, dst, dst_w, dst_h, dst_stride, bpp, kBilinear);
}

bool resize_bicubic(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                    int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp) {
    return resample(src, src_w, src_h, src_stride, dst, dst_w, dst_h, dst_stride, bpp, kBicubic);
}

bool resample_nearest(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                      int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp) {
    return resample(src, src_w, src_h, src_stride, dst, dst_w, dst_h, dst_stride, bpp, kNearest);
}

// Averages by covered area. It also accepts enlarging: from 2 pixels to 3 the middle one is half
// of each source pixel.
bool decimate(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
              int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp) {
    return resample(src, src_w, src_h, src_stride, dst, dst_w, dst_h, dst_stride, bpp, kArea);
}

// The match is exact, including case and spaces. The -1 for a null or unknown name can be passed
// on, as resize_filtered refuses it.
int32_t resample_filter_index(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < kFilterCount; ++i)
        if (std::strcmp(name, kFilters[i].name) == 0) return i;
    return -1;
}

// Unlike resize_bilinear and resize_bicubic, this widens the kernel when shrinking, so "Triangle"
// and "Catrom" differ from them there and agree when enlarging.
bool resize_filtered(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                     int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t bpp, int32_t filter_index) {
    if (filter_index < 0 || filter_index >= kFilterCount) return false;
    const Sampling s{Method::scaled_kernel, kFilters[filter_index].fn, kFilters[filter_index].support};
    return resample(src, src_w, src_h, src_stride, dst, dst_w, dst_h, dst_stride, bpp, s);
}

// Strides remain in bytes and must be even, while `channels` counts 16-bit values and not bytes.
bool resize_bilinear16(const uint16_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint16_t* dst,
                       int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t channels) {
    return resample(src, src_w, src_h, src_stride, dst, dst_w, dst_h, dst_stride, channels, kBilinear);
}

bool decimate16(const uint16_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint16_t* dst,
                int32_t dst_w, int32_t dst_h, int32_t dst_stride, int32_t channels) {
    return resample(src, src_w, src_h, src_stride, dst, dst_w, dst_h, dst_stride, channels, kArea);
}

}  // namespace vel::imaging
