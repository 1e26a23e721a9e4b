// A plain, separate reference of the built-in filters' formulas for the
// golden-value tables: literal evaluation on a small image, with the colour
// models written out again here.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vel::ref {

// Evaluates filter formulas on a small RGBA image without using the engine, so expected values
// come from separate arithmetic. A seeded picture supplies input, and colours pass from integer
// channels through HSL or Lab in double and back. Reads outside the image give 0 and writes there
// are dropped, so a neighbourhood formula can run over the borders through get and put, while at
// does no bounds check. Results are cut to integers, not rounded, which matters for exact
// comparisons.
struct Image {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;  // RGBA32
    uint8_t* at(int32_t x, int32_t y) { return &px[static_cast<size_t>((y * w + x) * 4)]; }
    const uint8_t* at(int32_t x, int32_t y) const { return &px[static_cast<size_t>((y * w + x) * 4)]; }
    int32_t get(int32_t x, int32_t y, int32_t c) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : at(x, y)[c];
    }
    int32_t bright(int32_t x, int32_t y) const { return (get(x, y, 0) + get(x, y, 1) + get(x, y, 2)) / 3; }
    void put(int32_t x, int32_t y, int32_t c, double v) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        // Truncate first, then clamp: 254.9 gives 254, -3 gives 0 and 300 gives 255.
        int32_t i = static_cast<int32_t>(v);
        at(x, y)[c] = static_cast<uint8_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
    }
};

inline Image fixture(int32_t w, int32_t h, uint32_t seed) {
    Image im{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4))};
    for (auto& b : im.px) {
        // Unsigned wraparound makes the sequence the same on each platform; seed 0 yields the
        // bytes 0, then 167. Alpha is filled from it too.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 23);
    }
    return im;
}

inline void hsl(int32_t r, int32_t g, int32_t b, double& H, double& S, double& L) {
    double R = r * (1.0 / 255), G = g * (1.0 / 255), B = b * (1.0 / 255);
    double mx = std::max({R, G, B}), mn = std::min({R, G, B}), d = mx - mn;
    L = (mx + mn) / 2;
    // Grey has no hue, and d divides below, so it must leave here.
    if (d == 0) {
        H = S = 0;
        return;
    }
    S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double dR = ((mx - R) / 6 + d / 2) / d, dG = ((mx - G) / 6 + d / 2) / d, dB = ((mx - B) / 6 + d / 2) / d;
    H = R == mx ? dB - dG : (G == mx ? 1.0 / 3 + dR - dB : 2.0 / 3 + dG - dR);
    // Magenta (255, 0, 255) gives dB - dG = 1/2 - 2/3 = -1/6, which wraps to 5/6, or 300 degrees.
    if (H < 0) H += 1;
    if (H > 1) H -= 1;
    H *= 360;
}

inline int32_t hue_part(double m1, double m2, double x) {
    if (x > 360) x -= 360;
    if (x < 0) x += 360;
    double v =
        x < 60 ? m1 + (m2 - m1) * x / 60 : (x < 180 ? m2 : (x < 240 ? m1 + (m2 - m1) * (240 - x) / 60 : m1));
    // The narrowing keeps the low byte instead of clamping: 257 would become 1.
    return static_cast<uint8_t>(static_cast<int32_t>(255 * v));
}

inline void hsl_to_rgb(double H, double S, double L, int32_t out[3]) {
    if (S == 0) {
        out[0] = out[1] = out[2] = static_cast<uint8_t>(static_cast<int32_t>(L * 255));
        return;
    }
    // Pure red (H 0, S 1, L 0.5) gives m2 = 1 and m1 = 0, hence 255, 0, 0.
    double m2 = L < 0.5 ? L * (1 + S) : L + S - L * S, m1 = 2 * L - m2;
    out[0] = hue_part(m1, m2, H + 120);
    out[1] = hue_part(m1, m2, H);
    out[2] = hue_part(m1, m2, H - 120);
}

inline void rgb_to_lab(int32_t r, int32_t g, int32_t b, double lab[3]) {
    double c[3] = {r * (1.0 / 255), g * (1.0 / 255), b * (1.0 / 255)};
    for (double& v : c) v = (v > 0.04045 ? std::pow((v + 0.055) / 1.055, 2.4) : v / 12.92) * 100;
    double X = std::max(0.0, 0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]);
    double Y = std::max(0.0, 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]);
    double Z = std::max(0.0, 0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]);
    // The linear piece avoids the steep cube root near zero; black gives 16/116, which makes L
    // come out as 0.
    auto f = [](double q) { return q > 0.008856 ? std::pow(q, 1.0 / 3) : 7.787 * q + 16.0 / 116; };
    double fx = f(X / 95.047), fy = f(Y / 100), fz = f(Z / 108.883);
    lab[0] = 116 * fy - 16;
    lab[1] = 500 * (fx - fy);
    lab[2] = 200 * (fy - fz);
}

inline void lab_to_rgb(const double lab[3], int32_t out[3]) {
    double fy = (lab[0] + 16) / 116, fx = fy + lab[1] / 500, fz = fy - lab[2] / 200;
    auto g = [](double q) { return q * q * q > 0.008856 ? q * q * q : (q - 16.0 / 116) / 7.787; };
    double x = std::max(0.0, 95.047 * g(fx)) / 100, y = std::max(0.0, 100 * g(fy)) / 100,
           z = std::max(0.0, 108.883 * g(fz)) / 100;
    double c[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                   0.0557 * x - 0.2040 * y + 1.0570 * z};
    for (int32_t i = 0; i < 3; ++i) {
        // Out-of-gamut negatives take the linear branch, so pow never sees a negative base.
        double v = c[i] > 0.0031308 ? 1.055 * std::pow(c[i], 1 / 2.4) - 0.055 : 12.92 * c[i];
        out[i] = std::clamp(static_cast<int32_t>(v * 255), 0, 255);
    }
}

}  // namespace vel::ref
