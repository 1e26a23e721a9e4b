// Win32 scanning through the TWAIN helper library, loaded at run time and
// bound by ordinal; without it there is no scanner and nothing is shown.
#include <windows.h>

#include "platform/os/dynamic_library.h"
#include "platform/os/scanner.h"

namespace vel::platform {
namespace {

// Drives the scanner helper through four functions, each looked up by ordinal whenever it is
// needed. The first lookup loads the library, and that result serves the rest of the process. An
// acquired picture arrives as a global memory handle, which is locked for the reader and then
// handed back to the helper.
constexpr uint16_t kIsAvailable = 26;
constexpr uint16_t kSelectSource = 38;
constexpr uint16_t kAcquire = 2;
constexpr uint16_t kFreeBitmap = 17;

using IsAvailableFn = int(WINAPI*)();
using SelectSourceFn = int(WINAPI*)(HWND);
using AcquireFn = HANDLE(WINAPI*)(HWND, unsigned);
using FreeFn = void(WINAPI*)(HANDLE);

LibraryHandle library() {
    static bool tried = false;
    static LibraryHandle handle = nullptr;
    if (!tried) {
        // Set before the load, so a failed attempt is remembered too and not repeated on every
        // call.
        tried = true;
        handle = load_library("EZTW32.dll");
    }
    return handle;
}

// The cast is unchecked: F must match the signature and calling convention behind the ordinal.
template <class F>
F entry(uint16_t ordinal) {
    LibraryHandle l = library();
    return l ? reinterpret_cast<F>(library_entry(l, ordinal)) : nullptr;
}

}  // namespace

bool scanner_available() {
    auto f = entry<IsAvailableFn>(kIsAvailable);
    return f && f() != 0;
}

bool scanner_select_source() {
    auto f = entry<SelectSourceFn>(kSelectSource);
    return f && f(nullptr) != 0;
}

bool scanner_acquire(BitmapReader read, void* context) {
    auto acquire = entry<AcquireFn>(kAcquire);
    auto release = entry<FreeFn>(kFreeBitmap);
    if (!read || !acquire) return false;
    HANDLE bitmap = acquire(nullptr, 4);
    if (!bitmap) return false;
    bool ok = false;
    if (void* p = GlobalLock(static_cast<HGLOBAL>(bitmap))) {
        // GlobalSize may round up, so the size passed can exceed the picture's own bytes.
        ok = read(static_cast<const uint8_t*>(p), GlobalSize(static_cast<HGLOBAL>(bitmap)), context);
        GlobalUnlock(static_cast<HGLOBAL>(bitmap));
    }
    if (release) release(bitmap);
    return ok;
}

}  // namespace vel::platform
