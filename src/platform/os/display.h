// The display: notification that it changed, and the picture on it.
#pragma once

#include "platform/os/bitmap_transfer.h"

namespace vel::platform {

// The backend (a hidden window on Windows, a hook on POSIX) calls the
// installed handler when the display changes or the machine resumes.
using DisplayChangeHandler = void (*)();
void set_display_change_handler(DisplayChangeHandler handler);
void raise_display_change();

// Copies the whole primary screen and passes it to `read`; returns its result,
// or false when there is no screen to copy.
bool capture_screen(BitmapReader read, void* context);

}  // namespace vel::platform
