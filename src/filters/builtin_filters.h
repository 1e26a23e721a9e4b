// The engine's own filters, run by name on the RGBA32 processing buffers.
#pragma once

#include <cstdint>

namespace vel {

struct Engine;

// The parameter block every run of the runner rewrites.
struct FilterParams {
    double sigma[6] = {};  // raw slider values x 0.001
    int32_t style1 = 0;
    int32_t style2 = 0;  // accepted, read by no built-in filter
    uint8_t flag[6] = {};
    int32_t width = 0;
    int32_t height = 0;
    uint8_t from_destination = 0;  // reads take the destination buffer
};

// The buffers a filter works on: reads come from `src`, or from `dst` while
// the from-destination flag is set; writes always go to `dst`. Both hold
// width x height RGBA32 pixels in packed rows.
struct FilterContext {
    uint8_t* src = nullptr;
    uint8_t* dst = nullptr;
    FilterParams params;
    // "Line Art Cleaner" stores its thresholded picture into the current
    // layer half way through; null skips that store.
    void (*store_destination)(void* user, const uint8_t* dst) = nullptr;
    void* user = nullptr;
    // The threads the host allows; the per-pixel filters split their rows
    // across them.
    int32_t threads = 1;
};

using FilterFn = void (*)(FilterContext&);

// One run of a built-in filter as an effect asks for it: `from` 0 copies the
// source buffer into the destination buffer first and reads the source, 1
// reads and writes the destination; raw slider values (the filter sees
// a_k x 0.001), styles and flags (low byte). Omitted values are 0.
struct FilterCall {
    int32_t from = 0;
    int32_t a[6] = {};
    int32_t style1 = 0, style2 = 0;
    int32_t flag[6] = {};
};

// The runner behind the effects: does nothing unless both RGBA32 processing
// buffers exist; sets the parameter block, makes the copy when `from` is 0,
// and runs the filter on the buffers.
void run_builtin_filter(Engine& e, FilterFn filter, const FilterCall& call);

// The filters themselves.
void filter_grayscale(FilterContext& ctx);
void filter_invert(FilterContext& ctx);
void filter_basic_threshold(FilterContext& ctx);
void filter_hyper_contrast(FilterContext& ctx);
void filter_bas_relief(FilterContext& ctx);
void filter_adjust_lab(FilterContext& ctx);
void filter_vignette(FilterContext& ctx);
void filter_anti_alias(FilterContext& ctx);
void filter_value_blur(FilterContext& ctx);
void filter_adaptive_blur(FilterContext& ctx);
void filter_detail_blur(FilterContext& ctx);
void filter_line_art_cleaner(FilterContext& ctx);

}  // namespace vel
