// Operating-system services the engine needs, behind one interface with a POSIX
// and a Win32 backend. Nothing above src/platform includes a system header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::platform {

// Memory status in bytes. "page" is the page file (swap plus physical memory
// on POSIX, as the commit limit is on Windows); "virtual" is the address space
// the process may still use.
struct MemoryStatus {
    uint64_t total_physical = 0;
    uint64_t avail_physical = 0;
    uint64_t total_page = 0;
    uint64_t avail_page = 0;
    uint64_t total_virtual = 0;
    uint64_t avail_virtual = 0;
};

// Fills `out`; false (and `out` untouched) when the system could not say.
bool query_memory_status(MemoryStatus& out);

// System colours as 0x00BBGGRR.
uint32_t button_face_color();
uint32_t button_text_color();

// The runtime's standard rename; true on success.
bool rename_file(const char* old_path, const char* new_path);

// The system's heap. Blocks are not cleared. Only platform/heap.cpp calls
// these: everything else allocates through vel::heap_alloc, which a test can fail.
void* system_alloc(std::size_t bytes);
void system_free(void* block);

// Display-change notification: the backend (a hidden window on Windows, a
// hook on POSIX) calls the installed handler when the display changes or the
// machine resumes.
using DisplayChangeHandler = void (*)();
void set_display_change_handler(DisplayChangeHandler handler);
void raise_display_change();

// Script support: a modal message box with an OK button and no owner window
// (it blocks until closed); whether Escape was pressed since the previous
// query; a line for the system's debugger output. POSIX has no desktop to
// show a box on or a key to poll, so there the box and the debugger line go
// to standard error and Escape is never pressed.
void show_message_box(const char* text, const char* caption);
bool escape_pressed_since_last_query();
void debug_output(const char* text);

// A directory of the operating system (the Windows directory, or a fixed
// system directory on POSIX) with its terminating NUL; false if it does not fit.
bool system_directory(char* out, std::size_t capacity);

}  // namespace vel::platform
