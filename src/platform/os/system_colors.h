// The system's colour scheme.
#pragma once

#include <cstdint>

namespace vel::platform {

// System colours as 0x00BBGGRR.
uint32_t button_face_color();
uint32_t button_text_color();

}  // namespace vel::platform
