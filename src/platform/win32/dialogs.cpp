// Win32 dialogs: the message box, the asynchronous key state, the debugger.
#include <windows.h>

#include "platform/os/dialogs.h"

namespace vel::platform {

void show_message_box(const char* text, const char* caption) {
    MessageBoxA(nullptr, text ? text : "", caption ? caption : "", MB_OK);
}

// The low bit of the asynchronous key state: pressed since the last query.
bool escape_pressed_since_last_query() {
    return (GetAsyncKeyState(VK_ESCAPE) & 1) != 0;
}

void debug_output(const char* text) {
    OutputDebugStringA(text ? text : "");
}

}  // namespace vel::platform
