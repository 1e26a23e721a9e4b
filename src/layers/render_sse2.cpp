// The view renderer's stacking in SSE2, four pixels a group.
#include "layers/view_chunk.h"

#if defined(__SSE2__)
#include "layers/lanes_sse2.h"
#include "layers/view_lanes.h"

// Wide vectors pass between this file's own functions only (all of them have
// internal linkage), so the calling convention's note about them is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vel {
namespace {

constexpr auto kViewRows =
    lanes::make_view_table<Sse2>(std::make_integer_sequence<int32_t, kLuminanceAlphaInvert + 1>{});

constexpr auto kViewFinish = lanes::make_finish_table<Sse2>();

}  // namespace

ViewRowFn view_rows_sse2(int32_t code, bool opaque) {
    return kViewRows.fn[opaque ? 1 : 0][code];
}

ViewFinishFn view_finish_sse2(bool trace, bool tint) {
    return kViewFinish.fn[trace ? 1 : 0][tint ? 1 : 0];
}

}  // namespace vel

#else

namespace vel {
ViewRowFn view_rows_sse2(int32_t, bool) {
    return nullptr;
}
ViewFinishFn view_finish_sse2(bool, bool) {
    return nullptr;
}
}  // namespace vel

#endif
