// Loading the engine library and finding its exports by their plain names,
// as a host does: dlopen/dlsym on POSIX, LoadLibraryA/GetProcAddress on
// Windows.
#pragma once

struct Api;

// The loaded library, or null (with a reason in `error`).
void* open_library(const char* path, const char** error);
// The export's address by plain name, or null.
void* find_export(void* library, const char* name);

// Checks of what only the Windows library has (the hidden window, the system
// colours and memory figures, the shared heap); prints what it finds and
// returns the number of failures. Elsewhere it reports that there is nothing
// to check and returns -1.
int check_platform(const Api& api);
