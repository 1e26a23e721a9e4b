#include "platform/win32/hidden_window.h"

#include "platform/os/display.h"

namespace vel::platform::win32 {
namespace {

HINSTANCE g_instance = nullptr;
HWND g_window = nullptr;

// Resume after a suspend that the system did on its own; sent whether or not
// a user is present, so it is the one resume event every wake-up brings.
constexpr WPARAM kResumeAutomatic = 0x12;

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DISPLAYCHANGE:
            raise_display_change();
            return 0;
        case WM_POWERBROADCAST:
            if (wparam == kResumeAutomatic) raise_display_change();
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            if (window == g_window) g_window = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wparam, lparam);
    }
}

}  // namespace

HWND create_hidden_window(HINSTANCE instance) {
    g_instance = instance;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kHiddenWindowClass;
    RegisterClassA(&wc);
    // Style 0: an overlapped top-level window, never shown, so that the
    // system's broadcasts to top-level windows reach it.
    g_window = CreateWindowExA(0, kHiddenWindowClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    return g_window;
}

HWND hidden_window() {
    return g_window;
}

}  // namespace vel::platform::win32

// The window is made when the library is attached to a process; detaching
// leaves it (and its class) to the end of the process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) vel::platform::win32::create_hidden_window(instance);
    return TRUE;
}
