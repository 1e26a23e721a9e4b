// Win32 backend of the operating-system services.
#include <windows.h>

#include <cstdio>

#include "platform/os.h"

namespace vel::platform {
namespace {

DisplayChangeHandler g_display_handler = nullptr;

}  // namespace

bool query_memory_status(MemoryStatus& out) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return false;
    out.total_physical = status.ullTotalPhys;
    out.avail_physical = status.ullAvailPhys;
    out.total_page = status.ullTotalPageFile;
    out.avail_page = status.ullAvailPageFile;
    out.total_virtual = status.ullTotalVirtual;
    out.avail_virtual = status.ullAvailVirtual;
    return true;
}

uint32_t button_face_color() {
    return static_cast<uint32_t>(GetSysColor(COLOR_BTNFACE));
}
uint32_t button_text_color() {
    return static_cast<uint32_t>(GetSysColor(COLOR_BTNTEXT));
}

bool rename_file(const char* old_path, const char* new_path) {
    if (!old_path || !new_path) return false;
    return std::rename(old_path, new_path) == 0;
}

// The process heap: blocks the host allocates there (or hands to VEL_Free)
// and blocks the engine makes are interchangeable.
void* system_alloc(std::size_t bytes) {
    return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
}
void system_free(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

void set_display_change_handler(DisplayChangeHandler handler) {
    g_display_handler = handler;
}
void raise_display_change() {
    if (g_display_handler) g_display_handler();
}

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

bool system_directory(char* out, std::size_t capacity) {
    if (!out || capacity == 0) return false;
    const UINT cap = capacity > MAX_PATH ? MAX_PATH : static_cast<UINT>(capacity);
    const UINT n = GetWindowsDirectoryA(out, cap);
    // 0 is failure; n >= cap is the size the path would need.
    return n != 0 && n < cap;
}

}  // namespace vel::platform
