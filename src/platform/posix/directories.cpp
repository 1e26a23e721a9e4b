// POSIX directories.
#include "platform/os/directories.h"

#include <cstring>

namespace vel::platform {

// Copies a fixed path, terminator included, into the caller's buffer; a null buffer or one under
// 11 bytes is refused untouched.
bool system_directory(char* out, std::size_t capacity) {
    static const char kDir[] = "/usr/share";
    if (!out || capacity < sizeof kDir) return false;
    std::memcpy(out, kDir, sizeof kDir);
    return true;
}

}  // namespace vel::platform
