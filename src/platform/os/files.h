// File operations the engine asks of the system rather than of its codecs.
#pragma once

namespace vel::platform {

// The runtime's standard rename; true on success.
bool rename_file(const char* old_path, const char* new_path);

}  // namespace vel::platform
