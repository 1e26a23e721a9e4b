// Projective quadrilateral warp: the homography that takes the destination
// quad onto the source quad (through the unit square, as Heckbert builds it)
// maps every destination pixel inside the quad to the source position it
// samples. Positions snap to the sub-pixel grid before sampling, so a map
// that is the identity up to rounding samples every pixel exactly.
#include "platform/imaging/polygon_warp.h"

#include <algorithm>
#include <cstddef>

#include "platform/imaging/kernel_checks.h"

namespace vel::imaging {

namespace {

// Row-major 3 x 3 projective matrix acting on (x, y, 1).
struct Matrix {
    double m[9];
};

// The map from the unit square's corners (0,0), (1,0), (1,1), (0,1) onto the
// quad q[0..3]; false when the quad is degenerate.
bool square_to_quad(const double (*q)[2], Matrix& out) {
    const double x0 = q[0][0], y0 = q[0][1], x1 = q[1][0], y1 = q[1][1];
    const double x2 = q[2][0], y2 = q[2][1], x3 = q[3][0], y3 = q[3][1];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0.0, h = 0.0;
    if (sx != 0.0 || sy != 0.0) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        if (det == 0.0) return false;
        g = (sx * dy2 - dx2 * sy) / det;
        h = (dx1 * sy - sx * dy1) / det;
    }
    out = {{x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1.0}};
    return true;
}

// The adjugate: the inverse up to a scale, which projective maps ignore.
bool adjugate(const Matrix& a, Matrix& out) {
    const double* m = a.m;
    out = {{m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
            m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
            m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]}};
    const double det = m[0] * out.m[0] + m[1] * out.m[3] + m[2] * out.m[6];
    return det != 0.0 && det == det;
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    return r;
}

// Whether the pixel centre (x, y) lies inside or on the quad: a crossing
// count in exact integer arithmetic (corners are integers), with points on an
// edge counted in.
bool inside_quad(const QuadPoint* q, int64_t x, int64_t y) {
    bool in = false;
    for (int32_t i = 0, j = 3; i < 4; j = i++) {
        const int64_t xi = q[i].x, yi = q[i].y, xj = q[j].x, yj = q[j].y;
        // On the edge: collinear and within its box.
        const int64_t cross = (xj - xi) * (y - yi) - (yj - yi) * (x - xi);
        if (cross == 0 && x >= std::min(xi, xj) && x <= std::max(xi, xj) && y >= std::min(yi, yj) &&
            y <= std::max(yi, yj))
            return true;
        if ((yi > y) != (yj > y)) {
            // x < xi + (y - yi) (xj - xi) / (yj - yi), without dividing.
            const int64_t lhs = (x - xi) * (yj - yi), rhs = (y - yi) * (xj - xi);
            if (yj > yi ? lhs < rhs : lhs > rhs) in = !in;
        }
    }
    return in;
}

// Whether every turn along the quad goes the same way (or none does): then
// each row meets it in one run of pixels.
bool convex(const QuadPoint* q) {
    int32_t sign = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const QuadPoint& a = q[i];
        const QuadPoint& b = q[(i + 1) % 4];
        const QuadPoint& c = q[(i + 2) % 4];
        const int64_t cross = (static_cast<int64_t>(b.x) - a.x) * (static_cast<int64_t>(c.y) - b.y) -
                              (static_cast<int64_t>(b.y) - a.y) * (static_cast<int64_t>(c.x) - b.x);
        const int32_t s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0) continue;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

}  // namespace

bool polygon_warp(const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_stride, uint8_t* dst,
                  int32_t dst_w, int32_t dst_h, int32_t dst_stride, const QuadPoint* s1, const QuadPoint* s2,
                  const QuadPoint* s3, const QuadPoint* s4, const QuadPoint* d1, const QuadPoint* d2,
                  const QuadPoint* d3, const QuadPoint* d4, int32_t subpixel, int32_t reserved1,
                  int32_t reserved2, int32_t mode) {
    (void)reserved1;
    (void)reserved2;
    constexpr int32_t bpp = 4;
    if (!detail::valid_raster(src, src_w, src_h, src_stride, bpp) ||
        !detail::valid_raster(dst, dst_w, dst_h, dst_stride, bpp) || !s1 || !s2 || !s3 || !s4 || !d1 || !d2 ||
        !d3 || !d4)
        return false;
    const QuadPoint sq[4] = {*s1, *s2, *s3, *s4}, dq[4] = {*d1, *d2, *d3, *d4};
    double sc[4][2], dc[4][2];
    for (int32_t i = 0; i < 4; ++i) {
        sc[i][0] = sq[i].x;
        sc[i][1] = sq[i].y;
        dc[i][0] = dq[i].x;
        dc[i][1] = dq[i].y;
    }
    Matrix to_src, to_dst, from_dst;
    if (!square_to_quad(sc, to_src) || !square_to_quad(dc, to_dst) || !adjugate(to_dst, from_dst))
        return false;
    const Matrix map = multiply(to_src, from_dst);
    // The grid is a power of two, so positions split into pixel and step
    // with shifts.
    int32_t shift = 0;
    while (shift < 8 && (2 << shift) <= subpixel) ++shift;
    const int32_t steps = 1 << shift;
    const double grid = steps;
    // The destination rows and columns the quad can touch.
    int64_t top = dq[0].y, bottom = dq[0].y, left = dq[0].x, right = dq[0].x;
    for (const QuadPoint& p : dq) {
        top = std::min<int64_t>(top, p.y);
        bottom = std::max<int64_t>(bottom, p.y);
        left = std::min<int64_t>(left, p.x);
        right = std::max<int64_t>(right, p.x);
    }
    top = std::max<int64_t>(top, 0);
    left = std::max<int64_t>(left, 0);
    bottom = std::min<int64_t>(bottom, dst_h - 1);
    right = std::min<int64_t>(right, dst_w - 1);
    const double* m = map.m;
    const int64_t max_x = (static_cast<int64_t>(src_w) - 1) * steps,
                  max_y = (static_cast<int64_t>(src_h) - 1) * steps;
    const bool one_run = convex(dq);
    for (int64_t y = top; y <= bottom; ++y) {
        uint8_t* row = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(dst_stride);
        // A convex quad covers one run of each row: find its ends from both
        // sides, and test no pixel inside it.
        int64_t first = left, last = right;
        if (one_run) {
            while (first <= last && !inside_quad(dq, first, y)) ++first;
            while (last >= first && !inside_quad(dq, last, y)) --last;
        }
        for (int64_t x = first; x <= last; ++x) {
            if (!one_run && !inside_quad(dq, x, y)) continue;
            const double fx = static_cast<double>(x), fy = static_cast<double>(y);
            const double wq = m[6] * fx + m[7] * fy + m[8];
            if (wq == 0.0) continue;
            const double sx = (m[0] * fx + m[1] * fy + m[2]) / wq, sy = (m[3] * fx + m[4] * fy + m[5]) / wq;
            if (!(sx > -1e9 && sx < 1e9 && sy > -1e9 && sy < 1e9)) continue;
            // Snap to the grid, held to the picture (the quad's own rim may
            // round just outside it).
            int64_t gx = static_cast<int64_t>(sx * grid + (sx >= 0 ? 0.5 : -0.5));
            int64_t gy = static_cast<int64_t>(sy * grid + (sy >= 0 ? 0.5 : -0.5));
            gx = std::clamp<int64_t>(gx, 0, max_x);
            gy = std::clamp<int64_t>(gy, 0, max_y);
            const int64_t ix = gx >> shift, iy = gy >> shift;
            const uint32_t ax = static_cast<uint32_t>(gx & (steps - 1)),
                           ay = static_cast<uint32_t>(gy & (steps - 1));
            const uint8_t* p = src + static_cast<std::size_t>(iy) * static_cast<std::size_t>(src_stride) +
                               static_cast<std::size_t>(ix) * bpp;
            uint8_t* d = row + static_cast<std::size_t>(x) * bpp;
            if (mode == 0) {
                const uint8_t* n = p + (ax * 2 >= static_cast<uint32_t>(steps) ? bpp : 0) +
                                   (ay * 2 >= static_cast<uint32_t>(steps) ? src_stride : 0);
                for (int32_t c = 0; c < bpp; ++c) d[c] = n[c];
                continue;
            }
            // A zero weight never reads past the picture's last row or column.
            const int32_t right_step = ax ? bpp : 0;
            const int32_t down_step = ay ? src_stride : 0;
            const uint32_t s = static_cast<uint32_t>(steps), bx = s - ax, by = s - ay, total = s * s;
            for (int32_t c = 0; c < bpp; ++c) {
                const uint32_t top_v = p[c] * bx + p[c + right_step] * ax;
                const uint32_t bottom_v = p[c + down_step] * bx + p[c + down_step + right_step] * ax;
                d[c] = static_cast<uint8_t>((top_v * by + bottom_v * ay + total / 2) >> (2 * shift));
            }
        }
    }
    return true;
}

}  // namespace vel::imaging
