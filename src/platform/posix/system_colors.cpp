// POSIX has no system colour scheme; these are the classic light-grey button
// face and black text.
#include "platform/os/system_colors.h"

namespace vel::platform {

uint32_t button_face_color() {
    return 0x00F0F0F0u;
}
uint32_t button_text_color() {
    return 0x00000000u;
}

}  // namespace vel::platform
