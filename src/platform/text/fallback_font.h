// The free sans face shipped inside the engine, so text renders even where
// the requested face is missing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::text {

const uint8_t* fallback_font_data();
std::size_t fallback_font_size();

}  // namespace vel::text
