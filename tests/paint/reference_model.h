// Plain restatements of the generator, the procedural grit and the disc tip,
// written separately from the engine for reference values.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vel::test {

// The generator written out plainly.
struct RefRng {
    uint32_t state;
    int32_t next() {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
};

constexpr int32_t kTable = 1000000;

// Reference procedural grit: grit tables from the seed, then two draws per
// cell row; table reads wrap to the start.
inline std::vector<std::vector<uint8_t>> reference_grit(uint32_t seed, int32_t s, int32_t b, int32_t n,
                                                        int32_t cell_t, int32_t fill_t) {
    std::vector<uint8_t> ta(kTable), tb(kTable);
    RefRng r{seed};
    for (int32_t i = 0; i < kTable; ++i) {
        const int32_t v = r.next();
        ta[i] = static_cast<uint8_t>(v % 255);
        tb[i] = static_cast<uint8_t>(v % 254);
    }
    r.state = seed;
    const int32_t side = b + 25;
    std::vector<std::vector<uint8_t>> out(20,
                                          std::vector<uint8_t>(static_cast<size_t>(s + 25) * (s + 25), 255));
    for (auto& buf : out) {
        for (int32_t rb = 0; rb < side; rb += n) {
            int64_t a = (r.next() * int64_t{(kTable - 2 * n) / 32767}) % kTable;
            int64_t bb = (r.next() * int64_t{(kTable - n) / 32767}) % kTable;
            for (int32_t cb = 0; cb < side; cb += n) {
                const uint8_t cell = ta[a];
                a = (a + 1) % kTable;
                if (cell >= cell_t) continue;
                const uint8_t g = tb[bb];
                bb = (bb + 1) % kTable;
                for (int32_t i = 0; i < n; ++i)
                    for (int32_t j = 0; j < n; ++j) {
                        if (rb + i >= side || cb + j >= side) continue;
                        const uint8_t fill = ta[a];
                        a = (a + 1) % kTable;
                        if (fill < fill_t) buf[static_cast<size_t>(rb + i) * s + cb + j] = g;
                    }
            }
        }
    }
    return out;
}

// The disc tip written out plainly.
inline uint16_t ref_disc(int32_t b, int32_t softness, bool invert, float gain, int32_t x, int32_t y) {
    const double r = b * 0.5;
    const int32_t h = b / 2;
    const double soft = r * softness / 255, inner = r - soft;
    const int32_t d =
        std::abs(static_cast<int32_t>(std::sqrt(static_cast<double>((x - h) * (x - h) + (y - h) * (y - h)))));
    if (d > r) return 0;
    double v = 65535;
    if (softness > 0 && d > inner)
        v = std::fmin(std::fmax((soft - (d - inner)) / soft * 65535, 0.0), 65535.0);
    if (invert) v = std::abs(static_cast<int32_t>(v - 65535));
    return static_cast<uint16_t>(v * gain);
}

}  // namespace vel::test
