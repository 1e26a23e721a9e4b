#include <windows.h>

#include <cstdio>
#include <cstring>

#include "api.h"
#include "loader.h"

void* open_library(const char* path, const char** error) {
    HMODULE library = LoadLibraryA(path);
    if (!library) *error = "LoadLibraryA failed";
    return reinterpret_cast<void*>(library);
}

void* find_export(void* library, const char* name) {
    // Through the generic function pointer type, which converts to an object
    // pointer and back without loss on this platform.
    return reinterpret_cast<void*>(
        reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(library), name)));
}

namespace {

int g_failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++g_failures;
}

// Delivers what was posted to this thread's windows, as the host's message
// loop does.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

BOOL CALLBACK match_hidden_window(HWND window, LPARAM out) {
    char name[64];
    if (GetClassNameA(window, name, sizeof name) && std::strcmp(name, "Quillmark DLL window") == 0) {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
    return TRUE;
}

// The engine's window among this thread's top-level windows (other processes
// that loaded the library have one each on the same desktop).
HWND find_hidden_window() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), match_hidden_window, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

int check_platform(const Api& api) {
    g_failures = 0;
    HWND window = find_hidden_window();
    expect(window != nullptr, "the loading thread has the hidden window after load");
    if (window) {
        expect(!IsWindowVisible(window), "the hidden window is not shown");
        expect(GetClassLongA(window, GCL_STYLE) == (CS_HREDRAW | CS_VREDRAW),
               "its class redraws on resizing");
        pump();
        expect(api.VEL_IsDisplayChanged() == 0, "no display change before one is posted");
        PostMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
        pump();
        expect(api.VEL_IsDisplayChanged() == 1, "a display change is reported once");
        expect(api.VEL_IsDisplayChanged() == 0, "... and then no more");
        PostMessageA(window, WM_POWERBROADCAST, 0x12, 0);  // automatic resume
        pump();
        expect(api.VEL_IsDisplayChanged() == 1, "a resume counts as a display change");
        expect(api.VEL_IsDisplayChanged() == 0, "... once");
        PostMessageA(window, WM_POWERBROADCAST, 0x4, 0);  // suspend
        pump();
        expect(api.VEL_IsDisplayChanged() == 0, "other power events do not");
    }

    expect(static_cast<DWORD>(api.VEL_GetWindowBackgroundColor()) == GetSysColor(COLOR_BTNFACE),
           "background colour is the button face colour");
    expect(static_cast<DWORD>(api.VEL_GetWindowTextColor()) == GetSysColor(COLOR_BTNTEXT),
           "text colour is the button text colour");
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    expect(api.VEL_GetTotalPhyMemory() == static_cast<int32_t>(status.ullTotalPhys / 1048576),
           "total physical memory in MB");

    // The engine's heap is the process heap: blocks cross the boundary both ways.
    void* block = api.VEL_Alloc(64);
    expect(block && HeapSize(GetProcessHeap(), 0, block) == 64, "VEL_Alloc takes from the process heap");
    if (block) expect(HeapFree(GetProcessHeap(), 0, block) != 0, "the host can release it");
    void* host_block = HeapAlloc(GetProcessHeap(), 0, 32);
    api.VEL_Free(host_block);
    expect(HeapValidate(GetProcessHeap(), 0, nullptr) != 0, "VEL_Free releases the host's block cleanly");
    return g_failures;
}
