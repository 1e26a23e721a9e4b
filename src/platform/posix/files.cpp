// POSIX file operations.
#include "platform/os/files.h"

#include <cstdio>

namespace vel::platform {

// Renames through the C library, which on POSIX replaces an existing file at new_path.
bool rename_file(const char* old_path, const char* new_path) {
    if (!old_path || !new_path) return false;
    return std::rename(old_path, new_path) == 0;
}

}  // namespace vel::platform
