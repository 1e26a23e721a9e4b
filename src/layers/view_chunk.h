// The view renderer's stacking of one entry over a chunk of a view row, as
// its scalar form and its per-instruction-set forms share it.
#pragma once

#include <cstdint>

namespace vel {

constexpr int32_t kViewChunk = 256;  // canvas pixels stacked together

// One shown entry of the stack, lowest first.
struct ViewEntry {
    const uint16_t* pixels = nullptr;
    const uint16_t* mask = nullptr;  // the next entry's plane when it is a shown Layer Mask
    int32_t mode = 0;
    uint32_t opacity = 0;
};

// The geometry of one stacked row: `count` canvas pixels starting at column
// x0, `step` canvas columns apart.
struct RowSpan {
    int32_t x0;
    int32_t step;
    int32_t count;
};

// The running results of a chunk's canvas pixels, one array per component:
// either 16-bit integers (i) or the straight colour and alpha in single
// precision (c, a; colour 1 stands for 65280), and which of the two holds the
// result (use_int: -1 for the integers, 0 for the floats). The floating form
// of an integer result is made only when a blend needs it: most pixels never
// blend.
struct ViewChunk {
    float c[3][kViewChunk];
    float a[kViewChunk];
    uint32_t i[4][kViewChunk];
    int32_t use_int[kViewChunk];
};

// Lays entry `en` over the chunk; `row` and `mask_row` point at the canvas
// row. With `opaque` (the background) every pixel counts as opaque and the
// mask is not read.
using ViewRowFn = void (*)(const ViewEntry& en, const uint16_t* row, const uint16_t* mask_row,
                           const RowSpan& span, ViewChunk& acc);

// What the view lays over a stacked chunk before writing it: the trace
// layer, the checkerboard and the mask tint.
struct ViewFinish {
    const uint16_t* trace_row = nullptr;  // the trace layer's canvas row, when tracing
    const uint16_t* mask_row = nullptr;   // the mask's canvas row, when the mask is shown
    uint32_t tint_a[3] = {};              // the tint of cells with p = 1, each component << 8
    uint32_t tint_b[3] = {};              // the tint of cells with p = 0
    bool halve = false;                   // overlay mode 0: the tint takes half as much
    int32_t cy = 0;                       // the canvas row
};

// Finishes the chunk's `span.count` stacked pixels into bgr[k] = B | G << 8 |
// R << 16, the bytes the view writes for them.
using ViewFinishFn = void (*)(const ViewFinish& f, const ViewChunk& acc, const RowSpan& span, uint32_t* bgr);

// The finish with or without the trace layer and the tint: the scalar
// reference, and the SSE2 and AVX2 forms (null where the build has none).
ViewFinishFn view_finish_scalar(bool trace, bool tint);
ViewFinishFn view_finish_sse2(bool trace, bool tint);
ViewFinishFn view_finish_avx2(bool trace, bool tint);

// The rows of canonical code `code`: the scalar reference, and the SSE2 and
// AVX2 forms (null where the build has no such form).
ViewRowFn view_rows_scalar(int32_t code, bool opaque);
ViewRowFn view_rows_sse2(int32_t code, bool opaque);
ViewRowFn view_rows_avx2(int32_t code, bool opaque);

}  // namespace vel
