// One merge as the compositor's row functions see it: the rectangle, its
// planes and the per-merge constants. Shared by the scalar rows and their
// per-instruction-set forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

struct CompositeJob {
    const uint16_t* source;
    const uint16_t* mask;  // null unless the Layer Mask weighting applies
    uint16_t* dest;
    std::ptrdiff_t src_origin, dst_origin;  // offsets of the rectangle's top-left, 16-bit units
    std::ptrdiff_t src_pitch, dst_pitch;
    int32_t width, height;
    uint32_t opacity;
    bool skip_transparent;  // a blend mode never visits alpha-0 source pixels
    bool preserve_alpha;
};

// Rows [first, last) of a merge for one canonical mode code.
using CompositeRowsFn = void (*)(const CompositeJob&, int32_t first, int32_t last);

// The rows of canonical code `code` in the SSE2 and AVX2 forms; null where
// the build has no such form.
CompositeRowsFn composite_rows_sse2(int32_t code);
CompositeRowsFn composite_rows_avx2(int32_t code);

}  // namespace vel
