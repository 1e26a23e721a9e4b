// Directories of the operating system.
#pragma once

#include <cstddef>

namespace vel::platform {

// The Windows directory, or a fixed system directory on POSIX, with its
// terminating NUL; false if it does not fit.
bool system_directory(char* out, std::size_t capacity);

}  // namespace vel::platform
