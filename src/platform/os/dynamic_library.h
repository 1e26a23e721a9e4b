// Libraries loaded at run time, so the engine runs where they are absent.
#pragma once

#include <cstdint>

namespace vel::platform {

using LibraryHandle = void*;

// Loads a library by name without letting the system show an error dialog
// when it or something it needs is missing; null when it could not be loaded.
LibraryHandle load_library(const char* name);

// An entry point by its export ordinal, or by its name; null when absent.
// Ordinals exist on Windows only: elsewhere the ordinal lookup finds nothing.
void* library_entry(LibraryHandle library, uint16_t ordinal);
void* library_entry(LibraryHandle library, const char* name);

void free_library(LibraryHandle library);

}  // namespace vel::platform
