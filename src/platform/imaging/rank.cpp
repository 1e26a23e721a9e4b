// Window filters whose cost does not grow with the radius: running sums of a
// table of the values for the means, van Herk / Gil-Werman block maxima for
// the extremes, and column histograms with a two-level kernel histogram for
// the median.
#include "platform/imaging/rank.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/heap.h"
#include "platform/imaging/blur.h"
#include "platform/imaging/edges.h"
#include "platform/imaging/kernel_checks.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

namespace {

using detail::repeat_edge;

// At most 8 bytes per pixel: the channel mask is tested with 1 << c for each byte of a pixel, and
// the filters treat every byte as a separate channel.
bool valid_pair(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_stride, const uint8_t* dst,
                int32_t dst_stride) {
    return bpp <= 8 && detail::valid_raster(src, w, h, src_stride, bpp) &&
           detail::valid_raster(dst, w, h, dst_stride, bpp);
}

const uint8_t* row_of(const uint8_t* base, int32_t stride, int32_t y) {
    return base + detail::offset(y, stride);
}
uint8_t* row_of(uint8_t* base, int32_t stride, int32_t y) {
    return base + detail::offset(y, stride);
}

// Widened before multiplying, so that the product is not formed in 32 bits.
std::size_t row_bytes(int32_t w, int32_t bpp) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
}

void copy_rows(const uint8_t* src, int32_t src_stride, uint8_t* dst, int32_t dst_stride, int32_t w, int32_t h,
               int32_t bpp) {
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(row_of(dst, dst_stride, y), row_of(src, src_stride, y), row_bytes(w, bpp));
}

// Channels outside the mask take the source's values.
void restore_unselected(const uint8_t* src, int32_t src_stride, uint8_t* dst, int32_t dst_stride, int32_t w,
                        int32_t h, int32_t bpp, int32_t mask) {
    // Nothing to do when every channel the pixel has is selected; mask bits above bpp are ignored.
    // With bpp = 4 and mask 7, channel 3 is copied back. The filters compute all channels first
    // and call this last, so the source must still hold its original bytes then.
    if ((mask & ((1 << bpp) - 1)) == (1 << bpp) - 1) return;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = row_of(src, src_stride, y);
        uint8_t* d = row_of(dst, dst_stride, y);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < bpp; ++c)
                if (!(mask & (1 << c))) d[x * bpp + c] = s[x * bpp + c];
    }
}

// How many taps of the window [-r, r] around index 0 land on index i of
// 0..n-1 when the indices beyond the edges repeat the edges.
int64_t taps_at_start(int32_t i, int32_t n, int32_t r) {
    // The counts over all i add up to 2r + 1. For n = 5, r = 2 they are 3, 1, 1, 0, 0: index 0
    // stands in for -2 and -1 as well. For n = 3, r = 4 both ends repeat and the counts are 5, 1,
    // 3. A single line takes every tap.
    if (n == 1) return 2 * int64_t{r} + 1;
    if (i == 0) return int64_t{r} + 1;
    if (i < n - 1) return i <= r ? 1 : 0;
    return r >= n - 1 ? int64_t{r} - (n - 1) + 1 : 0;
}

// The largest radius the kernels take: far beyond any canvas, small enough
// that every count and sum fits its integer.
constexpr int32_t kMaxRadius = 16383;

// ---- running sums of a table of the values ---------------------------------

// Sums table[v] over the window of every pixel and channel, and writes
// finish(sum, taps) for it.
template <class Finish>
bool window_sums(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                 int32_t dst_stride, int32_t r, const uint64_t* table, Finish finish) {
    // Two running sums: `col` holds, for each byte of a row, the table sum over the window's rows,
    // and `sum` slides over those columns. Each output then costs one addition and one subtraction
    // per direction, whatever the radius. The source must not overlap dst, because row y - r is
    // read again to be subtracted after earlier output rows are written.
    const std::size_t len = row_bytes(w, bpp);
    HeapBuffer<uint64_t> columns;
    if (!columns.allocate(len)) return false;
    uint64_t* col = columns.data();
    std::fill(col, col + len, uint64_t{0});
    for (int32_t y = 0; y < h; ++y) {
        // Loads the vertical window of row 0, with rows above the picture counted as extra taps of
        // the first row.
        const int64_t taps = taps_at_start(y, h, r);
        if (!taps) continue;
        const uint8_t* s = row_of(src, src_stride, y);
        for (std::size_t i = 0; i < len; ++i) col[i] += static_cast<uint64_t>(taps) * table[s[i]];
    }
    // The number of taps is the same for every pixel because edges are repeated rather than cut
    // off, so finish() gets one constant divisor. At the largest radius it is 32767 * 32767 =
    // 1073676289.
    const uint64_t n = static_cast<uint64_t>(2 * r + 1) * static_cast<uint64_t>(2 * r + 1);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = row_of(dst, dst_stride, y);
        for (int32_t c = 0; c < bpp; ++c) {
            uint64_t sum = 0;
            for (int32_t x = 0; x < w; ++x) {
                const int64_t taps = taps_at_start(x, w, r);
                if (taps) sum += static_cast<uint64_t>(taps) * col[static_cast<std::size_t>(x) * bpp + c];
            }
            for (int32_t x = 0; x < w; ++x) {
                // Writes the result for x first, then moves the window on to x + 1 by taking in
                // column x + r + 1 and dropping column x - r, both clamped to the row.
                d[x * bpp + c] = finish(sum, n);
                sum += col[static_cast<std::size_t>(repeat_edge(x + r + 1, w)) * bpp + c];
                sum -= col[static_cast<std::size_t>(repeat_edge(x - r, w)) * bpp + c];
            }
        }
        // Moves the column sums down one row. After the last row this still runs, but repeat_edge
        // keeps both rows inside the picture and the sums are not used again.
        const uint8_t* in = row_of(src, src_stride, repeat_edge(y + r + 1, h));
        const uint8_t* out = row_of(src, src_stride, repeat_edge(y - r, h));
        for (std::size_t i = 0; i < len; ++i) col[i] = col[i] + table[in[i]] - table[out[i]];
    }
    return true;
}

// Logarithms are stored as integers with 20 fraction bits, so adding to and subtracting from the
// running sums is exact and no drift builds up along a row.
constexpr double kLogScale = 1048576.0;  // 2^20

// ---- van Herk / Gil-Werman extremes ------------------------------------------

struct Max {
    // Op for block_extremes: any pick that is associative and gives the same answer when a value
    // is counted twice would work there.
    static uint8_t pick(uint8_t a, uint8_t b) { return a > b ? a : b; }
};
struct Min {
    static uint8_t pick(uint8_t a, uint8_t b) { return a < b ? a : b; }
};

// One direction of the block method over `n` lines of `lanes` bytes each
// (line i at get(i), lines beyond the ends repeating them), window [-r, r]:
// suffix extremes of each block of k = 2r + 1 lines, then prefix extremes of
// the next block, combined. `put(i)` receives line i's result.
template <class Op, class Get, class Put>
bool block_extremes(int32_t n, std::size_t lanes, int32_t r, Get get, Put put, uint8_t* suffix,
                    uint8_t* prefix) {
    const int64_t k = 2 * int64_t{r} + 1;
    // Extended line e is line e - r, clamped.
    auto line = [&](int64_t e) { return get(static_cast<int32_t>(std::clamp<int64_t>(e - r, 0, n - 1))); };
    for (int64_t b0 = 0; b0 < n; b0 += k) {
        // Suffix extremes of block [b0, b0 + k): suffix row m holds lines m..k-1.
        std::memcpy(suffix + static_cast<std::size_t>(k - 1) * lanes, line(b0 + k - 1), lanes);
        // Works backwards from the block's last line, so each row extends the one after it. With r
        // = 0 there is a single row, already copied, and the loop does not run.
        for (int64_t m = k - 2; m >= 0; --m) {
            const uint8_t* a = line(b0 + m);
            const uint8_t* next = suffix + static_cast<std::size_t>(m + 1) * lanes;
            uint8_t* s = suffix + static_cast<std::size_t>(m) * lanes;
            for (std::size_t i = 0; i < lanes; ++i) s[i] = Op::pick(a[i], next[i]);
        }
        // Output b0 + m is the extreme of extended lines b0 + m .. b0 + m + k - 1.
        put(static_cast<int32_t>(b0), suffix);
        // Suffix row 0 already covers a whole window, so the prefix is needed only from m = 1 on.
        // The test against n ends a last block that reaches past the lines.
        for (int64_t m = 1; m < k && b0 + m < n; ++m) {
            const uint8_t* a = line(b0 + k + m - 1);
            if (m == 1) {
                std::memcpy(prefix, a, lanes);
            } else {
                for (std::size_t i = 0; i < lanes; ++i) prefix[i] = Op::pick(prefix[i], a[i]);
            }
            // The result replaces suffix row m in place, which is fine because later steps use
            // only higher rows. The next block overwrites the buffer, so `put` has to copy the
            // bytes it is given.
            uint8_t* out = suffix + static_cast<std::size_t>(m) * lanes;
            for (std::size_t i = 0; i < lanes; ++i) out[i] = Op::pick(out[i], prefix[i]);
            put(static_cast<int32_t>(b0 + m), out);
        }
    }
    return true;
}

template <class Op>
bool extremes(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
              int32_t dst_stride, int32_t r) {
    // The square window is split into a column pass into `tmp` and a row pass from there into dst,
    // which gives the same result because an extreme of column extremes is the extreme of the
    // whole square.
    const std::size_t len = row_bytes(w, bpp);
    // A window reaching past both ends sees every line: larger radii give the
    // same result.
    const int32_t rv = std::min(r, h - 1), rh = std::min(r, w - 1);
    // Both passes share the two work buffers, so each is sized for the larger need: whole rows of
    // bytes in the column pass, single pixels in the row pass. Limiting rv to h - 1 also keeps the
    // suffix buffer below 2h rows.
    HeapBuffer<uint8_t> tmp, suffix, prefix, line_in, line_out;
    const std::size_t kv = static_cast<std::size_t>(2 * rv + 1), kh = static_cast<std::size_t>(2 * rh + 1);
    if (!tmp.allocate(len * static_cast<std::size_t>(h)) || !suffix.allocate(std::max(kv * len, kh * bpp)) ||
        !prefix.allocate(std::max(len, static_cast<std::size_t>(bpp))))
        return false;
    uint8_t* t = tmp.data();
    // Columns: whole rows at a time.
    block_extremes<Op>(
        h, len, rv, [&](int32_t y) { return row_of(src, src_stride, y); },
        [&](int32_t y, const uint8_t* v) { std::memcpy(t + static_cast<std::size_t>(y) * len, v, len); },
        suffix.data(), prefix.data());
    // Rows: one pixel (bpp lanes) at a time.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = t + static_cast<std::size_t>(y) * len;
        uint8_t* d = row_of(dst, dst_stride, y);
        block_extremes<Op>(
            w, static_cast<std::size_t>(bpp), rh,
            [&](int32_t x) { return s + static_cast<std::size_t>(x) * bpp; },
            [&](int32_t x, const uint8_t* v) { std::memcpy(d + static_cast<std::size_t>(x) * bpp, v, bpp); },
            suffix.data(), prefix.data());
    }
    return true;
}

// ---- median ----------------------------------------------------------------

// Column histograms (fine: 256 bins, coarse: 16) for every lane of a row,
// kept for the window of rows around the current one; per row and channel a
// kernel histogram slides along, its coarse level up to date at every pixel
// and each fine segment brought up to date only when the median falls in it.
bool median_window(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                   int32_t dst_stride, int32_t r) {
    // Every byte of a row has its own pair of column histograms, 256 fine and 16 coarse bins,
    // covering the 2r + 1 rows of the current window. A column's counts add up to at most 32767,
    // which fits uint16_t. The source must stay unchanged, since rows leaving the window are read
    // again to be subtracted.
    const std::size_t lanes = row_bytes(w, bpp);
    HeapBuffer<uint16_t> fine_buf, coarse_buf;
    if (!fine_buf.allocate(lanes * 256) || !coarse_buf.allocate(lanes * 16)) return false;
    uint16_t* fine = fine_buf.data();
    uint16_t* coarse = coarse_buf.data();
    std::fill(fine, fine + lanes * 256, uint16_t{0});
    std::fill(coarse, coarse + lanes * 16, uint16_t{0});
    auto add_row = [&](int32_t y, int32_t times) {
        const uint8_t* s = row_of(src, src_stride, y);
        for (std::size_t i = 0; i < lanes; ++i) {
            fine[i * 256 + s[i]] = static_cast<uint16_t>(fine[i * 256 + s[i]] + times);
            coarse[i * 16 + (s[i] >> 4)] = static_cast<uint16_t>(coarse[i * 16 + (s[i] >> 4)] + times);
        }
    };
    for (int32_t y = 0; y < h; ++y) {
        const int64_t taps = taps_at_start(y, h, r);
        if (taps) add_row(y, static_cast<int32_t>(taps));
    }
    // The number of taps is odd, so the median is the value at this 1-based rank: 5 of 9 for r =
    // 1. Even at the largest radius the square plus one stays within int32_t.
    const uint32_t rank = static_cast<uint32_t>(((2 * r + 1) * (2 * r + 1) + 1) / 2);
    const int64_t k = 2 * int64_t{r} + 1;
    uint32_t kc[16];
    uint32_t kf[256];
    int64_t fresh[16];  // the x each fine segment is up to date for
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = row_of(dst, dst_stride, y);
        for (int32_t c = 0; c < bpp; ++c) {
            // Index of a column's histograms for channel c, with x clamped so that columns beyond
            // the edges repeat the edge column.
            auto lane = [&](int64_t x) {
                return static_cast<std::size_t>(std::clamp<int64_t>(x, 0, w - 1)) * bpp + c;
            };
            // Builds the coarse kernel for x = 0 from whole columns; from then on it changes by
            // one column in and one out per pixel.
            std::fill(kc, kc + 16, 0u);
            for (int32_t x = 0; x < w; ++x) {
                const int64_t taps = taps_at_start(x, w, r);
                if (!taps) continue;
                const uint16_t* cc = coarse + lane(x) * 16;
                for (int b = 0; b < 16; ++b) kc[b] += static_cast<uint32_t>(taps) * cc[b];
            }
            // The fine segments of the previous row or channel no longer apply, because the column
            // histograms they were summed from differ. INT64_MIN marks a segment as never built.
            std::fill(fresh, fresh + 16, INT64_MIN);
            for (int32_t x = 0; x < w; ++x) {
                if (x > 0) {
                    const uint16_t* in = coarse + lane(x + r) * 16;
                    const uint16_t* out = coarse + lane(x - r - 1) * 16;
                    for (int b = 0; b < 16; ++b) kc[b] = kc[b] + in[b] - out[b];
                }
                // Finds the coarse bin that holds the rank. The counts in kc add up to all taps,
                // more than rank, so the search stops before b reaches 16. With rank 5 and counts
                // 3, 4, ... it stops at b = 1 with seen = 3, and the fine search carries on from
                // that 3.
                uint32_t seen = 0;
                int b = 0;
                while (seen + kc[b] < rank) seen += kc[b++];
                uint32_t* seg = kf + b * 16;
                // A segment at most k pixels behind is caught up by replaying the missed slides;
                // an older one shares no columns with the present window and is summed again from
                // its 2r + 1 columns. Testing for INT64_MIN first also avoids overflow in the
                // subtraction.
                if (fresh[b] != INT64_MIN && x - fresh[b] <= k) {
                    for (int64_t s = fresh[b] + 1; s <= x; ++s) {
                        const uint16_t* in = fine + lane(s + r) * 256 + b * 16;
                        const uint16_t* out = fine + lane(s - r - 1) * 256 + b * 16;
                        for (int v = 0; v < 16; ++v) seg[v] = seg[v] + in[v] - out[v];
                    }
                } else {
                    std::fill(seg, seg + 16, 0u);
                    for (int64_t s = x - r; s <= x + r; ++s) {
                        const uint16_t* in = fine + lane(s) * 256 + b * 16;
                        for (int v = 0; v < 16; ++v) seg[v] += in[v];
                    }
                }
                // Must be set after either branch, or the next catch-up would replay slides
                // already applied.
                fresh[b] = x;
                // The segment's 16 counts add up to kc[b], so this search ends inside it as well,
                // and b * 16 + v puts the value back together from its high and low four bits.
                int v = 0;
                while (seen + seg[v] < rank) seen += seg[v++];
                d[x * bpp + c] = static_cast<uint8_t>(b * 16 + v);
            }
        }
        if (y + 1 < h) {
            // The window moves down a row.
            const uint8_t* in = row_of(src, src_stride, repeat_edge(y + r + 1, h));
            // The leaving row was counted on entry, through taps_at_start or an earlier step, so
            // the decrements cannot go below zero. Fine and coarse have to change together, since
            // the search assumes they agree.
            const uint8_t* out = row_of(src, src_stride, repeat_edge(y - r, h));
            for (std::size_t i = 0; i < lanes; ++i) {
                --fine[i * 256 + out[i]];
                --coarse[i * 16 + (out[i] >> 4)];
                ++fine[i * 256 + in[i]];
                ++coarse[i * 16 + (in[i] >> 4)];
            }
        }
    }
    return true;
}

// Shared start of the window filters: checks, the copy for radius 0.
bool start(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
           int32_t dst_stride, int32_t& radius, bool& done) {
    // On false, nothing has been written and the caller returns false. `radius` is a reference, so
    // the caller goes on with the limited value. With radius 0 each window is the pixel itself:
    // all channels are copied, the mask makes no difference, and `done` tells the caller to return
    // true at once.
    done = false;
    if (!valid_pair(src, w, h, bpp, src_stride, dst, dst_stride) || radius < 0) return false;
    radius = std::min(radius, kMaxRadius);
    if (radius == 0) {
        copy_rows(src, src_stride, dst, dst_stride, w, h, bpp);
        done = true;
    }
    return true;
}

}  // namespace

// The one mean that bypasses start() and window_sums(): the arguments, radius and mask go to
// blur_more unchanged, so its checks and limits apply here.
bool arithmetic_mean_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                            int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t channel_mask) {
    return blur_more(src, w, h, dst, bpp, src_stride, dst_stride, radius, 1.0f, channel_mask);
}

bool geometric_mean_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                           int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t channel_mask) {
    bool done = false;
    if (!start(src, w, h, dst, bpp, src_stride, dst_stride, radius, done)) return false;
    if (done) return true;
    uint64_t table[256];
    double bound[255];  // the output rises from c to c + 1 where the mean log passes ln(c + 1.5)
    // Works on c + 1, since the logarithm of 0 is not finite and a single black pixel would
    // otherwise decide the whole window.
    for (int32_t c = 0; c < 256; ++c) table[c] = static_cast<uint64_t>(dmath::log(c + 1.0) * kLogScale + 0.5);
    for (int32_t c = 0; c < 255; ++c) bound[c] = dmath::log(c + 1.5) * kLogScale;
    const bool ok = window_sums(
        src, w, h, dst, bpp, src_stride, dst_stride, radius, table, [&](uint64_t sum, uint64_t n) {
            // Counting the bounds at or below the mean gives the rounded value of exp(mean) - 1
            // without an exponential per pixel. An even mix of 0 and 3 has the mean log ln 2,
            // which passes ln 1.5 but not ln 2.5, so the output is 1.
            const double mean = static_cast<double>(sum) / static_cast<double>(n);
            return static_cast<uint8_t>(std::upper_bound(bound, bound + 255, mean) - bound);
        });
    if (ok) restore_unselected(src, src_stride, dst, dst_stride, w, h, bpp, channel_mask);
    return ok;
}

bool harmonic_mean_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                          int32_t src_stride, int32_t dst_stride, int32_t radius, int32_t channel_mask) {
    bool done = false;
    if (!start(src, w, h, dst, bpp, src_stride, dst_stride, radius, done)) return false;
    if (done) return true;
    constexpr double kScale = 16777216.0;  // 2^24
    uint64_t table[256];
    // Reciprocals of c + 1 as integers with 24 fraction bits. The smallest entry, for 255, is
    // 65536, so the sum that the result is divided by is never zero.
    for (int32_t c = 0; c < 256; ++c) table[c] = static_cast<uint64_t>(kScale / (c + 1.0) + 0.5);
    const bool ok = window_sums(
        src, w, h, dst, bpp, src_stride, dst_stride, radius, table, [&](uint64_t sum, uint64_t n) {
            // Inverts the mean reciprocal and takes the added 1 off again. An even mix of 0 and 3
            // averages 0.625, giving 1 / 0.625 - 1 = 0.6, which rounds to 1. Small values
            // dominate, so dark pixels pull the result down more than in the geometric mean.
            const double v = kScale * static_cast<double>(n) / static_cast<double>(sum) - 1.0;
            return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
        });
    if (ok) restore_unselected(src, src_stride, dst, dst_stride, w, h, bpp, channel_mask);
    return ok;
}

bool maximum_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                    int32_t dst_stride, int32_t radius, int32_t channel_mask) {
    bool done = false;
    if (!start(src, w, h, dst, bpp, src_stride, dst_stride, radius, done)) return false;
    if (done) return true;
    // All channels are filtered, then the unselected ones are put back from the source; the other
    // window filters that take this route use the same order.
    if (!extremes<Max>(src, w, h, dst, bpp, src_stride, dst_stride, radius)) return false;
    restore_unselected(src, src_stride, dst, dst_stride, w, h, bpp, channel_mask);
    return true;
}

bool minimum_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                    int32_t dst_stride, int32_t radius, int32_t channel_mask) {
    bool done = false;
    if (!start(src, w, h, dst, bpp, src_stride, dst_stride, radius, done)) return false;
    if (done) return true;
    if (!extremes<Min>(src, w, h, dst, bpp, src_stride, dst_stride, radius)) return false;
    restore_unselected(src, src_stride, dst, dst_stride, w, h, bpp, channel_mask);
    return true;
}

bool midpoint_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                     int32_t dst_stride, int32_t radius, int32_t channel_mask) {
    bool done = false;
    if (!start(src, w, h, dst, bpp, src_stride, dst_stride, radius, done)) return false;
    if (done) return true;
    // The minimum goes to a tightly packed scratch picture and the maximum straight to dst, so the
    // loop below averages the two in place.
    const std::size_t len = row_bytes(w, bpp);
    HeapBuffer<uint8_t> low;
    if (!low.allocate(len * static_cast<std::size_t>(h))) return false;
    const int32_t ls = static_cast<int32_t>(len);
    if (!extremes<Min>(src, w, h, low.data(), bpp, src_stride, ls, radius) ||
        !extremes<Max>(src, w, h, dst, bpp, src_stride, dst_stride, radius))
        return false;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* l = low.data() + static_cast<std::size_t>(y) * len;
        uint8_t* d = row_of(dst, dst_stride, y);
        // Halves round up: a minimum of 10 and a maximum of 13 give 12. The sum is formed in int,
        // so it does not wrap at 255.
        for (std::size_t i = 0; i < len; ++i) d[i] = static_cast<uint8_t>((d[i] + l[i] + 1) >> 1);
    }
    restore_unselected(src, src_stride, dst, dst_stride, w, h, bpp, channel_mask);
    return true;
}

bool median_filter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_stride,
                   int32_t dst_stride, int32_t radius, int32_t channel_mask) {
    bool done = false;
    if (!start(src, w, h, dst, bpp, src_stride, dst_stride, radius, done)) return false;
    if (done) return true;
    if (!median_window(src, w, h, dst, bpp, src_stride, dst_stride, radius)) return false;
    restore_unselected(src, src_stride, dst, dst_stride, w, h, bpp, channel_mask);
    return true;
}

bool despeckle(uint8_t* px, int32_t w, int32_t h, int32_t bpp, int32_t stride, int32_t channel_mask) {
    if (bpp > 8 || !detail::valid_raster(px, w, h, stride, bpp)) return false;
    // Works in place, so every neighbourhood is read from a copy of the picture; otherwise a pixel
    // already replaced would affect the tests of the pixels after it.
    const std::size_t len = row_bytes(w, bpp);
    HeapBuffer<uint8_t> copy;
    if (!copy.allocate(len * static_cast<std::size_t>(h))) return false;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(copy.data() + static_cast<std::size_t>(y) * len, row_of(px, stride, y), len);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = row_of(px, stride, y);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < bpp; ++c) {
                // Channels outside the mask simply keep their bytes, so no restoring pass is
                // needed here.
                if (!(channel_mask & (1 << c))) continue;
                uint8_t win[9];
                int n = 0;
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    const uint8_t* s = copy.data() + static_cast<std::size_t>(repeat_edge(y + dy, h)) * len;
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        win[n++] = s[static_cast<std::size_t>(repeat_edge(x + dx, w)) * bpp + c];
                }
                // Entry 4 is dy = 0, dx = 0. It is saved now because nth_element reorders the
                // window later.
                const uint8_t centre = win[4];
                // A count of 8 needs all eight other entries to differ from the centre on the same
                // side. On the picture's rim the repeated edge brings the centre in a second time,
                // so the counts stop at 7 and rim pixels are left as they are. Two equal bright
                // pixels side by side protect each other in the same way.
                int above = 0, below = 0;
                for (int i = 0; i < 9; ++i) {
                    above += win[i] > centre;
                    below += win[i] < centre;
                }
                // Strictly the largest or the smallest of its neighbours.
                if ((above == 0 && below == 8) || (below == 0 && above == 8)) {
                    // The fifth smallest of nine is the median, the centre included: a 255 among
                    // eight tens becomes 10.
                    std::nth_element(win, win + 4, win + 9);
                    d[x * bpp + c] = win[4];
                }
            }
    }
    return true;
}

}  // namespace vel::imaging
