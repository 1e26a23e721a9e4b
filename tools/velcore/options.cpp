/*
 * Strict readers for command words: both set their output only on success, so a caller's default
 * survives a bad word.
 */
#include "options.h"

#include <cstdlib>
#include <cstring>

bool parse_int(const char* text, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || end == text || *end || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool indexed_option(const char* arg, const char* prefix, int count, int& index) {
    const size_t n = std::strlen(prefix);
    // With "--slider" and 6, "--slider3" gives index 2, while "--slider7" and "--slider12" are
    // refused.
    if (std::strncmp(arg, prefix, n) != 0 || arg[n] < '1' || arg[n] > '0' + count || arg[n + 1]) return false;
    index = arg[n] - '1';
    return true;
}
