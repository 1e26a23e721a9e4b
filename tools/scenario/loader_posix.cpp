/*
 * Backs the loader with dlopen and dlsym, binding every symbol at load.
 */
#include <dlfcn.h>

#include <cstdio>

#include "api.h"
#include "loader.h"

void* open_library(const char* path, const char** error) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) *error = dlerror();
    return library;
}

void* find_export(void* library, const char* name) {
    return dlsym(library, name);
}

int check_platform(const Api&) {
    std::printf("no platform checks on this system\n");
    // main exits with 0 on this: only a positive count fails.
    return -1;
}
