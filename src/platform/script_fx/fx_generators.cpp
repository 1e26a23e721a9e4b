// Numbered effects that draw over the picture: Lines (1), Circles (2),
// Rectangles (3), Splines (4), Plasma (5), Perlin noise (11), Blobs (20),
// Noise (21), Sine plasma (24), Worms (37), Pattern (42), Points (43),
// Fractal plasma (55), Trees (58) and Fibers (59).
//
// Seeded generators draw from their seed value alone. Every mark combines with
// the picture through the style map (fx_support.h) and is laid "over", so it
// shows on clear pixels too. Mark counts scale with the picture; the work of
// one run is bounded (kWorkPerPixel mark-box pixels per picture pixel), past
// which the picture is covered many times over anyway.
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/script_fx/fx_support.h"

namespace vel::script_fx {
namespace {

inline constexpr double kWorkPerPixel = 48;

// Counts the pixels of the mark boxes drawn so far against the run's budget.
struct WorkBudget {
    double left;
    explicit WorkBudget(const FxImage& img) : left(kWorkPerPixel * img.w * img.h) {}
    bool take(double area) {
        left -= area < 1 ? 1 : area;
        return left > 0;
    }
};

double side(const FxImage& img) {
    return img.w > img.h ? img.w : img.h;
}

double percent(int32_t v) {
    return clampi(v, 0, 100) * 0.01;
}

// 1: random straight lines. [14] style, [3] seed, [4] count, [5] length, [18]
// length randomness %, [6] angle in degrees, [7] width (0: hairline), [17]
// opacity %, [15] random angles, [16] anti-aliasing, [8..10] colour.
bool lines(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 1000000);
    const double length = clampi(v[5], 0, static_cast<int32_t>(4 * side(img)));
    const double spread = percent(v[18]), width = clampi(v[7], 0, 1000);
    const MarkPaint paint = mark_paint(v, 14, 8, percent(v[17]));
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    MarkMask mask;
    for (int32_t i = 0; i < count; ++i) {
        const double cx = rng.unit() * img.w, cy = rng.unit() * img.h;
        const double len = length * (1 - spread * rng.unit());
        const double turn = v[15] != 0 ? rng.unit() : v[6] / 360.0;
        const double hx = cos_turns(turn) * len * 0.5, hy = sin_turns(turn) * len * 0.5;
        const double pad = width * 0.5 + 2;
        if (!budget.take((2 * std::fabs(hx) + 2 * pad) * (2 * std::fabs(hy) + 2 * pad))) break;
        if (!mask.begin(img, cx - std::fabs(hx) - pad, cy - std::fabs(hy) - pad, cx + std::fabs(hx) + pad,
                        cy + std::fabs(hy) + pad))
            continue;
        mask.capsule(cx - hx, cy - hy, cx + hx, cy + hy, width, v[16] != 0);
        mask.paint(img, paint);
    }
    return true;
}

// 43: scattered dots. [12] style, [3] seed, [4] count, [5] size (below 2: one
// pixel), [14] opacity %, [13] soft round dots, [6..8] colour.
bool points(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 100000000);
    const double size = clampi(v[5], 0, 1000);
    const MarkPaint paint = mark_paint(v, 12, 6, percent(v[14]));
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    MarkMask mask;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = rng.below(img.w), y = rng.below(img.h);
        if (!budget.take((size + 2) * (size + 2))) break;
        if (size < 2) {
            paint_pixel(img.at(x, y), paint, 1);
            continue;
        }
        const double r = size * 0.5;
        if (!mask.begin(img, x + 0.5 - r - 1, y + 0.5 - r - 1, x + 0.5 + r + 1, y + 0.5 + r + 1)) continue;
        mask.disc(x + 0.5, y + 0.5, r, v[13] != 0 ? 1 : 0);
        mask.paint(img, paint);
    }
    return true;
}

// Fills the mask box with a coverage function of the pixel centre.
template <class Coverage>
void fill_mask(MarkMask& mask, Coverage coverage) {
    for (int32_t y = mask.y0; y <= mask.y1; ++y)
        for (int32_t x = mask.x0; x <= mask.x1; ++x) {
            const double c = coverage(x + 0.5, y + 0.5);
            if (c > 0) mask.add(x, y, c);
        }
}

// 2: random rings or discs. [14] style, [3] seed, [4] count, [5] radius, [18]
// radius randomness %, [7] ring width (0: hairline), [17] opacity %, [15]
// filled, [16] anti-aliasing, [8..10] colour.
bool circles(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 1000000);
    const double radius = clampi(v[5], 0, static_cast<int32_t>(2 * side(img)));
    const double spread = percent(v[18]), width = clampi(v[7], 0, 1000);
    const bool filled = v[15] != 0, smooth = v[16] != 0;
    const MarkPaint paint = mark_paint(v, 14, 8, percent(v[17]));
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    MarkMask mask;
    for (int32_t i = 0; i < count; ++i) {
        const double cx = rng.unit() * img.w, cy = rng.unit() * img.h;
        const double r = radius * (1 - spread * rng.unit());
        const double half = (width < 1 ? 1 : width) * 0.5;
        const double reach = r + half + 1;
        if (!budget.take(4 * reach * reach)) break;
        if (!mask.begin(img, cx - reach, cy - reach, cx + reach, cy + reach)) continue;
        fill_mask(mask, [&](double px, double py) {
            const double d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
            if (filled) return band_coverage(d, r, smooth);
            return band_coverage(std::fabs(d - r), half, smooth);
        });
        mask.paint(img, paint);
    }
    return true;
}

// 3: random rectangles. [14] style, [3] seed, [4] count, [5] width, [6]
// height, [18] size randomness %, [7] outline width, [17] opacity %, [15]
// filled, [16] turned at random angles, [8..10] colour. Upright rectangles sit
// on whole pixels, so a filled one covers exactly width by height pixels.
bool rectangles(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 1000000);
    const int32_t limit = static_cast<int32_t>(4 * side(img));
    const double rw = clampi(v[5], 0, limit), rh = clampi(v[6], 0, limit);
    const double spread = percent(v[18]), line = clampi(v[7], 0, 1000);
    const bool filled = v[15] != 0, turned = v[16] != 0;
    const MarkPaint paint = mark_paint(v, 14, 8, percent(v[17]));
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    MarkMask mask;
    for (int32_t i = 0; i < count; ++i) {
        const double hw = std::floor(rw * (1 - spread * rng.unit()) + 0.5) * 0.5;
        const double hh = std::floor(rh * (1 - spread * rng.unit()) + 0.5) * 0.5;
        const double cx = rng.below(img.w) + hw, cy = rng.below(img.h) + hh;
        const double turn = turned ? rng.unit() : 0;
        const double c = cos_turns(turn), s = sin_turns(turn);
        const double half = (line < 1 ? 1 : line) * 0.5;
        const double reach = std::sqrt(hw * hw + hh * hh) + half + 1;
        if (hw <= 0 || hh <= 0) continue;
        if (!budget.take(4 * reach * reach)) break;
        if (!mask.begin(img, cx - reach, cy - reach, cx + reach, cy + reach)) continue;
        fill_mask(mask, [&](double px, double py) {
            const double u = (px - cx) * c + (py - cy) * s, w = -(px - cx) * s + (py - cy) * c;
            const double du = std::fabs(u) - hw, dv = std::fabs(w) - hh;
            const double d = du > dv ? du : dv;  // < 0 inside
            if (filled) return clampd(0.5 - d, 0, 1);
            return band_coverage(std::fabs(d + half), half, true);
        });
        mask.paint(img, paint);
    }
    return true;
}

// A Catmull-Rom curve through the points, drawn as short capsules into one
// mask so that the joints do not darken.
void draw_curve(MarkMask& mask, const double* pts, int32_t n, bool closed, double width) {
    const int32_t segments = closed ? n : n - 1;
    auto pt = [&](int32_t i, int32_t axis) {
        i = closed ? wrap_index(i, n) : clampi(i, 0, n - 1);
        return pts[2 * i + axis];
    };
    for (int32_t s = 0; s < segments; ++s) {
        const double dx = pt(s + 1, 0) - pt(s, 0), dy = pt(s + 1, 1) - pt(s, 1);
        const int32_t steps = clampi(static_cast<int32_t>(std::sqrt(dx * dx + dy * dy) / 3) + 2, 2, 400);
        double lx = pt(s, 0), ly = pt(s, 1);
        for (int32_t k = 1; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps, t2 = t * t, t3 = t2 * t;
            double p[2];
            for (int32_t a = 0; a < 2; ++a) {
                const double p0 = pt(s - 1, a), p1 = pt(s, a), p2 = pt(s + 1, a), p3 = pt(s + 2, a);
                p[a] = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                              (3 * p1 - p0 - 3 * p2 + p3) * t3);
            }
            mask.capsule(lx, ly, p[0], p[1], width, true);
            lx = p[0], ly = p[1];
        }
    }
}

// 4: random smooth curves. [15] style, [3] seed, [4] count, [5] control
// points, [7] extent in pixels, [18] extent randomness %, [8] width, [17]
// opacity %, [16] closed loops, [9..11] colour.
bool splines(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 1000000);
    const int32_t n = clampi(v[5], 2, 64);
    const double extent = clampi(v[7], 0, static_cast<int32_t>(4 * side(img)));
    const double spread = percent(v[18]), width = clampi(v[8], 0, 1000);
    const MarkPaint paint = mark_paint(v, 15, 9, percent(v[17]));
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    MarkMask mask;
    double pts[128];
    for (int32_t i = 0; i < count; ++i) {
        const double sx = rng.unit() * img.w, sy = rng.unit() * img.h;
        const double e = extent * (1 - spread * rng.unit()) * 0.7;
        pts[0] = sx, pts[1] = sy;
        for (int32_t k = 1; k < n; ++k) {
            pts[2 * k] = sx + rng.signed_unit() * e;
            pts[2 * k + 1] = sy + rng.signed_unit() * e;
        }
        const double reach = e * 1.43 + width * 0.5 + 2;
        if (!budget.take(4 * reach * reach)) break;
        if (!mask.begin(img, sx - reach, sy - reach, sx + reach, sy + reach)) continue;
        draw_curve(mask, pts, n, v[16] != 0, width);
        mask.paint(img, paint);
    }
    return true;
}

// 37: meandering worms. [14] style, [3] seed, [4] count, [5] length, [6] turn
// rate (0: straight), [7] width, [16] opacity %, [15] shaded tubes, [8..10]
// colour. A worm walks in steps of two pixels; its turning speed drifts at
// random and is damped, so the heading changes smoothly.
bool worms(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 1000000);
    const double length = clampi(v[5], 0, static_cast<int32_t>(4 * side(img)));
    const double turn = clampi(v[6], 0, 10000) * 0.00002;
    const double width = clampi(v[7], 0, 1000);
    MarkPaint paint = mark_paint(v, 14, 8, percent(v[16]));
    MarkPaint shadow = paint, highlight = paint;
    for (int32_t c = 0; c < 3; ++c) {
        shadow.bgr[c] = static_cast<uint8_t>(paint.bgr[c] / 2);
        highlight.bgr[c] = static_cast<uint8_t>(paint.bgr[c] + (255 - paint.bgr[c]) * 2 / 5);
    }
    const int32_t steps = static_cast<int32_t>(length / 2);
    std::vector<double> path(static_cast<std::size_t>(steps + 1) * 2);
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    MarkMask mask;
    for (int32_t i = 0; i < count && steps > 0; ++i) {
        double x = rng.unit() * img.w, y = rng.unit() * img.h, heading = rng.unit(), speed = 0;
        double lx = x, hx = x, ly = y, hy = y;
        for (int32_t k = 0; k <= steps; ++k) {
            path[2 * static_cast<std::size_t>(k)] = x, path[2 * static_cast<std::size_t>(k) + 1] = y;
            lx = x < lx ? x : lx, hx = x > hx ? x : hx, ly = y < ly ? y : ly, hy = y > hy ? y : hy;
            speed = speed * 0.92 + rng.signed_unit() * turn;
            heading += speed;
            x += 2 * cos_turns(heading), y += 2 * sin_turns(heading);
        }
        const double pad = width * 0.5 + 2;
        if (!budget.take((hx - lx + 2 * pad) * (hy - ly + 2 * pad))) break;
        for (int32_t layer = 0; layer < (v[15] != 0 ? 2 : 1); ++layer) {
            if (!mask.begin(img, lx - pad, ly - pad, hx + pad, hy + pad)) break;
            const double wd = layer == 0 ? width : width * 0.45;
            const double off = layer == 0 ? 0 : -width * 0.15;
            for (int32_t k = 0; k < steps; ++k) {
                const double* p = &path[2 * static_cast<std::size_t>(k)];
                mask.capsule(p[0] + off, p[1] + off, p[2] + off, p[3] + off, wd, true);
            }
            mask.paint(img, v[15] == 0 ? paint : (layer == 0 ? shadow : highlight));
        }
    }
    return true;
}

// 59: thin, nearly vertical strands. [16] style, [3] seed, [4] strands per
// 100 pixels across, [5] length, [6] width, [12] angle spread in degrees, [7]
// waviness, [11] opacity %, [8..10] colour. Each strand has its own opacity
// between half and all of the given one.
bool fibers(FxImage& img, const int32_t* v) {
    const double density = clampi(v[4], 0, 10000),
                 length = clampi(v[5], 0, static_cast<int32_t>(4 * side(img)));
    if (density == 0 || length < 2) return true;
    const double width = clampi(v[6], 0, 1000), spread = clampi(v[12], 0, 360) / 360.0;
    const double wave = clampi(v[7], 0, 10000) * 0.0005;
    const MarkPaint base = mark_paint(v, 16, 8, percent(v[11]));
    const double rows = std::ceil(img.h / length) + 1;
    const int32_t count = clampi(static_cast<int64_t>(density * img.w / 100 * rows), 0, 10000000);
    const int32_t steps = static_cast<int32_t>(length / 4) + 1;
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    MarkMask mask;
    for (int32_t i = 0; i < count; ++i) {
        double x = rng.unit() * img.w, y = rng.unit() * (img.h + length) - length;
        double heading = 0.25 + rng.signed_unit() * spread * 0.5;
        MarkPaint paint = base;
        paint.opacity = base.opacity * (0.5 + 0.5 * rng.unit());
        const double pad = width * 0.5 + length * 0.5 + 2;
        if (!budget.take(length * (width + 4))) break;
        if (!mask.begin(img, x - pad, y - 2, x + pad, y + length + 2)) {
            for (int32_t k = 0; k < steps; ++k) rng.next();
            continue;
        }
        for (int32_t k = 0; k < steps; ++k) {
            heading += rng.signed_unit() * wave;
            const double nx = x + 4 * cos_turns(heading), ny = y + 4 * sin_turns(heading);
            mask.capsule(x, y, nx, ny, width, true);
            x = nx, y = ny;
        }
        mask.paint(img, paint);
    }
    return true;
}

struct TreeShape {
    MarkMask* mask;
    FxRandom* rng;
    double spread;
    int32_t depth;
    bool leaves;
};

void branch(const TreeShape& t, double x, double y, double turn, double len, double width, int32_t level) {
    const double ex = x + len * cos_turns(turn), ey = y + len * sin_turns(turn);
    t.mask->capsule(x, y, ex, ey, width, true);
    if (level >= t.depth) {
        if (t.leaves) t.mask->disc(ex, ey, width * 1.5 + 2, 0.5);
        return;
    }
    for (int32_t side = -1; side <= 1; side += 2) {
        const double a = turn + side * t.spread * (0.6 + 0.4 * t.rng->unit());
        branch(t, ex, ey, a, len * (0.62 + 0.16 * t.rng->unit()), width * 0.7, level + 1);
    }
}

// 58: branching trees rising from the bottom edge. [15] style, [3] seed, [4]
// count, [19] branch spread (% of a right angle), [5] height, [6] depth in
// levels (0: trunks only), [8] trunk width, [17] opacity %, [16] leaf dots,
// [9..11] colour.
bool trees(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 100000);
    const double height = clampi(v[5], 0, static_cast<int32_t>(4 * side(img)));
    if (height < 2) return true;
    const MarkPaint paint = mark_paint(v, 15, 9, percent(v[17]));
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    MarkMask mask;
    const TreeShape shape{&mask, &rng, percent(v[19]) * 0.25, clampi(v[6], 0, 10), v[16] != 0};
    const double trunk = clampi(v[8], 0, 1000);
    for (int32_t i = 0; i < count; ++i) {
        const double x = rng.unit() * img.w;
        const double h = height * (0.6 + 0.4 * rng.unit());
        const double lean = rng.signed_unit() * 0.02;
        const double len = shape.depth == 0 ? h : h * 0.35;
        const double reach = h * 1.2 + trunk * 2 + 4;
        if (!budget.take(2 * reach * reach)) break;
        if (!mask.begin(img, x - reach, img.h - reach, x + reach, img.h + 2)) {
            continue;
        }
        branch(shape, x, img.h + 1, 0.75 + lean, len, trunk, 0);
        mask.paint(img, paint);
    }
    return true;
}

// 21: random grain laid over the picture. [13] style, [3] seed, [4], [5]
// grain width and height, [6] coverage %, [14] monochrome, [7..9] colour
// (each grain is that colour times a random level, per channel unless
// monochrome).
bool noise(FxImage& img, const int32_t* v) {
    const double coverage = percent(v[6]);
    if (coverage <= 0) return true;
    const int32_t gw = clampi(v[4], 1, img.w), gh = clampi(v[5], 1, img.h);
    const MarkPaint paint = mark_paint(v, 13, 7, 1);
    FxRandom rng(v[3]);
    for (int32_t by = 0; by < img.h; by += gh)
        for (int32_t bx = 0; bx < img.w; bx += gw) {
            const bool on = rng.unit() < coverage;
            double level[3] = {rng.unit(), rng.unit(), rng.unit()};
            if (!on) continue;
            if (v[14] != 0) level[1] = level[2] = level[0];
            uint8_t bgr[3];
            for (int32_t c = 0; c < 3; ++c) bgr[c] = to_byte(paint.bgr[c] * level[c]);
            for (int32_t y = by; y < by + gh && y < img.h; ++y) {
                uint8_t* p = img.at(bx, y);
                for (int32_t x = bx; x < bx + gw && x < img.w; ++x, p += 4)
                    paint_pixel_color(p, bgr, paint.mode, 1);
            }
        }
    return true;
}

// 20: soft round blobs that merge where they meet (metaballs). [13] style,
// [3] seed, [4] count, [5] size, [14] hard edges, [7..9] colour.
bool blobs(FxImage& img, const int32_t* v) {
    const int32_t count = clampi(v[4], 0, 1000000);
    const double size = clampi(v[5], 0, static_cast<int32_t>(2 * side(img)));
    if (count == 0 || size < 1) return true;
    const MarkPaint paint = mark_paint(v, 13, 7, 1);
    imaging::Raster plane;
    if (!plane.allocate(img.w, img.h, 4)) return false;
    float* field = reinterpret_cast<float*>(plane.pixels);
    std::memset(field, 0, plane.bytes());
    FxRandom rng(v[3]);
    WorkBudget budget(img);
    for (int32_t i = 0; i < count; ++i) {
        const double cx = rng.unit() * img.w, cy = rng.unit() * img.h;
        const double r = size * (0.5 + 0.5 * rng.unit()) * 0.5 + 1;
        if (!budget.take(4 * r * r)) break;
        const int32_t lx = clampi(floor_to_int(cx - r), 0, img.w - 1),
                      hx = clampi(floor_to_int(cx + r), 0, img.w - 1);
        const int32_t ly = clampi(floor_to_int(cy - r), 0, img.h - 1),
                      hy = clampi(floor_to_int(cy + r), 0, img.h - 1);
        const double inv = 1 / (r * r);
        for (int32_t y = ly; y <= hy; ++y) {
            float* row = field + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w);
            const double dy2 = (y + 0.5 - cy) * (y + 0.5 - cy);
            for (int32_t x = lx; x <= hx; ++x) {
                const double q = 1 - ((x + 0.5 - cx) * (x + 0.5 - cx) + dy2) * inv;
                if (q > 0) row[x] += static_cast<float>(q * q);
            }
        }
    }
    const bool hard = v[14] != 0;
    for (int32_t y = 0; y < img.h; ++y) {
        const float* row = field + static_cast<std::size_t>(y) * static_cast<std::size_t>(img.w);
        uint8_t* p = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, p += 4) {
            const double f = row[x];
            const double c = hard ? (f >= 0.35 ? 1 : 0) : clampd((f - 0.2) / 0.3, 0, 1);
            if (c > 0) paint_pixel(p, paint, c * c * (3 - 2 * c));
        }
    }
    return true;
}

// A periodic diamond-square height field of g x g (a power of two) values,
// 0..1 after normalising, refined from a random lattice of `start` cells.
// `rough` (0..2) sets the displacement of the first level and how slowly it
// shrinks level by level: 0 is smooth interpolation, 1 the classic halving,
// 2 keeps much of it down to single pixels.
bool plasma_field(imaging::Raster& out, int32_t g, int32_t start, double rough, FxRandom& rng) {
    if (!out.allocate(g, g, 4)) return false;
    float* f = reinterpret_cast<float*>(out.pixels);
    auto at = [&](int32_t x, int32_t y) -> float& {
        return f[static_cast<std::size_t>(wrap_index(y, g)) * static_cast<std::size_t>(g) +
                 static_cast<std::size_t>(wrap_index(x, g))];
    };
    int32_t step = g / start;
    for (int32_t y = 0; y < g; y += step)
        for (int32_t x = 0; x < g; x += step) at(x, y) = static_cast<float>(rng.unit());
    double amp = 0.5 * (rough < 1 ? rough : 1);
    const double decay = 0.35 + 0.15 * (rough < 2 ? rough : 2);
    for (; step > 1; step /= 2, amp *= decay) {
        const int32_t half = step / 2;
        for (int32_t y = half; y < g; y += step)
            for (int32_t x = half; x < g; x += step)
                at(x, y) = static_cast<float>((at(x - half, y - half) + at(x + half, y - half) +
                                               at(x - half, y + half) + at(x + half, y + half)) *
                                                  0.25 +
                                              rng.signed_unit() * amp);
        for (int32_t y = 0; y < g; y += half)
            for (int32_t x = ((y / half) & 1) ? 0 : half; x < g; x += step)
                at(x, y) = static_cast<float>(
                    (at(x - half, y) + at(x + half, y) + at(x, y - half) + at(x, y + half)) * 0.25 +
                    rng.signed_unit() * amp);
    }
    float lo = f[0], hi = f[0];
    const std::size_t n = static_cast<std::size_t>(g) * static_cast<std::size_t>(g);
    for (std::size_t i = 0; i < n; ++i) lo = f[i] < lo ? f[i] : lo, hi = f[i] > hi ? f[i] : hi;
    const float span = hi > lo ? hi - lo : 1.0f;
    for (std::size_t i = 0; i < n; ++i) f[i] = (f[i] - lo) / span;
    return true;
}

// Fully saturated colour of a hue (0..1), B, G, R.
void rainbow(double hue, uint8_t* bgr) {
    for (int32_t c = 0; c < 3; ++c) {
        double t = hue + (1 - c) / 3.0;
        t -= std::floor(t);
        const double k = t < 1.0 / 6 ? 6 * t : (t < 0.5 ? 1 : (t < 2.0 / 3 ? (2.0 / 3 - t) * 6 : 0));
        bgr[c] = to_byte(k * 255);
    }
}

// Lays a value field (0..1 per pixel, from `value`) over the whole picture
// as the mark colour times the value, or as a rainbow.
template <class Value>
void paint_field(FxImage& img, const MarkPaint& paint, bool spectrum, Value value) {
    for (int32_t y = 0; y < img.h; ++y) {
        uint8_t* p = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, p += 4) {
            const double t = clampd(value(x, y), 0, 1);
            uint8_t bgr[3];
            if (spectrum)
                rainbow(t, bgr);
            else
                for (int32_t c = 0; c < 3; ++c) bgr[c] = to_byte(paint.bgr[c] * t);
            paint_pixel_color(p, bgr, paint.mode, paint.opacity);
        }
    }
}

// Bilinear read of a periodic g x g float field at (u, v) in field cells.
double field_at(const imaging::Raster& field, double u, double v) {
    const int32_t g = field.width;
    const float* f = reinterpret_cast<const float*>(field.pixels);
    const int32_t x0 = floor_to_int(u), y0 = floor_to_int(v);
    const double ax = u - x0, ay = v - y0;
    auto at = [&](int32_t x, int32_t y) {
        return f[static_cast<std::size_t>(wrap_index(y, g)) * static_cast<std::size_t>(g) +
                 static_cast<std::size_t>(wrap_index(x, g))];
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * ax;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * ax;
    return top + (bottom - top) * ay;
}

int32_t field_size(const FxImage& img) {
    int32_t g = 64;
    while (g < side(img) && g < 1024) g *= 2;
    return g;
}

// 5: cloudy plasma. [11] style, [3] seed, [4] roughness 0..500, [12] rainbow,
// [5..7] colour.
bool plasma(FxImage& img, const int32_t* v) {
    FxRandom rng(v[3]);
    imaging::Raster field;
    const int32_t g = field_size(img);
    if (!plasma_field(field, g, 4, clampi(v[4], 0, 1000) / 250.0, rng)) return false;
    const double sx = 0.75 * g / img.w, sy = 0.75 * g / img.h;
    paint_field(img, mark_paint(v, 11, 5, 1), v[12] != 0,
                [&](int32_t x, int32_t y) { return field_at(field, x * sx, y * sy); });
    return true;
}

// 55: fractal clouds. [10] style, [3] seed, [11] tileable (the picture's
// opposite edges then run on into each other), [4..6] colour.
bool fractal_plasma(FxImage& img, const int32_t* v) {
    FxRandom rng(v[3]);
    imaging::Raster field;
    const int32_t g = field_size(img);
    if (!plasma_field(field, g, 2, 1.0, rng)) return false;
    const double span = v[11] != 0 ? 1.0 : 0.75;
    const double sx = span * g / img.w, sy = span * g / img.h;
    paint_field(img, mark_paint(v, 10, 4, 1), false,
                [&](int32_t x, int32_t y) { return field_at(field, x * sx, y * sy); });
    return true;
}

// 24: bands from summed sines. [13] style, [3], [4] waves across x and y,
// [5] rings from the centre to the far corner, [6] their phase in degrees,
// [7..9] colour. The sum sets a phase of three colour cycles a third apart.
bool sine_plasma(FxImage& img, const int32_t* v) {
    const double nx = clampi(v[3], -10000, 10000), ny = clampi(v[4], -10000, 10000);
    const double rings = clampi(v[5], -10000, 10000), phase = clampi(v[6], -100000, 100000) / 360.0;
    const MarkPaint paint = mark_paint(v, 13, 7, 1);
    const double cx = img.w * 0.5, cy = img.h * 0.5, far = std::sqrt(cx * cx + cy * cy);
    for (int32_t y = 0; y < img.h; ++y) {
        uint8_t* p = img.at(0, y);
        const double sy = sin_turns(ny * y / img.h);
        for (int32_t x = 0; x < img.w; ++x, p += 4) {
            const double r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / far;
            const double s = (sin_turns(nx * x / img.w) + sy + sin_turns(rings * r + phase)) / 3;
            uint8_t bgr[3];
            for (int32_t c = 0; c < 3; ++c)
                bgr[c] = to_byte(paint.bgr[c] * (0.5 + 0.5 * sin_turns(s * 0.5 + (2 - c) / 3.0)));
            paint_pixel_color(p, bgr, paint.mode, 1);
        }
    }
    return true;
}

// Improved gradient noise on the unit lattice, about -1..1.
double gradient_noise(uint32_t seed, double x, double y) {
    const int32_t ix = floor_to_int(x), iy = floor_to_int(y);
    const double fx = x - ix, fy = y - iy;
    auto grad = [&](int32_t i, int32_t j, double dx, double dy) {
        switch (lattice_hash(seed, i, j) & 7) {
            case 0:
                return dx + dy;
            case 1:
                return dx - dy;
            case 2:
                return -dx + dy;
            case 3:
                return -dx - dy;
            case 4:
                return dx;
            case 5:
                return -dx;
            case 6:
                return dy;
            default:
                return -dy;
        }
    };
    const double u = fx * fx * fx * (fx * (fx * 6 - 15) + 10), w = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    const double a = grad(ix, iy, fx, fy), b = grad(ix + 1, iy, fx - 1, fy);
    const double c = grad(ix, iy + 1, fx, fy - 1), d = grad(ix + 1, iy + 1, fx - 1, fy - 1);
    const double top = a + (b - a) * u, bottom = c + (d - c) * u;
    return top + (bottom - top) * w;
}

// 11: Perlin clouds. [12] style, [3] seed, [4], [5] feature size across and
// down (in units of four pixels), [13] turbulence (sum of absolute octaves),
// [6..8] colour. Five octaves, each half as strong as the one before.
bool perlin(FxImage& img, const int32_t* v) {
    const double fx = 1.0 / (4.0 * clampi(v[4], 1, 100000)), fy = 1.0 / (4.0 * clampi(v[5], 1, 100000));
    const uint32_t seed = static_cast<uint32_t>(v[3]);
    const bool turbulence = v[13] != 0;
    paint_field(img, mark_paint(v, 12, 6, 1), false, [&](int32_t x, int32_t y) {
        double sum = 0, amp = 1, freq = 1;
        for (uint32_t o = 0; o < 5; ++o, amp *= 0.5, freq *= 2) {
            const double n = gradient_noise(seed + o * 7919u, x * fx * freq, y * fy * freq);
            sum += amp * (turbulence ? std::fabs(n) : n);
        }
        return turbulence ? sum * 1.1 : 0.5 + sum * 0.6;
    });
    return true;
}

// 42: a regular black-on-white pattern. [10] style, [3], [4] cell width and
// height, [12] rotation in % of a right angle, [5] line width (0: half the
// cell), [11] opacity %, [6] kind: 0 stripes, 1 upright stripes, 2 checks, 3
// grid, 4 dots, 5 diamonds (others taken modulo 6), [13] inverted.
bool pattern(FxImage& img, const int32_t* v) {
    const double cw = clampi(v[3], 2, 100000), ch = clampi(v[4], 2, 100000);
    const double turn = clampi(v[12], -100000, 100000) * 0.0025;
    const double c = cos_turns(turn), s = sin_turns(turn);
    const double line = clampi(v[5], 0, 100000);
    const int32_t kind = (v[6] < 0 ? -(v[6] % 6) : v[6] % 6);
    const double opacity = percent(v[11]);
    const int32_t mode = v[10];
    const bool invert = v[13] != 0;
    auto band = [&](double t, double cell) {  // distance of t to the nearest multiple of cell
        return std::fabs(t - cell * std::floor(t / cell + 0.5));
    };
    for (int32_t y = 0; y < img.h; ++y) {
        uint8_t* p = img.at(0, y);
        for (int32_t x = 0; x < img.w; ++x, p += 4) {
            const double px = x + 0.5, py = y + 0.5;
            const double u = px * c + py * s, w = -px * s + py * c;
            double cov = 0;
            switch (kind) {
                case 0:
                    cov = band_coverage(band(w, ch), line > 0 ? line * 0.5 : ch * 0.25, true);
                    break;
                case 1:
                    cov = band_coverage(band(u, cw), line > 0 ? line * 0.5 : cw * 0.25, true);
                    break;
                case 2:
                    cov = ((floor_to_int(u / cw) + floor_to_int(w / ch)) & 1) ? 1 : 0;
                    break;
                case 3: {
                    const double half = (line > 0 ? line : 1) * 0.5;
                    const double a = band_coverage(band(u, cw), half, true),
                                 b = band_coverage(band(w, ch), half, true);
                    cov = a > b ? a : b;
                    break;
                }
                case 4: {
                    const double du = band(u - cw * 0.5, cw), dv = band(w - ch * 0.5, ch);
                    const double r = line > 0 ? line : (cw < ch ? cw : ch) / 3;
                    cov = clampd(r - std::sqrt(du * du + dv * dv) + 0.5, 0, 1);
                    break;
                }
                default: {
                    const double du = band(u - cw * 0.5, cw) / cw, dv = band(w - ch * 0.5, ch) / ch;
                    cov = clampd((0.5 - (du + dv)) * (cw < ch ? cw : ch) + 0.5, 0, 1);
                    break;
                }
            }
            if (invert) cov = 1 - cov;
            const uint8_t level = to_byte(255 * (1 - cov));
            const uint8_t bgr[3] = {level, level, level};
            paint_pixel_color(p, bgr, mode, opacity);
        }
    }
    return true;
}

const NumberedEffect kRows[] = {
    {1, lines},    {2, circles}, {3, rectangles},      {4, splines},      {5, plasma},
    {11, perlin},  {20, blobs},  {21, noise},          {24, sine_plasma}, {37, worms},
    {42, pattern}, {43, points}, {55, fractal_plasma}, {58, trees},       {59, fibers},
};

}  // namespace

EffectRows generator_effect_rows() {
    return {kRows, sizeof kRows / sizeof kRows[0]};
}

}  // namespace vel::script_fx
