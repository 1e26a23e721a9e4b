// The hidden window through which Windows tells the engine that the display
// changed or the machine resumed.
#pragma once

#include <windows.h>

namespace vel::platform::win32 {

inline constexpr char kHiddenWindowClass[] = "Quillmark DLL window";

// Registers the class and creates the window, owned by the calling thread;
// done once, when the library is attached to a process. Returns the window,
// or null when it could not be made (the engine then simply never sees a
// display change).
HWND create_hidden_window(HINSTANCE instance);

// The window made by create_hidden_window, or null.
HWND hidden_window();

}  // namespace vel::platform::win32
