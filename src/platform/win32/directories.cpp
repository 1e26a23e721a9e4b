// Win32 directories.
#include <windows.h>

#include "platform/os/directories.h"

namespace vel::platform {

bool system_directory(char* out, std::size_t capacity) {
    if (!out || capacity == 0) return false;
    const UINT cap = capacity > MAX_PATH ? MAX_PATH : static_cast<UINT>(capacity);
    const UINT n = GetWindowsDirectoryA(out, cap);
    // 0 is failure; n >= cap is the size the path would need.
    return n != 0 && n < cap;
}

}  // namespace vel::platform
