// A fixed scenario driven through the exports only, summed up step by step so
// that two builds of the engine (Linux and Windows) can be compared: the same
// calls must give the same results and bit-identical pixels.
//
// To extend it, add a function to scenario.cpp and its row to kSteps (and any
// new export to api.h). Feed the digest every result that should agree across
// targets: returned values, read-back pixels, texts.
#pragma once

#include <cstddef>
#include <cstdint>

struct Api;

// FNV-1a over values fed in a fixed byte order, independent of the host's
// struct layout.
class Digest {
  public:
    void add(uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void add_pixels(const uint16_t* p, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            byte(static_cast<uint8_t>(p[i]));
            byte(static_cast<uint8_t>(p[i] >> 8));
        }
    }
    void add_text(const char* s) {
        if (!s) s = "(null)";
        for (; *s; ++s) byte(static_cast<uint8_t>(*s));
        byte(0);
    }
    uint64_t value() const { return h_; }

  private:
    void byte(uint8_t b) {
        h_ ^= b;
        h_ *= 0x100000001B3ull;
    }
    uint64_t h_ = 0xCBF29CE484222325ull;
};

struct Step {
    const char* name;
    void (*run)(const Api& api, Digest& digest);
};

extern const Step kSteps[];
extern const std::size_t kStepCount;

// Steps that live in their own files (steps_<area>.cpp).
void lua_filters(const Api& api, Digest& digest);
void geometry_fills_text(const Api& api, Digest& digest);
void script_effects(const Api& api, Digest& digest);
void adjustment_and_blur_effects(const Api& api, Digest& digest);
void pdf_documents(const Api& api, Digest& digest);
