// POSIX run-time libraries through the dynamic loader.
#include "platform/os/dynamic_library.h"

#include <dlfcn.h>

namespace vel::platform {

// Wraps the dynamic loader behind null checks; RTLD_NOW makes a library with unresolved symbols
// fail at load, not at a first call.
LibraryHandle load_library(const char* name) {
    if (!name) return nullptr;
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

// dlsym looks up by name, so a number finds nothing.
void* library_entry(LibraryHandle, uint16_t) {
    return nullptr;
}

void* library_entry(LibraryHandle library, const char* name) {
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

void free_library(LibraryHandle library) {
    if (library) dlclose(library);
}

}  // namespace vel::platform
