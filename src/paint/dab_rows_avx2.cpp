// The rows of a plain dab in AVX2, eight pixels a group, chosen at run time
// where the processor has it.
#include "paint/dab_rows.h"

#if defined(__AVX2__)
#include "layers/lanes_avx2.h"
#include "paint/dab_lanes.h"

// Wide vectors pass between this file's own functions only (all of them have
// internal linkage), so the calling convention's note about them is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel {
namespace {

constexpr auto kRows = dab_lanes::make_row_table<Avx2>(std::make_integer_sequence<uint32_t, kDabRowKinds>{});

}  // namespace

DabRowFn dab_row_avx2(int32_t mode, uint32_t flags) {
    return (mode == kMixNormal ? kRows.normal : kRows.multiply)[flags % kDabRowKinds];
}

}  // namespace vel

#else

namespace vel {
DabRowFn dab_row_avx2(int32_t, uint32_t) {
    return nullptr;
}
}  // namespace vel

#endif
