// The built-in filters by name.
#include <cstring>

#include "filters/builtin_filters.h"

namespace vel {

// Finds a built-in filter by its exact, case-sensitive name in a fixed table and runs it on the
// given context. A null or unknown name returns false and leaves the context untouched.
bool run_filter_by_name(FilterContext& ctx, const char* name) {
    if (!name) return false;
    struct Entry {
        const char* name;
        void (*run)(FilterContext&);
    };
    // Compared in this order; the first exact match runs.
    static constexpr Entry kFilters[] = {
        {"Anti Alias", filter_anti_alias},
        {"Adaptive Blur", filter_adaptive_blur},
        {"Line Art Cleaner", filter_line_art_cleaner},
        {"Basic Threshold", filter_basic_threshold},
        {"Adjust Lab", filter_adjust_lab},
        {"Detail Blur", filter_detail_blur},
        {"Value Blur", filter_value_blur},
        {"Hyper Contrast", filter_hyper_contrast},
        {"Bas Relief", filter_bas_relief},
        {"Grayscale", filter_grayscale},
        {"Invert", filter_invert},
        {"Vignette", filter_vignette},
    };
    for (const Entry& f : kFilters)
        if (std::strcmp(f.name, name) == 0) {
            // The filters return nothing, so true means that one was found and run, not that it
            // changed any pixels.
            f.run(ctx);
            return true;
        }
    return false;
}

}  // namespace vel
