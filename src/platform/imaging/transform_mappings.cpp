// The mapping of each named transform: destination position to source
// position. Radial transforms keep a table of their mapping by distance from
// the centre (a scaled rotation per quarter pixel, interpolated), so no pixel
// calls a transcendental function.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "platform/heap.h"
#include "platform/imaging/noise.h"
#include "platform/imaging/transform.h"
#include "platform/math/det_math.h"

namespace vel::imaging {

namespace {

constexpr double kPi = 3.141592653589793;
// Positions this far out sample nothing: the process gives them the background.
constexpr double kNowhere = -1.0e12;
// The largest radius or scale a mapping takes: well past any canvas.
constexpr double kMaxReach = 1.0e6;

bool usable_size(int32_t w, int32_t h) {
    return w > 0 && h > 0;
}
bool finite(double v) {
    return v == v && v > -kMaxReach && v < kMaxReach;
}
inline int64_t floor_to_int(double v) {
    const int64_t i = static_cast<int64_t>(v);
    return static_cast<double>(i) > v ? i - 1 : i;
}
inline double frac(double v) {
    return v - static_cast<double>(floor_to_int(v));
}
// Triangle wave of period 1 through 0 at 0, peaks +-1 at 1/4 and 3/4.
inline double triangle(double v) {
    const double f = frac(v + 0.25);
    return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}

struct Centre {
    double x, y;
};
Centre centre_of(int32_t w, int32_t h, double cx, double cy) {
    return {w * 0.5 + cx * 0.5, h * 0.5 + cy * 0.5};
}

// A mapping that depends on the distance r from a centre only: within the
// radius the source is centre + (a dx - b dy, b dx + a dy), with (a, b) from
// the table; beyond it every position maps to itself.
class RadialTransform final : public Transform {
  public:
    static constexpr double kSteps = 4.0;  // table entries per pixel of radius

    // `entry(r, a, b)` fills the pair for distance r > 0. Null when the
    // table cannot be had.
    template <class Entry>
    static std::unique_ptr<Transform> make(Centre c, double radius, Entry entry) {
        try {
            auto t = std::unique_ptr<RadialTransform>(new RadialTransform(c, radius));
            const std::size_t n = static_cast<std::size_t>(radius * kSteps) + 2;
            t->a_.resize(n);
            t->b_.resize(n);
            for (std::size_t i = 1; i < n; ++i) entry(static_cast<double>(i) / kSteps, t->a_[i], t->b_[i]);
            // The centre itself: the limit from the first step out.
            t->a_[0] = t->a_[1];
            t->b_[0] = t->b_[1];
            return t;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    void map_row(double* xs, double* ys, int32_t n) const override {
        for (int32_t i = 0; i < n; ++i) {
            const double dx = xs[i] - c_.x, dy = ys[i] - c_.y;
            const double r2 = dx * dx + dy * dy;
            if (!(r2 < r2_)) continue;
            const double pos = std::sqrt(r2) * kSteps;
            const std::size_t k = static_cast<std::size_t>(pos);
            const double f = pos - static_cast<double>(k);
            const double a = a_[k] + (a_[k + 1] - a_[k]) * f;
            const double b = b_[k] + (b_[k + 1] - b_[k]) * f;
            xs[i] = c_.x + (a * dx - b * dy);
            ys[i] = c_.y + (b * dx + a * dy);
        }
    }

  private:
    RadialTransform(Centre c, double radius) : c_(c), r2_(radius * radius) {}
    Centre c_;
    double r2_;
    HeapVector<double> a_, b_;
};

// Radius checks shared by the radial transforms: positive and within reach.
bool usable_radius(double radius) {
    return finite(radius) && radius >= 1.0;
}

// The same offset for every pixel of a row or a column, tabulated once.
class ShiftTransform final : public Transform {
  public:
    ShiftTransform(HeapVector<double> by_row, HeapVector<double> by_column)
        : by_row_(std::move(by_row)), by_column_(std::move(by_column)) {}
    void map_row(double* xs, double* ys, int32_t n) const override {
        for (int32_t i = 0; i < n; ++i) {
            const double x = xs[i], y = ys[i];
            if (!by_row_.empty()) xs[i] = x + by_row_[index(y, by_row_.size())];
            if (!by_column_.empty()) ys[i] = y + by_column_[index(x, by_column_.size())];
        }
    }

  private:
    // The nearest row or column, held to the table.
    static std::size_t index(double v, std::size_t n) {
        if (!(v > 0.0)) return 0;
        const double r = v + 0.5;
        return r >= static_cast<double>(n) ? n - 1 : static_cast<std::size_t>(r);
    }
    HeapVector<double> by_row_, by_column_;
};

template <class Wave>
bool add_shift(int32_t w, int32_t h, int32_t direction, Wave wave) {
    try {
        HeapVector<double> rows, columns;
        if (direction == 0 || direction == 2) {
            rows.resize(static_cast<std::size_t>(h));
            for (int32_t y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = wave(y);
        }
        if (direction == 1 || direction == 2) {
            columns.resize(static_cast<std::size_t>(w));
            for (int32_t x = 0; x < w; ++x) columns[static_cast<std::size_t>(x)] = wave(x);
        }
        if (rows.empty() && columns.empty()) return false;
        return add_transform(std::make_unique<ShiftTransform>(std::move(rows), std::move(columns)));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Turbulence: octaves of |gradient noise|, about 0..1.
double turbulence(uint32_t seed, double x, double y) {
    double sum = 0.0, amp = 0.5, f = 1.0;
    for (int32_t o = 0; o < 4; ++o) {
        const double v = noise::gradient_noise(seed + static_cast<uint32_t>(o), x * f, y * f);
        sum += amp * (v < 0 ? -v : v);
        amp *= 0.5;
        f *= 2.0;
    }
    return sum;
}

}  // namespace

bool add_elliptical_transform(int32_t width, int32_t height, double rx, double ry, double cx, double cy,
                              int32_t direction) {
    if (!usable_size(width, height) || !usable_radius(rx) || !usable_radius(ry) || !finite(cx) || !finite(cy))
        return false;
    const Centre c = centre_of(width, height, cx, cy);
    // The picture's half extents, so its corners meet the ellipse's frame.
    const double hw = (width - 1) * 0.5, hh = (height - 1) * 0.5;
    const double sqrt2x2 = 2.8284271247461903;
    auto root = [](double v) { return std::sqrt(v > 0.0 ? v : 0.0); };
    if (direction == 0) {
        // Fong's disc-to-square map: each point of the ellipse reads the
        // matching point of the whole picture.
        return add_transform(make_point_transform([=](double& x, double& y) {
            const double u = (x - c.x) / rx, v = (y - c.y) / ry;
            if (u * u + v * v > 1.0) {
                x = y = kNowhere;
                return;
            }
            const double uv = u * u - v * v;
            const double sx = 0.5 * root(2.0 + uv + sqrt2x2 * u) - 0.5 * root(2.0 + uv - sqrt2x2 * u);
            const double sy = 0.5 * root(2.0 - uv + sqrt2x2 * v) - 0.5 * root(2.0 - uv - sqrt2x2 * v);
            x = hw + sx * hw;
            y = hh + sy * hh;
        }));
    }
    // Square-to-disc: the whole canvas reads the ellipse, opened out.
    return add_transform(make_point_transform([=](double& x, double& y) {
        const double u = (x - hw) / hw, v = (y - hh) / hh;
        x = c.x + u * root(1.0 - v * v * 0.5) * rx;
        y = c.y + v * root(1.0 - u * u * 0.5) * ry;
    }));
}

bool add_lens_transform(int32_t width, int32_t height, double radius, double cx, double cy) {
    if (!usable_size(width, height) || !usable_radius(radius) || !finite(cx) || !finite(cy)) return false;
    // r = R sin(pi s / 2R) inverts s = (2R / pi) asin(r / R): walk s finely
    // and read the table's r off the pairs, which both rise.
    const double R = radius;
    const std::size_t samples = static_cast<std::size_t>(R * RadialTransform::kSteps * 4.0) + 8;
    HeapVector<double> rs, ss;
    try {
        rs.resize(samples + 1);
        ss.resize(samples + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t k = 0; k <= samples; ++k) {
        ss[k] = R * static_cast<double>(k) / static_cast<double>(samples);
        rs[k] = R * dmath::sin(kPi * 0.5 * static_cast<double>(k) / static_cast<double>(samples));
    }
    std::size_t k = 0;
    return add_transform(
        RadialTransform::make(centre_of(width, height, cx, cy), R, [&](double r, double& a, double& b) {
            while (k + 1 < samples && rs[k + 1] < r) ++k;
            const double span = rs[k + 1] - rs[k];
            const double f = span > 0.0 ? std::min(1.0, (r - rs[k]) / span) : 0.0;
            a = (ss[k] + (ss[k + 1] - ss[k]) * f) / r;
            b = 0.0;
        }));
}

bool add_marble_transform(int32_t width, int32_t height, double power, double x_scale, double y_scale) {
    if (!usable_size(width, height) || !finite(power) || !usable_radius(x_scale) || !usable_radius(y_scale))
        return false;
    const uint32_t seed = noise::kDefaultSeed ^ 0x3A5B1Eu;
    return add_transform(make_point_transform([=](double& x, double& y) {
        // The veins run four times the reach apart, so the swirls stay smooth.
        const double u = x / (4.0 * x_scale), v = y / (4.0 * y_scale);
        const double tx = triangle(power * turbulence(seed, u, v));
        const double ty = triangle(power * turbulence(seed + 17u, u, v));
        x += tx * x_scale;
        y += ty * y_scale;
    }));
}

bool add_offset_transform(int32_t width, int32_t height, double dx, double dy, int32_t edge) {
    if (!usable_size(width, height) || !finite(dx) || !finite(dy)) return false;
    const int64_t ox = static_cast<int64_t>(dx), oy = static_cast<int64_t>(dy);
    const int64_t w = width, h = height;
    return add_transform(make_point_transform([=](double& x, double& y) {
        int64_t sx = floor_to_int(x + 0.5) - ox, sy = floor_to_int(y + 0.5) - oy;
        if (edge == 0) {
            sx = ((sx % w) + w) % w;
            sy = ((sy % h) + h) % h;
        } else if (edge >= 2) {
            sx = std::clamp<int64_t>(sx, 0, w - 1);
            sy = std::clamp<int64_t>(sy, 0, h - 1);
        }
        x = static_cast<double>(sx);
        y = static_cast<double>(sy);
    }));
}

bool add_pinch_transform(int32_t width, int32_t height, double radius, double amount, int32_t cx,
                         int32_t cy) {
    if (!usable_size(width, height) || !usable_radius(radius) || !finite(amount)) return false;
    const double power = -amount / 100.0;
    return add_transform(
        RadialTransform::make(centre_of(width, height, cx, cy), radius, [&](double r, double& a, double& b) {
            a = dmath::pow(dmath::sin(kPi * r / (2.0 * radius)), power);
            b = 0.0;
        }));
}

bool add_ripple_transform(int32_t width, int32_t height, double radius, double wavelength, double amplitude,
                          double cx, double cy, int32_t mode) {
    if (!usable_size(width, height) || !usable_radius(radius) || !finite(wavelength) ||
        !(wavelength >= 1.0) || !finite(amplitude) || !finite(cx) || !finite(cy))
        return false;
    return add_transform(
        RadialTransform::make(centre_of(width, height, cx, cy), radius, [&](double r, double& a, double& b) {
            const double shift = amplitude * dmath::sin(2.0 * kPi * r / wavelength) * (1.0 - r / radius);
            if (mode == 0) {
                a = (r + shift) / r;
                b = 0.0;
            } else {
                // An arc of `shift` px around the centre.
                const double turn = shift / std::max(r, 1.0);
                a = dmath::cos(turn);
                b = dmath::sin(turn);
            }
        }));
}

bool add_spin_transform(int32_t width, int32_t height, double radius, double angle, int32_t cx, int32_t cy) {
    if (!usable_size(width, height) || !usable_radius(radius) || !finite(angle)) return false;
    const double turn = angle * kPi / 180.0;
    return add_transform(
        RadialTransform::make(centre_of(width, height, cx, cy), radius, [&](double r, double& a, double& b) {
            const double k = 1.0 - r / radius;
            const double t = turn * k * k;
            a = dmath::cos(t);
            b = dmath::sin(t);
        }));
}

bool add_spin_wave_transform(int32_t width, int32_t height, double radius, double angle, double waves,
                             int32_t cx, int32_t cy) {
    if (!usable_size(width, height) || !usable_radius(radius) || !finite(angle) || !finite(waves))
        return false;
    const double turn = angle * kPi / 180.0;
    return add_transform(
        RadialTransform::make(centre_of(width, height, cx, cy), radius, [&](double r, double& a, double& b) {
            const double t = turn * dmath::sin(2.0 * kPi * waves * r / radius) * (1.0 - r / radius);
            a = dmath::cos(t);
            b = dmath::sin(t);
        }));
}

bool add_wave_transform(int32_t width, int32_t height, double amplitude, double wavelength,
                        int32_t direction) {
    if (!usable_size(width, height) || !finite(amplitude) || !finite(wavelength) || !(wavelength >= 1.0))
        return false;
    return add_shift(width, height, direction,
                     [&](int32_t i) { return amplitude * dmath::sin(2.0 * kPi * i / wavelength); });
}

bool add_wow_transform(int32_t width, int32_t height, double radius, int32_t style) {
    if (!usable_size(width, height) || !usable_radius(radius)) return false;
    const int32_t lobes = 2 + std::clamp(style, 0, 14);
    const Centre c = centre_of(width, height, 0, 0);
    const double r2max = radius * radius;
    return add_transform(make_point_transform([=](double& x, double& y) {
        const double dx = x - c.x, dy = y - c.y;
        const double r2 = dx * dx + dy * dy;
        if (!(r2 < r2max) || r2 == 0.0) return;
        const double r = std::sqrt(r2);
        // sin(n theta) is the imaginary part of the unit vector to the n-th power.
        const double ux = dx / r, uy = dy / r;
        double re = ux, im = uy;
        for (int32_t k = 1; k < lobes; ++k) {
            const double nre = re * ux - im * uy;
            im = re * uy + im * ux;
            re = nre;
        }
        const double k = 1.0 + 0.3 * im * (1.0 - r / radius);
        x = c.x + dx * k;
        y = c.y + dy * k;
    }));
}

bool add_zig_zag_transform(int32_t width, int32_t height, double amplitude, int32_t period,
                           int32_t direction) {
    if (!usable_size(width, height) || !finite(amplitude) || period < 1) return false;
    return add_shift(width, height, direction,
                     [&](int32_t i) { return amplitude * triangle(static_cast<double>(i) / period); });
}

bool add_random_transform(int32_t width, int32_t height, double spread) {
    if (!usable_size(width, height) || !finite(spread) || spread < 0.0) return false;
    const int64_t s = std::min<int64_t>(static_cast<int64_t>(spread), 1 << 20);
    const uint32_t span = static_cast<uint32_t>(2 * s + 1);
    const int64_t w = width, h = height;
    const uint32_t seed = noise::kDefaultSeed ^ 0xF205Du;
    return add_transform(make_point_transform([=](double& x, double& y) {
        const int64_t ix = floor_to_int(x + 0.5), iy = floor_to_int(y + 0.5);
        const uint32_t ux = static_cast<uint32_t>(ix), uy = static_cast<uint32_t>(iy);
        const int64_t ox = static_cast<int64_t>(noise::hash(seed, ux, uy, 1) % span) - s;
        const int64_t oy = static_cast<int64_t>(noise::hash(seed, ux, uy, 2) % span) - s;
        x = static_cast<double>(std::clamp<int64_t>(ix + ox, 0, w - 1));
        y = static_cast<double>(std::clamp<int64_t>(iy + oy, 0, h - 1));
    }));
}

}  // namespace vel::imaging
