// Win32 run-time libraries.
#include <windows.h>

#include "platform/os/dynamic_library.h"

namespace vel::platform {
namespace {

// No critical-error box and no box for a file that cannot be opened.
constexpr UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

}  // namespace

LibraryHandle load_library(const char* name) {
    if (!name) return nullptr;
    // The error mode belongs to the whole process, so the previous one is put back right after the
    // load, whether it succeeded or not.
    const UINT previous = SetErrorMode(kQuietErrorMode);
    HMODULE module = LoadLibraryA(name);
    SetErrorMode(previous);
    return reinterpret_cast<LibraryHandle>(module);
}

void* library_entry(LibraryHandle library, uint16_t ordinal) {
    // MAKEINTRESOURCEA carries the ordinal in the pointer's low word, so 0 would look like a null
    // name.
    if (!library || ordinal == 0) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), MAKEINTRESOURCEA(ordinal)));
}

void* library_entry(LibraryHandle library, const char* name) {
    if (!library || !name) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// Drops one reference; addresses from library_entry stop being valid once the last is gone.
void free_library(LibraryHandle library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace vel::platform
