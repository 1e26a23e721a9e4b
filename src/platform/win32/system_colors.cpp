// Win32 system colours.
#include <windows.h>

#include "platform/os/system_colors.h"

namespace vel::platform {

// Reads the current button colours on each call, as COLORREF values with red in the low byte.
uint32_t button_face_color() {
    return static_cast<uint32_t>(GetSysColor(COLOR_BTNFACE));
}
uint32_t button_text_color() {
    return static_cast<uint32_t>(GetSysColor(COLOR_BTNTEXT));
}

}  // namespace vel::platform
