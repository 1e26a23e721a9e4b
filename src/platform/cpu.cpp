/*
 * Probes the processor once, caches the result and combines it with an optional process-wide limit
 * on every query. The limit can lower the reported level but not raise it, and other architectures
 * report scalar.
 */
#include "platform/cpu.h"

#include <atomic>

namespace vel::platform {

namespace {

Isa detect() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    // The compiler's runtime checks the operating system's register saving
    // (XGETBV) before it reports AVX2.
    if (__builtin_cpu_supports("avx2")) return Isa::kAvx2;
    if (__builtin_cpu_supports("sse4.1")) return Isa::kSse41;
    if (__builtin_cpu_supports("sse2")) return Isa::kSse2;
#endif
    return Isa::kScalar;
}

// Lies outside the Isa values, so a limit of kScalar (0) still counts as one.
constexpr int32_t kNoLimit = -1;
std::atomic<int32_t> g_limit{kNoLimit};

}  // namespace

Isa detected_isa() {
    static const Isa level = detect();
    return level;
}

Isa isa_level() {
    const Isa found = detected_isa();
    const int32_t limit = g_limit.load(std::memory_order_relaxed);
    // With AVX2 (3) found, a limit of 1 gives SSE2; with SSE2 found, a limit of 3 changes nothing.
    if (limit != kNoLimit && limit < static_cast<int32_t>(found)) return static_cast<Isa>(limit);
    return found;
}

void limit_isa(Isa limit) {
    g_limit.store(static_cast<int32_t>(limit), std::memory_order_relaxed);
}

void clear_isa_limit() {
    g_limit.store(kNoLimit, std::memory_order_relaxed);
}

const char* isa_name(Isa level) {
    switch (level) {
        case Isa::kSse2:
            return "sse2";
        case Isa::kSse41:
            return "sse4.1";
        case Isa::kAvx2:
            return "avx2";
        case Isa::kScalar:
            break;
    }
    return "scalar";
}

}  // namespace vel::platform
