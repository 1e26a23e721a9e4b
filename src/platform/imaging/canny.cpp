// Canny's edge detector: Gaussian smoothing, central-difference gradients,
// non-maximum suppression along the gradient, and hysteresis between a high
// threshold taken from the histogram of candidate magnitudes and a low one.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/edges.h"
#include "platform/imaging/grey_effects.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

using detail::repeat_edge;

namespace {

// Smoothed values carry this many steps per grey level, so small gradients
// survive the integer planes.
constexpr double kBoost = 90.0;
// Bounds the fixed weights array in smooth_plane. The caller caps sigma at 25, whose radius is
// 62.5 rounded up to 63, so the clamp to this limit does not cut that kernel short.
constexpr int32_t kMaxRadius = 64;

// A pixel moves only upwards through these states: suppression turns kNoEdge into kCandidate, and
// hysteresis turns kCandidate into kEdge.
enum : uint8_t { kNoEdge = 0, kCandidate = 1, kEdge = 2 };

// Separable Gaussian into `smooth` (grey x kBoost, rounded); `temp` holds the
// horizontal pass.
void smooth_plane(const uint8_t* grey, int32_t w, int32_t h, double sigma, float* temp, int16_t* smooth) {
    // The radius is 2.5 sigma rounded up: sigma 1 gives 2, then 3 because 2 is below 2.5.
    int32_t r = static_cast<int32_t>(2.5 * sigma);
    if (r < 2.5 * sigma) ++r;
    r = std::clamp(r, 1, kMaxRadius);
    double weights[2 * kMaxRadius + 1];
    double total = 0.0;
    for (int32_t i = -r; i <= r; ++i) {
        weights[i + r] = dmath::exp(-0.5 * i * i / (sigma * sigma));
        total += weights[i + r];
    }
    // With the weights summing to 1, a flat area keeps its grey level and the result cannot leave
    // 0..255 by more than rounding error.
    for (int32_t i = 0; i <= 2 * r; ++i) weights[i] /= total;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* g = grey + detail::offset(y, w);
        float* t = temp + detail::offset(y, w);
        for (int32_t x = 0; x < w; ++x) {
            double acc = 0.0;
            for (int32_t i = -r; i <= r; ++i) acc += weights[i + r] * g[repeat_edge(x + i, w)];
            t[x] = static_cast<float>(acc);
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        int16_t* s = smooth + detail::offset(y, w);
        for (int32_t x = 0; x < w; ++x) {
            double acc = 0.0;
            for (int32_t i = -r; i <= r; ++i)
                acc += weights[i + r] *
                       temp[detail::offset(repeat_edge(y + i, h), w) + static_cast<std::size_t>(x)];
            // At most 255 x 90 = 22950, which fits int16_t. The values are never negative, so
            // adding 0.5 before truncating rounds to nearest.
            s[x] = static_cast<int16_t>(acc * kBoost + 0.5);
        }
    }
}

}  // namespace

bool canny_edge_detector(const uint8_t* grey, int32_t width, int32_t height, uint8_t* edges, double sigma,
                         double tlow, double thigh) {
    // The negated and self-equal comparisons also turn away NaN, which would otherwise pass
    // through the clamps below.
    if (width <= 0 || !detail::valid_raster(grey, width, height, width, 1) ||
        !detail::valid_raster(edges, width, height, width, 1) || !(sigma > 0.0) || !(tlow == tlow) ||
        !(thigh == thigh))
        return false;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    HeapBuffer<float> temp;
    HeapBuffer<int16_t> smooth;
    HeapBuffer<uint16_t> mag;
    HeapBuffer<uint8_t> state;
    if (!temp.allocate(n) || !smooth.allocate(n) || !mag.allocate(n) || !state.allocate(n)) return false;
    // This is the only read of `grey`, and `edges` is written only after the last allocation, so a
    // failed call leaves the output as it was.
    smooth_plane(grey, width, height, std::min(sigma, 25.0), temp.data(), smooth.data());

    const int16_t* s = smooth.data();
    // Coordinates one step outside the picture fall back to the edge pixel, so the gradient can be
    // taken at the borders too.
    auto at = [&](int32_t x, int32_t y) -> int32_t {
        return s[detail::offset(repeat_edge(y, height), width) +
                 static_cast<std::size_t>(repeat_edge(x, width))];
    };
    auto gradient = [&](int32_t x, int32_t y, int32_t& gx, int32_t& gy) {
        gx = at(x + 1, y) - at(x - 1, y);
        gy = at(x, y + 1) - at(x, y - 1);
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int32_t gx, gy;
            gradient(x, y, gx, gy);
            const double m = std::sqrt(static_cast<double>(gx) * gx + static_cast<double>(gy) * gy);
            // Each difference is at most 22950, so the magnitude is at most about 32457 and fits
            // both uint16_t and the 65536 histogram bins.
            mag[detail::offset(y, width) + static_cast<std::size_t>(x)] = static_cast<uint16_t>(m + 0.5);
        }

    // Non-maximum suppression: a pixel stays a candidate when its magnitude
    // beats the interpolated magnitude ahead along the gradient and is not
    // beaten by the one behind (so a two-pixel plateau keeps one pixel).
    std::memset(state.data(), kNoEdge, n);
    HeapBuffer<uint32_t> histogram;
    if (!histogram.allocate(65536)) return false;
    uint32_t* hist = histogram.data();
    std::fill(hist, hist + 65536, 0u);
    auto m_at = [&](int32_t x, int32_t y) -> double {
        return mag[detail::offset(repeat_edge(y, height), width) +
                   static_cast<std::size_t>(repeat_edge(x, width))];
    };
    uint32_t maximum = 0;
    // The outermost rows and columns are left out, so they never become candidates and come out as
    // background. A picture under three pixels wide or high has no edges at all.
    for (int32_t y = 1; y + 1 < height; ++y)
        for (int32_t x = 1; x + 1 < width; ++x) {
            const std::size_t i = detail::offset(y, width) + static_cast<std::size_t>(x);
            const uint16_t m00 = mag[i];
            // Flat pixels have no direction. Skipping them also keeps the divisions below off
            // zero, as a non-zero magnitude means the larger of ax and ay is at least 1.
            if (m00 == 0) continue;
            int32_t gx, gy;
            gradient(x, y, gx, gy);
            const int32_t sx = gx >= 0 ? 1 : -1, sy = gy >= 0 ? 1 : -1;
            const int32_t ax = gx * sx, ay = gy * sy;
            double ahead, behind;
            // The gradient line crosses the neighbouring column (or row, in the other branch)
            // between two pixels, and t is the share of the diagonal one. For gx = 4, gy = -1, t
            // is 0.25 and `ahead` is 0.75 of the right neighbour plus 0.25 of the upper right one.
            if (ax >= ay) {
                const double t = static_cast<double>(ay) / ax;
                ahead = m_at(x + sx, y) * (1.0 - t) + m_at(x + sx, y + sy) * t;
                behind = m_at(x - sx, y) * (1.0 - t) + m_at(x - sx, y - sy) * t;
            } else {
                const double t = static_cast<double>(ax) / ay;
                ahead = m_at(x, y + sy) * (1.0 - t) + m_at(x + sx, y + sy) * t;
                behind = m_at(x, y - sy) * (1.0 - t) + m_at(x - sx, y - sy) * t;
            }
            // Of two equal pixels side by side, the one further along the gradient, on the
            // brighter side, is kept: the other one fails the strict test ahead.
            if (m00 > ahead && m00 >= behind) {
                state[i] = kCandidate;
                ++hist[m00];
                maximum = std::max<uint32_t>(maximum, m00);
            }
        }

    // The high threshold: the magnitude below which `thigh` of the candidates lie.
    uint64_t candidates = 0;
    for (uint32_t v = 1; v <= maximum; ++v) candidates += hist[v];
    const uint64_t high_count =
        static_cast<uint64_t>(static_cast<double>(candidates) * std::clamp(thigh, 0.0, 1.0) + 0.5);
    // Six candidates of magnitude 100 and four of 200 with thigh 0.7 give high_count 7. The run is
    // 6 at 100, so the search goes on to 200 and high is 200. With no candidates it stays 1 and
    // nothing starts an edge.
    uint32_t high = 1;
    uint64_t run = hist[1];
    while (high < maximum && run < high_count) run += hist[++high];
    // Rounded to nearest: high 200 and tlow 0.5 give 100. Growth needs a magnitude strictly above
    // it, so a candidate of exactly 100 does not join.
    const uint32_t low = static_cast<uint32_t>(high * std::clamp(tlow, 0.0, 1.0) + 0.5);

    // Hysteresis: strong candidates start edges, which grow through
    // 8-connected candidates above the low threshold. Every pixel enters the
    // stack at most once; it takes the smoothing scratch's place.
    temp.release();
    HeapBuffer<uint32_t> stack_block;
    if (!stack_block.allocate(n)) return false;
    uint32_t* stack = stack_block.data();
    std::size_t top = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (state[i] != kCandidate || mag[i] < high) continue;
        state[i] = kEdge;
        stack[top++] = static_cast<uint32_t>(i);
        while (top) {
            const uint32_t p = stack[--top];
            const int32_t px = static_cast<int32_t>(p % static_cast<uint32_t>(width));
            const int32_t py = static_cast<int32_t>(p / static_cast<uint32_t>(width));
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t qx = px + dx, qy = py + dy;
                    if (qx < 0 || qy < 0 || qx >= width || qy >= height) continue;
                    const std::size_t q = detail::offset(qy, width) + static_cast<std::size_t>(qx);
                    if (state[q] == kCandidate && mag[q] > low) {
                        // Marking the pixel when it is pushed, not when it is popped, stops a
                        // second neighbour from pushing it again; the stack of n entries relies on
                        // this.
                        state[q] = kEdge;
                        stack[top++] = static_cast<uint32_t>(q);
                    }
                }
        }
    }
    // Edges come out black on white. Candidates that no strong pixel reached are dropped here
    // together with the plain background.
    for (std::size_t i = 0; i < n; ++i) edges[i] = state[i] == kEdge ? 0 : 255;
    return true;
}

}  // namespace vel::imaging
