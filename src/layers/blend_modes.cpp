/*
 * Picks the arithmetic for a mode known only at run time, through two tables of function pointers
 * filled at compile time from the templates. A caller runs stage 1 first and hands the mode it
 * returns to stage 2.
 */
#include "layers/blend_modes.h"

#include <array>
#include <utility>

namespace vel::blend {

namespace {

using Stage1Fn = int32_t (*)(Source&);
using Stage2Fn = Blended (*)(const Source&, float, const Dest&);
constexpr int32_t kCodes = kLuminanceAlphaInvert + 1;

template <int32_t... M>
constexpr std::array<Stage1Fn, kCodes> stage1_table(std::integer_sequence<int32_t, M...>) {
    return {&stage1<M>...};
}

template <int32_t... M>
constexpr std::array<Stage2Fn, kCodes> stage2_table(std::integer_sequence<int32_t, M...>) {
    // After stage 1 an alpha mode blends as Normal.
    return {&stage2 < is_alpha_mode(canonical_mode(M)) ? kNormal : canonical_mode(M) > ...};
}

constexpr auto kStage1 = stage1_table(std::make_integer_sequence<int32_t, kCodes>{});
constexpr auto kStage2 = stage2_table(std::make_integer_sequence<int32_t, kCodes>{});

}  // namespace

int32_t stage1(int32_t mode, Source& s) {
    // Returning early also keeps codes outside the table from indexing it.
    if (!is_alpha_mode(mode)) return mode;
    return kStage1[static_cast<std::size_t>(mode)](s);
}

Blended stage2(int32_t stage2_mode, const Source& s, float Sa, const Dest& d) {
    return kStage2[static_cast<std::size_t>(canonical_mode(stage2_mode))](s, Sa, d);
}

}  // namespace vel::blend
