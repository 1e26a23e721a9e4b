// Win32 display: the change handler the hidden window calls.
#include <windows.h>

#include "platform/os/display.h"

namespace vel::platform {
namespace {

DisplayChangeHandler g_display_handler = nullptr;

}  // namespace

void set_display_change_handler(DisplayChangeHandler handler) {
    g_display_handler = handler;
}
void raise_display_change() {
    if (g_display_handler) g_display_handler();
}

bool capture_screen(BitmapReader, void*) {
    return false;
}

}  // namespace vel::platform
