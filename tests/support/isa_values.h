// What the tests of the per-instruction-set forms share: seeded values salted
// with the edge values, the levels this processor has above the scalar one,
// and a scope that holds the engine at one level.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cpu.h"

namespace vel::test {

inline constexpr uint16_t kEdgeValues[] = {0, 1, 0xFF00, 0xFFFE, 0xFFFF};

// xorshift32: the tests' own generator, apart from the engine's.
inline uint32_t next_random(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// A random 16-bit value, one in four of them an edge value.
inline uint16_t salted_value(uint32_t& s) {
    const uint32_t r = next_random(s);
    return r % 4 == 0 ? kEdgeValues[(r >> 2) % 5] : static_cast<uint16_t>(r >> 16);
}

// The wide levels the processor has, lowest first.
inline std::vector<platform::Isa> wide_isas() {
    std::vector<platform::Isa> v;
    for (platform::Isa isa : {platform::Isa::kSse2, platform::Isa::kAvx2})
        if (static_cast<int32_t>(platform::detected_isa()) >= static_cast<int32_t>(isa)) v.push_back(isa);
    return v;
}

struct IsaLimit {
    explicit IsaLimit(platform::Isa isa) { platform::limit_isa(isa); }
    ~IsaLimit() { platform::clear_isa_limit(); }
    IsaLimit(const IsaLimit&) = delete;
    IsaLimit& operator=(const IsaLimit&) = delete;
};

// The index of the first difference, or -1.
inline int64_t first_difference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i);
    return a.size() == b.size() ? -1 : static_cast<int64_t>(a.size() < b.size() ? a.size() : b.size());
}

}  // namespace vel::test
