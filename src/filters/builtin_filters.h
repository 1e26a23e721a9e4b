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
};

// Runs the filter called `name` on the context (which must already hold the
// copy of the source in `dst` where the runner makes one). False when no
// filter has that name. The names are compared exactly.
bool run_filter_by_name(FilterContext& ctx, const char* name);

// The runner behind the effect dispatcher: does nothing unless both RGBA32
// processing buffers exist; sets the parameter block (a_k x 0.001); when
// `from` is 0 copies the source buffer into the destination buffer first;
// then runs the named filter, if there is one.
void RunBuiltinFilter(Engine& e, const char* name, int32_t from, int32_t a1, int32_t a2, int32_t a3,
                      int32_t a4, int32_t a5, int32_t a6, int32_t style1, int32_t style2, int32_t flag1,
                      int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6);

// The filters themselves (run_filter_by_name dispatches to these).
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
