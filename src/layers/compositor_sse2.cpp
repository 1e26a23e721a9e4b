// The compositor's rows in SSE2, four pixels a group: the baseline of both
// targets.
#include "layers/composite_job.h"

#if defined(__SSE2__)
#include "layers/composite_lanes.h"
#include "layers/lanes_sse2.h"

// Wide vectors pass between this file's own functions only (all of them have
// internal linkage), so the calling convention's note about them is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel {
namespace {

constexpr auto kRows =
    lanes::make_row_table<Sse2>(std::make_integer_sequence<int32_t, kLuminanceAlphaInvert + 1>{});

}  // namespace

CompositeRowsFn composite_rows_sse2(int32_t code) {
    return kRows.fn[code];
}

}  // namespace vel

#else

namespace vel {
CompositeRowsFn composite_rows_sse2(int32_t) {
    return nullptr;
}
}  // namespace vel

#endif
